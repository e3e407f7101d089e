// The command palette's side of the app model: the index it builds, the actions it offers, and the rows a
// query gives, without chats, pages or notes that are gone or no longer searchable.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QTest>
#include <QCoroTask>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "App/App.hpp"
#include "ChatModelFixture.hpp"
#include "Palette/PaletteRows.hpp"
#include "Palette/PaletteView.hpp"

namespace palette_tests {

using namespace sundrelane;
using namespace orvik;
using namespace orvik::test;

class PaletteTest : public ChatModelTest {
 protected:
  Uuid section = Uuid::random();
  // The notes the palette searches and opens come from the notes feature, which the App links in.
  App app{*model};

  void rebuild() { QCoro::waitFor(model->rebuildPaletteIndex()); }

  std::vector<std::string> titles(std::string_view query) {
    std::vector<std::string> out;
    for (const auto& item : model->paletteItems(query)) out.push_back(item.title);
    return out;
  }
  bool shows(std::string_view query, const std::string& title) {
    const auto all = titles(query);
    return std::find(all.begin(), all.end(), title) != all.end();
  }
  const AppModel::PaletteItem* row(std::string_view query, const std::string& title) {
    static std::vector<AppModel::PaletteItem> items;
    items = model->paletteItems(query);
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.title == title; });
    return found == items.end() ? nullptr : &*found;
  }

  // One Library section, "Work", holding `pages` (path, title, body), scanned and listed.
  void library(const std::vector<std::array<std::string, 3>>& pages) {
    Workspace work;
    work.id = section;
    work.name = "Work";
    model->setWorkspaces({work});
    LibraryScan scan;
    std::vector<PageSummary> summaries;
    for (const auto& [path, title, body] : pages) {
      PageSummary summary{PageID::fromPath(path), title, {}};
      summaries.push_back(summary);
      scan.pages.push_back(std::make_shared<const PageSearchEntry>(PageSearchEntry{summary, {}, body}));
    }
    model->setLibraryScans({{section, scan}});
    model->setAllWikiPages({{section, summaries}});
  }
};

TEST_F(PaletteTest, RowsOpenTheirChatPageOrNoteAndNameWhereTheTextWasFound) {
  Conversation trip = chatWith({user("we talk about the harbour")}, "Trip to Oslo");
  trip.isIncognito = true;
  model->modifyConversations([&](auto& list) { list.push_back(trip); });
  library({{"projects/alpha", "Alpha launch", "the harbour crane"}});
  const Note note = Note::make("Shopping list\nharbour fish", currentDate());
  app.notes().setNotes({note});
  rebuild();
  ASSERT_TRUE(model->paletteIndexBuiltAt());

  struct Case {
    std::string title;
    std::string subtitle;
  };
  // "harbour" is only in the texts: each row says so in its own words.
  const Case cases[] = {
      {"Trip to Oslo", "Incognito · found in the conversation"},
      {"Alpha launch", "Work · found in the page text"},
      {"Shopping list", "Note · found in the text"},
  };
  for (const Case& c : cases) {
    const AppModel::PaletteItem* found = row("harbour", c.title);
    ASSERT_NE(found, nullptr) << c.title;
    EXPECT_EQ(found->subtitle, c.subtitle);
  }
  EXPECT_EQ(row("oslo", "Trip to Oslo")->subtitle, "Incognito");

  model->runPaletteItem(*row("alpha", "Alpha launch"));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);
  EXPECT_EQ(model->selectedPage(), (PageRef{section, PageID::fromPath("projects/alpha")}));
  model->runPaletteItem(*row("shopping", "Shopping list"));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
  EXPECT_EQ(app.notes().selectedNoteID(), note.id);
  model->runPaletteItem(*row("oslo", "Trip to Oslo"));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  EXPECT_EQ(model->selectedID(), trip.id);
}

TEST_F(PaletteTest, WhatIsGoneSinceTheBuildGivesNoRow) {
  const Conversation kept = chatWith({user("hello")}, "Garden plan");
  const Conversation hidden = chatWith({user("hello")}, "Garden secrets");
  model->modifyConversations([&](auto& list) { list = {kept, hidden}; });
  library({{"garden", "Garden beds", ""}, {"gardening", "Gardening tools", ""}});
  const Note note = Note::make("Garden shopping", currentDate());
  app.notes().setNotes({note});
  rebuild();
  for (const char* title : {"Garden plan", "Garden secrets", "Garden beds", "Gardening tools", "Garden shopping"})
    EXPECT_TRUE(shows("garden", title)) << title;

  model->setHiddenIDs({hidden.id});                                        // hidden since
  model->setAllWikiPages({{section, {PageSummary{PageID::fromPath("garden"), "Garden beds", {}}}}});  // removed
  app.notes().setNotes({});                                                     // deleted
  EXPECT_EQ(titles("garden"), (std::vector<std::string>{"Garden beds", "Garden plan"}));
  EXPECT_FALSE(shows("", "Garden shopping"));
}

TEST_F(PaletteTest, TheNewestBuildWinsWhicheverFinishesLast) {
  // The first build has far more to fold, so it is still running when the second, small one is done.
  std::vector<Note> many;
  for (int i = 0; i < 20000; ++i) many.push_back(Note::make("Old note " + std::to_string(i), currentDate()));
  app.notes().setNotes(many);
  QCoro::Task<> older = model->rebuildPaletteIndex();
  app.notes().setNotes({Note::make("Fresh note", currentDate())});
  QCoro::waitFor(model->rebuildPaletteIndex());
  QCoro::waitFor(std::move(older));
  ASSERT_TRUE(model->paletteIndex());
  EXPECT_EQ(model->paletteIndex()->index.size(), 1u);
  EXPECT_TRUE(shows("fresh", "Fresh note"));
}

TEST_F(PaletteTest, ActionsFollowTheUndoableSaveAndTheRevealedChats) {
  const auto ids = [&] {
    std::vector<std::string> out;
    for (const auto& action : model->paletteActions()) out.push_back(std::string(action.id));
    return out;
  };
  const std::vector<std::string> plain = ids();
  EXPECT_EQ(plain.front(), "new");
  EXPECT_EQ(std::count(plain.begin(), plain.end(), "undo"), 0);
  EXPECT_EQ(std::count(plain.begin(), plain.end(), "hideagain"), 0);
  model->setLastApplied(std::vector<WikiApplied>{});
  model->setHiddenRevealed({Uuid::random()});
  const std::vector<std::string> both = ids();
  EXPECT_EQ(both.size(), plain.size() + 2);
  EXPECT_EQ(*(std::find(both.begin(), both.end(), "save") + 1), "undo");
  EXPECT_EQ(both.back(), "hideagain");
  // The empty query lists every action first, in order.
  const auto rows = model->paletteItems("");
  for (std::size_t i = 0; i < both.size(); ++i) EXPECT_EQ(rows[i].id, both[i]);
}

// The notes and calendar actions reach their places: a new note is made there, and the full calendar
// opens and closes back to where it was opened from.
TEST_F(PaletteTest, NotesAndCalendarActionsOpenTheirPlaces) {
  const auto run = [&](std::string_view query, const std::string& title) {
    const AppModel::PaletteItem* item = row(query, title);
    ASSERT_NE(item, nullptr) << title;
    model->runPaletteItem(*item);
  };
  run("new note", "New note");
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
  ASSERT_EQ(app.notes().notes().size(), 1u);
  EXPECT_EQ(app.notes().selectedNoteID(), app.notes().notes().front().id);
  model->setSidebarMode(SidebarMode::chats);
  run("notes", "Show Notes");
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
  run("calendar full", "Open the calendar full size");
  EXPECT_EQ(model->sidebarMode(), SidebarMode::calendar);
  run("calendar full", "Open the calendar full size");
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
}

TEST_F(PaletteTest, ChangingTheLibraryUseCyclesAndSaysSo) {
  Conversation chat = chatWith({user("hi")}, "Plans");
  chat.wikiMode = WikiMode::off;
  model->modifyConversations([&](auto& list) { list.push_back(chat); });
  model->setSelectedID(chat.id);
  const AppModel::PaletteItem* query = row("library use", "Change how this chat uses my Library");
  ASSERT_NE(query, nullptr);
  const AppModel::PaletteItem action = *query;
  const std::pair<WikiMode, std::string> steps[] = {
      {WikiMode::automatic, "Library: Auto. Orvik reads your Library only when a page clearly relates to what you "
                            "ask, and says which pages it used."},
      {WikiMode::always, "Library: Always. Orvik looks through your Library for every message."},
      {WikiMode::off, "Library: Off. The model answers alone. Your Library is not read."},
  };
  for (const auto& [mode, notice] : steps) {
    model->runPaletteItem(action);
    EXPECT_EQ(model->currentWikiMode(), mode);
    EXPECT_EQ(model->infoNotice(), notice);
  }
}

TEST_F(PaletteTest, TheViewsRowsAreAWellFormedList) {
  PaletteView view;
  QAbstractItemModelTester tester(view.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  view.setModel(model.get());
  model->setShowPalette(true);
  // Opening the palette reads the Library again, which has no folder here: the pages are set after that.
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->refreshesRunning() == 0; }));
  library({{"a", "Alpha", ""}, {"b", "Beta", ""}});
  rebuild();
  view.start();
  const int count = view.rows()->rowCount();
  ASSERT_GT(count, 9);
  const QModelIndex first = view.rows()->index(0);
  EXPECT_TRUE(first.data(PaletteRows::HeaderRole).toBool());
  EXPECT_EQ(first.data(PaletteRows::BadgeRole).toString(), "Ctrl+1");
  EXPECT_FALSE(view.rows()->index(1).data(PaletteRows::HeaderRole).toBool());
  EXPECT_EQ(view.rows()->index(9).data(PaletteRows::BadgeRole).toString(), "");
  // The pages follow the actions under a header of their own.
  int alpha = -1;
  for (int i = 0; i < count; ++i)
    if (view.rows()->index(i).data(PaletteRows::TitleRole).toString() == "Alpha") alpha = i;
  ASSERT_GT(alpha, 0);
  EXPECT_TRUE(view.rows()->index(alpha).data(PaletteRows::HeaderRole).toBool());
  view.setQuery("zzqx");
  EXPECT_EQ(view.rows()->rowCount(), 0);
  EXPECT_EQ(view.highlighted(), -1);
  EXPECT_EQ(view.emptyText(), QStringLiteral("Nothing matches “zzqx”."));
  model->setShowPalette(false);
}

}  // namespace palette_tests
