#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Uuid.hpp"
#include "Records/ChatSummary.hpp"
#include "Records/Conversation.hpp"
#include "Records/TranscriptStore.hpp"
#include "Retrieval/ConversationRelator.hpp"

namespace sundrelane {

// The words of each chat, kept by chat: as the relator compares them (ConversationRelator::ChatWords), and
// the distinct words of all its messages, by which the palette finds it. So a chat that is not in memory
// is still found, and no chat's text is broken into words again until that chat changes. A chat's entry
// holds a fingerprint of what its words are made from, by which a changed chat is found without breaking
// its text. Not synchronised: one owner; entries themselves may be made on any thread.
class ChatWordIndex {
 public:
  struct Entry {
    std::uint64_t fingerprint = 0;
    ConversationRelator::ChatWords words;
    // The distinct words of its messages, folded for the palette and joined with single spaces; never null
    // in an entry made by `made`.
    std::shared_ptr<const std::string> paletteWords;
  };

  // A fingerprint of what a chat's words are made from: its title, its messages, and whether it is
  // compared at all.
  static std::uint64_t fingerprint(const Conversation& chat);
  // The entry of `chat`, made on any thread.
  static Entry made(const Conversation& chat);
  // The text the palette searches a chat by: its messages' contents, one a line.
  static std::string messagesText(const Conversation& chat);

  // The words the transcript store keeps beside each open chat: `made`'s entry as a document. The format
  // changes whenever entries are made another way (their words broken or folded otherwise, the fingerprint
  // taken otherwise), so words kept by another version are made again rather than used.
  static TranscriptStore::Words keptWords();
  // The entry kept as `document` for chat `id`. Throws JsonError when it holds none.
  static Entry keptEntry(const nlohmann::json& document, const Uuid& id);

  // The positions in `chats` (those in memory) of those whose entry is missing or out of date; entries of
  // chats neither among `chats` nor `listed` are dropped.
  std::vector<std::size_t> stale(const std::vector<Conversation>& chats, const std::vector<ChatSummary>& listed = {});
  // The chats of `listed` that have no entry.
  std::vector<Uuid> unmade(const std::vector<ChatSummary>& listed) const;
  // Keeps `words` as the entry of their chat, made from a chat with `fingerprint`.
  void put(std::uint64_t fingerprint, ConversationRelator::ChatWords words,
           std::shared_ptr<const std::string> paletteWords = nullptr);
  void put(Entry entry);
  // The entry of chat `id`, or nullptr.
  const Entry* entry(const Uuid& id) const;
  // The entries of `among` (chats or their summaries, none null), in order; nothing when one is missing.
  template <class Chat>
  std::optional<std::vector<const ConversationRelator::ChatWords*>> entries(const std::vector<const Chat*>& among) const {
    std::vector<const ConversationRelator::ChatWords*> found;
    found.reserve(among.size());
    for (const Chat* chat : among) {
      const Entry* kept = entry(chat->id);
      if (kept == nullptr) return std::nullopt;
      found.push_back(&kept->words);
    }
    return found;
  }

 private:
  std::unordered_map<Uuid, Entry> entries_;
};

}  // namespace sundrelane
