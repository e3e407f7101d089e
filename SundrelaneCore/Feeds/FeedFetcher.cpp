/*
 * Checks typed feed addresses and downloads feeds over https. A typed address goes through
 * validate first, as fetch itself repeats only the scheme check. fetch asks the gate, takes a
 * configuration and calls download, which sends one request per redirect step and parses the final
 * body. Failures of the transfer come back to fetch as other exception types and leave it as
 * FeedFetchError.
 */
#include "Feeds/FeedFetcher.hpp"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>

#include "Feeds/FeedParser.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/HttpStream.hpp"
#include "Platform/HttpUrl.hpp"
#include "Platform/NetworkBlockedError.hpp"
#include "Platform/NetworkGate.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

using Clock = std::chrono::steady_clock;

// Compares without regard to case and includes the colon, so "HTTPS:" passes and "httpsx:" does
// not.
bool hasHttpsScheme(std::string_view url) {
  constexpr std::string_view scheme = "https:";
  if (url.size() < scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    const char c = url[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) return false;
  }
  return true;
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// The limit for the next request of a fetch: what is left of the whole fetch's, in whole seconds rounded up.
std::chrono::seconds remainingOf(Clock::time_point deadline) {
  const auto left = deadline - Clock::now();
  if (left <= Clock::duration::zero()) throw HttpError(HttpError::Case::timedOut);
  // Rounding up keeps 0.4 s from becoming 0, which download reads as no overall limit. With 30 s
  // in all and 12.3 s used, the next request gets 18 s.
  return std::chrono::ceil<std::chrono::seconds>(left);
}

ParsedFeed download(std::string url, const FeedFetchConfiguration& configuration, std::stop_token stop) {
  const std::chrono::seconds wholeLimit = configuration.session.resourceTimeout;
  // Fixed once before the loop, so redirects share one time limit instead of each starting a new
  // one.
  const Clock::time_point deadline = Clock::now() + wholeLimit;
  int redirects = 0;
  for (;;) {
    HttpSession session = configuration.session;
    session.followRedirects = false;  // each redirect is checked here before it is followed
    if (wholeLimit.count() > 0) session.resourceTimeout = remainingOf(deadline);
    HttpRequest request;
    request.url = url;
    request.headers = configuration.headers;
    request.maxBodyBytes = FeedFetcher::maxBytes;

    HttpStream stream(session, request, stop);
    const int status = stream.status();
    // A redirect status without a Location header falls through and is reported as badStatus.
    if (const auto location = stream.header("Location"); isRedirect(status) && location) {
      ++redirects;
      // Resolved against the address just requested, not the first one, so a relative Location
      // works after earlier redirects too.
      const auto next = HttpUrl::resolving(url, *location);
      // Checked before the count, so a fourth redirect that leads to http is reported as insecure.
      // A Location that cannot be resolved gets the same error.
      if (!next || !hasHttpsScheme(*next)) throw FeedFetchError(FeedFetchError::Case::redirectedToInsecure);
      if (redirects > FeedFetcher::maxRedirects) throw FeedFetchError(FeedFetchError::Case::tooManyRedirects);
      url = *next;
      continue;
    }
    if (status < 200 || status > 299) throw FeedFetchError::badStatus(status);
    const std::string body = stream.readAll();
    try {
      return FeedParser::parse(body);
    } catch (const FeedParseError&) {
      throw FeedFetchError(FeedFetchError::Case::notAFeed);
    }
  }
}

}  // namespace

FeedFetcher::FeedFetcher(ConfigurationFactory makeConfiguration) : makeConfiguration_(std::move(makeConfiguration)) {}

FeedFetchConfiguration FeedFetcher::standardConfiguration() {
  FeedFetchConfiguration configuration;
  configuration.session.requestTimeout = std::chrono::seconds(20);
  configuration.session.resourceTimeout = std::chrono::seconds(30);
  configuration.session.followRedirects = false;
  configuration.session.decodeContent = true;
  configuration.headers = {
      {"Accept", "application/rss+xml, application/atom+xml, application/xml;q=0.9, text/xml;q=0.8"},
      {"User-Agent", "Orvik"},
  };
  return configuration;
}

std::string FeedFetcher::validate(std::string_view typed) {
  std::string text = Text::trimWhitespaceAndNewlines(typed);
  if (text.empty() || text.find(' ') != std::string::npos) throw FeedFetchError(FeedFetchError::Case::invalidAddress);
  if (text.find("://") == std::string::npos) text.insert(0, "https://");
  // Any scheme but http and https, or no host, reads as no web address at all; only then is http refused.
  if (!HttpUrl::isValid(text)) throw FeedFetchError(FeedFetchError::Case::invalidAddress);
  if (!hasHttpsScheme(text)) throw FeedFetchError(FeedFetchError::Case::notHTTPS);
  if (HttpUrl::hasUserInfo(text)) throw FeedFetchError(FeedFetchError::Case::invalidAddress);
  return text;
}

ParsedFeed FeedFetcher::fetch(const std::string& url, std::stop_token stop) const {
  // Asked before a configuration is made, so a closed gate ends the fetch at once.
  if (NetworkGate::shared().blocksOutbound()) throw FeedFetchError(FeedFetchError::Case::blockedByKillSwitch);
  if (!hasHttpsScheme(url)) throw FeedFetchError(FeedFetchError::Case::notHTTPS);
  // A FeedFetchError thrown by download matches none of the handlers and passes through unchanged.
  try {
    const FeedFetchConfiguration configuration = makeConfiguration_ ? makeConfiguration_() : standardConfiguration();
    return download(url, configuration, std::move(stop));
  } catch (const HttpError& error) {
    if (error.kind() == HttpError::Case::tooLarge) throw FeedFetchError(FeedFetchError::Case::tooLarge);
    // Time-outs land here too, including the one remainingOf throws once the deadline has passed.
    throw FeedFetchError::network(error.what());
  } catch (const NetworkBlockedError&) {
    // The gate may close after the check above, while the transfer runs; the user then reads the
    // same sentence.
    throw FeedFetchError(FeedFetchError::Case::blockedByKillSwitch);
  } catch (const std::invalid_argument& error) {
    throw FeedFetchError::network(error.what());
  }
}

}  // namespace sundrelane
