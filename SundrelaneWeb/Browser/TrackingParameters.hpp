#pragma once

#include "Browser/Url.hpp"

namespace sundrelane::web::TrackingParameters {

// `url` without its tracking query items, by the same rule as links everywhere else in the app (the
// Library's link cleaning): other items keep their order and text, and when none is left the "?" goes
// too. A URL without tracking items comes back as it was. Any thread; throws only std::bad_alloc.
Url strip(const Url& url);

}  // namespace sundrelane::web::TrackingParameters
