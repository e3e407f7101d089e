/*
 * Derives clean views of the two term lists and converts the whole setting to and from JSON. Both
 * derived views run `clean` anew on each call, so the stored lists stay exactly as typed.
 */
#include "Guard/HideList.hpp"

#include <algorithm>
#include <unordered_set>

#include "Platform/Json.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

std::vector<std::string> HideList::clean(const std::vector<std::string>& terms) {
  std::vector<std::string> kept;
  std::unordered_set<std::string> seen;
  for (const std::string& term : terms) {
    std::string trimmed = Text::trimWhitespaceAndNewlines(term);
    if (trimmed.empty()) continue;
    // The set holds lower-cased forms while `kept` holds the trimmed spelling: " Anna ", "anna"
    // and "" give just "Anna".
    if (!seen.insert(Text::lowercased(trimmed)).second) continue;
    kept.push_back(std::move(trimmed));
  }
  return kept;
}

std::vector<std::string> HideList::cleanTerms() const {
  std::vector<std::pair<std::size_t, std::string>> sized;
  for (std::string& term : clean(terms)) {
    // The length is taken before the move, which leaves `term` with an unspecified value.
    const std::size_t length = Text::characterCount(term);
    sized.emplace_back(length, std::move(term));
  }
  // The sort must be stable: a plain sort could swap terms of equal length, and the result would
  // no longer follow the user's order.
  std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> ordered;
  ordered.reserve(sized.size());
  for (auto& entry : sized) ordered.push_back(std::move(entry.second));
  return ordered;
}

std::set<std::string> HideList::neverHideSet() const {
  std::set<std::string> set;
  for (const std::string& term : clean(neverHide)) set.insert(Text::lowercased(term));
  return set;
}

void to_json(nlohmann::json& j, const HideList& list) {
  j = nlohmann::json{{"version", HideList::currentVersion},
                     {"terms", list.terms},
                     {"neverHide", list.neverHide},
                     {"findNames", list.findNames}};
}

void from_json(const nlohmann::json& j, HideList& list) {
  list.version = Json::require<std::int64_t>(j, "version");
  list.terms = Json::require<std::vector<std::string>>(j, "terms");
  list.neverHide = Json::require<std::vector<std::string>>(j, "neverHide");
  list.findNames = Json::require<bool>(j, "findNames");
}

}  // namespace sundrelane
