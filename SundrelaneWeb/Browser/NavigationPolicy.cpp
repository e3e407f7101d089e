/*
 * Judges an address in a fixed order: first the scheme, then the https upgrade, then the removal
 * of tracking parameters. The later steps work on a copy, so the address as asked for is still
 * there at the end for comparison. That comparison alone decides between Allow and Replace, so a
 * step that changes nothing needs no flag of its own.
 */
#include "Browser/NavigationPolicy.hpp"

#include <array>
#include <string_view>

#include "Browser/TrackingParameters.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::web::NavigationPolicy {

namespace {

// Local servers the user runs themselves rarely have certificates; they keep plain http.
constexpr std::array<std::string_view, 3> loopbackHosts = {"localhost", "127.0.0.1", "::1"};

bool isLoopbackHost(const Url& url) {
  const std::string host = Text::lowercased(url.host().value_or(""));
  for (const std::string_view loopback : loopbackHosts)
    if (host == loopback) return true;
  return false;
}

}  // namespace

NavigationDecision decide(const Url& url, const BrowserSettings& settings) {
  const std::string scheme = Text::lowercased(url.scheme());
  // The whole text must match as written, so "about:blank#x" goes on to the block below.
  if (scheme == "about" && url.text() == "about:blank") return {NavigationDecision::Allow{}};
  if (scheme != "https" && scheme != "http")
    return {NavigationDecision::Block{"Orvik does not open “" + scheme + ":” addresses."}};

  Url working = url;
  if (scheme == "http" && settings.httpsOnly && !isLoopbackHost(url)) {
    Url::Parts parts = url.parts();
    parts.scheme = "https";
    if (url.port() == 80) parts.port.reset();
    std::optional<Url> secured = Url::fromParts(parts);
    if (!secured) return {NavigationDecision::Block{"That address could not be made secure."}};
    working = std::move(*secured);
  }
  if (settings.stripTrackingParameters) working = TrackingParameters::strip(working);

  if (working == url) return {NavigationDecision::Allow{}};
  return {NavigationDecision::Replace{std::move(working)}};
}

}  // namespace sundrelane::web::NavigationPolicy
