/*
 * Converts the hide list between text box and entries, writes a ledger entry as one line of
 * history, and formats dates through ICU. `lines` and `joined` undo each other as long as no entry
 * is empty or holds a line feed. `historyLine` takes its time as ready text, so it does not depend
 * on locale or time zone. The date functions share one helper that keeps its formatters per
 * thread.
 */
#include "Settings/HideListEditor.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "Guard/PIICheck.hpp"
#include "Guard/PIIKind.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::HideListEditor {

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // With `<=`, an empty text still makes one pass, which adds nothing. "a\n\nb" gives "a" from 0
  // to 1, skips the empty line at 2, and takes "b" from 3 to 4; start then becomes 5 and the loop
  // ends.
  while (start <= text.size()) {
    // `find` gives npos, the largest size_t, when no line feed is left; `min` turns that into the
    // end of the text, so the last line needs no line feed.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string joined(const std::vector<std::string>& entries) {
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) out += '\n';
    out += entries[i];
  }
  return out;
}

namespace {

std::string_view actionText(LedgerEntry::Action action) {
  switch (action) {
    case LedgerEntry::Action::sentHidden: return "sent with items hidden";
    case LedgerEntry::Action::sentAsWritten: return "sent as written";
    case LedgerEntry::Action::cancelled: return "canceled";
  }
  return "";
}

std::string checkName(const std::string& key) {
  const auto check = piiCheckFromRawValue(key);
  // A stored key that names no known check is shown as it stands, so the entry still reads in
  // full.
  if (!check) return key;
  switch (*check) {
    case PIICheck::patterns: return "pattern check";
    case PIICheck::hideList: return "your hide list";
    case PIICheck::nameFinder: return "name finder";
    case PIICheck::addressFinder: return "address finder";
  }
  return key;
}

}  // namespace

std::string historyLine(const LedgerEntry& entry, std::string_view timeText) {
  std::string line(timeText);
  line += " · ";
  for (std::size_t i = 0; i < entry.recipients.size(); ++i) {
    if (i > 0) line += " → ";
    line += entry.recipients[i];
  }
  line += " · ";
  line += actionText(entry.action);
  line += " · found: ";
  // std::map keeps its keys in plain byte order, which is the order the line wants.
  if (entry.countsByKind.empty()) line += "nothing";
  bool first = true;
  for (const auto& [key, count] : entry.countsByKind) {
    if (!first) line += ", ";
    first = false;
    const auto kind = piiKindFromRawValue(key);
    line += std::to_string(count) + " " + (kind ? Text::lowercased(displayName(*kind)) : key);
  }
  line += " (by ";
  if (entry.countsByCheck.empty()) line += "—";
  first = true;
  for (const auto& [key, count] : entry.countsByCheck) {
    if (!first) line += ", ";
    first = false;
    line += checkName(key);
  }
  line += ")";
  return line;
}

namespace {

// `date` in the default locale and time zone with the ICU styles `day` and `time`.
std::string localFormatted(Date date, icu::DateFormat::EStyle day, icu::DateFormat::EStyle time) {
  // Making a formatter reads locale data and costs many times a formatting (a list of thousands of notes
  // formats a date for each): each thread keeps one per pair of styles while the default locale and time
  // zone stay the same.
  struct Kept {
    icu::DateFormat::EStyle day;
    icu::DateFormat::EStyle time;
    std::string locale;
    std::unique_ptr<icu::DateFormat> format;
  };
  // One list per thread needs no lock. It grows by one entry per pair of styles, so a linear
  // search is enough.
  thread_local std::vector<Kept> kept;
  const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  const char* const locale = icu::Locale::getDefault().getName();
  auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.day == day && k.time == time; });
  if (found == kept.end()) found = kept.insert(kept.end(), Kept{day, time, {}, nullptr});
  // `!zone` comes before `*zone` is read. A formatter that could not be made stays null, so the
  // next call tries again.
  if (!found->format || found->locale != locale || !zone || found->format->getTimeZone() != *zone) {
    found->format.reset(icu::DateFormat::createDateTimeInstance(day, time));
    found->locale = locale;
  }
  icu::DateFormat* const format = found->format.get();
  // Without a formatter the date still shows, in ISO 8601 form.
  if (!format) return formatISO8601(date);
  // ICU's UDate counts milliseconds since the start of 1970 in UTC, held as a double, so the date
  // is brought to that unit whatever its own tick is.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  icu::UnicodeString text;
  format->format(static_cast<UDate>(ms), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string abbreviatedDateTime(Date date) {
  return localFormatted(date, icu::DateFormat::kMedium, icu::DateFormat::kShort);
}

std::string abbreviatedDate(Date date) { return localFormatted(date, icu::DateFormat::kMedium, icu::DateFormat::kNone); }

std::string longDate(Date date) { return localFormatted(date, icu::DateFormat::kLong, icu::DateFormat::kNone); }

}  // namespace sundrelane::HideListEditor
