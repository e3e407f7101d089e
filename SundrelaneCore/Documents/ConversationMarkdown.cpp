/*
 * Builds the text from the messages alone, then adds the title and cleans links over the finished
 * whole, so a link in the title is covered too.
 */
#include "Documents/ConversationMarkdown.hpp"

#include "Library/LinkCleaner.hpp"

namespace sundrelane::ConversationMarkdown {

std::string transcript(const Conversation& conversation) {
  std::string out;
  for (const ChatMessage& message : conversation.messages) {
    if (message.role == Role::system) continue;
    // Tests the output, not the position in the chat: a skipped system message at the start would
    // otherwise leave a blank line on top.
    if (!out.empty()) out += "\n\n";
    out += message.role == Role::user ? "**You:** " : "**Orvik:** ";
    out += message.content;
  }
  return out;
}

std::string copied(const Conversation& conversation) {
  return LinkCleaner::cleanLinks("# " + conversation.title + "\n\n" + transcript(conversation));
}

}  // namespace sundrelane::ConversationMarkdown
