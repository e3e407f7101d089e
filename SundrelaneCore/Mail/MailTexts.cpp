#include "Mail/MailTexts.hpp"

#include "Platform/Text.hpp"
#include "Sending/SendRules.hpp"

namespace sundrelane::MailTexts {

namespace {

constexpr Word kWords[] = {
    // The page.
    {"notice", "Test mailbox. Everyone here is made up, and their replies are written by a model on this computer. "
               "Nothing is emailed."},
    {"dismiss", "Dismiss"},
    {"newMessage", "New message"},
    {"people", "People"},
    {"settingsHint", "Change the people or the model in Settings → Mail."},
    {"empty", "Empty"},
    {"nothingHere", "Nothing here."},
    {"markRead", "Mark as read"},
    {"markUnread", "Mark as unread"},
    {"archive", "Archive"},
    {"moveToInbox", "Move to Inbox"},
    {"moveToTrash", "Move to Trash"},
    {"readerTitle", "Mail"},
    {"readerHint", "Pick a message, or write to one of the people on the left."},
    {"reply", "Reply"},
    {"sendReply", "Send reply"},
    {"toDo", "To Do"},
    {"calendar", "Calendar"},
    {"unread", "Unread"},
    // The compose sheet.
    {"to", "To"},
    {"subject", "Subject"},
    {"message", "Message"},
    {"composeNote", "A pretend person; a model on this computer writes the reply. Nothing is emailed."},
    {"cancel", "Cancel"},
    {"send", "Send"},
    // The e-mail draft sheet.
    {"draftTitle", "Draft an email"},
    {"close", "Close"},
    {"draftExplanation", "Say who it is to and what it should say. Orvik uses this conversation as background."},
    {"instruction", "Instruction"},
    {"instructionPlaceholder", "For example: to Arlo, asking him to confirm the delivery date"},
    {"draftIt", "Draft it"},
    {"draftAgain", "Draft again"},
    {"toOptional", "To (optional)"},
    {"body", "Body"},
    {"copy", "Copy"},
    {"openInMail", "Open in Mail"},
    {"addReminder", "Add “Send this email” to my to-do list"},
    {"draftNote", "Opening in Mail only fills in a new message on this computer. Nothing is sent until you press Send "
                  "in Mail."},
};

std::string nameOf(const std::optional<Uuid>& id, const std::vector<Persona>& personas) {
  if (!id) return {};
  for (const Persona& person : personas)
    if (person.id == *id) return person.name;
  return {};
}

}  // namespace

std::span<const Word> words() { return kWords; }

std::string counterpart(const MailMessage& message, const std::vector<Persona>& personas) {
  if (!message.fromPersona) return "To " + nameOf(message.toPersona, personas);
  return nameOf(message.fromPersona, personas);
}

std::string sender(const MailMessage& message, const std::vector<Persona>& personas) {
  return message.fromPersona ? nameOf(message.fromPersona, personas) : "You";
}

std::optional<Uuid> correspondent(const MailMessage& message) {
  return message.fromPersona ? message.fromPersona : message.toPersona;
}

std::string writingLine(const std::optional<Persona>& person) {
  return (person ? person->name : std::string("They")) + " is writing a reply\u2026";
}

std::string personHelp(const Persona& person) { return "Write to " + person.name + ". " + person.about; }

std::string personChoice(const Persona& person) { return person.name + " <" + person.address + ">"; }

RowActions rowActions(const MailMessage& message) {
  return RowActions{.markRead = !message.isRead,
                    .archive = message.folder != MailFolder::archive,
                    .toInbox = message.folder != MailFolder::inbox && message.fromPersona.has_value(),
                    .toTrash = message.folder != MailFolder::trash};
}

bool canSend(std::string_view body) { return !Text::trimWhitespaceAndNewlines(body).empty(); }

std::string threadText(const std::vector<MailMessage>& thread) {
  std::string text;
  for (const MailMessage& message : thread) {
    if (&message != &thread.front()) text += "\n\n";
    text += message.body;
  }
  return text;
}

bool canDraft(std::string_view instruction) { return !Text::trimWhitespace(instruction).empty(); }

std::string draftingLine(std::string_view model) { return "Writing with " + std::string(model) + "\u2026"; }

std::string draftProblem(const KBUpdateError& error) {
  switch (error.kind()) {
    case KBUpdateError::Case::sensitiveConversationRequiresLocalModel:
      return "This chat is Private, so the draft needs a local model. Switch the model in the header.";
    case KBUpdateError::Case::noUsableResponse:
      return "The model\u2019s answer couldn\u2019t be understood. Try again, or choose a more capable model.";
    case KBUpdateError::Case::hideListUnreadable: return std::string(SendRules::hideListUnreadableSentence);
    case KBUpdateError::Case::personalDataFound:
      return "This chat holds personal details that may not go to a cloud model, so nothing was sent. Switch to a "
             "local model in the header.";
  }
  return {};
}

std::string sendReminder(std::string_view subject) {
  return Text::trimWhitespaceAndNewlines("Send the email: " + std::string(subject.empty() ? "draft" : subject));
}

}  // namespace sundrelane::MailTexts
