/*
 * Plays voice conversations through the app's own model, with fakes only at the ends: a recogniser
 * the test speaks for, a synthesiser that logs what it is told to say, a scripted answer and a
 * clock moved by hand. The fakes must be in the services before makeModel(), and wire() follows.
 * say() plays one spoken turn, and the answer arrives later, so tests wait with waitIdle() or
 * waitUntil() before they look at chat, speech or status.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeRecogniser.hpp"
#include "FakeSynthesiser.hpp"
#include "Models/ProviderError.hpp"
#include "SendingFixture.hpp"
#include "Voice/RecognisingDictation.hpp"
#include "Voice/VoiceTexts.hpp"

namespace voice_app_tests {

using namespace orvik;
using namespace sundrelane;
using orvik::test::chatWith;
using orvik::test::fail;
using orvik::test::text;
using orvik::test::waitUntil;

// The voice conversation in the running app: its turns go through the real send pipeline to a scripted
// model, which streams its answer back.
class VoiceAppTest : public test::SendingFixture {
 public:
  VoiceAppTest() {
    Services services = testServices();
    auto synthesiser = std::make_unique<test::FakeSynthesiser>();
    // Borrowed: ownership moves on with the services, so the pointer is good only as long as the
    // model made from them.
    said = synthesiser.get();
    services.synthesiser = std::move(synthesiser);
    // `recogniser` is declared further down but has its initialiser, so it is set before this body
    // runs.
    services.dictation = std::make_shared<RecognisingDictation>(recogniser, std::make_shared<test::FakeTimers>(clock));
    model = makeModel(std::move(services));
    wire();
  }

  VoiceState& voice() { return top().voice(); }
  // A turn in which `words` are heard before the user pauses.
  void say(const std::string& words) {
    ASSERT_TRUE(recogniser->deliver);
    test::hear(*recogniser, words);
    // The pause makes the dictation ask the recogniser to finish. Only the final result after that
    // completes the turn. The flag is lowered by hand so that the next turn can check it again.
    clock->advance(VoiceState::silenceToSend);
    ASSERT_TRUE(recogniser->finished);
    recogniser->finished = false;
    test::hear(*recogniser, words, true);
  }
  std::vector<std::string> spoken() const {
    std::vector<std::string> texts;
    for (const auto& line : said->log)
      if (line.starts_with("speak:")) texts.push_back(line.substr(6));
    return texts;
  }

  std::shared_ptr<test::FakeRecogniser> recogniser = std::make_shared<test::FakeRecogniser>();
  test::FakeSynthesiser* said = nullptr;
};

TEST_F(VoiceAppTest, ATurnIsSentInTheOpenChatAndItsStreamedAnswerIsReadAloud) {
  // Three pieces make two sentences: the second is spoken only once "Water them " and "daily."
  // have come together.
  script->reply = {text("Beans grow fast. "), text("Water them "), text("daily.")};
  const Conversation chat = select(chatWith({}));
  voice().startVoiceChat(false, false);
  EXPECT_EQ(model->selectedID(), chat.id);
  say("what grows fast");
  waitIdle();
  ASSERT_TRUE(waitUntil([&] { return spoken().size() == 2; }));
  EXPECT_EQ(spoken(), (std::vector<std::string>{"Beans grow fast.", "Water them daily."}));
  const Conversation now = this->chat(chat.id);
  ASSERT_EQ(now.messages.size(), 2u);
  EXPECT_EQ(now.messages[0].content, "what grows fast");
  EXPECT_EQ(now.messages[1].content, "Beans grow fast. Water them daily.");
  EXPECT_EQ(voice().voiceStatus(), VoiceTexts::speaking);
  // Listening resumes when the speech is over, not when the answer is stored, or the microphone
  // would hear the answer.
  said->finishAll();
  EXPECT_EQ(voice().voiceStatus(), VoiceTexts::listening);
  EXPECT_TRUE(voice().isDictating());
  voice().stopVoiceChat();
}

TEST_F(VoiceAppTest, AnAnswerThatFailsBeforeAnyTextEndsTheTurnInsteadOfThinkingForever) {
  script->reply = {fail(ProviderError::badStatus(500, ""))};
  select(chatWith({}));
  voice().startVoiceChat(false, false);
  say("hello");
  waitIdle();
  ASSERT_TRUE(waitUntil([&] { return voice().voiceStatus() == VoiceTexts::listening; }));
  EXPECT_TRUE(voice().voiceChatActive());
  EXPECT_TRUE(voice().isDictating());
  // Two notices are expected: the voice says that no answer came, and the failed send reports its
  // own error.
  EXPECT_EQ(model->notices().info(), std::string(VoiceTexts::noAnswer));
  EXPECT_TRUE(model->notices().error().has_value());
  voice().stopVoiceChat();
}

TEST_F(VoiceAppTest, AFreshConversationOpensANewChat) {
  const Conversation chat = select(chatWith({test::user("earlier"), test::assistant("answer")}));
  voice().startVoiceChat(true, true);
  EXPECT_NE(model->selectedID(), chat.id);
  EXPECT_TRUE(voice().voiceHeadless());
  voice().stopVoiceChat();
}

}  // namespace voice_app_tests
