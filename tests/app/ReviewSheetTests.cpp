// The Library job sheet's review as the user works it through its view model: ticks, own wording, model
// revisions (one arriving while the user changed the wording), saving and discarding; the job card's
// Cancel and the saved notice's Undo; and the settings window's Library pane.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <atomic>
#include <fstream>
#include <thread>

#include "ChatModelFixture.hpp"
#include "Base/NoticesView.hpp"
#include "Library/LineDiff.hpp"
#include "Library/KBReviewView.hpp"
#include "Settings/LibraryPaneView.hpp"
#include "Sidebar/SidebarStatus.hpp"

namespace review_sheet_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A local model whose every answer is `answer`, given once `open` is set; it counts its calls.
class GatedModel final : public LLMProvider {
 public:
  std::string id() const override { return "ollama"; }
  std::string displayName() const override { return "Gated"; }
  bool isLocal() const override { return true; }
  // Returns without throwing, so a private conversation is accepted for this model.
  void verifyPrivate(const std::string&, std::stop_token) const override {}
  void stream(const ChatRequest&, const TextSink& onText, std::stop_token stop) const override {
    // Counted before the wait, so a test that sees the number rise knows that a request is being
    // held at the gate. The wait has to run off the test's thread, which is the one that sets
    // `open`.
    ++calls;
    while (!open && !stop.stop_requested()) std::this_thread::sleep_for(1ms);
    // A stop ends the wait as well, and the answer is sent even then. A cancelled job therefore
    // has to ignore what still arrives.
    onText(answer);
  }
  // Mutable because stream() is const, and atomic because the test reads it while a request runs
  // on another thread.
  mutable std::atomic<int> calls{0};
  std::atomic<bool> open{true};
  // Not atomic, so a test may change it only while no request is running.
  std::string answer = "Revised body.";
};

// The factory has to hand over a new provider each time, while the tests need one gate and one
// counter. Each Forward therefore passes its calls to the same GatedModel and shares its
// ownership, which keeps it alive as long as a provider uses it.
struct Forward final : LLMProvider {
  explicit Forward(std::shared_ptr<GatedModel> to) : to(std::move(to)) {}
  std::string id() const override { return to->id(); }
  std::string displayName() const override { return to->displayName(); }
  bool isLocal() const override { return true; }
  void verifyPrivate(const std::string& m, std::stop_token s) const override { to->verifyPrivate(m, s); }
  void stream(const ChatRequest& r, const TextSink& t, std::stop_token s) const override { to->stream(r, t, s); }
  std::shared_ptr<GatedModel> to;
};

Page pageWith(const std::string& title, const std::string& body) {
  Page page;
  page.title = title;
  page.body = body;
  return page;
}

PageChange changeOf(const std::string& path, std::optional<std::string> before, const std::string& after,
                    bool needsAttention = false) {
  PageChange change;
  change.pageID = PageID::fromPath(path);
  // Without an old text `before` stays empty, which is what marks the page as new.
  if (before) change.before = pageWith("Page " + path, *before);
  change.after = pageWith("Page " + path, after);
  // A missing old text is compared as empty text, so the lines of a new page all count as added:
  // "A." shows as "+ A.".
  change.diff = LineDiff::diff(before.value_or(""), after);
  change.needsAttention = needsAttention;
  change.reason = "Because.";
  return change;
}

class ReviewSheetTest : public ChatModelTest {
 protected:
  std::shared_ptr<GatedModel> gated = std::make_shared<GatedModel>();
  KBReviewView view;
  // Declared after `view` and so destroyed before it, while the rows it watches still exist.
  std::unique_ptr<QAbstractItemModelTester> tester;

  void SetUp() override {
    // Set before makeModel(), so the model has the gated provider from its beginning.
    providerFactory = [this](ProviderKind, const std::optional<std::string>&) -> std::unique_ptr<LLMProvider> {
      return std::make_unique<Forward>(gated);
    };
    model = makeModel();
    // Chooses "m1" as the Library's model; the next line lists the same name as present on the
    // local server.
    library().setKbModelNames({{"ollama", "m1"}});
    models().setLocalModels({"m1"});  // the local server said so
    view.setModel(&library());
    tester = std::make_unique<QAbstractItemModelTester>(view.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  }

  // Lists and opens a section named `name` in a folder of its own.
  Uuid section(const std::string& name) {
    const fs::path folder = dir / name;
    fs::create_directories(folder);
    Workspace workspace{Uuid::random(), name, bytesOf(folder.string()), name, "other", std::nullopt};
    // The three collections are copied, extended and set again, because `auto` makes a copy and a
    // change to it would not reach the library. All three use the same id, under which the
    // section's entry, pages and folder belong together.
    auto list = library().workspaces();
    list.push_back(workspace);
    library().setWorkspaces(list);
    auto kbs = library().kbs();
    kbs[workspace.id] = std::make_shared<KnowledgeBase>(folder);
    library().setKbs(kbs);
    auto folders = library().scopedURLs();
    folders[workspace.id] = folder;
    library().setScopedURLs(folders);
    return workspace.id;
  }

  void review(std::vector<WikiProposal> groups, bool isInstruction = false) {
    // Puts the job straight into its review state, so the sheet opens without a model having been
    // asked.
    library().setKbJob(KBJobState::review(KBReview{Uuid::random(), "Tulips", std::move(groups), isInstruction, false, {}}));
  }

  // The row of the card for `path` (the first one when it is in several sections), or -1.
  int rowOf(const std::string& path, int after = -1) {
    // Begins one row after `after`, so passing the row of one card finds the next card with the
    // same path; the default of -1 begins at row 0.
    for (int row = after + 1; row < view.rows()->rowCount(); ++row)
      if (view.rows()->data(view.rows()->index(row), ReviewRows::PathRole).toString() == QString::fromStdString(path))
        return row;
    return -1;
  }
  QVariant role(int row, int role) { return view.rows()->data(view.rows()->index(row), role); }
  // The excerpt's text, its runs joined by line feeds.
  QString excerpt(int row) {
    QStringList runs;
    for (const QVariant& run : role(row, ReviewRows::ExcerptRole).toList()) runs.append(run.toMap()["text"].toString());
    return runs.join('\n');
  }
  std::string fileText(const Uuid& section, const std::string& path) {
    // Reads the page from disk and not from the library's memory. A missing file gives an empty
    // string.
    std::ifstream in(library().scopedURLs().at(section) / (path + ".md"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ReviewSheetTest, OpensWithTheBadgeAndTickOfEachChangeAndSectionsInOrder) {
  struct Case {
    const char* path;
    bool isNew;
    bool needsAttention;
  };
  // The four pairings of new or old with flagged or not. They show that the badge follows `isNew`
  // alone and the tick `needsAttention` alone; two are unflagged, hence "Save 2 Pages" below.
  const Case cases[] = {{"new-plain", true, false}, {"new-flagged", true, true}, {"old-plain", false, false},
                        {"old-flagged", false, true}};
  const Uuid work = section("Work");
  WikiProposal group{work, "Work", {}};
  for (const Case& c : cases)
    group.proposal.changes.push_back(changeOf(c.path, c.isNew ? std::nullopt : std::optional<std::string>("Old."),
                                              "New.", c.needsAttention));
  group.proposal.rejected = {"one", "two"};
  review({group});

  EXPECT_EQ(view.job(), "review");
  EXPECT_EQ(role(0, ReviewRows::KindRole).toInt(), ReviewRows::Section);
  EXPECT_EQ(role(0, ReviewRows::TextRole).toString(), "Saving to your “Work” section");
  for (const Case& c : cases) {
    const int row = rowOf(c.path);
    ASSERT_GE(row, 0) << c.path;
    EXPECT_EQ(role(row, ReviewRows::IsNewRole).toBool(), c.isNew) << c.path;
    EXPECT_EQ(role(row, ReviewRows::TickedRole).toBool(), !c.needsAttention) << c.path;
  }
  // The line about discarded suggestions comes after the section's cards, so it is looked up as
  // the last row.
  const int last = view.rows()->rowCount() - 1;
  EXPECT_EQ(role(last, ReviewRows::KindRole).toInt(), ReviewRows::Discarded);
  EXPECT_EQ(role(last, ReviewRows::TextRole).toString(), "2 suggestions were discarded as unsafe or invalid");
  EXPECT_EQ(view.saveLabel(), "Save 2 Pages");
  EXPECT_EQ(view.detail(), "Nothing is saved until you approve it.");
  EXPECT_EQ(view.cloudNote(), "");
}

TEST_F(ReviewSheetTest, EverythingFlaggedOpensWithNothingToSave) {
  const Uuid work = section("Work");
  review({{work, "Work", {{changeOf("a", std::nullopt, "A.", true)}, {}}}});
  EXPECT_EQ(view.tickedCount(), 0);
  EXPECT_EQ(view.saveLabel(), "Save 0 Pages");
  // With nothing ticked, saving does nothing and the review stays open.
  view.save();
  EXPECT_FALSE(library().kbJob().isIdle());
}

TEST_F(ReviewSheetTest, TheCloudNoteNamesWhoMadeTheReviewNotTheProviderChosenSince) {
  const Uuid work = section("Work");
  library().setKbJob(KBJobState::review(KBReview{Uuid::random(), "Tulips", {{work, "Work", {{changeOf("a", std::nullopt, "A.")}, {}}}},
                                              false, false, {"OpenRouter", "the AI company whose model you chose"}}));
  const QString note = view.cloudNote();
  EXPECT_TRUE(note.startsWith("This save used OpenRouter, then the AI company whose model you chose.")) << note.toStdString();
  // The note is built from the names stored in the review, so choosing another provider afterwards
  // must leave it word for word the same.
  library().setKBProvider(ProviderKind::anthropic);
  EXPECT_EQ(view.cloudNote(), note);
}

TEST_F(ReviewSheetTest, SavesOnlyTheTickedChangesWithTheUsersWording) {
  const Uuid work = section("Work"), home = section("Home");
  // The same page path in two sections: two cards with their own ticks and wordings.
  review({{work, "Work", {{changeOf("plan", std::nullopt, "Work plan."), changeOf("skip", std::nullopt, "Skip.")}, {}}},
          {home, "Home", {{changeOf("plan", std::nullopt, "Home plan.")}, {}}}});
  // The search for the second "plan" begins after the Work card and so finds the one under Home.
  const int workPlan = rowOf("plan"), homePlan = rowOf("plan", workPlan), skip = rowOf("skip");
  view.setTicked(skip, false);
  view.startEditing(workPlan);
  // The blanks in front and the line feed at the end must reach the file unchanged, as the search
  // in it below shows.
  view.useWording(workPlan, "  My own plan.\n");
  EXPECT_EQ(view.saveLabel(), "Save 2 Pages");
  EXPECT_TRUE(role(workPlan, ReviewRows::EditedRole).toBool());
  EXPECT_FALSE(role(homePlan, ReviewRows::EditedRole).toBool());
  view.save();
  EXPECT_TRUE(library().kbJob().isIdle());
  // The job is already idle when save() returns, but the files are written in the background. The
  // notice tells that this is done; reading them earlier could find nothing.
  ASSERT_TRUE(waitUntil([&] { return model->notices().library().has_value(); }, 10s));
  EXPECT_NE(fileText(work, "plan").find("  My own plan.\n"), std::string::npos);
  EXPECT_NE(fileText(home, "plan").find("Home plan."), std::string::npos);
  EXPECT_FALSE(fs::exists(library().scopedURLs().at(work) / "skip.md"));
}

TEST_F(ReviewSheetTest, DiscardingWritesNothing) {
  const Uuid work = section("Work");
  review({{work, "Work", {{changeOf("a", std::nullopt, "A.")}, {}}}});
  view.cancel();
  EXPECT_TRUE(library().kbJob().isIdle());
  EXPECT_EQ(view.rows()->rowCount(), 0);
  // Gives a write that should not happen the time to show itself before the file is looked for.
  settle(100ms);
  EXPECT_FALSE(fs::exists(library().scopedURLs().at(work) / "a.md"));
}

TEST_F(ReviewSheetTest, OwnWordingIsCheckedShownAndTakenBack) {
  const Uuid work = section("Work");
  review({{work, "Work", {{changeOf("a", "one\ntwo\nthree\nfour", "one\ntwo\nthree\nfour\nfive")}, {}}}});
  const int row = rowOf("a");
  // The excerpt keeps one unchanged line beside a change, so "one" to "three" are left out.
  EXPECT_EQ(excerpt(row), "  four\n+ five");
  EXPECT_EQ(view.startEditing(row), "one\ntwo\nthree\nfour\nfive");
  EXPECT_TRUE(role(row, ReviewRows::EditingRole).toBool());

  struct Case {
    QString draft;
    QString problem;
  };
  // Each "e" with its combining accent is one character to the reader but two units in a QString.
  // 40000 of them are accepted although size() is 80000, so the limit counts what the reader sees.
  const QString tooLong = QString("e\u0301").repeated(40001);
  const Case cases[] = {
      {"", "The page can’t be empty. If you leave it like this, the original text is saved."},
      {" \n\t", "The page can’t be empty. If you leave it like this, the original text is saved."},
      {QString("e\u0301").repeated(40000), ""},
      {tooLong, "That is too long for one page. If you leave it like this, the original text is saved."},
  };
  for (const Case& c : cases) EXPECT_EQ(view.draftProblem(c.draft), c.problem) << c.draft.size();
  view.useWording(row, tooLong);  // refused: the editor stays open, the proposal stands
  EXPECT_TRUE(role(row, ReviewRows::EditingRole).toBool());
  EXPECT_FALSE(role(row, ReviewRows::EditedRole).toBool());

  view.useWording(row, "one\nTWO\nthree\nfour");
  EXPECT_FALSE(role(row, ReviewRows::EditingRole).toBool());
  EXPECT_TRUE(role(row, ReviewRows::EditedRole).toBool());
  // The wording is compared with the page's old text and not with the proposal. "five" was never
  // in the old text, so leaving it out shows nothing, and the change to "two" appears with one
  // line on either side.
  EXPECT_EQ(excerpt(row), "  one\n\u2212 two\n+ TWO\n  three");
  EXPECT_EQ(view.startEditing(row), "one\nTWO\nthree\nfour");  // "Edit again" starts from the user's wording
  view.cancelEditing(row);
  view.backToOriginal(row);
  EXPECT_FALSE(role(row, ReviewRows::EditedRole).toBool());
  EXPECT_EQ(excerpt(row), "  four\n+ five");
  // Ticks never follow edits.
  EXPECT_TRUE(role(row, ReviewRows::TickedRole).toBool());
}

TEST_F(ReviewSheetTest, ARevisionReplacesTheWordingAndAFailedOneKeepsIt) {
  const Uuid work = section("Work");
  review({{work, "Work", {{changeOf("a", std::nullopt, "A.")}, {}}}});
  const int row = rowOf("a");
  QSignalSpy revised(&view, &KBReviewView::revised);

  view.revise(row, " \t ");  // blank: nothing asked
  EXPECT_FALSE(role(row, ReviewRows::RevisingRole).toBool());
  gated->open = false;  // held, so the revision is caught while it runs
  view.revise(row, " shorter ");
  EXPECT_TRUE(role(row, ReviewRows::RevisingRole).toBool());
  gated->open = true;
  ASSERT_TRUE(waitUntil([&] { return !role(row, ReviewRows::RevisingRole).toBool(); }, 10s));
  // One signal for two calls so far, since the blank request asked nothing.
  EXPECT_EQ(revised.count(), 1);
  EXPECT_EQ(role(row, ReviewRows::NoteRole).toString(),
            "Revised. Check the comparison above; you can ask again or go back to the original.");
  EXPECT_EQ(excerpt(row), "+ Revised body.");

  // An answer of blanks cannot be used: no second `revised` signal, a note that says so, and the
  // text of the first revision kept.
  gated->answer = "   ";
  view.revise(row, "again");
  ASSERT_TRUE(waitUntil([&] { return !role(row, ReviewRows::RevisingRole).toBool(); }, 10s));
  EXPECT_EQ(revised.count(), 1);
  EXPECT_EQ(role(row, ReviewRows::NoteRole).toString(), "The model’s answer could not be used. Try saying it a different way.");
  EXPECT_EQ(excerpt(row), "+ Revised body.");
}

TEST_F(ReviewSheetTest, ARevisionArrivingAfterTheUserChangedTheWordingIsOfferedNotApplied) {
  const Uuid work = section("Work");
  review({{work, "Work", {{changeOf("a", std::nullopt, "A.")}, {}}}});
  const int row = rowOf("a");
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    QString shownAfter;
  };
  // Two ways in which the wording changes hands while the model works: the user's text is already
  // in use, or the editor is merely open. In both the answer must wait as an offer.
  const Case cases[] = {
      {"own wording handed over", [&] { view.useWording(row, "Mine."); }, "+ Mine."},
      {"editor open", [&] { view.startEditing(row); }, "+ A."},
  };
  for (const Case& c : cases) {
    // The round before ended with the revision in use, so each one first returns to the proposal.
    view.backToOriginal(row);
    gated->open = false;
    view.revise(row, "shorter");
    // Waits until the request has reached the model; a change made earlier would not fall in the
    // middle of the revision.
    ASSERT_TRUE(waitUntil([&] { return gated->calls > 0; })) << c.name;
    c.meanwhile();
    gated->open = true;
    ASSERT_TRUE(waitUntil([&] { return !role(row, ReviewRows::RevisingRole).toBool(); }, 10s)) << c.name;
    EXPECT_TRUE(role(row, ReviewRows::OfferedRole).toBool()) << c.name;
    // Closes the editor left open by the second case. The text shown is still what it was before
    // the answer came, and useRevision() then puts the offered text in its place.
    view.cancelEditing(row);
    EXPECT_EQ(excerpt(row), c.shownAfter) << c.name;
    view.useRevision(row);
    EXPECT_FALSE(role(row, ReviewRows::OfferedRole).toBool()) << c.name;
    EXPECT_EQ(excerpt(row), "+ Revised body.") << c.name;
    // Set back to zero, or the next round's wait for a call would be met at once by this round's.
    gated->calls = 0;
  }
}

TEST_F(ReviewSheetTest, TheJobCardsCancelEndsARunningSave) {
  section("Work");
  Conversation c = chatWith({user("Remember that tulips bloom in April."), assistant("Noted.")}, "Tulips");
  model->chats().setConversations({c});
  // The save takes the selected conversation, so one has to be selected first.
  model->setSelectedID(c.id);
  gated->open = false;
  library().saveToKnowledgeBase();
  ASSERT_TRUE(waitUntil([&] { return gated->calls > 0; }, 10s));
  SidebarStatus card;
  card.setModel(&top().sidebar());
  EXPECT_EQ(card.kbJob(), "working");
  card.cancelKBJob();
  EXPECT_TRUE(library().kbJob().isIdle());
  // Opens the gate after the cancel and allows 300 ms for a late answer. It must neither bring the
  // job back nor leave an error.
  gated->open = true;
  settle(300ms);
  EXPECT_TRUE(library().kbJob().isIdle());
  EXPECT_EQ(model->notices().error(), std::nullopt);

  // The chat's "saving" line cancels the same way.
  const int before = gated->calls;
  gated->open = false;
  library().saveToKnowledgeBase();
  // The counter still holds the first save's calls, so the wait is for a number above `before` and
  // not above zero.
  ASSERT_TRUE(waitUntil([&] { return gated->calls > before; }, 10s));
  NoticesView notices;
  notices.setModel(&top().noticeBanner());
  notices.dismiss("saveRunning");
  EXPECT_TRUE(library().kbJob().isIdle());
  gated->open = true;
  settle(300ms);
  EXPECT_TRUE(library().kbJob().isIdle());
}

TEST_F(ReviewSheetTest, TheSavedNoticesUndoPutsThePagesBack) {
  const Uuid work = section("Work");
  review({{work, "Work", {{changeOf("a", std::nullopt, "A.")}, {}}}});
  view.save();
  ASSERT_TRUE(waitUntil([&] { return model->notices().library().has_value(); }, 10s));
  ASSERT_TRUE(fs::exists(library().scopedURLs().at(work) / "a.md"));
  NoticesView notices;
  notices.setModel(&top().noticeBanner());
  // Action 0 of the Library notice is its Undo. It runs in the background, and an empty
  // lastApplied() tells that it has finished.
  notices.act("library", 0);
  ASSERT_TRUE(waitUntil([&] { return !library().lastApplied().has_value(); }, 10s));
  // The page was new, so putting things back means that its file is gone again.
  EXPECT_FALSE(fs::exists(library().scopedURLs().at(work) / "a.md"));
}

// ---- The settings window's Library pane ----

TEST_F(ReviewSheetTest, ThePaneRenamesAndDescribesAsTypedWithTheDefaultAsPlaceholder) {
  section("Work");
  LibraryPaneView pane;
  pane.setModel(&top().settings());
  QAbstractItemModelTester rows(pane.sections(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy reset(pane.sections(), &QAbstractItemModel::modelReset);
  const auto at = [&](int role) { return pane.sections()->data(pane.sections()->index(0), role).toString(); };
  EXPECT_EQ(at(SectionRows::DescriptionRole), "");
  EXPECT_EQ(at(SectionRows::DefaultRole), "Notes for Work.");
  EXPECT_EQ(at(SectionRows::CaptionRole), "Folder: Work · Starting structure: None");

  // The trailing blanks must be kept, since the user may be between two words. The default follows
  // the name exactly, which gives "Notes for Work ." with the blank before the full stop.
  pane.rename(0, "Work ");
  pane.describe(0, "Plans and people ");
  EXPECT_EQ(library().workspaces().front().name, "Work ");
  EXPECT_EQ(library().workspaces().front().description, "Plans and people ");
  EXPECT_EQ(at(SectionRows::DescriptionRole), "Plans and people ");
  pane.describe(0, "");
  EXPECT_EQ(at(SectionRows::DescriptionRole), "");
  EXPECT_EQ(at(SectionRows::DefaultRole), "Notes for Work .");
  // Typing changes rows in place, so the field being typed in stays.
  EXPECT_EQ(reset.count(), 0);
}

TEST_F(ReviewSheetTest, ThePaneAsksBeforeMovingASectionToTheTrashAndShowsRefusals) {
  const Uuid work = section("Work");
  // Moves the home folder into the test's own directory before a deletion is asked for.
  model->homeFolder = dir / "home";
  LibraryPaneView pane;
  pane.setModel(&top().settings());
  pane.askDeletion(0);
  // The folder is looked at in the background, so the question, or below the refusal, arrives some
  // time after askDeletion() returns.
  ASSERT_TRUE(waitUntil([&] { return pane.deletionAsked(); }, 10s));
  EXPECT_EQ(pane.deletionTitle(), "Delete the “Work” section?");
  pane.cancelDeletion();
  EXPECT_FALSE(pane.deletionAsked());
  EXPECT_EQ(library().workspaces().size(), 1u);

  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // question is asked. One file that is not a page is enough for a refusal.
  std::ofstream(library().scopedURLs().at(work) / "notes.txt") << "not a page";
  pane.askDeletion(0);
  ASSERT_TRUE(waitUntil([&] { return !pane.errorMessage().isEmpty(); }, 10s));
  EXPECT_TRUE(pane.errorMessage().contains("that aren’t Library pages")) << pane.errorMessage().toStdString();
  EXPECT_FALSE(pane.deletionAsked());
  pane.dismissError();
  // The pane shows the error held by the model's notices, so dismissing it there clears it for the
  // whole app.
  EXPECT_EQ(model->notices().error(), std::nullopt);
  // remove() takes the section off the list without a question, and the stray file does not hold
  // it back.
  pane.remove(0);
  EXPECT_TRUE(library().workspaces().empty());
  EXPECT_EQ(pane.sectionCount(), 0);
}

TEST_F(ReviewSheetTest, TheConversionCountsOnlyThePagesItConverted) {
  struct Case {
    const char* name;
    int pagesWithHistory;
    bool breakOne;  // one page's history folder is a link, which is never followed
    const char* notice;
  };
  const Case cases[] = {
      {"no section's page has history", 0, false, "Page history converted for 0 pages."},
      {"one", 1, false, "Page history converted for 1 page."},
      {"some failed", 3, true, "Page history converted for 2 pages."},
  };
  for (const Case& c : cases) {
    // Empties the lists, so the pages counted are those of this round's section alone.
    library().setWorkspaces({});
    library().setKbs({});
    // The position of the case in the array gives each round a folder of its own, such as
    // "Work-2"; the earlier folders are still on disk.
    const Uuid work = section(std::string("Work-") + std::to_string(&c - cases));
    auto kb = library().kbs().at(work);
    // Written once, so it has no earlier version and must not be counted.
    kb->write(pageWith("Plain", "x"), PageID::fromPath("plain"));
    for (int i = 0; i < c.pagesWithHistory; ++i) {
      const PageID id = PageID::fromPath("p" + std::to_string(i));
      kb->write(pageWith("P", "one"), id);
      // The second write is what gives the page a history, because it replaces the first text.
      kb->write(pageWith("P", "two"), id);
    }
    if (c.breakOne) {
      const fs::path history = library().scopedURLs().at(work) / ".sundrelane" / "history" / "p0";
      // The real folder has to go first, as a link cannot be created where something already
      // exists. With p0 failing, 3 pages with history give a count of 2.
      fs::remove_all(history);
      fs::create_directory_symlink(dir.path(), history);
    }
    LibraryPaneView pane;
    pane.setModel(&top().settings());
    // Clears the last round's notice, which begins with the same words and would end the wait
    // below before this conversion is done.
    model->notices().clear(orvik::NoticeContext::Line::info);
    pane.convertHistory();
    ASSERT_TRUE(waitUntil([&] { return model->notices().info() && model->notices().info()->starts_with("Page history converted"); },
                          10s))
        << c.name;
    EXPECT_EQ(model->notices().info(), c.notice) << c.name;
  }
}

TEST_F(ReviewSheetTest, ThePaneChoosesTheLibrarysProviderAndKeepsEachProvidersModel) {
  LibraryPaneView pane;
  pane.setModel(&top().settings());
  models().setOllamaModels({"m1", "m2"});
  EXPECT_TRUE(pane.isLocal());
  // "m1" is the Library's model from SetUp and the first of the two listed, hence index 0.
  EXPECT_EQ(pane.localModelIndex(), 0);
  pane.chooseModel("m2");
  pane.chooseProvider(2);  // OpenAI
  EXPECT_FALSE(pane.isLocal());
  // No model has been chosen for this provider yet, and the local one's "m2" must not be carried
  // over.
  EXPECT_EQ(pane.currentModel(), "");
  pane.chooseModel("gpt-x ");
  EXPECT_EQ(pane.providerNote(),
            "Relevant Library pages and the conversation are sent to OpenAI. Personal data is replaced with "
            "placeholders first. Private conversations always need a local model.");
  // Going back and forth must bring up each provider's own choice: "m2" here, and "gpt-x " with
  // its blank afterwards.
  pane.chooseProvider(0);
  EXPECT_EQ(pane.currentModel(), "m2");
  EXPECT_EQ(pane.localModelIndex(), 1);
  pane.chooseProvider(2);
  EXPECT_EQ(pane.currentModel(), "gpt-x ");
  // The argument is a position in the list of choices and not the limit itself: position 4 stands
  // for 10.
  pane.chooseHistoryLimit(4);
  EXPECT_EQ(model->preferences().historyLimit(), 10);
  EXPECT_EQ(pane.historyIndex(), 4);
}

}  // namespace review_sheet_tests
