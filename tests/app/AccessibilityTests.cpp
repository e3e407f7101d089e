#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include "Controls/ModalFocus.hpp"
#include "MainWindowFixture.hpp"

namespace accessibility_tests {

using orvik::ModalFocus;
using orvik::test::MainWindowTest;
using orvik::test::waitFor;

namespace {

bool inside(const QQuickItem* container, const QQuickItem* item) {
  return item && (item == container || container->isAncestorOf(item));
}

class KeyboardTest : public MainWindowTest {
 protected:
  QQuickItem* focus() const { return window->activeFocusItem(); }
  QQuickItem* composer() const { return item("composerField"); }
  void focusComposer() {
    ASSERT_NE(composer(), nullptr);
    composer()->forceActiveFocus();
    ASSERT_TRUE(waitFor([&] { return composer()->hasActiveFocus(); }));
  }
};

// Each way a sheet or dialog is opened from the window, with focus in the composer beforehand.
TEST_F(KeyboardTest, EverySheetTakesTheKeyboardKeepsItAndGivesItBackOnEscape) {
  struct Case {
    const char* what;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"help", [&] { view->run("help"); }},
      {"shortcuts", [&] { view->run("shortcuts"); }},
      {"checklist", [&] { view->run("checklist"); }},
      {"agent", [&] { model->openAgent(std::string()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    focusComposer();
    c.open();
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = ModalFocus::topModal(window)) != nullptr; }));
    // The keyboard is in the sheet, not in the field behind its dimmer.
    ASSERT_TRUE(waitFor([&] { return inside(sheet, focus()); }));
    // Typing reaches nothing behind it.
    for (const char typed : {'a', 'b', 'c'}) QTest::keyClick(window, typed);
    EXPECT_EQ(composer()->property("text").toString(), QString());
    // Tab and Shift+Tab go round the sheet's controls and never leave it.
    for (int i = 0; i < 12; ++i) {
      key(Qt::Key_Tab);
      EXPECT_TRUE(inside(sheet, focus())) << "Tab " << i;
    }
    for (int i = 0; i < 12; ++i) {
      key(Qt::Key_Backtab, Qt::ShiftModifier);
      EXPECT_TRUE(inside(sheet, focus())) << "Shift+Tab " << i;
    }
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return ModalFocus::topModal(window) == nullptr; }));
    EXPECT_TRUE(waitFor([&] { return composer()->hasActiveFocus(); }));
  }
}

TEST_F(KeyboardTest, FocusTakenBackBehindAnOpenSheetReturnsToTheSheet) {
  view->run("help");
  QQuickItem* sheet = nullptr;
  ASSERT_TRUE(waitFor([&] { return (sheet = ModalFocus::topModal(window)) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return inside(sheet, focus()); }));
  // Something behind the dimmer asks for the keyboard, as a chat that finishes loading does.
  composer()->forceActiveFocus();
  EXPECT_TRUE(waitFor([&] { return inside(sheet, focus()); }));
  view->closeSheet("help");
  EXPECT_TRUE(waitFor([&] { return ModalFocus::topModal(window) == nullptr; }));
}

TEST_F(KeyboardTest, TabLeavesTheComposerInsteadOfTypingATab) {
  focusComposer();
  key(Qt::Key_Tab);
  EXPECT_TRUE(waitFor([&] { return focus() && focus() != composer(); }));
  EXPECT_FALSE(composer()->property("text").toString().contains('\t'));
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(waitFor([&] { return composer()->hasActiveFocus(); }));
}

TEST_F(KeyboardTest, ReturnPressesAButtonReachedWithTheKeyboard) {
  // The rename prompt opens in its field, where Return renames; a button reached from there with Tab
  // answers on Return as it does on Space.
  key(Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return model->selectedConversation().has_value(); }));
  for (const Qt::Key pressed : {Qt::Key_Return, Qt::Key_Space}) {
    SCOPED_TRACE(pressed == Qt::Key_Return ? "Return" : "Space");
    model->promptRename();
    QQuickItem* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = ModalFocus::topModal(window)) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return inside(dialog, focus()); }));
    QQuickItem* button = nullptr;
    for (int i = 0; i < 8 && !button; ++i) {
      key(Qt::Key_Tab);
      if (focus()->inherits("QQuickAbstractButton")) button = focus();
    }
    ASSERT_NE(button, nullptr);
    QSignalSpy clicked(button, SIGNAL(clicked()));
    key(pressed);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(waitFor([&] { return ModalFocus::topModal(window) == nullptr; }));
  }
}

TEST_F(KeyboardTest, ThePaletteGivesTheKeyboardBackWhenItCloses) {
  focusComposer();
  key(Qt::Key_K, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return focus() && focus() != composer(); }));
  key(Qt::Key_Escape);
  EXPECT_TRUE(waitFor([&] { return composer()->hasActiveFocus(); }));
}

}  // namespace

}  // namespace accessibility_tests
