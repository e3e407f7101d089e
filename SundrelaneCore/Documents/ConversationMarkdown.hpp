#pragma once

#include <string>

#include "Records/Conversation.hpp"

// A chat written out as Markdown, for a file made from it and for the clipboard. Pure functions; any
// thread. Throw nothing but std::bad_alloc.
namespace sundrelane::ConversationMarkdown {

// The chat's user and assistant messages in their order (system messages are left out), each as one block:
// "**You:** " or "**Orvik:** " followed by the message's content unchanged; blocks are joined by one blank
// line. Sources, ratings and attachments are not written. Empty for a chat without such messages.
std::string transcript(const Conversation& conversation);

// The chat as copied: "# " and its title, a blank line, then its transcript, with tracking parameters
// removed from every web link in the whole text (LinkCleaner::cleanLinks).
std::string copied(const Conversation& conversation);

}  // namespace sundrelane::ConversationMarkdown
