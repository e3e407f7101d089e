#include "Library/WikiLinks.hpp"

#include <unordered_set>

#include "Library/PageID.hpp"

namespace sundrelane::WikiLinks {

std::vector<std::string> targets(std::string_view body) {
  std::vector<std::string> result;
  std::unordered_set<std::string> seen;
  std::size_t position = 0;
  for (;;) {
    const std::size_t open = body.find("[[", position);
    if (open == std::string_view::npos) break;
    const std::size_t close = body.find("]]", open + 2);
    if (close == std::string_view::npos) break;

    std::string_view target = body.substr(open + 2, close - open - 2);
    target = target.substr(0, target.find('|'));
    target = target.substr(0, target.find('#'));
    // The last non-empty piece between slashes: the page's own name.
    while (target.ends_with('/')) target.remove_suffix(1);
    if (const std::size_t slash = target.rfind('/'); slash != std::string_view::npos) target.remove_prefix(slash + 1);

    std::string slug = PageID::slugify(target);
    if (!slug.empty() && seen.insert(slug).second) result.push_back(std::move(slug));
    position = close + 2;
  }
  return result;
}

}  // namespace sundrelane::WikiLinks
