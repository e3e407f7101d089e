#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sundrelane {

// Who speaks in a message. Stored by its raw text; no other text is accepted when reading.
enum class Role { system, user, assistant };

std::string_view rawValue(Role role) noexcept;
std::optional<Role> roleFromRawValue(std::string_view text) noexcept;

// One message of a conversation or of a request to a model.
struct ChatMessage {
  Role role = Role::user;
  std::string content;
  // Keys of the Library pages that went with the question, on the reply that used them.
  std::optional<std::vector<std::string>> sources;
  // The user's rating of an assistant reply.
  std::optional<long long> rating;

  bool operator==(const ChatMessage&) const = default;
};

// One request to a model; each client builds its own wire body from it and it is never stored.
struct ChatRequest {
  std::string model;
  std::vector<ChatMessage> messages;
  int maxTokens = 0;
  std::optional<double> temperature;       // absent: the model's own default, nothing is sent
  std::optional<std::string> reasoningEffort;  // "medium", "none", ... as the caller names it

  bool operator==(const ChatRequest&) const = default;
};

// Stored form: {"role", "content", "sources"?, "rating"?}. Reading throws nlohmann::json::exception
// (or std::invalid_argument for an unknown role) so that the record holding the message fails whole.
void to_json(nlohmann::json& j, const ChatMessage& message);
void from_json(const nlohmann::json& j, ChatMessage& message);
void to_json(nlohmann::json& j, Role role);
void from_json(const nlohmann::json& j, Role& role);

}  // namespace sundrelane
