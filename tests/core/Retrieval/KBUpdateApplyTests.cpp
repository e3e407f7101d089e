#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Library/KBError.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Retrieval/KBUpdateEngine.hpp"
#include "Retrieval/PartialSaveError.hpp"
#include "core/Library/LibraryTestSupport.hpp"
#include "support/ErrorOf.hpp"
#include "support/TempDir.hpp"

namespace kb_update_apply_tests {

using namespace sundrelane;
using orvik::test::errorOf;
using orvik::test::TempDir;
using orvik::test::library::treeOf;
using orvik::test::library::writeText;

namespace {

// 2026-03-14T09:26:53Z: every write is dated the same, so a page put back is byte for byte what it was.
const Date kNow = Date{std::chrono::seconds{1'773'480'413}};

Page pageOf(std::string title, std::string body) {
  Page page = orvik::test::library::pageOf(std::move(title), std::move(body));
  page.created = kNow;
  return page;
}

// A section whose clock can be told to fail: each write asks the clock first (and once more when it keeps
// the replaced text), so a failing call stops a chosen write or undo before it touches the page.
class Applying : public ::testing::Test {
 public:
  Applying()
      : kb(dir.path(), std::nullopt, [this] {
          if (failingCalls.contains(++calls)) throw std::runtime_error("injected failure");
          return kNow;
        }) {
    kb.write(pageOf("Alpha", "alpha"), alpha);
    kb.write(pageOf("Beta", "beta"), beta);
    calls = 0;
  }

  // A change of an existing page as validation makes it: `before` is the page as read now.
  PageChange changeOf(const PageID& id, const std::string& body) const {
    Page after = kb.read(id);
    after.body = body;
    return {id, kb.read(id), after, "", {}, {}, {}, false};
  }
  static PageChange newPage(const PageID& id, const std::string& body) {
    return {id, std::nullopt, pageOf(id.path(), body), "", {}, {}, {}, false};
  }

  // The section's files outside its hidden folder.
  std::map<std::string, std::string> pages() const {
    std::map<std::string, std::string> files = treeOf(dir.path());
    std::erase_if(files, [](const auto& entry) { return entry.first.starts_with(".sundrelane"); });
    return files;
  }

  const PageID alpha = PageID::fromPath("alpha");
  const PageID beta = PageID::fromPath("notes/beta");
  const PageID gamma = PageID::fromPath("notes/gamma");
  TempDir dir;
  int calls = 0;
  std::set<int> failingCalls;
  KnowledgeBase kb;
};

TEST_F(Applying, WritesOnlyTickedChangesInProposalOrder) {
  const KBUpdateProposal proposal{
      {newPage(gamma, "gamma"), changeOf(beta, "beta 2"), changeOf(alpha, "alpha 2")}, {"ignored: line"}};
  EXPECT_TRUE(KBUpdateEngine::apply(proposal, {}, kb).empty());
  EXPECT_TRUE(KBUpdateEngine::apply(proposal, {PageID::fromPath("elsewhere")}, kb).empty());
  EXPECT_EQ(calls, 0);

  const std::vector<AppliedChange> applied = KBUpdateEngine::apply(proposal, {gamma, beta}, kb);
  ASSERT_EQ(applied.size(), 2u);
  EXPECT_EQ(applied[0], (AppliedChange{gamma, std::nullopt}));
  EXPECT_EQ(applied[1].pageID, beta);
  ASSERT_TRUE(applied[1].previous);
  EXPECT_EQ(kb.readVersion(*applied[1].previous, beta).body, "beta\n");
  EXPECT_EQ(kb.read(gamma).body, "gamma\n");
  EXPECT_EQ(kb.read(beta).body, "beta 2\n");
  EXPECT_EQ(kb.read(alpha).body, "alpha\n");  // unticked
}

TEST_F(Applying, APageChangedSinceReviewStopsTheWholeSave) {
  struct Case {
    const char* name;
    std::function<void(Applying&)> meddle;
    PageID refused;
  };
  const Case cases[] = {
      {"body edited", [](Applying& t) { t.kb.write(pageOf("Beta", "edited"), t.beta); }, beta},
      {"title edited", [](Applying& t) { t.kb.write(pageOf("Beta!", "beta"), t.beta); }, beta},
      {"deleted", [](Applying& t) { t.kb.deletePage(t.beta); }, beta},
      {"new page made meanwhile", [](Applying& t) { t.kb.write(pageOf("G", "g"), t.gamma); }, gamma},
      {"new page's file unreadable", [](Applying& t) { writeText(t.dir / "notes/gamma.md", "\xff\xfe"); }, gamma},
  };
  for (const Case& c : cases) {
    const KBUpdateProposal proposal{{changeOf(alpha, "alpha 2"), changeOf(beta, "beta 2"), newPage(gamma, "g2")}, {}};
    c.meddle(*this);
    const auto before = pages();
    const auto error = errorOf<KBError>([&] { KBUpdateEngine::apply(proposal, {alpha, beta, gamma}, kb); });
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(*error, KBError::changedSinceReview(c.refused.path())) << c.name;
    EXPECT_EQ(pages(), before) << c.name;
    // Back to the starting pages for the next case.
    std::filesystem::remove(dir / "notes/gamma.md");
    kb.write(pageOf("Beta", "beta"), beta);
  }
}

TEST_F(Applying, AFailedWritePutsBackEveryEarlierWrite) {
  // Call 1 dates alpha, call 2 keeps its old text, call 3 is the new page's write, call 4 dates beta.
  failingCalls = {4};
  const auto before = pages();
  const KBUpdateProposal proposal{
      {changeOf(alpha, "alpha 2"), newPage(gamma, "gamma"), changeOf(beta, "beta 2"), newPage(PageID::fromPath("z"), "z")},
      {}};
  const auto error = errorOf<std::runtime_error>([&] { KBUpdateEngine::apply(proposal, {alpha, gamma, beta, PageID::fromPath("z")}, kb); });
  ASSERT_TRUE(error);
  EXPECT_STREQ(error->what(), "injected failure");
  EXPECT_EQ(pages(), before);
  EXPECT_FALSE(kb.exists(PageID::fromPath("z")));
}

TEST_F(Applying, APartialSaveIsReportedWithWhatStayedWrittenAndCanBeUndone) {
  // Writes: alpha (calls 1, 2), gamma (3), beta fails (4). Putting back: alpha fails (5), gamma (6).
  failingCalls = {4, 5};
  const auto before = pages();
  const KBUpdateProposal proposal{{changeOf(alpha, "alpha 2"), newPage(gamma, "gamma"), changeOf(beta, "beta 2")}, {}};
  const auto error = errorOf<PartialSaveError>([&] { KBUpdateEngine::apply(proposal, {alpha, gamma, beta}, kb); });
  ASSERT_TRUE(error);
  ASSERT_EQ(error->stillWritten().size(), 1u);
  EXPECT_EQ(error->stillWritten()[0].pageID, alpha);
  EXPECT_EQ(error->cause(), "injected failure");
  EXPECT_EQ(std::string(error->what()),
            "The save stopped partway, and these pages could not be put back: “alpha”. Undo takes them back. "
            "injected failure");
  EXPECT_EQ(kb.read(alpha).body, "alpha 2\n");  // exactly as reported
  EXPECT_FALSE(kb.exists(gamma));
  EXPECT_EQ(kb.read(beta).body, "beta\n");

  failingCalls.clear();
  kb.undo(error->stillWritten());
  EXPECT_EQ(pages(), before);
}

TEST_F(Applying, TheConditionalWriteComparesTheWholePage) {
  const Page stored = kb.read(alpha);
  EXPECT_TRUE(kb.isUnchanged(alpha, stored));
  EXPECT_FALSE(kb.isUnchanged(alpha, std::nullopt));
  EXPECT_TRUE(kb.isUnchanged(gamma, std::nullopt));
  EXPECT_FALSE(kb.isUnchanged(gamma, stored));

  Page composed = stored;
  composed.body = "cafe\u0301";  // the same text as "café" with a precomposed letter
  kb.write(composed, alpha);
  Page precomposed = kb.read(alpha);
  precomposed.body = "caf\u00e9\n";
  EXPECT_TRUE(kb.isUnchanged(alpha, precomposed));
  Page retagged = precomposed;
  retagged.tags = {"new"};
  EXPECT_FALSE(kb.isUnchanged(alpha, retagged));

  const auto error = errorOf<KBError>([&] { kb.writeIfUnchanged(pageOf("A", "x"), alpha, retagged); });
  EXPECT_EQ(error, KBError::changedSinceReview("alpha"));
  EXPECT_EQ(kb.read(alpha).body, "cafe\u0301\n");
  EXPECT_TRUE(kb.writeIfUnchanged(pageOf("A", "x"), alpha, precomposed));
  EXPECT_EQ(kb.read(alpha).body, "x\n");
}

}  // namespace

}  // namespace kb_update_apply_tests
