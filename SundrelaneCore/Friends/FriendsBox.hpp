#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Mail/Mailbox.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// One message of a practice friends chat. A plain value identified by `id`.
struct FriendMessage {
  Uuid id;
  std::optional<Uuid> fromFriend;  // absent when the user wrote it
  std::string text;
  Date date{};

  bool operator==(const FriendMessage&) const = default;
};

// The one chat between the user and one friend. A plain value identified by `id`.
struct FriendChat {
  Uuid id;
  Uuid friendID;  // the friend (Persona) the chat is with; stored as "friend"
  std::vector<FriendMessage> messages;  // oldest first
  std::vector<std::string> topics;      // lower-case tags, at most 3 when set by setTopics
  std::int64_t unread = 0;              // friend messages since the chat was last marked read

  // A new chat with `friendID`: fresh random id, no messages, no topics, nothing unread. Throws
  // Crypto::CryptoError(randomSourceFailed) only when the random source fails.
  static FriendChat make(const Uuid& friendID);

  bool operator==(const FriendChat&) const = default;
};

// A friend's message that mentions the user, with a copy of its chat.
struct FriendMention {
  FriendChat chat;
  FriendMessage message;

  bool operator==(const FriendMention&) const = default;
};

// The whole practice friends state. Operations never reorder `chats` or a chat's messages, only append
// messages, and find a chat by its first id match; nothing ties a chat's friend to the current `friends`.
// A plain value.
struct FriendsBox {
  std::vector<Persona> friends;  // `name` the first name, `address` the handle ("@ned")
  std::vector<FriendChat> chats;
  std::string myHandle;          // the user's handle, with or without a leading "@"

  // The starter box: four friends with fresh ids, one chat each in the same order, a greeting from the
  // first dated `now` (that chat has one unread message), and the handle "me".
  static FriendsBox starter(Date now);

  // A friend the user adds as the `number`th, with a fresh id: "Friend 5", the handle "@friend5",
  // "Friendly and brief.".
  static Persona newFriend(std::size_t number);

  // Whether `handle` can be the user's handle: something is left of it once spaces and "@" are trimmed
  // from both ends. An empty handle would find no mention but "@me".
  static bool isHandle(std::string_view handle);

  // Appends newFriend for the next number and an empty chat with that friend.
  void addFriend();

  // The first friend with that id; nothing for an absent id or none matching. (`friend(_:)` elsewhere:
  // `friend` is a C++ keyword.)
  std::optional<Persona> friendWithID(const std::optional<Uuid>& id) const;

  // Every distinct topic of every chat, used by most chats first, then in ascending text order.
  std::vector<std::string> allTopics() const;

  // The friends' messages whose lower-cased text holds "@me" or "@" + the user's handle (lower-cased, "@"
  // and spaces trimmed; a handle shorter than 2 characters is ignored) as a whole handle, neither followed
  // nor preceded by a letter, digit or underscore ("@me." counts, "@meet" does not); newest first, ties in
  // chat order, then message order. The user's own messages never count.
  std::vector<FriendMention> mentions() const;

  // Appends `text` from `fromFriend` (absent: the user) to the chat `chatID`; a friend's message adds one to
  // its unread count. No chat with that id changes nothing.
  void post(std::string text, const Uuid& chatID, const std::optional<Uuid>& fromFriend, Date now);

  // Sets the chat's unread count to 0; no chat with that id changes nothing.
  void markRead(const Uuid& chatID);

  // Replaces the chat's topics by up to 3 tags made from `tags` in order: lower-cased, trimmed of every
  // non-alphanumeric character at both ends, 1 to 24 characters, at most two words, each taking the text
  // of the first existing topic (over all chats) equal to it or of the same stem, without repeats. No chat
  // with that id changes nothing.
  void setTopics(const std::vector<std::string>& tags, const Uuid& chatID);

  bool operator==(const FriendsBox&) const = default;
};

// Stored forms. FriendMessage: "id", "text", "date" required, "fromFriend" only when present. FriendChat:
// "id", "friend", "messages", "topics", "unread", all required. FriendsBox: "friends", "chats",
// "myHandle", all required. Dates with whole seconds. Reading throws JsonError for a missing key, a wrong
// kind, a bad date or identifier; unknown keys are ignored.
void to_json(nlohmann::json& j, const FriendMessage& message);
void from_json(const nlohmann::json& j, FriendMessage& message);
void to_json(nlohmann::json& j, const FriendChat& chat);
void from_json(const nlohmann::json& j, FriendChat& chat);
void to_json(nlohmann::json& j, const FriendsBox& box);
void from_json(const nlohmann::json& j, FriendsBox& box);

}  // namespace sundrelane
