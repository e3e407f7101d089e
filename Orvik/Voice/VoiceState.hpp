#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <cstdint>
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
#include "Voice/DictationError.hpp"
#include "Voice/KeyphraseSpotter.hpp"
#include "Voice/Speaker.hpp"
#include "Voice/VoiceCatalog.hpp"
#include "Voice/VoiceHost.hpp"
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
  X(bool, voiceHeadless, VoiceHeadless, false, ifChanged)                      \
  X(std::string, voiceStatus, VoiceStatus, {}, ifChanged)                      \
  X(std::string, voiceHeard, VoiceHeard, {}, ifChanged)                        \
  X(VoiceState::StringMap, voiceLabels, VoiceLabels, {}, ifChanged)

// The voice: reading answers aloud, dictation into a text field, the wake word's listening and muting, the
// voice conversation (listen, send after a pause, read the answer aloud while it streams, listen again),
// the user's names for the system's voices, and the requests a hot key makes of the chat page's dictation
// and voice conversation. Made once from the app's context; the App sets what other features tell (a
// note's dictation, the computer sleeping) and relays what the chat page shows. Main thread only.
//
// The microphone has one owner at a time: isDictating stays true from a dictation's start until its
// session has ended, so that neither the wake listener nor another start opens it meanwhile.
class VoiceState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using StringMap = std::map<std::string, std::string>;

  // What the voice reaches outside itself: the synthesiser that reads aloud (none: speech-dispatcher),
  // observers of the reply so far after every answer piece and of the finished reply (besides the voice
  // conversation, which always hears them), what the wake listener listens through (none: the microphone,
  // with recognition on this computer) and the rest of the app (none: no conversation and no wake).
  struct Reach {
    std::unique_ptr<Synthesiser> synthesiser;
    std::function<void(const std::string& replySoFar)> readHandler;
    std::function<void(const std::string& reply)> replyHandler;
    std::shared_ptr<KeyphraseSpotter> wakeSpotter = nullptr;
    VoiceHost* host = nullptr;
  };

  // A turn of a voice conversation ends this long after the last text heard in it, or this long after it
  // began when nothing is heard (a recogniser need not end by itself); the conversation ends after this
  // many turns in a row in which nothing was heard.
  static constexpr std::chrono::milliseconds silenceToSend{1800};
  static constexpr std::chrono::milliseconds quietTurn{8000};
  static constexpr int emptyTurnLimit = 3;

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
  // The speaker has fallen silent: speakingText becomes none, and a voice conversation whose answer has been
  // read to the end listens again.
  void speechEnded();
  // Reading aloud could not reach the speech service: silences the speaker and says so.
  void couldNotSpeak();
  // The name a system voice is offered under: the user's own label for it followed by the voice's name in
  // brackets ("Narrator (Ava)"), else its descriptive name.
  std::string voiceName(const VoiceOption& voice) const;
  // The one speech output: what toggleSpeak reads, and what the voice conversation speaks with.
  Speaker& speaker() noexcept { return speaker_; }
  // The speaker's installed voices (Speaker::voiceOptions) arrived or changed.
  Q_SIGNAL void voiceOptionsChanged();
  // The one dictation session, shared by the composer, the notes and the voice conversation's turns.
  const std::shared_ptr<DictationSession>& dictation() const noexcept { return dictation_; }
  // The one wake phrase listener; idle until started. Its giving up after repeated failures is told on the
  // error line.
  WakeListener& wakeListener() noexcept { return wakeListener_; }

  // The chat's answer grew to `replySoFar`, or was stored as `reply`: handed to the voice conversation.
  void answerGrew(const std::string& replySoFar);
  void answerStored(const std::string& reply);

  // -- Dictation into a text field --

  // Starts dictating into a field that holds `draft`, or, while any dictation listens, asks it to stop
  // (isDictating turns false when it has ended). `update` gets the field's whole new text after every
  // change: the trimmed draft, one space and the dictated text. A problem goes to the error line.
  void toggleDictation(const std::string& draft, std::function<void(const std::string&)> update);
  // Whether this computer has a recogniser to dictate with.
  bool canDictate() const noexcept { return session() != nullptr; }
  // Puts a dictation or wake problem's sentence on the error line.
  void showDictationProblem(const sundrelane::DictationError& error);

  // -- The wake phrase --

  // Wires the wake listener: a hit starts what the wake action says, a problem switches the wake word off
  // and says why. Until it has run the wake phrase is not listened for. Once.
  void setUpWakeWord();
  // Starts or stops the wake listener so that it runs exactly while the wake word is on and it is not
  // muted, no voice conversation runs, nothing dictates and the computer is awake with this user's session
  // in front. Runs on every change of those.
  void updateWakeListening();

  // -- The voice conversation --

  // Starts a conversation in the open chat, or in a new (or reused empty) one when `freshChat` or none is
  // open; `headless`: shown in the voice card rather than the main window. Nothing while one runs.
  void startVoiceChat(bool headless, bool freshChat);
  // Ends the conversation: stops its listening and its speech at once. A reply still streaming goes on
  // into the chat unspoken. Safe at any time.
  void stopVoiceChat();
  // The answer the voice card shows: the one streaming, else the open chat's last answer; "" for none. The
  // App signals shownReplyChanged when either changes.
  std::string shownReply() const { return reach_.host ? reach_.host->shownReply() : std::string(); }
  Q_SIGNAL void shownReplyChanged();
  // The send pipeline settled (nothing waits, is reviewed or streams): a turn whose message brought no
  // answer (it failed before any text, or it opened the agent or ran a Library command) listens again and
  // says so.
  void replySettled();

  // Requests to the chat page, which signal on every raise: start dictating into the draft, and start a
  // voice conversation.
  qint64 dictationRequestToken() const noexcept { return dictationRequestToken_; }
  void raiseDictationRequestToken();
  Q_SIGNAL void dictationRequestTokenChanged();
  qint64 voiceChatRequestToken() const noexcept { return voiceChatRequestToken_; }
  void raiseVoiceChatRequestToken();
  Q_SIGNAL void voiceChatRequestTokenChanged();

 private:
  // Who opened the current dictation session: a text field or a conversation's turn. Another feature's
  // (a note's) sets isDictating through the App and is no one here.
  enum class Listener { none, field, turn };

  std::string locale() const;
  Preferences* preferences() const;
  // The one dictation session and the wake listener.
  DictationSession* session() const noexcept { return dictation_.get(); }
  WakeListener* wake() noexcept { return &wakeListener_; }
  // The current dictation session has ended: the microphone is free again.
  void dictationEnded();
  // Starts the one dictation session for the user's language; why it could not start, if it could not.
  QCoro::Task<std::optional<sundrelane::DictationError>> startDictation(DictationSession::OnText onText,
                                                                        DictationSession::OnEnd onEnd);
  QCoro::Task<> dictateIntoField(std::function<void(const std::string&)> update, std::string base);
  QCoro::Task<> startWakeListener();
  void wakeHit();
  // The steps of a conversation's loop.
  QCoro::Task<> listenForTurn();
  void restartSilenceTimer(std::chrono::milliseconds after);
  void finishListeningTurn();
  void voiceReadWhileStreaming(const std::string& replySoFar);
  void voiceReplyArrived(const std::string& reply);

  AppContext context_;
  Reach reach_;
  Speaker speaker_;
  std::shared_ptr<DictationSession> dictation_;
  WakeListener wakeListener_;
  Listener listener_ = Listener::none;
  // Every dictation session and every conversation takes a new number; a late callback of an older one
  // does nothing but free the microphone.
  std::uint64_t session_ = 0;
  std::uint64_t conversation_ = 0;
  // A conversation's first turn waits for the session of an earlier conversation to end.
  bool turnWaiting_ = false;
  bool wakeSetUp_ = false;
  bool wakeStarting_ = false;
  std::unique_ptr<TimerHandle> silence_;
  std::size_t readCount_ = 0;      // characters of the answer's speakable text queued for speech
  bool replyComplete_ = false;     // the answer of this turn has been stored
  bool awaitingReply_ = false;     // a turn's message was sent and no answer has come
  int emptyTurns_ = 0;
  qint64 dictationRequestToken_ = 0;
  qint64 voiceChatRequestToken_ = 0;
};

}  // namespace orvik
