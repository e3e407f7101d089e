/*
 * Keeps the friends page's fixed words in one constant table and builds the variable sentences by
 * joining a name or a failure reason to fixed text.
 */
#include "Friends/FriendsTexts.hpp"

namespace sundrelane::FriendsTexts {

namespace {

// Adjacent literals join into one text, so the space before a closing quote keeps the words apart.
constexpr Word kWords[] = {
    {"notice",
     "Test friends. Everyone here is made up, and their replies are written by a model on this computer. Nothing "
     "is sent to anyone."},
    {"people", "People"},
    {"topics", "Topics"},
    {"mentions", "@Me"},
    {"noTopics", "No topics yet. Orvik adds a few as you chat."},
    {"noMentions", "When a friend writes @me, it shows here."},
    {"friends", "Friends"},
    {"placeholder",
     "Pick a friend on the left to chat. These friends are made up for practice; real messaging with other people "
     "is planned, not built."},
    {"todo", "To Do"},
    {"todoHelp", "Find the action items in this chat, and who each is for. You approve them first."},
    {"calendar", "Calendar"},
    {"calendarHelp", "Find the dates in this chat for your calendar. You approve them first."},
    {"send", "Send"},
    {"closeNotice", "Close the notice"},
    {"listName", "Chats, topics and mentions"},
    {"messagesName", "Messages"},
    {"unread", "Unread messages"},
};

}  // namespace

// The span views the static table without copying it, so it stays valid for the whole run.
std::span<const Word> words() { return kWords; }

// The reason goes in unchanged: an empty one leaves the text ending in a colon and a space.
std::string saveFailed(std::string_view reason) {
  return "Couldn\u2019t save the test friends: " + std::string(reason);
}

std::string chatTitle(std::string_view name) { return "Chat with " + std::string(name); }

// The copy gives + a string to append to; a view and a literal cannot be joined directly.
std::string typing(std::string_view name) { return std::string(name) + " is typing\u2026"; }

std::string composerPlaceholder(std::string_view name) { return "Message " + std::string(name); }

}  // namespace sundrelane::FriendsTexts
