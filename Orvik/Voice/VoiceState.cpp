#include "Voice/VoiceState.hpp"

#include <QLocale>

#include "Base/SettingForms.hpp"
#include "Settings/VoiceSettings.hpp"
#include "Voice/OnDeviceRecognition.hpp"
#include "Voice/RecognisingDictation.hpp"
#include "Voice/SpeechDispatcherSynthesiser.hpp"
#include "Voice/SpeechText.hpp"

namespace orvik {

namespace {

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

VoiceState::VoiceState(AppContext context, Reach reach, QObject* parent)
    : QObject(parent),
      context_(std::move(context)),
      reach_(std::move(reach)),
      speaker_(orSpeechDispatcher(std::move(reach_.synthesiser)), [] { return QLocale::system().name().toStdString(); }),
      dictation_(orOnDevice(context_.dictation, context_.timers)),
      wakeListener_(orOnDevice(std::move(reach_.wakeSpotter)), orQtTimers(context_.timers)) {
  wakeListener_.onGaveUp = [this](const std::string& sentence) { context_.report(sentence); };
  speaker_.onChange = [this] {
    if (!speaker_.isSpeaking()) speechEnded();
  };
  if (!context_.settings) return;
  // Written only by the operation that names a voice; read here, once.
  voiceLabels_ = *SettingForm::StringMap::read(*context_.settings, "voiceLabels", {});
  setSpokenVoiceID(context_.settings->readString("spokenVoiceID"));
  setSpokenRate(*SettingForm::Real::read(*context_.settings, "spokenRate", Speaker::defaultRate));
}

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
  speaker_.rate = static_cast<float>(spokenRate_);
  context_.writeSetting([this](sundrelane::SettingsStore& settings) {
    SettingForm::Real::write(settings, "spokenRate", spokenRate_);
  });
}

void VoiceState::setVoiceLabel(const std::string& name, const std::string& id) {
  setVoiceLabels(sundrelane::VoiceSettings::withLabel(voiceLabels_, name, id));
  context_.writeSetting([this](sundrelane::SettingsStore& settings) {
    SettingForm::StringMap::write(settings, "voiceLabels", voiceLabels_);
  });
}

void VoiceState::toggleSpeak(const std::string& text) {
  if (speakingText() == text) {
    speaker_.stop();
    setSpeakingText(std::nullopt);
    return;
  }
  if (!speaker_.speak(sundrelane::SpeechText::plainForDisplay(text))) {
    speaker_.stop();
    setSpeakingText(std::nullopt);
    context_.report("Reading aloud needs the speech service (speech-dispatcher), which could not be reached.");
    return;
  }
  // A text with nothing to say leaves the speaker silent.
  setSpeakingText(speaker_.isSpeaking() ? std::optional(text) : std::nullopt);
}

void VoiceState::speechEnded() { setSpeakingText(std::nullopt); }

void VoiceState::answerGrew(const std::string& replySoFar) {
  if (reach_.readHandler) reach_.readHandler(replySoFar);
}

void VoiceState::answerStored(const std::string& reply) {
  if (reach_.replyHandler) reach_.replyHandler(reply);
}

void VoiceState::raiseDictationRequestToken() {
  ++dictationRequestToken_;
  emit dictationRequestTokenChanged();
}

void VoiceState::raiseVoiceChatRequestToken() {
  ++voiceChatRequestToken_;
  emit voiceChatRequestTokenChanged();
}

}  // namespace orvik
