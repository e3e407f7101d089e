#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Platform/Text.hpp"
#include "Retrieval/KeywordPageSelector.hpp"
#include "Retrieval/StopWords.hpp"
#include "RetrievalTestSupport.hpp"

namespace keyword_page_selector_tests {

using namespace sundrelane;
using namespace orvik::test::retrieval;
using Words = std::set<std::string>;

TEST(KeywordWords, SplitsLowerCasesAndDropsShortRunsAndStopWords) {
  struct Case {
    const char* text;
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
  const std::string lower = Text::lowercased(text);
  const std::vector<std::string_view> characters = Text::characters(lower);
  const auto isWordCharacter = [](std::string_view c) {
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
    EXPECT_EQ(wholeTextWords(c.text), c.expected) << c.name << " (whole-text reading)";
    EXPECT_EQ(KeywordPageSelector::sharedWords(c.expected, c.text), c.expected) << c.name << " (shared words)";
  }
}

TEST(KeywordWords, CanonicallyEquivalentSpellingsAreOneWord) {
  const std::string precomposed = "caf\u00e9s na\u00efve";
  const std::string combining = "cafe\u0301s nai\u0308ve";
  EXPECT_EQ(KeywordPageSelector::words(precomposed), KeywordPageSelector::words(combining));
  EXPECT_EQ(KeywordPageSelector::words(combining), (Words{"caf\u00e9s", "na\u00efve"}));
}

TEST(KeywordWords, CountsCharactersNotBytes) {
  // Three characters each, though longer in bytes and scalars.
  EXPECT_TRUE(KeywordPageSelector::words("\u00e9t\u00e9 e\u0301te\u0301 日本語").empty());
  EXPECT_EQ(KeywordPageSelector::words("日本語だ"), Words{"日本語だ"});
}

TEST(KeywordWords, StopWordListHas143FourLetterOrLongerWords) {
  const auto& stop = StopWords::english();
  EXPECT_EQ(stop.size(), 143u);
  for (std::string_view word : stop) EXPECT_GE(word.size(), 4u) << word;
  EXPECT_TRUE(stop.contains("themselves"));
  EXPECT_TRUE(stop.contains("used"));
}

TEST(KeywordWords, BuildsTheStopListOnceAcrossThreads) {
  std::vector<std::thread> threads;
  std::vector<Words> results(4);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&results, i] { results[i] = KeywordPageSelector::words("where gardens grow"); });
  for (auto& thread : threads) thread.join();
  for (const Words& result : results) EXPECT_EQ(result, (Words{"gardens", "grow"}));
}

TEST(KeywordPageSelector, ScoresFivePerTitleWordAndOnePerBodyWord) {
  const Conversation chat = conversationOf({user("budget travel spring plans")});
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
  const std::vector<SectionPage> pages = {
      sectionPage("garden/other", "Elsewhere", ""),
      sectionPage("home/garden-plans", "Allotment", ""),
  };
  EXPECT_EQ(pathsOf(KeywordPageSelector().select(chat, pages, 5)), (std::vector<std::string>{"home/garden-plans"}));
}

TEST(KeywordPageSelector, EqualScoresKeepTheGivenOrderAndLimitCuts) {
  const Conversation chat = conversationOf({user("orchard")});
  std::vector<SectionPage> pages;
  for (const char* path : {"m", "c", "x", "a"}) pages.push_back(sectionPage(path, "t", "the orchard"));
  KeywordPageSelector selector;
  EXPECT_EQ(pathsOf(selector.select(chat, pages, 10)), (std::vector<std::string>{"m", "c", "x", "a"}));
  EXPECT_EQ(pathsOf(selector.select(chat, pages, 2)), (std::vector<std::string>{"m", "c"}));
  EXPECT_TRUE(selector.select(chat, pages, 0).empty());
}

TEST(KeywordPageSelector, EveryRoleCountsAndCaseDoesNot) {
  const Conversation chat =
      conversationOf({message(Role::system, "Quarterly"), message(Role::assistant, "tell me"), user("cat")});
  const std::vector<SectionPage> pages = {sectionPage("q", "x", "QUARTERLY review")};
  EXPECT_EQ(pathsOf(KeywordPageSelector().select(chat, pages, 5)), (std::vector<std::string>{"q"}));
}

TEST(KeywordPageSelector, NoQueryWordsSelectsNothing) {
  const Conversation chat = conversationOf({user("tell me about that"), user("cat and dog")});
  const std::vector<SectionPage> pages = {sectionPage("tell", "about that", "cat and dog tell me about that")};
  EXPECT_TRUE(KeywordPageSelector().select(chat, pages, 5).empty());
  EXPECT_TRUE(KeywordPageSelector().select(conversationOf({}), pages, 5).empty());
}

TEST(KeywordPageSelector, PluralsAreDifferentWords) {
  const Conversation chat = conversationOf({user("gardens")});
  EXPECT_TRUE(KeywordPageSelector().select(chat, {sectionPage("p", "garden", "garden")}, 5).empty());
}

}  // namespace keyword_page_selector_tests
