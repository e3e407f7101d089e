// The notes page in the real main window: a new note written by keyboard, pinned, found by the search and
// deleted only through its confirmation.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "MainWindowFixture.hpp"
#include "Notes/NoteRows.hpp"
#include "Notes/NotesPageView.hpp"
#include "Notes/NotesTexts.hpp"
#include "support/DesktopEnv.hpp"
#include "support/FileText.hpp"

namespace notes_window_tests {

using namespace sundrelane;
using namespace orvik;
using namespace orvik::test;
namespace fs = std::filesystem;

class NotesWindowTest : public MainWindowTest {
 protected:
  void click(const char* name) const {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name;
    ASSERT_TRUE(target->isVisible()) << name;
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(target));
    settle();
  }
  // Types `text` into the focused item, one key at a time (letters outside Latin-1 included).
  void type(const QString& text) const {
    for (const QChar c : text) {
      QTest::sendKeyEvent(QTest::Press, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
      QTest::sendKeyEvent(QTest::Release, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  NotesPageView* notesView() const { return qobject_cast<NotesPageView*>(find("notesView")); }
  int listed() const { return notesView()->rows()->rowCount(); }
};

TEST_F(NotesWindowTest, NewTypePinSearchAndDeleteWithConfirmation) {
  model->setSidebarMode(SidebarMode::notes);
  settle();
  ASSERT_NE(notesView(), nullptr);
  QAbstractItemModelTester tester(notesView()->rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  EXPECT_TRUE(item("notesEmptyState")->isVisible());
  EXPECT_EQ(item("notesEmptyLine")->property("text").toString().toStdString(),
            "No notes yet. Press the pencil to write one.");

  click("newNoteButton");
  ASSERT_EQ(notes().notes().size(), 1u);
  ASSERT_TRUE(item("noteText")->hasActiveFocus());  // the editor takes the keys at once
  type(QStringLiteral("Groceries"));
  key(Qt::Key_Return);
  type(QStringLiteral("caf\u00e9 milk"));
  EXPECT_EQ(notes().notes()[0].body, "Groceries\ncaf\u00e9 milk");
  EXPECT_EQ(notesView()->rows()->data(notesView()->rows()->index(0), NoteRows::TitleRole).toString(), "Groceries");

  click("newNoteButton");  // a second note to order against
  type(QStringLiteral("Later"));
  ASSERT_EQ(notes().notes().size(), 2u);
  notes().setSelectedNoteID(notes().notes()[1].id);  // the groceries
  settle();
  click("notePinButton");
  EXPECT_TRUE(notes().findNote(notes().notes()[1].id)->pinned);
  EXPECT_EQ(notesView()->rows()->data(notesView()->rows()->index(0), NoteRows::TitleRole).toString(), "Groceries");

  // The search folds accents and never reorders; a word found nowhere hides every row.
  const struct {
    const char* typed;
    int rows;
  } searches[] = {{"CAFE", 1}, {"later", 1}, {"  ", 2}, {"nothing", 0}};
  for (const auto& search : searches) {
    item("noteSearch")->setProperty("text", QString::fromUtf8(search.typed));
    settle();
    EXPECT_EQ(listed(), search.rows) << search.typed;
  }
  EXPECT_EQ(item("notesEmptyLine")->property("text").toString().toStdString(), "No note matches.");
  EXPECT_TRUE(item("noteText")->isVisible());  // the selected note stays open while its row is hidden
  item("noteSearch")->setProperty("text", QString());
  settle();

  click("noteDeleteButton");
  ASSERT_TRUE(waitFor([&] { return item("noteDeleteCancel") && item("noteDeleteCancel")->isVisible(); }));
  click("noteDeleteCancel");
  EXPECT_EQ(notes().notes().size(), 2u);
  click("noteDeleteButton");
  ASSERT_TRUE(waitFor([&] { return item("noteDeleteConfirm") && item("noteDeleteConfirm")->isVisible(); }));
  click("noteDeleteConfirm");
  ASSERT_EQ(notes().notes().size(), 1u);
  EXPECT_EQ(notes().notes()[0].body, "Later");
  EXPECT_EQ(notes().selectedNoteID(), notes().notes()[0].id);

  // By keyboard alone: from the search into the list, a row chosen with Return, its menu by the Menu key,
  // and its deletion confirmed from the keyboard.
  click("newNoteButton");
  type(QStringLiteral("Second"));
  const Uuid later = notes().notes()[1].id;
  item("noteSearch")->forceActiveFocus();
  key(Qt::Key_Down);
  ASSERT_TRUE(item("noteList")->hasActiveFocus());
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  EXPECT_EQ(notes().selectedNoteID(), later);
  key(Qt::Key_Menu);
  settle();
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  settle();
  EXPECT_TRUE(notes().findNote(later)->pinned);
  key(Qt::Key_Menu);  // the pinned note now leads, and the list's current row stayed on it
  settle();
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  // Cancel has the keys, also after Delete was clicked at the last opening.
  ASSERT_TRUE(waitFor([&] { return item("noteDeleteCancel") && item("noteDeleteCancel")->hasActiveFocus(); }));
  key(Qt::Key_Tab);
  key(Qt::Key_Space);
  settle();
  ASSERT_EQ(notes().notes().size(), 1u);
  EXPECT_EQ(notes().notes()[0].body, "Second");
}

// The side panel holds what belongs to a chat: on the notes page it gives way, so the editor keeps room for
// a line of text and its toolbar in one row at the default size, and its "Edited" line whole at the
// smallest. Asked for there, the panel comes back until the page changes.
TEST_F(NotesWindowTest, TheEditorHasTheRoomTheSidePanelLeavesAtBothSizes) {
  model->preferences().setShowSidebar(true);
  model->preferences().setShowContextPanel(true);
  const struct {
    int width, height;
    double editorWidth;
    bool oneRow;
  } sizes[] = {{1100, 720, 560, true}, {900, 580, 400, false}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(size.width);
    resizeTo(size.width, size.height);
    model->setSidebarMode(SidebarMode::chats);
    settle();
    EXPECT_FALSE(view->panelHidden());
    model->setSidebarMode(SidebarMode::notes);
    click("newNoteButton");
    type(QStringLiteral("Groceries for the weekend"));
    settle();
    EXPECT_TRUE(view->panelHidden());
    EXPECT_FALSE(view->sidebarHidden());
    EXPECT_FALSE(item("sidePanel")->isVisible());
    EXPECT_GE(item("noteText")->width(), size.editorWidth);
    QQuickItem* edited = item("noteEdited");
    EXPECT_FALSE(edited->property("truncated").toBool()) << edited->property("text").toString().toStdString();
    QQuickItem* toolbar = item("noteToolbar");
    EXPECT_EQ(toolbar->height() < 2 * item("notePinButton")->height(), size.oneRow);
    EXPECT_TRUE(inSight(item("noteDeleteButton")));
  }
  // The View menu's command brings the panel back over the notes, and reads so; a new page forgets it.
  EXPECT_EQ(find("sidePanelCommand")->property("text").toString(), "Show Side Panel");
  view->run("sidePanel");
  EXPECT_FALSE(view->panelHidden());
  EXPECT_EQ(find("sidePanelCommand")->property("text").toString(), "Hide Side Panel");
  EXPECT_TRUE(model->preferences().showContextPanel());
  view->run("sidePanel");
  EXPECT_TRUE(view->panelHidden());
  EXPECT_TRUE(model->preferences().showContextPanel());
  view->run("sidePanel");
  model->setSidebarMode(SidebarMode::chats);
  model->setSidebarMode(SidebarMode::notes);
  EXPECT_TRUE(view->panelHidden());
  // A new to-do is written in the panel, which comes back for it.
  view->run("addTodo");
  EXPECT_FALSE(view->panelHidden());
}

// Where the notes folder has gone, the notes line says how to choose it again, and that way works: the
// storage menu's "Plain Markdown file" on a plain-file note asks for the folder.
TEST_F(NotesWindowTest, AMissingNotesFolderIsChosenAgainFromTheStorageMenu) {
  Note note = Note::make("Plans", currentDate());
  note.storage = NoteStorage::plainFile;
  note.fileName = "Plans.md";
  notes().setNotes({note});
  notes().loadPlainNoteBodies();
  ASSERT_TRUE(notes().message().has_value());
  EXPECT_EQ(*notes().message(), "The notes folder isn\u2019t available, so plain-file notes are empty. To choose "
                                    "it again, pick \u201CPlain Markdown file\u201D in a note\u2019s storage menu.");
  model->setSidebarMode(SidebarMode::notes);
  settle();
  notes().setStorage(note.id, NoteStorage::plainFile);
  ASSERT_TRUE(waitFor([&] { return view->folderPanel().up; }));
  EXPECT_EQ(view->folderPanel().message.toStdString(), NotesTexts::folderPanelMessage);
  view->answerFolderPanel({});
}

// Where the desktop shows no folder chooser of its own, the app's says what the folder is for, starts in
// the user's documents folder, goes into folders by keyboard, makes a new one, and its button takes the
// folder it is in.
TEST_F(NotesWindowTest, TheFolderChooserStartsInDocumentsAndTakesTheFolderItIsIn) {
  const fs::path documents = dir / "Docs";
  fs::create_directories(documents / "Notes");
  fs::create_directories(dir / "config");
  writeText(dir / "config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + documents.string() + "\"\n");
  const ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
  notes().setDefaultNoteStorage(NoteStorage::plainFile);
  model->setSidebarMode(SidebarMode::notes);
  settle();
  click("newNoteButton");
  QObject* chooser = openedSheet("folderPanel");
  ASSERT_NE(chooser, nullptr);
  // The window holds the save dialog's browser too: this chooser's parts are looked up inside it.
  const auto part = [&](const char* name) { return qobject_cast<QQuickItem*>(findIn(chooser, QString::fromUtf8(name))); };
  settle();
  EXPECT_EQ(part("folderChooserTitle")->property("text").toString().toStdString(), NotesTexts::folderPanelMessage);
  EXPECT_EQ(part("folderChooserAccept")->property("text").toString().toStdString(), NotesTexts::folderPanelButton);
  EXPECT_EQ(part("chooserPath")->property("text").toString().toStdString(), documents.string());
  EXPECT_EQ(part("folderChooserChosen")->property("text").toString(), "Docs");
  ASSERT_TRUE(part("chooserList")->hasActiveFocus());
  ASSERT_TRUE(waitFor([&] { return part("chooserList")->property("count").toInt() == 1; }));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return part("folderChooserChosen")->property("text").toString() == "Notes"; }));

  part("chooserNewFolderName")->forceActiveFocus();
  type(QStringLiteral("Journal"));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return part("folderChooserChosen")->property("text").toString() == "Journal"; }));
  EXPECT_TRUE(fs::is_directory(documents / "Notes" / "Journal"));
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(part("folderChooserAccept")));
  ASSERT_TRUE(waitFor([&] { return notes().notes().size() == 1; }));
  EXPECT_EQ(notes().notes()[0].storage, NoteStorage::plainFile);
  const auto bookmark = SettingsStore(dir / "settings.json").readBytes("notesFolderBookmark");
  ASSERT_TRUE(bookmark.has_value());
  EXPECT_EQ(std::string(bookmark->begin(), bookmark->end()), (documents / "Notes" / "Journal").string());
}

}  // namespace notes_window_tests
