#include "Mail/MailState.hpp"

#include "Platform/Dates.hpp"

namespace orvik {

using namespace sundrelane;

MailState::MailState(QObject* parent) : QObject(parent) {}

void MailState::mailboxRead(std::optional<Mailbox> saved) {
  setMailbox(saved ? std::move(*saved) : Mailbox::starter(currentDate()));
}

void MailState::mailboxUnreadable() {
  setMailbox(Mailbox::starter(currentDate()));
  setMailMessage("Couldn’t read the saved test mailbox, so it starts fresh. The file was left as it is.");
  setMailStore(nullptr);
}

}  // namespace orvik
