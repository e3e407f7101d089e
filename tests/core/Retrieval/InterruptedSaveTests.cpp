// A reviewed save across two sections, cut short by a kill at each of its steps and at random moments in a
// child process, then a restart: the sections are opened afresh and the save is put back or kept whole,
// with an outcome that says which.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "Library/KBError.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Retrieval/KBUpdateEngine.hpp"
#include "core/Library/LibraryTestSupport.hpp"
#include "support/KillLoop.hpp"
#include "support/TempDir.hpp"

namespace interrupted_save_tests {

using namespace sundrelane;
using orvik::test::TempDir;
using orvik::test::library::pageOf;
using orvik::test::library::writeText;
namespace fs = std::filesystem;

using Settled = std::vector<std::pair<Uuid, InterruptedSave>>;

// "Work" holds "plan" and "Home" holds "recipes". The save adds a paragraph to each and makes a new page
// in each: "ideas/kale" and "bread", in that order: plan, kale, recipes, bread.
class InterruptedSaveTest : public ::testing::Test {
 protected:
  TempDir dir;
  const fs::path work = dir / "Work";
  const fs::path home = dir / "Home";
  const Uuid workID = Uuid::random();
  const Uuid homeID = Uuid::random();
  const PageID plan = PageID::fromPath("plan");
  const PageID kale = PageID::fromPath("ideas/kale");
  const PageID recipes = PageID::fromPath("recipes");
  const PageID bread = PageID::fromPath("bread");

  struct Text {
    PageID page;
    const char* before;  // nothing for a page the save makes
    const char* after;
  };
  std::vector<Text> texts() const {
    return {{plan, "Dig the beds.\n", "Dig the beds.\n\nPlant beans.\n"},
            {kale, nullptr, "Grow kale.\n"},
            {recipes, "Soup.\n", "Soup.\n\nBread.\n"},
            {bread, nullptr, "Flour and water.\n"}};
  }
  fs::path folderOf(const PageID& page) const { return page == plan || page == kale ? work : home; }

  void SetUp() override { lay(); }

  // The two sections as they were before the save.
  void lay() {
    fs::remove_all(work);
    fs::remove_all(home);
    KnowledgeBase(work).write(pageOf("Plan", "Dig the beds."), plan);
    KnowledgeBase(home).write(pageOf("Recipes", "Soup."), recipes);
  }

  // The save as the review hands it over, every change ticked.
  std::vector<KBUpdateEngine::SectionSave> saveOn(const std::shared_ptr<KnowledgeBase>& w,
                                                  const std::shared_ptr<KnowledgeBase>& h) const {
    std::vector<KBUpdateEngine::SectionSave> save{{workID, w, {}, {plan, kale}}, {homeID, h, {}, {recipes, bread}}};
    for (const Text& text : texts()) {
      const auto& kb = folderOf(text.page) == work ? w : h;
      std::optional<Page> before;
      if (text.before) before = kb->read(text.page);
      Page after = before ? *before : pageOf(text.page.slug(), "");
      after.body = text.after;
      save[folderOf(text.page) == work ? 0 : 1].proposal.changes.push_back(
          {text.page, before, after, "", {}, {}, {}, false});
    }
    return save;
  }

  // What a start of the program does with the sections: opens them afresh and settles what a save cut short
  // left, with `away` not open.
  Settled restart(const std::set<Uuid>& away = {}) const {
    std::vector<std::pair<Uuid, std::shared_ptr<KnowledgeBase>>> open;
    if (!away.contains(workID)) open.emplace_back(workID, std::make_shared<KnowledgeBase>(work));
    if (!away.contains(homeID)) open.emplace_back(homeID, std::make_shared<KnowledgeBase>(home));
    return KBUpdateEngine::settleInterruptedSaves(open, away);
  }

  // How many of the save's pages hold its text, and how many their text from before.
  std::pair<int, int> held() const {
    int after = 0;
    int before = 0;
    for (const Text& text : texts()) {
      after += bodyOf(text.page) == text.after;
      before += holdsBefore(text);
    }
    return {after, before};
  }
  std::optional<std::string> bodyOf(const PageID& page) const {
    try {
      return KnowledgeBase(folderOf(page)).read(page).body;
    } catch (const KBError&) {
      return std::nullopt;
    }
  }
  bool holdsBefore(const Text& text) const {
    const std::optional<std::string> body = bodyOf(text.page);
    return text.before ? body == text.before : !body.has_value();
  }
  bool allBefore() const { return held().second == 4; }
  bool allAfter() const { return held().first == 4; }

  // Writes each section's journal of `save` as a save over both sections does before its first page; gives
  // the save's id.
  Uuid beginJournals(const std::vector<KBUpdateEngine::SectionSave>& save) const {
    const Uuid id = Uuid::random();
    for (const auto& section : save) {
      SaveJournal journal{id, {workID, homeID}, {}, {}};
      for (const PageChange& change : section.proposal.changes)
        journal.entries.push_back(SaveJournal::entry(change.pageID, change.before, change.after));
      section.kb->beginSave(journal);
    }
    return id;
  }

  bool journalLeft() const {
    return fs::exists(work / ".sundrelane" / "save-journal") || fs::exists(home / ".sundrelane" / "save-journal");
  }

  static std::size_t putBackIn(const Settled& settled) {
    return std::accumulate(settled.begin(), settled.end(), std::size_t{0},
                           [](std::size_t sum, const auto& part) { return sum + part.second.putBack; });
  }
};

TEST_F(InterruptedSaveTest, AKillAtEachStepIsPutBackWholeAtTheRestartAndSaysSo) {
  // Every step asks its section's clock first: writing each journal, each page and each version kept. The
  // child is killed at its n-th asking, for every n until the save ends by itself.
  std::set<int> writtenWhenKilled;
  for (int killAt = 1;; ++killAt) {
    lay();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int calls = 0;
      const KnowledgeBase::Clock clock = [&] {
        if (++calls == killAt) ::raise(SIGKILL);
        return currentDate();
      };
      const auto w = std::make_shared<KnowledgeBase>(work, std::nullopt, clock);
      const auto h = std::make_shared<KnowledgeBase>(home, std::nullopt, clock);
      ::_exit(KBUpdateEngine::applyAll(saveOn(w, h)).failure ? 2 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
      EXPECT_TRUE(restart().empty());
      EXPECT_TRUE(allAfter());
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << killAt;
    const int written = held().first;
    writtenWhenKilled.insert(written);

    const Settled settled = restart();
    EXPECT_TRUE(allBefore()) << "killed at step " << killAt;
    EXPECT_EQ(putBackIn(settled), static_cast<std::size_t>(written)) << killAt;
    for (const auto& [section, outcome] : settled) {
      EXPECT_EQ(outcome.outcome, InterruptedSave::Outcome::putBack) << killAt;
      EXPECT_TRUE(outcome.written.empty()) << killAt;
      EXPECT_EQ(outcome.failure, std::nullopt) << killAt;
    }
    // The text taken back is kept in the page's history.
    if (written > 0) {
      const KnowledgeBase kb(work);
      EXPECT_EQ(kb.readVersion(kb.history(plan).front(), plan).body, "Dig the beds.\n\nPlant beans.\n") << killAt;
    }
    // Settled once: the next start finds nothing.
    EXPECT_TRUE(restart().empty()) << killAt;
    ASSERT_LT(killAt, 50) << "the save never ended by itself";
  }
  // Kills landed before any page, and between every two of the four.
  EXPECT_EQ(writtenWhenKilled, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(InterruptedSaveTest, ASaveCutShortAfterItsLastPageIsKeptWithAnUndoRecord) {
  // The state a kill leaves between the last page and the removal of the journals.
  const auto w = std::make_shared<KnowledgeBase>(work);
  const auto h = std::make_shared<KnowledgeBase>(home);
  const auto save = saveOn(w, h);
  const Uuid id = beginJournals(save);
  for (const auto& section : save) KBUpdateEngine::apply(section.proposal, section.accepting, *section.kb);

  const Settled settled = restart();
  EXPECT_TRUE(allAfter());
  ASSERT_EQ(settled.size(), 2u);
  for (const auto& [section, outcome] : settled) {
    EXPECT_EQ(outcome.save, id);
    EXPECT_EQ(outcome.outcome, InterruptedSave::Outcome::finished);
    EXPECT_EQ(outcome.pages, 2u);
    EXPECT_EQ(outcome.written.size(), 2u);
    // Its undo record takes the save back.
    KnowledgeBase(section == workID ? work : home).undo(outcome.written);
  }
  EXPECT_TRUE(allBefore());
  EXPECT_TRUE(restart().empty());
}

TEST_F(InterruptedSaveTest, AKillWhileTheSaveEndsLeavesItWholeWithAnUndoOfAllOfItOrEnded) {
  // The save has written every page; the kill lands at a step of its end, which marks Work's journal (the
  // first section's) ended, then removes Home's journal, then Work's.
  struct Case {
    const char* what;
    void (*end)(KnowledgeBase& work, KnowledgeBase& home, const Uuid& save);
    std::set<Uuid> reported;  // the sections said of as finished, with an Undo of their pages
    bool homeAwayFirst;       // the first restart finds Home's folder away
  };
  const std::vector<Case> cases = {
      {"before the end", [](KnowledgeBase&, KnowledgeBase&, const Uuid&) {}, {workID, homeID}, false},
      {"after the mark", [](KnowledgeBase& w, KnowledgeBase&, const Uuid& save) { w.markSaveEnded(save); }, {}, false},
      {"between the two journal removals",
       [](KnowledgeBase& w, KnowledgeBase& h, const Uuid& save) {
         w.markSaveEnded(save);
         h.endSave(save);
       },
       {},
       false},
      {"between the two journal removals, Home away at first",
       [](KnowledgeBase& w, KnowledgeBase& h, const Uuid& save) {
         w.markSaveEnded(save);
         h.endSave(save);
       },
       {},
       true},
      {"after the mark, Home away at first",
       [](KnowledgeBase& w, KnowledgeBase&, const Uuid& save) { w.markSaveEnded(save); }, {}, true},
      // Journals written before the mark existed: one removal, Work's first, was all they had.
      {"between the two removals of journals without the mark",
       [](KnowledgeBase& w, KnowledgeBase&, const Uuid& save) { w.endSave(save); }, {homeID}, false},
  };
  for (const Case& c : cases) {
    lay();
    const auto w = std::make_shared<KnowledgeBase>(work);
    const auto h = std::make_shared<KnowledgeBase>(home);
    const auto save = saveOn(w, h);
    const Uuid id = beginJournals(save);
    for (const auto& section : save) KBUpdateEngine::apply(section.proposal, section.accepting, *section.kb);
    c.end(*w, *h, id);

    if (c.homeAwayFirst) {
      EXPECT_TRUE(restart({homeID}).empty()) << c.what;
      EXPECT_TRUE(fs::exists(work / ".sundrelane" / "save-journal")) << c.what << ": the mark must wait for Home";
    }
    const Settled settled = restart();
    EXPECT_TRUE(allAfter()) << c.what;
    std::set<Uuid> reported;
    for (const auto& [section, outcome] : settled) {
      reported.insert(section);
      EXPECT_EQ(outcome.save, id) << c.what;
      EXPECT_EQ(outcome.outcome, InterruptedSave::Outcome::finished) << c.what;
      KnowledgeBase(section == workID ? work : home).undo(outcome.written);
    }
    EXPECT_EQ(reported, c.reported) << c.what;
    // The Undo put back exactly the pages of the sections said of.
    for (const Text& text : texts())
      EXPECT_EQ(holdsBefore(text), reported.contains(folderOf(text.page) == work ? workID : homeID))
          << c.what << ": " << text.page.path();
    EXPECT_FALSE(journalLeft()) << c.what;
    EXPECT_TRUE(restart().empty()) << c.what;
  }
}

TEST_F(InterruptedSaveTest, APageChangedByAnotherProgramAfterTheKillIsLeftAlone) {
  const auto w = std::make_shared<KnowledgeBase>(work);
  const auto h = std::make_shared<KnowledgeBase>(home);
  const auto save = saveOn(w, h);
  beginJournals(save);
  KBUpdateEngine::apply(save[0].proposal, save[0].accepting, *w);
  writeText(work / "plan.md", "Someone else's plan.");

  const Settled settled = restart();
  ASSERT_EQ(settled.size(), 2u);
  EXPECT_EQ(putBackIn(settled), 1u);  // kale; plan holds someone else's text
  EXPECT_EQ(orvik::test::library::readText(work / "plan.md"), "Someone else's plan.");
  EXPECT_FALSE(fs::exists(work / "ideas" / "kale.md"));
  EXPECT_EQ(held().second, 3);
}

TEST_F(InterruptedSaveTest, ASaveWaitsForASectionThatIsAwayAndIsPutBackWhenItIsBack) {
  const auto w = std::make_shared<KnowledgeBase>(work);
  const auto h = std::make_shared<KnowledgeBase>(home);
  const auto save = saveOn(w, h);
  beginJournals(save);
  KBUpdateEngine::apply(save[0].proposal, save[0].accepting, *w);
  h->write(pageOf("Recipes", "Soup.\n\nBread."), recipes);  // Home was written partway too

  EXPECT_TRUE(restart({homeID}).empty());
  EXPECT_EQ(held().first, 3);
  const Settled settled = restart();
  EXPECT_EQ(putBackIn(settled), 3u);
  EXPECT_TRUE(allBefore());
}

TEST_F(InterruptedSaveTest, ASaveThatFailsInTheOpenLeavesNoJournalBehind) {
  const auto w = std::make_shared<KnowledgeBase>(work);
  const auto h = std::make_shared<KnowledgeBase>(home);
  const auto save = saveOn(w, h);
  writeText(home / "bread.md", "Someone else's bread.");  // Home's new page appeared after the review
  const KBUpdateEngine::SaveResult result = KBUpdateEngine::applyAll(save);
  EXPECT_TRUE(result.failure);
  ASSERT_EQ(result.written.size(), 1u);
  EXPECT_EQ(result.written.front().first, workID);
  EXPECT_TRUE(restart().empty());  // what stayed written was said at once, and stays
  EXPECT_EQ(held().first, 2);
}

TEST_F(InterruptedSaveTest, KillsAtRandomMomentsLeaveTheSaveWholeOrNoneOfIt) {
  const auto runSave = [&] {
    const auto w = std::make_shared<KnowledgeBase>(work);
    const auto h = std::make_shared<KnowledgeBase>(home);
    KBUpdateEngine::applyAll(saveOn(w, h));
  };
  const auto oneSave = orvik::test::timeInChild(runSave);
  lay();
  const int cut = orvik::test::killRepeatedly(
      16, 400, 2 * oneSave,
      [&] {
        runSave();
        for (;;) ::pause();
      },
      [&] {
        const bool inside = journalLeft();
        const Settled settled = restart();
        const bool whole = allAfter();
        EXPECT_TRUE(whole || allBefore());
        for (const auto& [section, outcome] : settled) {
          EXPECT_EQ(outcome.outcome == InterruptedSave::Outcome::finished, whole);
          EXPECT_EQ(outcome.failure, std::nullopt);
          if (whole) KnowledgeBase(section == workID ? work : home).undo(outcome.written);
        }
        // A save kept whole and said of comes with an Undo of all of it; one that had ended says nothing.
        if (whole && !settled.empty()) {
          EXPECT_TRUE(allBefore());
        }
        EXPECT_FALSE(journalLeft());
        lay();
        return inside;
      });
  EXPECT_GT(cut, 0) << "no kill landed inside a save; one takes " << oneSave.count() << " µs";
}

}  // namespace interrupted_save_tests
