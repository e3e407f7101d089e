// The privacy review as the user meets it: the review sheet's view coming up for a held message until its
// masked preview is ready (a 100,000-character message with 500 findings, and one holding a long run of
// dots before an "@"), and the hide-list editor's try-it preview of 10,000 characters against 1,000
// always-hide terms with the name finders on. The masking runs on the thread pool; the time is the wall
// time from the request to the answer on the main thread.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>

#include <memory>
#include <string>
#include <vector>

#include "App/App.hpp"
#include "AppModel/AppModel.hpp"
#include "Base/GuardState.hpp"
#include "Privacy/PrivacyReviewView.hpp"
#include "support/TempDir.hpp"

using namespace orvik;
using namespace sundrelane;

namespace {

struct Review {
  test::TempDir dir;
  GuardState guard{{}, nullptr};
  std::unique_ptr<AppModel> model = std::make_unique<AppModel>(std::make_shared<SettingsStore>(dir / "settings.json"));
  std::unique_ptr<App> app = std::make_unique<App>(*model);
  PrivacyReviewView view;
  PendingSend held;

  Review(std::string text, std::vector<PIIFinding> findings) {
    HideList list;
    list.findNames = false;
    model->linkGuard(&guard);
    guard.setHideList(list);
    held = PendingSend{Uuid::random(), std::move(text), std::move(findings), std::nullopt, Uuid::random(),
                       ProviderKind::anthropic, {}, {}, {}};
    view.setModel(&app->review());
  }

  // The review comes up: the sheet reads what it lists, then waits for its preview.
  void open() {
    QEventLoop loop;
    const auto ready = QObject::connect(&view, &PrivacyReviewView::previewChanged, &loop, [&] {
      if (view.previewReady()) loop.quit();
    });
    model->sending().setPendingReview(held);
    benchmark::DoNotOptimize(view.groups());
    benchmark::DoNotOptimize(view.recipients());
    benchmark::DoNotOptimize(view.confirmMessage());
    if (!view.previewReady()) loop.exec();
    QObject::disconnect(ready);
    model->sending().setPendingReview(std::nullopt);
  }
};

// 500 distinct e-mail addresses in 100,000 characters of plain prose.
void BM_ReviewOpens_100kChars_500Findings(benchmark::State& state) {
  std::string text;
  std::vector<PIIFinding> findings;
  const std::string filler = "The garden plan for spring needs more compost and a second water butt by the shed. ";
  for (int n = 0; n < 500; ++n) {
    const std::string mail = "person" + std::to_string(n) + "@example.org";
    while (text.size() < static_cast<std::size_t>(n + 1) * 200 - mail.size() - 1) text += filler;
    text += mail + " ";
    findings.push_back(PIIFinding{PIIKind::email, mail, {}});
  }
  text.resize(100'000, '.');
  Review review(text, findings);
  for (auto _ : state) review.open();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReviewOpens_100kChars_500Findings)->Unit(benchmark::kMillisecond)->UseRealTime();

// A run of 40,000 dots before an "@", which a backtracking e-mail pattern takes quadratic time over.
void BM_ReviewOpens_LongRunOfDots(benchmark::State& state) {
  const std::string text = "Write to ana@example.org about " + std::string(40'000, '.') + "@example.org today.";
  Review review(text, {PIIFinding{PIIKind::email, "ana@example.org", {}}});
  for (auto _ : state) review.open();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReviewOpens_LongRunOfDots)->Unit(benchmark::kMillisecond)->UseRealTime();

// The try-it box: 10,000 characters masked under 1,000 always-hide terms with the name finders on.
void BM_TryItPreview_10kChars_1000Terms(benchmark::State& state) {
  GuardState guard({}, nullptr);
  HideList list;
  list.findNames = true;
  for (int n = 0; n < 1000; ++n) list.terms.push_back("Project Term" + std::to_string(n));
  guard.setHideList(list);
  std::string text;
  const std::string filler = "Anna Schmidt met the Lyon team about Project Term42 and mailed ann@example.org. ";
  while (text.size() < 10'000) text += filler;
  text.resize(10'000);
  const auto masked = [](GuardState& g, std::string t) -> QCoro::Task<std::size_t> {
    auto preview = co_await g.previewHiding(std::move(t));
    if (!preview) std::abort();
    co_return preview.value().sent.size();
  };
  for (auto _ : state) benchmark::DoNotOptimize(QCoro::waitFor(masked(guard, text)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TryItPreview_10kChars_1000Terms)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
