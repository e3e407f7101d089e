#pragma once

// A local model server on the loopback address for the tests of where models run and of what is sent:
// qwen3:8b runs here, big:cloud is forwarded to another host. It records every request.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Models/OllamaProvider.hpp"
#include "support/TestHttpServer.hpp"

namespace orvik::test {

inline const std::string kEmail = "ana.lima@example.org";
inline constexpr const char* kHere = "qwen3:8b";
inline constexpr const char* kElsewhere = "big:cloud";

class LoopbackModelServer {
 public:
  // What the server says of big:cloud.
  enum class Telling {
    details,        // its details name the host
    failedDetails,  // its details answer 500; its entry of the model list names the host
    neverAsked,     // nothing was asked before the work (the server was down at launch)
    down,           // the server does not answer where models run; the requests still reach it
  };

  explicit LoopbackModelServer(Telling telling = Telling::details) {
    http.route("GET", "/api/tags",
               Response::text(R"({"models":[{"name":"qwen3:8b","model":"qwen3:8b","size":5225388164},)"
                              R"({"name":"big:cloud","model":"big:cloud","size":384,"remote_model":"big",)"
                              R"("remote_host":"https://models.example"}]})",
                              "application/json"));
    http.route("POST", "/api/show", [telling](const Request& request) {
      const bool elsewhere = request.body.find(kElsewhere) != std::string::npos;
      if (elsewhere && telling == Telling::failedDetails) return Response::text("{}", "application/json", 500);
      if (elsewhere)
        return Response::text(R"({"capabilities":["completion"],"remote_host":"https://models.example"})",
                              "application/json");
      return Response::text(R"({"capabilities":["completion"],"details":{"format":"gguf"}})", "application/json");
    });
    http.route("POST", "/api/chat",
               Response::chunked({{R"({"message":{"role":"assistant","content":"{}"},"done":true})" "\n"}}));
  }

  // The bodies of the model requests that reached the server, in order.
  std::vector<std::string> chatBodies() const {
    std::vector<std::string> bodies;
    for (const Request& request : http.requests())
      if (request.path() == "/api/chat") bodies.push_back(request.body);
    return bodies;
  }

  // The bodies of the reply requests, in order: a chat's title is asked of the same server after its first
  // reply, whenever the model gets to it, so it can land between two replies.
  std::vector<std::string> replyBodies() const {
    std::vector<std::string> bodies;
    for (std::string& body : chatBodies())
      if (body.find("Write a short title") == std::string::npos) bodies.push_back(std::move(body));
    return bodies;
  }

  // A provider factory whose every provider is the real client of this server.
  auto factory() const {
    return [url = http.baseURL()](sundrelane::ProviderKind, const std::optional<std::string>&)
               -> std::unique_ptr<sundrelane::LLMProvider> {
      return std::make_unique<sundrelane::OllamaProvider>(url, sundrelane::OllamaProvider::defaultMaxContext,
                                                          std::chrono::seconds(10), nullptr);
    };
  }

  TestHttpServer http;
};

}  // namespace orvik::test
