/*
 * Mounts a ChatStrips item in the test window and checks which of its strips show as the chats and
 * the voice state change. SetUp mounts it anew for each test; the test then changes the model or
 * voice state, or clicks a child found by name, and reads the outcome back from visibility and
 * text.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "MainWindowFixture.hpp"

namespace chat_strips_tests {

using namespace orvik;
using namespace sundrelane;
using orvik::test::MainWindowTest;

namespace {

class ChatStripsTest : public MainWindowTest {
 protected:
  QQuickItem* strips = nullptr;

  void SetUp() override {
    MainWindowTest::SetUp();
    strips = mount("ChatStrips {}", QRectF(0, 0, 900, 0));
    ASSERT_NE(strips, nullptr);
  }
  QQuickItem* at(const char* name) const { return qobject_cast<QQuickItem*>(findIn(strips, name)); }
  // isVisible is false as well when a parent item is hidden, so a row inside a hidden strip counts
  // as not shown.
  bool shown(const char* name) const { return at(name) != nullptr && at(name)->isVisible(); }
  void click(const char* name) const { QTest::mouseClick(window, Qt::LeftButton, {}, centre(at(name))); }
};

TEST_F(ChatStripsTest, TheLibraryTipHidesForItsModeInEveryChatAndPrivateStillShows) {
  EXPECT_FALSE(shown("modeStrip"));
  Conversation first = Conversation::started(false, false);
  first.wikiMode = WikiMode::automatic;
  Conversation second = Conversation::started(false, false);
  second.wikiMode = WikiMode::automatic;
  second.sensitivity = Sensitivity::sensitive;
  model->chats().setConversations({first, second});
  model->setSelectedID(first.id);
  ASSERT_TRUE(shown("modeStrip"));
  EXPECT_TRUE(shown("tipRow"));
  EXPECT_FALSE(shown("privateRow"));
  click("hideTip");
  EXPECT_TRUE(model->dismissedTips().contains("wikimode-Auto"));
  EXPECT_FALSE(shown("modeStrip"));

  // The dismissal is kept by mode, not by chat: this Auto chat shows no tip either, and its strip
  // is up for the private row.
  model->setSelectedID(second.id);
  EXPECT_TRUE(shown("modeStrip"));
  EXPECT_TRUE(shown("privateRow"));
  EXPECT_FALSE(shown("tipRow"));
  // Dismissing the Auto tip leaves another mode's tip to be shown.
  model->chats().modifyConversations([](auto& list) { list[1].wikiMode = WikiMode::always; });
  EXPECT_TRUE(shown("tipRow"));
}

TEST_F(ChatStripsTest, TheWakeStripFollowsTheListenerAndMuteFlipsIt) {
  EXPECT_FALSE(shown("wakeStrip"));
  model->preferences().setWakeWordEnabled(true);
  ASSERT_TRUE(shown("wakeStrip"));
  EXPECT_EQ(at("wakeText")->property("text").toString(), "\u201CHey Orvik\u201D is starting\u2026");
  click("hideWake");
  EXPECT_FALSE(shown("wakeStrip"));
  // Hiding the strip while it was starting does not carry over to listening, which brings it back.
  voice().setWakeListening(true);
  ASSERT_TRUE(shown("wakeStrip"));
  EXPECT_EQ(at("wakeText")->property("text").toString(),
            "Listening for \u201CHey Orvik\u201D (on this computer only; nothing is kept)");
  EXPECT_EQ(at("wakeMute")->property("text").toString(), "Mute");
  click("wakeMute");
  EXPECT_TRUE(voice().wakeMuted());
  EXPECT_EQ(at("wakeText")->property("text").toString(), "\u201CHey Orvik\u201D is muted");
  EXPECT_EQ(at("wakeMute")->property("text").toString(), "Unmute");

  voice().setVoiceChatActive(true);
  EXPECT_FALSE(shown("wakeStrip"));
  EXPECT_TRUE(shown("voiceStrip"));
  click("voiceStop");
  EXPECT_FALSE(voice().voiceChatActive());
  EXPECT_FALSE(shown("voiceStrip"));
}

}  // namespace

}  // namespace chat_strips_tests
