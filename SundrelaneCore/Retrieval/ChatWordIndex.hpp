#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Palette/PaletteSearch.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Conversation.hpp"
#include "Retrieval/ConversationRelator.hpp"

namespace sundrelane {

// What is read of each chat to relate it and to find it in the palette, kept by chat, so that neither
// breaks a chat's text into words again until that chat changes: its words as the relator compares them
// (ConversationRelator::ChatWords) and its palette entry with the body prepared
// (PaletteSearch::preparedConversation). An entry holds a fingerprint of what it is made from, by which a
// changed chat is found without breaking its text. Not synchronised: one owner; entries may be made on any
// thread.
class ChatWordIndex {
 public:
  struct Entry {
    std::uint64_t fingerprint = 0;
    ConversationRelator::ChatWords words;
    PaletteSearch::ConversationEntry palette;
  };

  // A fingerprint of what a chat's entry is made from: its title, its messages' text, and whether it is
  // incognito.
  static std::uint64_t fingerprint(const Conversation& chat);
  // The part of `chat` its entry is made from (the same fingerprint and entry), to hand to another thread.
  static Conversation comparedPart(const Conversation& chat);
  // The entry of `chat`.
  static Entry made(const Conversation& chat);
  // The entries of `chats`, in order, shared out over the program's worker pool.
  static std::vector<Entry> madeAll(const std::vector<Conversation>& chats);

  // The positions in `chats` of those whose entry is missing or out of date; entries of chats no longer
  // among `chats` are dropped.
  std::vector<std::size_t> stale(const std::vector<Conversation>& chats);
  // Keeps `entry` as the entry of its chat.
  void put(Entry entry);
  // The relator's words of `among`, in order; nothing when an entry is missing.
  std::optional<std::vector<const ConversationRelator::ChatWords*>> entries(
      const std::vector<const Conversation*>& among) const;
  // The palette entries of `among`, in order; nothing when an entry is missing.
  std::optional<std::vector<PaletteSearch::ConversationEntry>> paletteEntries(
      const std::vector<const Conversation*>& among) const;

 private:
  std::unordered_map<Uuid, Entry> entries_;
};

}  // namespace sundrelane
