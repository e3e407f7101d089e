#pragma once

// What connects cited sources and in-text page links to the Library's pages: reading a source string,
// labelling it, and finding the page a link names. Pure; any thread. Never throw but std::bad_alloc.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Library/PageID.hpp"
#include "Library/PageSummary.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane::PageSources {

// A source string read apart: the section it names, if any, and the page path.
struct Parsed {
  std::optional<Uuid> section;
  std::string path;
  bool operator==(const Parsed&) const = default;
};

// "<section id>#<page path>" gives both (the path may be empty); a text without "#", or whose part before
// the first "#" is no UUID, is a bare path: the whole text, "#" included.
Parsed parse(std::string_view source);

// The title a page path stands for when no page list holds it: its last non-empty piece (the whole path
// when it has none), hyphens as spaces, each word with its first letter upper-case and the rest lower-case
// ("projects/garden-plan" gives "Garden Plan").
std::string titleFromPath(std::string_view path);

// The page lists of every section, indexed once so that a label or a link costs a few hash lookups: by
// path, by title folded for case and diacritics (Text::fold), and by slug. In each map the first page of
// the section's list wins.
class Index {
 public:
  using PageLists = std::map<Uuid, std::vector<PageSummary>>;

  Index() = default;
  explicit Index(const PageLists& lists);
  // Shares `lists` (never null) rather than copying them, so the lists the index answers from and the ones
  // its owner shows are one copy.
  explicit Index(std::shared_ptr<const PageLists> lists);

  // The title of the page of `section` whose path is `path`; nothing when the section has no list or no
  // such page.
  const std::string* titleAt(const Uuid& section, std::string_view path) const;

  // The page of `section` a link `name` names: the first page whose folded title equals `wanted` (the
  // folded, trimmed name); else the first whose path equals `name` exactly or whose slug equals `slug`
  // (PageID::slugify of the name). Nothing in a section without a list.
  std::optional<PageID> find(const Uuid& section, std::string_view name, std::string_view wanted,
                             std::string_view slug) const;

 private:
  struct Section {
    const std::vector<PageSummary>* pages = nullptr;  // in lists_
    std::unordered_map<std::string, std::size_t> byTitle;  // folded title
    std::unordered_map<std::string, std::size_t> byPath;
    std::unordered_map<std::string, std::size_t> bySlug;
  };
  std::shared_ptr<const PageLists> lists_;
  std::map<Uuid, Section> sections_;
};

// The link text `name` as the index compares titles: folded, then trimmed of spaces and tabs.
std::string wantedTitle(std::string_view name);

// The label of `source`: the title of its page (looked up in its own section, else in `firstSection`),
// else titleFromPath; then, when `sectionName` is given (several sections, and the source names a listed
// one), " · " and that name.
std::string label(const Index& index, const Parsed& source, const std::optional<Uuid>& firstSection,
                  const std::optional<std::string>& sectionName);

}  // namespace sundrelane::PageSources
