#pragma once

// The fixed words the shared controls and the theme's art show themselves: the application's name of the
// wordmark, a sheet's Close button, the lines of the terminal art. Any thread.

#include <span>

#include "Platform/Words.hpp"

namespace sundrelane::CommonTexts {

// The shared controls' fixed words, by the keys their QML reads.
std::span<const Word> words();

}  // namespace sundrelane::CommonTexts
