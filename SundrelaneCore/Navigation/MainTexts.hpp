#pragma once

// The fixed words of the main window: its title, menus and commands, the sheets' titles, the
// confirmations' buttons, the rename dialog, the attachment preview and the placeholder pages. Any thread.

#include <span>

#include "Platform/Words.hpp"

namespace sundrelane::MainTexts {

// The main window's fixed words, by the keys its QML reads.
std::span<const Word> words();

}  // namespace sundrelane::MainTexts
