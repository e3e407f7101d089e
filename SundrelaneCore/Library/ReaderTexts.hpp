#pragma once

// The words and worked-out sentences of the Library's page reader and of opening pages from links.
// Pure functions; any thread. Never throw but std::bad_alloc.

#include <span>
#include <string>
#include <string_view>

#include "Platform/Dates.hpp"
#include "Platform/Words.hpp"

namespace sundrelane::ReaderTexts {

// The reader's fixed words, by the keys its QML reads.
std::span<const Word> words();

// The notice of a page link that names nothing: "There is no page called “<name>” in your Library.",
// with the name exactly as the link holds it.
std::string noPageCalled(std::string_view name);

// The outcomes of the reader's operations.
inline constexpr std::string_view restoredNotice =
    "Restored the earlier version. The text you replaced is still in the page history.";
inline constexpr std::string_view deletedNotice =
    "Deleted the page. Its text is kept in the page history, so it can be recovered.";
inline constexpr std::string_view restoreFailedPrefix = "Couldn’t restore that version: ";
inline constexpr std::string_view deleteFailedPrefix = "Couldn’t delete the page: ";
inline constexpr std::string_view obsidianMissing =
    "Obsidian isn’t installed on this computer. Your Library is plain Markdown files, so any editor can open "
    "them; “Show in File Manager” shows where they are.";
inline constexpr std::string_view obsidianNoLink = "Orvik couldn’t make a link to this page for Obsidian.";
inline constexpr std::string_view obsidianAsked =
    "Asked Obsidian to open this page. The first time, Obsidian may not know this folder yet: in its window "
    "click “Open” next to “Open folder as vault”, then choose your Library folder. After that, this button "
    "works.";
inline constexpr std::string_view obsidianRefused =
    "Obsidian didn’t accept the request. Open Obsidian, click “Open” next to “Open folder as vault”, and "
    "choose your Library folder.";

// A date in the ICU medium date style of `locale` (empty: the default locale) in time zone `zone` (an
// Olson name; empty: the default zone), with the short time style (hours and minutes) or, with
// `seconds`, the medium one. Used for a page's last update and a stored version's date.
std::string dateTime(Date date, bool seconds, std::string_view locale = {}, std::string_view zone = {});
// The same date style with no time of day ("Mar 14, 2026"); the Library home's recently changed pages.
std::string dateOnly(Date date, std::string_view locale = {}, std::string_view zone = {});
// The time of day alone in the medium time style (hours, minutes and seconds), no date.
std::string timeOfDay(Date date, std::string_view locale = {}, std::string_view zone = {});

// The header's "· updated <date>" (minutes), or empty for a date not after the 1970 epoch (a page
// without front matter).
std::string updatedLine(Date updated, std::string_view locale = {}, std::string_view zone = {});

// The tags line: each tag after "#", joined by two spaces; empty without tags.
std::string tagLine(std::span<const std::string> tags);

}  // namespace sundrelane::ReaderTexts
