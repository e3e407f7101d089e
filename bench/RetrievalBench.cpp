// Library retrieval for one chat message over 10,000 generated pages (about 1 KB each) in three sections,
// with keyword ranking alone and with the hybrid ranking over a fake local embedder (64-dimensional
// vectors from a hash of the text; after the first call only the query is embedded, as in use). The
// sections are scanned once before timing, as the Library screens do at start, so the timed retrieval
// meets a warm store cache. Related conversations are timed over 1,000 generated chats.
//
// Targets: keyword retrieval under 20 ms warm and under 100 ms for the first query after the sections are
// opened; the word index under half the pages' text; related conversations under 50 ms. The first query
// is the cold scans (ColdScansOnly) plus building the word indexes (KeywordIndexBuild) plus the ranking.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Library/KnowledgeBase.hpp"
#include "Retrieval/ChatWordIndex.hpp"
#include "Retrieval/ConversationRelator.hpp"
#include "Retrieval/HybridPageSelector.hpp"
#include "Retrieval/KeywordPageSelector.hpp"
#include "Retrieval/KnowledgeRetriever.hpp"
#include "Retrieval/SectionWordIndex.hpp"

namespace {

using namespace sundrelane;
namespace fs = std::filesystem;

constexpr int kPages = 10000;
constexpr int kSections = 3;
constexpr int kChats = 1000;

const char* const kWords[] = {"garden",  "plan",    "budget",  "meeting", "notes",    "review",  "draft",
                              "spring",  "ideas",   "people",  "travel",  "recipe",   "book",    "health",
                              "report",  "quarter", "orchard", "ladder",  "invoice",  "doctor",  "holiday",
                              "train",   "kitchen", "window",  "project", "deadline", "contract", "payment",
                              "running", "weather", "library", "planet"};
constexpr unsigned kWordCount = sizeof(kWords) / sizeof(kWords[0]);

struct Random {
  unsigned seed = 12345;
  unsigned next() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; }
  const char* word() { return kWords[next() % kWordCount]; }
};

std::string sentence(Random& random, int words) {
  std::string text;
  for (int w = 0; w < words; ++w) {
    if (w > 0) text += ' ';
    text += random.word();
  }
  return text;
}

// 64 numbers from a hash of the text: stable, cheap and spread out.
class HashEmbedder final : public EmbeddingProvider {
 public:
  std::string id() const override { return "hash"; }
  bool isLocal() const override { return true; }
  float minimumSimilarity() const override { return 0.5f; }
  std::vector<std::vector<float>> embed(const std::vector<std::string>& texts, std::stop_token) const override {
    std::vector<std::vector<float>> vectors;
    for (const std::string& text : texts) {
      std::uint64_t h = std::hash<std::string>{}(text);
      std::vector<float> vector(64);
      for (float& x : vector) {
        h = h * 6364136223846793005ull + 1442695040888963407ull;
        x = static_cast<float>(h >> 40) / static_cast<float>(1 << 24) - 0.5f;
      }
      vectors.push_back(std::move(vector));
    }
    return vectors;
  }
};

class Library {
 public:
  Library() {
    std::string pattern = (fs::temp_directory_path() / "orvik-retrievalbench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    Random random;
    for (int s = 0; s < kSections; ++s) fs::create_directories(root_ / ("section-" + std::to_string(s)));
    for (int i = 0; i < kPages; ++i) {
      Page page;
      page.title = std::string(random.word()) + " " + random.word() + " " + std::to_string(i);
      page.created = page.updated = Date{std::chrono::seconds{1'770'000'000 + i}};
      while (page.body.size() < 1000) page.body += sentence(random, 12) + ".\n";
      fs::path path = root_ / ("section-" + std::to_string(i % kSections)) / ("topic-" + std::to_string(i % 20));
      fs::create_directories(path);
      path /= "page-" + std::to_string(i) + ".md";
      std::ofstream(path, std::ios::binary) << page.serialized();  // a fixture needs no safe write
    }
    for (int s = 0; s < kSections; ++s) {
      auto kb = std::make_shared<KnowledgeBase>(root_ / ("section-" + std::to_string(s)));
      kb->scan();
      kbs_.push_back(std::move(kb));
    }
  }
  ~Library() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  const std::vector<std::shared_ptr<KnowledgeBase>>& kbs() const { return kbs_; }

  std::vector<RetrievalSource> sources(std::function<std::shared_ptr<PageSelector>()> makeSelector) const {
    std::vector<RetrievalSource> list;
    for (int s = 0; s < kSections; ++s)
      list.push_back({"S" + std::to_string(s), "Section " + std::to_string(s), kbs_[static_cast<std::size_t>(s)],
                      makeSelector()});
    return list;
  }

 private:
  fs::path root_;
  std::vector<std::shared_ptr<KnowledgeBase>> kbs_;
};

Library& library() {
  static Library made;
  return made;
}

const std::vector<ChatMessage> kMessages = {
    {Role::user, "What did the doctor say about the holiday budget and the orchard ladder?", std::nullopt,
     std::nullopt}};

void RetrieveKeywordOnly(benchmark::State& state) {
  const auto sources = library().sources([] { return std::make_shared<HybridPageSelector>(); });
  const KnowledgeRetriever retriever;
  retriever.retrieve(kMessages, sources);  // builds the sections' word indexes
  std::size_t pages = 0;
  for (auto _ : state) pages = retriever.retrieve(kMessages, sources).pages.size();
  state.counters["pagesTaken"] = static_cast<double>(pages);
}

// Stores of the three sections opened afresh: nothing cached.
std::vector<std::shared_ptr<KnowledgeBase>> coldStores() {
  std::vector<std::shared_ptr<KnowledgeBase>> kbs;
  for (const auto& kb : library().kbs()) kbs.push_back(std::make_shared<KnowledgeBase>(kb->root()));
  return kbs;
}

// The first retrieval after the sections are opened: cold stores (every page read) and no word index.
// Closing them again is not timed.
void RetrieveFirstAfterOpen(benchmark::State& state) {
  const KnowledgeRetriever retriever;
  std::size_t pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<RetrievalSource> sources = library().sources([] { return std::make_shared<HybridPageSelector>(); });
    const auto kbs = coldStores();
    for (std::size_t s = 0; s < sources.size(); ++s) sources[s].kb = kbs[s];
    state.ResumeTiming();
    pages = retriever.retrieve(kMessages, sources).pages.size();
    state.PauseTiming();
    sources.clear();
    state.ResumeTiming();
  }
  state.counters["pagesTaken"] = static_cast<double>(pages);
}

// The first retrieval after the application started: it scans the sections and brings the selectors' word
// indexes up to the scans on helper threads once its window is up (untimed here), so the first message
// meets warm stores and ready indexes. Beside it, in the same iteration, the cold scans that give the
// pages' text (xColdScans).
void RetrieveFirstAfterStart(benchmark::State& state) {
  const KnowledgeRetriever retriever;
  std::size_t pages = 0;
  double retrievals = 0, scans = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<RetrievalSource> sources = library().sources([] { return std::make_shared<HybridPageSelector>(); });
    const auto kbs = coldStores();
    const auto scanStart = std::chrono::steady_clock::now();
    std::vector<LibraryScan> scanned;
    for (const auto& kb : kbs) scanned.push_back(kb->scan());
    scans += std::chrono::duration<double>(std::chrono::steady_clock::now() - scanStart).count();
    for (std::size_t s = 0; s < sources.size(); ++s) {
      sources[s].kb = kbs[s];
      std::static_pointer_cast<HybridPageSelector>(sources[s].selector)->prepare(scanned[s].pages, kbs[s]->bodyReader());
    }
    const auto start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    pages = retriever.retrieve(kMessages, sources).pages.size();
    state.PauseTiming();
    retrievals += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sources.clear();
    state.ResumeTiming();
  }
  state.counters["pagesTaken"] = static_cast<double>(pages);
  state.counters["xColdScans"] = retrievals / scans;
}

// The floor under the first retrieval: the cold scans of the three sections that give the pages.
void ColdScansOnly(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto kbs = coldStores();
    state.ResumeTiming();
    for (const auto& kb : kbs) benchmark::DoNotOptimize(kb->scan());
    state.PauseTiming();
    kbs.clear();
    state.ResumeTiming();
  }
}

// Building the word indexes of the three sections from their scans, as the first retrieval does: the
// pages' bodies read again from their files.
void KeywordIndexBuild(benchmark::State& state) {
  std::vector<LibraryScan> scans;
  for (const auto& kb : library().kbs()) scans.push_back(kb->scan());
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<SectionWordIndex>> indexes;
    for (std::size_t s = 0; s < scans.size(); ++s) indexes.push_back(std::make_unique<SectionWordIndex>());
    state.ResumeTiming();
    for (std::size_t s = 0; s < scans.size(); ++s) indexes[s]->update(scans[s].pages, library().kbs()[s]->bodyReader());
    state.PauseTiming();
    indexes.clear();
    state.ResumeTiming();
  }
}

// What the word indexes of the three sections keep, against the text of their pages.
void KeywordIndexMemory(benchmark::State& state) {
  double indexBytes = 0, textBytes = 0, words = 0;
  for (auto _ : state) {
    indexBytes = textBytes = words = 0;
    for (const auto& kb : library().kbs()) {
      const LibraryScan scan = kb->scan();
      SectionWordIndex index;
      index.update(scan.pages, kb->bodyReader());
      indexBytes += static_cast<double>(index.memoryBytes());
      words += static_cast<double>(index.dictionarySize());
      for (const auto& page : scan.pages)
        textBytes += static_cast<double>(kb->readBody(page->summary.pageID)->size() + page->summary.title.size());
    }
  }
  state.counters["indexToText"] = indexBytes / textBytes;
  state.counters["dictionaryWords"] = words;
}

void RetrieveHybrid(benchmark::State& state) {
  const auto embedder = std::make_shared<HashEmbedder>();
  const auto sources = library().sources([&] { return std::make_shared<HybridPageSelector>(embedder); });
  const KnowledgeRetriever retriever;
  retriever.retrieve(kMessages, sources);  // fills the embedding caches
  std::size_t pages = 0;
  for (auto _ : state) pages = retriever.retrieve(kMessages, sources).pages.size();
  state.counters["pagesTaken"] = static_cast<double>(pages);
}

// The floor under retrieval: the warm scans of the three sections that give the pages.
void WarmScansOnly(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& kb : library().kbs()) benchmark::DoNotOptimize(kb->scan());
}

// The keyword ranking of all pages of the three sections, the pages already in memory.
void KeywordRankingOnly(benchmark::State& state) {
  std::vector<std::vector<SectionPage>> sections;
  for (const auto& kb : library().kbs()) {
    std::vector<SectionPage> pages;
    for (const auto& entry : kb->scan().pages) {
      Page page;
      page.title = entry->summary.title;
      page.body = *kb->readBody(entry->summary.pageID);
      pages.push_back({entry->summary.pageID, std::move(page)});
    }
    sections.push_back(std::move(pages));
  }
  const Conversation chat =
      Conversation::make(Uuid::random(), "", Date{}, Sensitivity::normal, kMessages, std::nullopt, std::nullopt);
  KeywordPageSelector selector;
  for (auto _ : state)
    for (const auto& pages : sections) benchmark::DoNotOptimize(selector.select(chat, pages, 5));
}

std::vector<Conversation> relatedChats(Random& random) {
  std::vector<Conversation> chats;
  for (int i = 0; i < kChats; ++i) {
    std::vector<ChatMessage> messages;
    for (int m = 0; m < 8; ++m)
      messages.push_back({m % 2 == 0 ? Role::user : Role::assistant, sentence(random, 40), std::nullopt, std::nullopt});
    chats.push_back(Conversation::make(Uuid::random(), sentence(random, 3), Date{}, Sensitivity::normal,
                                       std::move(messages), std::nullopt, std::nullopt));
  }
  return chats;
}

void RelatedConversations(benchmark::State& state) {
  Random random;
  const std::vector<Conversation> chats = relatedChats(random);
  const std::string text = kMessages.front().content + " " + sentence(random, 30);
  std::size_t found = 0;
  for (auto _ : state) found = ConversationRelator::related(text, chats, chats.front().id, 4).size();
  state.counters["found"] = static_cast<double>(found);
}

// The same search over the chats' words, made once beforehand (ChatWordIndex), as a selection change runs it.
void RelatedConversationsByWords(benchmark::State& state) {
  Random random;
  const std::vector<Conversation> chats = relatedChats(random);
  const std::string text = kMessages.front().content + " " + sentence(random, 30);
  ChatWordIndex index;
  for (const std::size_t i : index.stale(chats))
    index.put(ChatWordIndex::fingerprint(chats[i]), ConversationRelator::chatWords(chats[i]));
  std::vector<const Conversation*> among;
  for (const Conversation& chat : chats) among.push_back(&chat);
  const auto words = *index.entries(among);
  std::size_t found = 0;
  for (auto _ : state) found = ConversationRelator::relatedByWords(text, words, chats.front().id, 4).size();
  state.counters["found"] = static_cast<double>(found);
}

BENCHMARK(RetrieveKeywordOnly)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(RetrieveFirstAfterOpen)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(RetrieveFirstAfterStart)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ColdScansOnly)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(KeywordIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(KeywordIndexMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(RetrieveHybrid)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(WarmScansOnly)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(KeywordRankingOnly)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(RelatedConversations)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(RelatedConversationsByWords)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace
