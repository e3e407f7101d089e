#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Palette/PaletteRanking.hpp"

namespace palette_ranking_tests {

using sundrelane::PaletteRanking;
using sundrelane::SearchText;
using Words = std::vector<std::string>;

TEST(PaletteRanking, StemRemovesTheFirstFittingSuffix) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"translations", "transl"}, {"creation", "creation"},       {"recordings", "record"}, {"cooking", "cook"},
      {"stories", "story"},       {"boxes", "boxe"},         {"booked", "book"},       {"films", "film"},
      {"recipe", "recip"},        {"sing", "sing"},         {"ties", "ties"},         {"uses", "uses"},
      {"Books", "Book"},          {"BOOKS", "BOOKS"},       {"", ""},                 {"café", "café"},
      {"éééés", "éééé"},          {"bus", "bus"},           {"trees", "tree"},
      {"meetings", "meet"},       {"notes", "note"},        {"sings", "sing"},        {"creations", "creation"},
      {"note", "note"},
  };
  for (const auto& [text, stem] : cases) EXPECT_EQ(PaletteRanking::stem(text), stem) << text;
}

TEST(PaletteRanking, FoldLowersStripsAndSpacesOutPunctuation) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Don’t Stop—Now", "dont stop now"},
      {"Café Ｎｏｔｅｓ", "cafe notes"},        // full-width letters
      {"ｶﾀｶﾅ ＡＢＣ１２３", "カタカナ abc123"},  // half-width katakana, full-width digits
      {"Straße", "strasse"},
      {"ΟΔΟΣ", "οδοσ"},  // case folding, not lower-casing: no final sigma
      {"οδος", "οδοσ"},  // a written final sigma folds to the ordinary one
      {"rock'n'roll", "rocknroll"},
      {"‘quoted’", "quoted"},
      {"“double”", " double "},
      {"a--b", "a  b"},  // runs of spaces are kept
      {"  x  ", "  x  "},
      {"e\u0301te\u0301", "ete"},
      {"x²", "x²"},  // a superscript digit is a number and keeps its form
      {"C++ & Qt", "c     qt"},
      {"👍🏽 ok", "  ok"},  // an emoji with its modifier is one character, so one space
      {"", ""},
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(PaletteRanking::fold(text), folded) << text;
}

TEST(PaletteRanking, WordsAreTheFoldedPiecesBetweenSpaces) {
  const std::vector<std::pair<std::string, Words>> cases{
      {"  a--b  ", {"a", "b"}},
      {"Team Meetings", {"team", "meetings"}},
      {"Don’t—stop", {"dont", "stop"}},
      {"...!? ", {}},
      {"", {}},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(PaletteRanking::words(text), words) << text;
}

TEST(PaletteRanking, SearchTextKeepsFoldedWordsSortedAndShortTextsInOrder) {
  struct Case {
    std::string text;
    std::string folded;
    std::vector<std::string_view> sorted;
    std::vector<std::string_view> inOrder;
    std::string distinct;  // the folded text once only the distinct words are kept
  };
  const Case cases[] = {
      {"  Beta, alpha  beta! Éclair ", "beta alpha beta eclair", {"alpha", "beta", "eclair"},
       {"beta", "alpha", "beta", "eclair"}, "alpha beta eclair"},
      {"zeta Zulu ábc", "zeta zulu abc", {"abc", "zeta", "zulu"}, {"zeta", "zulu", "abc"}, "abc zeta zulu"},
      {"é e z", "e e z", {"e", "z"}, {"e", "e", "z"}, "e z"},
      {"日本 über", "日本 uber", {"uber", "日本"}, {"日本", "uber"}, "uber 日本"},  // code-point order
      {"--", "", {}, {}, ""},
  };
  for (const Case& c : cases) {
    const SearchText text(c.text);
    EXPECT_EQ(text.folded(), c.folded) << c.text;
    EXPECT_EQ(text.sortedTokens(), c.sorted) << c.text;
    EXPECT_EQ(text.tokensInOrder(), c.inOrder) << c.text;
    SearchText words = text;
    words.keepDistinctWords();
    EXPECT_EQ(words.folded(), c.distinct) << c.text;
    EXPECT_EQ(words.sortedTokens(), c.sorted) << c.text;
    EXPECT_EQ(words.distinctWords(), c.sorted.size()) << c.text;
    EXPECT_TRUE(words.tokensInOrder().empty()) << c.text;
    EXPECT_EQ(words.firstShortWord(), "") << c.text;
  }
  EXPECT_EQ(SearchText(""), SearchText::empty());
  EXPECT_EQ(SearchText(" ,, "), SearchText::empty());
}

// Long texts are folded piece by piece; the words must be those of folding the whole text.
TEST(PaletteRanking, SearchTextHasTheWordsOfTheWholeFoldedText) {
  const std::string texts[] = {
      "plain ascii text, with Don't and rock'n'roll\r\nnext line\ttab",
      "Crème brûlée \r\n ÉCOLE’s menu",
      "a\u20DD b",       // an enclosing mark joins the letter before it
      "x \u0903y z",     // a spacing mark after a space joins the space
      "\u0D4E x",        // a prepended letter joins the space after it
      "ｶﾀｶﾅ ＡＢＣ１２３ abc",
      "e\u0301 te\u0301  ",
      " \u0301a",
      // Latin-1 letters, some followed by a combining mark that the letter before it takes
      "Straße STRASSE ß\u0301 naïve cafe\u0301 café\u0327 Ærø Ü\u0308ber",
      "µ¼½ ª º ²³¹ ×÷ ¿¡ «quoted» a\u00A0b c\u00ADd ÿ",
      // other scripts beside Latin-1
      "Ωμέγα ΟΔΟΣ Привет 日本語 café über",
  };
  for (const std::string& text : texts) {
    std::string joined;
    for (const std::string& word : PaletteRanking::words(text)) joined += (joined.empty() ? "" : " ") + word;
    EXPECT_EQ(SearchText(text).folded(), joined) << text;
  }
}

// The same over generated texts: ASCII words, signs and line breaks with every character of Latin-1 (which
// long texts fold a character at a time) and now and then a character that must go the whole way (a
// combining mark after a Latin-1 letter, a full-width letter, another script, a curly apostrophe).
TEST(PaletteRanking, SearchTextOfLatinOneTextHasTheWordsOfTheWholeFoldedText) {
  std::vector<std::string> pieces = {"a", "Zed", "42", " ", " ", "  ", "\r\n", "\t", "'", "-", ".", ",", "x9"};
  for (char32_t scalar = 0x80; scalar <= 0xFF; ++scalar)
    pieces.push_back({static_cast<char>(0xC0 | (scalar >> 6)), static_cast<char>(0x80 | (scalar & 0x3F))});
  const std::vector<std::string> rare = {"\u0301", "\u0308", "\uFF21", "\u65E5",
                                         "\u2019", "\u00E9\u0327", "\u03A3", "\u0416"};
  std::mt19937 random(2071);
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    const std::size_t length = 1 + random() % 30;
    for (std::size_t i = 0; i < length; ++i)
      text += random() % 40 == 0 ? rare[random() % rare.size()] : pieces[random() % pieces.size()];
    std::string joined;
    for (const std::string& word : PaletteRanking::words(text)) joined += (joined.empty() ? "" : " ") + word;
    ASSERT_EQ(SearchText(text).folded(), joined) << text;
  }
}

TEST(PaletteRanking, OnlyTextsOfAtMostFortyWordsKeepTheirOrder) {
  const auto textOf = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "w" + std::to_string(i) + " ";
    return text;
  };
  EXPECT_EQ(SearchText(textOf(40)).tokensInOrder().size(), 40u);
  EXPECT_EQ(SearchText(textOf(40)).firstShortWord(), "w0");
  EXPECT_TRUE(SearchText(textOf(41)).tokensInOrder().empty());
  EXPECT_EQ(SearchText(textOf(41)).firstShortWord(), "");
  EXPECT_EQ(SearchText(textOf(41)).sortedTokens().size(), 41u);
}

TEST(PaletteRanking, AWordStartsATextWordDirectlyOrThroughItsStem) {
  const SearchText text("Team meetings and stories about apples");
  const std::vector<std::pair<std::string, bool>> cases{
      {"meet", true},       {"meetings", true}, {"meeting", true},  // stem "meet"
      {"storied", true},                                          // stem "stori"
      {"stories", true},    {"apple", true},    {"apples", true},
      {"teams", true},      // stem "team"
      {"eetings", false},   {"uses", false},    {"zzz", false},     {"", true},
  };
  for (const auto& [word, found] : cases) EXPECT_EQ(text.hasWordStarting(word), found) << word;
}

TEST(PaletteRanking, RankTiersAnEntryByWhereEachWordIsFound) {
  std::string longTitle = "weekly planning";
  for (int i = 0; i < 40; ++i) longTitle += " filler";
  struct Case {
    std::string query;
    std::string title;
    std::string details;
    std::optional<std::string> body;
    std::optional<int> rank;
  };
  const Case cases[] = {
      {"", "Anything", "", std::nullopt, 0},
      {"meet", "Team meetings", "", std::nullopt, 1},
      {"team meet", "Team meetings", "", std::nullopt, 0},       // the title begins with the query
      {"meetings", "Meeting notes", "", std::nullopt, 0},        // through the stem, on the first word
      {"TEAM", "Team meetings", "", std::nullopt, 0},            // one word starting the first title word
      {"meet team", "Team meetings", "", std::nullopt, 1},       // every word starts a title word, out of order
      {"ample", "Example", "", std::nullopt, 2},                 // contained inside a title word
      {"team ample", "Team example", "", std::nullopt, 2},       // the worse word decides
      {"work", "Plans", "Work · planning", std::nullopt, 3},     // starts a details word
      {"ork", "Plans", "Work", std::nullopt, 3},                 // contained in the details
      {"recipes", "Plans", "recipe", std::nullopt, 3},           // the details through the stem
      {"cheese", "Plans", "Work", "Cheese and bread", 4},        // only in the body
      {"cheese", "Plans", "Work", std::nullopt, std::nullopt},   // no body, no match
      {"heese", "Plans", "Work", "Cheese", std::nullopt},        // a body word must start with it
      {"plans zebra", "Plans", "Work", "bread", std::nullopt},   // one unmatched word decides
      {"café", "Cafe notes", "", std::nullopt, 0},
      {"weekly", longTitle, "", std::nullopt, 0},                // whole-query rule, over 40 words
      {"planning", longTitle, "", std::nullopt, 1},              // first-word rule needs at most 40 words
      {"planning", "planning", "", std::nullopt, 0},
      {"filler", "weekly planning", "", "filler", 4},
  };
  for (const Case& c : cases) {
    const SearchText title(c.title), details(c.details);
    const std::optional<SearchText> body = c.body ? std::optional<SearchText>(SearchText(*c.body)) : std::nullopt;
    EXPECT_EQ(PaletteRanking::rank(PaletteRanking::words(c.query), title, details, body ? &*body : nullptr), c.rank)
        << c.query << " / " << c.title;
    // A body kept as its distinct words ranks as the whole body does.
    std::optional<SearchText> words = body;
    if (words) words->keepDistinctWords();
    EXPECT_EQ(PaletteRanking::rank(PaletteRanking::words(c.query), title, details, words ? &*words : nullptr), c.rank)
        << c.query << " / " << c.title << " (words only)";
  }
  EXPECT_EQ(PaletteRanking::rank(Words{"work"}, "Plans", std::optional<std::string_view>("Work")), 3);
  EXPECT_EQ(PaletteRanking::rank(Words{"work"}, "Plans", std::nullopt), std::nullopt);
}

TEST(PaletteRanking, SectionOrderPutsPagesAndNotesFirstIgnoringCase) {
  const std::vector<std::pair<std::string, int>> cases{
      {"LIBRARY", 0}, {"Notes", 0}, {"library", 0}, {"Conversations", 1}, {"Actions", 2}, {"", 2}, {"Librar", 2},
  };
  for (const auto& [section, order] : cases) EXPECT_EQ(PaletteRanking::sectionOrder(section), order) << section;
}

}  // namespace palette_ranking_tests
