#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Records/Conversation.hpp"

namespace sundrelane {

// The mode a conversation uses when a message carries no override: its `wikiMode` when present, else
// `useWiki` (true: always, false: off), else auto with a local provider and off with a cloud one.
// Pure; any thread.
WikiMode effectiveWikiMode(const Conversation& conversation, bool providerIsLocal) noexcept;

// The prefixes with which a message overrides the Library use of its conversation for itself alone.
// Pure functions; any thread.
namespace WikiMessageCommand {

struct Parsed {
  std::string text;                 // the message without its prefix, trimmed of white space and line breaks
  std::optional<WikiMode> override; // the mode the prefix asks for; absent without a prefix

  bool operator==(const Parsed&) const = default;
};

// Reads a prefix at the very start of the trimmed message, compared in lower case, tried in this order:
// "/library", "@library" (always), "/nolibrary", "@nolibrary" (off), the same with "kb" and then "wiki"
// in place of "library". A prefix counts when it is the whole message or is followed by one space or one
// line feed; only one prefix is removed.
Parsed parse(std::string_view message);

}  // namespace WikiMessageCommand

}  // namespace sundrelane
