#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Base/AppContext.hpp"
#include "Base/DictationSession.hpp"
#include "Base/Publish.hpp"
#include "Base/StateValue.hpp"
#include "Base/StateSingleton.hpp"
#include "Base/Synthesiser.hpp"
#include "Voice/KeyphraseSpotter.hpp"
#include "Voice/Speaker.hpp"
#include "Voice/WakeListener.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The table of the voice's values: X(Type, name, Name, initial value, Publish rule) (Base/StateValue.hpp).
// Each becomes a getter, a setter and its change signal.
#define ORVIK_VOICE_VALUES(X)                                                  \
  X(bool, wakeMuted, WakeMuted, false, ifChanged)                              \
  X(bool, wakeListening, WakeListening, false, ifChanged)                      \
  X(bool, machineAsleep, MachineAsleep, false, ifChanged)                      \
  X(bool, isDictating, IsDictating, false, ifChanged)                          \
  X(std::optional<std::string>, speakingText, SpeakingText, {}, ifChanged)     \
  X(bool, voiceChatActive, VoiceChatActive, false, ifChanged)                  \
  X(std::string, voiceStatus, VoiceStatus, {}, ifChanged)                      \
  X(VoiceState::StringMap, voiceLabels, VoiceLabels, {}, ifChanged)

// The voice: reading answers aloud, the wake word's listening and muting, whether dictation listens, the
// voice conversation's state, the user's names for the system's voices, and the requests a hot key makes
// of the chat page's dictation and voice conversation. Made once from the app's context; the App sets what
// other features tell (a note's dictation) and relays what the chat page shows. Main thread only.
class VoiceState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using StringMap = std::map<std::string, std::string>;

  // What the voice reaches outside the app: the synthesiser that reads aloud (none: speech-dispatcher),
  // the voice conversation's handlers of the reply so far after every answer piece and of the finished
  // reply (none while the conversation is not built), and what the wake listener listens through (none: the
  // microphone, with recognition on this computer).
  struct Reach {
    std::unique_ptr<Synthesiser> synthesiser;
    std::function<void(const std::string& replySoFar)> readHandler;
    std::function<void(const std::string& reply)> replyHandler;
    std::shared_ptr<KeyphraseSpotter> wakeSpotter = nullptr;
  };

  // Reads "voiceLabels", "spokenVoiceID" and "spokenRate" from the context's settings, the last two through
  // their setters, which hand them to the speaker and write them back. The dictation session is the
  // context's, or without one a session over the microphone with recognition on this computer. No default
  // parent: the engine would make its own singleton rather than ask create() for this one.
  VoiceState(AppContext context, Reach reach, QObject* parent);

  ORVIK_STATE_SINGLETON(VoiceState, "orvikVoiceState")

  ORVIK_VOICE_VALUES(ORVIK_STATE_VALUE)

  // The voice the user chose for speech (none: the best voice of this computer) and the speaking rate
  // (Speaker::slowestRate to fastestRate): settings, written on every assignment and handed to the speaker.
  ORVIK_DECLARE_STATE_VALUE(std::optional<std::string>, spokenVoiceID, SpokenVoiceID, {})
  ORVIK_DECLARE_STATE_VALUE(double, spokenRate, SpokenRate, Speaker::defaultRate)

 public:
  // Names voice `id` `name` for the user (VoiceSettings::withLabel: trimmed, nothing left removes the name)
  // and stores the names.
  void setVoiceLabel(const std::string& name, const std::string& id);

  // Stops reading when `text` is the text being read (speakingText then becomes none); otherwise reads the
  // words of the Markdown `text` aloud, cutting off what was read before, and sets speakingText to `text`.
  // Without a reachable speech service nothing is read and an error notice says so.
  void toggleSpeak(const std::string& text);
  // The speaker has fallen silent: speakingText becomes none.
  void speechEnded();
  // The one speech output: what toggleSpeak reads, and what the voice conversation speaks with.
  Speaker& speaker() noexcept { return speaker_; }
  // The one dictation session, shared by the composer, the notes and the voice conversation's turns.
  const std::shared_ptr<DictationSession>& dictation() const noexcept { return dictation_; }
  // The one wake phrase listener; idle until started. Its giving up after repeated failures is told on the
  // error line.
  WakeListener& wakeListener() noexcept { return wakeListener_; }

  // The chat's answer grew to `replySoFar`, or was stored as `reply`: handed to the voice conversation.
  void answerGrew(const std::string& replySoFar);
  void answerStored(const std::string& reply);

  // Requests to the chat page, which signal on every raise: start dictating into the draft, and start a
  // voice conversation.
  qint64 dictationRequestToken() const noexcept { return dictationRequestToken_; }
  void raiseDictationRequestToken();
  Q_SIGNAL void dictationRequestTokenChanged();
  qint64 voiceChatRequestToken() const noexcept { return voiceChatRequestToken_; }
  void raiseVoiceChatRequestToken();
  Q_SIGNAL void voiceChatRequestTokenChanged();

 private:
  AppContext context_;
  Reach reach_;
  Speaker speaker_;
  std::shared_ptr<DictationSession> dictation_;
  WakeListener wakeListener_;
  qint64 dictationRequestToken_ = 0;
  qint64 voiceChatRequestToken_ = 0;
};

}  // namespace orvik
