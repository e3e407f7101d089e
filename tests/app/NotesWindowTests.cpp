// The notes page in the real main window: a new note written by keyboard, pinned, found by the search and
// deleted only through its confirmation.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "MainWindowFixture.hpp"
#include "Notes/NoteRows.hpp"
#include "Notes/NotesPageView.hpp"

namespace notes_window_tests {

using namespace sundrelane;
using namespace orvik;
using namespace orvik::test;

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
  ASSERT_EQ(model->notes().size(), 1u);
  ASSERT_TRUE(item("noteText")->hasActiveFocus());  // the editor takes the keys at once
  type(QStringLiteral("Groceries"));
  key(Qt::Key_Return);
  type(QStringLiteral("caf\u00e9 milk"));
  EXPECT_EQ(model->notes()[0].body, "Groceries\ncaf\u00e9 milk");
  EXPECT_EQ(notesView()->rows()->data(notesView()->rows()->index(0), NoteRows::TitleRole).toString(), "Groceries");

  click("newNoteButton");  // a second note to order against
  type(QStringLiteral("Later"));
  ASSERT_EQ(model->notes().size(), 2u);
  model->setSelectedNoteID(model->notes()[1].id);  // the groceries
  settle();
  click("notePinButton");
  EXPECT_TRUE(model->findNote(model->notes()[1].id)->pinned);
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
  EXPECT_EQ(model->notes().size(), 2u);
  click("noteDeleteButton");
  ASSERT_TRUE(waitFor([&] { return item("noteDeleteConfirm") && item("noteDeleteConfirm")->isVisible(); }));
  click("noteDeleteConfirm");
  ASSERT_EQ(model->notes().size(), 1u);
  EXPECT_EQ(model->notes()[0].body, "Later");
  EXPECT_EQ(model->selectedNoteID(), model->notes()[0].id);

  // By keyboard alone: from the search into the list, a row chosen with Return, its menu by the Menu key,
  // and its deletion confirmed from the keyboard.
  click("newNoteButton");
  type(QStringLiteral("Second"));
  const Uuid later = model->notes()[1].id;
  item("noteSearch")->forceActiveFocus();
  key(Qt::Key_Down);
  ASSERT_TRUE(item("noteList")->hasActiveFocus());
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  EXPECT_EQ(model->selectedNoteID(), later);
  key(Qt::Key_Menu);
  settle();
  key(Qt::Key_Down);
  key(Qt::Key_Return);
  settle();
  EXPECT_TRUE(model->findNote(later)->pinned);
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
  ASSERT_EQ(model->notes().size(), 1u);
  EXPECT_EQ(model->notes()[0].body, "Second");
}

}  // namespace notes_window_tests
