/*
 * Supplies the page reader's fixed words and builds its notices, dates and tag line. dateTime,
 * dateOnly and timeOfDay each have ICU create a formatter and hand it to written, which sets the
 * zone, formats the date and converts the result. updatedLine goes through dateTime. With an empty
 * locale or zone the text depends on ICU's process-wide defaults.
 */
#include "Library/ReaderTexts.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

#include "Platform/Text.hpp"

namespace sundrelane::ReaderTexts {

namespace {

// The keys are the contract with the QML: a key renamed here must be renamed there too, while the
// texts can change freely.
constexpr Word kWords[] = {
    {"noLibrary", "No Library yet"},
    {"noLibraryHint", "Add a section in Settings (Ctrl+,) → Library."},
    {"library", "Library"},
    {"backToChat", "Back to the chat"},
    {"linkedFrom", "Linked from"},
    {"history", "History"},
    {"noVersions", "No earlier versions. Every time this page changes, the previous text is kept here."},
    {"compare", "Compare"},
    {"hideChanges", "Hide changes"},
    {"restore", "Restore this version"},
    {"restoringWould", "Restoring would change the current page like this:"},
    {"showInFileManager", "Show in File Manager"},
    {"openInObsidian", "Open in Obsidian"},
    {"deletePage", "Delete Page…"},
    {"deleteTitle", "Delete this page?"},
    {"deleteConfirm", "Delete Page"},
    {"deleteMessage", "The page file is removed, but a copy stays in the page history so it can be recovered."},
    {"cancel", "Cancel"},
    {"dismiss", "Dismiss"},
    {"versions", "Stored versions"},
};

}  // namespace

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const Word> words() { return kWords; }

std::string noPageCalled(std::string_view name) {
  return "There is no page called “" + std::string(name) + "” in your Library.";
}

namespace {

// `date` written by `format` (absent: ISO 8601) in time zone `zone` (empty: the default zone).
std::string written(std::unique_ptr<icu::DateFormat> format, Date date, std::string_view zone) {
  // ICU returns null when it can't create a formatter. The fallback ignores both locale and zone.
  if (!format) return formatISO8601(date);
  // adoptTimeZone takes ownership of the new zone, so it must not be deleted here. For a name it
  // doesn't know, ICU supplies a zone that behaves like GMT.
  if (!zone.empty()) format->adoptTimeZone(icu::TimeZone::createTimeZone(Text::toUnicodeString(zone)));
  // UDate is a double counting milliseconds since 1970; any finer part of the date is cut off.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  icu::UnicodeString out;
  format->format(static_cast<UDate>(millis), out);
  return Text::fromUnicodeString(out);
}

icu::Locale localeOf(std::string_view locale) {
  // The copy supplies the terminating NUL that icu::Locale needs and a string_view doesn't
  // promise.
  return locale.empty() ? icu::Locale::getDefault() : icu::Locale(std::string(locale).c_str());
}

}  // namespace

std::string dateTime(Date date, bool seconds, std::string_view locale, std::string_view zone) {
  // ICU hands the formatter to the caller, so the unique_ptr owns it from the start. `seconds`
  // changes only the time style; the date style is medium either way.
  return written(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateTimeInstance(
                     icu::DateFormat::kMedium, seconds ? icu::DateFormat::kMedium : icu::DateFormat::kShort,
                     localeOf(locale))),
                 date, zone);
}

std::string dateOnly(Date date, std::string_view locale, std::string_view zone) {
  return written(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium,
                                                                                      localeOf(locale))),
                 date, zone);
}

std::string timeOfDay(Date date, std::string_view locale, std::string_view zone) {
  return written(std::unique_ptr<icu::DateFormat>(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium,
                                                                                      localeOf(locale))),
                 date, zone);
}

std::string updatedLine(Date updated, std::string_view locale, std::string_view zone) {
  // A PageSummary whose date was never set holds Date{}, so it gets no line instead of one showing
  // 1970.
  if (updated <= Date{}) return {};
  return "· updated " + dateTime(updated, false, locale, zone);
}

std::string tagLine(std::span<const std::string> tags) {
  std::string out;
  for (const std::string& tag : tags) {
    // Each tag adds at least its "#", so `out` is empty only before the first one: "garden" and
    // "plan" give "#garden  #plan".
    if (!out.empty()) out += "  ";
    out += "#" + tag;
  }
  return out;
}

}  // namespace sundrelane::ReaderTexts
