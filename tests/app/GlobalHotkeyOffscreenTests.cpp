#include <gtest/gtest.h>

#include "HotKeys/GlobalHotkey.hpp"

namespace global_hotkey_offscreen_tests {

using orvik::GlobalHotkey;

namespace {

// Without X11 (here the offscreen platform, on a desktop a Wayland session) nothing can be grabbed.
TEST(GlobalHotkeyWithoutX11, SaysGlobalShortcutsNeedAnX11Session) {
  auto& hotKeys = GlobalHotkey::shared();
  EXPECT_EQ(hotKeys.registerKey(sundrelane::ShortcutKey{16, 0x1800, "Meta+Alt+Y"}, GlobalHotkey::mainId),
            "Global shortcuts need an X11 session. Log in with an X11 session to use them.");
  EXPECT_FALSE(hotKeys.isRegistered(GlobalHotkey::mainId));
  EXPECT_EQ(hotKeys.registerKey(std::nullopt, GlobalHotkey::mainId), std::nullopt);
}

}  // namespace

}  // namespace global_hotkey_offscreen_tests
