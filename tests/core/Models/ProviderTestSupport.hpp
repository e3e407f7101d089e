#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Models/ChatMessage.hpp"
#include "Models/CloudSession.hpp"
#include "Models/LLMProvider.hpp"
#include "Models/ProviderError.hpp"
#include "Platform/HttpSession.hpp"
#include "support/TestHttpServer.hpp"

// Helpers for the tests of the cloud clients and embedders against the loopback server.
namespace orvik::test {

// The cloud session's settings, without a proxy the environment might name, so that loopback traffic stays
// on the loopback interface.
inline sundrelane::HttpSession cloudTestSession() {
  sundrelane::HttpSession session = sundrelane::CloudSession::make(std::chrono::seconds(30));
  session.useProxy = false;
  return session;
}

inline sundrelane::ChatMessage message(sundrelane::Role role, std::string content) {
  return {role, std::move(content), std::nullopt, std::nullopt};
}

// A server-sent event stream in the given pieces.
inline Response eventStream(std::vector<Piece> parts) {
  return Response::chunked(std::move(parts), "text/event-stream");
}

// `body` cut into pieces of `size` bytes, as a network hands them over.
inline std::vector<Piece> cutInto(const std::string& body, std::size_t size) {
  std::vector<Piece> cut;
  for (std::size_t at = 0; at < body.size(); at += size) cut.push_back({body.substr(at, size)});
  return cut;
}

// The pieces `provider` streams for `request`; the stream's error goes to `failure` when given, else on.
inline std::vector<std::string> streamedPieces(const sundrelane::LLMProvider& provider,
                                               const sundrelane::ChatRequest& request,
                                               std::exception_ptr* failure = nullptr, std::stop_token stop = {}) {
  std::vector<std::string> seen;
  try {
    provider.stream(request, [&](std::string_view piece) { seen.emplace_back(piece); }, stop);
  } catch (...) {
    if (!failure) throw;
    *failure = std::current_exception();
  }
  return seen;
}

// The places of a recorded request where `key` shows, other than the one header `header` whose value is
// exactly `prefix` + `key`; and "missing <header>" when that header is not there. Only place names are
// given, never the key, so a failing expectation prints no key.
inline std::vector<std::string> keyLeaks(const Request& request, std::string_view key, std::string_view header,
                                         std::string_view prefix = {}) {
  std::vector<std::string> leaks;
  const auto holds = [&](std::string_view text) { return text.find(key) != std::string_view::npos; };
  if (holds(request.target)) leaks.push_back("target");
  if (holds(request.body)) leaks.push_back("body");
  bool carried = false;
  for (const Header& field : request.headers) {
    const bool named = field.name.size() == header.size() &&
                       std::equal(field.name.begin(), field.name.end(), header.begin(), [](char a, char b) {
                         return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                       });
    if (named && !carried && field.value == std::string(prefix) + std::string(key))
      carried = true;
    else if (holds(field.name) || holds(field.value))
      leaks.push_back("header " + field.name);
  }
  if (!carried) leaks.push_back("missing " + std::string(header));
  return leaks;
}

// A reply with a status outside 2xx and the error a stream answered with it ends with.
struct StatusCase {
  const char* name;
  Response response;
  sundrelane::ProviderError expected;
};

// Serves each case's reply at POST `path` and streams `request` through `provider`: no piece arrives, the
// stream ends with the case's error, and exactly one request reached the server (no redirect followed).
inline void expectStatusFailures(TestHttpServer& server, const std::string& path,
                                 const sundrelane::LLMProvider& provider, const sundrelane::ChatRequest& request,
                                 const std::vector<StatusCase>& cases) {
  for (const StatusCase& c : cases) {
    server.route("POST", path, c.response);
    const std::size_t before = server.requests().size();
    std::exception_ptr failure;
    EXPECT_TRUE(streamedPieces(provider, request, &failure).empty()) << c.name;
    try {
      if (failure) std::rethrow_exception(failure);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const sundrelane::ProviderError& error) {
      EXPECT_EQ(error, c.expected) << c.name;
    }
    EXPECT_EQ(server.requests().size(), before + 1) << c.name;
  }
}

}  // namespace orvik::test
