#include "Models/SSE.hpp"

#include <string>

#include "Models/ProviderError.hpp"
#include "Platform/LineSplitter.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::SSE {

namespace {

constexpr std::size_t kErrorTextCharacters = 500;

// The start of an error body: whole lines joined until the text passes 500 characters.
std::string errorText(HttpStream& body) {
  std::string text;
  bool enough = false;
  const auto onLine = [&](std::string_view line) {
    if (enough) return;
    text += line;
    enough = Text::characterCount(text) > kErrorTextCharacters;
  };
  LineSplitter splitter;
  std::size_t bytes = 0;
  while (!enough && bytes < kMaxErrorBodyBytes) {
    const auto piece = body.read();
    if (!piece) break;
    // A body with no line end in sight is not read without bound; what was read of its line counts as one.
    const std::string_view kept = std::string_view(*piece).substr(0, kMaxErrorBodyBytes - bytes);
    bytes += kept.size();
    splitter.feed(kept, onLine);
  }
  if (!enough) splitter.finish(onLine);
  return text;
}

}  // namespace

HttpStream streamLines(const HttpSession& session, const HttpRequest& request, std::stop_token stop) {
  HttpStream body(session, request, std::move(stop));
  const int status = body.status();
  if (status < 200 || status > 299) throw ProviderError::badStatus(status, errorText(body));
  return body;
}

void forEachLine(HttpStream& body, const std::function<void(std::string_view line)>& onLine) {
  forEachLineUntil(body, [&](std::string_view line) {
    onLine(line);
    return true;
  });
}

void forEachLineUntil(HttpStream& body, const std::function<bool(std::string_view line)>& onLine) {
  LineSplitter splitter;
  bool reading = true;
  const auto visit = [&](std::string_view line) {
    if (reading) reading = onLine(line);
  };
  while (reading) {
    const auto piece = body.read();
    if (!piece) {
      splitter.finish(visit);
      return;
    }
    splitter.feed(*piece, visit);
  }
}

std::optional<std::string> dataPayload(std::string_view line) {
  if (!line.starts_with("data:")) return std::nullopt;
  return Text::trimWhitespace(line.substr(5));
}

}  // namespace sundrelane::SSE
