/*
 * Runs everything the app does by voice: reading texts aloud, dictating into a field, listening
 * for the wake phrase, and spoken conversations. A conversation goes round in a loop:
 * listenForTurn records, finishListeningTurn sends what was heard, answerGrew and answerStored
 * queue the answer's sentences, and speechEnded listens again once they are read. Dictation and
 * conversation turns share one session, with listener_ telling whose it is. Results arrive later
 * through callbacks, which compare session_ and conversation_ with the numbers they started under
 * and ignore what is out of date.
 */
#include "Voice/VoiceState.hpp"

#include <QLocale>
#include <QPointer>

#include "Base/Preferences.hpp"
#include "Base/SettingForms.hpp"
#include "Settings/VoiceSettings.hpp"
#include "Voice/OnDeviceRecognition.hpp"
#include "Voice/RecognisingDictation.hpp"
#include "Platform/Text.hpp"
#include "Voice/SpeechDispatcherSynthesiser.hpp"
#include "Voice/SpeechText.hpp"
#include "Voice/VoiceEngine.hpp"
#include "Voice/VoiceTexts.hpp"

namespace orvik {

using sundrelane::DictationError;
namespace VoiceTexts = sundrelane::VoiceTexts;

namespace {

// Keeps the case of a DictationError; another exception becomes the case failed with its own text.
DictationError asDictationError(const std::exception& error) {
  if (const auto* known = dynamic_cast<const DictationError*>(&error)) return *known;
  return DictationError(DictationError::Case::failed, error.what());
}

std::unique_ptr<Synthesiser> orSpeechDispatcher(std::unique_ptr<Synthesiser> synthesiser) {
  return synthesiser ? std::move(synthesiser) : makeSpeechDispatcherSynthesiser();
}

std::shared_ptr<Timers> orQtTimers(std::shared_ptr<Timers> timers) {
  return timers ? std::move(timers) : std::shared_ptr<Timers>(makeQtTimers());
}

std::shared_ptr<DictationSession> orOnDevice(std::shared_ptr<DictationSession> dictation,
                                             const std::shared_ptr<Timers>& timers) {
  if (dictation) return dictation;
  return std::make_shared<RecognisingDictation>(std::make_shared<OnDeviceRecogniser>(), orQtTimers(timers));
}

std::shared_ptr<KeyphraseSpotter> orOnDevice(std::shared_ptr<KeyphraseSpotter> spotter) {
  return spotter ? std::move(spotter) : std::make_shared<OnDeviceSpotter>();
}

}  // namespace

// The synthesiser and the wake spotter are moved out of reach_ into their owners; the host and the
// handlers stay in it for later calls. Without a settings store, the voice, rate and labels keep
// their defaults.
VoiceState::VoiceState(AppContext context, Reach reach, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      reach_(std::move(reach)),
      speaker_(orSpeechDispatcher(std::move(reach_.synthesiser)), [] { return QLocale::system().name().toStdString(); }),
      dictation_(orOnDevice(context_.dictation, context_.timers)),
      wakeListener_(orOnDevice(std::move(reach_.wakeSpotter)), orQtTimers(context_.timers)) {
  wakeListener_.onGaveUp = [this](const std::string& sentence) { context_.report(sentence); };
  // onChange also comes when speaking starts, so only silence counts as an end.
  speaker_.onChange = [this] {
    if (!speaker_.isSpeaking()) speechEnded();
  };
  speaker_.onVoicesChanged = [this] { emit voiceOptionsChanged(); };
  // Only a text read aloud on request says so; a spoken reply in a voice chat goes on to listening as before.
  speaker_.onUnreachable = [this] {
    if (speakingText()) couldNotSpeak();
  };
  // Whatever wakeWanted weighs must lead to updateWakeListening when it changes, or the microphone
  // would stay in its former state.
  for (auto changed : {&VoiceState::wakeMutedChanged, &VoiceState::voiceChatActiveChanged,
                       &VoiceState::isDictatingChanged, &VoiceState::machineAsleepChanged})
    connect(this, changed, this, &VoiceState::updateWakeListening);
  if (Preferences* settings = preferences())
    connect(settings, &Preferences::wakeWordEnabledChanged, this, &VoiceState::updateWakeListening);
  if (!context_.settings) return;
  // Written only by the operation that names a voice; read here, once.
  voiceLabels_ = *SettingForm::StringMap::read(*context_.settings, "voiceLabels", {});
  setSpokenVoiceID(context_.settings->readString("spokenVoiceID"));
  setSpokenRate(*SettingForm::Real::read(*context_.settings, "spokenRate", Speaker::defaultRate));
}

// Having no chosen voice is stored by removing the key, so the next start reads none as well.
void VoiceState::setSpokenVoiceID(std::optional<std::string> voice) {
  publish<Publish::ifChanged>(*this, spokenVoiceID_, std::move(voice), &VoiceState::spokenVoiceIDChanged);
  speaker_.voiceIdentifier = spokenVoiceID_;
  context_.writeSetting([this](sundrelane::SettingsStore& settings) {
    if (spokenVoiceID_) settings.write("spokenVoiceID", *spokenVoiceID_);
    else settings.remove("spokenVoiceID");
  });
}

void VoiceState::setSpokenRate(double rate) {
  publish<Publish::ifChanged>(*this, spokenRate_, rate, &VoiceState::spokenRateChanged);
  // The speaker takes a float; the settings keep the double.
  speaker_.rate = static_cast<float>(spokenRate_);
  context_.writeSetting([this](sundrelane::SettingsStore& settings) {
    SettingForm::Real::write(settings, "spokenRate", spokenRate_);
  });
}

// A voice "Alan" labelled "Narrator" reads "Narrator (Alan)"; one without a label gets its
// descriptive name.
std::string VoiceState::voiceName(const VoiceOption& voice) const {
  const auto label = voiceLabels().find(voice.id);
  return label == voiceLabels().end() ? voice.descriptiveName() : label->second + " (" + voice.name + ")";
}

void VoiceState::setVoiceLabel(const std::string& name, const std::string& id) {
  setVoiceLabels(sundrelane::VoiceSettings::withLabel(voiceLabels_, name, id));
  context_.writeSetting([this](sundrelane::SettingsStore& settings) {
    SettingForm::StringMap::write(settings, "voiceLabels", voiceLabels_);
  });
}

// Compares the text as given, while the speaker gets its plain form. A conversation's stored
// answer is the speakingText too, so toggling it off silences it, and through onChange and
// speechEnded the next turn starts listening.
void VoiceState::toggleSpeak(const std::string& text) {
  if (speakingText() == text) {
    speaker_.stop();
    setSpeakingText(std::nullopt);
    return;
  }
  if (!speaker_.speak(sundrelane::SpeechText::plainForDisplay(text))) {
    couldNotSpeak();
    return;
  }
  // A text with nothing to say leaves the speaker silent.
  setSpeakingText(speaker_.isSpeaking() ? std::optional(text) : std::nullopt);
}

// Drops the sentences still queued before it reports, so one unreachable service does not leave
// half a text waiting. The message tells a voice library that would not load from a speech service
// that did not answer.
void VoiceState::couldNotSpeak() {
  speaker_.stop();
  setSpeakingText(std::nullopt);
  context_.report(voiceEngineFailed()
                      ? std::string("Orvik can't read aloud: ") + voiceEngineMissing
                      : "Reading aloud needs the speech service (speech-dispatcher), which could not be reached.");
}

void VoiceState::speechEnded() {
  setSpeakingText(std::nullopt);
  // The speaker can run dry between two streamed sentences. replyComplete_ keeps the microphone
  // closed then, as more of the answer is still to come.
  if (voiceChatActive() && replyComplete_ && voiceStatus() == VoiceTexts::speaking && !speaker_.isSpeaking())
    listenForTurn();
}

// Called with the whole answer so far, not just the new piece; readCount_ tells what of it is
// already queued.
void VoiceState::answerGrew(const std::string& replySoFar) {
  voiceReadWhileStreaming(replySoFar);
  if (reach_.readHandler) reach_.readHandler(replySoFar);
}

void VoiceState::answerStored(const std::string& reply) {
  voiceReplyArrived(reply);
  if (reach_.replyHandler) reach_.replyHandler(reply);
}

// A hyphenated tag for the recognisers, unlike the underscored system name the speaker is given.
std::string VoiceState::locale() const { return QLocale().bcp47Name().toStdString(); }

// Null without a host, so a caller that got preferences may use reach_.host too.
Preferences* VoiceState::preferences() const { return reach_.host ? &reach_.host->preferences() : nullptr; }

// ---- Dictation ----

void VoiceState::dictationEnded() {
  // Has to run before another turn begins: listenForTurn takes a listener_ still at turn for a
  // session that is closing, and would wait for an end that has already come.
  listener_ = Listener::none;
  silence_.reset();
  setIsDictating(false);
}

void VoiceState::showDictationProblem(const DictationError& error) {
  // The system's keyboard dictation settings the problem would link to have no counterpart here.
  context_.report(error.what());
}

void VoiceState::toggleDictation(const std::string& draft, std::function<void(const std::string&)> update) {
  if (isDictating()) {
    // Only asks the session to stop; isDictating turns false in its end callback. During a
    // conversation this ends the turn, and what was heard so far is sent.
    if (session() != nullptr) session()->stop();
    return;
  }
  context_.clearNotice(NoticeContext::Line::error);
  if (session() == nullptr) {
    showDictationProblem(DictationError(DictationError::Case::recognizerUnavailable));
    return;
  }
  dictateIntoField(std::move(update), draft);
}

// Takes its arguments by value because they must outlive the caller while the coroutine waits. The
// callbacks hold a QPointer and the session's number, so neither a deleted VoiceState nor a later
// session is touched.
QCoro::Task<> VoiceState::dictateIntoField(std::function<void(const std::string&)> update, std::string base) {
  listener_ = Listener::field;
  setIsDictating(true);
  const std::uint64_t session = ++session_;
  QPointer<VoiceState> self(this);
  const auto onText = [self, session, update, base](const std::string& heard) {
    // Joined to the original base each time, so a newer transcript replaces the last one in the
    // field instead of being added to it.
    if (self && session == self->session_) update(VoiceTexts::dictatedDraft(base, heard));
  };
  const auto onEnd = [self, session](std::optional<DictationError> error) {
    if (!self || session != self->session_) return;
    self->dictationEnded();
    if (error) self->showDictationProblem(*error);
  };
  const std::optional<DictationError> failure = co_await startDictation(onText, onEnd);
  // A start that succeeded leaves the rest to onEnd; only one that failed is tidied up here.
  if (!self || !failure || session != session_) co_return;
  dictationEnded();
  showDictationProblem(*failure);
}

// Turns an exception from the start into a value. It uses no member after the wait, so the caller
// can check first whether the VoiceState still exists. The session must not be null.
QCoro::Task<std::optional<DictationError>> VoiceState::startDictation(DictationSession::OnText onText,
                                                                     DictationSession::OnEnd onEnd) {
  try {
    co_await session()->start(locale(), std::move(onText), std::move(onEnd));
  } catch (const std::exception& error) {
    co_return asDictationError(error);
  }
  co_return std::nullopt;
}

// ---- The wake phrase ----

void VoiceState::setUpWakeWord() {
  // Until wakeSetUp_ is set, updateWakeListening never wants the listener, so the signals
  // connected in the constructor cannot open the microphone before the callbacks below are in
  // place.
  if (wakeSetUp_) return;
  wakeSetUp_ = true;
  if (WakeListener* listener = wake()) {
    QPointer<VoiceState> self(this);
    listener->onWake = [self] {
      if (self) self->wakeHit();
    };
    listener->onProblem = [self](const DictationError& problem) {
      if (!self) return;
      self->setWakeListening(false);
      // Switches the setting itself off, which also keeps updateWakeListening from starting the
      // listener again into the same problem.
      if (Preferences* settings = self->preferences()) settings->setWakeWordEnabled(false);
      self->showDictationProblem(problem);
    };
  }
  updateWakeListening();
}

// Brings the listener in line with what is wanted now. It can be called at any time and
// repeatedly: a listener that runs or is starting is not started twice, and without a listener or
// preferences nothing happens.
void VoiceState::updateWakeListening() {
  WakeListener* listener = wake();
  Preferences* settings = preferences();
  if (listener == nullptr || settings == nullptr) return;
  const bool wanted = wakeSetUp_ && VoiceTexts::wakeWanted({.enabled = settings->wakeWordEnabled(),
                                                            .muted = wakeMuted(),
                                                            .voiceChatActive = voiceChatActive(),
                                                            .dictating = isDictating(),
                                                            .asleep = machineAsleep()});
  if (!wanted) {
    // Also while a start is still opening the microphone: it closes again once open.
    if (listener->isListening() || wakeStarting_) listener->stop();
    setWakeListening(false);
    return;
  }
  if (listener->isListening()) setWakeListening(true);
  else if (!wakeStarting_) startWakeListener();
}

// Suppose the user mutes and unmutes while the microphone opens. Muting calls stop; unmuting finds
// wakeStarting_ still true and starts nothing. Once the wait is over the listener is not
// listening, and the last call here begins a new start.
QCoro::Task<> VoiceState::startWakeListener() {
  // One start at a time; the listener itself would ignore a second one and never say so.
  wakeStarting_ = true;
  QPointer<VoiceState> self(this);
  co_await wake()->start(locale());
  if (!self) co_return;
  wakeStarting_ = false;
  setWakeListening(wake()->isListening());
  // Stopped while it opened and wanted again since: begin anew.
  updateWakeListening();
}

void VoiceState::wakeHit() {
  setWakeListening(false);
  Preferences* settings = preferences();
  if (settings == nullptr) return;
  if (settings->wakeAction() == sundrelane::WakeAction::voice) {
    // The widget surface leaves the main window where it is, and the voice card shows the
    // conversation instead.
    const bool headless = settings->voiceSurface() == sundrelane::VoiceSurface::widget;
    if (!headless) reach_.host->bringForward();
    startVoiceChat(headless, true);
    return;
  }
  reach_.host->bringForward();
  raiseDictationRequestToken();
}

// ---- The voice conversation ----

void VoiceState::startVoiceChat(bool headless, bool freshChat) {
  if (voiceChatActive() || reach_.host == nullptr) return;
  reach_.host->openChatForVoice(freshChat);
  // A new number makes callbacks left from the previous conversation count as out of date, even
  // when they belong to the latest session.
  ++conversation_;
  // The card reads whether it is wanted when the conversation starts.
  setVoiceHeadless(headless);
  setVoiceChatActive(true);
  // Silent turns are counted per conversation, so earlier ones do not shorten this one.
  emptyTurns_ = 0;
  context_.clearNotice(NoticeContext::Line::error);
  context_.report(std::string(VoiceTexts::started), NoticeContext::info());
  listenForTurn();
}

void VoiceState::stopVoiceChat() {
  // First of all, because the speaker_.stop below calls onChange and so speechEnded, which would
  // open the next turn if the conversation still counted as active. The voice card hides on this
  // signal as well.
  setVoiceChatActive(false);
  setVoiceHeadless(false);
  silence_.reset();
  setVoiceStatus({});
  setVoiceHeard({});
  // Makes a replySettled still in the event queue do nothing.
  awaitingReply_ = false;
  turnWaiting_ = false;
  // Only the conversation's own listening is stopped, never a note's or the composer's. isDictating turns
  // false once the session has ended.
  if (listener_ == Listener::turn && session() != nullptr) session()->stop();
  speaker_.stop();
  setSpeakingText(std::nullopt);
}

// Starts one turn of listening, or ends the conversation when the microphone is taken or no
// recogniser exists. It returns at the first wait; the turn goes on in the callbacks.
QCoro::Task<> VoiceState::listenForTurn() {
  if (!voiceChatActive()) co_return;
  if (listener_ == Listener::turn) {
    // The session of a conversation stopped a moment ago is still closing: this turn follows its end.
    setVoiceStatus(std::string(VoiceTexts::listening));
    setVoiceHeard({});
    // Say conversation 1 is stopped during session 5 and conversation 2 starts at once. Session 5
    // then ends, onEnd sees that 1 is no longer the current conversation, clears listener_ and
    // calls listenForTurn again, which opens session 6.
    turnWaiting_ = true;
    co_return;
  }
  if (isDictating()) {
    context_.report(std::string(VoiceTexts::microphoneBusy));
    stopVoiceChat();
    co_return;
  }
  if (session() == nullptr) {
    showDictationProblem(DictationError(DictationError::Case::recognizerUnavailable));
    stopVoiceChat();
    co_return;
  }
  setVoiceStatus(std::string(VoiceTexts::listening));
  setVoiceHeard({});
  listener_ = Listener::turn;
  setIsDictating(true);
  const std::uint64_t session = ++session_;
  const std::uint64_t conversation = conversation_;
  QPointer<VoiceState> self(this);
  const auto current = [self, session, conversation] {
    return self && session == self->session_ && conversation == self->conversation_ && self->voiceChatActive();
  };
  const auto onText = [self, current](const std::string& heard) {
    if (!current()) return;
    self->setVoiceHeard(heard);
    // Each new text puts the end of the turn off again, and the wait is now silenceToSend instead
    // of the quietTurn allowed before the first words.
    self->restartSilenceTimer(silenceToSend);
  };
  const auto onEnd = [self, session, current](std::optional<DictationError> error) {
    if (!self || session != self->session_) return;
    // Asked before dictationEnded, whose signals may change the state it looks at.
    const bool live = current();
    self->dictationEnded();
    if (!live) {
      if (std::exchange(self->turnWaiting_, false)) self->listenForTurn();
      return;
    }
    if (error) {
      self->showDictationProblem(*error);
      self->stopVoiceChat();
      return;
    }
    self->finishListeningTurn();
  };
  // Set before the start is awaited, so it cannot replace the timer of a text that arrives
  // meanwhile.
  restartSilenceTimer(quietTurn);
  const std::optional<DictationError> failure = co_await startDictation(onText, onEnd);
  if (!self || !failure || session != session_) co_return;
  const bool live = current();
  dictationEnded();
  if (!live) co_return;
  showDictationProblem(*failure);
  stopVoiceChat();
}

// Running out only stops the session. Sending follows from its end callback, so the recogniser can
// still deliver its last words first.
void VoiceState::restartSilenceTimer(std::chrono::milliseconds after) {
  QPointer<VoiceState> self(this);
  silence_ = context_.timers->start(after, [self] {
    if (self && self->voiceChatActive() && self->listener_ == Listener::turn && self->session() != nullptr)
      self->session()->stop();
  });
}

void VoiceState::finishListeningTurn() {
  if (!voiceChatActive()) return;
  const std::string heard = sundrelane::Text::trimWhitespaceAndNewlines(voiceHeard());
  setVoiceHeard({});
  if (heard.empty()) {
    // Counts silent turns in a row, as a turn with words sets it back to 0. Were the limit 3, the
    // first two would listen again and the third would end the conversation.
    if (++emptyTurns_ < emptyTurnLimit) {
      listenForTurn();
      return;
    }
    context_.report(std::string(VoiceTexts::nothingHeard), NoticeContext::info());
    stopVoiceChat();
    return;
  }
  emptyTurns_ = 0;
  setVoiceStatus(std::string(VoiceTexts::thinking));
  // These three are set before send, so an answer that begins to arrive while send runs finds the
  // state of the new turn and not that of the last one.
  readCount_ = 0;
  replyComplete_ = false;
  awaitingReply_ = true;
  if (!reach_.host->send(heard)) {
    stopVoiceChat();
    return;
  }
  // A message that starts nothing (a Library command) is settled already; the pipeline says nothing then.
  QMetaObject::invokeMethod(this, &VoiceState::replySettled, Qt::QueuedConnection);
}

// Queues the sentences completed since the last call; an unfinished one waits for a later piece or
// for voiceReplyArrived. Nothing is read once the answer is complete.
void VoiceState::voiceReadWhileStreaming(const std::string& replySoFar) {
  if (!voiceChatActive() || replyComplete_) return;
  const std::string plain = sundrelane::SpeechText::plainForDisplay(replySoFar);
  const auto found = sundrelane::SpeechText::newCompleteSentences(plain, readCount_);
  if (found.sentences.empty()) return;
  readCount_ = found.newReadCount;
  setVoiceStatus(std::string(VoiceTexts::speaking));
  speaker_.enqueue(found.sentences);
}

// Reads what streaming left over and closes the turn; an empty answer goes straight back to
// listening.
void VoiceState::voiceReplyArrived(const std::string& reply) {
  if (!voiceChatActive()) return;
  replyComplete_ = true;
  awaitingReply_ = false;
  if (reply.empty()) {
    listenForTurn();
    return;
  }
  const std::string plain = sundrelane::SpeechText::plainForDisplay(reply);
  const std::size_t length = sundrelane::Text::characterCount(plain);
  // Counted in characters, as readCount_ is, not in bytes. With 100 characters and 60 already
  // queued, the last 40 remain; a final text no longer than the count leaves nothing.
  const std::string rest = sundrelane::Text::trimWhitespaceAndNewlines(
      length > readCount_ ? sundrelane::Text::suffixCharacters(plain, length - readCount_) : std::string());
  setVoiceStatus(std::string(VoiceTexts::speaking));
  setSpeakingText(reply);
  if (!rest.empty()) speaker_.enqueue(rest);
  // Covers an answer whose sentences were all read before it was stored, and one the speaker did
  // not take: no onChange is coming, so the next turn must be started here.
  if (!speaker_.isSpeaking()) speechEnded();
}

// Ends the wait for an answer that will not come: the host is no longer replying, yet no answer
// was stored. Clearing awaitingReply_ keeps a second call from reporting it again.
void VoiceState::replySettled() {
  if (!voiceChatActive() || !awaitingReply_ || replyComplete_ || reach_.host->replying()) return;
  awaitingReply_ = false;
  context_.report(std::string(VoiceTexts::noAnswer), NoticeContext::info());
  voiceReplyArrived({});
}

// A counter and not a flag, so two requests in a row are two changes and nothing has to be reset
// in between.
void VoiceState::raiseDictationRequestToken() {
  ++dictationRequestToken_;
  emit dictationRequestTokenChanged();
}

void VoiceState::raiseVoiceChatRequestToken() {
  ++voiceChatRequestToken_;
  emit voiceChatRequestTokenChanged();
}

}  // namespace orvik
