// The review of proposed Library changes: what opening a review of 8 changes on 40,000-character pages
// costs (the cards and their diff excerpts), what one keystroke in a card's editor on such a page costs
// (the draft check), and handing over the user's wording (its diff worked out once).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "AppModel/AppModel.hpp"
#include "Library/KBReviewView.hpp"
#include "Library/LineDiff.hpp"
#include "support/TempDir.hpp"

using namespace orvik;
using namespace sundrelane;

namespace {

constexpr int kChanges = 8;
constexpr std::size_t kPageCharacters = 40000;

// A page body of about `characters` characters in lines of about 80, numbered by `seed`.
std::string body(std::size_t characters, int seed) {
  std::string out;
  for (int line = 0; out.size() < characters; ++line)
    out += "Line " + std::to_string(line) + " of page " + std::to_string(seed) +
           ": a sentence about the garden, the tulips and the plans for spring.\n";
  out.resize(characters);
  return out;
}

// Eight changes: half add a paragraph to a full page, half write a new full page.
KBReview review() {
  WikiProposal group{Uuid::random(), "Work", {}};
  for (int i = 0; i < kChanges; ++i) {
    PageChange change;
    change.pageID = PageID::fromPath("topics/page-" + std::to_string(i));
    change.after.title = "Page " + std::to_string(i);
    const std::string old = i % 2 == 0 ? body(kPageCharacters - 400, i) : std::string();
    if (i % 2 == 0) change.before = Page{};
    change.after.body = i % 2 == 0 ? old + "\n" + body(390, 100 + i) : body(kPageCharacters, i);
    change.diff = LineDiff::diff(old, change.after.body);
    group.proposal.changes.push_back(std::move(change));
  }
  return KBReview{Uuid::random(), "Garden", {std::move(group)}, false, false, {}};
}

struct Review {
  std::unique_ptr<LibraryState> library = std::make_unique<LibraryState>(AppContext{});
  KBReviewView view;
  Review() { view.setModel(library.get()); }
};

void BM_OpenReviewOf8ChangesOn40kPages(benchmark::State& state) {
  Review r;
  const KBReview proposed = review();
  for (auto _ : state) {
    KBReview fresh = proposed;
    fresh.id = Uuid::random();
    r.library->setKbJob(KBJobState::review(std::move(fresh)));
    benchmark::DoNotOptimize(r.view.rows()->rowCount());
    state.PauseTiming();
    r.library->setKbJob(KBJobState::idle());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenReviewOf8ChangesOn40kPages)->Unit(benchmark::kMillisecond);

// One keystroke in the editor of a full page: the draft's check, with the text as QML hands it over.
void BM_KeystrokeInEditorOf40kPage(benchmark::State& state) {
  Review r;
  const QString draft = QString::fromStdString(body(kPageCharacters - 1, 1));
  for (auto _ : state) benchmark::DoNotOptimize(r.view.draftProblem(draft + QLatin1Char('x')));
}
BENCHMARK(BM_KeystrokeInEditorOf40kPage)->Unit(benchmark::kMicrosecond);

// A draft of 40,000 characters with combining marks: its bytes exceed the limit, so characters are counted.
void BM_KeystrokeInEditorOfAccented40kPage(benchmark::State& state) {
  Review r;
  const QString draft = QString("e\u0301").repeated(static_cast<int>(kPageCharacters) - 1);
  for (auto _ : state) benchmark::DoNotOptimize(r.view.draftProblem(draft + QLatin1Char('x')));
}
BENCHMARK(BM_KeystrokeInEditorOfAccented40kPage)->Unit(benchmark::kMicrosecond);

// "Use my wording" on a 40,000-character page, then "Back to the original" and the same wording again:
// the second handover finds its diff already worked out.
void BM_UseWordingOn40kPage(benchmark::State& state) {
  Review r;
  r.library->setKbJob(KBJobState::review(review()));
  const QString wording = QString::fromStdString(body(kPageCharacters - 400, 0) + "\nMine.");
  for (auto _ : state) {
    r.view.useWording(1, wording + QString::number(state.iterations()));
    r.view.backToOriginal(1);
  }
}
BENCHMARK(BM_UseWordingOn40kPage)->Unit(benchmark::kMillisecond);

}  // namespace
