#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Guard/LedgerEntry.hpp"
#include "Platform/Dates.hpp"

namespace sundrelane {

// The rules behind the hide-list editor of the privacy settings: how its text boxes become list entries
// and how a send-ledger entry reads as one line of the send history.
namespace HideListEditor {

// How many of the newest send-history entries the editor lists.
inline constexpr std::size_t historyLines = 12;

// `text` cut at every line feed, empty lines dropped; each line kept exactly as typed (no trimming, no
// removal of repeats, order kept). Pure.
std::vector<std::string> lines(std::string_view text);

// `entries` joined with a line feed between them: the text box form of a list. Pure.
std::string joined(const std::vector<std::string>& entries);

// The one-line text of a ledger entry, starting with `timeText` (the entry's time as the user reads it):
// "<time> · <recipients joined by " → "> · <action> · found: <counts by kind> (by <checks>)". Kinds are
// ordered by raw name, each "<count> <display name in lower case>" (the raw key when it names no kind), or
// "nothing"; checks are ordered by raw name and named ("pattern check", "your hide list", "name finder",
// "address finder", or the raw key), or "—" when there are none. Pure.
std::string historyLine(const LedgerEntry& entry, std::string_view timeText);

// `date` as an abbreviated date followed by a short time ("Dec 14, 2026, 4:05 AM"), in the default locale
// and time zone. Reads the process's ICU defaults; any thread.
std::string abbreviatedDateTime(Date date);
// The same without the time ("Dec 14, 2026"), and the long date without the time ("December 14, 2026").
std::string abbreviatedDate(Date date);
std::string longDate(Date date);

}  // namespace HideListEditor

}  // namespace sundrelane
