/*
 * Checks how HybridPageSelector picks pages for a chat by fusing two rankings, one from shared
 * words and one from the similarity of embedded vectors. A fake embedder supplies vectors from a
 * table and records each request, so the tests can tell from its calls what was embedded and what
 * came from the selector's cache. A selector keeps its cache between calls to select, which is why
 * several tests call the same one repeatedly and depend on the order of those calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "Retrieval/HybridPageSelector.hpp"
#include "RetrievalTestSupport.hpp"

namespace hybrid_page_selector_tests {

using namespace sundrelane;
using namespace orvik::test::retrieval;

namespace {

// Embeds by a table: a text containing a key gets that key's vector (the first key found wins); any other
// text gets `fallback`. Counts calls and keeps every list it was given.
class FakeEmbedder final : public EmbeddingProvider {
 public:
  explicit FakeEmbedder(bool local = true) : local_(local) {}

  std::string id() const override { return "fake"; }
  bool isLocal() const override { return local_; }
  // Vectors at right angles have similarity 0 and fall below this, so a text that gets the default
  // fallback does not match a query embedded as {1, 0, 0}.
  float minimumSimilarity() const override { return 0.5f; }

  std::vector<std::vector<float>> embed(const std::vector<std::string>& texts, std::stop_token) const override {
    std::lock_guard lock(mutex_);
    // Recorded before the failure check, so an attempt that throws still counts as a call.
    calls.push_back(texts);
    if (failure) throw std::runtime_error("embedder down");
    std::vector<std::vector<float>> vectors;
    for (const std::string& text : texts) {
      std::vector<float> vector = fallback;
      // A std::map is walked in key order, so when a text contains several keys the alphabetically
      // first one decides, not the one listed first in the test.
      for (const auto& [key, value] : table)
        if (text.find(key) != std::string::npos) {
          vector = value;
          break;
        }
      vectors.push_back(vector);
    }
    // Gives one vector fewer than there are texts, a reply that cannot be matched up with the
    // pages although nothing was thrown.
    if (dropOne && !vectors.empty()) vectors.pop_back();
    return vectors;
  }

  std::map<std::string, std::vector<float>> table;
  std::vector<float> fallback{0, 0, 1};
  bool failure = false;
  bool dropOne = false;
  mutable std::vector<std::vector<std::string>> calls;

 private:
  bool local_;
  mutable std::mutex mutex_;
};

std::vector<SectionPage> tenPages() {
  std::vector<SectionPage> pages;
  for (int i = 0; i < 10; ++i)
    pages.push_back(sectionPage("notes/p" + std::to_string(i), "Page " + std::to_string(i), "body " + std::to_string(i)));
  return pages;
}

}  // namespace

TEST(HybridPageSelector, AnUnchangedPageIsNeverEmbeddedTwice) {
  auto embedder = std::make_shared<FakeEmbedder>();
  HybridPageSelector selector(embedder);
  const Conversation chat = conversationOf({user("anything")});
  std::vector<SectionPage> pages = tenPages();

  selector.select(chat, pages, 5);
  ASSERT_EQ(embedder->calls.size(), 1u);
  // The query and the ten pages travel in one call, with the query first. On the next call the
  // pages come from the cache and the query alone is embedded again.
  EXPECT_EQ(embedder->calls[0].size(), 11u);
  EXPECT_EQ(embedder->calls[0][0], HybridPageSelector::queryText(chat));
  EXPECT_EQ(selector.cachedCount(), 10u);

  selector.select(chat, pages, 5);
  ASSERT_EQ(embedder->calls.size(), 2u);
  EXPECT_EQ(embedder->calls[1], std::vector<std::string>{HybridPageSelector::queryText(chat)});

  // A change inside the embedded text (here the title) embeds that page again, alone.
  pages[3].page.title = "Renamed";
  selector.select(chat, pages, 5);
  ASSERT_EQ(embedder->calls.size(), 3u);
  EXPECT_EQ(embedder->calls[2],
            (std::vector<std::string>{HybridPageSelector::queryText(chat), "Renamed. body 3"}));

  // A change past the first 1200 characters is not part of the embedded text.
  pages[4].page.body = std::string(1300, 'z');
  selector.select(chat, pages, 5);
  ASSERT_EQ(embedder->calls.size(), 4u);
  EXPECT_EQ(embedder->calls[3].size(), 2u);
  // The embedded text is "Page 4. " (8 characters) and the first 1192 of the 1300 z's, so an
  // addition at the end cannot reach it.
  pages[4].page.body += "more at the end";
  selector.select(chat, pages, 5);
  EXPECT_EQ(embedder->calls[4].size(), 1u);
  // Still ten after two pages were embedded anew: a changed page replaces its old entry instead of
  // adding one.
  EXPECT_EQ(selector.cachedCount(), 10u);
}

// An embedder that is not local is treated as if none were given, so no chat or page text reaches
// it. Page a shares two words and b one; c shares none and is left out even though the limit has
// room.
TEST(HybridPageSelector, CloudOrMissingEmbedderMeansKeywordsOnly) {
  const Conversation chat = conversationOf({user("orchard pruning")});
  const std::vector<SectionPage> pages = {sectionPage("b", "x", "orchard"), sectionPage("a", "x", "orchard pruning"),
                                          sectionPage("c", "x", "nothing")};
  auto cloud = std::make_shared<FakeEmbedder>(false);
  HybridPageSelector withCloud(cloud);
  HybridPageSelector withNone;
  EXPECT_FALSE(withCloud.hasEmbedder());
  EXPECT_EQ(pathsOf(withCloud.select(chat, pages, 1)), (std::vector<std::string>{"a"}));
  EXPECT_EQ(pathsOf(withNone.select(chat, pages, 5)), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(cloud->calls.empty());
}

// With no pages to rank, not even the query is embedded.
TEST(HybridPageSelector, EmptyPageListDoesNotCallTheEmbedder) {
  auto embedder = std::make_shared<FakeEmbedder>();
  HybridPageSelector selector(embedder);
  EXPECT_TRUE(selector.select(conversationOf({user("orchard")}), {}, 5).empty());
  EXPECT_TRUE(embedder->calls.empty());
}

// Runs once with an embedder that throws and once with one that returns too few vectors. Page a
// shares no word with the query, so its absence shows that the vectors were not used.
TEST(HybridPageSelector, FailedEmbeddingFallsBackToKeywordsAndCachesNothing) {
  const Conversation chat = conversationOf({user("orchard")});
  const std::vector<SectionPage> pages = {sectionPage("a", "x", "none"), sectionPage("b", "x", "orchard")};
  for (const bool dropOne : {false, true}) {
    auto embedder = std::make_shared<FakeEmbedder>();
    embedder->failure = !dropOne;
    embedder->dropOne = dropOne;
    embedder->fallback = {1, 0, 0};  // every page would match the query by meaning
    HybridPageSelector selector(embedder);
    EXPECT_EQ(pathsOf(selector.select(chat, pages, 5)), (std::vector<std::string>{"b"}));
    EXPECT_EQ(selector.cachedCount(), 0u);
    embedder->failure = embedder->dropOne = false;
    selector.select(chat, pages, 5);
    // The query and both pages make three texts. Had the failed round cached anything, fewer would
    // be sent here.
    EXPECT_EQ(embedder->calls.back().size(), 3u);  // the same pages are tried again
  }
}

TEST(HybridPageSelector, FusesByReciprocalRankWithPathTieBreak) {
  // Keywords rank A then B; meaning ranks C then B. B: 1/61 + 1/61; A and C: 1/60 each, in path order.
  auto embedder = std::make_shared<FakeEmbedder>();
  // Bee's similarity to the query is 0.9 / sqrt(0.82), about 0.99, so it passes the threshold just
  // behind Cee at 1. Apple and Zed get the fallback and score 0.
  embedder->table = {{"query", {1, 0, 0}}, {"Cee", {1, 0, 0}}, {"Bee", {0.9f, 0.1f, 0}}};
  HybridPageSelector selector(embedder);
  const Conversation chat = conversationOf({user("query apple banana")});
  const std::vector<SectionPage> pages = {
      sectionPage("notes/c", "Cee", "nothing shared"),
      sectionPage("notes/b", "Bee", "banana"),
      sectionPage("notes/a", "Apple", "apple banana"),
      sectionPage("notes/z", "Zed", "far away"),  // below the threshold, no shared word
  };
  EXPECT_EQ(pathsOf(selector.select(chat, pages, 10)), (std::vector<std::string>{"notes/b", "notes/a", "notes/c"}));
  // The limit must be applied after fusion: B is second in both rankings, so cutting each of them
  // to one page first would lose it.
  EXPECT_EQ(pathsOf(selector.select(chat, pages, 1)), (std::vector<std::string>{"notes/b"}));
}

// Alpha is first by keywords alone and Beta first by meaning alone, so their scores are equal.
// Beta is passed in first, so the result shows that the path decides and not the input order.
TEST(HybridPageSelector, EqualFusedScoresComeInPathOrder) {
  auto embedder = std::make_shared<FakeEmbedder>();
  embedder->table = {{"query", {1, 0}}, {"Beta", {1, 0}}};
  embedder->fallback = {0, 1};
  HybridPageSelector selector(embedder);
  const Conversation chat = conversationOf({user("query alpha")});
  const std::vector<SectionPage> pages = {sectionPage("notes/beta", "Beta", "nothing"),
                                          sectionPage("notes/alpha", "Alpha", "alpha")};
  EXPECT_EQ(pathsOf(selector.select(chat, pages, 5)), (std::vector<std::string>{"notes/alpha", "notes/beta"}));
}

TEST(HybridPageSelector, VectorsOfAnotherLengthNeverMatchByMeaning) {
  auto embedder = std::make_shared<FakeEmbedder>();
  // The first three numbers agree, so comparing just the common part would give a perfect match.
  // The page shares no word with the query either, which leaves the result empty.
  embedder->table = {{"query", {1, 0, 0, 0}}, {"Old", {1, 0, 0}}};
  HybridPageSelector selector(embedder);
  const Conversation chat = conversationOf({user("query")});
  EXPECT_TRUE(selector.select(chat, {sectionPage("old", "Old", "x")}, 5).empty());
}

// The query keeps its last 2000 characters, so a long newest message pushes out the title and
// older messages. A page keeps its first 1200 instead: "T. " takes 3 and leaves 1197 for the body.
TEST(HybridPageSelector, QueryTextIsTheTailOfTitleAndNonSystemMessages) {
  Conversation chat = conversationOf({message(Role::system, "hidden"), user("one"), message(Role::assistant, "two")});
  EXPECT_EQ(HybridPageSelector::queryText(chat), ". one\ntwo");
  chat.title = "Trip";
  chat.messages.push_back(user(std::string(2500, 'q')));
  const std::string query = HybridPageSelector::queryText(chat);
  EXPECT_EQ(query, std::string(2000, 'q'));
  EXPECT_EQ(HybridPageSelector::embeddedText(sectionPage("p", "T", std::string(2000, 'b')).page),
            "T. " + std::string(1197, 'b'));
}

}  // namespace hybrid_page_selector_tests
