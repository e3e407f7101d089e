// The notes page's cost with 1,000 notes of 10 KB: one keystroke in the search field (the list worked out
// again under the longer search, its rows updated), one keystroke in the editor (the note changed and its
// row updated), and the debounced save that follows (the sealed notes file and the one changed plain file).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "Notes/NotesPageView.hpp"
#include "Notes/NotesState.hpp"
#include "support/TempDir.hpp"

using namespace orvik;
using namespace sundrelane;

namespace {

constexpr int kNotes = 1000;

// A note of about 10 KB: a title line, then sentences of ordinary words.
std::string body(int i) {
  std::string text = "Meeting " + std::to_string(i) + " about the budget\n";
  const std::string sentence = "We went through the figures for the quarter and agreed on the next steps together. ";
  while (text.size() < 10 * 1024) text += sentence + std::to_string(i % 97) + " ";
  return text;
}

// The notes state alone, made from a context with a settings file in `dir` and the app's own timers.
std::unique_ptr<NotesState> notesIn(const std::filesystem::path& dir) {
  AppContext context;
  context.settings = std::make_shared<SettingsStore>(dir / "settings.json");
  context.timers = makeQtTimers();
  return std::make_unique<NotesState>(std::move(context));
}

struct Fixture {
  test::TempDir dir;
  std::unique_ptr<NotesState> owned = notesIn(dir.path());
  NotesState& model = *owned;
  NotesPageView view;

  explicit Fixture(bool plainFolder = false) {
    std::vector<Note> notes;
    notes.reserve(kNotes);
    for (int i = 0; i < kNotes; ++i) {
      Note note = Note::make(body(i), currentDate() - std::chrono::minutes(i));
      note.pinned = i % 50 == 0;
      notes.push_back(std::move(note));
    }
    if (plainFolder) {
      std::filesystem::create_directories(dir / "notes");
      model.setPlainNoteFolder(PlainNoteFolder(dir / "notes"));
      notes[0].storage = NoteStorage::plainFile;
      notes[0].fileName = PlainNoteFolder::fileName(notes[0]);
    }
    model.setStore(std::make_shared<NoteStore>(dir / "data", SecretBox(SecretBox::generateKey())));
    model.setNotes(std::move(notes));
    model.setSelectedNoteID(model.notes()[0].id);
    view.setModel(&model);
  }
};

void BM_SearchKeystrokeIn1000Notes(benchmark::State& state) {
  Fixture f;
  f.view.setFilter(QStringLiteral("figur"));  // every note's search text is made once, before the timing
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    f.view.setFilter(longer ? QStringLiteral("figure") : QStringLiteral("figur"));
    benchmark::DoNotOptimize(f.view.rows()->rowCount());
  }
}
BENCHMARK(BM_SearchKeystrokeIn1000Notes)->Unit(benchmark::kMicrosecond);

void BM_EditorKeystrokeIn1000Notes(benchmark::State& state) {
  Fixture f;
  const Uuid id = f.model.notes()[0].id;
  std::string text = f.model.notes()[0].body;
  for (auto _ : state) {
    text.push_back('x');
    f.model.updateNote(id, text);
    benchmark::DoNotOptimize(f.view.rows()->rowCount());
  }
}
BENCHMARK(BM_EditorKeystrokeIn1000Notes)->Unit(benchmark::kMicrosecond);

// The save that the delay starts, run at once: 10 MB of notes sealed and written, one plain file written.
void BM_DebouncedSaveOf1000Notes(benchmark::State& state) {
  Fixture f(true);
  const Uuid id = f.model.notes()[0].id;
  std::string text = f.model.notes()[0].body;
  for (auto _ : state) {
    state.PauseTiming();
    text.push_back('x');
    f.model.updateNote(id, text);
    state.ResumeTiming();
    f.model.flush();
  }
}
BENCHMARK(BM_DebouncedSaveOf1000Notes)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- A real size: 500 and 5,000 notes (LargeCase.hpp) ----
// Loading them into the page (the rows made the first time) against parsing the same notes from their
// stored JSON; and a search typed and cleared a letter at a time, its slowest keystroke against finding the
// typed words in every note's text with a plain search. Goals at 5,000 notes: load under 200 ms, every
// keystroke under 16 ms (firstMs: the first letter typed, which finds the search texts made).

#include <chrono>

#include "LargeCase.hpp"
#include "Platform/Json.hpp"

namespace {

using BenchClock = std::chrono::steady_clock;

template <class Work>
double millisecondsOf(Work&& work) {
  const auto start = BenchClock::now();
  work();
  return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

void LargeNotesLoad(benchmark::State& state) {
  const std::vector<Note> notes = large_case::notes(static_cast<int>(state.range(0)));
  const std::string stored = nlohmann::json(notes).dump();
  double loads = 0, parses = 0;
  for (auto _ : state) {
    parses += millisecondsOf([&] { benchmark::DoNotOptimize(Json::decode<std::vector<Note>>(*Json::parse(stored))); });
    test::TempDir dir;
    std::unique_ptr<NotesState> owned = notesIn(dir.path());
    NotesState& model = *owned;
    NotesPageView view;
    view.setModel(&model);
    std::vector<Note> copy = notes;
    const double milliseconds = millisecondsOf([&] {
      model.setNotes(std::move(copy));
      benchmark::DoNotOptimize(view.rows()->rowCount());
    });
    loads += milliseconds;
    state.SetIterationTime(milliseconds / 1000);
  }
  state.counters["xParse"] = loads / parses;
}
BENCHMARK(LargeNotesLoad)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

void LargeNotesSearch(benchmark::State& state) {
  test::TempDir dir;
  std::unique_ptr<NotesState> owned = notesIn(dir.path());
  NotesState& model = *owned;
  NotesPageView view;
  view.setModel(&model);
  model.setNotes(large_case::notes(static_cast<int>(state.range(0))));
  // The user opens the page and starts typing a moment later: the page prepares the notes' search texts
  // while idle in between.
  const auto opened = BenchClock::now();
  while (BenchClock::now() - opened < std::chrono::milliseconds(500)) QCoreApplication::processEvents();
  const std::vector<QString> typed = {"b", "bu", "bud", "budg", "budge", "budget", "budget r", "budget re",
                                      "budget rep", "budget re", "budget r", "budget", "budg", "b", ""};
  double worst = 0, sum = 0, plainWorst = 0, first = -1;
  std::size_t keystrokes = 0;
  for (auto _ : state) {
    double slowest = 0;
    for (const QString& text : typed) {
      const double milliseconds = millisecondsOf([&] { view.setFilter(text); });
      slowest = std::max(slowest, milliseconds);
      if (first < 0) first = milliseconds;
      sum += milliseconds;
      ++keystrokes;
      const std::string needle = text.toStdString();
      plainWorst = std::max(plainWorst, millisecondsOf([&] {
        std::size_t found = 0;
        for (const Note& note : model.notes()) found += note.body.find(needle) != std::string::npos;
        benchmark::DoNotOptimize(found);
      }));
    }
    worst = std::max(worst, slowest);
    state.SetIterationTime(slowest / 1000);
  }
  state.counters["worstMs"] = worst;
  state.counters["meanMs"] = sum / static_cast<double>(keystrokes);
  state.counters["firstMs"] = first;
  state.counters["plainFindWorstMs"] = plainWorst;
}
BENCHMARK(LargeNotesSearch)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
