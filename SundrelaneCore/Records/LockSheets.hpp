#pragma once

// What the lock screens show and when their buttons may act: the lock-chat, remove-lock and reveal sheets
// and the locked chat's page. Pure functions; any thread. Never throw but std::bad_alloc.

#include <span>
#include <string_view>

#include "Platform/Words.hpp"

namespace sundrelane::LockSheets {

// The lock screens' fixed words, by the keys their QML reads (their Cancel is the review sheet's).
std::span<const ::sundrelane::Word> words();

// Whether the lock form shows that the second password differs from the first: only once the second has
// text, and comparing canonical forms, so a letter with a combining accent equals the precomposed one.
bool mismatch(std::string_view password, std::string_view again);

// Whether the lock form's two passwords may be used: they agree (as mismatch compares, an empty second
// never agreeing with a non-empty first) and the first has no ChatLock::passwordProblem.
bool acceptable(std::string_view password, std::string_view again);

// The line under "Also hide it from the chat list", for the box ticked or not.
std::string_view hidingNote(bool hide) noexcept;

}  // namespace sundrelane::LockSheets
