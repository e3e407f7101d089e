#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Navigation/ShortcutKey.hpp"

namespace sundrelane {

// Stored shortcuts keep the Mac's virtual key codes and Carbon modifier masks; this is the one table that
// turns them into what a Linux desktop knows: X11 key symbols and modifier masks for system-wide key grabs,
// and the names shown to the user. Modifiers follow the desktop's convention: Command is Ctrl, Control is
// Meta (the Super key), Option is Alt, Shift is Shift.
namespace ShortcutKeyTable {

// Carbon modifier bits.
inline constexpr std::uint32_t commandMask = 0x100;
inline constexpr std::uint32_t shiftMask = 0x200;
inline constexpr std::uint32_t optionMask = 0x800;
inline constexpr std::uint32_t controlMask = 0x1000;

// X11 core-protocol modifier bits.
inline constexpr std::uint16_t xShiftMask = 1 << 0;
inline constexpr std::uint16_t xLockMask = 1 << 1;
inline constexpr std::uint16_t xControlMask = 1 << 2;
inline constexpr std::uint16_t xMod1Mask = 1 << 3;  // Alt
inline constexpr std::uint16_t xMod4Mask = 1 << 6;  // Super (Meta)

// The X11 key symbols that may stand for a stored key code on a PC keyboard, the one to look for first
// leading; empty when the code names no key a PC keyboard has. Letters give their lower-case symbol, the
// one a keyboard map lists first. F13 to F20 also give the symbols the usual Linux keyboard maps put on
// those keys (XF86Tools for F13, ...).
std::vector<std::uint32_t> xKeySyms(std::uint32_t keyCode);

// The user-facing name of a stored key code ("Y", "Space", "F13", "Left"), or nullopt like xKeySym().
std::optional<std::string> keyName(std::uint32_t keyCode);

// The X11 modifier mask of a Carbon mask; bits other than the four modifiers are dropped.
std::uint16_t xModifiers(std::uint32_t carbonModifiers);

// The text shown for a combination: the modifiers in the order Meta, Alt, Shift, Ctrl, then the key's name,
// joined by "+" ("Meta+Alt+Y"). Nullopt when the key code has no name.
std::optional<std::string> displayText(std::uint32_t keyCode, std::uint32_t carbonModifiers);

// The stored key code of the key that gives the X11 key symbol `keySym` (either case of a letter, and the
// stand-in symbols of F13 to F20), or nullopt for a key the table does not know.
std::optional<std::uint32_t> keyCodeOf(std::uint32_t keySym);

// The key codes of F13 to F20, the keys that may be recorded without a modifier.
inline constexpr std::uint32_t freeFunctionKeys[] = {105, 107, 113, 106, 64, 79, 80, 90};

// The shortcut a key press records: the key `keySym` with the Carbon modifiers held (other bits dropped).
// Nullopt when the key is unknown, or when none of Command, Option and Control is held and the key is not
// one of F13 to F20 (Shift alone does not count).
std::optional<ShortcutKey> recordedShortcut(std::uint32_t keySym, std::uint32_t carbonModifiers);

}  // namespace ShortcutKeyTable
}  // namespace sundrelane
