/*
 * Settles how a message uses the Library: the conversation's stored settings give the standing
 * mode, and a prefix typed at the start of the message is cut off and turned into an override.
 */
#include "Retrieval/WikiMessageCommand.hpp"

#include <array>
#include <utility>

#include "Platform/Text.hpp"

namespace sundrelane {
namespace {

struct Prefix {
  std::string_view text;
  WikiMode mode;
};

// The texts must stay lower-case ASCII: they are compared with the lower-cased message, and their
// byte length also serves as the number of characters to cut.
constexpr std::array<Prefix, 12> kPrefixes{{
    {"/library", WikiMode::always},
    {"@library", WikiMode::always},
    {"/nolibrary", WikiMode::off},
    {"@nolibrary", WikiMode::off},
    {"/kb", WikiMode::always},
    {"@kb", WikiMode::always},
    {"/nokb", WikiMode::off},
    {"@nokb", WikiMode::off},
    {"/wiki", WikiMode::always},
    {"@wiki", WikiMode::always},
    {"/nowiki", WikiMode::off},
    {"@nowiki", WikiMode::off},
}};

}  // namespace

WikiMode effectiveWikiMode(const Conversation& conversation, bool providerIsLocal) noexcept {
  if (conversation.wikiMode) return *conversation.wikiMode;
  if (conversation.useWiki) return *conversation.useWiki ? WikiMode::always : WikiMode::off;
  return providerIsLocal ? WikiMode::automatic : WikiMode::off;
}

namespace WikiMessageCommand {

Parsed parse(std::string_view message) {
  std::string trimmed = Text::trimWhitespaceAndNewlines(message);
  const std::string lower = Text::lowercased(trimmed);
  for (const Prefix& prefix : kPrefixes) {
    if (lower == prefix.text) return {"", prefix.mode};
    // The size test comes first so that the byte after the prefix exists. "/kb notes" passes
    // because byte 3 is a space, while "/kbase" fails there on "a".
    const bool opens = lower.size() > prefix.text.size() && lower.starts_with(prefix.text) &&
                       (lower[prefix.text.size()] == ' ' || lower[prefix.text.size()] == '\n');
    if (!opens) continue;
    // As many characters as the prefix has: the text's own spelling may differ in bytes (a Kelvin sign
    // lower-cases to "k").
    const std::size_t cut = Text::prefixCharacters(trimmed, prefix.text.size()).size();
    return {Text::trimWhitespaceAndNewlines(std::string_view(trimmed).substr(cut)), prefix.mode};
  }
  return {std::move(trimmed), std::nullopt};
}

}  // namespace WikiMessageCommand
}  // namespace sundrelane
