// The browser page in the real main window, without the web engine (no page ever shows there): the
// caret brought to the address field by the place's command, what Return hands on, and the page kept
// while other places show.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>
#include <string>

#include "Browser/BrowserPageView.hpp"
#include "MainWindowFixture.hpp"

namespace browser_window_tests {

using namespace orvik;
using namespace orvik::test;
using sundrelane::SidebarMode;

class BrowserWindowTest : public MainWindowTest {
 protected:
  bool fieldFocused() const {
    QQuickItem* field = item("browserAddressField");
    return field != nullptr && field->hasActiveFocus();
  }
  BrowserPageView* view() const { return qobject_cast<BrowserPageView*>(find("browserPageView")); }
};

TEST_F(BrowserWindowTest, ThePlacesCommandPutsTheCaretInTheAddressFieldEachTime) {
  const auto loops = bindingLoops();
  key(Qt::Key_B, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return fieldFocused(); }));
  EXPECT_TRUE(item("browserStartCard")->isVisible());
  // The page is made as it first shows, without a binding loop.
  EXPECT_EQ(loops->join('\n').toStdString(), "");
  // Away from the field on the same page, then the command again.
  item("browserReload")->forceActiveFocus();
  ASSERT_FALSE(fieldFocused());
  key(Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(waitFor([&] { return fieldFocused(); }));
}

TEST_F(BrowserWindowTest, ReturnHandsTheTypedTextToTheControllerAndThePageOutlivesOtherPlaces) {
  key(Qt::Key_B, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return fieldFocused(); }));
  ASSERT_NE(view(), nullptr);
  WebController* controller = view()->controller();
  ASSERT_NE(controller, nullptr);
  for (const char c : std::string("file:///etc/passwd")) QTest::keyClick(window, c);
  key(Qt::Key_Return);
  // The controller refused it in its own words, shown in the banner.
  ASSERT_TRUE(waitFor([&] { return controller->message().has_value(); }));
  EXPECT_EQ(view()->notice().toStdString(), *controller->message());
  EXPECT_TRUE(item("browserBanner")->isVisible());

  model->setSidebarMode(SidebarMode::notes);
  settle();
  EXPECT_FALSE(item("browserPage")->isVisible());
  model->setSidebarMode(SidebarMode::browser);
  settle();
  EXPECT_EQ(view()->controller(), controller);
  EXPECT_TRUE(item("browserBanner")->isVisible());
  // Closing the banner clears the sentence.
  item("browserCloseNotice")->forceActiveFocus();
  key(Qt::Key_Space);
  EXPECT_EQ(controller->message(), std::nullopt);
}

}  // namespace browser_window_tests
