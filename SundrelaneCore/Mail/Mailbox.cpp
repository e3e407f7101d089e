#include "Mail/Mailbox.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "Platform/Json.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {
namespace {

// Addresses of the seed people: a top-level domain reserved never to resolve, so nothing can reach them.
constexpr std::string_view kSeedDomain = "@practice.invalid";

MailMessage* find(std::vector<MailMessage>& messages, const Uuid& id) {
  const auto found = std::find_if(messages.begin(), messages.end(), [&](const MailMessage& m) { return m.id == id; });
  return found == messages.end() ? nullptr : &*found;
}

}  // namespace

Persona Persona::make(std::string name, std::string address, std::string about) {
  return Persona{Uuid::random(), std::move(name), std::move(address), std::move(about)};
}

std::string_view rawValue(MailFolder folder) noexcept {
  switch (folder) {
    case MailFolder::inbox: return "inbox";
    case MailFolder::sent: return "sent";
    case MailFolder::archive: return "archive";
    case MailFolder::trash: return "trash";
  }
  return "inbox";
}

std::optional<MailFolder> mailFolderFromRawValue(std::string_view text) noexcept {
  for (MailFolder folder : allMailFolders)
    if (rawValue(folder) == text) return folder;
  return std::nullopt;
}

std::string_view title(MailFolder folder) noexcept {
  switch (folder) {
    case MailFolder::inbox: return "Inbox";
    case MailFolder::sent: return "Sent";
    case MailFolder::archive: return "Archive";
    case MailFolder::trash: return "Trash";
  }
  return "Inbox";
}

Persona Mailbox::newPerson(std::size_t number) {
  const std::string n = std::to_string(number);
  return Persona::make("New person " + n, "person" + n + std::string(kSeedDomain), "Friendly and brief.");
}

Mailbox Mailbox::starter(Date now) {
  const auto seed = [](std::string name, std::string firstName, std::string about) {
    return Persona::make(std::move(name), firstName + std::string(kSeedDomain), std::move(about));
  };
  Mailbox mailbox;
  mailbox.personas = {
      seed("Ned Farrow", "ned",
           "A cheerful project manager at a small design studio. Writes short, upbeat emails and likes clear next "
           "steps."),
      seed("Vera Holt", "vera", "A careful accountant. Precise, a little formal, asks for figures and dates."),
      seed("Maud Pelling", "maud",
           "A freelance writer and old friend. Warm, chatty, uses first names, sometimes wanders off topic."),
      seed("Rosa Dunmore", "rosa", "A busy client who runs a bakery. Brief, direct, often replies from her phone."),
  };
  mailbox.messages.push_back(MailMessage{
      Uuid::random(), Uuid::random(), mailbox.personas.front().id, std::nullopt, "Welcome to the test mailbox",
      "Hi! This mailbox is a practice space. Everyone here is made up, and a model on this computer writes our "
      "replies. Write to any of us and we’ll answer. Nothing you write here is emailed to anyone.\n\nNed",
      now, false, MailFolder::inbox});
  return mailbox;
}

std::string Mailbox::replySubject(std::string_view subject) {
  std::string trimmed = Text::trimWhitespace(subject);
  if (trimmed.size() >= 3 && Text::lowercased(std::string_view(trimmed).substr(0, 3)) == "re:") return trimmed;
  return "Re: " + (trimmed.empty() ? std::string("(no subject)") : trimmed);
}

std::optional<Persona> Mailbox::persona(const std::optional<Uuid>& id) const {
  if (!id) return std::nullopt;
  for (const Persona& p : personas)
    if (p.id == *id) return p;
  return std::nullopt;
}

std::vector<MailMessage> Mailbox::messagesIn(MailFolder folder) const {
  std::vector<MailMessage> found;
  std::copy_if(messages.begin(), messages.end(), std::back_inserter(found),
               [&](const MailMessage& m) { return m.folder == folder; });
  std::stable_sort(found.begin(), found.end(), [](const MailMessage& a, const MailMessage& b) { return a.date > b.date; });
  return found;
}

std::vector<MailMessage> Mailbox::thread(const Uuid& threadID) const {
  std::vector<MailMessage> found;
  std::copy_if(messages.begin(), messages.end(), std::back_inserter(found),
               [&](const MailMessage& m) { return m.threadID == threadID; });
  std::stable_sort(found.begin(), found.end(), [](const MailMessage& a, const MailMessage& b) { return a.date < b.date; });
  return found;
}

std::size_t Mailbox::unreadCount(MailFolder folder) const noexcept {
  return static_cast<std::size_t>(std::count_if(
      messages.begin(), messages.end(), [&](const MailMessage& m) { return m.folder == folder && !m.isRead; }));
}

MailMessage Mailbox::send(const Uuid& persona, std::string subject, std::string body, const std::optional<Uuid>& thread,
                          Date now) {
  messages.push_back(MailMessage{Uuid::random(), thread ? *thread : Uuid::random(), std::nullopt, persona,
                                 std::move(subject), std::move(body), now, true, MailFolder::sent});
  return messages.back();
}

MailMessage Mailbox::receive(const Uuid& persona, const MailMessage& answered, std::string body, Date now) {
  messages.push_back(MailMessage{Uuid::random(), answered.threadID, persona, std::nullopt,
                                 replySubject(answered.subject), std::move(body), now, false, MailFolder::inbox});
  return messages.back();
}

void Mailbox::move(const Uuid& message, MailFolder folder) {
  if (MailMessage* found = find(messages, message)) found->folder = folder;
}

void Mailbox::setRead(const Uuid& message, bool isRead) {
  if (MailMessage* found = find(messages, message)) found->isRead = isRead;
}

void Mailbox::emptyTrash() {
  std::erase_if(messages, [](const MailMessage& m) { return m.folder == MailFolder::trash; });
}

void to_json(nlohmann::json& j, const Persona& persona) {
  j = nlohmann::json{{"id", persona.id}, {"name", persona.name}, {"address", persona.address}, {"about", persona.about}};
}

void from_json(const nlohmann::json& j, Persona& persona) {
  persona = Persona{Json::require<Uuid>(j, "id"), Json::require<std::string>(j, "name"),
                    Json::require<std::string>(j, "address"), Json::require<std::string>(j, "about")};
}

void to_json(nlohmann::json& j, const MailMessage& message) {
  j = nlohmann::json{{"id", message.id}, {"threadID", message.threadID}};
  Json::putOptional(j, "fromPersona", message.fromPersona);
  Json::putOptional(j, "toPersona", message.toPersona);
  j["subject"] = message.subject;
  j["body"] = message.body;
  j["date"] = message.date;
  j["isRead"] = message.isRead;
  j["folder"] = rawValue(message.folder);
}

void from_json(const nlohmann::json& j, MailMessage& message) {
  message = MailMessage{Json::require<Uuid>(j, "id"),
                        Json::require<Uuid>(j, "threadID"),
                        Json::optional<Uuid>(j, "fromPersona"),
                        Json::optional<Uuid>(j, "toPersona"),
                        Json::require<std::string>(j, "subject"),
                        Json::require<std::string>(j, "body"),
                        Json::require<Date>(j, "date"),
                        Json::require<bool>(j, "isRead"),
                        Json::requireRawValue<MailFolder>(j, "folder", &mailFolderFromRawValue)};
}

void to_json(nlohmann::json& j, const Mailbox& mailbox) {
  j = nlohmann::json{{"personas", mailbox.personas}, {"messages", mailbox.messages}};
}

void from_json(const nlohmann::json& j, Mailbox& mailbox) {
  mailbox = Mailbox{Json::require<std::vector<Persona>>(j, "personas"),
                    Json::require<std::vector<MailMessage>>(j, "messages")};
}

}  // namespace sundrelane
