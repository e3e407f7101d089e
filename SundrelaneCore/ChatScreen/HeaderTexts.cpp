/*
 * Turns a few facts about a chat and its model into the wording and small choices its header
 * displays. Each function works from its arguments alone and returns fresh values, so no state is
 * shared and calls need no order. ProviderKind::ollama is the one local kind throughout.
 * whereItRuns and localModelTitle take the same forwarding flag, so callers must pass both the
 * same value or the popover and the menu contradict each other.
 */
#include "ChatScreen/HeaderTexts.hpp"

namespace sundrelane::HeaderTexts {

WhereItRuns whereItRuns(ProviderKind kind, bool forwardedElsewhere) {
  // Has to precede the plain ollama case, which would otherwise promise that nothing is sent to
  // the internet for a forwarded model. For other kinds the flag changes nothing.
  if (kind == ProviderKind::ollama && forwardedElsewhere)
    return {false,
            "Cloud",
            "cloud",
            "Ollama sends this model's messages to another computer. Click for what that means.",
            "Cloud: through Ollama",
            "Ollama lists this model, but it runs on another computer: to answer, your message is sent over the "
            "internet. Documents you attach and Library pages used by Query are sent too. Before anything is sent, "
            "Orvik hides emails, card and ID numbers, keys, the terms on your hide list and, if switched on, names, "
            "and shows you what it found."};
  if (kind == ProviderKind::ollama)
    return {true,
            "On this computer",
            "desktopcomputer",
            "The model you picked runs on this computer. Click for what that means.",
            "On this computer",
            "The model answering you runs on your own computer, through Ollama. What you type, documents you attach "
            "and Library pages it reads stay on this computer. Nothing is sent to the internet."};
  // Made a std::string so that + can join it with the literals in help, heading and text.
  const std::string name(displayName(kind));
  return {false,
          "Cloud",
          "cloud",
          "Your messages go to " + name + ". Click for what that means.",
          "Cloud: " + name,
          "To answer, your message is sent over the internet to " + name +
              ". Documents you attach and Library pages used by Query are sent too. Before anything is sent, Orvik "
              "hides emails, card and ID numbers, keys, the terms on your hide list and, if switched on, names, and "
              "shows you what it found."};
}

std::string localModelTitle(const std::string& displayName, bool forwardedElsewhere) {
  return forwardedElsewhere ? displayName + " (runs elsewhere)" : displayName;
}

ModelField modelField(ProviderKind kind, bool hasLocalModels) {
  // hasLocalModels counts only for ollama; a cloud kind gets the text field whatever is installed.
  if (kind != ProviderKind::ollama) return ModelField::text;
  return hasLocalModels ? ModelField::menu : ModelField::status;
}

std::string localStatus(bool running) { return running ? "No models installed" : "Ollama not running"; }

std::string ratingWord(double stars) {
  // Tested from the top with inclusive bounds: 4.0 gives "High", 3.9 "Good" and 2.9 "Basic". A NaN
  // fails both comparisons and also ends as "Basic".
  if (stars >= 4) return "High";
  if (stars >= 3) return "Good";
  return "Basic";
}

std::string modelMenuHelp(const std::string& displayName, const std::string& note) {
  // The note has to bring its own full stop, since only a space follows it.
  return displayName + ". " + note + " Click to choose another model.";
}

std::vector<LockItem> lockItems(bool locked, bool incognito, bool hasMessages) {
  using Action = LockItem::Action;
  std::vector<LockItem> items;
  // A locked chat ignores incognito and hasMessages and gets three items in all, an unlocked one
  // two.
  if (locked) {
    items.push_back({Action::lockNow, "Lock now", "lock.fill", true, false});
    items.push_back({Action::removeLock, "Remove the lock\u2026", "lock.open", true, false});
  } else {
    items.push_back({Action::lock, "Lock this chat with a password\u2026", "key", !incognito && hasMessages, false});
  }
  items.push_back({Action::reveal, "Show hidden chats\u2026", "eye", true, true});
  return items;
}

std::string lockHelp(bool locked) {
  return locked ? "This chat is locked with a password. It locks again when you leave it."
                : "Lock this chat with a password";
}

}  // namespace sundrelane::HeaderTexts
