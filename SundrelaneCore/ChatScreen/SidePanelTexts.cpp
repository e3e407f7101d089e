/*
 * Supplies the wording of the panel beside a chat, together with the sources of its latest sourced
 * answer. Fixed words sit in one table served by words(), while the other functions build a
 * sentence or label from their arguments. Nothing is stored between calls, so they can be called
 * in any order.
 */
#include "ChatScreen/SidePanelTexts.hpp"

#include <ranges>

namespace sundrelane::SidePanelTexts {

namespace {

// The array has static storage, so the span from words() stays valid for the whole run. QML looks
// entries up by key, so a key renamed here must be renamed there too.
constexpr Word kWords[] = {
    {"sourcesHeading", "Where an answer came from"},
    {"sourcesNote", "Orvik shows sources only when it actually used them: pages from your Library and documents you attached. It does not invent citations from memory."},
    {"pagesUsed", "Library pages used"},
    {"noPagesUsed", "None in the last answer."},
    {"documentsAttached", "Documents attached"},
    {"noDocumentsAttached", "None."},
    {"useLibrary", "Use my Library"},
    {"libraryCommandsHint", "Type /library before a message to force a look, or /nolibrary to skip it."},
    {"chatDocuments", "Documents in this chat"},
    {"relatedPages", "Related pages"},
    {"foundAutomatically", "Found automatically"},
    {"relatedPagesEmpty", "When something in your Library relates to this conversation, it appears here. Nothing is sent anywhere to find it."},
    {"relatedChats", "Related conversations"},
    {"relatedChatsEmpty", "Earlier chats about the same topic appear here."},
    {"saveToLibrary", "Save to Library"},
    {"hidePanel", "Hide the side panel"},
    {"hidePanelHelp", "Hide this panel (Alt+Ctrl+0)"},
    {"keepPanelOpen", "Keep this panel open"},
};

}  // namespace

std::span<const Word> words() { return kWords; }

std::string saveHint(const SaveSituation& s) {
  // Both outcomes return here, so on the feed reader the section and chat flags play no part.
  if (s.onFeedReader) {
    return s.articleOpen ? "Save this article. Orvik picks the section; you approve the page."
                         : "Open an article first.";
  }
  if (!s.hasSection) return "Add a section first (the + next to Library).";
  if (s.incognito) return "Incognito chats can\u2019t be saved.";
  if (s.hasMessages) return "Turn this conversation into pages. You review every change before anything is written.";
  return "Have a conversation first.";
}

std::vector<std::string> lastSources(const Conversation* chat) {
  if (!chat) return {};
  // If the newest answer has no sources and the one before it lists two pages, those two are
  // returned, as a copy independent of the chat.
  for (const auto& message : std::views::reverse(chat->messages)) {
    // The presence test must come before the dereference; an empty list counts as no sources.
    if (message.role == Role::assistant && message.sources && !message.sources->empty()) return *message.sources;
  }
  return {};
}

std::string relatedPageLabel(const RetrievedPage& page, std::size_t sectionCount) {
  // With no section or just one, the section name would tell pages apart from nothing, so the
  // title stands alone.
  if (sectionCount < 2) return page.title;
  return page.title + " \u00B7 " + page.wikiName;
}

std::string sharedWordsHelp(const std::vector<std::string>& sharedWords) {
  std::string out = "Shares: ";
  for (std::size_t i = 0; i < sharedWords.size(); ++i) {
    // The separator goes before each word but the first: "a" and "b" give "Shares: a, b", and an
    // empty list leaves "Shares: " alone.
    if (i > 0) out += ", ";
    out += sharedWords[i];
  }
  return out;
}

std::optional<std::string> cloudLibraryNote(ProviderKind provider, WikiMode mode) {
  // Either condition alone drops the note; the absent value tells the caller to show none, without
  // testing for empty text.
  if (provider == ProviderKind::ollama || mode == WikiMode::off) return std::nullopt;
  return "This chat uses a cloud model, so pages that are used are sent to " + std::string(displayName(provider)) +
         ", with personal details hidden first.";
}

std::string defaultTabMenuText(ContextTab tab, ContextTab defaultTab) {
  const std::string title(rawValue(tab));
  return tab == defaultTab ? title + " is your default tab" : "Make " + title + " my default tab";
}

}  // namespace sundrelane::SidePanelTexts
