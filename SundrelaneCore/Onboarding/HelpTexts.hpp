#pragma once

// The fixed words of the help surfaces: the setup checklist, the help sheet and the keyboard-shortcut sheet.
// Any thread.

#include <span>

#include "Platform/Words.hpp"

namespace sundrelane::HelpTexts {

// The help surfaces' fixed words, by the keys their QML reads.
std::span<const Word> words();

}  // namespace sundrelane::HelpTexts
