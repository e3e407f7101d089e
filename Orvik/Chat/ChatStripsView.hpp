#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "Base/StateView.hpp"
#include "Chat/ChatScreenState.hpp"

namespace orvik {

// The strips above a chat's messages, from the ChatScreenState `model`: the Library-use strip, the voice
// strip and the wake strip, and their buttons. Main thread only.
class ChatStripsView : public orvik::StateView {
  Q_OBJECT
  QML_ELEMENT

  // {shows, privateRow, privateText, tip ("" when hidden), incognitoRow, incognitoText}
  Q_PROPERTY(QVariantMap modeStrip READ modeStrip NOTIFY chatChanged)
  // {shows, text}
  Q_PROPERTY(QVariantMap voiceStrip READ voiceStrip NOTIFY voiceChanged)
  // {shows, symbol, text, button}
  Q_PROPERTY(QVariantMap wakeStrip READ wakeStrip NOTIFY voiceChanged)

 public:
  explicit ChatStripsView(QObject* parent = nullptr);

  QVariantMap modeStrip() const;
  QVariantMap voiceStrip() const;
  QVariantMap wakeStrip() const;

  // Hides the Library-use tip of the open chat's mode until the app quits.
  Q_INVOKABLE void hideTip();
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
