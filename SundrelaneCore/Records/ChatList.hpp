#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Uuid.hpp"
#include "Records/ChatSummary.hpp"
#include "Records/Conversation.hpp"
#include "Records/LockRecord.hpp"
#include "Records/LockedChatHeader.hpp"

namespace sundrelane {

// The rules of the chat list that need no user interface: which chat a new-chat request reuses, which chat
// is selected after a deletion or a lock, what the related chats are looked up for, and how a rating toggles. Pure
// functions, any thread.
namespace ChatList {

// The first chat of `chats` that has no messages and is not incognito, or nothing.
std::optional<Uuid> reusableEmptyChat(const std::vector<ChatSummary>& chats);

// The selection after the selected chat was deleted, from what is left: the first chat of `chats` that is
// not hidden or was revealed in this run; else a locked chat that is not hidden (the first met in the
// header table); else none.
std::optional<Uuid> selectionAfterDeletion(const std::vector<ChatSummary>& chats,
                                           const std::set<Uuid>& hiddenIDs, const std::set<Uuid>& hiddenRevealed,
                                           const std::map<Uuid, LockedChatHeader>& lockedHeaders);

// The selection after chat `locked` was locked again from its own page: the first chat of `visible` (the
// listed chats, after the lock) that is not `locked`; else the first of `headers` (the listed locked chats,
// which may hold `locked` itself); else none.
std::optional<Uuid> selectionAfterLocking(const std::vector<const ChatSummary*>& visible,
                                          const std::vector<LockedChatHeader>& headers, const Uuid& locked);

// What related chats and pages are computed for.
struct RelatedQuery {
  std::string key;    // the chat's id as upper-case text, "#", and the query
  std::string query;  // the content of the chat's last user message

  bool operator==(const RelatedQuery&) const = default;
};

// The query of `conversation`, or nothing for an incognito chat or one without a user message.
std::optional<RelatedQuery> relatedQuery(const Conversation& conversation);

// Whether the sidebar leaves chat `id` out: it is hidden (in `hiddenIDs`), not revealed in this run (not in
// `hiddenRevealed`) and not the selected chat (no selection counts as another chat).
bool isHiddenFromList(const Uuid& id, const std::set<Uuid>& hiddenIDs, const std::set<Uuid>& hiddenRevealed,
                      const std::optional<Uuid>& selectedID) noexcept;

// The chats the sidebar lists, as positions in `chats`, in order: every chat that isHiddenFromList does not
// leave out.
std::vector<std::size_t> visibleConversations(const std::vector<ChatSummary>& chats,
                                              const std::set<Uuid>& hiddenIDs, const std::set<Uuid>& hiddenRevealed,
                                              const std::optional<Uuid>& selectedID);

// Whether chat `id` is neither locked (no record in `lockRecords`, no header in `lockedHeaders`) nor hidden:
// only such a chat may be named outside its own page.
bool isSearchable(const Uuid& id, const std::map<Uuid, LockRecord>& lockRecords,
                  const std::map<Uuid, LockedChatHeader>& lockedHeaders, const std::set<Uuid>& hiddenIDs);

// The chats search, the palette and the related chats may see, as positions in `chats`, in order: those
// that are searchable (isSearchable). An unlocked locked chat is open but never searchable.
std::vector<std::size_t> searchableConversations(const std::vector<ChatSummary>& chats,
                                                 const std::map<Uuid, LockRecord>& lockRecords,
                                                 const std::map<Uuid, LockedChatHeader>& lockedHeaders,
                                                 const std::set<Uuid>& hiddenIDs);

// The sealed locked chats the sidebar lists: the headers not marked hidden whose chat is not loaded in
// `conversations`, newest `updatedAt` first (equal dates keep the table's order).
std::vector<LockedChatHeader> visibleLockedHeaders(const std::map<Uuid, LockedChatHeader>& lockedHeaders,
                                                   const std::vector<Conversation>& conversations);

// Rates message `index` of `conversation`: the same rating again clears it, another replaces it. False,
// changing nothing, when `index` names no message.
bool rate(Conversation& conversation, std::int64_t index, std::int64_t rating);

}  // namespace ChatList
}  // namespace sundrelane
