#pragma once

// The sentences and lists of the side panel beside a chat: the save card's hint, the sources of the last
// answer, the labels of related pages and chats, the cloud warning of the Library use, and the tab menu.
// Pure functions; any thread. Never throw but std::bad_alloc.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Models/ProviderKind.hpp"
#include "Navigation/Places.hpp"
#include "Platform/Words.hpp"
#include "Records/Conversation.hpp"
#include "Retrieval/ConversationRelator.hpp"
#include "Retrieval/RetrievedPage.hpp"

namespace sundrelane::SidePanelTexts {

// The panel's fixed words, by the keys its QML reads.
std::span<const Word> words();

// What the save card's hint depends on.
struct SaveSituation {
  bool onFeedReader = false;  // the main window shows the feed reader
  bool articleOpen = false;   // an article is open there
  bool hasSection = false;    // at least one Library section is open
  bool incognito = false;     // the open chat is incognito
  bool hasMessages = false;   // a chat is open and holds at least one message

  bool operator==(const SaveSituation&) const = default;
};

// The first hint that applies: the feed reader's two (article open or not), then no section, an incognito
// chat, a chat with messages, and "Have a conversation first." otherwise.
std::string saveHint(const SaveSituation& situation);

// The sources of the newest assistant message that has any, in stored order; empty without a chat or
// when no answer has sources. Answers without sources are passed over.
std::vector<std::string> lastSources(const Conversation* chat);

// A related page's label: its title, followed by " · " and its section's name when two or more sections
// exist.
std::string relatedPageLabel(const RetrievedPage& page, std::size_t sectionCount);

// A related chat's help text: "Shares: " and the shared words joined with ", ".
std::string sharedWordsHelp(const std::vector<std::string>& sharedWords);

// The warning that pages used go to a cloud provider: only for a cloud provider while the mode is not off.
std::optional<std::string> cloudLibraryNote(ProviderKind provider, WikiMode mode);

// The one item of a tab's menu: "Make <title> my default tab", or "<title> is your default tab" (shown
// disabled) for the default tab itself.
std::string defaultTabMenuText(ContextTab tab, ContextTab defaultTab);

}  // namespace sundrelane::SidePanelTexts
