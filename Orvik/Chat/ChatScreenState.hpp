#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "Chat/ChatScreenHost.hpp"
#include "Base/StateSingleton.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// What the chat page's views read and ask of the rest of the app, through the host the App gives; the App
// relays the host's changes as this state's signals, one per group that changes apart (the settings, the
// models and the send pipeline signal their own changes). Main thread only.
class ChatScreenState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  ChatScreenState(ChatScreenHost& host, QObject* parent);

  ORVIK_STATE_SINGLETON(ChatScreenState, "orvikChatScreenState")

  ChatScreenHost& host() const noexcept { return host_; }

  // Another chat (or none) was opened.
  Q_SIGNAL void selectedIDChanged();
  // The chats changed (the open chat's messages among them).
  Q_SIGNAL void conversationsChanged();
  Q_SIGNAL void focusModeChanged();
  Q_SIGNAL void lockRecordsChanged();
  Q_SIGNAL void dismissedTipsChanged();
  // The Library's sections or their stores.
  Q_SIGNAL void sectionsChanged();
  // What the save command's rule reads besides the chat: the Library job, the page open, the feed's article.
  Q_SIGNAL void saveRuleChanged();
  Q_SIGNAL void todoBusyChanged();
  Q_SIGNAL void speakingTextChanged();
  // The voice conversation, the wake word's listening, muting and the machine's sleep.
  Q_SIGNAL void voiceChanged();
  Q_SIGNAL void dictatingChanged();
  // A hot key asks the page to start dictating into the draft, or to start a voice conversation.
  Q_SIGNAL void dictationAsked();
  Q_SIGNAL void voiceChatAsked();

 private:
  ChatScreenHost& host_;
};

}  // namespace orvik
