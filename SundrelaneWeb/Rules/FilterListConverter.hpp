#pragma once

#include <string>
#include <vector>

#include "Rules/ContentRule.hpp"

namespace sundrelane::web::FilterListConverter {

// The rule list as the JSON text the content-rule store compiles: one compact UTF-8 array of the rules in
// order (order matters: an "ignore-previous-rules" rule lifts only the rules before it). "[]", a list that
// matches nothing, when a rule holds text that is not valid UTF-8. Any thread; throws only std::bad_alloc.
std::string json(const std::vector<ContentRule>& rules);

}  // namespace sundrelane::web::FilterListConverter
