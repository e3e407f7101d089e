/*
 * Checks how conversations are created, written as JSON and read back. Two fixtures mark the ends
 * of the range: a record with only the required keys, and a conversation with every optional field
 * set. The tests compare whole documents or whole objects with them, so an added, missing or
 * renamed key shows up. An absent optional must stay distinct from one set to false or 0, both in
 * memory and in JSON. The last tests fix the stored names of the sensitivity and wiki modes and
 * the texts shown for them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Json.hpp"
#include "Records/Conversation.hpp"

namespace conversation_tests {

using namespace sundrelane;
using nlohmann::json;

namespace {

// Converts to the duration Date itself uses. The optional milliseconds let a test build times that
// the JSON form can't hold.
Date at(std::int64_t secondsSinceEpoch, std::int64_t extraMilliseconds = 0) {
  using namespace std::chrono;
  return Date{duration_cast<Date::duration>(seconds{secondsSinceEpoch} + milliseconds{extraMilliseconds})};
}

// The same instant as createdAt in minimalRecord(), 2026-03-01T09:30:00Z, in seconds since 1970.
// The two must be changed together.
constexpr std::int64_t k2026_03_01_093000 = 1772357400;
// parse returns an optional that is dereferenced without a check, so the text must be a valid
// UUID.
const Uuid kID = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid kWorkspace = *Uuid::parse("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

// Returns a new document on each call, so a test may change its copy freely.
json minimalRecord() {
  return json::parse(R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","title":"Trip","createdAt":"2026-03-01T09:30:00Z",
    "updatedAt":"2026-03-01T10:00:00Z","sensitivity":"normal","messages":[{"role":"user","content":"hi"}]})");
}

// Both times carry fractions of a second, 250 and 999 milliseconds, so that writing has something
// to drop. useWiki and isIncognito are false rather than absent, which shows that a false value is
// still written.
Conversation fullConversation() {
  Conversation c = Conversation::make(kID, "Trip", at(k2026_03_01_093000, 250), Sensitivity::sensitive,
                                      {{Role::user, "Where to?", std::nullopt, std::nullopt},
                                       {Role::assistant, "North.", std::vector<std::string>{"places/north"}, 1}},
                                      false, kWorkspace);
  c.updatedAt = at(k2026_03_01_093000 + 60, 999);
  c.wikiMode = WikiMode::automatic;
  c.isIncognito = false;
  c.attachments = std::vector<Attachment>{Attachment::make(kWorkspace, "notes.txt", "text", true)};
  c.formatVersion = 1;
  return c;
}

}  // namespace

TEST(Conversation, StartsAPrivateChatWithNoMessagesAndNoIncognitoKey) {
  const Conversation c = Conversation::started(/*privateByDefault=*/true, /*incognito=*/false);
  EXPECT_EQ(c.title, "New conversation");
  EXPECT_EQ(c.sensitivity, Sensitivity::sensitive);
  EXPECT_TRUE(c.messages.empty());
  // Exact equality means both fields come from one time; two separate clock readings could differ.
  EXPECT_EQ(c.createdAt, c.updatedAt);
  // A chat that isn't incognito has no value here instead of false, which is why the key is
  // missing from its JSON.
  EXPECT_EQ(c.isIncognito, std::nullopt);
  EXPECT_EQ(c.useWiki, std::nullopt);
  EXPECT_EQ(c.wikiMode, std::nullopt);
  EXPECT_EQ(c.workspaceID, std::nullopt);
  EXPECT_EQ(c.attachments, std::nullopt);
  EXPECT_EQ(c.formatVersion, std::nullopt);
  EXPECT_FALSE(json(c).contains("isIncognito"));
  EXPECT_NE(Conversation::started(true, false).id, c.id);
}

TEST(Conversation, StartsAnIncognitoChatThatSaysSo) {
  const Conversation c = Conversation::started(/*privateByDefault=*/false, /*incognito=*/true);
  EXPECT_EQ(c.sensitivity, Sensitivity::normal);
  EXPECT_EQ(json(c).at("isIncognito"), true);
}

TEST(Conversation, MadeFromPartsStartsWithItsCreationTimeAndNothingElse) {
  const Conversation c = Conversation::make(kID, "Trip", at(k2026_03_01_093000), Sensitivity::normal, {}, true,
                                            kWorkspace);
  EXPECT_EQ(c.updatedAt, c.createdAt);
  // The true passed to make lands in useWiki. wikiMode stays absent, so the newer setting is not
  // derived from the older one.
  EXPECT_EQ(c.useWiki, true);
  EXPECT_EQ(c.workspaceID, kWorkspace);
  EXPECT_EQ(c.wikiMode, std::nullopt);
  EXPECT_EQ(c.isIncognito, std::nullopt);
  EXPECT_EQ(c.attachments, std::nullopt);
  EXPECT_EQ(c.formatVersion, std::nullopt);
  // An absent format version counts as 0, while the field itself stays empty.
  EXPECT_EQ(c.effectiveFormatVersion(), 0);
}

TEST(Conversation, ARecordWithOnlyTheRequiredKeysReadsWithEveryOptionalAbsent) {
  const auto c = Json::decode<Conversation>(minimalRecord());
  EXPECT_EQ(c.id, kID);
  EXPECT_EQ(c.title, "Trip");
  EXPECT_EQ(c.createdAt, at(k2026_03_01_093000));
  // 1800 seconds is the half hour between 09:30 and 10:00 in the record.
  EXPECT_EQ(c.updatedAt, at(k2026_03_01_093000 + 1800));
  EXPECT_EQ(c.messages, (std::vector<ChatMessage>{{Role::user, "hi", std::nullopt, std::nullopt}}));
  EXPECT_EQ(c.useWiki, std::nullopt);
  EXPECT_EQ(c.wikiMode, std::nullopt);
  EXPECT_EQ(c.workspaceID, std::nullopt);
  EXPECT_EQ(c.isIncognito, std::nullopt);
  EXPECT_EQ(c.attachments, std::nullopt);
  EXPECT_EQ(c.effectiveFormatVersion(), 0);
  // Writing the record again must give the same document, so absent fields may not come back as
  // null or with a default.
  EXPECT_EQ(json(c), minimalRecord()) << "absent optionals are left out";
}

TEST(Conversation, WritesEveryPresentFieldUnderItsOwnKey) {
  const json written = fullConversation();
  // updatedAt is 60.999 seconds after 09:30:00 and is written as 09:31:00, so fractions are cut
  // off, not rounded up. WikiMode::automatic is stored as "auto".
  EXPECT_EQ(written, json::parse(R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","title":"Trip",
    "createdAt":"2026-03-01T09:30:00Z","updatedAt":"2026-03-01T09:31:00Z","sensitivity":"sensitive",
    "messages":[{"role":"user","content":"Where to?"},
                {"role":"assistant","content":"North.","sources":["places/north"],"rating":1}],
    "useWiki":false,"wikiMode":"auto","workspaceID":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0","isIncognito":false,
    "attachments":[{"id":"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0","name":"notes.txt","text":"text","wasTruncated":true}],
    "formatVersion":1})"));
}

TEST(Conversation, ReadsBackEqualButForFractionsOfASecond) {
  const Conversation original = fullConversation();
  Conversation expected = original;
  // The times are the only part that changes on the way through JSON, so they are set to whole
  // seconds before comparing.
  expected.createdAt = at(k2026_03_01_093000);
  expected.updatedAt = at(k2026_03_01_093000 + 60);
  const auto read = Json::decode<Conversation>(json(original));
  EXPECT_EQ(read, expected);
  // Equality sees fractions of a second, so a conversation in memory can differ from its own
  // stored copy.
  EXPECT_NE(read, original);
}

TEST(Conversation, UnknownKeysAreIgnoredAndNoDefaultIsFilledIn) {
  json record = minimalRecord();
  // A nested object under an unknown key checks that reading skips the whole value, not just
  // simple ones.
  record["somethingNew"] = {{"nested", true}};
  record["useWiki"] = true;
  const auto c = Json::decode<Conversation>(record);
  EXPECT_EQ(c.useWiki, true);
  // useWiki alone doesn't fill in wikiMode when a record is read.
  EXPECT_EQ(c.wikiMode, std::nullopt);
}

TEST(Conversation, ARecordWithAnythingWrongCannotBeRead) {
  // Each case breaks one thing in an otherwise valid record, so a failure points to that rule.
  // Values are not converted to fit: 1 is not accepted for a boolean, 1.5 not for a version, and
  // names must match in case. Optional fields may be absent, but a bad value in one still makes
  // the whole record unreadable.
  const struct {
    const char* name;
    std::function<void(json&)> spoil;
  } cases[] = {
      {"sensitivity other than the two", [](json& j) { j["sensitivity"] = "private"; }},
      {"sensitivity in capitals", [](json& j) { j["sensitivity"] = "Normal"; }},
      {"wikiMode other than the three", [](json& j) { j["wikiMode"] = "sometimes"; }},
      {"wikiMode as a title", [](json& j) { j["wikiMode"] = "Auto"; }},
      {"missing id", [](json& j) { j.erase("id"); }},
      {"missing title", [](json& j) { j.erase("title"); }},
      {"missing createdAt", [](json& j) { j.erase("createdAt"); }},
      {"missing updatedAt", [](json& j) { j.erase("updatedAt"); }},
      {"missing sensitivity", [](json& j) { j.erase("sensitivity"); }},
      {"missing messages", [](json& j) { j.erase("messages"); }},
      {"id that is no UUID", [](json& j) { j["id"] = "E621E1F8"; }},
      {"date with fractions", [](json& j) { j["createdAt"] = "2026-03-01T09:30:00.5Z"; }},
      {"date that is a number", [](json& j) { j["updatedAt"] = 0; }},
      {"useWiki that is text", [](json& j) { j["useWiki"] = "yes"; }},
      {"isIncognito that is a number", [](json& j) { j["isIncognito"] = 1; }},
      {"workspaceID that is no UUID", [](json& j) { j["workspaceID"] = "section"; }},
      {"formatVersion with a fraction", [](json& j) { j["formatVersion"] = 1.5; }},
      {"attachments that are no list", [](json& j) { j["attachments"] = json::object(); }},
      {"attachment without text", [](json& j) { j["attachments"] = json::parse(R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"n","wasTruncated":false}])"); }},
      {"message with an unknown role", [](json& j) { j["messages"][0]["role"] = "tool"; }},
      {"message without content", [](json& j) { j["messages"][0].erase("content"); }},
      {"message that is text", [](json& j) { j["messages"][0] = "hi"; }},
      {"messages that are no list", [](json& j) { j["messages"] = "hi"; }},
      {"record that is no object", [](json& j) { j = json::array(); }},
  };
  for (const auto& c : cases) {
    // Built anew for each case, since spoil changes the record in place; the last case even
    // replaces the whole object with an array.
    json record = minimalRecord();
    c.spoil(record);
    EXPECT_THROW(Json::decode<Conversation>(record), JsonError) << c.name;
  }
}

TEST(Conversation, AbsentAndPresentFormatVersionsAreNotEqual) {
  Conversation a = Json::decode<Conversation>(minimalRecord());
  // A copy that differs only in its format version, so the inequality can come from nothing else.
  Conversation b = a;
  b.formatVersion = 1;
  EXPECT_NE(a, b);
  EXPECT_EQ(b.effectiveFormatVersion(), 1);
  EXPECT_EQ(Conversation::currentFormatVersion, 1);
}

TEST(Sensitivity, ReadsOnlyItsTwoRawValues) {
  EXPECT_EQ(sensitivityFromRawValue("normal"), Sensitivity::normal);
  EXPECT_EQ(sensitivityFromRawValue("sensitive"), Sensitivity::sensitive);
  // Matching is case-sensitive, and an unknown value gives no result instead of falling back to
  // one of the two.
  EXPECT_EQ(sensitivityFromRawValue("Sensitive"), std::nullopt);
  EXPECT_EQ(rawValue(Sensitivity::sensitive), "sensitive");
}

TEST(WikiMode, ListsItsModesInMenuOrderWithTitlesAndExplanations) {
  // Row order matters, because allWikiModes is compared with it position by position.
  const struct {
    WikiMode mode;
    std::string_view raw, title, explanation;
  } expected[] = {
      {WikiMode::off, "off", "Off", "The model answers alone. Your Library is not read."},
      {WikiMode::automatic, "auto", "Auto",
       "Orvik reads your Library only when a page clearly relates to what you ask, and says which pages it used."},
      {WikiMode::always, "always", "Always", "Orvik looks through your Library for every message."},
  };
  // ASSERT stops the test here if the sizes differ; otherwise the loop could read past the end of
  // expected.
  ASSERT_EQ(allWikiModes.size(), std::size(expected));
  for (std::size_t i = 0; i < allWikiModes.size(); ++i) {
    EXPECT_EQ(allWikiModes[i], expected[i].mode);
    EXPECT_EQ(rawValue(expected[i].mode), expected[i].raw);
    EXPECT_EQ(title(expected[i].mode), expected[i].title);
    EXPECT_EQ(explanation(expected[i].mode), expected[i].explanation);
    // Reading the raw value back must give the same mode, so the two conversions can't drift
    // apart.
    EXPECT_EQ(wikiModeFromRawValue(expected[i].raw), expected[i].mode);
  }
  EXPECT_EQ(wikiModeFromRawValue("Off"), std::nullopt);
}

}  // namespace conversation_tests
