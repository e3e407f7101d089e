#pragma once

#include <string>

namespace sundrelane::web::AdLeftovers {

// The page script that hides boxes whose whole text is an advertisement label ("Advertisement",
// "Sponsored", ...), left standing after blocking took the advertisement out: once when it starts, and
// again 300 ms after the page changes. Self-contained; defines nothing global. Any thread.
std::string script();

}  // namespace sundrelane::web::AdLeftovers
