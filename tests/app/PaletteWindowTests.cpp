// The command palette in the real main window, used by the keyboard: opening with the field focused and the
// first row highlighted, typing, moving, Return, Ctrl+digit, Escape, the footer's link, and a locked chat
// that never shows.
#include <gtest/gtest.h>

#include <QCoroTask>

#include <string>

#include "MainWindowFixture.hpp"
#include "Palette/PaletteRows.hpp"
#include "Records/TranscriptStore.hpp"
#include "Library/LibrarySheets.hpp"

namespace palette_window_tests {

using namespace sundrelane;
using namespace orvik;
using namespace orvik::test;

class PaletteWindowTest : public MainWindowTest {
 protected:
  PaletteWindowTest() { lockCost = {1, 1}; }

  Conversation addChat(const std::string& title) {
    Conversation chat = Conversation::started(false, false);
    chat.title = title;
    chat.messages = {ChatMessage{Role::user, "about " + title, {}, {}}};
    model->chats().modifyConversations([&](auto& list) { list.push_back(chat); });
    model->chats().persist(chat);
    return chat;
  }
  QObject* paletteView() const { return find("paletteView"); }
  int highlighted() const { return paletteView()->property("highlighted").toInt(); }
  QString rowTitle(int row) const {
    auto* rows = qvariant_cast<QAbstractItemModel*>(paletteView()->property("rows"));
    return rows->index(row, 0).data(PaletteRows::TitleRole).toString();
  }
  int rowCount() const {
    return qvariant_cast<QAbstractItemModel*>(paletteView()->property("rows"))->rowCount();
  }
  void type(const QString& text) {
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
    settle();
  }
  void open() {
    key(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(palette().shown());
    ASSERT_TRUE(waitFor([&] { return item("paletteField")->hasActiveFocus(); }));
  }
};

TEST_F(PaletteWindowTest, TheKeyboardFindsMovesRunsAndCloses) {
  model->setStore(std::make_shared<TranscriptStore>(dir / "Transcripts", SecretBox(SecretBox::generateKey())));
  const Conversation garden = addChat("Garden plan");
  const Conversation secret = addChat("Gardening diary");
  ASSERT_TRUE(QCoro::waitFor(locks().lockChat(secret.id, "correct horse", false)));
  locks().clearRecoveryCode();

  // Opening: an empty field with the keys, the first row highlighted; the index is built as it opens.
  open();
  ASSERT_TRUE(waitFor([&] { return palette().indexBuiltAt().has_value(); }));
  EXPECT_EQ(item("paletteField")->property("text").toString(), "");
  EXPECT_EQ(highlighted(), 0);

  // Up on the first row stays; Down moves; a new letter highlights the first row of the new list.
  key(Qt::Key_Up);
  EXPECT_EQ(highlighted(), 0);
  for (int i = 0; i < 3; ++i) key(Qt::Key_Down);
  EXPECT_EQ(highlighted(), 3);
  type("gard");
  EXPECT_EQ(highlighted(), 0);
  // The locked chat is never listed, whatever is typed.
  for (int row = 0; row < rowCount(); ++row) EXPECT_NE(rowTitle(row), "Gardening diary");
  ASSERT_GE(rowCount(), 1);
  EXPECT_EQ(rowTitle(0), "Garden plan");
  for (int i = 0; i < rowCount() + 2; ++i) key(Qt::Key_Down);
  EXPECT_EQ(highlighted(), rowCount() - 1);

  // Return runs the highlighted row, with the palette closed first.
  for (int i = 0; i < rowCount(); ++i) key(Qt::Key_Up);
  model->setSelectedID(std::nullopt);
  key(Qt::Key_Return);
  EXPECT_FALSE(palette().shown());
  EXPECT_EQ(model->selectedID(), garden.id);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);

  // Ctrl+3 runs the third row, whatever is highlighted: "Show Library" on the empty query.
  open();
  EXPECT_EQ(item("paletteField")->property("text").toString(), "");
  EXPECT_EQ(rowTitle(2), "Show Library");
  key(Qt::Key_Down);
  key(Qt::Key_3, Qt::ControlModifier);
  EXPECT_FALSE(palette().shown());
  EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);

  // Nothing matches: Return does nothing and the palette stays; Ctrl+7 likewise; Escape closes.
  open();
  type("zzqx");
  EXPECT_EQ(rowCount(), 0);
  EXPECT_TRUE(item("paletteEmpty")->isVisible());
  key(Qt::Key_Return);
  key(Qt::Key_7, Qt::ControlModifier);
  EXPECT_TRUE(palette().shown());
  key(Qt::Key_Escape);
  EXPECT_FALSE(palette().shown());

  // The footer's link closes the palette and opens the search index's sheet.
  open();
  QMetaObject::invokeMethod(find("paletteCheckIndex"), "clicked");
  EXPECT_FALSE(palette().shown());
  EXPECT_TRUE(model->sheets().isUp(LibrarySheets::indexHealth));
}

}  // namespace palette_window_tests
