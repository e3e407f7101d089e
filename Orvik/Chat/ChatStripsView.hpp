#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Base/StateView.hpp"
#include "Chat/ChatScreenState.hpp"

namespace orvik {

// The Library-use strip: its Private row, its tip ("" when hidden) and its Incognito row, with their sentences.
struct ModeStripValue {
  Q_GADGET
  QML_VALUE_TYPE(modeStrip)

  Q_PROPERTY(bool shows MEMBER shows)
  Q_PROPERTY(bool privateRow MEMBER privateRow)
  Q_PROPERTY(QString privateText MEMBER privateText)
  Q_PROPERTY(QString tip MEMBER tip)
  Q_PROPERTY(bool incognitoRow MEMBER incognitoRow)
  Q_PROPERTY(QString incognitoText MEMBER incognitoText)

 public:
  bool shows = false;
  bool privateRow = false;
  QString privateText;
  QString tip;
  bool incognitoRow = false;
  QString incognitoText;

  bool operator==(const ModeStripValue&) const = default;
};

// The voice conversation's strip.
struct VoiceStripValue {
  Q_GADGET
  QML_VALUE_TYPE(voiceStrip)

  Q_PROPERTY(bool shows MEMBER shows)
  Q_PROPERTY(QString text MEMBER text)

 public:
  bool shows = false;
  QString text;

  bool operator==(const VoiceStripValue&) const = default;
};

// The wake phrase's strip.
struct WakeStripValue {
  Q_GADGET
  QML_VALUE_TYPE(wakeStrip)

  Q_PROPERTY(bool shows MEMBER shows)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(QString text MEMBER text)
  Q_PROPERTY(QString button MEMBER button)

 public:
  bool shows = false;
  QString symbol;
  QString text;
  QString button;

  bool operator==(const WakeStripValue&) const = default;
};

// The strips above a chat's messages, from the ChatScreenState `model`: the Library-use strip, the voice
// strip and the wake strip, and their buttons. Main thread only.
class ChatStripsView : public orvik::StateView {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::ModeStripValue modeStrip READ modeStrip NOTIFY chatChanged)
  Q_PROPERTY(orvik::VoiceStripValue voiceStrip READ voiceStrip NOTIFY voiceChanged)
  Q_PROPERTY(orvik::WakeStripValue wakeStrip READ wakeStrip NOTIFY voiceChanged)

 public:
  explicit ChatStripsView(QObject* parent = nullptr);

  ModeStripValue modeStrip() const;
  VoiceStripValue voiceStrip() const;
  WakeStripValue wakeStrip() const;

  // Hides the Library-use tip of the open chat's mode until the app quits.
  Q_INVOKABLE void hideTip();
  // Ends the voice conversation.
  Q_INVOKABLE void stopVoice();
  // Mutes or unmutes the wake phrase.
  Q_INVOKABLE void toggleMute();
  // Hides the wake notice of the listener's current state until the app quits.
  Q_INVOKABLE void hideWakeNotice();

  // The open chat's Library use and its tip.
  Q_SIGNAL void chatChanged();
  // The voice chat and the wake phrase's listener.
  Q_SIGNAL void voiceChanged();

 protected:
  void follow() override;

 private:
  // The host of the followed state, or nullptr without one.
  ChatScreenHost* host() const;
};

}  // namespace orvik
