#include "Voice/VoiceState.hpp"

#include "Base/SettingForms.hpp"
#include "Voice/SpeechDispatcherSpeaker.hpp"

namespace orvik {

VoiceState::VoiceState(AppContext context, Reach reach, QObject* parent)
    : QObject(parent), context_(std::move(context)), reach_(std::move(reach)) {
  if (!reach_.speaker) reach_.speaker = makeSpeechDispatcherSpeaker();
  reach_.speaker->onEnded = [this] { speechEnded(); };
  // Written only by the operation that names a voice; read here, once.
  if (context_.settings) voiceLabels_ = *SettingForm::StringMap::read(*context_.settings, "voiceLabels", {});
}

void VoiceState::toggleSpeak(const std::string& text) {
  Speaker& speaker = *reach_.speaker;
  if (speakingText() == text) {
    speaker.stop();
    setSpeakingText(std::nullopt);
    return;
  }
  if (!speaker.speak(speakable(text))) {
    setSpeakingText(std::nullopt);
    context_.report("Reading aloud needs the speech service (speech-dispatcher), which could not be reached.");
    return;
  }
  setSpeakingText(text);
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
