#pragma once

#include <span>

#include "Platform/Words.hpp"

// The fixed words of the to-do panel, the review sheets of proposed to-dos and dates, the event sheet and
// its date and time picker. Pure; any thread.
namespace sundrelane::CalendarSheetTexts {

// The words by the keys their QML reads; "%1" stands for a count, a title or a name.
std::span<const Word> words();

}  // namespace sundrelane::CalendarSheetTexts
