/*
 * Drives a VoiceState by itself, with fakes for the microphone, the wake word, speech, time and
 * the rest of the app. Words go from hear() through the dictation to the voice, which passes a
 * finished turn to FakeVoiceHost::send(). From there the test plays the app and reports the answer
 * through answerGrew(), answerStored() or replySettled(). Time moves only when a test advances the
 * clock, so the order of events is exact. make() builds a new voice on the same host and clock,
 * which lets one test run several cases.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/Preferences.hpp"
#include "FakeRecogniser.hpp"
#include "FakeSynthesiser.hpp"
#include "FakeTimers.hpp"
#include "NoticeLog.hpp"
#include "Platform/SettingsStore.hpp"
#include "Voice/RecognisingDictation.hpp"
#include "Voice/VoiceState.hpp"
#include "Voice/VoiceTexts.hpp"
#include "Voice/WakeListener.hpp"
#include "support/TempDir.hpp"

namespace voice_conversation_tests {

using namespace orvik;
using namespace std::chrono_literals;
using sundrelane::DictationError;
using sundrelane::VoiceSurface;
using sundrelane::WakeAction;
namespace VoiceTexts = sundrelane::VoiceTexts;
using test::FakeRecogniser;
using test::FakeSpotter;
using test::FakeSynthesiser;
using test::FakeTimers;

// The rest of the app as the voice sees it: settings of its own, and a send pipeline the test scripts.
class FakeVoiceHost final : public VoiceHost {
 public:
  explicit FakeVoiceHost(const std::filesystem::path& folder)
      : prefs(std::make_shared<sundrelane::SettingsStore>(folder / "settings.json"), Preferences::Hooks{}) {}

  Preferences& preferences() override { return prefs; }
  // `asked` keeps these requests and bringForward() in one list, so a test can check their order
  // as well as their number.
  void openChatForVoice(bool fresh) override { asked.push_back(fresh ? "new chat" : "open chat"); }
  bool send(const std::string& text) override {
    sent.push_back(text);
    // Set anew on each send: a refused message, or one that brings no answer, leaves it false.
    // Nothing here lowers it when an answer ends; the test does that.
    replyingNow = accepts && answers;
    return accepts;
  }
  bool replying() const override { return replyingNow; }
  // Always empty, so the text of an answer reaches the voice only through the calls a test makes.
  std::string shownReply() const override { return {}; }
  void bringForward() override { asked.push_back("forward"); }

  Preferences prefs;
  std::vector<std::string> asked;
  std::vector<std::string> sent;
  bool accepts = true;     // send takes the message
  bool answers = true;     // the message starts an answer
  bool replyingNow = false;
};

class VoiceTest : public ::testing::Test {
 public:
  test::TempDir dir;
  std::shared_ptr<FakeTimers::Clock> clock = std::make_shared<FakeTimers::Clock>();
  std::shared_ptr<FakeTimers> timers = std::make_shared<FakeTimers>(clock);
  test::NoticeLog notices;
  std::shared_ptr<FakeRecogniser> recogniser = std::make_shared<FakeRecogniser>();
  std::shared_ptr<RecognisingDictation> dictation = std::make_shared<RecognisingDictation>(recogniser, timers);
  std::shared_ptr<FakeSpotter> spotter = std::make_shared<FakeSpotter>();
  FakeVoiceHost host{dir.path()};
  // Has to stand before `voice`. make() sets this pointer while `voice` is being initialised, and
  // a later nullptr initialiser would wipe it out again.
  FakeSynthesiser* synthesiser = nullptr;
  // Declared last because make() uses the members above. It is also destroyed first, while the
  // host it points to still exists.
  std::unique_ptr<VoiceState> voice = make();

  // Takes whatever `dictation` and `spotter` are current. In `voice = make()` the new voice is
  // built before the old one is destroyed, and `synthesiser` then refers to the new voice's log,
  // so earlier speech no longer counts.
  std::unique_ptr<VoiceState> make() {
    AppContext context = notices.context();
    context.timers = timers;
    context.dictation = dictation;
    auto owned = std::make_unique<FakeSynthesiser>();
    synthesiser = owned.get();
    return std::make_unique<VoiceState>(std::move(context),
                                        VoiceState::Reach{std::move(owned), {}, {}, spotter, &host}, nullptr);
  }

  // The recogniser hears `text` (the whole stretch so far); `final`: and ends the recognition.
  void hear(const std::string& text, bool final = false) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(recogniser->deliver) << "nothing listens";
    test::hear(*recogniser, text, final);
  }
  // A turn in which `text` is heard and the user then pauses: the silence ends it and the recogniser
  // hands over its last result.
  void say(const std::string& text) {
    hear(text);
    clock->advance(VoiceState::silenceToSend);
    ASSERT_TRUE(recogniser->finished);
    // The fake's flag stays up until it is lowered, and the next turn's check would then pass
    // without a new request to finish.
    recogniser->finished = false;
    hear(text, true);
  }
  // A turn in which nothing is heard.
  void keepQuiet() {
    // No last result is delivered here. The two seconds beyond the quiet time let the session
    // close without one.
    clock->advance(VoiceState::quietTurn + 2s);
    recogniser->finished = false;
  }
  // Runs the events waiting in Qt's queue, so that work put off to the event loop has happened
  // before a check.
  void settle() { QCoreApplication::processEvents(); }
  std::vector<std::string> spoken() const {
    std::vector<std::string> texts;
    for (const auto& line : synthesiser->log)
      if (line.starts_with("speak:")) texts.push_back(line.substr(6));
    return texts;
  }
};

// The recogniser hands over the whole stretch each time, so the field is built again from the
// draft and not added to: "buy" and then "buy milk" give "Remind me to buy milk", without a second
// "buy". A draft of nothing but white space is dropped.
TEST_F(VoiceTest, DictationIntoTheComposerKeepsTheTypedDraftInFront) {
  struct Case {
    const char* draft;
    std::vector<std::string> heard;
    std::vector<std::string> field;  // the composer's text after each
  };
  const Case cases[] = {
      {"", {"buy", "buy milk"}, {"buy", "buy milk"}},
      {" \n ", {"buy"}, {"buy"}},
      {"Remind me to ", {"buy", "buy milk"}, {"Remind me to buy", "Remind me to buy milk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draft);
    std::vector<std::string> field;
    // The callback refers to this round's `field`, so the session must have ended before the round
    // does; the last check below makes sure of it.
    voice->toggleDictation(c.draft, [&field](const std::string& text) { field.push_back(text); });
    ASSERT_TRUE(voice->isDictating());
    for (const std::string& words : c.heard) hear(words);
    EXPECT_EQ(field, c.field);
    // Pressing again only asks the session to stop: the microphone is the composer's until it has ended.
    voice->toggleDictation("ignored", [](const std::string&) {});
    EXPECT_TRUE(recogniser->finished);
    EXPECT_TRUE(voice->isDictating());
    recogniser->finished = false;
    hear(c.heard.back(), true);
    EXPECT_FALSE(voice->isDictating());
  }
}

TEST_F(VoiceTest, DictationProblemsEndDictationOnTheErrorLineAndStartingClearsIt) {
  notices.notices.report("An earlier problem.");
  recogniser->refuse = DictationError(DictationError::Case::noMicrophone);
  voice->toggleDictation("draft", [](const std::string&) {});
  EXPECT_FALSE(voice->isDictating());
  EXPECT_EQ(notices.errors, (std::vector<std::string>{"An earlier problem.", "Orvik couldn't find a microphone."}));

  recogniser->refuse.reset();
  voice->toggleDictation("draft", [](const std::string&) {});
  // The callback is copied before it is called, because the error ends the session and may change
  // the recogniser's own `deliver` while the call is still running.
  const Recogniser::OnResult current = recogniser->deliver;
  current({std::nullopt, 0, false, "audio device lost"});
  EXPECT_FALSE(voice->isDictating());
  EXPECT_EQ(notices.errors.back(), "Dictation stopped: audio device lost");
}

// The steps build on each other, so their order matters. Listening needs the setting on and none
// of the rest: muting, dictation, sleep or a conversation. Waking the computer therefore does not
// bring it back while the conversation started during sleep still runs.
TEST_F(VoiceTest, TheWakeListenerRunsExactlyWhileItIsWanted) {
  voice->setUpWakeWord();
  struct Step {
    const char* name;
    std::function<void(VoiceState&, Preferences&)> change;
    bool listening;
  };
  const Step steps[] = {
      {"switched off", [](auto&, auto&) {}, false},
      {"switched on", [](auto&, auto& p) { p.setWakeWordEnabled(true); }, true},
      {"muted", [](auto& v, auto&) { v.setWakeMuted(true); }, false},
      {"unmuted", [](auto& v, auto&) { v.setWakeMuted(false); }, true},
      {"dictating in a note", [](auto& v, auto&) { v.setIsDictating(true); }, false},
      {"the note stops", [](auto& v, auto&) { v.setIsDictating(false); }, true},
      {"the computer sleeps", [](auto& v, auto&) { v.setMachineAsleep(true); }, false},
      {"a voice conversation while asleep", [](auto& v, auto&) { v.setVoiceChatActive(true); }, false},
      {"awake again, still in the conversation", [](auto& v, auto&) { v.setMachineAsleep(false); }, false},
      {"the conversation ends", [](auto& v, auto&) { v.setVoiceChatActive(false); }, true},
      {"switched off again", [](auto&, auto& p) { p.setWakeWordEnabled(false); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(*voice, host.prefs);
    EXPECT_EQ(voice->wakeListening(), step.listening);
    // The fake's microphone is checked too, so the voice cannot report one thing while the device
    // does another.
    EXPECT_EQ(spotter->microphoneOpen, step.listening);
  }
}

TEST_F(VoiceTest, TheWakeWordIsNotListenedForBeforeItIsWiredNorTwiceWhileItOpens) {
  host.prefs.setWakeWordEnabled(true);
  voice->updateWakeListening();
  // The setting is on, but before setUpWakeWord() an update must not open the microphone.
  EXPECT_EQ(spotter->starts, 0);

  // Holding keeps the first opening unfinished, so the update that follows finds one on its way
  // and must not begin a second.
  spotter->hold = true;
  voice->setUpWakeWord();
  voice->updateWakeListening();
  EXPECT_EQ(spotter->starts, 1);
  // Muted and unmuted while the microphone opens: it opens once, closes, and opens again.
  voice->setWakeMuted(true);
  voice->setWakeMuted(false);
  // The hold is lifted before the gate is released, so that the second opening, which follows the
  // first, is not held as well.
  spotter->hold = false;
  spotter->gate.release();
  EXPECT_EQ(spotter->starts, 2);
  EXPECT_TRUE(voice->wakeListening());
}

TEST_F(VoiceTest, AWakeProblemSwitchesTheWakeWordOffAndSaysWhy) {
  host.prefs.setWakeWordEnabled(true);
  spotter->refuse = DictationError(DictationError::Case::noMicrophone);
  voice->setUpWakeWord();
  // The setting itself is turned off, not just the listening, so later updates do not keep trying
  // a microphone that is not there.
  EXPECT_FALSE(host.prefs.wakeWordEnabled());
  EXPECT_FALSE(voice->wakeListening());
  EXPECT_EQ(notices.errors, (std::vector<std::string>{"Orvik couldn't find a microphone."}));
}

TEST_F(VoiceTest, AWakeHitStartsWhatTheWakeActionSays) {
  struct Case {
    WakeAction action;
    VoiceSurface surface;
    std::vector<std::string> asked;
    bool conversation;
    bool headless;
    qint64 dictationRequests;
  };
  const Case cases[] = {
      {WakeAction::voice, VoiceSurface::widget, {"new chat"}, true, true, 0},
      {WakeAction::voice, VoiceSurface::window, {"forward", "new chat"}, true, false, 0},
      {WakeAction::dictation, VoiceSurface::widget, {"forward"}, false, false, 1},
  };
  for (const Case& c : cases) {
    // Puts both values into one number for the trace: the tens are the action and the units the
    // surface.
    SCOPED_TRACE(static_cast<int>(c.action) * 10 + static_cast<int>(c.surface));
    // A new voice has its request token at 0 again, so each case can expect its own count and not
    // a running total.
    voice = make();
    host.asked.clear();
    host.prefs.setWakeAction(c.action);
    host.prefs.setVoiceSurface(c.surface);
    host.prefs.setWakeWordEnabled(true);
    voice->setUpWakeWord();
    ASSERT_TRUE(voice->wakeListening());
    // Copied because the hit closes the spotter's microphone while this callback is still running.
    const KeyphraseSpotter::OnResult current = spotter->deliver;
    current({"hey orvik", false, {}});
    EXPECT_EQ(host.asked, c.asked);
    EXPECT_EQ(voice->voiceChatActive(), c.conversation);
    EXPECT_EQ(voice->voiceHeadless(), c.headless);
    EXPECT_EQ(voice->dictationRequestToken(), c.dictationRequests);
    EXPECT_FALSE(spotter->microphoneOpen);
    voice->stopVoiceChat();
    // With the conversation over, the wake word would be listened for again. Switching it off
    // keeps the microphone closed between cases.
    host.prefs.setWakeWordEnabled(false);
    clock->advance(2s);  // the stopped turn's session closes
  }
}

TEST_F(VoiceTest, AConversationSendsAfterAPauseAndReadsTheAnswerWhileItStreams) {
  voice->startVoiceChat(false, false);
  EXPECT_EQ(host.asked, (std::vector<std::string>{"open chat"}));
  EXPECT_TRUE(voice->voiceChatActive());
  EXPECT_EQ(notices.infos, (std::vector<std::string>{std::string(VoiceTexts::started)}));
  EXPECT_EQ(voice->voiceStatus(), VoiceTexts::listening);
  EXPECT_TRUE(voice->isDictating());

  // Every new text puts the end of the turn off again.
  hear("what is");
  // Twice the clock stops 100 ms short. Together that is longer than one pause, yet the turn goes
  // on, because the second text started the wait again. The last 100 ms then complete it.
  clock->advance(VoiceState::silenceToSend - 100ms);
  hear("what is the weather");
  clock->advance(VoiceState::silenceToSend - 100ms);
  EXPECT_FALSE(recogniser->finished);
  EXPECT_EQ(voice->voiceHeard(), "what is the weather");
  clock->advance(100ms);
  ASSERT_TRUE(recogniser->finished);
  hear("what is the weather today", true);
  // The final result is what gets sent. It has the word "today", which the last text before the
  // pause did not.
  EXPECT_EQ(host.sent, (std::vector<std::string>{"what is the weather today"}));
  EXPECT_EQ(voice->voiceStatus(), VoiceTexts::thinking);
  EXPECT_FALSE(voice->isDictating());

  // A finished sentence is read while the next one still streams; the last one when the answer is stored.
  voice->answerGrew("It is");
  EXPECT_TRUE(spoken().empty());
  voice->answerGrew("It is **sunny**. Later");
  // Only the finished sentence is spoken, without its Markdown stars; "Later" has to wait for the
  // rest of its sentence.
  EXPECT_EQ(spoken(), (std::vector<std::string>{"It is sunny."}));
  EXPECT_EQ(voice->voiceStatus(), VoiceTexts::speaking);
  // Speech of the streamed part that ends before the answer is stored does not listen yet.
  synthesiser->finishAll();
  EXPECT_FALSE(voice->isDictating());
  voice->answerGrew("It is **sunny**. Later it rains.");
  host.replyingNow = false;
  voice->answerStored("It is **sunny**. Later it rains.");
  // The stored answer repeats everything that was streamed, so the voice has to know how far it
  // has read. Only the second sentence is added.
  EXPECT_EQ(spoken(), (std::vector<std::string>{"It is sunny.", "Later it rains."}));
  // Here the answer keeps its Markdown, unlike the text that is spoken.
  EXPECT_EQ(voice->speakingText(), "It is **sunny**. Later it rains.");
  // Gives any delayed restart of the microphone a chance to show itself while the last sentence is
  // still being spoken.
  settle();
  EXPECT_FALSE(voice->isDictating());
  synthesiser->finishAll();
  EXPECT_EQ(voice->voiceStatus(), VoiceTexts::listening);
  EXPECT_TRUE(voice->isDictating());
  EXPECT_EQ(voice->speakingText(), std::nullopt);

  // A one-sentence answer is read only when it is stored, and listening follows its end.
  say("thanks");
  voice->answerGrew("You are welcome.");
  // The full stop alone is not enough while the text may still grow. "It is **sunny**." was read
  // early because "Later" followed it.
  EXPECT_EQ(spoken().size(), 2u);
  voice->answerStored("You are welcome.");
  EXPECT_EQ(spoken().back(), "You are welcome.");
  synthesiser->finishAll();
  EXPECT_EQ(voice->voiceStatus(), VoiceTexts::listening);
}

TEST_F(VoiceTest, ThreeQuietTurnsInARowEndTheConversation) {
  voice->startVoiceChat(false, false);
  keepQuiet();
  keepQuiet();
  // A turn with words starts the count again.
  say("hello");
  host.replyingNow = false;
  voice->answerStored("Hi.");
  synthesiser->finishAll();
  keepQuiet();
  keepQuiet();
  // There have been four quiet turns by now, but only two since "hello". The next one makes three
  // in a row and ends the conversation.
  EXPECT_TRUE(voice->voiceChatActive());
  EXPECT_EQ(voice->voiceStatus(), VoiceTexts::listening);
  keepQuiet();
  EXPECT_FALSE(voice->voiceChatActive());
  EXPECT_FALSE(voice->isDictating());
  EXPECT_EQ(voice->voiceStatus(), "");
  EXPECT_EQ(notices.infos.back(), VoiceTexts::nothingHeard);
  // The quiet turns sent nothing, not even an empty message.
  EXPECT_EQ(host.sent, (std::vector<std::string>{"hello"}));
}

TEST_F(VoiceTest, StoppingSilencesTheAnswerAndLetsTheRestArriveUnspoken) {
  // The first argument asks for a conversation without the window, the second for a new chat in
  // place of the open one.
  voice->startVoiceChat(true, false);
  EXPECT_TRUE(voice->voiceHeadless());
  say("tell me a story");
  voice->answerGrew("Once upon a time. There was");
  // One line only: "There was" is still unfinished, so it has not been handed to the synthesiser.
  ASSERT_TRUE(synthesiser->log.size() == 1);
  voice->stopVoiceChat();
  EXPECT_EQ(synthesiser->log.back(), "stop");
  EXPECT_FALSE(voice->voiceChatActive());
  EXPECT_FALSE(voice->voiceHeadless());
  voice->answerGrew("Once upon a time. There was a fox. The end.");
  voice->answerStored("Once upon a time. There was a fox. The end.");
  // The answer goes on growing and is stored after the stop, but what arrives then is not read.
  EXPECT_EQ(spoken(), (std::vector<std::string>{"Once upon a time."}));
  EXPECT_FALSE(voice->isDictating());
  // Starting again while one runs changes nothing.
  voice->startVoiceChat(false, true);
  voice->startVoiceChat(false, true);
  // The two starts above add a single "new chat", so the second asked the host for nothing.
  EXPECT_EQ(host.asked, (std::vector<std::string>{"open chat", "new chat"}));
}

// The ways a conversation could hang or hold the microphone, each ending the turn or the conversation.
TEST_F(VoiceTest, ATurnThatCannotGoOnEndsInsteadOfWaiting) {
  struct Case {
    const char* name;
    // Runs before the conversation starts, to set how the host will take the message. Both
    // functions get the fixture as an argument and find the recogniser and voice of their own
    // round in it.
    std::function<void(VoiceTest&)> arrange;
    std::function<void(VoiceTest&)> act;  // after the conversation started
    bool conversation;                      // still running afterwards
    std::string status;
    std::vector<std::string> errors;
    std::vector<std::string> infos;  // after the start notice
  };
  const Case cases[] = {
      {"a message that brings no answer (an agent goal, a Library command)",
       [](VoiceTest& t) { t.host.answers = false; },
       [](VoiceTest& t) {
         t.say("research the moon");
         t.settle();
       },
       true, std::string(VoiceTexts::listening), {}, {std::string(VoiceTexts::noAnswer)}},
      {"an answer that fails before any text",
       [](VoiceTest&) {},
       [](VoiceTest& t) {
         t.say("hello");
         t.settle();
         // Must come before replySettled(), which ends the turn only when the host is no longer
         // replying. The next case makes the same call with the reply still on its way and goes on
         // thinking.
         t.host.replyingNow = false;
         t.voice->replySettled();
       },
       true, std::string(VoiceTexts::listening), {}, {std::string(VoiceTexts::noAnswer)}},
      {"an answer still on its way is waited for",
       [](VoiceTest&) {},
       [](VoiceTest& t) {
         t.say("hello");
         t.settle();
         t.voice->replySettled();
       },
       true, std::string(VoiceTexts::thinking), {}, {}},
      {"a message the pipeline refuses",
       [](VoiceTest& t) { t.host.accepts = false; },
       [](VoiceTest& t) { t.say("hello"); },
       false, "", {}, {}},
      {"a recogniser error",
       [](VoiceTest&) {},
       [](VoiceTest& t) {
         const Recogniser::OnResult current = t.recogniser->deliver;
         current({std::nullopt, 0, false, "audio device lost"});
       },
       false, "", {"Dictation stopped: audio device lost"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.sent.clear();
    host.accepts = true;
    host.answers = true;
    host.replyingNow = false;
    notices.errors.clear();
    notices.infos.clear();
    // Some cases end while still listening. A new recogniser and dictation keep that open session
    // from blocking the next case.
    recogniser = std::make_shared<FakeRecogniser>();
    dictation = std::make_shared<RecognisingDictation>(recogniser, timers);
    voice = make();
    c.arrange(*this);
    voice->startVoiceChat(false, false);
    // Drops the notice given at the start, so that the check below sees only what the case itself
    // brought.
    notices.infos.clear();
    c.act(*this);
    EXPECT_EQ(voice->voiceChatActive(), c.conversation);
    EXPECT_EQ(voice->voiceStatus(), c.status);
    // The microphone is held exactly when the status says so, which covers the cases that end the
    // conversation as well as the one still thinking.
    EXPECT_EQ(voice->isDictating(), c.status == VoiceTexts::listening);
    EXPECT_EQ(notices.errors, c.errors);
    EXPECT_EQ(notices.infos, c.infos);
  }
}

TEST_F(VoiceTest, AConversationNeverTakesTheMicrophoneFromANote) {
  // A note's dictation holds the one session.
  dictation->start("en", [](const std::string&) {}, [](std::optional<DictationError>) {});
  voice->setIsDictating(true);
  voice->startVoiceChat(false, false);
  EXPECT_FALSE(voice->voiceChatActive());
  EXPECT_EQ(notices.errors, (std::vector<std::string>{std::string(VoiceTexts::microphoneBusy)}));
  // The refused conversation must not have asked the note's session to finish, and the two checks
  // below show that it still runs.
  EXPECT_FALSE(recogniser->finished);
  EXPECT_TRUE(dictation->isListening());
  EXPECT_TRUE(voice->isDictating());
}

TEST_F(VoiceTest, AConversationStartedWhileTheLastOneStillClosesListensOnceItHasClosed) {
  voice->startVoiceChat(false, false);
  hear("never mind");
  voice->stopVoiceChat();
  // Stopping only asks the recogniser to finish. The session stays open until a last result
  // arrives or time runs out.
  EXPECT_TRUE(recogniser->finished);
  voice->startVoiceChat(false, false);
  EXPECT_EQ(voice->voiceStatus(), VoiceTexts::listening);
  // The status already says listening, but the recogniser has not been started again: the new turn
  // waits for the old session to close.
  EXPECT_EQ(recogniser->starts, 1);
  // The recogniser never sends its last result: the session ends on its own, and the new turn listens.
  clock->advance(2s);
  EXPECT_EQ(recogniser->starts, 2);
  EXPECT_TRUE(voice->isDictating());
  // "never mind" belonged to the stopped conversation and must not be sent as the first message of
  // the new one.
  EXPECT_TRUE(host.sent.empty());
  say("hello");
  EXPECT_EQ(host.sent, (std::vector<std::string>{"hello"}));
}

}  // namespace voice_conversation_tests
