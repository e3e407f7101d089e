#pragma once

#include <compare>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sundrelane {

// The location of one page inside one Library section: up to three folder names, then the page's own
// name. The page's file, relative to the section folder, is `path()` followed by ".md".
//
// A valid location has 1 to 4 components of 1 to 80 characters each, made only of `a`-`z`, `0`-`9` and
// `-`, none beginning or ending with `-`. `fromPath` and `forNewPage` enforce these rules; a location
// built from its components directly or decoded from JSON is not checked, so whatever touches the disk
// with one applies its own containment test (the section store does).
//
// A value: pure functions only, any thread.
struct PageID {
  std::vector<std::string> components;

  // Parses ‘a/b/page’: split at every "/" (empty pieces kept), then the rules above.
  // Throws KBError(invalidPageID) carrying `path` exactly as given.
  static PageID fromPath(std::string_view path);

  // The same parse without the error: nothing when `path` breaks a rule. For callers that sort many names.
  static std::optional<PageID> validated(std::string_view path);

  // Whether `fromPath` would accept `path`, without building the location.
  static bool isValidPath(std::string_view path) noexcept;

  // The location of a new page titled `title`, optionally inside one folder: `slugify(title)`, or
  // `slugify(folder)` + "/" + that. The whole folder text becomes one folder level.
  // Throws KBError(invalidPageID): with `title` as given when it slugifies to nothing; with the built path
  // (beginning with "/") when the folder slugifies to nothing.
  static PageID forNewPage(const std::optional<std::string>& folder, std::string_view title);

  // The slug of any text: folded with the fixed "en_US" rules (lower case, accents removed, whatever the
  // user's locale), every run of other characters turned into one "-", at most 80 characters, no "-" at
  // either end. May be empty (punctuation only, or letters outside the Latin alphabet). Never fails.
  static std::string slugify(std::string_view text);

  // The components joined with "/" (‘projects/garden-plan’); also the text form.
  std::string path() const;

  // The last component; empty when there is none.
  std::string slug() const;

  bool operator==(const PageID&) const = default;
  auto operator<=>(const PageID&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PageID& id);

// Stored form: {"components": [...]}. Reading takes the array as it is, without the rules above, and
// throws JsonError when the key is missing or holds anything but an array of strings.
void to_json(nlohmann::json& j, const PageID& id);
void from_json(const nlohmann::json& j, PageID& id);

}  // namespace sundrelane

// Feeds the component count, then every component in order.
template <>
struct std::hash<sundrelane::PageID> {
  std::size_t operator()(const sundrelane::PageID& id) const noexcept;
};
