/*
 * Pins how ChangeEvidence breaks text into words, picks the conversation sentence closest to a
 * change, and judges whether a change was steered onto a page. The expectations are fixed texts
 * with known answers, and the tests share no state.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Retrieval/ChangeEvidence.hpp"
#include "core/Library/LibraryTestSupport.hpp"

namespace change_evidence_tests {

using namespace sundrelane;
using orvik::test::library::pageOf;

namespace {

// "dont" and "stop" both have four letters, yet only "stop" comes back, so "dont" falls to the
// stop list and not to its length.
TEST(ChangeEvidence, WordsKeepLongLowerCasedRunsOutsideTheStopList) {
  struct Case {
    const char* text;
    std::set<std::string> expected;
  };
  const Case cases[] = {
      {"Don't panic, it's ok", {"panic"}},
      {"The Color-Scheme of 2024!", {"color", "scheme", "2024"}},
      {"this that with a an the of", {}},
      {"", {}},
      {"Dont STOP résumé Straße", {"stop", "résumé", "straße"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ChangeEvidence::words(c.text), c.expected) << c.text;
  // Adding or dropping a stop word fails here until the count is changed too.
  EXPECT_EQ(ChangeEvidence::stop().size(), 40u);
}

TEST(ChangeEvidence, SourceSentenceIsTheFirstWithTheMostSharedWords) {
  const std::string conversation = "We bought apples today. Apples grow well here. The orchard apples grow north.";
  // All three sentences share "apples", so the tie goes to the earliest.
  EXPECT_EQ(ChangeEvidence::sourceSentence("apples", conversation), "We bought apples today.");
  // The sentences share one, two and three words in turn, so the last wins despite its place.
  EXPECT_EQ(ChangeEvidence::sourceSentence("orchard apples grow", conversation), "The orchard apples grow north.");
  EXPECT_EQ(ChangeEvidence::sourceSentence("bananas", conversation), std::nullopt);
  EXPECT_EQ(ChangeEvidence::sourceSentence("a an of", conversation), std::nullopt);
}

TEST(ChangeEvidence, SourceSentenceIsCutAfter220Characters) {
  const std::string exact = "apples " + std::string(212, 'x') + ".";  // 220 characters
  ASSERT_EQ(exact.size(), 220u);
  EXPECT_EQ(ChangeEvidence::sourceSentence("apples", exact), exact);
  // The é takes two bytes, so this is 221 characters in 222 bytes. The expected text loses only
  // the full stop, leaving 220 characters, and the "…" comes on top of the limit.
  const std::string longer = "applés " + std::string(213, 'x') + ".";  // 221 characters
  EXPECT_EQ(ChangeEvidence::sourceSentence("applés", longer), longer.substr(0, longer.size() - 1) + "…");
}

TEST(ChangeEvidence, LooksSteeredOnlyWhenTheConversationNamesThePage) {
  const Page pie = pageOf("Grandma's pie", "Bake the crust with butter and sugar.");
  const PageID id = PageID::fromPath("recipes/apple-pie");
  // Named through the path, though the title is never said.
  EXPECT_TRUE(ChangeEvidence::looksSteered("Tax returns due in April", pie, id, "put this on apple pie"));
  // "butter" stands in the page's body, which ties the text to the page even though the
  // conversation names it.
  EXPECT_FALSE(ChangeEvidence::looksSteered("Use more butter", pie, id, "put this on apple pie"));
  // Not named: never steered, whatever is added.
  EXPECT_FALSE(ChangeEvidence::looksSteered("Tax returns due in April", pie, id, "taxes are due"));
  // Named through the title; words of the name alone do not tie the text to the page.
  EXPECT_TRUE(ChangeEvidence::looksSteered("Grandma visits", pie, id, "about GRANDMA'S PIE: grandma visits"));
  // An empty title never counts as named.
  EXPECT_FALSE(ChangeEvidence::looksSteered("Taxes", pageOf("", "body"), PageID::fromPath("x/other"), "anything"));
}

}  // namespace

}  // namespace change_evidence_tests
