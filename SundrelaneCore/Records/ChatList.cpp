/*
 * Decides which chats the sidebar and search may show, which one is selected next, and what
 * related chats are looked up by. The functions that return positions index the caller's `chats`,
 * so their results hold only while that list keeps its order. A hidden chat that is revealed or
 * selected is listed, yet isSearchable looks at neither state and still refuses it. Except for
 * `rate`, which edits the conversation it is given, the functions leave their arguments unchanged.
 */
#include "Records/ChatList.hpp"

#include <algorithm>

namespace sundrelane::ChatList {

std::optional<Uuid> reusableEmptyChat(const std::vector<ChatSummary>& chats) {
  for (const auto& chat : chats)
    if (chat.messageCount == 0 && !chat.incognito) return chat.id;
  return std::nullopt;
}

std::optional<Uuid> selectionAfterDeletion(const std::vector<ChatSummary>& chats,
                                           const std::set<Uuid>& hiddenIDs, const std::set<Uuid>& hiddenRevealed,
                                           const std::map<Uuid, LockedChatHeader>& lockedHeaders) {
  for (const auto& chat : chats)
    if (!hiddenIDs.contains(chat.id) || hiddenRevealed.contains(chat.id)) return chat.id;
  // The map is ordered by identifier, so this picks the lowest unhidden identifier, not the most
  // recent chat.
  for (const auto& [id, header] : lockedHeaders)
    if (!header.hidden) return id;
  return std::nullopt;
}

std::optional<Uuid> selectionAfterLocking(const std::vector<const ChatSummary*>& visible,
                                          const std::vector<LockedChatHeader>& headers, const Uuid& locked) {
  for (const ChatSummary* chat : visible)
    if (chat->id != locked) return chat->id;
  if (!headers.empty()) return headers.front().id;
  return std::nullopt;
}

std::optional<RelatedQuery> relatedQuery(const Conversation& conversation) {
  if (conversation.isIncognito == true) return std::nullopt;
  const auto& messages = conversation.messages;
  // Searching from the back passes over replies that follow the question: with user, assistant,
  // user, assistant, the third message is found.
  const auto last = std::find_if(messages.rbegin(), messages.rend(),
                                 [](const ChatMessage& message) { return message.role == Role::user; });
  if (last == messages.rend()) return std::nullopt;
  // A reply leaves the key as it was, while a new user message with other text changes it; the
  // identifier keeps equal questions in two chats apart.
  return RelatedQuery{conversation.id.string() + "#" + last->content, last->content};
}

bool rate(Conversation& conversation, std::int64_t index, std::int64_t rating) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= conversation.messages.size()) return false;
  auto& current = conversation.messages[static_cast<std::size_t>(index)].rating;
  // An unrated message never equals `rating`, so the first call sets it: from none, 1 gives 1, 1
  // again gives none, and then -1 gives -1.
  if (current == rating) current.reset(); else current = rating;
  return true;
}

bool isHiddenFromList(const Uuid& id, const std::set<Uuid>& hiddenIDs, const std::set<Uuid>& hiddenRevealed,
                      const std::optional<Uuid>& selectedID) noexcept {
  return hiddenIDs.contains(id) && !hiddenRevealed.contains(id) && selectedID != id;
}

std::vector<std::size_t> visibleConversations(const std::vector<ChatSummary>& chats,
                                              const std::set<Uuid>& hiddenIDs, const std::set<Uuid>& hiddenRevealed,
                                              const std::optional<Uuid>& selectedID) {
  std::vector<std::size_t> out;
  out.reserve(chats.size());
  for (std::size_t i = 0; i < chats.size(); ++i)
    if (!isHiddenFromList(chats[i].id, hiddenIDs, hiddenRevealed, selectedID)) out.push_back(i);
  return out;
}

bool isSearchable(const Uuid& id, const std::map<Uuid, LockRecord>& lockRecords,
                  const std::map<Uuid, LockedChatHeader>& lockedHeaders, const std::set<Uuid>& hiddenIDs) {
  return !lockRecords.contains(id) && !lockedHeaders.contains(id) && !hiddenIDs.contains(id);
}

std::vector<std::size_t> searchableConversations(const std::vector<ChatSummary>& chats,
                                                 const std::map<Uuid, LockRecord>& lockRecords,
                                                 const std::map<Uuid, LockedChatHeader>& lockedHeaders,
                                                 const std::set<Uuid>& hiddenIDs) {
  std::vector<std::size_t> out;
  out.reserve(chats.size());
  for (std::size_t i = 0; i < chats.size(); ++i)
    if (isSearchable(chats[i].id, lockRecords, lockedHeaders, hiddenIDs)) out.push_back(i);
  return out;
}

std::vector<LockedChatHeader> visibleLockedHeaders(const std::map<Uuid, LockedChatHeader>& lockedHeaders,
                                                   const std::vector<Conversation>& conversations) {
  // Collected once, so that each header needs a set lookup instead of a pass over `conversations`.
  std::set<Uuid> loaded;
  for (const Conversation& chat : conversations) loaded.insert(chat.id);
  std::vector<LockedChatHeader> out;
  for (const auto& [id, header] : lockedHeaders)
    if (!header.hidden && !loaded.contains(id)) out.push_back(header);
  // Headers arrive in identifier order, which the stable sort keeps for equal dates; the
  // comparison must stay strict, as `>=` would break the ordering the sort relies on.
  std::stable_sort(out.begin(), out.end(),
                   [](const LockedChatHeader& a, const LockedChatHeader& b) { return a.updatedAt > b.updatedAt; });
  return out;
}

}  // namespace sundrelane::ChatList
