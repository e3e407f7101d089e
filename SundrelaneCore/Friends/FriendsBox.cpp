/*
 * Holds the practice friends and their chats, and answers questions about them by walking the
 * lists. The topic ranking and the mentions are worked out from the chats at each call, so there
 * is no cached copy to keep in step. `post` raises a chat's unread count and `markRead` clears it;
 * `setTopics` reads `allTopics` before it stores, so that tags converge on spellings already in
 * use. Nothing here takes a lock, so a box shared between threads needs one outside. The JSON
 * functions at the end write and read the same keys.
 */
#include "Friends/FriendsBox.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include "Palette/PaletteRanking.hpp"
#include "Platform/Json.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {
namespace {

constexpr std::size_t kMaxTopics = 3;
constexpr std::size_t kMaxTopicCharacters = 24;

// The pointer leads into the vector, so it must not be kept across anything that adds or removes
// chats.
FriendChat* find(std::vector<FriendChat>& chats, const Uuid& id) {
  const auto found = std::find_if(chats.begin(), chats.end(), [&](const FriendChat& c) { return c.id == id; });
  return found == chats.end() ? nullptr : &*found;
}

// `text` without the scalars that `drop` picks at either end.
template <class Drop>
std::string trimScalars(std::string_view text, Drop drop) {
  // Decoding the text up front lets the second loop step back from the end by whole scalars, never
  // into the middle of a multi-byte one.
  std::vector<std::pair<std::size_t, char32_t>> scalars;  // start offset and scalar
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t start = offset;
    scalars.emplace_back(start, Text::nextScalar(text, offset));
  }
  std::size_t first = 0;
  while (first < scalars.size() && drop(scalars[first].second)) ++first;
  std::size_t last = scalars.size();
  while (last > first && drop(scalars[last - 1].second)) --last;
  if (first == last) return {};
  const std::size_t begin = scalars[first].first;
  // The end is where the first dropped trailing scalar starts. For "@ned " without "@" and spaces,
  // `first` is 1 and `last` is 4, which gives bytes 1 to 4, "ned".
  const std::size_t end = last < scalars.size() ? scalars[last].first : text.size();
  return std::string(text.substr(begin, end - begin));
}

// A handle without the spaces and "@" around it.
std::string bareHandle(std::string_view handle) {
  return trimScalars(handle, [](char32_t s) { return s == U'@' || s == U' '; });
}

// Counts runs of anything but spaces, so doubled spaces add no word. Going byte by byte is sound
// because a space byte never occurs inside a multi-byte UTF-8 character.
std::size_t wordCount(std::string_view tag) {
  std::size_t words = 0;
  bool inWord = false;
  for (char c : tag) {
    if (c == ' ') {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      ++words;
    }
  }
  return words;
}

// Whether a letter, digit or underscore, which would carry a handle on: "@meet" is not "@me", nor is the
// "@me" of "joe@me".
bool continuesHandle(char32_t scalar) { return scalar == U'_' || Text::isAlphanumeric(scalar); }

// The scalar that ends just before `offset` in `text`.
char32_t scalarBefore(std::string_view text, std::size_t offset) {
  // Needs `offset` above 0. Steps back over UTF-8 continuation bytes (10xxxxxx) to the scalar's
  // first byte: in "é@me" the "@" is at 2, byte 1 is a continuation, and the scalar starts at 0.
  std::size_t start = offset - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  return Text::nextScalar(text, start);
}

// Whether `handle` stands in `text` as a whole handle: neither carried on by what follows it nor part of a
// longer word before it.
bool holdsHandle(std::string_view text, std::string_view handle) {
  // A rejected occurrence does not end the search: in "@meet @me" the one at 0 is carried on by
  // "e", and the one at 6 counts.
  for (std::size_t at = text.find(handle); at != std::string_view::npos; at = text.find(handle, at + 1)) {
    std::size_t end = at + handle.size();  // moved on by the look at what follows
    if (at > 0 && continuesHandle(scalarBefore(text, at))) continue;
    if (end < text.size() && continuesHandle(Text::nextScalar(text, end))) continue;
    return true;
  }
  return false;
}

}  // namespace

FriendChat FriendChat::make(const Uuid& friendID) { return FriendChat{Uuid::random(), friendID, {}, {}, 0}; }

FriendsBox FriendsBox::starter(Date now) {
  FriendsBox box;
  box.friends = {
      Persona::make("Ned", "@ned",
                    "Upbeat, into cycling and cooking, always proposing weekend plans. Short messages, lots of "
                    "exclamation marks."),
      Persona::make("Vera", "@vera",
                    "Organised, works in finance, keeps track of who owes what and when things are due. Asks @me to "
                    "confirm things."),
      Persona::make("Maud", "@maud",
                    "A writer friend; thoughtful, shares book and film recommendations, sometimes long messages."),
      Persona::make("Rosa", "@rosa", "Runs a bakery, busy, brief replies, often about her shop, deliveries and early mornings."),
  };
  // Chats are made in the order of the friends, so the first chat belongs to the first friend,
  // which the greeting below relies on.
  for (const Persona& person : box.friends) box.chats.push_back(FriendChat::make(person.id));
  box.chats.front().messages.push_back(FriendMessage{
      Uuid::random(), box.friends.front().id,
      "Hey! This is a practice chat: I'm made up, and a model on this computer writes my replies. Say hi!", now});
  // Set by hand because the greeting is added directly and not through `post`, which would have
  // counted it.
  box.chats.front().unread = 1;
  box.myHandle = "me";
  return box;
}

Persona FriendsBox::newFriend(std::size_t number) {
  const std::string n = std::to_string(number);
  return Persona::make("Friend " + n, "@friend" + n, "Friendly and brief.");
}

void FriendsBox::addFriend() {
  friends.push_back(newFriend(friends.size() + 1));
  // The friend must be added first, since the chat takes its id from `friends.back()`.
  chats.push_back(FriendChat::make(friends.back().id));
}

// False for a text of just spaces and "@", such as "@ @".
bool FriendsBox::isHandle(std::string_view handle) { return !bareHandle(handle).empty(); }

// Takes an optional so that a message's `fromFriend` can be passed as it is; the user's own
// messages give no friend. The result is a copy, so changing it leaves the box as it was.
std::optional<Persona> FriendsBox::friendWithID(const std::optional<Uuid>& id) const {
  if (!id) return std::nullopt;
  for (const Persona& person : friends)
    if (person.id == *id) return person;
  return std::nullopt;
}

std::vector<std::string> FriendsBox::allTopics() const {
  std::map<std::string, std::size_t> counts;  // ordered by text, the tie order
  for (const FriendChat& chat : chats)
    for (const std::string& topic : chat.topics) ++counts[topic];
  std::vector<std::pair<std::string, std::size_t>> ranked(counts.begin(), counts.end());
  // The stable sort keeps the map's text order among equal counts: "food" in two chats, "work" and
  // "art" in one each, gives food, art, work.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> topics;
  for (auto& [topic, count] : ranked) topics.push_back(std::move(topic));
  return topics;
}

std::vector<FriendMention> FriendsBox::mentions() const {
  std::vector<std::string> handles{"@me"};
  const std::string own = "@" + bareHandle(Text::lowercased(myHandle));
  // A blank handle leaves just "@", one character long, which is not searched for because it names
  // nobody.
  if (Text::characterCount(own) >= 2) handles.push_back(own);

  std::vector<FriendMention> found;
  for (const FriendChat& chat : chats)
    for (const FriendMessage& message : chat.messages) {
      if (!message.fromFriend) continue;
      const std::string text = Text::lowercased(message.text);
      // Both sides are lowercased, so letter case does not matter, and a message that holds both
      // handles is listed once.
      if (std::any_of(handles.begin(), handles.end(),
                      [&](const std::string& handle) { return holdsHandle(text, handle); }))
        found.push_back(FriendMention{chat, message});
    }
  // Newest first; messages with equal dates stay in the order of the chats.
  std::stable_sort(found.begin(), found.end(),
                   [](const FriendMention& a, const FriendMention& b) { return a.message.date > b.message.date; });
  return found;
}

void FriendsBox::post(std::string text, const Uuid& chatID, const std::optional<Uuid>& fromFriend, Date now) {
  FriendChat* chat = find(chats, chatID);
  // A chat that is gone, for instance while a reply was being written, makes this a no-op.
  if (chat == nullptr) return;
  chat->messages.push_back(FriendMessage{Uuid::random(), fromFriend, std::move(text), now});
  // The user's own messages have no `fromFriend` and are not counted as unread.
  if (fromFriend) ++chat->unread;
}

void FriendsBox::markRead(const Uuid& chatID) {
  if (FriendChat* chat = find(chats, chatID)) chat->unread = 0;
}

void FriendsBox::setTopics(const std::vector<std::string>& tags, const Uuid& chatID) {
  if (find(chats, chatID) == nullptr) return;
  // Read before the chat's tags are replaced, so its own present tags can be reused too.
  const std::vector<std::string> existing = allTopics();
  std::vector<std::string> result;
  for (const std::string& tag : tags) {
    // Counts accepted tags, so skipped or repeated ones do not use up a place.
    if (result.size() >= kMaxTopics) break;
    // "#Weekend Plans!" becomes "weekend plans": the ends are trimmed and the inside is kept.
    std::string candidate = trimScalars(Text::lowercased(tag), [](char32_t s) { return !Text::isAlphanumeric(s); });
    if (candidate.empty() || Text::characterCount(candidate) > kMaxTopicCharacters) continue;
    if (wordCount(candidate) >= 3) continue;
    const std::string stem = PaletteRanking::stem(candidate);
    // The first match wins, and `existing` is sorted by use, so a more used topic with the same
    // stem is taken even before an exact match further down.
    const auto reused = std::find_if(existing.begin(), existing.end(), [&](const std::string& topic) {
      return topic == candidate || PaletteRanking::stem(topic) == stem;
    });
    if (reused != existing.end()) candidate = *reused;
    // Checked after the reuse, since two different tags can lead to the same existing topic.
    if (std::find(result.begin(), result.end(), candidate) == result.end()) result.push_back(std::move(candidate));
  }
  // Replaces the old topics outright, so a list without a usable tag leaves the chat with none.
  find(chats, chatID)->topics = std::move(result);
}

void to_json(nlohmann::json& j, const FriendMessage& message) {
  j = nlohmann::json{{"id", message.id}, {"text", message.text}, {"date", message.date}};
  Json::putOptional(j, "fromFriend", message.fromFriend);
}

void from_json(const nlohmann::json& j, FriendMessage& message) {
  // The values are given by position and must follow the order of the struct's fields.
  message = FriendMessage{Json::require<Uuid>(j, "id"), Json::optional<Uuid>(j, "fromFriend"),
                          Json::require<std::string>(j, "text"), Json::require<Date>(j, "date")};
}

void to_json(nlohmann::json& j, const FriendChat& chat) {
  j = nlohmann::json{{"id", chat.id},
                     {"friend", chat.friendID},
                     {"messages", chat.messages},
                     {"topics", chat.topics},
                     {"unread", chat.unread}};
}

void from_json(const nlohmann::json& j, FriendChat& chat) {
  // The whole chat is read before it is assigned, so a read that throws leaves `chat` unchanged.
  chat = FriendChat{Json::require<Uuid>(j, "id"), Json::require<Uuid>(j, "friend"),
                    Json::require<std::vector<FriendMessage>>(j, "messages"),
                    Json::require<std::vector<std::string>>(j, "topics"), Json::require<std::int64_t>(j, "unread")};
}

void to_json(nlohmann::json& j, const FriendsBox& box) {
  j = nlohmann::json{{"friends", box.friends}, {"chats", box.chats}, {"myHandle", box.myHandle}};
}

void from_json(const nlohmann::json& j, FriendsBox& box) {
  box = FriendsBox{Json::require<std::vector<Persona>>(j, "friends"), Json::require<std::vector<FriendChat>>(j, "chats"),
                   Json::require<std::string>(j, "myHandle")};
}

}  // namespace sundrelane
