/*
 * Turns chats into JSON and back, and creates new ones. Writing stores enums by their raw text and
 * leaves absent optionals out; reading checks the required keys, then the optional ones, and stops
 * at the first failure. The raw-value functions serve both directions, so a changed text there
 * makes stored chats unreadable. Messages take a path of their own through requireMessages, which
 * adds the index of the failing message to the error.
 */
#include "Records/Conversation.hpp"

#include <chrono>
#include <stdexcept>
#include <utility>

#include "Platform/Json.hpp"

namespace sundrelane {
namespace {

// The messages under "messages". Messages read themselves with nlohmann's own errors; these become
// JsonError here so that every failure of a conversation has one kind.
std::vector<ChatMessage> requireMessages(const nlohmann::json& j) {
  const auto found = j.find("messages");
  if (found == j.end()) throw JsonError(JsonError::Case::missingKey, "messages");
  const nlohmann::json& list = *found;
  if (!list.is_array()) throw JsonError(JsonError::Case::wrongType, "messages");
  std::vector<ChatMessage> messages;
  messages.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Names the position for the error, counted from 0: a bad third message is reported as
    // "messages[2]".
    const std::string where = "messages[" + std::to_string(i) + "]";
    try {
      messages.push_back(list[i].get<ChatMessage>());
    } catch (const nlohmann::json::out_of_range&) {
      // nlohmann throws out_of_range when at() misses a key. It derives from json::exception, so
      // it must be caught first, or a missing key would be reported as a wrong type.
      throw JsonError(JsonError::Case::missingKey, where);
    } catch (const nlohmann::json::exception&) {
      throw JsonError(JsonError::Case::wrongType, where);
    } catch (const std::invalid_argument&) {
      throw JsonError(JsonError::Case::badValue, where);
    }
  }
  // An empty array is valid and gives a chat without messages.
  return messages;
}

}  // namespace

std::string_view rawValue(Sensitivity sensitivity) noexcept {
  return sensitivity == Sensitivity::sensitive ? "sensitive" : "normal";
}

// The match is exact, case included: "Sensitive" gives nothing, and from_json then rejects the
// record.
std::optional<Sensitivity> sensitivityFromRawValue(std::string_view text) noexcept {
  if (text == "normal") return Sensitivity::normal;
  if (text == "sensitive") return Sensitivity::sensitive;
  return std::nullopt;
}

std::string_view rawValue(WikiMode mode) noexcept {
  switch (mode) {
    case WikiMode::off: return "off";
    case WikiMode::automatic: return "auto";
    case WikiMode::always: return "always";
  }
  // Reached just for a value outside the enumerators. With no default label in the switch,
  // compilers can warn when a new mode lacks its case.
  return "off";
}

// Searches through rawValue instead of a second table, so the two directions can't drift apart:
// "auto" matches on the second pass. A new mode must also join allWikiModes, or it would be
// written but never read back.
std::optional<WikiMode> wikiModeFromRawValue(std::string_view text) noexcept {
  for (WikiMode mode : allWikiModes)
    if (rawValue(mode) == text) return mode;
  return std::nullopt;
}

std::string_view title(WikiMode mode) noexcept {
  switch (mode) {
    case WikiMode::off: return "Off";
    case WikiMode::automatic: return "Auto";
    case WikiMode::always: return "Always";
  }
  return "Off";
}

std::string_view explanation(WikiMode mode) noexcept {
  switch (mode) {
    case WikiMode::off: return "The model answers alone. Your Library is not read.";
    case WikiMode::automatic:
      return "Orvik reads your Library only when a page clearly relates to what you ask, and says which pages "
             "it used.";
    case WikiMode::always: return "Orvik looks through your Library for every message.";
  }
  return {};
}

Conversation Conversation::started(bool privateByDefault, bool incognito) {
  // One reading of the clock for both dates, so a new chat has exactly equal times.
  const Date now = currentDate();
  Conversation conversation;
  conversation.id = Uuid::random();
  conversation.title = "New conversation";
  conversation.createdAt = now;
  conversation.updatedAt = now;
  conversation.sensitivity = privateByDefault ? Sensitivity::sensitive : Sensitivity::normal;
  if (incognito) conversation.isIncognito = true;
  return conversation;
}

Conversation Conversation::make(Uuid id, std::string title, Date createdAt, Sensitivity sensitivity,
                                std::vector<ChatMessage> messages, std::optional<bool> useWiki,
                                std::optional<Uuid> workspaceID) {
  Conversation conversation;
  conversation.id = id;
  conversation.title = std::move(title);
  conversation.createdAt = createdAt;
  conversation.updatedAt = createdAt;
  conversation.sensitivity = sensitivity;
  conversation.messages = std::move(messages);
  conversation.useWiki = useWiki;
  conversation.workspaceID = workspaceID;
  return conversation;
}

void to_json(nlohmann::json& j, const Conversation& conversation) {
  // nlohmann makes an object from a list whose elements are all pairs starting with a string; one
  // entry of another shape would turn the whole value into an array.
  j = nlohmann::json{{"id", conversation.id},
                     {"title", conversation.title},
                     {"createdAt", conversation.createdAt},
                     {"updatedAt", conversation.updatedAt},
                     {"sensitivity", rawValue(conversation.sensitivity)},
                     {"messages", conversation.messages}};
  Json::putOptional(j, "useWiki", conversation.useWiki);
  // Written by hand because nlohmann stores a plain enum as its number, while the stored form
  // needs the text.
  if (conversation.wikiMode) j["wikiMode"] = rawValue(*conversation.wikiMode);
  Json::putOptional(j, "workspaceID", conversation.workspaceID);
  Json::putOptional(j, "isIncognito", conversation.isIncognito);
  Json::putOptional(j, "attachments", conversation.attachments);
  Json::putOptional(j, "formatVersion", conversation.formatVersion);
}

void from_json(const nlohmann::json& j, Conversation& conversation) {
  // Checked first, so that an array or a number is reported as the wrong type and not as an object
  // lacking "id".
  if (!j.is_object()) throw JsonError(JsonError::Case::wrongType, {});
  // Filled apart from the caller's object, which stays unchanged if a later key throws.
  Conversation read;
  read.id = Json::require<Uuid>(j, "id");
  read.title = Json::require<std::string>(j, "title");
  read.createdAt = Json::require<Date>(j, "createdAt");
  read.updatedAt = Json::require<Date>(j, "updatedAt");
  read.sensitivity = Json::requireRawValue<Sensitivity>(j, "sensitivity", &sensitivityFromRawValue);
  read.messages = requireMessages(j);
  read.useWiki = Json::optional<bool>(j, "useWiki");
  // The first read tells an absent key, which leaves the mode empty, from a present one; the
  // second turns the text into a mode and fails on an unknown one.
  if (Json::optional<std::string>(j, "wikiMode")) read.wikiMode = Json::requireRawValue<WikiMode>(j, "wikiMode", &wikiModeFromRawValue);
  read.workspaceID = Json::optional<Uuid>(j, "workspaceID");
  read.isIncognito = Json::optional<bool>(j, "isIncognito");
  read.attachments = Json::optional<std::vector<Attachment>>(j, "attachments");
  read.formatVersion = Json::optional<std::int64_t>(j, "formatVersion");
  conversation = std::move(read);
}

}  // namespace sundrelane
