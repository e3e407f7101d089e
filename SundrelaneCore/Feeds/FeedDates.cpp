/*
 * Reads a date by trying strict readers in turn until one accepts the whole text: ISO 8601 in
 * whole seconds, the same with a fraction, then ICU patterns in the order of their table. A Reader
 * builds the ICU formats once and reuses them for each call. The free parse function builds and
 * discards a whole Reader per date, so a loop over many dates should keep one.
 */
#include "Feeds/FeedDates.hpp"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Text.hpp"

namespace sundrelane::FeedDates {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The internet date-time with a fraction of a second: the text without its fraction goes through the strict
// reader of whole seconds, and the fraction (kept to the microsecond) is added back.
std::optional<Date> parseInternetDateWithFraction(std::string_view text) {
  constexpr std::size_t dot = 19;  // "YYYY-MM-DDTHH:MM:SS" comes first
  // The size test comes first so that both index reads stay in range; at least one digit must
  // follow the dot.
  if (text.size() <= dot + 1 || text[dot] != '.' || !isDigit(text[dot + 1])) return std::nullopt;
  std::size_t end = dot + 1;
  while (end < text.size() && isDigit(text[end])) ++end;
  // "2025-12-15T08:30:00.25Z" becomes "2025-12-15T08:30:00Z", the zone kept, and 250000
  // microseconds are added afterwards.
  std::string whole(text.substr(0, dot));
  whole += text.substr(end);
  const auto seconds = parseISO8601(whole);
  if (!seconds) return std::nullopt;
  std::int64_t micros = 0;
  // Runs exactly six places: missing digits count as 0 and further ones are cut, not rounded, so
  // ".1234567" gives 123456.
  for (std::size_t i = dot + 1, place = 0; place < 6; ++place, ++i) micros = micros * 10 + (i < end ? text[i] - '0' : 0);
  return *seconds + std::chrono::microseconds(micros);
}

constexpr std::array<const char16_t*, 6> patternTexts{
    u"EEE, dd MMM yyyy HH:mm:ss zzz",  u"EEE, dd MMM yyyy HH:mm zzz",     u"dd MMM yyyy HH:mm:ss zzz",
    u"yyyy-MM-dd'T'HH:mm:ssZZZZZ",     u"yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ", u"yyyy-MM-dd",
};

}  // namespace

// Defined here so that the header needs no ICU types; the destructor is defined below it because
// unique_ptr must see the complete type to delete it.
struct Reader::Formats {
  std::vector<std::unique_ptr<icu::SimpleDateFormat>> list;
};

Reader::Reader() : formats_(std::make_unique<Formats>()) {
  const icu::Locale posix("en_US_POSIX");
  for (const char16_t* pattern : patternTexts) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), posix, status);
    if (U_FAILURE(status)) throw std::runtime_error("the date library could not make a date format");
    // A lenient format would roll 31 February over into March instead of refusing it.
    format->setLenient(false);
    formats_->list.push_back(std::move(format));
  }
}

Reader::~Reader() = default;

std::optional<Date> Reader::parse(std::string_view raw) const {
  const std::string text = Text::trimWhitespaceAndNewlines(raw);
  if (text.empty()) return std::nullopt;
  if (const auto date = parseISO8601(text)) return date;
  if (const auto date = parseInternetDateWithFraction(text)) return date;
  const icu::UnicodeString unicode = Text::toUnicodeString(text);
  for (const auto& format : formats_->list) {
    icu::ParsePosition position(0);
    const UDate millis = format->parse(unicode, position);
    // ICU may stop early and still succeed: "2025-12-15 noon" fits "yyyy-MM-dd" for its first 10
    // characters. Such a partial match is passed over.
    if (position.getErrorIndex() >= 0 || position.getIndex() != unicode.length()) continue;
    // UDate is a double of milliseconds since 1970, hence the factor of 1000 to microseconds.
    return Date(std::chrono::microseconds(std::llround(millis * 1000.0)));
  }
  return std::nullopt;
}

std::optional<Date> parse(std::string_view text) { return Reader().parse(text); }

}  // namespace sundrelane::FeedDates
