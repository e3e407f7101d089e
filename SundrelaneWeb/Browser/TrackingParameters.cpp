/*
 * Passes the address text through the Library's link cleaner and keeps the original URL when
 * nothing changed or the cleaned text does not parse.
 */
#include "Browser/TrackingParameters.hpp"

#include "Library/LinkCleaner.hpp"

namespace sundrelane::web::TrackingParameters {

Url strip(const Url& url) {
  const std::string stripped = LinkCleaner::strip(url.text());
  if (stripped == url.text()) return url;
  return Url::parse(stripped).value_or(url);
}

}  // namespace sundrelane::web::TrackingParameters
