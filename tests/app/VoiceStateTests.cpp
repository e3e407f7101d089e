#include <gtest/gtest.h>

#include <QSignalSpy>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeRecogniser.hpp"
#include "FakeSynthesiser.hpp"
#include "FakeTimers.hpp"
#include "Voice/VoiceCard.hpp"
#include "NoticeLog.hpp"
#include "Platform/SettingsStore.hpp"
#include "Voice/VoiceState.hpp"
#include "support/TempDir.hpp"

namespace voice_state_tests {

using namespace orvik;
using test::FakeSynthesiser;
using namespace std::chrono_literals;

// The one wake listener, turning itself off after five failures within a minute, says so on the error line,
// after the problem that made it give up.
TEST(VoiceState, TheWakeListenerGivingUpIsToldOnTheErrorLine) {
  test::NoticeLog notices;
  auto clock = std::make_shared<test::FakeTimers::Clock>();
  AppContext context = notices.context();
  context.timers = std::make_shared<test::FakeTimers>(clock);
  auto spotter = std::make_shared<test::FakeSpotter>();
  VoiceState voice(context, VoiceState::Reach{std::make_unique<FakeSynthesiser>(), {}, {}, spotter}, nullptr);
  WakeListener& listener = voice.wakeListener();
  std::vector<std::string> problems;
  listener.onProblem = [&](const sundrelane::DictationError& error) {
    problems.push_back(error.what());
    notices.notices.report(error.what());
  };
  listener.start("en-US");
  ASSERT_TRUE(listener.isListening());
  const std::string lost = "the microphone stopped sending sound.";
  for (int failure = 1; failure <= 5; ++failure) {
    SCOPED_TRACE(failure);
    EXPECT_TRUE(notices.errors.empty());
    const KeyphraseSpotter::OnResult deliver = spotter->deliver;
    ASSERT_TRUE(deliver);
    deliver({std::nullopt, true, lost});
    clock->advance(8s);  // past the pause after each failure, all within the minute
  }
  EXPECT_FALSE(listener.isListening());
  const std::string last = sundrelane::DictationError::classify(lost).what();
  EXPECT_EQ(problems, std::vector<std::string>{last});
  ASSERT_EQ(notices.errors.size(), 2u);
  EXPECT_EQ(notices.errors[0], last);
  const std::string& gaveUp = notices.errors[1];
  EXPECT_NE(gaveUp.find("stopped listening for \u201CHey Orvik\u201D"), std::string::npos) << gaveUp;
  EXPECT_NE(gaveUp.find("five times within a minute"), std::string::npos) << gaveUp;
  EXPECT_NE(gaveUp.find(last), std::string::npos) << gaveUp;
}

// Without a session of the app's services the voice makes the one on this computer, and keeps one given.
TEST(VoiceState, TheDictationSessionIsTheContextsOrOneOnThisComputer) {
  test::NoticeLog notices;
  VoiceState made(notices.context(), VoiceState::Reach{std::make_unique<FakeSynthesiser>(), {}, {}}, nullptr);
  EXPECT_TRUE(made.dictation());
  AppContext context = notices.context();
  context.dictation = made.dictation();
  VoiceState given(context, VoiceState::Reach{std::make_unique<FakeSynthesiser>(), {}, {}}, nullptr);
  EXPECT_EQ(given.dictation(), made.dictation());
}

// The speech service's voice list, which comes after start-up, is told when it arrives.
TEST(VoiceState, TellsWhenTheInstalledVoicesArrive) {
  test::NoticeLog notices;
  auto owned = std::make_unique<FakeSynthesiser>();
  FakeSynthesiser& synthesiser = *owned;
  VoiceState voice(notices.context(), VoiceState::Reach{std::move(owned), {}, {}}, nullptr);
  QSignalSpy arrived(&voice, &VoiceState::voiceOptionsChanged);
  synthesiser.installed = {{"English (Great Britain)", "en-GB", "none"}};
  ASSERT_TRUE(synthesiser.voicesChanged);
  synthesiser.voicesChanged();
  EXPECT_EQ(arrived.count(), 1);
}

// The answers of every chat stream through the voice; the card, hidden meanwhile, re-reads its answer only
// while a conversation shows it, and once as one starts.
TEST(VoiceState, TheVoiceCardFollowsTheAnswerOnlyWhileItShows) {
  test::NoticeLog notices;
  VoiceState voice(notices.context(), VoiceState::Reach{std::make_unique<FakeSynthesiser>(), {}, {}}, nullptr);
  VoiceCardView card(voice, nullptr);
  QSignalSpy reread(&card, &VoiceCardView::replyChanged);
  struct Step {
    bool active, headless;
    int rereads;  // after the conversation's change and one more piece of an answer
  };
  const Step steps[] = {{false, false, 0}, {true, false, 1}, {false, false, 2}, {true, true, 4}, {false, false, 5}};
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.active << step.headless);
    voice.setVoiceHeadless(step.headless);
    voice.setVoiceChatActive(step.active);
    emit voice.shownReplyChanged();
    EXPECT_EQ(reread.count(), step.rereads);
  }
}

TEST(VoiceState, ReadingAloudTogglesPerTextAndSaysWhenTheSpeechServiceIsMissing) {
  test::NoticeLog notices;
  auto owned = std::make_unique<FakeSynthesiser>();
  FakeSynthesiser& synthesiser = *owned;
  VoiceState voice(notices.context(), VoiceState::Reach{std::move(owned), {}, {}, {}, nullptr}, nullptr);
  const std::string missing =
      "Reading aloud needs the speech service (speech-dispatcher), which could not be reached.";

  struct Step {
    const char* text;  // toggled; nullptr: the synthesiser reads everything to the end
    bool reachable;
    std::optional<std::string> speaking;  // speakingText afterwards
    std::optional<std::string> asked;     // the synthesiser's last entry afterwards
    std::vector<std::string> errors;      // every error reported so far
  };
  const Step steps[] = {
      {"A **bold** answer.", true, "A **bold** answer.", "speak:A bold answer.", {}},
      {"- one\n- two", true, "- one\n- two", "speak:two.", {}},
      {"- one\n- two", true, std::nullopt, "stop", {}},
      {"Again.", true, "Again.", "speak:Again.", {}},
      {nullptr, true, std::nullopt, "speak:Again.", {}},
      {"```\ncode\n```", true, "```\ncode\n```", "speak:There is a code block here.", {}},
      {"---", true, std::nullopt, "stop", {}},
      {"Unheard.", false, std::nullopt, "stop", {missing}},
      {"Heard.", true, "Heard.", "speak:Heard.", {missing}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text ? step.text : "(read to the end)");
    synthesiser.reachable = step.reachable;
    if (step.text) voice.toggleSpeak(step.text);
    else synthesiser.finishAll();
    EXPECT_EQ(voice.speakingText(), step.speaking);
    EXPECT_EQ(synthesiser.log.empty() ? std::nullopt : std::optional(synthesiser.log.back()), step.asked);
    EXPECT_EQ(notices.errors, step.errors);
  }
}

// A service found unreachable only after the text was taken (it is reached off the window's thread) still
// silences the text and says so, once.
TEST(VoiceState, ReadingAloudSaysSoWhenTheServiceIsFoundUnreachableLater) {
  test::NoticeLog notices;
  auto owned = std::make_unique<FakeSynthesiser>();
  FakeSynthesiser& synthesiser = *owned;
  VoiceState voice(notices.context(), VoiceState::Reach{std::move(owned), {}, {}, {}, nullptr}, nullptr);
  voice.toggleSpeak("One. Two.");
  ASSERT_EQ(voice.speakingText(), std::optional<std::string>("One. Two."));
  // Each sentence taken finds the service unreachable.
  synthesiser.unreachable();
  synthesiser.unreachable();
  synthesiser.finishAll();
  EXPECT_EQ(voice.speakingText(), std::nullopt);
  EXPECT_EQ(notices.errors,
            std::vector<std::string>{
                "Reading aloud needs the speech service (speech-dispatcher), which could not be reached."});
}

// The stored voice and rate reach the speaker at start and whenever they change, and are written back.
TEST(VoiceState, TheStoredVoiceAndRateReachTheSpeakerFromTheStart) {
  struct Case {
    const char* name;
    std::function<void(sundrelane::SettingsStore&)> stored;
    std::optional<std::string> voice;  // the first utterance's
    int rate;
    std::optional<std::string> writtenVoice;
    double writtenRate;
  };
  const Case cases[] = {
      {"nothing stored", [](auto&) {}, "English (Great Britain)", 0, std::nullopt, 0.5},
      {"a voice and a rate",
       [](auto& s) {
         s.write("spokenVoiceID", "German");
         s.write("spokenRate", 0.65);
       },
       "German", 100, "German", 0.65},
      {"a whole-number rate and a voice that is not text",
       [](auto& s) {
         s.write("spokenVoiceID", 1);
         s.write("spokenRate", 0);
       },
       "English (Great Britain)", -100, std::nullopt, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    auto settings = std::make_shared<sundrelane::SettingsStore>(dir / "settings.json");
    c.stored(*settings);
    auto owned = std::make_unique<FakeSynthesiser>();
    FakeSynthesiser& synthesiser = *owned;
    synthesiser.installed = {{"German", "de", "none"}, {"English (Great Britain)", "en-GB", "none"}};
    test::NoticeLog notices;
    AppContext context = notices.context();
    context.settings = settings;
    VoiceState voice(context, VoiceState::Reach{std::move(owned), {}, {}, {}, nullptr}, nullptr);

    voice.toggleSpeak("Hello.");
    ASSERT_FALSE(synthesiser.said.empty());
    EXPECT_EQ(synthesiser.said.back().voice, c.voice);
    EXPECT_EQ(synthesiser.said.back().rate, c.rate);
    sundrelane::SettingsStore reread(dir / "settings.json");
    EXPECT_EQ(reread.readString("spokenVoiceID"), c.writtenVoice);
    EXPECT_EQ(reread.readReal("spokenRate"), c.writtenRate);

    voice.setSpokenVoiceID("English (Great Britain)");
    voice.setSpokenRate(0.35);
    voice.toggleSpeak("Again.");
    EXPECT_EQ(synthesiser.said.back(), (Utterance{"Again.", "English (Great Britain)", -100}));
    voice.setSpokenVoiceID(std::nullopt);
    EXPECT_EQ(sundrelane::SettingsStore(dir / "settings.json").kind("spokenVoiceID"), std::nullopt);
  }
}

// The user's names for voices are stored as a whole on every naming, a blank name removing its voice's
// entry.
TEST(VoiceState, NamingAVoiceStoresTheNames) {
  test::TempDir dir;
  auto settings = std::make_shared<sundrelane::SettingsStore>(dir / "settings.json");
  auto owned = std::make_unique<FakeSynthesiser>();
  owned->installed = {{"German", "de", "none"}, {"English (Great Britain)", "en-GB", "none"}};
  test::NoticeLog notices;
  AppContext context = notices.context();
  context.settings = settings;
  VoiceState voice(context, VoiceState::Reach{std::move(owned), {}, {}}, nullptr);

  voice.setVoiceLabel(" Anna\t", "English (Great Britain)");
  voice.setVoiceLabel("Max", "German");
  voice.setVoiceLabel("  ", "German");
  const std::map<std::string, std::string> named{{"English (Great Britain)", "Anna"}};
  EXPECT_EQ(voice.voiceLabels(), named);
  EXPECT_EQ(sundrelane::SettingsStore(dir / "settings.json").readDictionary("voiceLabels"), named);

}

// The user's own names for voices: trimmed of spaces and tabs, removed when nothing is left, written at
// once, and shown before the voice's own name.
TEST(VoiceState, AVoicesOwnLabelIsTrimmedStoredAndShownBeforeItsName) {
  test::TempDir dir;
  auto settings = std::make_shared<sundrelane::SettingsStore>(dir / "settings.json");
  test::NoticeLog notices;
  AppContext context = notices.context();
  context.settings = settings;
  VoiceState voice(context, VoiceState::Reach{std::make_unique<FakeSynthesiser>(), {}, {}, {}, nullptr}, nullptr);
  const VoiceOption ava{"ava", "Ava", "en-US", 1, "female"};
  struct Step {
    const char* label;
    std::string shown;
    std::map<std::string, std::string> stored;
  };
  const Step steps[] = {
      {"  Narrator\t", "Narrator (Ava)", {{"ava", "Narrator"}}},
      {"\nReader\n", "\nReader\n (Ava)", {{"ava", "\nReader\n"}}},
      {" \t ", ava.descriptiveName(), {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    voice.setVoiceLabel(step.label, "ava");
    EXPECT_EQ(voice.voiceName(ava), step.shown);
    EXPECT_EQ(sundrelane::SettingsStore(dir / "settings.json").readDictionary("voiceLabels").value_or(std::map<std::string, std::string>{}),
              step.stored);
  }
}

}  // namespace voice_state_tests
