#include "Chat/ChatPage.hpp"

#include <QLocale>
#include <QUrl>

#include <functional>
#include <string>

#include "AppModel/QmlValue.hpp"
#include "Base/Clipboard.hpp"
#include "Library/LinkCleaner.hpp"
#include "Records/SafeMarkdown.hpp"
#include "Sending/SendRules.hpp"
#include "Voice/DictationError.hpp"

namespace orvik {

using namespace sundrelane;

ChatPage::ChatPage(QObject* parent) : QObject(parent) {}

bool ChatPage::canDictate() const { return model_ && host()->canDictate(); }

QString ChatPage::dictationUnavailable() {
  return qmlvalue::text(DictationError(DictationError::Case::recognizerUnavailable).what());
}

QObject* ChatPage::model() const { return model_.get(); }

void ChatPage::setModel(QObject* object) {
  if (!model_.follow(object)) return;
  if (model_) {
    SendPipeline& sending = host()->sending();
    model_.on(&ChatScreenState::selectedIDChanged, this, &ChatPage::sendControlChanged);
    model_.keep(connect(&sending, &SendPipeline::isDigestingChanged, this, &ChatPage::sendControlChanged));
    model_.keep(connect(&sending.reply(), &ReplyStream::stateChanged, this, &ChatPage::sendControlChanged));
    model_.on(&ChatScreenState::conversationsChanged, this, &ChatPage::attachmentsChanged);
    model_.on(&ChatScreenState::selectedIDChanged, this, &ChatPage::attachmentsChanged);
    model_.keep(connect(&sending, &SendPipeline::sendUnderWayChanged, this, &ChatPage::canAttachChanged));
    model_.keep(connect(&sending, &SendPipeline::draftToRestoreChanged, this, &ChatPage::restoreDraft));
    // The held-back note lasts while the answer that held the draft goes on, in the chat it was typed in.
    model_.on(&ChatScreenState::selectedIDChanged, this, [this] { setHeldBack(false); });
    const auto recheck = [this] { setHeldBack(heldBack_ && answering()); };
    model_.keep(connect(&sending.reply(), &ReplyStream::stateChanged, this, recheck));
    model_.keep(connect(&sending, &SendPipeline::retrievalChanged, this, recheck));
    model_.on(&ChatScreenState::dictatingChanged, this, &ChatPage::isDictatingChanged);
    model_.on(&ChatScreenState::voiceChanged, this, &ChatPage::voiceChatActiveChanged);
    model_.on(&ChatScreenState::dictationAsked, this, [this] {
      if (!host()->isDictating()) toggleDictation();
    });
    model_.on(&ChatScreenState::voiceChatAsked, this, [this] {
      if (!host()->voiceChatActive()) startVoiceChat();
    });
  }
  setHeldBack(false);
  restoreDraft();
  emit modelChanged();
  emit sendControlChanged();
  emit attachmentsChanged();
  emit canAttachChanged();
  emit isDictatingChanged();
  emit voiceChatActiveChanged();
}

bool ChatPage::canAttach() const { return model_ && !host()->sending().sendUnderWay(); }

bool ChatPage::isDictating() const { return model_ && host()->isDictating(); }

bool ChatPage::voiceChatActive() const { return model_ && host()->voiceChatActive(); }

void ChatPage::setDraft(const QString& draft) {
  if (draft == draft_) return;
  const bool wasBlank = draft_.trimmed().isEmpty();
  draft_ = draft;
  emit draftChanged();
  if (wasBlank != draft_.trimmed().isEmpty()) emit sendControlChanged();
  if (draft_.trimmed().isEmpty()) setHeldBack(false);
}

QString ChatPage::composerNote() const {
  return heldBack_ ? qmlvalue::text(SendRules::stillAnsweringSentence) : QString();
}

void ChatPage::setHeldBack(bool heldBack) {
  if (heldBack == heldBack_) return;
  heldBack_ = heldBack;
  emit composerNoteChanged();
}

bool ChatPage::answering() const {
  return model_ && host()->selectedID() && host()->sending().isAnswering(*host()->selectedID());
}

QString ChatPage::sendControl() const {
  if (model_) {
    const ReplyStream& reply = host()->sending().reply();
    const bool streamingHere = reply.isStreaming() && reply.streamingConvoID() == host()->selectedID();
    if (streamingHere || host()->sending().isDigesting()) return QStringLiteral("stop");
  }
  return draft_.trimmed().isEmpty() ? QStringLiteral("voice") : QStringLiteral("send");
}

QList<AttachmentChip> ChatPage::attachments() const {
  QList<AttachmentChip> chips;
  if (!model_) return chips;
  const Conversation* conversation = host()->selectedChat();
  if (conversation == nullptr || !conversation->attachments) return chips;
  for (const Attachment& attachment : *conversation->attachments) {
    chips.append({.id = qmlvalue::text(attachment.id.string()),
                  .name = qmlvalue::text(attachment.name),
                  .tooltip = attachmentTooltip(attachment.wasTruncated, static_cast<qint64>(attachment.characterCount()))});
  }
  return chips;
}

bool ChatPage::send() {
  if (!model_) return false;
  const QString typed = draft_;
  // Emptied before the model takes it: a message that comes back at once (the local server, asked first,
  // answered before send() returned) is restored while send() still runs and must stay.
  setDraft(QString());
  const bool taken = host()->sending().send(typed.toStdString());
  if (!taken) {
    setDraft(typed);
    // The pipeline refuses a message from a chat that is still answering without a word; the composer
    // keeps it and says why, so the user does not go on typing into a message they think was sent.
    setHeldBack(!typed.trimmed().isEmpty() && answering());
  }
  return taken;
}

void ChatPage::stop() {
  if (model_) host()->sending().stop();
}

void ChatPage::restoreDraft() {
  if (!model_ || !host()->sending().draftToRestore()) return;
  setDraft(qmlvalue::text(*host()->sending().draftToRestore()));
  host()->sending().setDraftToRestore(std::nullopt);
}

void ChatPage::attachFiles() {
  if (model_) host()->chats().attachFiles();
}

void ChatPage::toggleDictation() {
  if (!model_) return;
  QPointer<ChatPage> self(this);
  host()->toggleDictation(draft_.toStdString(), [self](const std::string& text) {
    if (self) self->setDraft(qmlvalue::text(text));
  });
}

void ChatPage::startVoiceChat() {
  if (model_) host()->startVoiceChat();
}

void ChatPage::stopVoiceChat() {
  if (model_) host()->stopVoiceChat();
}

void ChatPage::exportAnswer(const QString& text) {
  if (model_) host()->exportAnswer(text.toStdString());
}

void ChatPage::toggleSpeak(const QString& text) {
  if (model_) host()->toggleSpeak(text.toStdString());
}

void ChatPage::copyAnswer(const QString& text) {
  putOnClipboard(qmlvalue::text(LinkCleaner::cleanLinks(text.toStdString())));
}

void ChatPage::rate(int messageIndex, int rating) {
  if (!model_ || !host()->selectedID() || messageIndex < 0) return;
  host()->chats().rateMessage(*host()->selectedID(), messageIndex, rating);
}

QString ChatPage::sourceLabel(const QString& source) const {
  return model_ ? qmlvalue::text(host()->sourceLabel(source.toStdString())) : QString();
}

void ChatPage::openSource(const QString& source) {
  if (model_) host()->openSource(source.toStdString());
}

QString ChatPage::thoughtLabel(qint64 seconds) {
  return QStringLiteral("Thought for %1 second%2").arg(seconds).arg(seconds == 1 ? "" : "s");
}

QString ChatPage::sourcesLabel(int count) {
  return QStringLiteral("%1 source%2").arg(count).arg(count == 1 ? "" : "s");
}

bool ChatPage::openLink(const QString& url) {
  const auto name = SafeMarkdown::pageName(url.toStdString());
  if (!name) return false;
  if (model_) host()->openPage(*name);
  return true;
}

void ChatPage::removeAttachment(const QString& id) {
  if (model_) host()->chats().removeAttachment(id);
}

QString ChatPage::attachmentTooltip(bool wasTruncated, qint64 characters) {
  const QString rest = wasTruncated ? QStringLiteral("Only the start of this document is kept.")
                                    : QLocale().toString(characters) + QStringLiteral(" characters, read on this computer.");
  return QStringLiteral("Click to preview. ") + rest;
}

}  // namespace orvik
