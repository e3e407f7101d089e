/*
 * Turns cited sources into readable labels and link names into pages. A source string goes through
 * parse, then label asks an Index for the page's title and falls back on titleFromPath when there
 * is none. For links, Index::find takes the name along with its wantedTitle form and its slug. The
 * index holds pointers into the page lists, which it co-owns so that they stay alive.
 */
#include "Library/PageSources.hpp"

#include "Platform/Text.hpp"

namespace sundrelane::PageSources {

Parsed parse(std::string_view source) {
  const auto hash = source.find('#');
  if (hash == std::string_view::npos) return {std::nullopt, std::string(source)};
  const auto section = Uuid::parse(std::string(source.substr(0, hash)));
  if (!section) return {std::nullopt, std::string(source)};
  // A later "#" stays in the path: a valid id followed by "#a#b" gives the path "a#b".
  return {*section, std::string(source.substr(hash + 1))};
}

std::string titleFromPath(std::string_view path) {
  std::string_view last;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    // Empty pieces are skipped, so a trailing slash does no harm: for "a/b/" the last round starts
    // at the end of the text and `last` is still "b".
    if (end > start) last = path.substr(start, end - start);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (last.empty()) last = path;
  std::string out;
  out.reserve(last.size());
  bool wordStart = true;
  // Words are cut at spaces only (hyphens first become spaces), as the label shows them.
  std::size_t offset = 0;
  while (offset < last.size()) {
    const std::size_t begin = offset;
    const char32_t scalar = Text::nextScalar(last, offset);
    if (scalar == U'-' || scalar == U' ') {
      out += ' ';
      wordStart = true;
      continue;
    }
    const std::string_view piece = last.substr(begin, offset - begin);
    // The first scalar of a word uses up the word start even when it has no upper case: "2nd-plan"
    // gives "2nd Plan".
    out += wordStart ? Text::uppercased(piece) : Text::lowercased(piece);
    wordStart = false;
  }
  return out;
}

Index::Index(const PageLists& lists) : Index(std::make_shared<const PageLists>(lists)) {}

// The sections point into *lists_, so that member must be held as long as they are. A copied Index
// shares the same lists, and its pointers stay valid.
Index::Index(std::shared_ptr<const PageLists> lists) : lists_(std::move(lists)) {
  for (const auto& [id, pages] : *lists_) {
    Section& section = sections_[id];
    section.pages = &pages;
    section.byTitle.reserve(pages.size());
    section.byPath.reserve(pages.size());
    section.bySlug.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
      // try_emplace leaves an existing key alone, which is what lets the first page win. Positions
      // are stored, not pointers, so that find can compare list order across two maps.
      section.byTitle.try_emplace(Text::fold(pages[i].title), i);
      section.byPath.try_emplace(pages[i].pageID.path(), i);
      section.bySlug.try_emplace(pages[i].pageID.slug(), i);
    }
  }
}

// The result points into the shared lists and is good only while they have an owner. A
// default-constructed index has no sections, so it returns before touching its null lists_.
const std::string* Index::titleAt(const Uuid& section, std::string_view path) const {
  const auto found = sections_.find(section);
  if (found == sections_.end()) return nullptr;
  const auto page = found->second.byPath.find(std::string(path));
  return page == found->second.byPath.end() ? nullptr : &(*found->second.pages)[page->second].title;
}

std::optional<PageID> Index::find(const Uuid& section, std::string_view name, std::string_view wanted,
                                  std::string_view slug) const {
  const auto found = sections_.find(section);
  if (found == sections_.end()) return std::nullopt;
  const Section& s = found->second;
  if (const auto title = s.byTitle.find(std::string(wanted)); title != s.byTitle.end())
    return (*s.pages)[title->second].pageID;
  // The first page in list order that has the path or the slug.
  std::optional<std::size_t> first;
  if (const auto path = s.byPath.find(std::string(name)); path != s.byPath.end()) first = path->second;
  // Path and slug rank equally and the lower position decides: a path hit at 5 and a slug hit at 2
  // give page 2.
  if (const auto bySlug = s.bySlug.find(std::string(slug)); bySlug != s.bySlug.end())
    if (!first || bySlug->second < *first) first = bySlug->second;
  if (!first) return std::nullopt;
  return (*s.pages)[*first].pageID;
}

std::string wantedTitle(std::string_view name) { return Text::trimWhitespace(Text::fold(name)); }

std::string label(const Index& index, const Parsed& source, const std::optional<Uuid>& firstSection,
                  const std::optional<std::string>& sectionName) {
  // A source that names a section is looked up only there; firstSection is no second try when the
  // page is missing.
  const std::optional<Uuid> lookIn = source.section ? source.section : firstSection;
  const std::string* title = lookIn ? index.titleAt(*lookIn, source.path) : nullptr;
  std::string out = title ? *title : titleFromPath(source.path);
  if (sectionName) out += " · " + *sectionName;
  return out;
}

}  // namespace sundrelane::PageSources
