#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Platform/Uuid.hpp"
#include "Records/Conversation.hpp"
#include "Retrieval/ConversationRelator.hpp"

namespace sundrelane {

// The words of each chat as the relator compares them (ConversationRelator::ChatWords), kept by chat, so
// that finding related chats breaks no chat's text into words again until that chat changes. A chat's
// entry holds a fingerprint of what its words are made from, by which a changed chat is found without
// breaking its text. Not synchronised: one owner; the words themselves may be made on any thread.
class ChatWordIndex {
 public:
  // A fingerprint of what a chat's words are made from: its title, first messages, and whether it is
  // compared at all.
  static std::uint64_t fingerprint(const Conversation& chat);
  // The part of `chat` its words are made from (the same fingerprint and words), to hand to another
  // thread.
  static Conversation comparedPart(const Conversation& chat);

  // The positions in `chats` of those whose entry is missing or out of date; entries of chats no longer
  // among `chats` are dropped.
  std::vector<std::size_t> stale(const std::vector<Conversation>& chats);
  // Keeps `words` as the entry of their chat, made from a chat with `fingerprint`.
  void put(std::uint64_t fingerprint, ConversationRelator::ChatWords words);
  // The entries of `among`, in order; nothing when one is missing.
  std::optional<std::vector<const ConversationRelator::ChatWords*>> entries(
      const std::vector<const Conversation*>& among) const;

 private:
  struct Entry {
    std::uint64_t fingerprint = 0;
    ConversationRelator::ChatWords words;
  };
  std::unordered_map<Uuid, Entry> entries_;
};

}  // namespace sundrelane
