#pragma once

#include <optional>
#include <string>

#include "Browser/Url.hpp"

namespace sundrelane::web::AddressHover {

// The address field's help text for the page shown: the page's address, and for http and https a second
// line telling whether the connection to its host is encrypted; a prompt to type when no page is open.
// Any thread; throws only std::bad_alloc.
std::string text(const std::optional<Url>& page);

}  // namespace sundrelane::web::AddressHover
