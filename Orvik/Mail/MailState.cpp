/*
 * Keeps one mailbox in memory and changes it by copy: an operation copies mailbox_, edits the
 * copy, passes it to setMailbox() and then calls saveMailbox(). That order matters, because
 * saveMailbox() writes what mailbox_ holds at that moment. A sent mail goes on to requestReply(),
 * which finds the person and a local model, and then to answer(), which waits for the text in the
 * background and adds it to the mailbox as it has become meanwhile.
 */
#include "Mail/MailState.hpp"

#include <QPointer>

#include <algorithm>
#include <vector>

#include "Mail/MailTestError.hpp"
#include "Mail/MailTexts.hpp"
#include "Mail/PersonaReplier.hpp"
#include "Platform/Dates.hpp"

namespace orvik {

using namespace sundrelane;

MailState::MailState(MailHost& host, QObject* parent) : QObject(parent), host_(host) {}

void MailState::mailboxRead(std::optional<Mailbox> saved) {
  // Nothing is saved here, so a starter mailbox reaches the store only with the first later
  // change.
  setMailbox(saved ? std::move(*saved) : Mailbox::starter(currentDate()));
}

void MailState::mailboxUnreadable() {
  setMailbox(Mailbox::starter(currentDate()));
  setMailMessage("Couldn’t read the saved test mailbox, so it starts fresh. The file was left as it is.");
  // From here saveMailbox() returns nullopt, and changes stay in memory only unless open() brings
  // a store again.
  setMailStore(nullptr);
}

std::string MailState::mailReplyModel() const {
  // The namespace must be spelled out: inside this method the bare name finds the member itself,
  // which takes no arguments.
  return sundrelane::mailReplyModel(host_.mailModel(), host_.libraryKind(), host_.libraryModel(),
                                    host_.localModels());
}

// ---- Saving ----

SnapshotWriter<MailState::MailboxWrite> MailState::writerFor(MailState* state) {
  // The write uses only the pair it is given and no member of MailState. `state` may only be
  // stored here, not used, since writer_ is initialised while the MailState is still being
  // constructed.
  return SnapshotWriter<MailboxWrite>([](const MailboxWrite& write) { write.first->save(write.second); },
                                      [state](const JobError& error) {
                                        state->setMailMessage("Couldn’t save the test mailbox: " + error.sentence());
                                      });
}

std::optional<QFuture<std::optional<JobError>>> MailState::saveMailbox() {
  if (!mailStore_) return std::nullopt;
  // The pair holds its own copy of the mailbox and a share of the store, so later edits or a
  // dropped store do not disturb a write that is still waiting.
  return writer_.write({mailStore_, mailbox_});
}

// ---- Replies ----

void MailState::requestReply(const MailMessage& message) {
  if (!message.toPersona) return;
  std::optional<Persona> persona = mailbox_.persona(message.toPersona);
  if (!persona) return;
  std::string model = mailReplyModel();
  // No model name and no provider for the name end in the same notice below.
  std::shared_ptr<LLMProvider> provider = model.empty() ? nullptr : host_.localProvider(model);
  if (!provider) {
    setMailMessage(MailTestError::needsLocalModel().what());
    return;
  }
  setWaiting(message.threadID, true);
  answer(std::move(*persona), message, std::move(provider), std::move(model));
}

// The arguments are taken by value because the coroutine goes on after requestReply() has
// returned, when sendMail()'s own `sent` may be gone.
QCoro::Task<> MailState::answer(Persona persona, MailMessage message, std::shared_ptr<LLMProvider> provider,
                                std::string model) {
  QPointer<MailState> self(this);
  // The thread and the people as they are now: the mailbox may change while the model writes.
  auto writing = onPool([replier = PersonaReplier{std::move(provider), std::move(model)}, persona,
                         thread = mailbox_.thread(message.threadID), personas = mailbox_.personas] {
    return replier.reply(persona, thread, personas);
  });
  auto written = co_await writing;
  // The state can be destroyed during the wait, so no member may be touched before this check.
  if (!self) co_return;
  if (written) {
    // Copied after the wait, not before it: a mail sent, moved or read while the model was writing
    // would otherwise be undone by setMailbox().
    Mailbox changed = mailbox_;
    changed.receive(persona.id, message, std::move(written.value()), currentDate());
    setMailbox(std::move(changed));
    saveMailbox();
  } else {
    setMailMessage(PersonaReplier::failureSentence(persona.name, written.error().sentence()));
  }
  // Reached after success and failure alike, so a failed answer does not leave its thread waiting.
  setWaiting(message.threadID, false);
}

void MailState::setWaiting(const Uuid& thread, bool waiting) {
  std::set<Uuid> threads = mailWaiting_;
  if (waiting) threads.insert(thread);
  else threads.erase(thread);
  setMailWaiting(std::move(threads));
}

// ---- Reading and filing ----

const MailMessage* MailState::message(const std::optional<Uuid>& id) const {
  if (!id) return nullptr;
  const auto& messages = mailbox_.messages;
  const auto found = std::find_if(messages.begin(), messages.end(), [&](const MailMessage& m) { return m.id == *id; });
  // The pointer leads into mailbox_.messages and must not be kept past the next setMailbox().
  return found == messages.end() ? nullptr : &*found;
}

void MailState::openMail(const Uuid& id) {
  setSelectedMailID(id);
  const MailMessage* found = message(id);
  // The selection is already set at this point, even for an id no mail has; a mail already read
  // causes no write.
  if (!found || found->isRead) return;
  markRead(id, true);
}

void MailState::markRead(const Uuid& id, bool isRead) {
  Mailbox changed = mailbox_;
  changed.setRead(id, isRead);
  setMailbox(std::move(changed));
  saveMailbox();
}

MailMessage MailState::sendMail(const Uuid& to, std::string subject, std::string body,
                                const std::optional<Uuid>& thread) {
  Mailbox changed = mailbox_;
  MailMessage sent = changed.send(to, std::move(subject), std::move(body), thread, currentDate());
  setMailbox(std::move(changed));
  saveMailbox();
  // Comes after setMailbox(), because the reply looks up the person and the thread in mailbox_ and
  // has to find this mail there.
  requestReply(sent);
  return sent;
}

void MailState::findInThread(const Uuid& id, bool dates) {
  const MailMessage* found = message(id);
  if (!found) return;
  const std::string text = MailTexts::threadText(mailbox_.thread(found->threadID));
  if (dates) host_.extractEvents(text, found->subject);
  else host_.extractTodos(text, found->subject);
}

// ---- The e-mail draft ----

QCoro::Task<EmailDraft> MailState::draftEmail(std::string instruction) {
  const std::optional<MailHost::OpenChat> chat = host_.openChat();
  // Thrown inside the coroutine, so it reaches whoever awaits the task and not the plain call.
  if (!chat) throw KBUpdateError::noUsableResponse();
  co_return co_await host_.draftEmail(chat->id, std::move(instruction));
}

void MailState::addSendReminder(const std::string& subject) {
  const std::optional<MailHost::OpenChat> chat = host_.openChat();
  host_.addTodo(TodoItem::make(MailTexts::sendReminder(subject), chat ? std::optional(chat->title) : std::nullopt,
                               chat ? std::optional(chat->id) : std::nullopt, std::nullopt, currentDate()));
}

bool MailState::openDraft(const EmailDraft& draft, const std::string& to) {
  const std::optional<std::string> url = draft.mailtoURL(to.empty() ? std::nullopt : std::optional(to));
  return !url || host_.openMailLink(*url);
}

void MailState::moveMail(const Uuid& id, MailFolder folder) {
  Mailbox changed = mailbox_;
  changed.move(id, folder);
  setMailbox(std::move(changed));
  // An empty selection equals no id, and another mail that is open stays open.
  if (selectedMailID_ == id) setSelectedMailID(std::nullopt);
  saveMailbox();
}

void MailState::emptyTrash() {
  Mailbox changed = mailbox_;
  changed.emptyTrash();
  setMailbox(std::move(changed));
  saveMailbox();
}

void MailState::addPerson() {
  Mailbox changed = mailbox_;
  // With three people there, the new one is made with number 4.
  changed.personas.push_back(Mailbox::newPerson(changed.personas.size() + 1));
  setMailbox(std::move(changed));
  saveMailbox();
}

void MailState::renamePerson(const Uuid& id, std::string name) {
  // The lambda may refer to `name` and move from it because editPerson() runs it at most once,
  // before returning.
  editPerson(id, [&](Persona& person) { person.name = std::move(name); });
}

void MailState::describePerson(const Uuid& id, std::string about) {
  editPerson(id, [&](Persona& person) { person.about = std::move(about); });
}

void MailState::editPerson(const Uuid& id, const std::function<void(Persona&)>& edit) {
  Mailbox changed = mailbox_;
  const auto person = std::ranges::find(changed.personas, id, &Persona::id);
  // For an unknown id the copy is simply dropped, with no change and no write.
  if (person == changed.personas.end()) return;
  edit(*person);
  setMailbox(std::move(changed));
  saveMailbox();
}

void MailState::startOver() {
  setMailbox(Mailbox::starter(currentDate()));
  setSelectedMailID(std::nullopt);
  saveMailbox();
}

}  // namespace orvik
