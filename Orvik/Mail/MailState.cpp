#include "Mail/MailState.hpp"

#include <QPointer>

#include <algorithm>
#include <vector>

#include "Mail/MailTestError.hpp"
#include "Mail/PersonaReplier.hpp"
#include "Platform/Dates.hpp"

namespace orvik {

using namespace sundrelane;

MailState::MailState(MailHost& host, QObject* parent) : QObject(parent), host_(host) {}

void MailState::mailboxRead(std::optional<Mailbox> saved) {
  setMailbox(saved ? std::move(*saved) : Mailbox::starter(currentDate()));
}

void MailState::mailboxUnreadable() {
  setMailbox(Mailbox::starter(currentDate()));
  setMailMessage("Couldn’t read the saved test mailbox, so it starts fresh. The file was left as it is.");
  setMailStore(nullptr);
}

std::string MailState::mailReplyModel() const {
  return sundrelane::mailReplyModel(host_.mailModel(), host_.libraryKind(), host_.libraryModel(),
                                    host_.localModels());
}

// ---- Saving ----

SnapshotWriter<MailState::MailboxWrite> MailState::writerFor(MailState* state) {
  return SnapshotWriter<MailboxWrite>([](const MailboxWrite& write) { write.first->save(write.second); },
                                      [state](const JobError& error) {
                                        state->setMailMessage("Couldn’t save the test mailbox: " + error.sentence());
                                      });
}

std::optional<QFuture<std::optional<JobError>>> MailState::saveMailbox() {
  if (!mailStore_) return std::nullopt;
  return writer_.write({mailStore_, mailbox_});
}

// ---- Replies ----

void MailState::requestReply(const MailMessage& message) {
  if (!message.toPersona) return;
  std::optional<Persona> persona = mailbox_.persona(message.toPersona);
  if (!persona) return;
  std::string model = mailReplyModel();
  std::shared_ptr<LLMProvider> provider = model.empty() ? nullptr : host_.localProvider(model);
  if (!provider) {
    setMailMessage(MailTestError::needsLocalModel().what());
    return;
  }
  setWaiting(message.threadID, true);
  answer(std::move(*persona), message, std::move(provider), std::move(model));
}

QCoro::Task<> MailState::answer(Persona persona, MailMessage message, std::shared_ptr<LLMProvider> provider,
                                std::string model) {
  QPointer<MailState> self(this);
  // The thread and the people as they are now: the mailbox may change while the model writes.
  auto writing = onPool([replier = PersonaReplier{std::move(provider), std::move(model)}, persona,
                         thread = mailbox_.thread(message.threadID), personas = mailbox_.personas] {
    return replier.reply(persona, thread, personas);
  });
  auto written = co_await writing;
  if (!self) co_return;
  if (written) {
    Mailbox changed = mailbox_;
    changed.receive(persona.id, message, std::move(written.value()), currentDate());
    setMailbox(std::move(changed));
    saveMailbox();
  } else {
    setMailMessage(PersonaReplier::failureSentence(persona.name, written.error().sentence()));
  }
  setWaiting(message.threadID, false);
}

void MailState::setWaiting(const Uuid& thread, bool waiting) {
  std::set<Uuid> threads = mailWaiting_;
  if (waiting) threads.insert(thread);
  else threads.erase(thread);
  setMailWaiting(std::move(threads));
}

// ---- Reading and filing ----

void MailState::openMail(const Uuid& id) {
  setSelectedMailID(id);
  const auto& messages = mailbox_.messages;
  const auto found = std::find_if(messages.begin(), messages.end(), [&](const MailMessage& m) { return m.id == id; });
  if (found == messages.end() || found->isRead) return;
  Mailbox changed = mailbox_;
  changed.setRead(id, true);
  setMailbox(std::move(changed));
  saveMailbox();
}

void MailState::moveMail(const Uuid& id, MailFolder folder) {
  Mailbox changed = mailbox_;
  changed.move(id, folder);
  setMailbox(std::move(changed));
  if (selectedMailID_ == id) setSelectedMailID(std::nullopt);
  saveMailbox();
}

void MailState::emptyTrash() {
  Mailbox changed = mailbox_;
  changed.emptyTrash();
  setMailbox(std::move(changed));
  saveMailbox();
}

}  // namespace orvik
