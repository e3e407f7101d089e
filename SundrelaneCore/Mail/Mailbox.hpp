#pragma once

#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// A made-up correspondent of the practice mailbox, also the record of a practice friend (whose `address`
// holds the friend's handle). A plain value identified by `id`.
struct Persona {
  Uuid id;
  std::string name;
  std::string address;  // shown only; nothing is ever delivered to it
  std::string about;    // the character sketch the reply prompt quotes

  // A persona with a fresh random id. Throws Crypto::CryptoError(randomSourceFailed) only when the
  // random source fails.
  static Persona make(std::string name, std::string address, std::string about);

  bool operator==(const Persona&) const = default;
};

// The folder a mail lies in, stored by its raw value; the raw value is also its id.
enum class MailFolder { inbox, sent, archive, trash };

inline constexpr std::array<MailFolder, 4> allMailFolders{MailFolder::inbox, MailFolder::sent, MailFolder::archive,
                                                          MailFolder::trash};

std::string_view rawValue(MailFolder folder) noexcept;  // "inbox", "sent", "archive", "trash"
// The folder of a raw value, matched exactly; nothing for any other text.
std::optional<MailFolder> mailFolderFromRawValue(std::string_view text) noexcept;
std::string_view title(MailFolder folder) noexcept;  // "Inbox", "Sent", "Archive", "Trash"

// One practice mail. A plain value identified by `id`.
struct MailMessage {
  Uuid id;
  Uuid threadID;                    // shared by every mail of one exchange; never changed
  std::optional<Uuid> fromPersona;  // absent when the user wrote it
  std::optional<Uuid> toPersona;    // absent when it is addressed to the user
  std::string subject;
  std::string body;
  Date date{};
  bool isRead = false;
  MailFolder folder = MailFolder::inbox;

  bool operator==(const MailMessage&) const = default;
};

// The whole practice mailbox: its people and every mail of every folder, in the order added. Operations
// append, change one field of one mail, or purge the trash; they never reorder `messages`. Nothing ties a
// mail's persona ids to the current `personas`. A plain value.
struct Mailbox {
  std::vector<Persona> personas;
  std::vector<MailMessage> messages;

  // The seed mailbox: four personas with fresh ids and one unread welcome mail from the first, dated `now`.
  static Mailbox starter(Date now);

  // A person the user adds as the `number`th of the mailbox, with a fresh id: "New person 5",
  // "person5" at the made-up domain of the starting people, "Friendly and brief.".
  static Persona newPerson(std::size_t number);

  // The subject of a reply: the subject trimmed of blanks when it already begins with "re:" in any letter
  // case, else "Re: " and the trimmed subject ("(no subject)" when empty).
  static std::string replySubject(std::string_view subject);

  // The first persona with that id; nothing for an absent id or none matching.
  std::optional<Persona> persona(const std::optional<Uuid>& id) const;

  // The mails of `folder`, newest first; equal dates keep the order added. (`messages(in:)` elsewhere: the
  // name `messages` is the field here.)
  std::vector<MailMessage> messagesIn(MailFolder folder) const;

  // The mails of one exchange from every folder, the trash included, oldest first; equal dates keep the
  // order added.
  std::vector<MailMessage> thread(const Uuid& threadID) const;

  // How many mails of `folder` are unread.
  std::size_t unreadCount(MailFolder folder) const noexcept;

  // Appends a mail from the user to `persona`: in `sent`, read, in the given thread or a new one; subject
  // and body as given. Returns it.
  MailMessage send(const Uuid& persona, std::string subject, std::string body, const std::optional<Uuid>& thread,
                   Date now);

  // Appends `persona`'s reply to `answered`: in `inbox`, unread, in the answered mail's thread, with the
  // reply subject of its subject. The answered mail is not changed. Returns the reply.
  MailMessage receive(const Uuid& persona, const MailMessage& answered, std::string body, Date now);

  // Puts the first mail with that id into `folder`; no mail with that id changes nothing.
  void move(const Uuid& message, MailFolder folder);

  // Sets the read flag of the first mail with that id; no mail with that id changes nothing.
  void setRead(const Uuid& message, bool isRead);

  // Removes every mail in the trash; the others keep their order.
  void emptyTrash();

  bool operator==(const Mailbox&) const = default;
};

// Stored forms. Persona: "id", "name", "address", "about", all required. MailMessage: "id", "threadID",
// "subject", "body", "date", "isRead", "folder" required, "fromPersona" and "toPersona" only when present.
// Mailbox: "personas", "messages", both required. Dates with whole seconds. Reading throws JsonError for a
// missing key, a wrong kind, an unknown folder, a bad date or identifier; unknown keys are ignored.
void to_json(nlohmann::json& j, const Persona& persona);
void from_json(const nlohmann::json& j, Persona& persona);
void to_json(nlohmann::json& j, const MailMessage& message);
void from_json(const nlohmann::json& j, MailMessage& message);
void to_json(nlohmann::json& j, const Mailbox& mailbox);
void from_json(const nlohmann::json& j, Mailbox& mailbox);

}  // namespace sundrelane
