// The Library state alone, made from a context of its own: a settings file and a folder chooser that
// answers what the test says. No app model, no window.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChatModelFixture.hpp"
#include "FakeTimers.hpp"
#include "Library/LibraryState.hpp"
#include "Library/ReaderTexts.hpp"
#include "Platform/SettingsStore.hpp"
#include "support/TempDir.hpp"

namespace library_state_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

class LibraryStateTest : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path settingsFile = dir / "settings.json";
  std::optional<fs::path> panelAnswer;  // what the folder chooser answers; none: cancelled
  int panels = 0;

  std::unique_ptr<LibraryState> libraryState() {
    AppContext context;
    context.settings = std::make_shared<SettingsStore>(settingsFile);
    context.timers = std::make_shared<FakeTimers>(std::make_shared<FakeTimers::Clock>());
    context.askForFolder = [this](FolderPanelRequest) -> QCoro::Task<std::optional<fs::path>> {
      ++panels;
      co_return panelAnswer;
    };
    context.documentsFolder = [this] { return dir.path(); };
    return std::make_unique<LibraryState>(std::move(context));
  }

  static void writePage(const fs::path& folder, const std::string& path, const std::string& title,
                        const std::string& body) {
    KnowledgeBase kb(folder);
    Page page;
    page.title = title;
    page.body = body;
    kb.write(page, PageID::fromPath(path));
  }
};

}  // namespace

TEST_F(LibraryStateTest, ASectionAddedIsStoredAndTheNextRunReopensItWithItsPages) {
  const fs::path garden = dir / "Garden";
  fs::create_directories(garden);
  writePage(garden, "beds", "Raised beds", "Dig in the compost.");
  {
    auto library = libraryState();
    QSignalSpy opened(library.get(), &LibraryState::sectionsOpened);
    QSignalSpy added(library.get(), &LibraryState::sectionAdded);
    panelAnswer = garden;
    ASSERT_TRUE(QCoro::waitFor(library->addWorkspace("  Garden ", "personal", "")));
    EXPECT_EQ(panels, 1);
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(added.count(), 1);
    ASSERT_EQ(library->workspaces().size(), 1u);
    EXPECT_EQ(library->workspaces().front().name, "Garden");
    EXPECT_EQ(library->scopedURLs().begin()->second, garden);
    ASSERT_TRUE(waitUntil([&] { return library->refreshesRunning() == 0; }));

    // A folder inside the section is refused, with the reason on the error line, and nothing is added.
    QSignalSpy errors(library.get(), &LibraryState::errorReported);
    fs::create_directories(garden / "inner");
    panelAnswer = garden / "inner";
    EXPECT_FALSE(QCoro::waitFor(library->addWorkspace("Inner", "", "")));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(library->workspaces().size(), 1u);
  }

  auto next = libraryState();
  // The reading may be over before the call returns, so only its end is waited for.
  next->restoreWorkspaces();
  ASSERT_TRUE(waitUntil([&] { return !next->isRestoring() && next->refreshesRunning() == 0; }));
  ASSERT_EQ(next->workspaces().size(), 1u);
  const Uuid id = next->workspaces().front().id;
  EXPECT_FALSE(next->isUnavailable(id));
  ASSERT_EQ(next->allWikiPages().at(id).size(), 1u);
  EXPECT_EQ(next->allWikiPages().at(id).front().title, "Raised beds");
  EXPECT_EQ(next->sourceLabel(id.string() + "#beds"), "Raised beds");
}

TEST_F(LibraryStateTest, LinksSelectTheirPageAndTheReaderLoadsIt) {
  const fs::path garden = dir / "Garden";
  fs::create_directories(garden);
  writePage(garden, "beds", "Raised beds", "See [[Compost heap]].");
  writePage(garden, "soil/compost", "Compost heap", "Turn it weekly.");
  auto library = libraryState();
  const Uuid id = Uuid::random();
  library->setWorkspaces({Workspace{id, "Garden", {}, "Garden", "personal", std::nullopt}});
  library->setKbs({{id, std::make_shared<KnowledgeBase>(garden)}});
  QSignalSpy wanted(library.get(), &LibraryState::pageWanted);
  QSignalSpy notices(library.get(), &LibraryState::noticeReported);

  // With no page lists yet the Library is read first; then the title finds the page.
  QCoro::waitFor(library->openPage("compost heap"));
  EXPECT_EQ(wanted.count(), 1);
  EXPECT_EQ(library->selectedPage(), (PageRef{id, PageID::fromPath("soil/compost")}));
  ASSERT_TRUE(waitUntil([&] { return library->shownPage().has_value(); }));
  EXPECT_EQ(library->shownPage()->page.title, "Compost heap");

  library->openPageAt("beds");
  ASSERT_TRUE(waitUntil([&] { return library->shownPage() && library->shownPage()->page.title == "Raised beds"; }));

  QCoro::waitFor(library->openPage("Greenhouse"));
  EXPECT_EQ(wanted.count(), 1);
  ASSERT_EQ(notices.count(), 1);
  EXPECT_EQ(notices.front().front().value<std::string>(), ReaderTexts::noPageCalled("Greenhouse"));

  // A page whose section has no open store has none, and the reader shows nothing.
  library->setSelectedPage(PageRef{Uuid::random(), PageID::fromPath("notes")});
  EXPECT_EQ(library->selectedKB(), nullptr);
  ASSERT_TRUE(waitUntil([&] { return !library->shownPage().has_value(); }));
}

}  // namespace library_state_tests
