#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "Privacy/PrivacyReviewView.hpp"
#include "Privacy/ReviewState.hpp"

namespace review_state_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

// A send that holds what the test gives it, masks by upper-casing, and records the answers it was given.
class RecordingSend final : public SendPipeline {
 public:
  RecordingSend() : SendPipeline(nullptr) {}

  mutable int previews = 0;
  std::vector<ReviewAction> answers;
  std::vector<std::string> neverHidden;

  void resolveReview(PendingSend, ReviewAction action) override {
    answers.push_back(action);
    setPendingReview(std::nullopt);
  }
  void neverHide(const std::string& term) override { neverHidden.push_back(term); }
  QCoro::Task<JobResult<ReviewOutcome::Preview>> previewHiding(std::string text) const override {
    ++previews;
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    co_return JobResult<ReviewOutcome::Preview>(ReviewOutcome::Preview{std::move(text), {}});
  }
};

class FakeReviewHost final : public ReviewHost {
 public:
  mutable RecordingSend send;
  int settingsOpened = 0;

  SendPipeline& sending() const override { return send; }
  void openSettings() override { ++settingsOpened; }
};

PendingSend held(std::string text, std::string found) {
  return PendingSend{Uuid::random(), std::move(text), {PIIFinding{PIIKind::email, std::move(found), {}}},
                     std::nullopt, Uuid::random(), ProviderKind::anthropic, {}, {}, {}};
}

}  // namespace

TEST(ReviewState, TheSheetFollowsTheHeldMessageAndTheHideListThroughTheState) {
  FakeReviewHost host;
  ReviewState state(host, nullptr);
  PrivacyReviewView review;
  review.setModel(&state);
  EXPECT_FALSE(review.shown());
  EXPECT_TRUE(review.groups().isEmpty());

  host.send.setPendingReview(held("mail ana@example.org", "ana@example.org"));
  EXPECT_TRUE(review.shown());
  EXPECT_FALSE(review.recipients().isEmpty());
  EXPECT_EQ(review.groups().size(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return review.previewReady(); }));
  EXPECT_EQ(review.preview(), "MAIL ANA@EXAMPLE.ORG");
  EXPECT_EQ(host.send.previews, 1);

  // "Never flag this" changes the findings only: the preview stands. A changed hide list makes it again.
  host.send.modifyPendingReview([](PendingSend& pending) { pending.findings.clear(); });
  EXPECT_EQ(host.send.previews, 1);
  emit state.hideListChanged();
  EXPECT_EQ(host.send.previews, 2);

  review.neverFlag("ana@example.org");
  EXPECT_EQ(host.send.neverHidden, std::vector<std::string>{"ana@example.org"});

  // "Edit what is hidden": cancelled, the text back in the composer, the settings open.
  review.editHidden();
  EXPECT_EQ(host.send.answers, std::vector<ReviewAction>{ReviewAction::cancel});
  EXPECT_EQ(host.send.draftToRestore(), std::optional<std::string>("mail ana@example.org"));
  EXPECT_EQ(host.settingsOpened, 1);
  EXPECT_FALSE(review.shown());

  // An answer with nothing held does nothing.
  review.sendHidden();
  review.editHidden();
  EXPECT_EQ(host.send.answers.size(), 1u);
  EXPECT_EQ(host.settingsOpened, 1);

  // Following none drops the send's changes.
  review.setModel(nullptr);
  host.send.setPendingReview(held("again", "x@example.org"));
  EXPECT_FALSE(review.shown());
}

}  // namespace review_state_tests
