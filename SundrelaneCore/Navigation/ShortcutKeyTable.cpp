/*
 * Translates between stored Mac key codes, X11 key symbols and display names by scanning two small
 * constant tables. The stored code is the link between them: the main table gives each code its
 * first symbol and its name, and the second adds further symbols for some function keys. A
 * recorded key press runs the other way, from symbol to code, and then takes its display text from
 * the same table. No state changes, so calls may come in any order.
 */
#include "Navigation/ShortcutKeyTable.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace sundrelane::ShortcutKeyTable {

namespace {

// One key in its three forms; `name` views a string literal and so never dangles.
struct Entry {
  std::uint32_t keyCode;
  std::uint32_t keySym;
  std::string_view name;
};

// Mac virtual key codes (ANSI layout) beside the X11 key symbol of the key in the same place on a PC
// keyboard. The Mac's Help key sits where a PC has Insert, and the keypad's Clear has no counterpart.
// F13 to F20 come first under their own symbols; the desktop's usual keyboard maps give most of those keys
// other symbols, listed in kFunctionKeyStandIns.
constexpr std::array kEntries{
    Entry{0, 0x61, "A"},        Entry{1, 0x73, "S"},        Entry{2, 0x64, "D"},
    Entry{3, 0x66, "F"},        Entry{4, 0x68, "H"},        Entry{5, 0x67, "G"},
    Entry{6, 0x7a, "Z"},        Entry{7, 0x78, "X"},        Entry{8, 0x63, "C"},
    Entry{9, 0x76, "V"},        Entry{11, 0x62, "B"},       Entry{12, 0x71, "Q"},
    Entry{13, 0x77, "W"},       Entry{14, 0x65, "E"},       Entry{15, 0x72, "R"},
    Entry{16, 0x79, "Y"},       Entry{17, 0x74, "T"},       Entry{18, 0x31, "1"},
    Entry{19, 0x32, "2"},       Entry{20, 0x33, "3"},       Entry{21, 0x34, "4"},
    Entry{22, 0x36, "6"},       Entry{23, 0x35, "5"},       Entry{24, 0x3d, "="},
    Entry{25, 0x39, "9"},       Entry{26, 0x37, "7"},       Entry{27, 0x2d, "-"},
    Entry{28, 0x38, "8"},       Entry{29, 0x30, "0"},       Entry{30, 0x5d, "]"},
    Entry{31, 0x6f, "O"},       Entry{32, 0x75, "U"},       Entry{33, 0x5b, "["},
    Entry{34, 0x69, "I"},       Entry{35, 0x70, "P"},       Entry{36, 0xff0d, "Return"},
    Entry{37, 0x6c, "L"},       Entry{38, 0x6a, "J"},       Entry{39, 0x27, "'"},
    Entry{40, 0x6b, "K"},       Entry{41, 0x3b, ";"},       Entry{42, 0x5c, "\\"},
    Entry{43, 0x2c, ","},       Entry{44, 0x2f, "/"},       Entry{45, 0x6e, "N"},
    Entry{46, 0x6d, "M"},       Entry{47, 0x2e, "."},       Entry{48, 0xff09, "Tab"},
    Entry{49, 0x20, "Space"},   Entry{50, 0x60, "`"},       Entry{51, 0xff08, "Backspace"},
    Entry{53, 0xff1b, "Esc"},   Entry{64, 0xffce, "F17"},   Entry{65, 0xffae, "Num+."},
    Entry{67, 0xffaa, "Num+*"}, Entry{69, 0xffab, "Num++"}, Entry{75, 0xffaf, "Num+/"},
    Entry{76, 0xff8d, "Num+Enter"}, Entry{78, 0xffad, "Num+-"}, Entry{79, 0xffcf, "F18"},
    Entry{80, 0xffd0, "F19"},   Entry{81, 0xffbd, "Num+="}, Entry{82, 0xffb0, "Num+0"},
    Entry{83, 0xffb1, "Num+1"}, Entry{84, 0xffb2, "Num+2"}, Entry{85, 0xffb3, "Num+3"},
    Entry{86, 0xffb4, "Num+4"}, Entry{87, 0xffb5, "Num+5"}, Entry{88, 0xffb6, "Num+6"},
    Entry{89, 0xffb7, "Num+7"}, Entry{90, 0xffd1, "F20"},   Entry{91, 0xffb8, "Num+8"},
    Entry{92, 0xffb9, "Num+9"}, Entry{96, 0xffc2, "F5"},    Entry{97, 0xffc3, "F6"},
    Entry{98, 0xffc4, "F7"},    Entry{99, 0xffc0, "F3"},    Entry{100, 0xffc5, "F8"},
    Entry{101, 0xffc6, "F9"},   Entry{103, 0xffc8, "F11"},  Entry{105, 0xffca, "F13"},
    Entry{106, 0xffcd, "F16"},  Entry{107, 0xffcb, "F14"},  Entry{109, 0xffc7, "F10"},
    Entry{111, 0xffc9, "F12"},  Entry{113, 0xffcc, "F15"},  Entry{114, 0xff63, "Ins"},
    Entry{115, 0xff50, "Home"}, Entry{116, 0xff55, "PgUp"}, Entry{117, 0xffff, "Del"},
    Entry{118, 0xffc1, "F4"},   Entry{119, 0xff57, "End"},  Entry{120, 0xffbf, "F2"},
    Entry{121, 0xff56, "PgDown"}, Entry{122, 0xffbe, "F1"}, Entry{123, 0xff51, "Left"},
    Entry{124, 0xff53, "Right"}, Entry{125, 0xff54, "Down"}, Entry{126, 0xff52, "Up"},
};

// The symbols that the usual Linux keyboard maps give the keys F13 to F18 and F20.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 7> kFunctionKeyStandIns{{
    {105, 0x1008ff81},  // F13: XF86Tools
    {107, 0x1008ff45},  // F14: XF86Launch5
    {113, 0x1008ff46},  // F15: XF86Launch6
    {106, 0x1008ff47},  // F16: XF86Launch7
    {64, 0x1008ff48},   // F17: XF86Launch8
    {79, 0x1008ff49},   // F18: XF86Launch9
    {90, 0x1008ffb2},   // F20: XF86AudioMicMute
}};

// Returns a pointer into the constant table, valid for the whole run, or null for a code without
// an entry, such as 10. The scan is linear, so entries need no sorting, but a repeated code would
// hide the later entry.
const Entry* find(std::uint32_t keyCode) {
  const auto* found = std::find_if(kEntries.begin(), kEntries.end(),
                                   [keyCode](const Entry& entry) { return entry.keyCode == keyCode; });
  return found == kEntries.end() ? nullptr : found;
}

}  // namespace

std::vector<std::uint32_t> xKeySyms(std::uint32_t keyCode) {
  const Entry* entry = find(keyCode);
  if (entry == nullptr) return {};
  std::vector<std::uint32_t> symbols{entry->keySym};
  for (const auto& [code, symbol] : kFunctionKeyStandIns) {
    if (code == keyCode) symbols.push_back(symbol);
  }
  return symbols;
}

std::optional<std::string> keyName(std::uint32_t keyCode) {
  const Entry* entry = find(keyCode);
  if (entry == nullptr) return std::nullopt;
  return std::string(entry->name);
}

// Each bit is tested and mapped separately because the two masks order their bits differently.
// Command with Shift, 0x300, becomes 0x04 | 0x01 = 0x05.
std::uint16_t xModifiers(std::uint32_t carbonModifiers) {
  std::uint16_t result = 0;
  if ((carbonModifiers & commandMask) != 0) result |= xControlMask;
  if ((carbonModifiers & shiftMask) != 0) result |= xShiftMask;
  if ((carbonModifiers & optionMask) != 0) result |= xMod1Mask;
  if ((carbonModifiers & controlMask) != 0) result |= xMod4Mask;
  return result;
}

// The name is looked up first, so an unknown key gives nullopt whatever modifiers are held. Code
// 40 with 0x300 gives "Shift+Ctrl+K". The result is for display and cannot be split at "+", since
// names such as "Num++" contain it.
std::optional<std::string> displayText(std::uint32_t keyCode, std::uint32_t carbonModifiers) {
  auto name = keyName(keyCode);
  if (!name) return std::nullopt;
  std::string text;
  // The order of this list is the order of the labels in the text, not the order of the mask bits.
  for (const auto& [mask, label] : {std::pair{controlMask, "Meta+"}, std::pair{optionMask, "Alt+"},
                                    std::pair{shiftMask, "Shift+"}, std::pair{commandMask, "Ctrl+"}}) {
    if ((carbonModifiers & mask) != 0) text += label;
  }
  return text + *name;
}

// Reverses xKeySyms: each symbol it returns for a code leads back to that code. "Y" (0x59) becomes
// 0x79 and gives 16. Only letters are folded, so 0x21 ("!") matches no entry and gives nullopt.
std::optional<std::uint32_t> keyCodeOf(std::uint32_t keySym) {
  // Upper-case Latin letters share their key with the lower-case symbol the table lists.
  if (keySym >= 'A' && keySym <= 'Z') keySym += 'a' - 'A';
  for (const Entry& entry : kEntries)
    if (entry.keySym == keySym) return entry.keyCode;
  for (const auto& [keyCode, standIn] : kFunctionKeyStandIns)
    if (standIn == keySym) return keyCode;
  return std::nullopt;
}

std::optional<ShortcutKey> recordedShortcut(std::uint32_t keySym, std::uint32_t carbonModifiers) {
  // Other bits are dropped before storing, since ShortcutKey compares `modifiers` exactly: 0x10100
  // and 0x100 must record the same shortcut.
  const std::uint32_t modifiers = carbonModifiers & (commandMask | shiftMask | optionMask | controlMask);
  const auto keyCode = keyCodeOf(keySym);
  if (!keyCode) return std::nullopt;
  // Shift is left out on purpose: with it, Shift+A would pass and a system-wide hot key would
  // claim an ordinary capital letter.
  const bool held = (modifiers & (commandMask | optionMask | controlMask)) != 0;
  const bool free = std::find(std::begin(freeFunctionKeys), std::end(freeFunctionKeys), *keyCode) !=
                    std::end(freeFunctionKeys);
  if (!held && !free) return std::nullopt;
  // A code from keyCodeOf has an entry and therefore a name; the test below guards the dereference
  // should the tables ever drift apart.
  auto display = displayText(*keyCode, modifiers);
  if (!display) return std::nullopt;
  return ShortcutKey{*keyCode, modifiers, std::move(*display)};
}

}  // namespace sundrelane::ShortcutKeyTable
