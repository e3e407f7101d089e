#include "Retrieval/WikiCommandParser.hpp"

#include <algorithm>
#include <utility>

#include "Platform/Regex.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::WikiCommandParser {
namespace {

constexpr std::string_view kDeleteOpening =
    R"(^(?:please\s+)?(?:delete|erase|remove|wipe|trash)\s+(?:all\s+of\s+|everything\s+in\s+)?(?:my\s+|the\s+)?(?:entire\s+|whole\s+)?)";
constexpr std::string_view kUpdateOpening = R"(^(?:please\s+)?(?:update|change|edit|revise|correct|fix)\s+(?:my\s+|the\s+)?)";
constexpr std::string_view kSeparator = R"(\s+)";
constexpr std::string_view kLibraryWord = R"((?:wiki|library|knowledge\s*base|kb))";
constexpr std::string_view kDeleteEnding = R"(\s*[.!]?$)";
// A bare "to" must end a word, so that "tomorrow" and "today" are not read as "to".
constexpr std::string_view kUpdateEnding =
    R"(\s*(?:to\s+say(?:\s+that)?|to\s+read|to\s+show|so\s+(?:that\s+)?it\s+says?(?:\s+that)?|so\s+that|:|,|to\b)\s*(.+)$)";

// Blanks are spaces, tabs and other space characters; line breaks are not.
std::string trimBlanks(std::string_view text) { return Text::trimWhitespace(text); }

// The trimmed texts of the groups that took part in the first match; nothing when the pattern does not
// compile or match (or the match gives up).
std::optional<std::vector<std::string>> matches(const std::string& pattern, const Regex::Subject& text) {
  try {
    Regex::Options options;
    options.caseInsensitive = true;
    options.dotMatchesLineSeparators = true;
    const Regex regex(pattern, options);
    const std::optional<Regex::Match> match = regex.firstMatch(text);
    if (!match) return std::nullopt;
    std::vector<std::string> groups;
    for (std::size_t group = 1; group <= match->groupCount(); ++group)
      if (match->range(group).found()) groups.push_back(Text::trimWhitespaceAndNewlines(match->text(group)));
    return groups;
  } catch (const RegexError&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<WikiCommand> parse(std::string_view message, const std::vector<std::string>& wikiNames) {
  const std::string trimmed = Text::trimWhitespaceAndNewlines(message);
  if (trimmed.empty() || wikiNames.empty()) return std::nullopt;

  // Longest first (in characters); equal lengths keep the given order.
  std::vector<std::pair<std::size_t, const std::string*>> names;
  names.reserve(wikiNames.size());
  for (const std::string& name : wikiNames) names.emplace_back(Text::characterCount(name), &name);
  std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

  const Regex::Subject subject(trimmed);
  for (const auto& [length, name] : names) {
    const std::string core = trimBlanks(*name);
    if (core.empty()) continue;
    const std::string escaped = Regex::escapedPattern(core);

    std::string deletePattern;
    deletePattern.append(kDeleteOpening).append(escaped).append(kSeparator).append(kLibraryWord).append(kDeleteEnding);
    if (matches(deletePattern, subject)) return WikiCommand::deletion(*name);

    std::string updatePattern;
    updatePattern.append(kUpdateOpening).append(escaped).append(kSeparator).append(kLibraryWord).append(kUpdateEnding);
    if (const auto groups = matches(updatePattern, subject); groups && !groups->empty() && !groups->front().empty())
      return WikiCommand::update(*name, groups->front());
  }
  return std::nullopt;
}

}  // namespace sundrelane::WikiCommandParser
