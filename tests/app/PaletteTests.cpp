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
#include "Palette/PaletteState.hpp"
#include "Palette/PaletteView.hpp"

namespace palette_tests {

using namespace sundrelane;
using namespace orvik;
using namespace orvik::test;

class PaletteTest : public ChatModelTest {
 protected:
  Uuid section = Uuid::random();
  // The notes the palette searches and opens come from the notes feature, which the App links in.
  App& app = top();
  LibraryState& library() { return app.library(); }

  void rebuild() { QCoro::waitFor(app.palette().rebuildIndex()); }

  std::vector<std::string> titles(std::string_view query) {
    std::vector<std::string> out;
    for (const auto& item : app.palette().items(query)) out.push_back(item.title);
    return out;
  }
  bool shows(std::string_view query, const std::string& title) {
    const auto all = titles(query);
    return std::find(all.begin(), all.end(), title) != all.end();
  }
  const PaletteState::Item* row(std::string_view query, const std::string& title) {
    static std::vector<PaletteState::Item> items;
    items = app.palette().items(query);
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.title == title; });
    return found == items.end() ? nullptr : &*found;
  }

  // One Library section, "Work", holding `pages` (path, title, body) in its store, scanned and listed: the
  // palette reads the bodies from the store.
  void library(const std::vector<std::array<std::string, 3>>& pages) {
    Workspace work;
    work.id = section;
    work.name = "Work";
    library().setWorkspaces({work});
    const auto store = std::make_shared<KnowledgeBase>(dir / "Library");
    for (const auto& [path, title, body] : pages) {
      Page page;
      page.title = title;
      page.body = body;
      store->write(page, PageID::fromPath(path));
    }
    library().setKbs({{section, store}});
    const LibraryScan scan = store->scan();
    library().setLibraryScans({{section, scan}});
    library().setAllWikiPages({{section, scan.summaries()}});
  }
};

TEST_F(PaletteTest, RowsOpenTheirChatPageOrNoteAndNameWhereTheTextWasFound) {
  Conversation trip = chatWith({user("we talk about the harbour")}, "Trip to Oslo");
  trip.isIncognito = true;
  model->chats().modifyConversations([&](auto& list) { list.push_back(trip); });
  library({{"projects/alpha", "Alpha launch", "the harbour crane"}});
  const Note note = Note::make("Shopping list\nharbour fish", currentDate());
  app.notes().setNotes({note});
  rebuild();
  ASSERT_TRUE(app.palette().indexBuiltAt());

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
    const PaletteState::Item* found = row("harbour", c.title);
    ASSERT_NE(found, nullptr) << c.title;
    EXPECT_EQ(found->subtitle, c.subtitle);
  }
  EXPECT_EQ(row("oslo", "Trip to Oslo")->subtitle, "Incognito");

  app.palette().run(*row("alpha", "Alpha launch"));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);
  EXPECT_EQ(library().selectedPage(), (PageRef{section, PageID::fromPath("projects/alpha")}));
  app.palette().run(*row("shopping", "Shopping list"));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
  EXPECT_EQ(app.notes().selectedNoteID(), note.id);
  app.palette().run(*row("oslo", "Trip to Oslo"));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  EXPECT_EQ(model->selectedID(), trip.id);
}

TEST_F(PaletteTest, WhatIsGoneSinceTheBuildGivesNoRow) {
  const Conversation kept = chatWith({user("hello")}, "Garden plan");
  const Conversation hidden = chatWith({user("hello")}, "Garden secrets");
  model->chats().modifyConversations([&](auto& list) { list = {kept, hidden}; });
  library({{"garden", "Garden beds", ""}, {"gardening", "Gardening tools", ""}});
  const Note note = Note::make("Garden shopping", currentDate());
  app.notes().setNotes({note});
  rebuild();
  for (const char* title : {"Garden plan", "Garden secrets", "Garden beds", "Gardening tools", "Garden shopping"})
    EXPECT_TRUE(shows("garden", title)) << title;

  locks().setHiddenIDs({hidden.id});                                        // hidden since
  library().setAllWikiPages({{section, {PageSummary{PageID::fromPath("garden"), "Garden beds", {}}}}});  // removed
  app.notes().setNotes({});                                                     // deleted
  EXPECT_EQ(titles("garden"), (std::vector<std::string>{"Garden beds", "Garden plan"}));
  EXPECT_FALSE(shows("", "Garden shopping"));
}

TEST_F(PaletteTest, TheNewestBuildWinsWhicheverFinishesLast) {
  // The first build has far more to fold, so it is still running when the second, small one is done.
  std::vector<Note> many;
  for (int i = 0; i < 20000; ++i) many.push_back(Note::make("Old note " + std::to_string(i), currentDate()));
  app.notes().setNotes(many);
  QCoro::Task<> older = app.palette().rebuildIndex();
  app.notes().setNotes({Note::make("Fresh note", currentDate())});
  QCoro::waitFor(app.palette().rebuildIndex());
  QCoro::waitFor(std::move(older));
  ASSERT_TRUE(app.palette().index());
  EXPECT_EQ(app.palette().index()->index.size(), 1u);
  EXPECT_TRUE(shows("fresh", "Fresh note"));
}

TEST_F(PaletteTest, ActionsFollowTheUndoableSaveAndTheRevealedChats) {
  // The actions an empty query lists, which come first, in order.
  const auto ids = [&] {
    std::vector<std::string> out;
    for (const auto& item : app.palette().items(""))
      if (item.kind == PaletteCandidate::Kind::action) out.push_back(item.id);
    return out;
  };
  const std::vector<std::string> plain = ids();
  EXPECT_EQ(plain.front(), "new");
  EXPECT_EQ(std::count(plain.begin(), plain.end(), "undo"), 0);
  EXPECT_EQ(std::count(plain.begin(), plain.end(), "hideagain"), 0);
  library().setLastApplied(std::vector<WikiApplied>{});
  locks().setHiddenRevealed({Uuid::random()});
  const std::vector<std::string> both = ids();
  EXPECT_EQ(both.size(), plain.size() + 2);
  EXPECT_EQ(*(std::find(both.begin(), both.end(), "save") + 1), "undo");
  EXPECT_EQ(both.back(), "hideagain");
  const auto rows = app.palette().items("");
  for (std::size_t i = 0; i < both.size(); ++i) EXPECT_EQ(rows[i].kind, PaletteCandidate::Kind::action);
}

// The notes and calendar actions reach their places: a new note is made there, and the full calendar
// opens and closes back to where it was opened from.
TEST_F(PaletteTest, NotesAndCalendarActionsOpenTheirPlaces) {
  const auto run = [&](std::string_view query, const std::string& title) {
    const PaletteState::Item* item = row(query, title);
    ASSERT_NE(item, nullptr) << title;
    app.palette().run(*item);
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
  model->chats().modifyConversations([&](auto& list) { list.push_back(chat); });
  model->setSelectedID(chat.id);
  const PaletteState::Item* query = row("library use", "Change how this chat uses my Library");
  ASSERT_NE(query, nullptr);
  const PaletteState::Item action = *query;
  const std::pair<WikiMode, std::string> steps[] = {
      {WikiMode::automatic, "Library: Auto. Orvik reads your Library only when a page clearly relates to what you "
                            "ask, and says which pages it used."},
      {WikiMode::always, "Library: Always. Orvik looks through your Library for every message."},
      {WikiMode::off, "Library: Off. The model answers alone. Your Library is not read."},
  };
  for (const auto& [mode, notice] : steps) {
    app.palette().run(action);
    EXPECT_EQ(model->sending().currentWikiMode(), mode);
    EXPECT_EQ(model->notices().info(), notice);
  }
}

TEST_F(PaletteTest, TheViewsRowsAreAWellFormedList) {
  PaletteView view;
  QAbstractItemModelTester tester(view.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  view.setModel(&app.palette());
  palette().setShown(true);
  // Opening the palette reads the Library again, which has no folder here: the pages are set after that.
  ASSERT_TRUE(QTest::qWaitFor([&] { return library().refreshesRunning() == 0; }));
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
  palette().setShown(false);
}

// The palette's state alone, from sources of its own (no app model, no window): what it finds, what it
// leaves out once gone, and what a row asks for.
TEST(PaletteStateTest, FindsWhatItsSourcesHoldAndAsksForWhatARowOpens) {
  const Uuid kept = Uuid::random(), locked = Uuid::random(), work = Uuid::random();
  std::vector<Uuid> searchable{kept, locked};
  std::vector<Note> notes{Note::make("Harbour fish\nbuy cod", currentDate())};
  Workspace section;
  section.id = work;
  section.name = "Work";
  const PageSummary page{PageID::fromPath("harbour"), "Harbour crane", {}};
  std::map<Uuid, std::vector<PageSummary>> listed{{work, {page}}};
  PaletteSources sources;
  sources.chats = [&] {
    const auto text = std::make_shared<const std::string>("the harbour");
    return std::vector<PaletteSearch::ConversationEntry>{{kept, "Harbour trip", false, text},
                                                         {locked, "Harbour secrets", false, text}};
  };
  sources.chatIDs = [&] { return searchable; };
  const std::vector<Workspace> sections{section};
  sources.sections = [&]() -> const std::vector<Workspace>& { return sections; };
  sources.scannedPages = [&] {
    return std::vector<PaletteSearch::SectionPages>{
        {work, "Work", {PageSearchEntry::make(page, {}, "the harbour")},
         [](const PageID&) -> std::optional<std::string> { return "the harbour"; }}};
  };
  sources.listedPages = [&]() -> const std::map<Uuid, std::vector<PageSummary>>& { return listed; };
  sources.notes = [&]() -> const std::vector<Note>& { return notes; };
  PaletteState palette(std::move(sources));
  QCoro::waitFor(palette.rebuildIndex());
  ASSERT_TRUE(palette.indexBuiltAt());

  const auto titles = [&] {
    std::vector<std::string> out;
    for (const auto& item : palette.items("harbour")) out.push_back(item.title);
    std::sort(out.begin(), out.end());
    return out;
  };
  EXPECT_EQ(titles(), (std::vector<std::string>{"Harbour crane", "Harbour fish", "Harbour secrets", "Harbour trip"}));
  // A chat locked, a page no longer listed and a note deleted since the build are left out at once.
  searchable = {kept};
  listed.clear();
  palette.sourcesChanged();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Harbour fish", "Harbour trip"}));

  std::vector<Uuid> chats, opened;
  QObject::connect(&palette, &PaletteState::chatAsked, [&](const Uuid& id) { chats.push_back(id); });
  QObject::connect(&palette, &PaletteState::noteAsked, [&](const Uuid& id) { opened.push_back(id); });
  for (const auto& item : palette.items("harbour")) palette.run(item);
  EXPECT_EQ(chats, std::vector<Uuid>{kept});
  EXPECT_EQ(opened, std::vector<Uuid>{notes.front().id});
  // A row of a note deleted while the rows showed asks for nothing.
  const auto rows = palette.items("fish");
  notes.clear();
  for (const auto& item : rows) palette.run(item);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(palette.searchableChats(), 1u);
  EXPECT_EQ(palette.listedPages(), 0u);
}

}  // namespace palette_tests
