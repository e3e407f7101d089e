/*
 * Mounts the empty chat page in a test window beside a plain composer, changes the models behind
 * it, and reads back what is on screen. Expected suggestions are computed with
 * SuggestedPrompts::choose from two flags, a count of 4 and the day of the year, so the checks
 * follow the prompt texts when those are edited. Clicks go through the window, and their effects
 * are read from the composer, the palette or the selected conversation.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "Chat/EmptyStateView.hpp"
#include "Library/KnowledgeBase.hpp"
#include "MainWindowFixture.hpp"
#include "Records/SuggestedPrompts.hpp"

namespace empty_state_tests {

using namespace orvik;
using namespace sundrelane;
using orvik::test::MainWindowTest;

namespace {

class EmptyStateTest : public MainWindowTest {
 protected:
  QQuickItem* page = nullptr;

  void SetUp() override {
    MainWindowTest::SetUp();
    // The page's composer beside the empty state, joined the way the page joins them.
    page = mount(R"(
      Item {
        TextArea { id: composer; objectName: "composer"; width: 600; height: 30; text: "half a thought" }
        EmptyState {
          y: 40
          width: 700
          onSuggestionChosen: text => { composer.text = text; composer.forceActiveFocus() }
        }
      })",
                 QRectF(0, 0, 700, 760));
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use page without
    // checking it.
    ASSERT_NE(page, nullptr);
  }
  // Reads the rows as a user sees them, from top to bottom. They are sorted by their height in the
  // scene, so the order in which itemsWith finds them doesn't matter; rows at the same height
  // would fall back to title order.
  QStringList suggestionTitles() const {
    settle();
    QList<std::pair<double, QString>> found;
    for (QQuickItem* row : itemsWith(page, "objectName", QString("suggestion")))
      found.append({row->mapToScene({0, 0}).y(), row->property("text").toString()});
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& [y, title] : found) out.append(title);
    return out;
  }
  static QStringList titles(const std::vector<SuggestedPrompts::Prompt>& prompts) {
    QStringList out;
    for (const auto& prompt : prompts) out.append(QString::fromStdString(prompt.title));
    return out;
  }
};

TEST_F(EmptyStateTest, AChatWithNothingAttachedAndNoSectionGetsTodaysGeneralPrompts) {
  Conversation chat = Conversation::started(false, true);  // incognito greets the same way
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  const auto expected = SuggestedPrompts::choose(false, false, 4, QDate::currentDate().dayOfYear());
  EXPECT_EQ(suggestionTitles(), titles(expected));
  EXPECT_EQ(itemsWith(page, "text", QString("Your conversations are encrypted on this computer.")).size(), 1);

  // The choice moves on with the day.
  auto* view = page->findChild<EmptyStateView*>();
  ASSERT_NE(view, nullptr);
  // 1 January is day 1 of the year, the number the expected list below is built from.
  view->setDay(QDate(2026, 1, 1));
  EXPECT_EQ(suggestionTitles(), titles(SuggestedPrompts::choose(false, false, 4, 1)));
  view->setDay(QDate(2026, 1, 2));
  EXPECT_EQ(suggestionTitles(), titles(SuggestedPrompts::choose(false, false, 4, 2)));
  // Were both days to give the same list, the two checks above would pass even for a view that
  // ignored setDay.
  EXPECT_NE(titles(SuggestedPrompts::choose(false, false, 4, 1)), titles(SuggestedPrompts::choose(false, false, 4, 2)));
}

TEST_F(EmptyStateTest, ADocumentAndASectionPutTheirPromptsFirstAndChangeTheListAtOnce) {
  Conversation chat = Conversation::started(false, false);
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  const int day = QDate::currentDate().dayOfYear();
  // The page is already mounted, so the next check passes only if the view picks up the attachment
  // by itself.
  model->chats().modifyConversations(
      [](auto& list) { list[0].attachments = std::vector{Attachment::make(Uuid::random(), "plan.pdf", "x", false)}; });
  EXPECT_EQ(suggestionTitles(), titles(SuggestedPrompts::choose(true, false, 4, day)));
  // Works on a copy of the sections and hands the whole set back through setKbs, which is the
  // change the view has to notice.
  auto kbs = library().kbs();
  kbs[Uuid::random()] = std::make_shared<KnowledgeBase>(dir / "library");
  library().setKbs(kbs);
  const auto expected = SuggestedPrompts::choose(true, true, 4, day);
  // Stops here on a shorter list, as the checks below index into it.
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_EQ(suggestionTitles(), titles(expected));
  EXPECT_EQ(expected[0], SuggestedPrompts::attachmentPrompts()[0]);
  // Attachment prompts lead and the library's start at index 2. The day picks between the first
  // two library prompts: day 33 gives 33 % 2 = 1, the second, and day 34 the first.
  EXPECT_EQ(expected[2].title, SuggestedPrompts::libraryPrompts()[day % 2].title);
}

TEST_F(EmptyStateTest, ASuggestionReplacesTheComposersTextAndFocusesItWithoutSending) {
  Conversation chat = Conversation::started(false, false);
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  settle();
  const auto rows = itemsWith(page, "objectName", QString("suggestion"));
  ASSERT_EQ(rows.size(), 4);
  const auto expected = SuggestedPrompts::choose(false, false, 4, QDate::currentDate().dayOfYear());
  QQuickItem* first = nullptr;
  // Finds the row by its title, since the lookup's order need not be the order on screen.
  for (QQuickItem* row : rows)
    if (row->property("text").toString() == QString::fromStdString(expected[0].title)) first = row;
  ASSERT_NE(first, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(first));
  auto* composer = qobject_cast<QQuickItem*>(findIn(page, "composer"));
  // The row shows the prompt's title, but the composer receives its text. The composer began with
  // "half a thought", so equality also proves that the old words were replaced and not added to.
  EXPECT_EQ(composer->property("text").toString(), QString::fromStdString(expected[0].text));
  EXPECT_TRUE(composer->hasActiveFocus());
  EXPECT_TRUE(model->selectedConversation()->messages.empty());
}

TEST_F(EmptyStateTest, TheSearchCardOpensThePalette) {
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(qobject_cast<QQuickItem*>(findIn(page, "searchCard"))));
  EXPECT_TRUE(palette().shown());
}

TEST_F(EmptyStateTest, QuickButtonsShowOnlySymbolsBesideBothColumnsAndWaitForAnExtraction) {
  auto* view = page->findChild<EmptyStateView*>();
  ASSERT_NE(view, nullptr);
  // Relies on the sidebar and the context panel both being shown at the start; hiding either one
  // is enough to bring the labels back.
  EXPECT_TRUE(view->quickIconOnly());
  model->preferences().setShowSidebar(false);
  EXPECT_FALSE(view->quickIconOnly());
  model->preferences().setShowSidebar(true);
  model->preferences().setShowContextPanel(false);
  EXPECT_FALSE(view->quickIconOnly());
  model->preferences().setShowContextPanel(true);
  // Both preferences are on again here, so focus mode alone accounts for the change.
  model->setFocusMode(true);
  EXPECT_FALSE(view->quickIconOnly());

  EXPECT_TRUE(view->quickEnabled());
  calendar().setTodoBusy(true);
  EXPECT_FALSE(view->quickEnabled());
}

}  // namespace

}  // namespace empty_state_tests
