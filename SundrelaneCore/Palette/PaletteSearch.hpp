#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Library/LibraryScan.hpp"
#include "Library/PageID.hpp"
#include "Notes/Note.hpp"
#include "Palette/PaletteRanking.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

class PaletteIndex;

// One searchable entry of the command palette with its texts prepared for ranking. A value.
struct PaletteCandidate {
  enum class Kind { action, conversation, page, note };

  // Prepares the title, the details (the subtitle, or the empty text, followed by the keywords, joined with
  // single spaces) and the body when one is given. Pure; any thread.
  PaletteCandidate(std::string id, Kind kind, std::string section, std::string title,
                   std::optional<std::string> subtitle, const std::vector<std::string>& keywords = {},
                   std::optional<std::string_view> body = std::nullopt);

  std::string id;       // unique within the palette; "c-", "n-" and "p-" ids name their kind
  Kind kind = Kind::action;
  std::string section;  // "Actions", "Conversations", "Library" or "Notes"
  std::string title;
  std::optional<std::string> subtitle;
  SearchText titleText;
  SearchText detailText;
  std::optional<SearchText> bodyText;  // absent for actions
  int sectionOrder = 2;                // PaletteRanking::sectionOrder(section)
  std::string titleKey;                // the title's collation key in the user's locale, letter case ignored

  bool operator==(const PaletteCandidate&) const = default;
};

// A candidate that matched a query, with its tier (PaletteRanking::rank). Points into the lists given to
// PaletteSearch::results, which must outlive it.
struct PaletteResult {
  const PaletteCandidate* candidate = nullptr;
  int rank = 0;

  bool foundOnlyInText() const noexcept { return rank == 4; }
  bool operator==(const PaletteResult&) const = default;
};

// Turns conversations, Library pages and notes into palette candidates, and ranks them for a query.
// Pure functions; any thread.
struct PaletteSearch {
  // A conversation as the index sees it: `text` is all its messages joined with line feeds.
  struct ConversationEntry {
    Uuid id;
    std::string title;
    bool isIncognito = false;
    // Its messages' text, or their distinct words; shared, so that building the palette copies none. Null
    // reads as empty.
    std::shared_ptr<const std::string> text;
  };

  // The scanned pages of one Library section.
  struct SectionPages {
    Uuid sectionID;
    std::string sectionName;
    std::vector<std::shared_ptr<const PageSearchEntry>> pages;  // never null
    // Reads a page's body for its words, on any thread (the store's readBody); none reads every body as
    // empty.
    PageBodyReader bodies;
  };

  class PageWords;

  // "c-" + the conversation's upper-case UUID.
  static std::string conversationID(const Uuid& id);
  // "n-" + the note's upper-case UUID.
  static std::string noteID(const Uuid& id);
  // "p-" + the section's upper-case UUID + "-" + the page's path.
  static std::string pageID(const Uuid& section, const PageID& page);

  // How many helper threads share `items` items of the index's making: one per core but this one, each
  // thread with at least `least` items.
  static unsigned helpers(std::size_t items, std::size_t least);

  // How a candidate's body is prepared: its whole text, or only its distinct words
  // (SearchText::keepDistinctWords), which rank and index the same in far less room.
  enum class Bodies { whole, words };

  // The index: the notes in their page order (Note::ordered), then the conversations, then the pages section
  // by section, each with its texts prepared. Notes are titled by Note::title with the subtitle "Note";
  // conversations have the subtitle "Incognito" when incognito; pages have their section's name as subtitle
  // and their tags as keywords. Every entry's body is its full text, prepared as `bodies` says, but a page's,
  // which is always its distinct words: taken from `words` when they are kept there, else read through its
  // section's reader in the same pass over the cores as the other entries, and kept there for the next
  // build. Without `words`, every page is read.
  static std::vector<PaletteCandidate> candidates(const std::vector<ConversationEntry>& conversations,
                                                  const std::vector<SectionPages>& sections,
                                                  const std::vector<Note>& notes, Bodies bodies = Bodies::whole,
                                                  PageWords* words = nullptr);

  // With no query words: every action, then the first 10 notes, `browseConversations` conversations and
  // `browsePages` pages of `others` in their order, cut to `browseLimit`, all ranked 0.
  // Otherwise every matching action and other candidate, ordered by rank, then section order, then title in
  // the user's collation ignoring case, then id; no limit.
  static std::vector<PaletteResult> results(std::string_view query, const std::vector<PaletteCandidate>& actions,
                                            const PaletteIndex& others, std::size_t browseLimit,
                                            std::size_t browseConversations, std::size_t browsePages);
};

// The distinct words of the Library's pages as the palette searches them (SearchText::distinctWordsOf),
// kept from one build of its index to the next (PaletteSearch::candidates): a scan keeps no body, and
// reading and folding every body again at each build would cost most of it. A page met before keeps its
// words unless its summary or its body's hash changed; a page no longer given is forgotten, and one that
// could not be read, or whose file no longer held the body its scan read, is read again at the next build.
// Safe to share between threads; the builds that use it take turns.
class PaletteSearch::PageWords {
 public:
  // How many pages' words are kept.
  std::size_t size() const;

  // Keeps the words of the pages of `candidates`, the candidates of the last build with this, as their
  // body texts, so that an index made of them holds the pages' words once, not twice; holds `candidates`
  // as long as it keeps words of them. A page whose words changed since is left as it is.
  void keepIn(std::shared_ptr<const std::vector<PaletteCandidate>> candidates);

 private:
  friend struct PaletteSearch;

  struct Kept {
    std::shared_ptr<const PageSearchEntry> page;  // as the build met it
    std::shared_ptr<const std::string> words;
  };
  // One page's words as a build finds them: never null; kept for the next build unless the body could
  // not be read.
  struct Found {
    std::shared_ptr<const std::string> words;
    bool keep = false;
  };
  // The words of `page` of `section`, whose candidate id is `id`: those kept when the page is unchanged,
  // else its body read through the section's reader and folded. Many threads at once, while a build holds
  // `mutex_`.
  Found wordsOf(const SectionPages& section, const PageSearchEntry& page, const std::string& id) const;

  mutable std::mutex mutex_;
  std::unordered_map<std::string, Kept> kept_;  // by candidate id (PaletteSearch::pageID)
};

// The highlighted row of the palette, by id; unset means the first row. A value; each operation takes the
// ids of the rows shown, in display order.
struct PaletteSelection {
  std::optional<std::string> selectedID;

  // The highlighted position: nothing for no rows; 0 when unset or when the id is not shown.
  std::optional<std::size_t> index(const std::vector<std::string>& ids) const;
  // The id Return runs: the one at the highlighted position.
  std::optional<std::string> idToRun(const std::vector<std::string>& ids) const;
  // Moves the highlight by `delta` rows, kept between the first and the last row (no wrapping); unset
  // for no rows.
  void move(int delta, const std::vector<std::string>& ids);
  // Highlights the first row (unset for no rows).
  void reset(const std::vector<std::string>& ids);
  // The id at position n - 1 for n from 1 to 9 when there are that many rows; nothing otherwise.
  static std::optional<std::string> idForNumber(int n, const std::vector<std::string>& ids);

  bool operator==(const PaletteSelection&) const = default;
};

}  // namespace sundrelane
