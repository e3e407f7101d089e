#pragma once

#include <span>

#include "Platform/Words.hpp"

namespace sundrelane::ChatPageTexts {

// The chat page's fixed words (header, strips, composer, greeting, menus), by the keys its QML reads.
std::span<const Word> words();

}  // namespace sundrelane::ChatPageTexts
