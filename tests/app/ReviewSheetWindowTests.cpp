// The Library job sheet in the real main window, worked with the keyboard and the mouse: the job's
// progress and Cancel, the review's ticks, Return and Escape, and a card's editor refusing a blank page.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include <filesystem>

#include "Library/LineDiff.hpp"
#include "MainWindowFixture.hpp"

namespace review_sheet_window_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

// A local Library model whose every answer is `answer`.
class Reviser final : public LLMProvider {
 public:
  explicit Reviser(std::string answer) : answer_(std::move(answer)) {}
  std::string id() const override { return "ollama"; }
  std::string displayName() const override { return "Reviser"; }
  bool isLocal() const override { return true; }
  void verifyPrivate(const std::string&, std::stop_token) const override {}
  // The request is ignored and the whole answer goes out in one onText call, so a test knows the
  // revised text in advance.
  void stream(const ChatRequest&, const TextSink& onText, std::stop_token) const override { onText(answer_); }

 private:
  std::string answer_;
};

// Adds one Library section with a real folder under `dir` to the main-window fixture, so a test
// can compare what the sheet shows with the files a save leaves behind. Review tests enter through
// openReview, which puts the job straight into its review state. They then reach a card's parts by
// a name that ends in the page's path: `tick_two` belongs to the page made from "two".
class ReviewSheetWindowTest : public MainWindowTest {
 protected:
  Uuid work;

  void SetUp() override {
    MainWindowTest::SetUp();
    const fs::path folder = dir / "Work";
    fs::create_directories(folder);
    // One ID ties the workspace, its KnowledgeBase, its folder and the section in openReview
    // together. If they differed, the review would name a section that has no folder to save into.
    work = Uuid::random();
    library().setWorkspaces({Workspace{work, "Work", bytesOf(folder.string()), "Work", "other", std::nullopt}});
    library().setKbs({{work, std::make_shared<KnowledgeBase>(folder)}});
    library().setScopedURLs({{work, folder}});
  }

  // Proposes a page that does not exist yet: `before` stays unset and the diff is taken against
  // empty text. `path` serves as both page ID and title. A change made with needsAttention starts
  // unticked, so it is left out of the save unless the user ticks it.
  static PageChange newPage(const std::string& path, const std::string& body, bool needsAttention = false) {
    PageChange change;
    change.pageID = PageID::fromPath(path);
    change.after.title = path;
    change.after.body = body;
    change.diff = LineDiff::diff("", body);
    change.needsAttention = needsAttention;
    return change;
  }

  QObject* sheet() { return find("kbJobSheet"); }
  // The cards are made by a Repeater: they are found through the visual tree.
  QQuickItem* part(const char* name) { return qobject_cast<QQuickItem*>(findIn(window, QString::fromUtf8(name))); }
  // The part must already exist, so call this once the sheet or the card is known to be there.
  QString textOf(const char* name) { return part(name)->property("text").toString(); }
  // A failed ASSERT_NE leaves this helper with the failure recorded, but the calling test goes on
  // to its next line.
  void click(const char* name) {
    QQuickItem* target = part(name);
    ASSERT_NE(target, nullptr) << name;
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(target));
  }

  void openReview(std::vector<PageChange> changes) {
    library().setKbJob(KBJobState::review(KBReview{Uuid::random(), "Tulips", {{work, "Work", {std::move(changes), {}}}},
                                                false, false, {}}));
    // The sheet being open does not yet mean that its review content has been built, so the save
    // button is waited for as well. Tests can then look up parts without waiting themselves.
    ASSERT_TRUE(waitFor([&] { return sheetOpen("kbJobSheet") && part("reviewSave") != nullptr; }));
    settle();
  }
};

TEST_F(ReviewSheetWindowTest, TheJobSheetShowsTheProgressAndItsCancelStopsTheJob) {
  // The working state is set by hand with no job behind it, so what is tested is the sheet and its
  // Cancel button, not the reading of pages.
  library().setKbProgress("Reading your pages…");
  library().setKbJob(KBJobState::working());
  ASSERT_NE(openedSheet("kbJobSheet"), nullptr);
  EXPECT_EQ(textOf("kbJobProgress"), "Reading your pages…");
  // No detail has been set yet, so the sheet shows its own reassurance. The setKbDetail call below
  // replaces that sentence while the sheet stays open.
  EXPECT_EQ(textOf("kbJobDetail"), "Nothing is saved until you approve it.");
  library().setKbDetail("Using m1, running on this computer.");
  EXPECT_EQ(textOf("kbJobDetail"), "Using m1, running on this computer.");
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("kbJobSheetCancel"));
  // Checked without a wait: Cancel has to make the job idle within the click itself. The sheet may
  // take longer to hide, which is why the next check polls.
  EXPECT_TRUE(library().kbJob().isIdle());
  ASSERT_TRUE(waitFor([&] { return !sheet()->property("visible").toBool(); }));
}

TEST_F(ReviewSheetWindowTest, ReturnSavesTheTickedChangesAndSpaceOnATickUnticksIt) {
  // Three changes are proposed, but the flagged one starts unticked, so the button counts 3 - 1 =
  // 2.
  openReview({newPage("one", "One."), newPage("two", "Two."), newPage("flagged", "Flagged.", true)});
  EXPECT_EQ(textOf("reviewSave"), "Save 2 Pages");
  // The save button has the focus; the first tick is reached with Tab from the top of the review.
  QQuickItem* tick = part("tick_two");
  ASSERT_NE(tick, nullptr);
  tick->forceActiveFocus(Qt::TabFocusReason);
  key(Qt::Key_Space);
  // Unticking "two" leaves one page, and the label changes to the singular.
  EXPECT_EQ(textOf("reviewSave"), "Save 1 Page");
  part("reviewSave")->forceActiveFocus(Qt::TabFocusReason);
  key(Qt::Key_Return);
  EXPECT_TRUE(library().kbJob().isIdle());
  // The job is idle as soon as Return has been handled, but the files are looked at after the
  // Library notice appears, which marks the end of the save.
  ASSERT_TRUE(waitFor([&] { return model->notices().library().has_value(); }));
  EXPECT_TRUE(fs::exists(dir / "Work" / "one.md"));
  EXPECT_FALSE(fs::exists(dir / "Work" / "two.md"));
  EXPECT_FALSE(fs::exists(dir / "Work" / "flagged.md"));
}

TEST_F(ReviewSheetWindowTest, EscapeDiscardsTheReviewAndReturnWithNothingTickedSavesNothing) {
  openReview({newPage("flagged", "Flagged.", true)});
  EXPECT_EQ(textOf("reviewSave"), "Save 0 Pages");
  // With its one change flagged, nothing is ticked, so the button is disabled as well as counting
  // zero.
  EXPECT_FALSE(part("reviewSave")->isEnabled());
  part("reviewDiscardAll")->forceActiveFocus(Qt::TabFocusReason);
  key(Qt::Key_Return);
  key(Qt::Key_Escape);
  // The wait follows both keys, so the test judges the end result of Return and Escape together:
  // an idle job, no notice and no file.
  ASSERT_TRUE(waitFor([&] { return library().kbJob().isIdle(); }));
  EXPECT_FALSE(model->notices().library().has_value());
  EXPECT_FALSE(fs::exists(dir / "Work" / "flagged.md"));
}

TEST_F(ReviewSheetWindowTest, TheEditorRefusesABlankPageAndTakesTheUsersWording) {
  openReview({newPage("one", "One.")});
  click("editText_one");
  QQuickItem* editor = part("editor_one");
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(waitFor([&] { return editor->isVisible(); }));
  EXPECT_EQ(editor->property("text").toString(), "One.");
  // The text is white space with a line break rather than an empty string, so the blank check has
  // to look past spaces and newlines. Setting the property replaces the whole text without key
  // presses, and settle lets the bindings catch up before they are read.
  editor->setProperty("text", " \n ");
  settle();
  EXPECT_FALSE(part("useWording_one")->isEnabled());
  EXPECT_EQ(textOf("draftProblem_one"), "The page can’t be empty. If you leave it like this, the original text is saved.");
  editor->setProperty("text", "Mine.");
  settle();
  ASSERT_TRUE(part("useWording_one")->isEnabled());
  click("useWording_one");
  // The way back to the original is offered once the user's wording is in use, so its visibility
  // shows that the click took effect. Going back hides it and restores the first button label.
  ASSERT_TRUE(waitFor([&] { return part("backToOriginal_one")->isVisible(); }));
  EXPECT_EQ(textOf("editText_one"), "Edit again");
  click("backToOriginal_one");
  ASSERT_TRUE(waitFor([&] { return !part("backToOriginal_one")->isVisible(); }));
  EXPECT_EQ(textOf("editText_one"), "Edit text…");
}

TEST_F(ReviewSheetWindowTest, ReturnInTheInstructionFieldRevisesThePageAndKeepsTheReviewOpen) {
  // The factory must be in place before Return asks for a revision. The ID "ollama" that Reviser
  // reports is also the key under which the model name is set below.
  providerFactory = [](ProviderKind, const std::optional<std::string>&) -> std::unique_ptr<LLMProvider> {
    return std::make_unique<Reviser>("One, shorter.");
  };
  library().setKbModelNames({{"ollama", "m1"}});
  openReview({newPage("one", "One.")});
  QQuickItem* field = part("instruction_one");
  ASSERT_NE(field, nullptr);
  field->forceActiveFocus(Qt::TabFocusReason);
  // Sent as real key presses so that the field's own handling is exercised, including that Return
  // here asks for a revision instead of reaching the save button.
  for (const char c : std::string("shorter")) QTest::keyClick(window, c);
  key(Qt::Key_Return);
  // The revision comes back into the open review; nothing is saved.
  ASSERT_TRUE(waitFor([&] {
    // An idle job also ends the wait: if Return had closed the review, the ASSERT_FALSE below
    // fails at once instead of after a timeout. The null check covers a card that has gone with
    // its review.
    QQuickItem* back = part("backToOriginal_one");
    return library().kbJob().isIdle() || (back && back->isVisible());
  }));
  ASSERT_FALSE(library().kbJob().isIdle());
  EXPECT_EQ(field->property("text").toString(), "");
  EXPECT_EQ(textOf("reviseNote_one"), "Revised. Check the comparison above; you can ask again or go back to the original.");
  EXPECT_FALSE(fs::exists(dir / "Work" / "one.md"));
  // Return on the save button then saves the revised text.
  part("reviewSave")->forceActiveFocus(Qt::TabFocusReason);
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return model->notices().library().has_value(); }));
  // Read through a new KnowledgeBase, so the text comes from disk and not from the model's memory.
  // The stored body ends in a newline that the revision did not have.
  EXPECT_EQ(KnowledgeBase(dir / "Work").read(PageID::fromPath("one")).body, "One, shorter.\n");
}

TEST_F(ReviewSheetWindowTest, AWordingThatTakesTextAwayFromAPageSaysItReplacesIt) {
  const PageID plan = PageID::fromPath("plan");
  KnowledgeBase(dir / "Work").write(Page{"Plan", {}, {}, {}, "Dig the beds."}, plan);
  PageChange change;
  change.pageID = plan;
  // Read back instead of built by hand, so `before` matches the page exactly as it is stored.
  change.before = KnowledgeBase(dir / "Work").read(plan);
  change.after = *change.before;
  // The old body is kept whole at the front, so the diff holds additions and no removals.
  change.after.body = change.before->body + "\nPlant beans.\n";
  change.diff = LineDiff::diff(change.before->body, change.after.body);
  openReview({change});
  // The proposal only adds.
  ASSERT_NE(part("replaces_plan"), nullptr);
  // The notice exists even while it does not apply, so visibility is what counts, not whether the
  // part is found.
  EXPECT_FALSE(part("replaces_plan")->isVisible());
  click("editText_plan");
  QQuickItem* editor = part("editor_plan");
  ASSERT_TRUE(waitFor([&] { return editor->isVisible(); }));
  // This drops "Dig the beds.", which is on the page now, so using it would take text away.
  editor->setProperty("text", "Plant beans.");
  settle();
  click("useWording_plan");
  ASSERT_TRUE(waitFor([&] { return part("replaces_plan")->isVisible(); }));
  EXPECT_EQ(textOf("replaces_plan"),
            "This wording replaces text that is on the page now. The earlier text is kept in the page history, and "
            "you can undo it.");
  // A wording that keeps the page's text and adds to it says nothing.
  click("editText_plan");
  ASSERT_TRUE(waitFor([&] { return editor->isVisible(); }));
  editor->setProperty("text", "Dig the beds.\nPlant beans.\nWater.");
  settle();
  click("useWording_plan");
  // The notice is still showing from the previous wording, so the test first waits for the editor
  // to close, which shows that the new wording was taken.
  ASSERT_TRUE(waitFor([&] { return !editor->isVisible(); }));
  EXPECT_FALSE(part("replaces_plan")->isVisible());
}

}  // namespace review_sheet_window_tests
