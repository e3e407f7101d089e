#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Guard/PrivacyGate.hpp"
#include "support/PlacedProvider.hpp"
#include "Platform/Regex.hpp"
#include "Platform/Text.hpp"

namespace privacy_gate_tests {

using namespace sundrelane;
using orvik::test::PlacedProvider;

namespace {

struct Detail {
  PIIKind kind;
  std::string text;
};

// A detector of known details: every occurrence of each text, earlier details winning where they overlap,
// in text order; ranges in UTF-16 code units as the real detector gives them.
std::function<std::vector<PIIFinding>(std::string_view)> knownDetails(std::vector<Detail> details) {
  return [details = std::move(details)](std::string_view content) {
    const std::u16string text = Text::toUTF16(content);
    std::vector<PIIFinding> found;
    for (const Detail& detail : details) {
      const std::u16string needle = Text::toUTF16(detail.text);
      if (needle.empty()) continue;
      for (std::size_t at = text.find(needle); at != std::u16string::npos; at = text.find(needle, at + 1)) {
        const Text::Range range{at, needle.size()};
        const bool overlaps = std::any_of(found.begin(), found.end(), [&](const PIIFinding& f) {
          return range.location < f.range.end() && f.range.location < range.end();
        });
        if (!overlaps) found.push_back({detail.kind, detail.text, range});
      }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const PIIFinding& a, const PIIFinding& b) { return a.range.location < b.range.location; });
    return found;
  };
}

ChatMessage user(std::string content) { return {Role::user, std::move(content), std::nullopt, std::nullopt}; }
ChatMessage systemMessage(std::string content) { return {Role::system, std::move(content), std::nullopt, std::nullopt}; }

std::vector<std::string> contents(const RedactionResult& result) {
  std::vector<std::string> out;
  for (const ChatMessage& message : result.messages) out.push_back(message.content);
  return out;
}

}  // namespace

TEST(PrivacyGateEvaluate, ALocalProviderIsAllowedAndAPrivateChatNeverGoesToTheCloud) {
  const PrivacyGate gate(PIIDetector(true, HideList{1, {"Acme"}, {}, true}));
  const std::vector<ChatMessage> messages = {user("4111 1111 1111 1111 for Acme")};
  EXPECT_EQ(gate.evaluate(messages, Sensitivity::sensitive, PlacedProvider(true)), OutboundDecision::allowed());
  EXPECT_EQ(gate.evaluate(messages, Sensitivity::normal, PlacedProvider(true)), OutboundDecision::allowed());
  EXPECT_EQ(gate.evaluate({user("nothing personal")}, Sensitivity::sensitive, PlacedProvider(false)),
            OutboundDecision::blockedSensitive());
  EXPECT_EQ(gate.evaluate({}, Sensitivity::sensitive, PlacedProvider(false)), OutboundDecision::blockedSensitive());
}

TEST(Masking, TheSameTextGetsTheSameTagInEveryMessage) {
  const auto detector = knownDetails({{PIIKind::email, "ada@example.com"}, {PIIKind::email, "bob@example.org"}});
  const RedactionResult result = RedactionResult::mask(
      {systemMessage("Write to ada@example.com."), user("ada@example.com or bob@example.org?")}, {}, detector);
  EXPECT_EQ(contents(result), (std::vector<std::string>{"Write to [EMAIL_1].", "[EMAIL_1] or [EMAIL_2]?"}));
  EXPECT_EQ(result.mapping, (std::map<std::string, std::string>{{"[EMAIL_1]", "ada@example.com"},
                                                                {"[EMAIL_2]", "bob@example.org"}}));
  EXPECT_EQ(result.messages[0].role, Role::system);
  EXPECT_EQ(result.messages[1].role, Role::user);
}

TEST(Masking, CountersRunPerKindAndATextKeepsTheTagOfItsFirstKind) {
  // "Paris" is a place in the first message and a hide-list term in the second: the place tag holds.
  const auto first = knownDetails({{PIIKind::placeName, "Paris"}, {PIIKind::personName, "Ada"}});
  const auto second = knownDetails({{PIIKind::listedTerm, "Paris"}, {PIIKind::listedTerm, "Acme"}, {PIIKind::listedTerm, "ACME"}});
  int call = 0;
  const RedactionResult result = RedactionResult::mask(
      {user("Ada flies to Paris."), user("Paris: Acme, ACME.")}, {},
      [&](std::string_view content) { return (call++ == 0 ? first : second)(content); });
  EXPECT_EQ(contents(result), (std::vector<std::string>{"[PERSON_1] flies to [PLACE_1].", "[PLACE_1]: [TERM_1], [TERM_2]."}));
  EXPECT_EQ(result.restore("[TERM_2] and [TERM_1] in [PLACE_1]"), "ACME and Acme in Paris");
}

TEST(Masking, TagNamesFollowTheKinds) {
  std::vector<Detail> details;
  std::string text;
  for (std::size_t i = 0; i < allPIIKinds.size(); ++i) {
    details.push_back({allPIIKinds[i], "d" + std::to_string(i) + "x"});
    text += details.back().text + " ";
  }
  const RedactionResult result = RedactionResult::mask({user(text)}, {}, knownDetails(details));
  EXPECT_EQ(result.messages[0].content,
            "[SECRET_1] [SSN_1] [CARD_1] [IBAN_1] [EMAIL_1] [PHONE_1] [IP_1] [PERSON_1] [TERM_1] [PLACE_1] [ORG_1] "
            "[ADDRESS_1] ");
}

TEST(Masking, TheUsersOwnTagsAndMarkersGoOutEscapedAndComeBackAsWritten) {
  const auto detector = knownDetails({{PIIKind::email, "ada@example.com"}});
  const RedactionResult result =
      RedactionResult::mask({user("[EMAIL_1] is ada@example.com; [literal: and [literal:: stay")}, {}, detector);
  EXPECT_EQ(result.messages[0].content, "[literal:EMAIL_1] is [EMAIL_1]; [literal:: and [literal::: stay");
  EXPECT_EQ(result.restore("You wrote [literal:EMAIL_1] for [EMAIL_1]."), "You wrote [EMAIL_1] for ada@example.com.");
  EXPECT_EQ(result.restore("[literal::"), "[literal:");
  EXPECT_EQ(result.restore("[literal:::x"), "[literal::x");
}

TEST(Masking, RestoreLeavesTagsItDoesNotKnowAsWritten) {
  const RedactionResult result = RedactionResult::mask({user("Ada")}, {}, knownDetails({{PIIKind::personName, "Ada"}}));
  for (const char* reply : {"[PERSON_7]", "[person_1]", "PERSON_1", "[ PERSON_1 ]", "[PERSON_1", "[literal", "[literal:x]",
                            "[PERSON_01]", ""})
    EXPECT_EQ(result.restore(reply), reply);
  EXPECT_EQ(result.restore("[PERSON_1][PERSON_1]"), "AdaAda");
}

TEST(Masking, KeptTextsGoOutAsWrittenAndTakeNoNumber) {
  const auto detector = knownDetails({{PIIKind::personName, "Ada"}, {PIIKind::personName, "Bob"}});
  const RedactionResult result = RedactionResult::mask({user("Ada [EMAIL_1] Bob Ada")}, {"Ada"}, detector);
  EXPECT_EQ(result.messages[0].content, "Ada [literal:EMAIL_1] [PERSON_1] Ada");
  EXPECT_EQ(result.mapping, (std::map<std::string, std::string>{{"[PERSON_1]", "Bob"}}));
}

TEST(Masking, MaskedMessagesCarryNoSourcesOrRating) {
  ChatMessage reply{Role::assistant, "Ada", std::vector<std::string>{"Notes/ada.md"}, 1};
  const RedactionResult result = RedactionResult::mask({reply}, {}, knownDetails({}));
  EXPECT_EQ(result.messages, (std::vector<ChatMessage>{{Role::assistant, "Ada", std::nullopt, std::nullopt}}));
  EXPECT_TRUE(result.mapping.empty());
}

TEST(Masking, DetailsThatTouchTheEscapesStillComeBackExactly) {
  // A hide-list term inside the escape marker, a key block whose text holds a marker and a tag, and
  // details beside tag-shaped text: what comes back is what was written.
  const std::string pem = "-----BEGIN PRIVATE KEY-----\n[literal:[EMAIL_1]\n-----END PRIVATE KEY-----";
  const std::vector<ChatMessage> messages = {user("[literal: and [literal:EMAIL_1] and [EMAIL_1]"),
                                             user("key " + pem + " done"), user("[literal" + std::string("Ada") + ":")};
  const auto detector = knownDetails({{PIIKind::secret, pem}, {PIIKind::listedTerm, "literal"}, {PIIKind::listedTerm, "EMAIL"},
                                 {PIIKind::personName, "Ada"}});
  const RedactionResult result = RedactionResult::mask(messages, {}, detector);
  EXPECT_EQ(result.messages[1].content, "key [SECRET_1] done");
  for (std::size_t i = 0; i < messages.size(); ++i)
    EXPECT_EQ(result.restore(result.messages[i].content), messages[i].content) << result.messages[i].content;
}

TEST(Masking, RandomTextsFullOfDetailsAndLookAlikesRoundTrip) {
  // Pieces that look like tags or escapes, pieces of several scripts (one outside the Basic Multilingual
  // Plane, so UTF-16 positions and bytes differ), and details among them.
  const std::vector<std::string> lookAlikes = {
      "[EMAIL_1]", "[PERSON_12]", "[A_1]", "[literal:EMAIL_1]", "[literal:", "[literal::", "[literal", "literal:",
      "[literal:::PERSON_3]", "[", "]", ":", "_1]", "[TERM_", "[EMAIL_١]", "[ORG_2", "[[", "]]", "\n", " "};
  const std::vector<std::string> words = {"é", "日本", "😀", "plain", "x", "A", "Z_9", "literal", "EMAIL", "1"};
  const std::vector<Detail> pool = {
      {PIIKind::email, "ada@example.com"}, {PIIKind::personName, "Ada"},      {PIIKind::listedTerm, "literal"},
      {PIIKind::listedTerm, "EMAIL"},      {PIIKind::placeName, "Zürich 😀"}, {PIIKind::secret, "sk-[literal:[A_1]"},
      {PIIKind::phone, "+1 555 0100"},     {PIIKind::organization, "ACME"},   {PIIKind::listedTerm, "acme"},
      {PIIKind::secret, "[EMAIL_1]x"},     {PIIKind::ssn, "1"},               {PIIKind::creditCard, ":"}};

  std::mt19937 random(20261213);
  auto pick = [&](const auto& list) -> const auto& { return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)]; };
  const Regex tagShape(R"(\[[A-Z][A-Z_]*_\d+\])");

  for (int round = 0; round < 400; ++round) {
    std::vector<Detail> details;
    for (int i = std::uniform_int_distribution<int>(0, 6)(random); i > 0; --i) details.push_back(pick(pool));
    std::vector<ChatMessage> messages;
    for (int m = std::uniform_int_distribution<int>(1, 3)(random); m > 0; --m) {
      std::string content;
      for (int p = std::uniform_int_distribution<int>(0, 24)(random); p > 0; --p) {
        const int choice = std::uniform_int_distribution<int>(0, 2)(random);
        content += choice == 0 ? pick(lookAlikes) : choice == 1 ? pick(words) : pick(pool).text;
      }
      messages.push_back(user(content));
    }
    std::set<std::string> keeping;
    if (!details.empty() && round % 3 == 0) keeping.insert(pick(details).text);

    const RedactionResult result = RedactionResult::mask(messages, keeping, knownDetails(details));
    ASSERT_EQ(result.messages.size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
      const std::string& masked = result.messages[i].content;
      ASSERT_EQ(result.restore(masked), messages[i].content) << "round " << round << ": " << masked;
      // Every tag that goes out is one of ours; the user's own tag-shaped text never reads as one.
      for (const Regex::Match& tag : tagShape.allMatches(masked))
        ASSERT_TRUE(result.mapping.contains(tag.text())) << "round " << round << ": " << masked;
    }
    // Restoring all messages as one reply gives them back too.
    std::string joinedMasked, joined;
    for (std::size_t i = 0; i < messages.size(); ++i) {
      joinedMasked += result.messages[i].content + "|";
      joined += messages[i].content + "|";
    }
    ASSERT_EQ(result.restore(joinedMasked), joined) << "round " << round;
  }
}

TEST(PrivacyGateEvaluate, DetailsInAnyMessageNeedReviewWithTheFindingsInMessageOrder) {
  const PrivacyGate gate(PIIDetector(false, HideList{HideList::currentVersion, {"Acme"}, {}, false}));
  const PlacedProvider cloud(false);
  const std::vector<ChatMessage> messages = {systemMessage("Library page: write to ada@example.com"),
                                             user("Is this clean?"),
                                             {Role::assistant, "Acme said so.", std::nullopt, std::nullopt}};
  EXPECT_EQ(gate.evaluate(messages, Sensitivity::normal, cloud),
            OutboundDecision::needsReview({{PIIKind::email, "ada@example.com", {23, 15}}, {PIIKind::listedTerm, "Acme", {0, 4}}}));
  EXPECT_EQ(gate.evaluate({user("Is this clean?")}, Sensitivity::normal, cloud), OutboundDecision::allowed());
  EXPECT_EQ(gate.evaluate({}, Sensitivity::normal, cloud), OutboundDecision::allowed());
}

TEST(PrivacyGateRedact, MasksWhatTheDetectorFindsAndPutsItBack) {
  const PrivacyGate gate(PIIDetector(false, HideList{HideList::currentVersion, {"Acme", "literal"}, {}, false}));
  const std::vector<ChatMessage> messages = {user("Mail ada@example.com about Acme."),
                                             user("[EMAIL_1] is ada@example.com, not bob@example.org; ACME [literal: too")};
  const RedactionResult result = gate.redact(messages);
  EXPECT_EQ(contents(result), (std::vector<std::string>{
                                  "Mail [EMAIL_1] about [TERM_1].",
                                  "[literal:EMAIL_1] is [EMAIL_1], not [EMAIL_2]; [TERM_2] [[TERM_3]: too"}));
  for (std::size_t i = 0; i < messages.size(); ++i) EXPECT_EQ(result.restore(result.messages[i].content), messages[i].content);
  EXPECT_EQ(gate.redact(messages, {"ada@example.com"}).messages[0].content, "Mail ada@example.com about [TERM_1].");
}

}  // namespace privacy_gate_tests
