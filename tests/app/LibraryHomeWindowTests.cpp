// The Library's home with its graph, and the search index sheet, in the main window over a Library of three
// sections, worked with the mouse and the keyboard.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "Library/GraphCanvas.hpp"
#include "Library/IndexHealthView.hpp"
#include "MainWindowFixture.hpp"
#include "Library/LibrarySheets.hpp"

namespace library_home_window_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

class LibraryHomeWindowTest : public MainWindowTest {
 protected:
  std::vector<Workspace> sections;

  void SetUp() override {
    MainWindowTest::SetUp();
    LibraryState::StoreMap kbs;
    for (const char* name : {"Garden", "Work", "Travel"}) {
      const Uuid id = Uuid::random();
      kbs[id] = std::make_shared<KnowledgeBase>(dir / name);
      sections.push_back(Workspace{id, name, {}, name, "personal", std::nullopt});
    }
    library().setKbs(kbs);
    library().setWorkspaces(sections);
    page(0, "beds/compost", "Compost", "Turn it weekly. See [[Seeds]].", 3);
    page(0, "beds/seeds", "Seeds", "Sow in March.", 5);
    page(1, "plans/budget", "Budget", "Numbers.", 4);
    page(2, "trips/lisbon", "Lisbon", "Trams.", 9);
    page(2, "trips/porto", "Porto", "Bridges.", 1);
    page(2, "packing", "Packing", "Socks.", 2);
  }

  void page(std::size_t section, const char* path, const char* title, const char* body, int day) {
    // Written as a file, so the page keeps its own date.
    const Date date{std::chrono::sys_days{std::chrono::year{2026} / 3 / day}};
    const fs::path file = dir / sections[section].name / (std::string(path) + ".md");
    fs::create_directories(file.parent_path());
    std::ofstream(file) << Page{title, {}, date, date, body}.serialized();
  }

  void refresh() {
    library().refreshWiki();
    ASSERT_TRUE(waitFor([&] { return library().refreshesRunning() == 0; }));
  }

  GraphCanvas* showHome() {
    refresh();
    model->setSidebarMode(SidebarMode::wiki);
    GraphCanvas* canvas = nullptr;
    waitFor([&] {
      return library().refreshesRunning() == 0 && !library().libraryGraph().nodes.empty() &&
             (canvas = qobject_cast<GraphCanvas*>(shown("libraryGraph"))) != nullptr && canvas->isVisible() && canvas->width() > 0;
    });
    return canvas;
  }

  // The index of the first node titled `title`.
  std::size_t nodeTitled(const char* title) const {
    const auto& nodes = library().libraryGraph().nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].title == title) return i;
    ADD_FAILURE() << "no node " << title;
    return 0;
  }

  // An item made by a repeater or a loader, which the object tree does not hold.
  QQuickItem* shown(const char* name) const {
    return qobject_cast<QQuickItem*>(findIn(window->contentItem(), QString::fromUtf8(name)));
  }

  QPoint windowPoint(GraphCanvas* canvas, std::size_t node) const {
    return canvas->mapToScene(canvas->pointOf(static_cast<int>(node))).toPoint();
  }

  std::vector<QString> texts(const char* name) const {
    std::vector<QString> out;
    for (QQuickItem* found : itemsWith(window->contentItem(), "visible", true))
      if (found->objectName() == QLatin1String(name)) out.push_back(found->property("text").toString());
    return out;
  }
};

TEST_F(LibraryHomeWindowTest, TheHomeShowsTheCountsAndTheRecentPagesWhichOpenOnAClick) {
  GraphCanvas* canvas = showHome();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(shown("libraryCounts")->property("text").toString(), "3 sections · 6 pages · 1 link between pages");
  EXPECT_EQ(canvas->accessibleName(), "Library graph with 6 pages");
  EXPECT_EQ(texts("recentTitle"), (std::vector<QString>{"Lisbon", "Seeds", "Budget", "Compost", "Packing"}));

  // The rows answer to the keyboard: Tab reaches them and Return opens the page.
  QQuickItem* second = nullptr;
  for (QQuickItem* row : itemsWith(window->contentItem(), "objectName", QStringLiteral("recentPage")))
    if (row->isVisible() && !second && row->property("index").toInt() == 1) second = row;
  ASSERT_NE(second, nullptr);
  for (int i = 0; i < 60 && !second->hasActiveFocus(); ++i) key(Qt::Key_Tab);
  ASSERT_TRUE(second->hasActiveFocus());
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return library().shownPage().has_value(); }));
  EXPECT_EQ(library().selectedPage(), (PageRef{sections[0].id, PageID::fromPath("beds/seeds")}));
}

TEST_F(LibraryHomeWindowTest, TheGraphZoomsPansHoversAndOpensAPageDot) {
  GraphCanvas* canvas = showHome();
  ASSERT_NE(canvas, nullptr);

  // The zoom buttons, then fitting back.
  for (int i = 0; i < 3; ++i) QTest::mouseClick(window, Qt::LeftButton, {}, centre(shown("zoomInButton")));
  EXPECT_DOUBLE_EQ(canvas->zoom(), 1.953125);
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(shown("zoomOutButton")));
  EXPECT_DOUBLE_EQ(canvas->zoom(), 1.5625);

  // A drag pans by its translation; a second drag adds to it.
  const QPoint start = canvas->mapToScene(QPointF(20, canvas->height() - 30)).toPoint();
  const auto drag = [&](QPoint by) {
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step) QTest::mouseMove(window, start + by * step / 4);
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + by);
  };
  drag({40, -10});
  EXPECT_EQ(canvas->pan(), QPointF(40, -10));
  drag({5, 5});
  EXPECT_EQ(canvas->pan(), QPointF(45, -5));
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(shown("fitButton")));
  EXPECT_DOUBLE_EQ(canvas->zoom(), 1.0);
  EXPECT_EQ(canvas->pan(), QPointF(0, 0));

  // Hovering a dot grows it and shows its caption; leaving for empty space hides it.
  const std::size_t lisbon = nodeTitled("Lisbon");
  QTest::mouseMove(window, windowPoint(canvas, lisbon));
  ASSERT_TRUE(waitFor([&] { return canvas->hovered() == static_cast<int>(lisbon); }));
  EXPECT_EQ(shown("graphCaptionText")->property("text").toString(), "Lisbon · Travel");
  EXPECT_TRUE(shown("graphCaption")->isVisible());
  QTest::mouseMove(window, start);
  ASSERT_TRUE(waitFor([&] { return canvas->hovered() == -1; }));
  EXPECT_FALSE(shown("graphCaption")->isVisible());

  // A section's dot opens nothing; a page's dot opens its page.
  QTest::mouseClick(window, Qt::LeftButton, {}, windowPoint(canvas, nodeTitled("Work")));
  QTest::qWait(50);
  EXPECT_FALSE(library().selectedPage().has_value());
  QTest::mouseClick(window, Qt::LeftButton, {}, windowPoint(canvas, nodeTitled("Budget")));
  ASSERT_TRUE(waitFor([&] { return library().shownPage().has_value(); }));
  EXPECT_EQ(library().selectedPage(), (PageRef{sections[1].id, PageID::fromPath("plans/budget")}));
}

// A pan shifts the lines drawn before instead of drawing them again: what it shows is what a canvas drawing
// the same view afresh shows, also after the pan has gone past the drawn margin, zoomed in so that lines
// run off the edges.
TEST_F(LibraryHomeWindowTest, APannedGraphLooksAsTheSameViewDrawnAfresh) {
  refresh();
  ASSERT_FALSE(library().libraryGraph().nodes.empty());
  const auto canvasOn = [&](GraphCanvas& canvas) {
    canvas.setModel(&library());
    canvas.setSize(QSizeF(600, 400));
    canvas.setFontFamily(QStringLiteral("DejaVu Sans"));
    for (int i = 0; i < 4; ++i) canvas.zoomIn();
  };
  const auto drawn = [](GraphCanvas& canvas) {
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    canvas.paint(&painter);
    return image;
  };
  GraphCanvas panned;
  canvasOn(panned);
  drawn(panned);
  for (const QPointF to : {QPointF(37, -23), QPointF(-120, 150), QPointF(260, 90), QPointF(-30, -340)}) {
    panned.dragTo(to);
    GraphCanvas fresh;
    canvasOn(fresh);
    fresh.dragTo(to);
    EXPECT_EQ(drawn(panned), drawn(fresh)) << to.x() << ", " << to.y();
  }
}

TEST_F(LibraryHomeWindowTest, TheSearchIndexSheetShowsWhatSearchSeesAndLooksAgain) {
  // Work leaves out a link and a file named with capitals; Travel's folder is gone.
  std::ofstream(dir / "Work" / "Notes Draft.md") << "x";
  fs::create_symlink(dir / "Garden" / "beds" / "seeds.md", dir / "Work" / "linked.md");
  Workspace lost{Uuid::random(), "Lost", {}, "lost-folder", "personal", std::nullopt};
  auto listed = sections;
  listed.push_back(lost);
  library().setWorkspaces(listed);
  Conversation open = Conversation::started(false, false);
  Conversation hidden = Conversation::started(false, false);
  model->chats().setConversations({open, hidden});
  locks().setHiddenIDs({hidden.id});

  // Before the search index was ever built, the sheet has no rebuild time.
  ASSERT_FALSE(palette().indexBuiltAt());
  {
    IndexHealthView before;
    before.setModel(&library());
    const auto* rows = qobject_cast<QAbstractItemModel*>(before.rows());
    for (int r = 0; r < rows->rowCount(); ++r)
      EXPECT_NE(rows->index(r, 0).data(IndexHealthRows::KindRole).toInt(), IndexHealthRows::LastRebuilt);
  }

  model->sheets().open(LibrarySheets::indexHealth);
  QObject* sheet = openedSheet("indexHealthSheet");
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(waitFor([&] { return library().refreshesRunning() == 0 && texts("pagesSearchable").size() == 3; }));
  auto* view = window->findChild<IndexHealthView*>();
  ASSERT_NE(view, nullptr);
  QAbstractItemModelTester tester(qobject_cast<QAbstractItemModel*>(view->rows()),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);

  EXPECT_EQ(texts("pagesSearchable"), (std::vector<QString>{"2 pages searchable", "1 page searchable", "3 pages searchable"}));
  EXPECT_EQ(texts("filesLeftOut"), (std::vector<QString>{"2 files left out"}));
  EXPECT_EQ(texts("skippedPath"), (std::vector<QString>{"Notes Draft.md", "linked.md"}));
  EXPECT_EQ(texts("skippedReason")[1],
            "It is a link to somewhere else. Orvik does not follow links out of your Library.");
  EXPECT_EQ(texts("conversationsLine"), (std::vector<QString>{"1 searchable; 1 locked or hidden, left out on purpose"}));
  bool notRead = false;
  for (QQuickItem* line : itemsWith(window->contentItem(), "text", QStringLiteral("Not read yet: the folder could not be opened. Check the section in Settings.")))
    notRead = notRead || line->isVisible();
  EXPECT_TRUE(notRead);
  // The refresh rebuilt the search index, and the sheet says when.
  ASSERT_TRUE(waitFor([&] { return texts("lastRebuilt").size() == 1; }));
  EXPECT_TRUE(texts("lastRebuilt")[0].startsWith("Last rebuilt ") && texts("lastRebuilt")[0].endsWith("."));

  // "Look again" reads the folders again.
  page(1, "plans/rent", "Rent", "Monthly.", 6);
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("lookAgain"));
  ASSERT_TRUE(waitFor([&] { return texts("pagesSearchable").size() == 3 && texts("pagesSearchable")[1] == "2 pages searchable"; }));

  // Return closes it, whatever has the focus.
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !sheet->property("visible").toBool(); }));
  EXPECT_FALSE(model->sheets().isUp(LibrarySheets::indexHealth));
}

}  // namespace

}  // namespace library_home_window_tests
