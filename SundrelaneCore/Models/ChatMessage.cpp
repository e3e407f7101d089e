#include "Models/ChatMessage.hpp"

#include <stdexcept>

namespace sundrelane {

std::string_view rawValue(Role role) noexcept {
  switch (role) {
    case Role::system: return "system";
    case Role::user: return "user";
    case Role::assistant: return "assistant";
  }
  return "user";
}

std::optional<Role> roleFromRawValue(std::string_view text) noexcept {
  if (text == "system") return Role::system;
  if (text == "user") return Role::user;
  if (text == "assistant") return Role::assistant;
  return std::nullopt;
}

void to_json(nlohmann::json& j, Role role) { j = std::string(rawValue(role)); }

void from_json(const nlohmann::json& j, Role& role) {
  const auto parsed = roleFromRawValue(j.get<std::string>());
  if (!parsed) throw std::invalid_argument("unknown message role");
  role = *parsed;
}

void to_json(nlohmann::json& j, const ChatMessage& message) {
  j = nlohmann::json{{"role", message.role}, {"content", message.content}};
  if (message.sources) j["sources"] = *message.sources;
  if (message.rating) j["rating"] = *message.rating;
}

void from_json(const nlohmann::json& j, ChatMessage& message) {
  ChatMessage read;
  read.role = j.at("role").get<Role>();
  read.content = j.at("content").get<std::string>();
  if (auto it = j.find("sources"); it != j.end() && !it->is_null())
    read.sources = it->get<std::vector<std::string>>();
  if (auto it = j.find("rating"); it != j.end() && !it->is_null()) {
    if (!it->is_number_integer()) throw std::invalid_argument("rating is not a whole number");
    read.rating = it->get<long long>();
  }
  message = std::move(read);
}

}  // namespace sundrelane
