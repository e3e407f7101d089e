#pragma once

#include <span>
#include <string_view>

#include "Platform/Words.hpp"

// The fixed words of the to-do panel, the review sheets of proposed to-dos and dates, the event sheet and
// its date and time picker, the calendar panel and the full calendar. Pure; any thread.
namespace sundrelane::CalendarSheetTexts {

// The words by the keys their QML reads; "%1" stands for a count, a title or a name.
std::span<const Word> words();

// The text of `key`, or "" for a key the table lacks.
std::string_view word(std::string_view key) noexcept;

}  // namespace sundrelane::CalendarSheetTexts
