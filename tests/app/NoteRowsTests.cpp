// The notes list's rows: any new list is taken in with row signals that, replayed on a copy of the old
// list, give the new one; rows that leave or come as neighbours do so as one range.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <random>
#include <string>
#include <vector>

#include "Notes/NoteRows.hpp"
#include "Notes/NotesPageView.hpp"
#include "Notes/NotesState.hpp"
#include "support/TempDir.hpp"

namespace note_rows_tests {

using namespace orvik;

namespace {

NoteRows::Row row(int n, std::string title = {}) {
  NoteRows::Texts texts;
  texts.key = "note-" + std::to_string(n);
  texts.title = title.empty() ? "Note " + std::to_string(n) : std::move(title);
  return {std::make_shared<const NoteRows::Texts>(std::move(texts))};
}

std::vector<NoteRows::Row> rows(int first, int last) {
  std::vector<NoteRows::Row> out;
  for (int n = first; n < last; ++n) out.push_back(row(n));
  return out;
}

// A copy of the model's rows (key and title) kept up to date from its signals alone.
class Mirror {
 public:
  explicit Mirror(NoteRows& model) : model_(model) {
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
      for (int i = first; i <= last; ++i) rows_.insert(rows_.begin() + i, read(i));
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int last) {
      rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
    });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                     [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                       std::vector<std::string> moved(rows_.begin() + first, rows_.begin() + last + 1);
                       rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
                       const int at = to > first ? to - (last - first + 1) : to;
                       rows_.insert(rows_.begin() + at, moved.begin(), moved.end());
                                      });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [this](const QModelIndex& from, const QModelIndex& to) {
      for (int i = from.row(); i <= to.row(); ++i) rows_[static_cast<std::size_t>(i)] = read(i);
    });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [this] {
      rows_.clear();
      for (int i = 0; i < model_.rowCount(); ++i) rows_.push_back(read(i));
    });
  }

  const std::vector<std::string>& rows() const { return rows_; }

 private:
  std::string read(int i) const {
    const QModelIndex at = model_.index(i);
    return (at.data(NoteRows::KeyRole).toString() + "|" + at.data(NoteRows::TitleRole).toString()).toStdString();
  }

  NoteRows& model_;
  std::vector<std::string> rows_;
};

std::vector<std::string> expected(const std::vector<NoteRows::Row>& list) {
  std::vector<std::string> out;
  for (const NoteRows::Row& r : list) out.push_back(r.key() + "|" + r.texts->title);
  return out;
}

// Rows come with texts made afresh for each list, or, as the notes page gives them, with the texts kept per
// note and shared by every list until the note changes.
TEST(NoteRows, AnyNewListIsTakenInWithSignalsThatReplayToIt) {
  for (const bool shared : {false, true}) {
    NoteRows model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Mirror mirror(model);
    std::mt19937 random(71);
    std::vector<NoteRows::Row> kept = rows(0, 40);
    for (int step = 0; step < 400; ++step) {
      // A new list drawn from 40 notes: some left out, some retitled, and now and then some moved.
      std::vector<NoteRows::Row> next;
      for (int n = 0; n < 40; ++n) {
        const bool retitled = random() % 5 == 0;
        const bool listed = random() % 3 != 0;
        if (shared && retitled) kept[n] = row(n, "Retitled " + std::to_string(step));
        if (!listed) continue;
        next.push_back(shared ? kept[n] : row(n, retitled ? "Retitled " + std::to_string(step) : std::string()));
      }
      if (step % 4 == 0 && next.size() > 2) std::swap(next[random() % next.size()], next[random() % next.size()]);
      if (step % 7 == 0) std::shuffle(next.begin(), next.end(), random);
      model.show(next);
      ASSERT_EQ(mirror.rows(), expected(next)) << (shared ? "shared" : "fresh") << " texts, step " << step;
    }
  }
}

// What a search keystroke or a load does to the list: each run of neighbouring rows that leaves or comes is
// one signal, however long.
TEST(NoteRows, RowsLeaveAndComeAsRangesOfNeighbours) {
  struct Case {
    const char* name;
    std::vector<NoteRows::Row> before;
    std::vector<NoteRows::Row> after;
    int changes;  // signals of rows inserted, removed or moved
  };
  std::vector<NoteRows::Row> everyOther;
  for (int n = 0; n < 5000; n += 2) everyOther.push_back(row(n));
  std::vector<NoteRows::Row> twoBlocks = rows(0, 100);
  for (NoteRows::Row& r : rows(4000, 4100)) twoBlocks.push_back(r);
  const std::vector<Case> cases = {
      {"a load", {}, rows(0, 5000), 1},
      {"a search that keeps the first rows", rows(0, 5000), rows(0, 100), 1},
      {"a search that keeps two blocks", rows(0, 5000), twoBlocks, 2},
      {"the search cleared", twoBlocks, rows(0, 5000), 2},
      {"a search that finds nothing", rows(0, 5000), {}, 1},
      {"every other row", rows(0, 5000), everyOther, 2500},
  };
  for (const Case& c : cases) {
    NoteRows model;
    model.show(c.before);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    model.show(c.after);
    EXPECT_EQ(model.rowCount(), static_cast<int>(c.after.size())) << c.name;
    EXPECT_EQ(inserted.count() + removed.count() + moved.count(), c.changes) << c.name;
  }
}

}  // namespace

}  // namespace note_rows_tests

namespace note_section_tests {

using namespace orvik;
using namespace sundrelane;

// The sections a note can be saved into follow the notes state's Library sections, with row signals.
TEST(SectionChoices, FollowTheLibrarySectionsOfTheNotes) {
  test::TempDir dir;
  AppContext context;
  context.settings = std::make_shared<SettingsStore>(dir / "settings.json");
  NotesState notes(std::move(context));
  NotesPageView view;
  QAbstractItemModelTester tester(view.sections(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  Workspace work, home;
  work.id = Uuid::random();
  work.name = "Work";
  home.id = Uuid::random();
  home.name = "Home";
  notes.setLibrary({work, home}, {});
  view.setModel(&notes);
  const auto names = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < view.sections()->count(); ++i)
      out.push_back(view.sections()->index(i).data(SectionChoices::NameRole).toString().toStdString());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Work", "Home"}));
  QSignalSpy count(view.sections(), &SectionChoices::countChanged);
  notes.setLibrary({home}, {});
  EXPECT_EQ(names(), std::vector<std::string>{"Home"});
  EXPECT_EQ(view.sections()->index(0).data(SectionChoices::KeyRole).toString().toStdString(), home.id.string());
  EXPECT_EQ(count.count(), 1);
  view.setModel(nullptr);
  EXPECT_EQ(view.sections()->count(), 0);
}

}  // namespace note_section_tests
