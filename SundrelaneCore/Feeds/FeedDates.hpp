#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "Platform/Dates.hpp"

// The dates that feeds write, read in this order, the first form that reads the whole text winning:
// the internet date-time (RFC 3339: "2025-12-15T08:30:00Z", "+01:00" for a zone), the same with fractional
// seconds, then the patterns "EEE, dd MMM yyyy HH:mm:ss zzz", "EEE, dd MMM yyyy HH:mm zzz",
// "dd MMM yyyy HH:mm:ss zzz" (the RFC 822 forms), "yyyy-MM-dd'T'HH:mm:ssZZZZZ",
// "yyyy-MM-dd'T'HH:mm:ss.SSSZZZZZ" and "yyyy-MM-dd" (midnight), in English names whatever the user's
// language, a form without a zone read in the default time zone.
namespace sundrelane::FeedDates {

// Reads many dates with one set of formats, made once (one per feed that is read). One thread at a time.
class Reader {
 public:
  // Throws std::runtime_error when the date library cannot make its formats.
  Reader();
  ~Reader();
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // The moment `text` names, blanks and line breaks around it ignored; nothing for a blank text or one that
  // no form reads.
  std::optional<Date> parse(std::string_view text) const;

 private:
  struct Formats;
  std::unique_ptr<Formats> formats_;
};

// One date, with a Reader of its own.
std::optional<Date> parse(std::string_view text);

}  // namespace sundrelane::FeedDates
