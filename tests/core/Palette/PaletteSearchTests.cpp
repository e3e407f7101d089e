/*
 * Checks the palette from its sources to the selected row. PaletteSearch::candidates turns chats,
 * notes and pages into candidates, a PaletteIndex is built over them, and PaletteSearch::results
 * joins the index with a separate list of actions for browsing or searching. Page words can be
 * carried from one build to the next in a PageWords object, which the tests watch by counting
 * reads of page bodies. The index is also compared with ranking every candidate on its own, and
 * PaletteSelection is tested on plain lists of ids.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Palette/PaletteIndex.hpp"
#include "Palette/PaletteSearch.hpp"

namespace palette_search_tests {

using namespace sundrelane;
using Kind = PaletteCandidate::Kind;
using Ids = std::vector<std::string>;

// Sets just the last byte, so small numbers give ids that differ from each other and are the same
// on each call.
Uuid uuid(std::uint8_t last) {
  Uuid id;
  id.bytes[15] = last;
  return id;
}

// The body given here is the page as its scan saw it, while the words come from a PageBodyReader.
// Giving the two different texts stands for a file written after its scan.
std::shared_ptr<const PageSearchEntry> page(std::string path, std::string title, std::vector<std::string> tags,
                                            std::string body) {
  return PageSearchEntry::make({PageID::fromPath(path), std::move(title), {}}, std::move(tags), body);
}

// Reads the bodies of `texts` by page path, counting the reads; nothing for a page not there.
PageBodyReader bodies(std::map<std::string, std::string> texts, std::shared_ptr<int> reads = std::make_shared<int>()) {
  // The reader owns its own map, so a later change to the caller's texts needs a new reader. The
  // counter is shared through its pointer, so copies of the reader add to the same count.
  return [texts = std::move(texts), reads](const PageID& id) -> std::optional<std::string> {
    // Counted before the lookup, so a read that finds no page counts as well.
    ++*reads;
    const auto found = texts.find(id.path());
    if (found == texts.end()) return std::nullopt;
    return found->second;
  };
}

// No body is passed, so an action can be matched by its title and subtitle but not by text.
PaletteCandidate action(std::string id, std::string title, std::optional<std::string> subtitle = std::nullopt) {
  return PaletteCandidate(std::move(id), Kind::action, "Actions", std::move(title), std::move(subtitle));
}

PaletteCandidate of(Kind kind, std::string id, std::string section = "") {
  // An action that names no section would be put under "Library", so callers pass "Actions"
  // themselves.
  if (section.empty())
    section = kind == Kind::note ? "Notes" : kind == Kind::conversation ? "Conversations" : "Library";
  return PaletteCandidate(std::move(id), kind, std::move(section), "Item", std::nullopt, {}, std::string_view(""));
}

Ids idsOf(const std::vector<PaletteResult>& results) {
  Ids ids;
  for (const PaletteResult& result : results) ids.push_back(result.candidate->id);
  return ids;
}

TEST(PaletteSearch, IdsNameTheirKindAndKeepSectionsApart) {
  const Uuid a = *Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  // The id was parsed from lower-case text but is written in upper case, so the form of the input
  // does not leak into the candidate's id.
  EXPECT_EQ(PaletteSearch::conversationID(a), "c-E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(PaletteSearch::noteID(a), "n-E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(PaletteSearch::pageID(a, PageID::fromPath("projects/alpha")),
            "p-E621E1F8-C36C-495A-93FC-0C247A3E6E5F-projects/alpha");
  // The same path in two sections must give two ids, as results are ordered and selected by id.
  EXPECT_NE(PaletteSearch::pageID(uuid(1), PageID::fromPath("projects/alpha")),
            PaletteSearch::pageID(uuid(2), PageID::fromPath("projects/alpha")));
}

TEST(PaletteSearch, CandidatesListNotesInPageOrderThenChatsThenPages) {
  Note older = Note::make("# Older\nbody one", Date{} + std::chrono::seconds(10));
  Note newer = Note::make("Newer\nbody two", Date{} + std::chrono::seconds(20));
  // The pinned note has the earliest date, 5 seconds, so it can come first only through its pin.
  // The other two then follow newest first, 20 before 10.
  Note pinned = Note::make("", Date{} + std::chrono::seconds(5));
  pinned.pinned = true;
  const std::vector<PaletteSearch::ConversationEntry> chats{
      {uuid(1), "Trip", true, std::make_shared<const std::string>("hello\nthere")}, {uuid(2), "Plain", false, nullptr}};
  const std::vector<PaletteSearch::SectionPages> sections{
      {uuid(9), "Work", {page("projects/alpha", "Alpha", {"launch", "q3"}, "alpha body")}, bodies({{"projects/alpha", "alpha body"}})}};
  const auto candidates = PaletteSearch::candidates(chats, sections, {older, newer, pinned});
  // Three notes, two chats and one page. The chat whose text is null is listed all the same.
  ASSERT_EQ(candidates.size(), 6u);
  EXPECT_EQ(candidates[0].id, PaletteSearch::noteID(pinned.id));
  // An empty note has no line to take a title from and gets this fixed one. The note starting with
  // "# Older" loses its heading mark in the title.
  EXPECT_EQ(candidates[0].title, "New note");
  EXPECT_EQ(candidates[1].title, "Newer");
  EXPECT_EQ(candidates[2].title, "Older");
  EXPECT_EQ(candidates[1].subtitle, "Note");
  EXPECT_EQ(candidates[1].bodyText, SearchText("Newer\nbody two"));
  EXPECT_EQ(candidates[3].subtitle, "Incognito");
  EXPECT_EQ(candidates[3].section, "Conversations");
  EXPECT_EQ(candidates[4].subtitle, std::nullopt);
  EXPECT_EQ(candidates[5].id, PaletteSearch::pageID(uuid(9), PageID::fromPath("projects/alpha")));
  // The details of a page are its section's name followed by its tags, folded, so "Work" can be
  // searched for as well as "launch".
  EXPECT_EQ(candidates[5].detailText.folded(), "work launch q3");
  EXPECT_EQ(candidates[5].section, "Library");
  // Page bodies come as distinct words even in this call, which does not ask for Bodies::words.
  EXPECT_EQ(candidates[5].bodyText, SearchText::ofDistinctWords("alpha body"));
  // Asked for bodies as words, the same candidates come with each body cut to its distinct words.
  const auto words = PaletteSearch::candidates(chats, sections, {older, newer, pinned}, PaletteSearch::Bodies::words);
  ASSERT_EQ(words.size(), candidates.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    // A copy is cut down instead of the original, so the remaining fields must still match the
    // first build exactly.
    PaletteCandidate expected = candidates[i];
    expected.bodyText->keepDistinctWords();
    EXPECT_EQ(words[i], expected) << candidates[i].id;
  }
  // The kept words are sorted, so "Newer\nbody two" becomes "body newer two".
  EXPECT_EQ(words[1].bodyText->folded(), "body newer two");
}

// The words kept between builds are made again exactly when the page changed, and forgotten when it went.
TEST(PaletteSearch, KeptPageWordsFollowThePages) {
  using Words = std::vector<std::string>;
  PaletteSearch::PageWords kept;
  const auto reads = std::make_shared<int>();
  std::map<std::string, std::string> texts{{"a", "apple tree"}, {"b", "bee hive"}, {"c", "cold sea"}};
  // Takes the body from the texts as they are at this moment, so the entry and a reader made in
  // the same update agree. A case that wants them to differ calls page() directly.
  const auto entry = [&](const std::string& path, const std::string& title = "T") {
    return page(path, title, {}, texts[path]);
  };
  // The pages' words, as a build of the index with the words kept finds them; they are then kept in the
  // candidates made, as the palette keeps them in its index.
  const auto update = [&](std::vector<std::shared_ptr<const PageSearchEntry>> pages) {
    *reads = 0;
    // The section keeps the same id in each update, so its pages can be recognised from one build
    // to the next. The reader is made from the texts as they now stand.
    const auto made = std::make_shared<const std::vector<PaletteCandidate>>(PaletteSearch::candidates(
        {}, {{uuid(1), "Work", std::move(pages), bodies(texts, reads)}}, {}, PaletteSearch::Bodies::words, &kept));
    // Comes after the candidates are made, since it hands over the finished list. The local
    // pointer ends with this call, so whatever the next build reuses has to be held through
    // `kept`.
    kept.keepIn(made);
    Words words;
    for (const PaletteCandidate& got : *made) words.push_back(got.bodyText->folded());
    return words;
  };

  EXPECT_EQ(update({entry("a"), entry("b"), entry("c")}), (Words{"apple tree", "bee hive", "cold sea"}));
  EXPECT_EQ(*reads, 3);
  EXPECT_EQ(update({entry("a"), entry("b"), entry("c")}), (Words{"apple tree", "bee hive", "cold sea"}));
  // The entries were made afresh for this build, so pages are recognised by their content and not
  // by the entry's address.
  EXPECT_EQ(*reads, 0);

  texts["b"] = "bee swarm";  // a new body
  EXPECT_EQ(update({entry("a"), entry("b"), entry("c")}), (Words{"apple tree", "bee swarm", "cold sea"}));
  // Just "b" is read; the words of the two unchanged pages are taken from the previous build.
  EXPECT_EQ(*reads, 1);
  // A new summary, the body as it was: the page is read again, as its file was written.
  EXPECT_EQ(update({entry("a", "Renamed"), entry("b"), entry("c")}), (Words{"apple tree", "bee swarm", "cold sea"}));
  EXPECT_EQ(*reads, 1);

  // A page gone is forgotten: met again, it is read again.
  EXPECT_EQ(update({entry("a", "Renamed"), entry("c")}), (Words{"apple tree", "cold sea"}));
  // Forgetting a page also bounds what is kept: it holds the pages of the latest build and does
  // not grow with each page ever met.
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_EQ(update({entry("a", "Renamed"), entry("b"), entry("c")}), (Words{"apple tree", "bee swarm", "cold sea"}));
  EXPECT_EQ(*reads, 1);

  // A page that cannot be read has no words, and is tried again at the next build.
  const auto unread = page("d", "D", {}, "deep well");
  EXPECT_EQ(update({entry("a", "Renamed"), unread}), (Words{"apple tree", ""}));
  // The failed page is not counted as kept. Keeping its empty words would stop the retry below
  // from finding anything.
  EXPECT_EQ(kept.size(), 1u);
  texts["d"] = "deep well";
  EXPECT_EQ(update({entry("a", "Renamed"), unread}), (Words{"apple tree", "deep well"}));
  // The one read is for "d", although its entry is the very same object as before; "a" was kept.
  EXPECT_EQ(*reads, 1);

  // A file written after its scan, then written back as the scan read it: the words read in between are
  // not kept for the later entry of the same body.
  texts["c"] = "warm sea";
  // The entry says "cold sea" but the reader gives "warm sea", and the result shows what was read,
  // sorted to "sea warm".
  EXPECT_EQ(update({entry("a", "Renamed"), page("c", "T", {}, "cold sea")}), (Words{"apple tree", "sea warm"}));
  texts["c"] = "cold sea";
  // This entry has the same path, title and body as the one before, so going by the entry alone
  // would bring back "sea warm". The words have to be read again to give "cold sea".
  EXPECT_EQ(update({entry("a", "Renamed"), entry("c")}), (Words{"apple tree", "cold sea"}));

  // The same path in another section is another page.
  *reads = 0;
  const auto both = PaletteSearch::candidates({},
                                              {{uuid(1), "Work", {entry("a", "Renamed")}, bodies(texts, reads)},
                                               {uuid(2), "Home", {entry("a", "Renamed")}, bodies(texts, reads)}},
                                              {}, PaletteSearch::Bodies::words, &kept);
  EXPECT_EQ(both.size(), 2u);
  // The page in the first section was kept by the previous build, so the single read is for the
  // section with the other id.
  EXPECT_EQ(*reads, 1);
  // Both copies of "a" are now kept and "c" is gone, as it was not in this build.
  EXPECT_EQ(kept.size(), 2u);
}

TEST(PaletteSearch, BrowsingKeepsActionsFirstWithinTheLimits) {
  std::vector<PaletteCandidate> others;
  // Two notes more than browsing shows: the expected lists end at "n9", though no argument sets
  // that limit.
  for (int i = 0; i < 12; ++i) others.push_back(of(Kind::note, "n" + std::to_string(i)));
  for (int i = 0; i < 5; ++i) others.push_back(of(Kind::conversation, "c" + std::to_string(i)));
  for (int i = 0; i < 5; ++i) others.push_back(of(Kind::page, "p" + std::to_string(i)));
  // An action that sits in the index instead of the actions list must not appear while browsing;
  // "stray" is in none of the expected lists.
  others.push_back(of(Kind::action, "stray", "Actions"));
  std::vector<PaletteCandidate> actions;
  for (int i = 0; i < 3; ++i) actions.push_back(action("a" + std::to_string(i), "Act"));

  struct Case {
    std::string query;
    // `limit` bounds the whole list, while `chats` and `pages` bound their own kinds. In the first
    // case 3 actions, 10 notes, 2 chats and 3 pages make 18, below 40, so the limits per kind
    // decide. With a limit of 5, three actions leave room for two notes.
    std::size_t limit, chats, pages;
    Ids expected;
    const PaletteIndex* others;
  };
  const PaletteIndex none;
  const PaletteIndex index(others);
  const Case cases[] = {
      {"", 40, 2, 3,
       {"a0", "a1", "a2", "n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "c0", "c1", "p0", "p1", "p2"},
       &index},
      {" -?! ", 5, 2, 3, {"a0", "a1", "a2", "n0", "n1"}, &index},  // punctuation only is an empty query
      {"", 2, 2, 3, {"a0", "a1"}, &none},
      {"", 40, 0, 0, {"a0", "a1", "a2", "n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"}, &index},
  };
  for (const Case& c : cases) {
    const auto results = PaletteSearch::results(c.query, actions, *c.others, c.limit, c.chats, c.pages);
    EXPECT_EQ(idsOf(results), c.expected) << c.query << " " << c.limit;
    // An empty query ranks nothing, so each row carries the best rank, 0.
    for (const PaletteResult& result : results) EXPECT_EQ(result.rank, 0);
  }
}

TEST(PaletteSearch, SearchOrdersByRankSectionTitleAndId) {
  const std::vector<PaletteCandidate> actions{action("act", "Garden tools"), action("act2", "Open settings")};
  const std::vector<PaletteCandidate> others{
      PaletteCandidate("c-2", Kind::conversation, "Conversations", "Garden plan", std::nullopt, {}, ""),
      PaletteCandidate("p-b", Kind::page, "Library", "garden notes", "Work", {}, ""),
      PaletteCandidate("p-a", Kind::page, "Library", "Garden Notes", "Work", {}, ""),  // equal but for case
      PaletteCandidate("n-1", Kind::note, "Notes", "Shopping", "Note", {}, "buy seeds for the garden"),
      PaletteCandidate("p-c", Kind::page, "Library", "Allotment", "Gardening", {}, ""),
      PaletteCandidate("c-1", Kind::conversation, "Conversations", "Backyard gardens", std::nullopt, {}, ""),
      PaletteCandidate("p-d", Kind::page, "Library", "Apple garden", "Work", {}, ""),
  };
  const PaletteIndex index(others);
  const auto results = PaletteSearch::results("garden", actions, index, 40, 30, 60);
  // Four titles begin with the query and rank 0; among them Library comes before Conversations and
  // Conversations before Actions. "p-a" and "p-b" have titles equal but for case, so the id
  // decides. "p-d" and "c-1" have the word later in the title, "p-c" has it in its details and
  // "n-1" in its body. "Open settings" matches nowhere and is left out.
  EXPECT_EQ(idsOf(results), (Ids{"p-a", "p-b", "c-2", "act", "p-d", "c-1", "p-c", "n-1"}));
  std::vector<int> ranks;
  for (const PaletteResult& result : results) ranks.push_back(result.rank);
  EXPECT_EQ(ranks, (std::vector<int>{0, 0, 0, 0, 1, 1, 3, 4}));
  EXPECT_TRUE(results.back().foundOnlyInText());
  EXPECT_FALSE(results.front().foundOnlyInText());
}

TEST(PaletteSearch, IncognitoChatsAreFoundByTheirDetailsAndActionsNeverByText) {
  // The first chat has the word in its text too, which alone would rank 4. Its details say
  // "Incognito", so the better rank 3 is expected. The second chat has it at the start of its
  // title and ranks 0.
  const auto candidates = PaletteSearch::candidates(
      {{uuid(1), "Trip", true, std::make_shared<const std::string>("incognito planning")},
       {uuid(2), "Incognito ideas", true, nullptr}},
      {}, {});
  const std::vector<PaletteCandidate> actions{action("ghost", "Turn it on", "eye")};
  const PaletteIndex index(candidates);
  const auto results = PaletteSearch::results("incognito", actions, index, 40, 30, 60);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].candidate->title, "Incognito ideas");
  EXPECT_EQ(results[0].rank, 0);
  EXPECT_EQ(results[1].candidate->title, "Trip");
  EXPECT_EQ(results[1].rank, 3);
  // The index is empty here, so the one result can only be the action, found through its subtitle.
  EXPECT_TRUE(PaletteSearch::results("eye", actions, PaletteIndex(), 40, 30, 60).size() == 1);
  EXPECT_TRUE(PaletteSearch::results("planning", actions, PaletteIndex(), 40, 30, 60).empty());
}

// The index finds matches through its postings; every query must give what ranking each candidate on its own
// and sorting gives. With 2,000 entries the index is built in several runs whose words are merged.
TEST(PaletteSearch, TheIndexRanksAndOrdersAsRankingEachEntryDoes) {
  // The single copy gives 10 candidates, a small case that is easy to read when it fails.
  for (const std::size_t copies : {1, 200}) {
    const std::vector<std::string> titles{"Team meetings", "Meeting notes", "Example plan", "Garden", "garden",
                                          "Weekly review of stories", "Café menus", "Notes", "Plan B", "Stories"};
    const std::vector<std::string> bodies{"running the meeting", "", "examples and samples", "tomatoes",
                                          "gardening tools", "story telling", "cafe au lait", "note taking",
                                          "team plan", "meet the team"};
    std::vector<PaletteCandidate> candidates;
    for (std::size_t copy = 0; copy < copies; ++copy) {
      for (std::size_t i = 0; i < titles.size(); ++i) {
        const Kind kind = i % 3 == 0 ? Kind::note : i % 3 == 1 ? Kind::conversation : Kind::page;
        // Words only some copies have: "tag" plus the copy's number in letters.
        std::string own = "tag";
        // Writes the copy's number in base 26 with the lowest digit first: copy 0 stays "tag",
        // copy 1 gives "tagb", 25 gives "tagz" and 26 gives "tagab". The query "tagb" therefore
        // also finds copies such as 27, "tagbb", by their beginning.
        for (std::size_t n = copy; n > 0; n /= 26) own += static_cast<char>('a' + n % 26);
        // A placeholder, made to get the section name that belongs to the kind. The next statement
        // reads that name from it and then replaces the whole candidate.
        candidates.push_back(of(kind, "x"));
        // There are ten titles per copy, so copy * 100 + i never repeats and the id can settle any
        // tie.
        candidates.back() = PaletteCandidate("id" + std::to_string(copy * 100 + i), kind, candidates.back().section,
                                             titles[i], i % 2 ? std::optional<std::string>("Work stories") : std::nullopt,
                                             {i % 4 ? "planning" : "meetup"}, bodies[i] + " " + own);
      }
    }
    // Built from a copy, so `candidates` keeps its bodies for the direct ranking below.
    const PaletteIndex index(candidates);
    // The same candidates with each body kept as its words only, as the app's index is built.
    std::vector<PaletteCandidate> wordsOnly = candidates;
    for (PaletteCandidate& candidate : wordsOnly) candidate.bodyText->keepDistinctWords();
    const PaletteIndex wordsIndex(std::move(wordsOnly));
    const std::vector<std::string> queries{"meet", "meetings", "team meet", "ample", "garden", "stori", "cafe",
                                           "note", "plan", "run", "work", "e", "t m", "zzz", "meet zzz", "planning",
                                           "tell", "notes plan", "running meeting", "b", "tagb", "tagz plan", "tag"};
    for (const std::string& query : queries) {
      // The same prepared query goes to the direct ranking and to both indexes, so a difference
      // cannot come from how the query was split.
      const PaletteRanking::Query prepared(PaletteRanking::words(query));
      std::vector<std::pair<int, const PaletteCandidate*>> expected;
      for (const PaletteCandidate& candidate : candidates)
        if (const auto rank = PaletteRanking::rank(prepared, candidate.titleText, candidate.detailText,
                                                   &*candidate.bodyText))
          expected.emplace_back(*rank, &candidate);
      // The expected order is by rank, then section, then title key, then id. Ids are unique and
      // compared as text, so "id100" comes before "id2", and no two entries are left equal. A
      // change to the order of results must be made here too.
      std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        if (a.second->sectionOrder != b.second->sectionOrder) return a.second->sectionOrder < b.second->sectionOrder;
        if (a.second->titleKey != b.second->titleKey) return a.second->titleKey < b.second->titleKey;
        return a.second->id < b.second->id;
      });
      // Ranks are compared with ids and not with pointers, because the index holds candidates of
      // its own.
      std::vector<std::pair<int, std::string>> want, got;
      for (const auto& [rank, candidate] : expected) want.emplace_back(rank, candidate->id);
      for (const PaletteResult& result : index.search(prepared)) got.emplace_back(result.rank, result.candidate->id);
      EXPECT_EQ(got, want) << query << " in " << candidates.size();
      // Emptied before the second search; the expected list stays the same, as cutting bodies to
      // distinct words must change neither ranks nor order.
      got.clear();
      for (const PaletteResult& result : wordsIndex.search(prepared))
        got.emplace_back(result.rank, result.candidate->id);
      EXPECT_EQ(got, want) << query << " in " << candidates.size() << ", bodies as words";
    }
  }
}

// An index over a large Library must not keep every body's folded text beside its postings: the bodies it
// holds are empty and hold no storage either, while a body's words are still found.
TEST(PaletteSearch, TheIndexKeepsNoBodyText) {
  // Long enough to need storage of its own, beyond what a string object holds inside itself.
  std::string body;
  while (body.size() < 4000) body += "orchards and ladders ";
  const auto candidates = PaletteSearch::candidates({{uuid(1), "Trip", false, std::make_shared<const std::string>(body)}},
                                                    {{uuid(2), "Work", {page("a", "Page", {}, body)}, bodies({{"a", body}})}}, {});
  const PaletteIndex index(candidates);
  for (const PaletteCandidate& candidate : index.candidates()) {
    ASSERT_TRUE(candidate.bodyText.has_value()) << candidate.id;
    // The capacity of a new string is the least a string can report. One that was merely cleared
    // would usually keep its old storage and show a larger number, so checking for empty text
    // would not be enough.
    EXPECT_EQ(candidate.bodyText->folded().capacity(), std::string().capacity()) << candidate.id;
  }
  // Both the chat and the page are found by a word that stands only in their bodies, so the
  // postings still cover the text that was dropped.
  EXPECT_EQ(index.search(PaletteRanking::Query(PaletteRanking::words("ladders"))).size(), 2u);
}

TEST(PaletteSelection, MovesWithoutWrappingAndFallsBackToTheFirstRow) {
  const Ids ids{"a", "b", "c"};
  struct Case {
    std::optional<std::string> start;
    int delta;
    std::optional<std::string> expected;
  };
  // A start that is unset or no longer listed counts as the first row, so moving by 1 gives "b"
  // and not "a". Larger steps stop at the ends: 5 from "a" gives "c" and -7 from "c" gives "a".
  const Case cases[] = {
      {std::nullopt, 1, "b"}, {"a", -1, "a"}, {"c", 1, "c"}, {"b", 1, "c"},
      {"gone", 1, "b"},       {std::nullopt, -1, "a"}, {"a", 5, "c"}, {"c", -7, "a"},
  };
  for (const Case& c : cases) {
    PaletteSelection selection{c.start};
    selection.move(c.delta, ids);
    EXPECT_EQ(selection.selectedID, c.expected) << c.start.value_or("unset") << " " << c.delta;
  }
  PaletteSelection selection{"b"};
  EXPECT_EQ(selection.index(ids), 1u);
  EXPECT_EQ(selection.idToRun(ids), "b");
  EXPECT_EQ(selection.index({}), std::nullopt);
  EXPECT_EQ(selection.idToRun({}), std::nullopt);
  // An id that has gone falls back to row 0, while an empty list gives no row at all, as checked
  // above.
  EXPECT_EQ(PaletteSelection{"gone"}.index(ids), 0u);
  // Moving in an empty list drops the old selection instead of keeping "b" for a later list.
  selection.move(1, {});
  EXPECT_EQ(selection.selectedID, std::nullopt);
  selection.reset(ids);
  EXPECT_EQ(selection.selectedID, "a");
  selection.reset({});
  EXPECT_EQ(selection.selectedID, std::nullopt);
}

TEST(PaletteSelection, NumbersOneToNineNameTheFirstRows) {
  // One row more than the numbers reach, so that 10 gives nothing although a tenth row exists.
  Ids ten;
  for (int i = 0; i < 10; ++i) ten.push_back("r" + std::to_string(i));
  const std::vector<std::pair<int, std::optional<std::string>>> cases{
      {0, std::nullopt}, {1, "r0"}, {3, "r2"}, {9, "r8"}, {10, std::nullopt}, {-1, std::nullopt}};
  for (const auto& [n, id] : cases) EXPECT_EQ(PaletteSelection::idForNumber(n, ten), id) << n;
  // A number within 1 to 9 but past the end of a shorter list names no row; it is not moved back
  // to the last one.
  EXPECT_EQ(PaletteSelection::idForNumber(7, {"a", "b", "c", "d", "e"}), std::nullopt);
}

}  // namespace palette_search_tests
