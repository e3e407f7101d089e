// The Library page reader and the ways into it: loading the selected page, restoring and deleting, the
// outside applications (file manager, Obsidian), source labels and page links.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>

#include <atomic>
#include <fstream>
#include <thread>

#include "ChatModelFixture.hpp"
#include "Base/RichTextBlocks.hpp"
#include "Base/RichTextModel.hpp"
#include "Base/OutsideApps.hpp"
#include "Library/ReaderTexts.hpp"
#include "Library/ReaderView.hpp"
#include "Platform/Bytes.hpp"
#include "support/DesktopEnv.hpp"

namespace reader_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Missing parent folders are made first, and a file already there is replaced, so a test can write
// the same path again. The temporary stream closes at the end of its statement, so the text is on
// disk when this returns.
void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

// Runs the library against real stores in the test's folder, with the two ways out of the
// application replaced by recorders. Helpers that write pages go straight to a store, so the
// library's own page list stays as it was until refresh() runs.
class ReaderTest : public ChatModelTest {
 protected:
  std::vector<std::string> opened;
  // What the replaced openUrl answers. It is read at each call, so a test can turn it to false
  // halfway to play a refusal.
  bool openAnswer = true;
  std::vector<fs::path> revealed;

  // The services have to be replaced before they are moved into the model. Both lambdas hold
  // `this`, so what they record lands in the fields of the running test.
  void SetUp() override {
    Services services = testServices();
    services.openUrl = [this](const std::string& url) {
      opened.push_back(url);
      return openAnswer;
    };
    services.revealFile = [this](const fs::path& file) { revealed.push_back(file); };
    model = makeModel(std::move(services));
  }

  // Lists a section on `folder` (made when missing) with an open store; `clock` is its store's.
  Uuid section(const std::string& name, const fs::path& folder, KnowledgeBase::Clock clock = {}) {
    fs::create_directories(folder);
    Workspace workspace{Uuid::random(), name, bytesOf(folder.string()), folder.filename().string(), "other", std::nullopt};
    // The list is copied, extended and set back whole, as are the stores below, so sections added
    // earlier stay and a test may call this several times.
    auto list = library().workspaces();
    list.push_back(workspace);
    library().setWorkspaces(list);
    auto kbs = library().kbs();
    // Without a clock from the test, an empty one is handed on. The store is keyed by the
    // section's id, which is how store() and the page references find it.
    kbs[workspace.id] = std::make_shared<KnowledgeBase>(folder, std::nullopt, std::move(clock));
    library().setKbs(kbs);
    return workspace.id;
  }

  // Throws for an id that section() did not return, which fails the test at once.
  std::shared_ptr<KnowledgeBase> store(const Uuid& id) { return library().kbs().at(id); }

  // Writing to a path that already has a page moves its earlier text into the page's history: two
  // writes leave one stored version.
  void write(const Uuid& id, const std::string& path, const std::string& title, const std::string& body) {
    Page page;
    page.title = title;
    page.body = body;
    store(id)->write(page, PageID::fromPath(path));
  }

  // Refreshing runs in the background, so the list is complete only when the count of running
  // refreshes is back to zero. A failed ASSERT here leaves just this helper; the test itself goes
  // on.
  void refresh() {
    library().refreshWiki();
    ASSERT_TRUE(waitUntil([&] { return library().refreshesRunning() == 0; }));
  }

  // Selects the page and waits until the reader shows it.
  void show(const Uuid& id, const std::string& path) {
    const PageRef ref{id, PageID::fromPath(path)};
    library().setSelectedPage(ref);
    // Comparing the whole reference matters: while the new page loads, the former one may still be
    // shown, and waiting for just any page would end too early.
    ASSERT_TRUE(waitUntil([&] { return library().shownPage() && library().shownPage()->ref == ref; }));
  }

  // Leaves the section out, so it tells pages apart only where their paths differ.
  std::optional<std::string> shownPath() {
    return library().shownPage() ? std::optional(library().shownPage()->ref.pageID.path()) : std::nullopt;
  }
};

// ---- Labels and links ----

TEST_F(ReaderTest, LinksOpenTheRightPageOfTheRightSection) {
  const Uuid home = section("Home", dir / "Home");
  const Uuid work = section("Work", dir / "Work");
  // The lists are set by hand and no page is written, so the links have to be resolved from these
  // titles and paths.
  library().setAllWikiPages({
      {home,
       {{PageID::fromPath("projects/garden-plan"), "Garden plan", {}},
        {PageID::fromPath("food/creme-brulee"), "Crème Brûlée", {}},
        {PageID::fromPath("streets/strasse"), "Straße", {}},
        {PageID::fromPath("places/istanbul"), "İstanbul", {}},
        {PageID::fromPath("shared/notes"), "Notes", {}}}},
      {work, {{PageID::fromPath("shared/notes"), "Notes", {}}, {PageID::fromPath("office/plants"), "Plants", {}}}},
  });
  struct Case {
    std::optional<Uuid> current;  // the section of the selected page before the click
    // What the link says, which may be a title or a path.
    std::string name;
    // No value means the click must find nothing and leave everything where it was.
    std::optional<PageRef> opened;
  };
  const auto at = [](const Uuid& id, const char* path) { return PageRef{id, PageID::fromPath(path)}; };
  // The names differ from the titles in case, in accents, in "ss" for "ß" and in a plain "i" for
  // "İ", and still have to reach the page. A full path works as a name, and so does its last part:
  // "Garden-Plan" finds projects/garden-plan.
  const std::vector<Case> cases = {
      {std::nullopt, "garden PLAN", at(home, "projects/garden-plan")},
      {std::nullopt, "creme brulee", at(home, "food/creme-brulee")},
      {std::nullopt, "STRASSE", at(home, "streets/strasse")},
      {std::nullopt, "istanbul", at(home, "places/istanbul")},
      {std::nullopt, "projects/garden-plan", at(home, "projects/garden-plan")},
      {std::nullopt, "Garden-Plan", at(home, "projects/garden-plan")},
      {std::nullopt, "plants", at(work, "office/plants")},
      // The same title in both sections: the section of the open page first.
      {std::nullopt, "Notes", at(home, "shared/notes")},
      {work, "Notes", at(work, "shared/notes")},
      {work, "shared/notes", at(work, "shared/notes")},
      {std::nullopt, "Nowhere", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sidebar, notice and selection are set anew for each case; otherwise the result of the case
    // before could pass for this one's.
    model->setSidebarMode(SidebarMode::chats);
    model->notices().clear(orvik::NoticeContext::Line::info);
    // The current section is given by selecting a page in it. With office/plants of Work selected,
    // "Notes" must open the notes of Work; with nothing selected it opens those of Home.
    library().setSelectedPage(c.current ? std::optional(at(*c.current, "office/plants")) : std::nullopt);
    const auto before = library().selectedPage();
    library().openPage(c.name);
    // With the lists already there the link is resolved within the call, so the result is checked
    // without waiting. A hit also switches the sidebar to the wiki and says nothing; a miss keeps
    // both the selection and the sidebar and names the link in a notice.
    if (c.opened) {
      EXPECT_EQ(library().selectedPage(), c.opened);
      EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);
      EXPECT_FALSE(model->notices().info());
    } else {
      EXPECT_EQ(library().selectedPage(), before);
      EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
      EXPECT_EQ(model->notices().info(), ReaderTexts::noPageCalled(c.name));
    }
  }
}

// The page is in the store but in no list yet. The link can be resolved only after a refresh has
// read the store, so the selection arrives later and has to be waited for.
TEST_F(ReaderTest, ALinkBeforeAnyPageListRefreshesTheLibraryFirst) {
  const Uuid home = section("Home", dir / "Home");
  write(home, "projects/garden-plan", "Garden plan", "Beds.");
  ASSERT_TRUE(library().allWikiPages().empty());
  library().openPage("Garden Plan");
  ASSERT_TRUE(waitUntil([&] { return library().selectedPage().has_value(); }));
  EXPECT_EQ(library().selectedPage()->pageID.path(), "projects/garden-plan");
  EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);
}

TEST_F(ReaderTest, SourcesAreLabelledAndOpenedInTheirOwnSection) {
  const Uuid home = section("Home", dir / "Home");
  const Uuid work = section("Work", dir / "Work");
  library().setAllWikiPages({
      {home, {{PageID::fromPath("projects/garden-plan"), "Garden plan, spring", {}}}},
      {work, {{PageID::fromPath("projects/garden-plan"), "Office plants", {}}}},
  });
  // A source is a page path, optionally led by the id of its section and a "#".
  const std::string workKey = work.string() + "#";
  // The same path exists in both sections. Without an id the label is the title in Home alone;
  // with the id of Work it is that section's title followed by the section's name.
  EXPECT_EQ(library().sourceLabel("projects/garden-plan"), "Garden plan, spring");
  EXPECT_EQ(library().sourceLabel(workKey + "projects/garden-plan"), "Office plants · Work");
  // For a section nobody knows there is no title to look up, so the label is made from the last
  // part of the path: "garden-plan" reads "Garden Plan".
  EXPECT_EQ(library().sourceLabel(Uuid::random().string() + "#projects/garden-plan"), "Garden Plan");
  // New lists are indexed again.
  library().setAllWikiPages({{work, {{PageID::fromPath("projects/garden-plan"), "Greenhouse", {}}}}});
  EXPECT_EQ(library().sourceLabel(workKey + "projects/garden-plan"), "Greenhouse · Work");

  struct Case {
    std::string source;
    std::optional<PageRef> opened;
  };
  // Home is no longer in the page lists at this point, yet the bare path still opens there.
  // Sources are also stricter than links: "Projects/Garden Plan" is not matched to
  // projects/garden-plan, and an unknown section opens nothing.
  const std::vector<Case> cases = {
      {workKey + "projects/garden-plan", PageRef{work, PageID::fromPath("projects/garden-plan")}},
      {"projects/garden-plan", PageRef{home, PageID::fromPath("projects/garden-plan")}},
      {workKey + "Projects/Garden Plan", std::nullopt},
      {Uuid::random().string() + "#projects/garden-plan", std::nullopt},
  };
  for (const Case& c : cases) {
    // Cleared each time, so that an expected empty selection is not confused with one left by the
    // case before.
    library().setSelectedPage(std::nullopt);
    library().openSource(c.source);
    EXPECT_EQ(library().selectedPage(), c.opened) << c.source;
  }
}

// ---- Loading, restoring, deleting ----

TEST_F(ReaderTest, ALoadThatFinishesLateIsDroppedAndDeleteActsOnTheShownPage) {
  // The first section's store can be held: a write waits in its clock with the store's lock held, so the
  // section's reads wait too.
  std::atomic<bool> hold{false};
  // Tells the test that the clock was entered. Both flags are atomic because the writer's thread
  // and the test's thread share them.
  std::atomic<bool> holding{false};
  // The clock runs inside the store's write. It reports its arrival and then waits for as long as
  // `hold` is set; while `hold` is false, the ordinary writes below pass straight through.
  const Uuid slow = section("Slow", dir / "Slow", [&] {
    holding = true;
    while (hold) std::this_thread::sleep_for(1ms);
    return currentDate();
  });
  const Uuid quick = section("Quick", dir / "Quick");
  write(slow, "a", "A", "Slow page.");
  write(quick, "b", "B", "Quick page.");
  refresh();

  // The pointer is fetched here, on the test's thread, so the writer's thread uses the store
  // without touching the library.
  const auto slowStore = store(slow);
  // The setup write above has already set this flag. Without the reset, the wait below would end
  // before the held write had reached the clock.
  holding = false;
  hold = true;
  std::thread writer([&] {
    Page held;
    held.title = "C";
    slowStore->write(held, PageID::fromPath("c"));
  });
  // Only once the writer sits in the clock is the store's lock surely held, so the page selected
  // next cannot be loaded before the other one is shown.
  ASSERT_TRUE(waitUntil([&] { return holding.load(); }));
  library().setSelectedPage(PageRef{slow, PageID::fromPath("a")});
  show(quick, "b");
  // Lets the held write finish, and with it the waiting read of the first page. The pause after
  // the join gives that late result time to arrive, so the check shows that it was dropped and not
  // merely still on its way.
  hold = false;
  writer.join();
  settle(200ms);
  EXPECT_EQ(shownPath(), "b");

  // Two selections were made, but the delete has to act on the page on screen: b goes from Quick,
  // and a stays in Slow.
  library().deleteShownPage();
  ASSERT_TRUE(waitUntil([&] { return model->notices().info().has_value(); }));
  EXPECT_EQ(model->notices().info(), std::string(ReaderTexts::deletedNotice));
  EXPECT_FALSE(store(quick)->exists(PageID::fromPath("b")));
  EXPECT_TRUE(store(slow)->exists(PageID::fromPath("a")));
  // Deleting keeps the text in the history.
  EXPECT_EQ(store(quick)->history(PageID::fromPath("b")).size(), 1u);
}

TEST_F(ReaderTest, DeletingTheSelectedPageClearsTheSelectionAndTheUndo) {
  const Uuid home = section("Home", dir / "Home");
  write(home, "a", "A", "Text.");
  refresh();
  show(home, "a");
  // An empty list still counts as a value, so there is an undo for the delete to clear.
  library().setLastApplied(std::vector<WikiApplied>{});
  library().deleteShownPage();
  // The selection may go before the page list is read again, and the list is checked below, so
  // both have to be waited for.
  ASSERT_TRUE(waitUntil([&] { return !library().selectedPage() && library().refreshesRunning() == 0; }));
  EXPECT_FALSE(library().shownPage());
  EXPECT_FALSE(library().lastApplied());
  // The section keeps its entry in the lists, now without pages; at() would throw if the entry
  // itself were gone.
  EXPECT_TRUE(library().allWikiPages().at(home).empty());
}

TEST_F(ReaderTest, AFailedDeleteSaysWhyAndKeepsTheSelection) {
  const Uuid home = section("Home", dir / "Home");
  write(home, "a", "A", "Text.");
  show(home, "a");
  // The file is taken away behind the library's back while its page is still shown, so the delete
  // meets a missing page.
  fs::remove(dir / "Home" / "a.md");
  library().deleteShownPage();
  ASSERT_TRUE(waitUntil([&] { return model->notices().error().has_value(); }));
  // A result of 0 means that the message starts with the prefix. What follows is the reason, which
  // is left open here.
  EXPECT_EQ(model->notices().error()->rfind(std::string(ReaderTexts::deleteFailedPrefix), 0), 0u);
  EXPECT_TRUE(library().selectedPage());
}

TEST_F(ReaderTest, RestoringRecomputesAnOpenComparison) {
  const Uuid home = section("Home", dir / "Home");
  write(home, "a", "A", "one\ntwo");
  // The second write turns the first text into the one stored version that the view compares and
  // restores below.
  write(home, "a", "A", "one\nthree");
  show(home, "a");
  ReaderView view;
  view.setModel(&library());
  ASSERT_EQ(view.versions().size(), 1);
  view.compare(0);
  ASSERT_TRUE(waitUntil([&] { return !view.diffRows().isEmpty(); }));
  // Reads the rows anew at each call, so the same lambda serves before and after the restore.
  const auto kinds = [&] {
    QStringList out;
    for (const DiffRowValue& row : view.diffRows()) out.append(row.kind);
    return out;
  };
  // The comparison runs from the current text to the stored one: "one" is in both, "three" would
  // go and "two" would come back. Only the first three rows are looked at.
  EXPECT_EQ(kinds().mid(0, 3), (QStringList{"same", "removed", "added"}));
  EXPECT_TRUE(view.versions().front().comparing);
  EXPECT_EQ(view.diffRows()[1].text, QStringLiteral("− three"));
  EXPECT_EQ(view.diffRows()[2].text, QStringLiteral("+ two"));

  // Gives the restore an undo to clear, as an applied change would.
  library().setLastApplied(std::vector<WikiApplied>{});
  view.restore(0);
  // The restored text equals the compared version: the comparison, worked out again, changes nothing.
  ASSERT_TRUE(waitUntil([&] {
    // The page and the rows are not bound to change together, so the wait asks for both: the
    // restored text, and rows that are all "same". An empty list of rows would meet the count, so
    // it is ruled out first.
    return library().shownPage()->page.body.rfind("one\ntwo", 0) == 0 && !kinds().isEmpty() &&
           kinds().count("same") == kinds().size();
  }));
  EXPECT_EQ(model->notices().info(), std::string(ReaderTexts::restoredNotice));
  EXPECT_FALSE(library().lastApplied());
  // The replaced text became the newest version.
  EXPECT_EQ(library().shownPage()->history.size(), 2u);

  // Another page closes the comparison (once the restore's refresh is over, which would drop a selection
  // of a page it did not see).
  ASSERT_TRUE(waitUntil([&] { return library().refreshesRunning() == 0; }));
  write(home, "b", "B", "other");
  show(home, "b");
  EXPECT_TRUE(view.diffRows().isEmpty());
}

TEST_F(ReaderTest, ATitleTakenFromTheFirstHeadingIsShownOnce) {
  const Uuid home = section("Home", dir / "Home");
  struct Case {
    const char* file;
    std::string title;
    const char* shown;  // the text drawn below the title
  };
  // The title comes from a level-one heading only if nothing but blank lines stands before it;
  // closing "##" and a carriage return are not part of it. A title in the header wins over the
  // heading, and with neither the page is called after its file, page.md. Only the heading's own
  // line is taken out, so the blank line after it in the first case stays.
  const std::vector<Case> cases = {
      {"# Garden plan\n\nDig the beds.\n", "Garden plan", "\nDig the beds.\n"},
      {"\n  \n# Garden plan ##\r\nDig the beds.\n", "Garden plan", "Dig the beds.\n"},
      {"# Garden plan", "Garden plan", ""},
      // Only the heading that gave the title goes.
      {"# Garden plan\n# Garden plan\nDig.\n", "Garden plan", "# Garden plan\nDig.\n"},
      // A heading that gave no title stays.
      {"## Garden plan\n\nDig.\n", "page", "## Garden plan\n\nDig.\n"},
      {"Dig first.\n# Garden plan\n", "page", "Dig first.\n# Garden plan\n"},
      {"---\ntitle: Plans\n---\n\n# Garden plan\nDig.\n", "Plans", "# Garden plan\nDig.\n"},
      // A header titling the page as its first heading does is the same sight: the heading goes.
      {"---\ntitle: Garden plan\n---\n\n# Garden plan\nDig.\n", "Garden plan", "Dig.\n"},
  };
  ReaderView view;
  view.setModel(&library());
  // The view's model is read directly, so the test compares the blocks to be drawn and needs no
  // window.
  const auto* blocks = static_cast<const RichTextModel*>(view.blocks());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    writeFile(dir / "Home" / "page.md", c.file);
    // Each case rewrites the same file under the same reference. Unless the reader is emptied
    // first, show() would be content with the page of the case before and the new text would not
    // be loaded.
    library().setSelectedPage(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !library().shownPage(); }));
    show(home, "page");
    EXPECT_EQ(view.title(), QString::fromStdString(c.title));
    // The expected text goes through the same block builder with the view's own link colour, so
    // only a difference in the text itself can fail.
    EXPECT_EQ(blocks->blocks(), RichTextBlocks::blocks(c.shown, view.linkColour()));
  }
}

TEST_F(ReaderTest, APageThatCannotBeReadLeavesTheReaderEmpty) {
  const Uuid home = section("Home", dir / "Home");
  write(home, "a", "A", "Text.");
  show(home, "a");
  // Selecting a page that does not exist takes the former page off the reader, and does so without
  // an error notice.
  library().setSelectedPage(PageRef{home, PageID::fromPath("gone")});
  ASSERT_TRUE(waitUntil([&] { return !library().shownPage(); }));
  EXPECT_FALSE(model->notices().error());
}

// ---- Outside applications ----

TEST_F(ReaderTest, HandsThePageToObsidianOnlyWithARegisteredHandler) {
  const fs::path config = dir / "config";
  const fs::path data = dir / "data";
  // Points the search for applications at folders of this test, so that an Obsidian installed on
  // the machine cannot decide the result. The empty desktop name keeps lists of a particular
  // desktop out of it.
  const ScopedEnv env[] = {{"XDG_CONFIG_HOME", config.string()}, {"XDG_CONFIG_DIRS", (dir / "etc").string()},
                           {"XDG_DATA_HOME", data.string()},     {"XDG_DATA_DIRS", (dir / "share").string()},
                           {"XDG_CURRENT_DESKTOP", ""}};
  const Uuid home = section("Home", dir / "Home");
  write(home, "a", "A", "Text.");
  show(home, "a");

  // Without a handler the answer comes at once as a notice, and no address is handed out.
  library().openShownPageInObsidian();
  EXPECT_EQ(model->notices().info(), std::string(ReaderTexts::obsidianMissing));
  EXPECT_TRUE(opened.empty());

  // The handler needs both files: the entry that describes the application, and the list that
  // makes it the default for the obsidian scheme.
  writeFile(data / "applications" / "md.obsidian.desktop",
            "[Desktop Entry]\nType=Application\nName=Obsidian\nExec=obsidian %u\n");
  writeFile(config / "mimeapps.list", "[Default Applications]\nx-scheme-handler/obsidian=md.obsidian.desktop;\n");
  model->notices().clear(orvik::NoticeContext::Line::info);
  library().openShownPageInObsidian();
  ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
  // The address carries the full path of the page's file, so page "a" of Home is handed over as
  // Home/a.md.
  EXPECT_EQ(opened.front(), "obsidian://open?path=" + (dir / "Home" / "a.md").string());
  EXPECT_EQ(model->notices().info(), std::string(ReaderTexts::obsidianAsked));

  // From here on the desktop turns the address down. The handler is still registered, so this must
  // end in the error and not in the notice about a missing application.
  openAnswer = false;
  library().openShownPageInObsidian();
  ASSERT_TRUE(waitUntil([&] { return model->notices().error().has_value(); }));
  EXPECT_EQ(model->notices().error(), std::string(ReaderTexts::obsidianRefused));
}

TEST(OutsideApps, FindsTheHandlerInXdgOrder) {
  TempDir dir;
  // The folders are passed in rather than read from the environment: the user's configuration, the
  // system's, the user's data, the system's, and the desktop names.
  OutsideApps::XdgDirs dirs{dir / "config", {dir / "etc"}, dir / "data", {dir / "share"}, {"kde"}};
  const std::string type = "x-scheme-handler/obsidian";
  const std::string entry = "[Desktop Entry]\nType=Application\nExec=x %u\n";
  struct Case {
    const char* name;
    std::vector<std::pair<fs::path, std::string>> files;
    std::optional<fs::path> handler;
  };
  const fs::path apps = dir / "data" / "applications";
  const fs::path systemApps = dir / "share" / "applications";
  // Each case lists the files to lay out and the entry that must win. With
  // "missing.desktop;b.desktop" the first name is in no applications folder, so b.desktop is
  // taken. Where no list names a default, an entry's own MimeType line can make it the handler,
  // unless it is hidden or the user removed the association.
  const std::vector<Case> cases = {
      {"nothing registered", {}, std::nullopt},
      {"a default of the user",
       {{apps / "a.desktop", entry}, {dir / "config" / "mimeapps.list", "[Default Applications]\n" + type + "=a.desktop\n"}},
       apps / "a.desktop"},
      {"the desktop's own list comes first",
       {{apps / "a.desktop", entry},
        {apps / "b.desktop", entry},
        {dir / "config" / "mimeapps.list", "[Default Applications]\n" + type + "=a.desktop\n"},
        {dir / "config" / "kde-mimeapps.list", "[Default Applications]\n" + type + "=b.desktop\n"}},
       apps / "b.desktop"},
      {"a default that is not installed gives way to the next",
       {{systemApps / "b.desktop", entry},
        {dir / "config" / "mimeapps.list", "[Default Applications]\n" + type + "=missing.desktop;b.desktop\n"}},
       systemApps / "b.desktop"},
      {"a hidden entry does not count", {{apps / "a.desktop", entry + "Hidden=true\nMimeType=" + type + ";\n"}}, std::nullopt},
      {"an entry that declares the type, in a subfolder",
       {{systemApps / "md" / "obsidian.desktop", entry + "MimeType=text/plain;" + type + ";\n"}},
       systemApps / "md" / "obsidian.desktop"},
      {"an association the user removed",
       {{systemApps / "a.desktop", entry + "MimeType=" + type + ";\n"},
        {dir / "config" / "mimeapps.list", "[Removed Associations]\n" + type + "=a.desktop;\n"}},
       std::nullopt},
      {"an added association",
       {{apps / "a.desktop", entry}, {dir / "etc" / "mimeapps.list", "[Added Associations]\n" + type + "=a.desktop;\n"}},
       apps / "a.desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files left by the case before could answer for this one. Removing everything takes the
    // folder itself away too, so it is made again.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    for (const auto& [file, text] : c.files) writeFile(file, text);
    EXPECT_EQ(OutsideApps::handlerOf(type, dirs), c.handler);
  }
}

TEST_F(ReaderTest, ShowsThePagesFileInTheFileManager) {
  const Uuid home = section("Home", dir / "Home");
  write(home, "notes/a", "A", "Text.");
  show(home, "notes/a");
  library().revealShownPage();
  ASSERT_TRUE(waitUntil([&] { return !revealed.empty(); }));
  // The page's path becomes folders below the section's own, with ".md" added: notes/a is
  // Home/notes/a.md.
  EXPECT_EQ(revealed.front(), dir / "Home" / "notes" / "a.md");
}

// A file manager on a private bus: records what it was asked to show.
class FakeFileManager final : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  QStringList shown;

 public Q_SLOTS:
  // The two parameters give the slot the signature of the standard ShowItems call, a list of
  // addresses and a startup id; the id is not needed here.
  void ShowItems(const QStringList& uris, const QString&) { shown += uris; }
};

TEST(OutsideApps, RevealAsksTheFileManagerAndElseOpensTheFolder) {
  PrivateBus bus;
  // Without a bus daemon on the machine the test is skipped rather than failed.
  if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  // Client and service are separate named connections to the same bus, so the call travels over it
  // as it would between two programs.
  QDBusConnection client = QDBusConnection::connectToBus(bus.address(), "reader-client");
  ASSERT_TRUE(client.isConnected());
  std::vector<std::string> openedFolders;
  const auto open = [&](const std::string& url) {
    openedFolders.push_back(url);
    return true;
  };

  // Nobody owns the name: the folder opens instead.
  OutsideApps::reveal("/tmp/section/notes/a b.md", client, open);
  ASSERT_TRUE(waitUntil([&] { return !openedFolders.empty(); }));
  EXPECT_EQ(openedFolders.front(), "file:///tmp/section/notes");

  QDBusConnection service = QDBusConnection::connectToBus(bus.address(), "reader-service");
  FakeFileManager manager;
  // The object is put in place before the name is claimed, because calls can arrive as soon as the
  // name has an owner.
  ASSERT_TRUE(service.registerObject("/org/freedesktop/FileManager1", &manager, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(service.registerService("org.freedesktop.FileManager1"));
  openedFolders.clear();
  OutsideApps::reveal("/tmp/section/notes/a b.md", client, open);
  ASSERT_TRUE(waitUntil([&] { return !manager.shown.isEmpty(); }));
  // The file manager gets the file itself and not its folder, as an address in which the space is
  // written as %20.
  EXPECT_EQ(manager.shown, QStringList{"file:///tmp/section/notes/a%20b.md"});
  // Time for a folder that should not open to show up; checking at once could miss it.
  settle(100ms);
  EXPECT_TRUE(openedFolders.empty());
  // Qt keeps named connections in a table of its own until they are disconnected by name.
  QDBusConnection::disconnectFromBus("reader-client");
  QDBusConnection::disconnectFromBus("reader-service");
}

}  // namespace

}  // namespace reader_tests

#include "ReaderTests.moc"
