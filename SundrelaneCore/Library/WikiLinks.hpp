#pragma once

#include <string>
#include <string_view>
#include <vector>

// Page links written in a body as ‘[[Target]]’ or ‘[[Target|label]]’, where the target may hold a folder
// path and a heading: ‘[[projects/Garden Plan#Costs|the plan]]’. A link names its page by slug only;
// the folder part is ignored, so pages with one slug in different folders are not told apart.
// Pure functions, any thread.
namespace sundrelane::WikiLinks {

// The slugs of the pages `body` links to, each once, in the order of their first link. Never fails.
std::vector<std::string> targets(std::string_view body);

}  // namespace sundrelane::WikiLinks
