#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "HotKeys/GlobalHotkey.hpp"
#include "OtherClient.hpp"

using orvik::GlobalHotkey;
using orvik::test::OtherClient;
using sundrelane::ShortcutKey;

namespace {

const ShortcutKey kSeeded{16, 0x1800, "Meta+Alt+Y"};
const ShortcutKey kF13{105, 0, "F13"};
// What the F13 key gives on the usual Linux keyboard map.
const char* const kF13Key = "XF86Tools";

// Types `keys` (xdotool's names, "super+alt+y") as a keyboard would, through the XTEST extension.
void type(const char* keys) { ASSERT_EQ(QProcess::execute("xdotool", {"key", keys}), 0) << keys; }

class GlobalHotkeyTest : public testing::Test {
 protected:
  void SetUp() override {
    hotKeys.onPress = [this](std::uint32_t id) { presses.push_back(id); };
  }
  void TearDown() override {
    hotKeys.registerKey(std::nullopt, GlobalHotkey::mainId);
    hotKeys.registerKey(std::nullopt, GlobalHotkey::voiceId);
    hotKeys.onPress = nullptr;
  }

  // Waits until `count` presses have arrived. X delivers events in order, so once a later key's press
  // is in, an earlier key that was not reported never will be.
  bool waitForPresses(std::size_t count) {
    return QTest::qWaitFor([&] { return presses.size() >= count; }, 10000);
  }

  GlobalHotkey& hotKeys = GlobalHotkey::shared();
  std::vector<std::uint32_t> presses;
};

TEST_F(GlobalHotkeyTest, ReportsPressesOfTheSeededShortcutWhateverTheLocks) {
  ASSERT_EQ(hotKeys.registerKey(kSeeded, GlobalHotkey::mainId), std::nullopt);
  EXPECT_TRUE(hotKeys.isRegistered(GlobalHotkey::mainId));

  type("y");
  type("alt+y");
  type("super+alt+y");
  ASSERT_TRUE(waitForPresses(1));
  for (const char* lock : {"Num_Lock", "Caps_Lock"}) {
    type(lock);
    type("super+alt+y");
    type(lock);
  }
  ASSERT_TRUE(waitForPresses(3));
  EXPECT_EQ(presses, (std::vector<std::uint32_t>{1, 1, 1}));
}

TEST_F(GlobalHotkeyTest, CountsAHeldShortcutAsOnePress) {
  ASSERT_EQ(hotKeys.registerKey(kSeeded, GlobalHotkey::mainId), std::nullopt);
  // Held past the server's repeat delay, the key repeats.
  const char* hold = "xdotool keydown super+alt+y && sleep 1.2 && xdotool keyup super+alt+y";
  ASSERT_EQ(QProcess::execute("sh", {"-c", hold}), 0);
  type("super+alt+y");
  ASSERT_TRUE(waitForPresses(2));
  EXPECT_EQ(presses, (std::vector<std::uint32_t>{1, 1}));
}

TEST_F(GlobalHotkeyTest, KeepsOnlyTheLastShortcutOfAnIdAndTheOtherIdApart) {
  ASSERT_EQ(hotKeys.registerKey(kSeeded, GlobalHotkey::mainId), std::nullopt);
  ASSERT_EQ(hotKeys.registerKey(kF13, GlobalHotkey::mainId), std::nullopt);
  ASSERT_EQ(hotKeys.registerKey(kSeeded, GlobalHotkey::voiceId), std::nullopt);

  type("super+alt+y");
  type(kF13Key);
  ASSERT_TRUE(waitForPresses(2));
  EXPECT_EQ(presses, (std::vector<std::uint32_t>{2, 1}));

  // The combination one id holds cannot be given to the other as well.
  EXPECT_EQ(hotKeys.registerKey(kF13, GlobalHotkey::voiceId),
            "F13 is already Orvik's other global shortcut. Choose another one.");
  EXPECT_FALSE(hotKeys.isRegistered(GlobalHotkey::voiceId));
  EXPECT_EQ(hotKeys.registerKey(std::nullopt, GlobalHotkey::voiceId), std::nullopt);
  type("super+alt+y");
  type(kF13Key);
  ASSERT_TRUE(waitForPresses(3));
  EXPECT_EQ(presses, (std::vector<std::uint32_t>{2, 1, 1}));
}

TEST_F(GlobalHotkeyTest, ReportsACombinationAnotherProgramHoldsAndLeavesNothingOfItGrabbed) {
  {
    OtherClient other;
    ASSERT_TRUE(other.grabSuperAltY());
    EXPECT_EQ(hotKeys.registerKey(kSeeded, GlobalHotkey::mainId),
              "Meta+Alt+Y is already used by another program. Choose another shortcut.");
    EXPECT_FALSE(hotKeys.isRegistered(GlobalHotkey::mainId));
  }
  // The other program has let go. The lock variants, which it never held, must not have stayed grabbed.
  ASSERT_EQ(hotKeys.registerKey(kF13, GlobalHotkey::voiceId), std::nullopt);
  type("Caps_Lock");
  type("super+alt+y");
  type("Caps_Lock");
  type(kF13Key);
  ASSERT_TRUE(waitForPresses(1));
  EXPECT_EQ(presses, (std::vector<std::uint32_t>{2}));

  ASSERT_EQ(hotKeys.registerKey(kSeeded, GlobalHotkey::mainId), std::nullopt);
  type("super+alt+y");
  ASSERT_TRUE(waitForPresses(2));
  EXPECT_EQ(presses, (std::vector<std::uint32_t>{2, 1}));
}

TEST_F(GlobalHotkeyTest, RefusesAKeyThatIsNotOnThisKeyboard) {
  EXPECT_EQ(hotKeys.registerKey(ShortcutKey{71, 0x1800, "⌃⌥⌧"}, GlobalHotkey::mainId),
            "⌃⌥⌧ cannot be a global shortcut: its key is not on this keyboard.");
  EXPECT_FALSE(hotKeys.isRegistered(GlobalHotkey::mainId));
}

}  // namespace
