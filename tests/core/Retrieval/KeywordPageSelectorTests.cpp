/*
 * Checks how KeywordPageSelector splits text into words, how it scores pages by them, and that its
 * word index ranks pages as reading their text does. The splitting tests compare words and
 * sharedWords with fixed tables and with a slower reader written here. The ranking tests hand page
 * texts to select. The index tests write generated pages to a knowledge base and compare
 * selectScanned, which works from an index carried over between calls, with select on the same
 * scan, or drive SectionWordIndex directly through update and scores.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Library/KnowledgeBase.hpp"
#include "Platform/Text.hpp"
#include "Platform/Uuid.hpp"
#include "Retrieval/KeywordPageSelector.hpp"
#include "Retrieval/SectionWordIndex.hpp"
#include "Retrieval/StopWords.hpp"
#include "RetrievalTestSupport.hpp"
#include "support/TempDir.hpp"

namespace keyword_page_selector_tests {

using namespace sundrelane;
using namespace orvik::test::retrieval;
using Words = std::set<std::string>;

// A word is a run of letters and digits with at least four characters that is not a stop word.
// "e-mail" leaves "mail" because "e" is too short, and "under_score" leaves "score" because
// "under" is a stop word.
TEST(KeywordWords, SplitsLowerCasesAndDropsShortRunsAndStopWords) {
  struct Case {
    const char* text;
    // A set, so the three spellings of "budget" in one row come down to a single entry.
    Words expected;
  };
  const Case cases[] = {
      {"tell me about that", {}},
      {"cat and dog", {}},
      {"Where are my garden-plans?", {"garden", "plans"}},
      {"don't U.S.A.", {}},
      {"e-mail", {"mail"}},
      {"2024 naïve", {"2024", "naïve"}},
      {"Budget BUDGET budget", {"budget"}},
      {"snake_case under_score", {"snake", "case", "score"}},
      {"Straße ΣΟΦΙΑ", {"straße", "σοφια"}},
      {"Ünïcödé\twörds\nhere", {"ünïcödé", "wörds"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeywordPageSelector::words(c.text), c.expected) << c.text;
}

// The words of the whole text lower-cased at once and split into characters, as the full rules read
// it: the quick splitting at ASCII separators must give exactly these.
Words wholeTextWords(std::string_view text) {
  Words words;
  // Lower-casing comes before splitting because the small form of a capital sigma depends on what
  // surrounds it, even beyond a separator.
  const std::string lower = Text::lowercased(text);
  // The characters are views into lower, which therefore has to live as long as they do.
  const std::vector<std::string_view> characters = Text::characters(lower);
  const auto isWordCharacter = [](std::string_view c) {
    // A character is judged by its first scalar. A letter with a combining accent is thus one word
    // character, and a space with a mark attached to it is still a separator.
    return Text::isLetter(Text::firstScalar(c)) || Text::isNumber(Text::firstScalar(c));
  };
  for (std::size_t k = 0; k < characters.size();) {
    if (!isWordCharacter(characters[k])) {
      ++k;
      continue;
    }
    const std::size_t first = k;
    std::string run;
    while (k < characters.size() && isWordCharacter(characters[k])) run += characters[k++];
    // Length is counted in characters, not bytes. Normalising before the lookup and the insert
    // makes both spellings of an accented word meet the same stop list and the same set entry.
    if (k - first >= 4 && !StopWords::english().contains(Text::nfc(run))) words.insert(Text::nfc(run));
  }
  return words;
}

TEST(KeywordWords, SplittingAtASCIISeparatorsGivesTheWordsOfTheWholeText) {
  struct Case {
    const char* name;
    std::string text;
    Words expected;
  };
  // A capital sigma becomes ς at the end of a word and σ elsewhere, and Unicode skips apostrophes,
  // full stops and colons when looking for the next letter. So the sigma before "'s" turns into σ,
  // while a comma or a full stop followed by a space gives ς. A mark after a space or colon joins
  // that separator and is lost with it; after a line break it stands alone and starts the word.
  // "ΚΑΙ" is missing from the results because it has three characters.
  const Case cases[] = {
      {"sigma before an apostrophe and a letter", "ΟΔΥΣΣΕΥΣ's voyage", {"οδυσσευσ", "voyage"}},
      {"sigma before a full stop and a letter", "ΟΔΥΣΣΕΥΣ.ΚΑΙ", {"οδυσσευσ"}},
      {"sigma before a colon and a letter", "ΟΔΥΣΣΕΥΣ:ΤΕΛΟΣ", {"οδυσσευσ", "τελος"}},
      {"sigma at the end of its word", "ΟΔΥΣΣΕΥΣ. Later", {"οδυσσευς", "later"}},
      {"sigma before a comma", "ΟΔΥΣΣΕΥΣ,ΚΑΙ", {"οδυσσευς"}},
      {"mark after a space", " \u093Fabcd", {"abcd"}},
      {"mark after a colon", "word:\u093Fabcd", {"word", "abcd"}},
      {"mark after a line break", "line\n\u093Fabcd", {"line", "\u093Fabcd"}},
      {"mark at the start", "\u093Fabcd", {"\u093Fabcd"}},
      {"plain ASCII with case-ignorable separators", "it's.fine don't U.S.A. a^b`c", {"fine"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeywordPageSelector::words(c.text), c.expected) << c.name;
    // The reference reader is held to the table too, since the generated test below relies on it.
    EXPECT_EQ(wholeTextWords(c.text), c.expected) << c.name << " (whole-text reading)";
    // sharedWords returns those of the given words that the text holds, so asking for the expected
    // set must give all of it back.
    EXPECT_EQ(KeywordPageSelector::sharedWords(c.expected, c.text), c.expected) << c.name << " (shared words)";
  }
}

// The quick splitting against the whole-text reading over generated texts: ASCII words with digits,
// apostrophes and the other case-ignorable separators inside and around them, next to capital sigmas,
// decomposed accents, marks after separators and other scripts, glued or spaced in every way.
TEST(KeywordWords, QuickSplittingAgreesWithTheWholeTextReadingOnMixedTexts) {
  // The pieces mix letters whose lower case changes length or depends on context, ligatures,
  // full-width digits and a lone mark, because these are where a byte-wise shortcut could part
  // from the full rules.
  const std::vector<std::string> pieces = {
      "Garden", "ORCHARD", "plans", "2024", "x1y2z3", "it's", "don't", "U.S.A.", "e.g.", "a:b", "q^r", "`tick`",
      "Rock'n'Roll", "ΟΔΥΣΣΕΥΣ", "Σ", "ΣΑΣ", "Straße", "café", "cafe\u0301", "naïve", "\u093F", "日本語だ",
      "İSTANBUL", "ǅemal", "１２３４", "Ⅻ", "ﬁne", "über", "mid\u00B7dot", "won\u2019t"};
  // The empty separator glues two pieces together, so that words, sigmas and marks also meet
  // without a break.
  const std::vector<std::string> separators = {" ", "", ".", "'", ":", "^", "`", "\n", ", ", "-", "_", "..", "'s "};
  // A fixed seed makes a failing text turn up again on the next run.
  unsigned seed = 11;
  // Unsigned arithmetic wraps without harm. The upper bits are returned because the low bits of
  // such a generator repeat after a short cycle.
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 3000; ++round) {
    std::string text = next() % 4 == 0 ? separators[next() % separators.size()] : "";
    // count is drawn once, in the loop's first part, and lies between 1 and 6.
    for (unsigned k = 0, count = 1 + next() % 6; k < count; ++k)
      text += pieces[next() % pieces.size()] + separators[next() % separators.size()];
    const Words expected = wholeTextWords(text);
    // An assertion rather than an expectation, so the first differing text ends the test and
    // thousands of further failures don't bury it.
    ASSERT_EQ(KeywordPageSelector::words(text), expected) << text;
    ASSERT_EQ(KeywordPageSelector::sharedWords(expected, text), expected) << text << " (shared words)";
  }
}

TEST(KeywordWords, CanonicallyEquivalentSpellingsAreOneWord) {
  const std::string precomposed = "caf\u00e9s na\u00efve";
  const std::string combining = "cafe\u0301s nai\u0308ve";
  EXPECT_EQ(KeywordPageSelector::words(precomposed), KeywordPageSelector::words(combining));
  // Whichever spelling goes in, the composed one comes out.
  EXPECT_EQ(KeywordPageSelector::words(combining), (Words{"caf\u00e9s", "na\u00efve"}));
}

TEST(KeywordWords, CountsCharactersNotBytes) {
  // Three characters each, though longer in bytes and scalars.
  EXPECT_TRUE(KeywordPageSelector::words("\u00e9t\u00e9 e\u0301te\u0301 日本語").empty());
  // The fourth character makes the difference. By bytes, the three words above would have 5, 7 and
  // 9 and would all be long enough.
  EXPECT_EQ(KeywordPageSelector::words("日本語だ"), Words{"日本語だ"});
}

TEST(KeywordWords, StopWordListHas143FourLetterOrLongerWords) {
  const auto& stop = StopWords::english();
  // Adding or removing a stop word changes which pages are found, so the count is pinned and has
  // to be updated along with the list.
  EXPECT_EQ(stop.size(), 143u);
  // size() counts bytes, which equals letters for plain English words. A shorter entry would have
  // no effect, since runs under four characters are dropped anyway.
  for (std::string_view word : stop) EXPECT_GE(word.size(), 4u) << word;
  EXPECT_TRUE(stop.contains("themselves"));
  EXPECT_TRUE(stop.contains("used"));
}

TEST(KeywordWords, BuildsTheStopListOnceAcrossThreads) {
  std::vector<std::thread> threads;
  // Sized before the threads start, and each thread writes to its own element, so the results need
  // no lock. They are read after the joins.
  std::vector<Words> results(4);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&results, i] { results[i] = KeywordPageSelector::words("where gardens grow"); });
  for (auto& thread : threads) thread.join();
  for (const Words& result : results) EXPECT_EQ(result, (Words{"gardens", "grow"}));
}

TEST(KeywordPageSelector, ScoresFivePerTitleWordAndOnePerBodyWord) {
  const Conversation chat = conversationOf({user("budget travel spring plans")});
  // The four query words each count once per place: "spring" twice in the body of b/two gives one
  // point, while "plans" in both title and body of f/last gives five and one. Scores run 14, 13,
  // 12, 6, 1, and the page with 0 is left out even though the limit has room for it.
  const std::vector<SectionPage> pages = {
      sectionPage("a/one", "Misc", "budget"),                                // 1
      sectionPage("b/two", "Budget and Travel", "spring plans spring"),      // 2 title + 2 body = 12
      sectionPage("c/three", "Budget", "budget"),                            // 6
      sectionPage("d/budget-travel", "Other", "budget travel spring plans"), // 10 + 4 = 14
      sectionPage("e/none", "Nothing", "nothing shared at all"),             // 0: dropped
      sectionPage("f/last", "Spring plans", "budget plans travel"),          // 10 + 3 = 13
  };
  KeywordPageSelector selector;
  EXPECT_EQ(pathsOf(selector.select(chat, pages, 10)),
            (std::vector<std::string>{"d/budget-travel", "f/last", "b/two", "c/three", "a/one"}));
}

TEST(KeywordPageSelector, LocationNameCountsAsTitleButFoldersDoNot) {
  const Conversation chat = conversationOf({user("Where are my garden-plans?")});
  // The query words are "garden" and "plans". The first page has "garden" in its folder alone and
  // scores nothing; the second has both in the last part of its path and scores 10.
  const std::vector<SectionPage> pages = {
      sectionPage("garden/other", "Elsewhere", ""),
      sectionPage("home/garden-plans", "Allotment", ""),
  };
  EXPECT_EQ(pathsOf(KeywordPageSelector().select(chat, pages, 5)), (std::vector<std::string>{"home/garden-plans"}));
}

TEST(KeywordPageSelector, EqualScoresKeepTheGivenOrderAndLimitCuts) {
  const Conversation chat = conversationOf({user("orchard")});
  std::vector<SectionPage> pages;
  // Each page scores one point. The paths are deliberately not in alphabetical order, so sorting
  // ties by path would show up.
  for (const char* path : {"m", "c", "x", "a"}) pages.push_back(sectionPage(path, "t", "the orchard"));
  KeywordPageSelector selector;
  EXPECT_EQ(pathsOf(selector.select(chat, pages, 10)), (std::vector<std::string>{"m", "c", "x", "a"}));
  // The limit cuts the finished ranking, so the first two of the tied pages remain.
  EXPECT_EQ(pathsOf(selector.select(chat, pages, 2)), (std::vector<std::string>{"m", "c"}));
  EXPECT_TRUE(selector.select(chat, pages, 0).empty());
}

TEST(KeywordPageSelector, EveryRoleCountsAndCaseDoesNot) {
  // The one usable word comes from the system message; the other two messages hold a stop word and
  // runs that are too short.
  const Conversation chat =
      conversationOf({message(Role::system, "Quarterly"), message(Role::assistant, "tell me"), user("cat")});
  const std::vector<SectionPage> pages = {sectionPage("q", "x", "QUARTERLY review")};
  EXPECT_EQ(pathsOf(KeywordPageSelector().select(chat, pages, 5)), (std::vector<std::string>{"q"}));
}

TEST(KeywordPageSelector, NoQueryWordsSelectsNothing) {
  const Conversation chat = conversationOf({user("tell me about that"), user("cat and dog")});
  // The page repeats the chat word for word and still does not match, because none of those words
  // survives the splitting.
  const std::vector<SectionPage> pages = {sectionPage("tell", "about that", "cat and dog tell me about that")};
  EXPECT_TRUE(KeywordPageSelector().select(chat, pages, 5).empty());
  EXPECT_TRUE(KeywordPageSelector().select(conversationOf({}), pages, 5).empty());
}

TEST(KeywordPageSelector, PluralsAreDifferentWords) {
  const Conversation chat = conversationOf({user("gardens")});
  // Words are compared whole, without stemming, so "gardens" finds nothing even with "garden" in
  // title and body.
  EXPECT_TRUE(KeywordPageSelector().select(chat, {sectionPage("p", "garden", "garden")}, 5).empty());
}

}  // namespace keyword_page_selector_tests

namespace keyword_page_selector_tests {

// The word index gives exactly the ranking read from the pages' text: a generated section of a few
// hundred pages (titles, locations in folders, words beyond ASCII, a capital sigma, one word in several
// cases), many queries, and again after pages are rewritten, added and deleted.
TEST(KeywordIndex, RanksAsReadingEveryPageDoes) {
  orvik::test::TempDir dir;
  KnowledgeBase kb(dir / "section");
  const std::vector<std::string> vocabulary = {
      "garden",  "budget",   "meeting", "orchard", "ladder", "invoice", "Doctor", "holiday", "kitchen",
      "window",  "project",  "deadline", "payment", "weather", "library", "planet", "Straße", "café",
      "naïve",   "ΟΔΟΣ",     "Ελλάδα",  "résumé",  "über",   "garden-plans", "spring", "recipe",
      // the same words in other cases (long and short), stop words, digits and separators inside words
      "GARDEN", "Gardening", "GARDENING", "gardening", "deadLINE", "STRASSE", "cafe\u0301", "ABOUT", "There's",
      "it's.fine", "U.S.A.", "2024", "x1y2z3w4v5", "ΟΔΥΣΣΕΥΣ's", "Rock'n'Roll"};
  unsigned seed = 7;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  // Words are drawn with repetition, so a page may hold one word several times or in several
  // cases, which must not raise its score.
  const auto sentence = [&](int words) {
    std::string text;
    for (int w = 0; w < words; ++w) text += (w ? " " : "") + vocabulary[next() % vocabulary.size()];
    return text;
  };
  const auto writePage = [&](int i) {
    Page page;
    page.title = sentence(2);
    page.body = sentence(static_cast<int>(5 + next() % 40)) + ".\n\n" + sentence(8);
    const std::string folder = "topic-" + std::to_string(i % 7);
    // The path depends on i alone, so a second call with the same number rewrites that page with
    // new text. Every seventeenth page has "garden" in its name and the rest "orchard", so
    // locations score as well.
    kb.write(page, PageID::fromPath(folder + "/" + vocabulary[i % 17 == 0 ? 0 : 3] + "-page-" + std::to_string(i)));
  };
  for (int i = 0; i < 300; ++i) writePage(i);

  // This selector lives through both rounds, so the second one tests an index brought up to date
  // rather than one built fresh. The plain selector ranks from the page texts in every query.
  KeywordPageSelector indexed;
  KeywordPageSelector plain;
  const auto compare = [&](const std::string& round) {
    const LibraryScan scan = kb.scan();
    // Both selectors rank the same scan, so their orders can be compared directly, ties included.
    const std::vector<SectionPage> pages = sectionPagesOf(scan.pages, kb.bodyReader());
    for (int q = 0; q < 60; ++q) {
      const Conversation chat = Conversation::make(Uuid::random(), "", Date{}, Sensitivity::normal,
                                                   {{Role::user, sentence(1 + q % 9), {}, {}}}, std::nullopt, std::nullopt);
      // 1000 is more than the number of pages, so every third query compares the full ranking; the
      // others check the cut at five.
      const std::size_t limit = q % 3 == 0 ? 1000 : 5;
      ASSERT_EQ(indexed.selectScanned(chat, scan.pages, kb.bodyReader(), limit), plain.select(chat, pages, limit))
          << round << ", query " << chat.messages.front().content;
    }
  };
  compare("first scan");
  for (int i = 0; i < 300; i += 11) writePage(i);
  for (int i = 300; i < 320; ++i) writePage(i);
  // The list is read again at each step because a deletion shifts the positions, and the remainder
  // keeps the position inside the shorter list.
  for (int i = 1; i < 300; i += 13) kb.deletePage(kb.list()[static_cast<std::size_t>(i) % kb.list().size()]);
  compare("after writes and deletions");
}

// An index prepared from the scan at start, before any query, ranks a later scan (pages rewritten, added,
// deleted and moved since) as reading every page does.
TEST(KeywordIndex, PreparedFromAnEarlierScanRanksAsReadingEveryPageDoes) {
  orvik::test::TempDir dir;
  KnowledgeBase kb(dir / "section");
  const std::vector<std::string> vocabulary = {"garden", "budget", "orchard", "Straße", "café", "ΟΔΟΣ",
                                               "invoice", "holiday", "GARDEN", "résumé", "kitchen", "2024"};
  // The text follows from i and the word's position alone, without a random generator, so writing
  // the same i twice gives the same text.
  const auto text = [&](int i, int words) {
    std::string out;
    for (int w = 0; w < words; ++w)
      out += (w ? " " : "") + vocabulary[static_cast<std::size_t>(i * 7 + w * w) % vocabulary.size()];
    return out;
  };
  const auto pageAt = [&](int i, const std::string& path) {
    Page page;
    page.title = text(i, 2);
    page.body = text(i + 3, 5 + i % 30);
    kb.write(page, PageID::fromPath(path));
  };
  for (int i = 0; i < 120; ++i) pageAt(i, "topic-" + std::to_string(i % 5) + "/page-" + std::to_string(i));

  KeywordPageSelector prepared;
  // Prepared before the changes below, so the first query meets an index that is out of date and
  // has to catch up with the new scan.
  prepared.prepare(kb.scan().pages, kb.bodyReader());
  // Every ninth page keeps its path but gets the text of i + 500. That moves the start by 3500
  // words, or 8 places in the list of 12, so the words really change.
  for (int i = 0; i < 120; i += 9) pageAt(i + 500, "topic-" + std::to_string(i % 5) + "/page-" + std::to_string(i));
  for (int i = 120; i < 130; ++i) pageAt(i, "new/page-" + std::to_string(i));
  kb.deletePage(PageID::fromPath("topic-1/page-1"));
  pageAt(2, "moved/page-2");  // a move: the same page under a new location, the old one gone
  kb.deletePage(PageID::fromPath("topic-2/page-2"));

  const LibraryScan scan = kb.scan();
  const std::vector<SectionPage> pages = sectionPagesOf(scan.pages, kb.bodyReader());
  KeywordPageSelector plain;
  for (int q = 0; q < 30; ++q) {
    const Conversation chat = Conversation::make(Uuid::random(), "", Date{}, Sensitivity::normal,
                                                 {{Role::user, text(q, 1 + q % 4), {}, {}}}, std::nullopt,
                                                 std::nullopt);
    // The limit exceeds the number of pages, so a stale or missing page anywhere in the ranking
    // would show.
    ASSERT_EQ(prepared.selectScanned(chat, scan.pages, kb.bodyReader(), 1000), plain.select(chat, pages, 1000))
        << chat.messages.front().content;
  }
}

// Numbers of words no page holds any more are reused: rewriting every page over and over does not grow
// the dictionary.
TEST(KeywordIndex, ForgetsWordsNoPageHolds) {
  std::string body;
  // Reads body by reference, so each update sees the text of the current round.
  const PageBodyReader bodies = [&](const PageID&) { return body; };
  SectionWordIndex index;
  for (int round = 0; round < 50; ++round) {
    body = "garden word" + std::to_string(round) + "x orchard";
    index.update({PageSearchEntry::make({PageID::fromPath("notes"), "Notes", {}}, {}, body)}, bodies);
    // One score per page in the order of the entries. "garden" stands in the body and not in the
    // title, so it gives 1.
    EXPECT_EQ(index.scores({"garden"}), (std::vector<std::size_t>{1}));
  }
  EXPECT_EQ(index.dictionarySize(), 3u + 1u);  // garden, orchard, the round's word, the title's "notes"
  // Without pages no word is held, so the title's word goes as well.
  index.update({}, bodies);
  EXPECT_EQ(index.dictionarySize(), 0u);
}

// A body that could not be read at one update (its file briefly out of reach) gives its words at the
// next, though the scan entry is the same: the page is not left wordless until it changes.
TEST(KeywordIndex, ReadsAgainABodyThatCouldNotBeRead) {
  // Captured by reference below, so switching it changes what the reader returns without touching
  // the entry.
  bool reachable = false;
  const PageBodyReader bodies = [&](const PageID&) -> std::optional<std::string> {
    if (!reachable) return std::nullopt;
    return "orchard ladder";
  };
  const SectionWordIndex::Entries pages = {
      PageSearchEntry::make({PageID::fromPath("notes"), "Notes", {}}, {}, "orchard ladder")};
  SectionWordIndex index;
  index.update(pages, bodies);
  // The failed read still leaves the page in the index with a score of 0, so scores keep matching
  // the entries by position.
  EXPECT_EQ(index.scores({"orchard"}), (std::vector<std::size_t>{0}));
  reachable = true;
  index.update(pages, bodies);
  EXPECT_EQ(index.scores({"orchard"}), (std::vector<std::size_t>{1}));
  // A further update with nothing changed must keep the words and not count them a second time.
  index.update(pages, bodies);
  EXPECT_EQ(index.scores({"orchard"}), (std::vector<std::size_t>{1}));
}

}  // namespace keyword_page_selector_tests
