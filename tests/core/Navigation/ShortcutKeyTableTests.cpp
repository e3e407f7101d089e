/*
 * Checks the table that ties stored key codes and modifier masks to X key symbols, X modifiers and
 * readable names. xKeySyms, keyName and displayText start from a key code, while recordedShortcut
 * goes the other way, from a pressed symbol to the ShortcutKey to store. The way back works only
 * if no two codes share a symbol, which one test checks over the whole table.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Navigation/ShortcutKeyTable.hpp"

namespace shortcut_key_table_tests {

using namespace sundrelane;
namespace T = ShortcutKeyTable;

namespace {

TEST(ShortcutKeyTable, TranslatesKeysToTheSymbolAndNameOfThePcKeyInTheSamePlace) {
  struct Case {
    std::uint32_t keyCode;
    std::uint32_t keySym;
    const char* name;
  };
  for (const Case& c : {Case{16, 0x79, "Y"}, Case{0, 0x61, "A"}, Case{29, 0x30, "0"}, Case{49, 0x20, "Space"},
                        Case{36, 0xff0d, "Return"}, Case{48, 0xff09, "Tab"}, Case{53, 0xff1b, "Esc"},
                        Case{105, 0xffca, "F13"}, Case{107, 0xffcb, "F14"}, Case{113, 0xffcc, "F15"},
                        Case{106, 0xffcd, "F16"}, Case{64, 0xffce, "F17"}, Case{79, 0xffcf, "F18"},
                        Case{80, 0xffd0, "F19"}, Case{90, 0xffd1, "F20"}, Case{122, 0xffbe, "F1"},
                        Case{111, 0xffc9, "F12"}, Case{126, 0xff52, "Up"}, Case{114, 0xff63, "Ins"},
                        Case{51, 0xff08, "Backspace"}, Case{117, 0xffff, "Del"}, Case{76, 0xff8d, "Num+Enter"}}) {
    SCOPED_TRACE(c.name);
    // An ASSERT, because front on an empty vector is undefined. A failure ends the whole test, so
    // the keys after it are not tried.
    ASSERT_FALSE(T::xKeySyms(c.keyCode).empty());
    EXPECT_EQ(T::xKeySyms(c.keyCode).front(), c.keySym);
    EXPECT_EQ(T::keyName(c.keyCode), c.name);
  }
}

TEST(ShortcutKeyTable, KnowsNoKeyForCodesThatNameNoPcKey) {
  // Includes gaps between known codes and the largest 32-bit value, so a lookup can't take the
  // code as an index without checking its range. A modifier doesn't help: displayText gives
  // nullopt, not a text made of modifiers alone.
  for (std::uint32_t code : {10u, 52u, 71u, 127u, 0xffffffffu}) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(T::xKeySyms(code).empty());
    EXPECT_EQ(T::keyName(code), std::nullopt);
    EXPECT_EQ(T::displayText(code, 0x1800), std::nullopt);
  }
}

// The order of the list matters, since the first symbol is the key's main one. The second is
// another symbol the same key may send, and recordedShortcut accepts such a symbol for F15 below.
TEST(ShortcutKeyTable, GivesTheHighFunctionKeysTheSymbolsOfLinuxKeyboardMapsAsWell) {
  EXPECT_EQ(T::xKeySyms(105), (std::vector<std::uint32_t>{0xffca, 0x1008ff81}));  // F13, XF86Tools
  EXPECT_EQ(T::xKeySyms(79), (std::vector<std::uint32_t>{0xffcf, 0x1008ff49}));   // F18, XF86Launch9
  EXPECT_EQ(T::xKeySyms(80), (std::vector<std::uint32_t>{0xffd0}));               // F19 has no other
  EXPECT_EQ(T::xKeySyms(16), (std::vector<std::uint32_t>{0x79}));
}

TEST(ShortcutKeyTable, GivesEveryKeyCodeItsOwnSymbolsAndName) {
  std::set<std::uint32_t> symbols;
  std::set<std::string> names;
  int keys = 0;
  for (std::uint32_t code = 0; code < 128; ++code) {
    const auto found = T::xKeySyms(code);
    if (found.empty()) continue;
    ++keys;
    // insert reports false for a symbol that is already in the set, so this fails when two codes
    // share a symbol or one code lists it twice.
    for (const std::uint32_t symbol : found) EXPECT_TRUE(symbols.insert(symbol).second) << "key code " << code;
    // The name is dereferenced unchecked, so every code that has symbols must also have a name.
    EXPECT_TRUE(names.insert(*T::keyName(code)).second) << "key code " << code;
  }
  // Adding a key to the table or taking one out changes this count.
  EXPECT_EQ(keys, 99);
}

TEST(ShortcutKeyTable, MapsModifiersAsTheDesktopNamesThem) {
  EXPECT_EQ(T::xModifiers(0), 0);
  // The modifiers change places rather than keep their names: command becomes Control, and control
  // becomes Mod4, which displayText calls Meta.
  EXPECT_EQ(T::xModifiers(T::commandMask), T::xControlMask);
  EXPECT_EQ(T::xModifiers(T::shiftMask), T::xShiftMask);
  EXPECT_EQ(T::xModifiers(T::optionMask), T::xMod1Mask);
  EXPECT_EQ(T::xModifiers(T::controlMask), T::xMod4Mask);
  // 0x1b00 is the four masks added up: 0x100 command, 0x200 shift, 0x800 option and 0x1000
  // control. The bits 0x10000 and 0x1 belong to none of them and are ignored.
  EXPECT_EQ(T::xModifiers(0x1b00 | 0x10000 | 0x1), T::xControlMask | T::xShiftMask | T::xMod1Mask | T::xMod4Mask);
}

TEST(ShortcutKeyTable, TurnsTheSeededShortcutIntoSuperAltY) {
  EXPECT_EQ(T::xKeySyms(16), (std::vector<std::uint32_t>{0x79}));
  EXPECT_EQ(T::xModifiers(0x1800), T::xMod4Mask | T::xMod1Mask);
  EXPECT_EQ(T::displayText(16, 0x1800), "Meta+Alt+Y");
}

// The order is Meta, Alt, Shift, Ctrl, then the key, so one shortcut has one text. 0x300 is shift
// and command and gives "Shift+Ctrl+A".
TEST(ShortcutKeyTable, NamesModifiersInOneOrderWhateverTheMask) {
  EXPECT_EQ(T::displayText(0, 0x300), "Shift+Ctrl+A");
  EXPECT_EQ(T::displayText(49, 0x1800), "Meta+Alt+Space");
  EXPECT_EQ(T::displayText(1, 0x1100), "Meta+Ctrl+S");
  EXPECT_EQ(T::displayText(105, 0), "F13");
  EXPECT_EQ(T::displayText(16, 0x1b00), "Meta+Alt+Shift+Ctrl+Y");
}

}  // namespace

namespace {

TEST(ShortcutKeyTable, RecordsAKeyPressOnlyWithAModifierOrAsAFreeFunctionKey) {
  struct Case {
    const char* name;
    std::uint32_t keySym;
    std::uint32_t modifiers;
    std::optional<ShortcutKey> expected;
  };
  // Shift alone is not enough of a modifier, and of the function keys tried alone F15 is accepted
  // but F1 is not. An upper-case symbol counts as its lower-case key: 0x4b with shift and command
  // is stored as key code 40 with modifiers 0x300. Bits outside the four masks are dropped, so
  // 0x500 is stored as 0x100.
  const Case cases[] = {
      {"F15 alone", 0xffcc, 0, ShortcutKey{113, 0, "F15"}},
      {"F15 under its usual stand-in symbol", 0x1008ff46, 0, ShortcutKey{113, 0, "F15"}},
      {"K alone", 0x6b, 0, std::nullopt},
      {"Shift+K", 0x4b, T::shiftMask, std::nullopt},
      {"F1 alone", 0xffbe, 0, std::nullopt},
      {"Meta+Alt+Y", 0x79, T::controlMask | T::optionMask, ShortcutKey{16, 0x1800, "Meta+Alt+Y"}},
      {"Shift+Ctrl+K from the upper-case symbol", 0x4b, T::shiftMask | T::commandMask,
       ShortcutKey{40, 0x300, "Shift+Ctrl+K"}},
      {"Caps Lock and other bits are dropped", 0x6b, T::commandMask | 0x400, ShortcutKey{40, 0x100, "Ctrl+K"}},
      {"an unknown key", 0x12345, T::commandMask, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(T::recordedShortcut(c.keySym, c.modifiers), c.expected);
  }
}

}  // namespace

}  // namespace shortcut_key_table_tests
