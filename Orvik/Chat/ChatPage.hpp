#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "Base/StateLink.hpp"
#include "Chat/ChatScreenState.hpp"

namespace orvik {

// An attachment chip under the composer: the attachment's id, its name, and the tooltip that says how much
// of it was read.
struct AttachmentChip {
  Q_GADGET
  QML_VALUE_TYPE(attachmentChip)

  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString tooltip MEMBER tooltip)

 public:
  QString id;
  QString name;
  QString tooltip;

  bool operator==(const AttachmentChip&) const = default;
};

// The conversation page's own state and the rules behind what it shows, for its QML: the composer's draft
// (it belongs to the page, not to a chat, and lives as long as the page), which send control shows, the
// attachment chips of the open chat, and the operations of the composer, the bubbles and the rendered text.
// It reads and changes the rest of the app through the ChatScreenState given as `model`. Main thread only.
class ChatPage : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
  // "stop" while a reply streams into the open chat or any digest runs, else "send" while the draft holds
  // more than white space, else "voice".
  Q_PROPERTY(QString sendControl READ sendControl NOTIFY sendControlChanged)
  // What the composer says about its draft: stillAnsweringSentence after a send that the open chat's unfinished
  // answer held back, until that answer ends, the draft is sent or emptied, or another chat is opened; else "".
  Q_PROPERTY(QString composerNote READ composerNote NOTIFY composerNoteChanged)
  // The open chat's attachments.
  Q_PROPERTY(QList<orvik::AttachmentChip> attachments READ attachments NOTIFY attachmentsChanged)
  // Whether documents may be attached now: not while a message is on its way (SendPipeline::sendUnderWay).
  Q_PROPERTY(bool canAttach READ canAttach NOTIFY canAttachChanged)
  // Whether this computer has a recogniser, which dictation and the voice conversation listen with; without
  // one their controls are disabled, with dictationUnavailable as their tooltip.
  Q_PROPERTY(bool canDictate READ canDictate NOTIFY modelChanged)
  Q_PROPERTY(QString dictationUnavailable READ dictationUnavailable CONSTANT)
  // Whether dictation listens now (for any feature), and whether a voice conversation runs.
  Q_PROPERTY(bool isDictating READ isDictating NOTIFY isDictatingChanged)
  Q_PROPERTY(bool voiceChatActive READ voiceChatActive NOTIFY voiceChatActiveChanged)

 public:
  explicit ChatPage(QObject* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  QString draft() const { return draft_; }
  void setDraft(const QString& draft);
  QString sendControl() const;
  QString composerNote() const;
  QList<AttachmentChip> attachments() const;
  bool canAttach() const;
  bool canDictate() const;
  static QString dictationUnavailable();
  bool isDictating() const;
  bool voiceChatActive() const;

  // Hands the draft, exactly as typed, to the pipeline; clears it only when the message was taken. Returns
  // whether it was. A draft refused because the open chat is still answering stays, and composerNote says so.
  Q_INVOKABLE bool send();
  // Stops the reply, the digest and the attachment import.
  Q_INVOKABLE void stop();

  // The composer's other controls: attach documents, dictation into the draft, the voice conversation. A
  // hot key's request starts dictation or the conversation the same way, unless it runs already.
  Q_INVOKABLE void attachFiles();
  Q_INVOKABLE void toggleDictation();
  Q_INVOKABLE void startVoiceChat();
  Q_INVOKABLE void stopVoiceChat();

  // A bubble's actions.
  Q_INVOKABLE void toggleSpeak(const QString& text);
  // Puts `text` on the clipboard as plain text, its web links without tracking parameters.
  Q_INVOKABLE void copyAnswer(const QString& text);
  Q_INVOKABLE void exportAnswer(const QString& text);
  // Rates message `messageIndex` of the open chat (1 good, -1 poor; the same again clears it).
  Q_INVOKABLE void rate(int messageIndex, int rating);
  Q_INVOKABLE QString sourceLabel(const QString& source) const;
  Q_INVOKABLE void openSource(const QString& source);
  // "Thought for N seconds" ("second" for 1); "N sources" ("source" for 1).
  Q_INVOKABLE static QString thoughtLabel(qint64 seconds);
  Q_INVOKABLE static QString sourcesLabel(int count);

  // A link clicked in rendered text: a page link opens its Library page; every other link is refused and
  // opens nothing. Returns whether the link was a page link.
  Q_INVOKABLE bool openLink(const QString& url);

  // The attachment strip.
  Q_INVOKABLE void removeAttachment(const QString& id);
  // The chip's tooltip: "Click to preview. " and either the truncation sentence or the count of characters
  // grouped in the user's locale and " characters, read on this computer.".
  Q_INVOKABLE static QString attachmentTooltip(bool wasTruncated, qint64 characters);

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void draftChanged();
  Q_SIGNAL void sendControlChanged();
  Q_SIGNAL void composerNoteChanged();
  Q_SIGNAL void attachmentsChanged();
  Q_SIGNAL void canAttachChanged();
  Q_SIGNAL void isDictatingChanged();
  Q_SIGNAL void voiceChatActiveChanged();

 private:
  // Takes a text that the send pipeline hands back into the draft, and clears the hand-back.
  void restoreDraft();
  void setHeldBack(bool heldBack);
  // Whether the open chat is still answering its last message.
  bool answering() const;

  // The host of the followed state, or nullptr without one.
  ChatScreenHost* host() const { return model_ ? &model_->host() : nullptr; }

  StateLink<ChatScreenState> model_;
  QString draft_;
  // Whether the draft was held back by the open chat's unfinished answer.
  bool heldBack_ = false;
};

}  // namespace orvik
