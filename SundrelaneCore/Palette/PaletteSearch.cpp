/*
 * Turns conversations, notes and Library pages into prepared candidates, and later ranks those and
 * the actions for a query. A build collects one closure per entry, runs the closures over the
 * worker pool into fixed slots and moves the slots out in order. Page words kept from an earlier
 * build spare reading unchanged pages, with one mutex held for the whole build. Ranking merges two
 * sorted lists, so the index and the actions must agree on one order. The selection works purely
 * on ids, so it survives a changing list of rows.
 */
#include "Palette/PaletteSearch.hpp"

#include <algorithm>
#include <thread>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include "Palette/PaletteIndex.hpp"
#include "Platform/Text.hpp"
#include "Platform/WorkerPool.hpp"

namespace sundrelane {

namespace {

// The user's collation with letter case ignored (secondary strength: accents still count). ICU collators are
// safe for concurrent use of their const operations, so one serves every thread.
const icu::Collator* titleCollator() {
  // Made once, on first use, and a failure is kept as null for the rest of the run. Every key
  // therefore comes from the same branch of collationKey, and keys stay comparable with one
  // another.
  static const std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
    made->setStrength(icu::Collator::SECONDARY);
    return made;
  }();
  return collator.get();
}

// A key whose byte order is the collation order of titles, so that sorting many results compares bytes.
std::string collationKey(std::string_view title) {
  const icu::Collator* collator = titleCollator();
  if (collator == nullptr) return Text::fold(title);
  const icu::UnicodeString text = Text::toUnicodeString(title);
  // 64 bytes is only a first guess. getSortKey returns the length the whole key needs even when
  // the buffer is too small: for a 90-byte key the first call returns 90, the buffer grows, and
  // the second call fills it.
  std::string key(64, '\0');
  auto length = collator->getSortKey(text, reinterpret_cast<std::uint8_t*>(key.data()),
                                     static_cast<std::int32_t>(key.size()));
  if (static_cast<std::size_t>(length) > key.size()) {
    key.resize(static_cast<std::size_t>(length));
    length = collator->getSortKey(text, reinterpret_cast<std::uint8_t*>(key.data()), length);
  }
  key.resize(static_cast<std::size_t>(length));
  return key;
}

// Without a subtitle the result starts with a space, as in " red blue"; SearchText drops empty
// pieces, so matching is unaffected.
std::string joinedDetails(const std::optional<std::string>& subtitle, const std::vector<std::string>& keywords) {
  std::string details = subtitle.value_or(std::string());
  for (const std::string& keyword : keywords) {
    details += ' ';
    details += keyword;
  }
  return details;
}

}  // namespace

// Members are initialised in the order the struct declares them, and the later ones read the
// members, not the moved-from parameters. Section, title and subtitle must therefore stay declared
// before titleText, detailText, sectionOrder and titleKey.
PaletteCandidate::PaletteCandidate(std::string id_, Kind kind_, std::string section_, std::string title_,
                                   std::optional<std::string> subtitle_, const std::vector<std::string>& keywords,
                                   std::optional<std::string_view> body)
    : id(std::move(id_)),
      kind(kind_),
      section(std::move(section_)),
      title(std::move(title_)),
      subtitle(std::move(subtitle_)),
      titleText(title),
      detailText(joinedDetails(subtitle, keywords)),
      bodyText(body ? std::optional<SearchText>(SearchText(*body)) : std::nullopt),
      sectionOrder(PaletteRanking::sectionOrder(section)),
      titleKey(collationKey(title)) {}

std::string PaletteSearch::conversationID(const Uuid& id) { return "c-" + id.string(); }

std::string PaletteSearch::noteID(const Uuid& id) { return "n-" + id.string(); }

// The section is part of the id, so the same path in two sections gives two distinct entries.
std::string PaletteSearch::pageID(const Uuid& section, const PageID& page) {
  return "p-" + section.string() + "-" + page.path();
}

unsigned PaletteSearch::helpers(std::size_t items, std::size_t least) {
  // With 1000 items and `least` 256, 1000 / 256 allows 3 threads, so 8 cores give 2 helpers beside
  // the caller. Fewer than 256 items give none. The lower bound of 1 also covers
  // hardware_concurrency returning 0; `least` must not be 0.
  const std::size_t threads =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, std::max<std::size_t>(1, items / least));
  return static_cast<unsigned>(threads - 1);
}

PaletteSearch::PageWords::Found PaletteSearch::PageWords::wordsOf(const SectionPages& section,
                                                                 const PageSearchEntry& page,
                                                                 const std::string& id) const {
  // The same entry object settles it at once; a rescan may make a new object, which still counts
  // as unchanged when both hash and summary agree. No lock is taken here, because the build holds
  // it and leaves kept_ untouched until its pass is over.
  if (const auto kept = kept_.find(id); kept != kept_.end() && (kept->second.page.get() == &page ||
                                                                 (kept->second.page->bodyHash == page.bodyHash &&
                                                                  kept->second.page->summary == page.summary)))
    return {kept->second.words, true};
  const std::optional<std::string> body = section.bodies ? section.bodies(page.summary.pageID) : std::nullopt;
  // A file changed since its scan gives its words to this build only: kept, they could outlive the change,
  // and be taken for a later entry of the body the scan read (the file written back as it was).
  const bool asScanned = body && PageSearchEntry::hashOf(*body) == page.bodyHash;
  // An unreadable body gives empty words and a false keep flag, so the page still becomes a
  // candidate, findable by title and details.
  return {std::make_shared<const std::string>(body ? SearchText::distinctWordsOf(*body) : std::string()), asScanned};
}

std::size_t PaletteSearch::PageWords::size() const {
  // Waits for a running build to end, since a build holds this mutex throughout.
  const std::lock_guard lock(mutex_);
  return kept_.size();
}

void PaletteSearch::PageWords::keepIn(std::shared_ptr<const std::vector<PaletteCandidate>> candidates) {
  const std::lock_guard lock(mutex_);
  for (const PaletteCandidate& candidate : *candidates) {
    if (candidate.kind != PaletteCandidate::Kind::page || !candidate.bodyText) continue;
    const auto kept = kept_.find(candidate.id);
    // Compared by content, because a later build may have replaced the words since these
    // candidates were made.
    if (kept == kept_.end() || *kept->second.words != candidate.bodyText->folded()) continue;
    // This pointer shares ownership of the whole candidate list while pointing at one string
    // inside it. The separate copy of the words is released, and the list lives as long as any
    // page here refers to it.
    kept->second.words = std::shared_ptr<const std::string>(candidates, &candidate.bodyText->folded());
  }
}

std::vector<PaletteCandidate> PaletteSearch::candidates(const std::vector<ConversationEntry>& conversations,
                                                        const std::vector<SectionPages>& sections,
                                                        const std::vector<Note>& notes, Bodies bodies,
                                                        PageWords* kept) {
  using Kind = PaletteCandidate::Kind;
  // Stands in when the caller keeps no words: it is empty, so each page is looked up in vain and
  // read, along the same code path.
  PageWords once;
  PageWords& pageWords = kept ? *kept : once;
  // Held to the end of the build, while worker threads read kept_ without locking. A body reader
  // must not call size() or keepIn() on the same object, or the build would wait on itself.
  const std::lock_guard turn(pageWords.mutex_);
  // Each entry is prepared on its own, so the work is shared out over the cores; the order stays.
  std::vector<std::function<PaletteCandidate()>> make;
  // The notes in Note::ordered's order, without copying them.
  std::vector<const Note*> orderedNotes;
  orderedNotes.reserve(notes.size());
  for (const Note& note : notes) orderedNotes.push_back(&note);
  std::stable_sort(orderedNotes.begin(), orderedNotes.end(),
                   [](const Note* a, const Note* b) { return Note::comesBefore(*a, *b); });
  // The closures hold references into the arguments, which is sound because they all run before
  // this function returns. Binding to *pointer rather than to the loop variable matters, as that
  // variable is gone by then.
  for (const Note* pointer : orderedNotes)
    make.emplace_back([&note = *pointer] {
      return PaletteCandidate(noteID(note.id), Kind::note, "Notes", note.title(), "Note", {}, note.body);
    });
  for (const ConversationEntry& conversation : conversations)
    make.emplace_back([&conversation] {
      return PaletteCandidate(conversationID(conversation.id), Kind::conversation, "Conversations",
                              conversation.title,
                              conversation.isIncognito ? std::optional<std::string>("Incognito") : std::nullopt, {},
                              conversation.text ? std::string_view(*conversation.text) : std::string_view());
    });
  std::size_t pageCount = 0;
  for (const SectionPages& section : sections) pageCount += section.pages.size();
  const std::size_t firstPage = make.size();
  // Sized in full beforehand, because each page's closure keeps a reference to its own element and
  // growth would move them. With 5 notes and conversations, firstPage is 5, so the first page
  // takes found[0] and the next found[1].
  std::vector<PageWords::Found> found(pageCount);
  for (const SectionPages& section : sections)
    for (const auto& page : section.pages)
      make.emplace_back([&section, &page, &pageWords, &words = found[make.size() - firstPage]] {
        std::string id = pageID(section.sectionID, page->summary.pageID);
        // Must come before the id is moved into the candidate.
        words = pageWords.wordsOf(section, *page, id);
        PaletteCandidate candidate(std::move(id), Kind::page, "Library", page->summary.title, section.sectionName,
                                   page->tags);
        // Set after construction, since the constructor would fold words that are already folded.
        candidate.bodyText = SearchText::ofDistinctWords(*words.words);
        return candidate;
      });

  // One slot per closure lets threads finish in any order without sharing an element; optional
  // because a candidate has no default constructor.
  std::vector<std::optional<PaletteCandidate>> slots(make.size());
  // A body is cut to its words as soon as it is made, so the whole texts are never all held at once.
  WorkerPool::shared().forEach(make.size(), helpers(make.size(), 256), [&](std::size_t i) {
    slots[i].emplace(make[i]());
    if (bodies == Bodies::words && slots[i]->bodyText && slots[i]->kind != PaletteCandidate::Kind::page)
      slots[i]->bodyText->keepDistinctWords();
  });

  // Walks the pages in the order their closures were added, so `at` finds both the slot and its
  // words. It has to run before the slots are moved out below, as it reads their ids. Building a
  // fresh map is what forgets pages no longer given.
  if (kept) {
    std::unordered_map<std::string, PageWords::Kept> keptNow;
    keptNow.reserve(pageCount);
    std::size_t at = firstPage;
    for (const SectionPages& section : sections)
      for (const auto& page : section.pages) {
        const PageWords::Found& words = found[at - firstPage];
        if (words.keep)
          keptNow.insert_or_assign(slots[at]->id, PageWords::Kept{page, words.words});
        ++at;
      }
    kept->kept_ = std::move(keptNow);
  }

  std::vector<PaletteCandidate> out;
  out.reserve(slots.size());
  for (std::optional<PaletteCandidate>& slot : slots) out.push_back(std::move(*slot));
  return out;
}

std::vector<PaletteResult> PaletteSearch::results(std::string_view query,
                                                  const std::vector<PaletteCandidate>& actions,
                                                  const PaletteIndex& others,
                                                  std::size_t browseLimit, std::size_t browseConversations,
                                                  std::size_t browsePages) {
  using Kind = PaletteCandidate::Kind;
  std::vector<std::string> words = PaletteRanking::words(query);
  std::vector<PaletteResult> out;
  // A query of punctuation alone, such as "--", folds to spaces and has no words, so it browses
  // too.
  if (words.empty()) {
    constexpr std::size_t browseNotes = 10;
    std::vector<const PaletteCandidate*> notes, conversations, pages;
    for (const PaletteCandidate& candidate : others.candidates()) {
      if (candidate.kind == Kind::note && notes.size() < browseNotes)
        notes.push_back(&candidate);
      else if (candidate.kind == Kind::conversation && conversations.size() < browseConversations)
        conversations.push_back(&candidate);
      else if (candidate.kind == Kind::page && pages.size() < browsePages)
        pages.push_back(&candidate);
    }
    // Actions are added first, so a tight limit cuts from the end: with a limit of 12 and 5
    // actions, 7 notes fit and no conversation or page does.
    const auto add = [&](const PaletteCandidate* candidate) {
      if (out.size() < browseLimit) out.push_back({candidate, 0});
    };
    for (const PaletteCandidate& action : actions) add(&action);
    for (const auto* list : {&notes, &conversations, &pages})
      for (const PaletteCandidate* candidate : *list) add(candidate);
    return out;
  }

  const PaletteRanking::Query prepared(std::move(words));
  // The id comes last as the tie-breaker, so entries with equal titles keep a fixed order from one
  // search to the next.
  const auto before = [](const PaletteResult& a, const PaletteResult& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.candidate->sectionOrder != b.candidate->sectionOrder)
      return a.candidate->sectionOrder < b.candidate->sectionOrder;
    if (const int order = a.candidate->titleKey.compare(b.candidate->titleKey); order != 0) return order < 0;
    return a.candidate->id < b.candidate->id;
  };
  std::vector<PaletteResult> matchedActions;
  for (const PaletteCandidate& action : actions) {
    const std::optional<int> rank = PaletteRanking::rank(prepared, action.titleText, action.detailText,
                                                         action.bodyText ? &*action.bodyText : nullptr);
    if (rank) matchedActions.push_back({&action, *rank});
  }
  std::stable_sort(matchedActions.begin(), matchedActions.end(), before);
  // The merge below needs this list already sorted by the same order as `before`; a change to
  // either must be made to both.
  const std::vector<PaletteResult> indexed = others.empty() ? std::vector<PaletteResult>() : others.search(prepared);
  out.reserve(matchedActions.size() + indexed.size());
  std::merge(matchedActions.begin(), matchedActions.end(), indexed.begin(), indexed.end(), std::back_inserter(out),
             before);
  return out;
}

// An id that is not shown falls back to row 0 without being cleared, so its highlight returns if
// the row does.
std::optional<std::size_t> PaletteSelection::index(const std::vector<std::string>& ids) const {
  if (ids.empty()) return std::nullopt;
  if (!selectedID) return 0;
  const auto found = std::find(ids.begin(), ids.end(), *selectedID);
  return found == ids.end() ? 0 : static_cast<std::size_t>(found - ids.begin());
}

std::optional<std::string> PaletteSelection::idToRun(const std::vector<std::string>& ids) const {
  const std::optional<std::size_t> position = index(ids);
  if (!position) return std::nullopt;
  return ids[*position];
}

void PaletteSelection::move(int delta, const std::vector<std::string>& ids) {
  const std::optional<std::size_t> position = index(ids);
  if (!position) {
    selectedID.reset();
    return;
  }
  const auto last = static_cast<long long>(ids.size()) - 1;
  // Computed in long long so that a large delta cannot overflow. With 5 rows, position 3 and delta
  // 4, 7 is clamped to 4.
  const long long moved = std::clamp(static_cast<long long>(*position) + delta, 0LL, last);
  selectedID = ids[static_cast<std::size_t>(moved)];
}

// Stores the first row's id instead of leaving it unset, so the highlight follows that row if it
// later moves down the list.
void PaletteSelection::reset(const std::vector<std::string>& ids) {
  if (ids.empty())
    selectedID.reset();
  else
    selectedID = ids.front();
}

std::optional<std::string> PaletteSelection::idForNumber(int n, const std::vector<std::string>& ids) {
  // n is tested for being below 1 before the cast, which would turn a negative number into a huge
  // one.
  if (n < 1 || n > 9 || static_cast<std::size_t>(n) > ids.size()) return std::nullopt;
  return ids[static_cast<std::size_t>(n - 1)];
}

}  // namespace sundrelane
