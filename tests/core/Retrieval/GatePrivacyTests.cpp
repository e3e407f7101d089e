/*
 * Checks that GatePrivacy masks personal data in outgoing messages, gives back a function that
 * undoes the masking, and reports its findings and whether the hide list could be read. Each gate
 * is built in memory from a list of terms, with name finding off.
 */
#include "Retrieval/GatePrivacy.hpp"

#include <gtest/gtest.h>

namespace gate_privacy_tests {

using namespace sundrelane;

namespace {

ChatMessage user(std::string content) { return {Role::user, std::move(content), std::nullopt, std::nullopt}; }

GatePrivacy gateWith(std::vector<std::string> terms, bool readable = true) {
  return GatePrivacy(PrivacyGate(PIIDetector(false, HideList{.version = HideList::currentVersion,
                                                            .terms = std::move(terms),
                                                            .neverHide = {},
                                                            .findNames = false})),
                     readable);
}

}  // namespace

TEST(GatePrivacy, MasksWhatTheDetectorFindsAndPutsItBackAfterTheGateIsGone) {
  std::function<std::string(std::string_view)> restore;
  std::vector<ChatMessage> masked;
  {
    // The inner scope destroys the gate before restore is called, so restore must hold its own
    // table of placeholders and originals and not refer to the gate.
    const GatePrivacy privacy = gateWith({"Acme"});
    OutboundPrivacy::Masked result = privacy.redact({user("Mail ada@example.com about Acme.")});
    masked = std::move(result.messages);
    restore = std::move(result.restore);
  }
  ASSERT_EQ(masked.size(), 1u);
  EXPECT_EQ(masked[0].role, Role::user);
  EXPECT_EQ(masked[0].content, "Mail [EMAIL_1] about [TERM_1].");
  EXPECT_EQ(restore("Wrote to [EMAIL_1] for [TERM_1]."), "Wrote to ada@example.com for Acme.");
}

TEST(GatePrivacy, CountsFindingsAndReportsWhetherTheHideListWasRead) {
  // Each range is a start and a length: the address begins at character 9 and is 15 characters
  // long, ending at 24.
  EXPECT_EQ(gateWith({"Acme"}).findings("Acme and ada@example.com"),
            (std::vector<PIIFinding>{{PIIKind::listedTerm, "Acme", {0, 4}}, {PIIKind::email, "ada@example.com", {9, 15}}}));
  EXPECT_TRUE(gateWith({}).findings("nothing personal here").empty());
  EXPECT_TRUE(gateWith({}).hideListReadable());
  EXPECT_FALSE(gateWith({}, false).hideListReadable());
}

}  // namespace gate_privacy_tests
