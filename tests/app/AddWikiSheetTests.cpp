// The add-section sheet in the real main window: opened from the sidebar, a refused folder keeps it open
// with the sentence and everything typed, a good folder adds the section and closes it.
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>

#include "MainWindowFixture.hpp"
#include "Library/LibrarySheets.hpp"

namespace add_wiki_sheet_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

class AddWikiSheetTest : public MainWindowTest {
 protected:
  void click(const char* name) {
    QQuickItem* target = qobject_cast<QQuickItem*>(findIn(window->contentItem(), QString::fromLatin1(name)));
    ASSERT_NE(target, nullptr) << name;
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(target));
  }
  // Answers the folder chooser once it is asked for.
  void chooseFolder(const fs::path& folder) {
    ASSERT_TRUE(waitFor([&] { return view->folderPanel().up; }));
    view->answerFolderPanel(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
  }
};

TEST_F(AddWikiSheetTest, OpensFromTheSidebarAndARefusalKeepsWhatWasTyped) {
  const fs::path work = dir / "Work";
  fs::create_directories(work);
  const std::string path = work.string();
  const Workspace section{Uuid::random(), "Work", Bytes(path.begin(), path.end()), "Work", "other", std::nullopt};
  library().setKbs({{section.id, std::make_shared<KnowledgeBase>(work)}});
  library().setScopedURLs({{section.id, work}});
  library().setWorkspaces({section});

  click("chevron-library");
  settle();
  click("add-wiki");
  QObject* sheet = find("addWikiSheet");
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(waitFor([&] { return sheet->property("opened").toBool(); }));
  QObject* choose = findIn(sheet, "addWikiChoose");
  ASSERT_NE(choose, nullptr);
  EXPECT_FALSE(choose->property("enabled").toBool());  // no name yet

  for (const char letter : std::string("Team")) QTest::keyClick(window, letter);
  QObject* name = findIn(sheet, "addWikiName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->property("text").toString(), "Team");
  findIn(sheet, "addWikiStructure")->setProperty("currentIndex", 1);
  findIn(sheet, "addWikiDescription")->setProperty("text", "Papers I read");
  ASSERT_TRUE(waitFor([&] { return choose->property("enabled").toBool(); }));
  EXPECT_EQ(findIn(sheet, "addWikiTemplateNote")->property("text").toString().toStdString(),
            "Concepts, sources and open questions. Folders: concepts, sources, questions, people. Used only if the "
            "folder you pick is empty.");

  // The folder of the section already there: refused, and the sheet keeps everything.
  QMetaObject::invokeMethod(choose, "clicked");
  chooseFolder(work);
  QObject* refusal = findIn(sheet, "addWikiRefusal");
  ASSERT_TRUE(waitFor([&] { return refusal->property("visible").toBool(); }));
  EXPECT_EQ(refusal->property("text").toString().toStdString(), "That folder is already one of your sections.");
  EXPECT_TRUE(sheet->property("opened").toBool());
  EXPECT_EQ(name->property("text").toString(), "Team");
  EXPECT_EQ(findIn(sheet, "addWikiStructure")->property("currentIndex").toInt(), 1);
  EXPECT_EQ(findIn(sheet, "addWikiDescription")->property("text").toString(), "Papers I read");

  // Another folder: added with what was typed, and the sheet closes.
  fs::create_directories(dir / "Papers");
  QMetaObject::invokeMethod(choose, "clicked");
  chooseFolder(dir / "Papers");
  ASSERT_TRUE(waitFor([&] { return library().workspaces().size() == 2; }));
  const Workspace& added = library().workspaces().back();
  EXPECT_EQ(added.name, "Team");
  EXPECT_EQ(added.templateID, "research");
  EXPECT_EQ(added.description, "Papers I read");
  EXPECT_TRUE(fs::is_directory(dir / "Papers" / "concepts"));
  ASSERT_TRUE(waitFor([&] { return !sheet->property("visible").toBool(); }));
  EXPECT_FALSE(model->sheets().isUp(LibrarySheets::addSection));
}

}  // namespace

}  // namespace add_wiki_sheet_tests
