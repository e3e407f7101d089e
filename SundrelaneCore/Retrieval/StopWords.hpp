#pragma once

#include <string_view>
#include <unordered_set>

namespace sundrelane::StopWords {

// The 143 English words (lower case, four letters or more) that never count as words when texts are
// compared by shared words. Built once on first use, then read-only; any thread.
const std::unordered_set<std::string_view>& english();

}  // namespace sundrelane::StopWords
