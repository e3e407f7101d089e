// The command palette over 50,000 items: 20,000 chats (about 2 KB of text each), 25,000 Library pages (about
// 1.5 KB each, two tags) and 5,000 notes (about 500 bytes each), their words drawn from a vocabulary of
// 20,000 made-up words and a few common ones.
//
// Targets: one keystroke's search (ranking every item and ordering the matches) under 4 ms; the index build,
// which runs off the GUI thread, is measured whole (wall time, its text preparation uses every core) and its
// postings alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchText.hpp"
#include "Palette/PaletteIndex.hpp"
#include "Palette/PaletteSearch.hpp"

namespace {

using namespace sundrelane;

struct Inputs {
  std::vector<PaletteSearch::ConversationEntry> chats;
  std::vector<PaletteSearch::SectionPages> sections;
  std::vector<Note> notes;
  // The pages' bodies by section and path, read by the sections' readers.
  std::vector<std::unordered_map<std::string, std::string>> bodies;
};

class Vocabulary {
 public:
  explicit Vocabulary(std::mt19937& random) : random_(random) {
    std::uniform_int_distribution<int> length(3, 10), letter('a', 'z');
    for (int i = 0; i < 20000; ++i) {
      std::string word;
      const int n = length(random_);
      for (int j = 0; j < n; ++j) word += static_cast<char>(letter(random_));
      words_.push_back(word);
    }
    for (const char* common : bench_text::kWords) words_.emplace_back(common);
  }

  std::string text(std::size_t bytes) {
    std::uniform_int_distribution<std::size_t> pick(0, words_.size() - 1);
    std::string out;
    while (out.size() < bytes) {
      out += words_[pick(random_)];
      out += out.size() % 9 == 0 ? ". " : " ";
    }
    return out;
  }

 private:
  std::mt19937& random_;
  std::vector<std::string> words_;
};

const Inputs& inputs() {
  static const Inputs made = [] {
    std::mt19937 random(55);
    Vocabulary vocabulary(random);
    Inputs in;
    in.bodies.resize(5);
    for (int i = 0; i < 20000; ++i) {
      Uuid id;
      id.bytes[0] = static_cast<std::uint8_t>(i >> 8);
      id.bytes[1] = static_cast<std::uint8_t>(i);
      in.chats.push_back({id, vocabulary.text(24), i % 10 == 0, std::make_shared<const std::string>(vocabulary.text(2000))});
    }
    for (int s = 0; s < 5; ++s) {
      PaletteSearch::SectionPages section;
      section.sectionID.bytes[15] = static_cast<std::uint8_t>(s);
      section.sectionName = "Section " + std::to_string(s);
      auto& bodies = in.bodies[static_cast<std::size_t>(s)];
      for (int i = 0; i < 5000; ++i) {
        const PageID id = PageID::fromPath("folder" + std::to_string(i % 50) + "/page-" + std::to_string(i));
        const std::string& body = bodies[id.path()] = vocabulary.text(1500);
        section.pages.push_back(
            PageSearchEntry::make(PageSummary{id, vocabulary.text(20), {}}, {vocabulary.text(5), vocabulary.text(5)}, body));
      }
      // The map is not changed once made: the reader may keep a pointer to it.
      section.bodies = [&bodies](const PageID& id) -> std::optional<std::string> { return bodies.at(id.path()); };
      in.sections.push_back(std::move(section));
    }
    for (int i = 0; i < 5000; ++i) {
      Note note = Note::make(vocabulary.text(500), Date{} + std::chrono::seconds(i));
      in.notes.push_back(std::move(note));
    }
    return in;
  }();
  return made;
}

const PaletteIndex& index() {
  static const PaletteIndex built(PaletteSearch::candidates(inputs().chats, inputs().sections, inputs().notes, PaletteSearch::Bodies::words));
  return built;
}

std::vector<PaletteCandidate> actions() {
  std::vector<PaletteCandidate> out;
  for (int i = 0; i < 32; ++i)
    out.emplace_back("a" + std::to_string(i), PaletteCandidate::Kind::action, "Actions",
                     "Show action number " + std::to_string(i), "Does something useful");
  return out;
}

// The whole build: every text prepared (over the cores), then the postings.
void BM_PaletteIndexBuild(benchmark::State& state) {
  const Inputs& in = inputs();
  for (auto _ : state)
    benchmark::DoNotOptimize(PaletteIndex(PaletteSearch::candidates(in.chats, in.sections, in.notes, PaletteSearch::Bodies::words)).size());
}
BENCHMARK(BM_PaletteIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// A build again with the pages' words kept from the one before, as when the palette's index is rebuilt.
void BM_PaletteIndexRebuild(benchmark::State& state) {
  const Inputs& in = inputs();
  PaletteSearch::PageWords kept;
  PaletteSearch::candidates({}, in.sections, {}, PaletteSearch::Bodies::words, &kept);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        PaletteIndex(PaletteSearch::candidates(in.chats, in.sections, in.notes, PaletteSearch::Bodies::words, &kept)).size());
}
BENCHMARK(BM_PaletteIndexRebuild)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Its second half alone: the postings of texts already prepared.
void BM_PalettePostings(benchmark::State& state) {
  const Inputs& in = inputs();
  const std::vector<PaletteCandidate> prepared = PaletteSearch::candidates(in.chats, in.sections, in.notes, PaletteSearch::Bodies::words);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<PaletteCandidate> copy = prepared;
    state.ResumeTiming();
    benchmark::DoNotOptimize(PaletteIndex(std::move(copy)).size());
  }
}
BENCHMARK(BM_PalettePostings)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// One keystroke: the actions are prepared again (as the app does for every query), then everything is ranked
// and the matches ordered.
void BM_PaletteKeystroke(benchmark::State& state, const char* query) {
  const PaletteIndex& others = index();
  std::size_t matches = 0;
  for (auto _ : state) {
    const std::vector<PaletteCandidate> prepared = actions();
    const auto results = PaletteSearch::results(query, prepared, others, 40, 30, 60);
    matches = results.size();
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK_CAPTURE(BM_PaletteKeystroke, oneLetter, "g")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaletteKeystroke, twoLetters, "ga")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaletteKeystroke, word, "garden")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaletteKeystroke, twoWords, "meeting tomat")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaletteKeystroke, nothingMatches, "qqqzx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaletteKeystroke, empty, "")->Unit(benchmark::kMillisecond);

}  // namespace
