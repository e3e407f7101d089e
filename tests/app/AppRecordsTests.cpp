/*
 * Checks how small value records of the app compare and hash, and what the job state answers for
 * the case it holds. Each test builds its own values and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "AppModel/Confirmations.hpp"
#include "Base/KBReview.hpp"
#include "Base/PageRef.hpp"
#include "Documents/DocumentsState.hpp"

namespace app_records_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

TEST(AppRecords, PageReferencesAreEqualOnlyForTheSameSectionAndPage) {
  const Uuid one = Uuid::random();
  const Uuid two = Uuid::random();
  const PageID page = PageID::fromPath("projects/plan");
  EXPECT_NE((PageRef{one, page}), (PageRef{two, page}));
  EXPECT_EQ((PageRef{one, page}), (PageRef{one, PageID::fromPath("projects/plan")}));
  EXPECT_NE((PageRef{one, page}), (PageRef{one, PageID::fromPath("projects/plans")}));
  // The first two entries come from separately parsed but equal paths, so three insertions leave
  // two elements. This needs the hash to agree with equality.
  std::unordered_set<PageRef> refs{{one, page}, {one, PageID::fromPath("projects/plan")}, {two, page}};
  EXPECT_EQ(refs.size(), 2u);
  std::unordered_set<ChangeKey> keys{{one, page}, {one, page}};
  EXPECT_EQ(keys.size(), 1u);
}

TEST(AppRecords, DeletionsAndThoughtsCompareEveryField) {
  const Uuid id = Uuid::random();
  EXPECT_EQ((ChatDeletion{id, "Trip", false}), (ChatDeletion{id, "Trip", false}));
  EXPECT_NE((ChatDeletion{id, "Trip", false}), (ChatDeletion{id, "Trip 2", false}));
  // Both titles are empty, so only the flag can tell the two apart.
  EXPECT_NE((ChatDeletion{id, "", false}), (ChatDeletion{id, "", true}));
  EXPECT_NE((Thought{"Because", 3}), (Thought{"Because", 4}));
}

TEST(AppRecords, EachOpeningOfTheImportSheetIsANewSeed) {
  const ImportSeed first{Uuid::random(), std::nullopt};
  const ImportSeed second{Uuid::random(), std::nullopt};
  EXPECT_NE(first.id, second.id);
  // Both seeds hold nullopt beside the id, so the fresh id alone makes them unequal.
  EXPECT_NE(first, second);
}

TEST(AppRecords, TheJobStateNamesItsCase) {
  EXPECT_TRUE(KBJobState::idle().isIdle());
  EXPECT_TRUE(KBJobState::working().isWorking());
  const auto review = KBJobState::review(KBReview{Uuid::random(), "Chat", {}, true, false, {}});
  // ASSERT ends the test on null, before the next line dereferences the pointer.
  ASSERT_NE(review.reviewOrNull(), nullptr);
  EXPECT_EQ(review.reviewOrNull()->conversationTitle, "Chat");
  EXPECT_EQ(KBJobState::idle().reviewOrNull(), nullptr);
}

}  // namespace

}  // namespace app_records_tests
