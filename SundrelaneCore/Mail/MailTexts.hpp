#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Mail/Mailbox.hpp"
#include "Platform/Words.hpp"
#include "Retrieval/KBUpdateError.hpp"

// The words of the practice mailbox's page and compose sheet and of the e-mail draft sheet, and the lines
// they work out from a mail, a person or a failure. Pure; any thread.
namespace sundrelane::MailTexts {

// The fixed words by the keys their QML reads.
std::span<const Word> words();
// The compose sheet's first choice of person: no one yet.
inline constexpr std::string_view chooseSomeone = "Choose someone";

// Who a list row names: "To " and the addressee's name for a mail the user wrote ("To " alone when that
// person is gone), else the sender's name ("" when that person is gone).
std::string counterpart(const MailMessage& message, const std::vector<Persona>& personas);
// Who a card of the thread names: "You" for the user's mail, else the sender's name ("" when gone).
std::string sender(const MailMessage& message, const std::vector<Persona>& personas);
// The person a reply goes to: the sender, or for the user's own mail its addressee; none when both are absent.
std::optional<Uuid> correspondent(const MailMessage& message);
// "<name> is writing a reply…", with "They" for a person who is gone or absent.
std::string writingLine(const std::optional<Persona>& person);
// A person's row help: "Write to <name>. <about>".
std::string personHelp(const Persona& person);
// A person in the compose sheet's picker: "<name> <<address>>".
std::string personChoice(const Persona& person);

// What a mail's row menu offers: marking it the other way, and the folders it can move to from where it is.
// Only a mail from a person goes back to the inbox: the user's own belong in Sent.
struct RowActions {
  bool markRead = false;  // it is unread; else "Mark as unread"
  bool archive = false;
  bool toInbox = false;
  bool toTrash = false;
  bool operator==(const RowActions&) const = default;
};
RowActions rowActions(const MailMessage& message);

// Whether a reply or a new mail may be sent: the body holds more than spaces, tabs and line breaks.
bool canSend(std::string_view body);
// The text the thread's to-dos and dates are found in: every body, oldest first, an empty line between.
std::string threadText(const std::vector<MailMessage>& thread);

// ---- The e-mail draft sheet ----

// Whether "Draft it" may be pressed: the instruction holds more than spaces and tabs (line breaks count).
bool canDraft(std::string_view instruction);
// "Writing with <model>…".
std::string draftingLine(std::string_view model);
// The problem line of a draft that failed with `error`: a Private chat with a cloud model, an answer that
// was no draft (or no chat), an unreadable hide list, or personal details that may not go to a cloud model.
// Any other failure shows its own sentence.
std::string draftProblem(const KBUpdateError& error);
// The reminder "Send the email: <subject>" ("draft" for an empty subject), trimmed at both ends.
std::string sendReminder(std::string_view subject);

}  // namespace sundrelane::MailTexts
