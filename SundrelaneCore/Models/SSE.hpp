#pragma once

#include <functional>
#include <optional>
#include <string>
#include <stop_token>
#include <string_view>

#include "Platform/HttpMessage.hpp"
#include "Platform/HttpSession.hpp"
#include "Platform/HttpStream.hpp"

// Opening streamed model replies and reading them as text lines. Knows nothing of event-stream framing:
// the cloud clients pick out their "data:" lines themselves, and the local server's newline-delimited JSON
// is read the same way. Any thread; one stream per thread at a time.
namespace sundrelane::SSE {

// The largest error body read, in bytes, when no line ends the text before its 500 characters.
inline constexpr std::size_t kMaxErrorBodyBytes = 64 * 1024;

// Sends `request` through `session` and returns the reply with its body unread when the status is 200 to
// 299. Otherwise reads the body's lines, joined with nothing between them, until the text has more than
// 500 characters (so the last line stays whole) or the body ends, and throws
// ProviderError::badStatus(status, text). Throws what HttpStream throws (transport errors, cancellation,
// NetworkBlockedError) unchanged, also while reading an error body.
HttpStream streamLines(const HttpSession& session, const HttpRequest& request, std::stop_token stop = {});

// Hands every line of the rest of `body` to `onLine` (see LineSplitter: all line ends, no empty lines, the
// last line without an end included) and returns at the end of the body. Throws what read() throws and what
// `onLine` throws.
void forEachLine(HttpStream& body, const std::function<void(std::string_view line)>& onLine);

// As forEachLine, but stops reading as soon as `onLine` returns false; the rest of the body stays unread.
void forEachLineUntil(HttpStream& body, const std::function<bool(std::string_view line)>& onLine);

// The payload of a server-sent event "data:" line: the rest of the line with white space (not line ends)
// trimmed at both ends; nothing for any other line. Never throws.
std::optional<std::string> dataPayload(std::string_view line);

}  // namespace sundrelane::SSE
