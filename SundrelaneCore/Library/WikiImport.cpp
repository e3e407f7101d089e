#include "Library/WikiImport.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

#include "Library/DocumentError.hpp"
#include "Library/KBError.hpp"
#include "Library/LineDiff.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::WikiImport {
namespace {

constexpr std::size_t kMaxSlugLength = 60;
constexpr int kLastCandidate = 100;

void requirePositive(std::size_t maxCharacters) {
  if (maxCharacters == 0) throw std::invalid_argument("WikiImport: the page limit must be positive");
}

// `date` as the user's locale writes a date in its medium ("abbreviated") style, in the user's time zone:
// ‘Mar 14, 2026’ in English. Read afresh on every call, so a change of locale shows at once.
std::string abbreviatedDate(Date date) {
  const std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale::getDefault()));
  if (!format) return formatISO8601(date).substr(0, 10);
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  icu::UnicodeString text;
  format->format(static_cast<UDate>(milliseconds), text);
  return Text::fromUnicodeString(text);
}

std::string provenanceLine(std::string_view sourceName, Date now) {
  std::string name(sourceName);
  std::erase(name, '"');
  return "_Imported from \u201C" + name + "\u201D on " + abbreviatedDate(now) + "._";
}

// The locations of every part for one base name. Throws KBError(invalidPageID) with the first bad path.
std::vector<PageID> locations(const std::optional<std::string>& folder, const std::string& base, std::size_t parts) {
  std::vector<PageID> ids;
  ids.reserve(parts);
  for (std::size_t part = 1; part <= parts; ++part) {
    std::string path = folder ? *folder + "/" : std::string();
    path += base;
    if (parts > 1) path += "-part-" + std::to_string(part);
    ids.push_back(PageID::fromPath(path));
  }
  return ids;
}

}  // namespace

std::string slug(std::string_view title) {
  // Page slugs already fold, join and trim the same way, with a longer limit; cutting theirs to 60
  // characters (all ASCII, so bytes) gives ours.
  std::string result = PageID::slugify(title);
  if (result.size() > kMaxSlugLength) {
    result.resize(kMaxSlugLength);
    while (!result.empty() && result.back() == '-') result.pop_back();
  }
  return result.empty() ? "document" : result;
}

std::vector<std::string> split(std::string_view text, std::size_t maxCharacters) {
  requirePositive(maxCharacters);
  if (Text::characterCount(text) <= maxCharacters) return {std::string(text)};

  std::vector<std::string> pages;
  std::string current;
  std::size_t currentLength = 0;  // in characters
  const auto closeCurrent = [&] {
    pages.push_back(std::move(current));
    current.clear();
    currentLength = 0;
  };

  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\n\n", start);
    const std::string_view paragraph = text.substr(start, end == std::string_view::npos ? end : end - start);
    const std::vector<std::string_view> characters = Text::characters(paragraph);
    const std::size_t length = characters.size();

    if (!current.empty() && currentLength + length + 2 > maxCharacters) closeCurrent();
    if (length > maxCharacters) {
      // `current` is empty here: a paragraph this long never fits beside another.
      std::size_t first = 0;
      const auto offsetOf = [&](std::size_t character) {
        return static_cast<std::size_t>(characters[character].data() - paragraph.data());
      };
      while (length - first > maxCharacters) {
        const std::size_t from = offsetOf(first);
        pages.emplace_back(paragraph.substr(from, offsetOf(first + maxCharacters) - from));
        first += maxCharacters;
      }
      current = paragraph.substr(offsetOf(first));
      currentLength = length - first;
    } else if (current.empty()) {
      current = paragraph;
      currentLength = length;
    } else {
      // A page ending in CR joins the first LF of the break into one character.
      currentLength += length + 2 - (current.back() == '\r' ? 1 : 0);
      current += "\n\n";
      current += paragraph;
    }

    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  if (!current.empty()) closeCurrent();
  return pages;
}

Result plan(std::string_view text, std::string_view sourceName, std::string_view title,
            const std::optional<std::string>& folder, const std::set<PageID>& existing, std::size_t maxPageCharacters,
            Date now) {
  requirePositive(maxPageCharacters);
  const std::string trimmed = Text::trimWhitespaceAndNewlines(text);
  if (trimmed.empty()) throw DocumentError::noReadableText();

  const std::vector<std::string> parts = split(trimmed, maxPageCharacters);
  const std::size_t n = parts.size();
  const std::string displayTitle(title.empty() ? sourceName : title);
  const std::string base = slug(displayTitle);

  // Every candidate is tested, the last one too: an import never names a page that already exists.
  std::vector<PageID> ids;
  for (int candidate = 1;; ++candidate) {
    ids = locations(folder, candidate == 1 ? base : base + "-" + std::to_string(candidate), n);
    const auto taken = std::find_if(ids.begin(), ids.end(), [&](const PageID& id) { return existing.contains(id); });
    if (taken == ids.end()) break;
    if (candidate == kLastCandidate) throw KBError::invalidPageID(taken->path());
  }

  const std::string provenance = provenanceLine(sourceName, now);
  Result result;
  result.pages.reserve(n);
  for (std::size_t i = 1; i <= n; ++i) {
    Page page;
    page.title = displayTitle;
    if (n > 1) page.title += " (part " + std::to_string(i) + " of " + std::to_string(n) + ")";
    page.tags = {"imported"};
    page.created = now;
    page.updated = now;
    page.body = provenance + "\n\n";
    if (i > 1) page.body += "_Continued from part " + std::to_string(i - 1) + "._\n\n";
    page.body += parts[i - 1];
    result.pages.push_back({std::move(ids[i - 1]), std::move(page)});
  }
  return result;
}

KBUpdateProposal proposal(const Result& result) {
  KBUpdateProposal proposal;
  proposal.changes.reserve(result.pages.size());
  for (const PlannedPage& planned : result.pages) {
    PageChange change;
    change.pageID = planned.id;
    change.after = planned.page;
    change.reason = "Imported document";
    change.diff = LineDiff::diff("", planned.page.body);
    proposal.changes.push_back(std::move(change));
  }
  return proposal;
}

}  // namespace sundrelane::WikiImport
