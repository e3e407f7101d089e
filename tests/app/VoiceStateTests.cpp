#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NoticeLog.hpp"
#include "Voice/VoiceState.hpp"

namespace voice_state_tests {

using namespace orvik;

namespace {

// A speaker that logs what it was asked ("speak:<text>", "stop") and refuses to speak while `reachable` is
// false, as a speech service that cannot be reached does.
class LoggingSpeaker final : public Speaker {
 public:
  std::vector<std::string> log;
  bool reachable = true;

  bool speak(const std::string& text) override {
    if (!reachable) return false;
    log.push_back("speak:" + text);
    return true;
  }
  void stop() override { log.push_back("stop"); }
};

}  // namespace

TEST(VoiceState, ReadingAloudTogglesPerTextAndSaysWhenTheSpeechServiceIsMissing) {
  test::NoticeLog notices;
  auto owned = std::make_unique<LoggingSpeaker>();
  LoggingSpeaker& speaker = *owned;
  VoiceState voice(notices.context(), VoiceState::Reach{std::move(owned), {}, {}}, nullptr);
  const std::string missing =
      "Reading aloud needs the speech service (speech-dispatcher), which could not be reached.";

  struct Step {
    const char* text;  // toggled; nullptr: the speaker reads to the end
    bool reachable;
    std::optional<std::string> speaking;  // speakingText afterwards
    std::optional<std::string> asked;     // the speaker's last entry afterwards
    std::vector<std::string> errors;      // every error reported so far
  };
  const Step steps[] = {
      {"A **bold** answer.", true, "A **bold** answer.", "speak:A bold answer.", {}},
      {"- one\n- two", true, "- one\n- two", "speak:one\ntwo", {}},
      {"- one\n- two", true, std::nullopt, "stop", {}},
      {"Again.", true, "Again.", "speak:Again.", {}},
      {nullptr, true, std::nullopt, "speak:Again.", {}},
      {"Unheard.", false, std::nullopt, "speak:Again.", {missing}},
      {"Heard.", true, "Heard.", "speak:Heard.", {missing}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text ? step.text : "(read to the end)");
    speaker.reachable = step.reachable;
    if (step.text) voice.toggleSpeak(step.text);
    else speaker.onEnded();
    EXPECT_EQ(voice.speakingText(), step.speaking);
    EXPECT_EQ(speaker.log.empty() ? std::nullopt : std::optional(speaker.log.back()), step.asked);
    EXPECT_EQ(notices.errors, step.errors);
  }
}

}  // namespace voice_state_tests
