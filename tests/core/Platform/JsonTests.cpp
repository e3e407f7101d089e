/*
 * Checks how the Json helpers write, read, parse and dump JSON values, and which error they raise
 * when a value cannot be decoded. Entry and Ledger are small records whose to_json and from_json
 * functions call the helpers, so encoding or decoding a record runs them on nested data. Error
 * tests take a valid document, spoil one place and pass the decode call to errorOf, which turns
 * the thrown JsonError into a value that can be compared. Parse tests feed raw text and look at
 * whether a value comes back. Each test builds its own data, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Json.hpp"

namespace json_tests {

using namespace sundrelane;
using nlohmann::json;

namespace {

// Upper case with hyphens is the form expected back from Uuid, so written JSON can be compared
// with this text directly.
const char* const kId = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

Date at(std::int64_t secondsSinceEpoch) {
  return Date{std::chrono::duration_cast<Date::duration>(std::chrono::seconds{secondsSinceEpoch})};
}

// A record written the way the stores write theirs.
struct Entry {
  Uuid id;
  Date date;
  Bytes salt;
  std::optional<std::string> note;
  std::optional<Date> seen;
  std::vector<std::string> tags;

  // Being defaulted, this compares each member, so a field added to Entry but forgotten in to_json
  // or from_json shows up in the round trip once a test gives it a non-default value.
  bool operator==(const Entry&) const = default;
};

void to_json(json& j, const Entry& e) {
  // This assignment replaces the whole of j, so it has to come before the put helpers, which add
  // their keys to the object it makes.
  j = {{"id", e.id}, {"date", e.date}, {"tags", e.tags}};
  Json::putBytes(j, "salt", e.salt);
  Json::putOptional(j, "note", e.note);
  Json::putOptional(j, "seen", e.seen);
}

// Id, date, salt and tags must be present, while note and seen may be missing. Keys that are not
// asked for here are never looked at, which is why unknown ones do no harm.
void from_json(const json& j, Entry& e) {
  e.id = Json::require<Uuid>(j, "id");
  e.date = Json::require<Date>(j, "date");
  e.salt = Json::requireBytes(j, "salt");
  e.note = Json::optional<std::string>(j, "note");
  e.seen = Json::optional<Date>(j, "seen");
  e.tags = Json::require<std::vector<std::string>>(j, "tags");
}

struct Ledger {
  int version = 1;
  std::vector<Entry> entries;
};

// Reading the entries runs the Entry overload for each element, and a failure in there is expected
// to surface with the outer place included, such as entries[1].date.
void from_json(const json& j, Ledger& l) {
  l.version = Json::require<int>(j, "version");
  l.entries = Json::require<std::vector<Entry>>(j, "entries");
}

Entry sampleEntry() {
  // The explicit length of 6 keeps the zero byte and the 0xff after it; without it the view would
  // end after "salt". The time is 2026-03-01T09:30:00Z in whole seconds, so it survives being
  // written without fractions.
  return {*Uuid::parse(kId), at(1772357400), bytesOf(std::string_view("salt\x00\xff", 6)),
          std::nullopt,      std::nullopt,   {"a", "b"}};
}

// Written by hand because Ledger has no to_json. The second entry carries a tag so that a test can
// spoil entries[1].tags[0], and neither entry has a note or seen key.
json sampleLedgerJson() {
  return {{"version", 1},
          {"entries", json::array({
                          {{"id", kId}, {"date", "2026-03-01T09:30:00Z"}, {"salt", "AA=="}, {"tags", json::array()}},
                          {{"id", kId}, {"date", "2026-03-01T09:30:00Z"}, {"salt", "AA=="}, {"tags", {"x"}}},
                      })}};
}

// Runs `decode` and gives the JsonError it throws; fails the test when it throws nothing.
std::optional<JsonError> errorOf(const std::function<void()>& decode) {
  try {
    decode();
  } catch (const JsonError& error) {
    return error;
  }
  // An empty result means that nothing was thrown, and callers must check for it. Exceptions of
  // other types are not caught and pass through to the caller.
  return std::nullopt;
}

}  // namespace

TEST(Json, WritesDatesIdentifiersAndBytesInTheStoredForm) {
  Entry entry = sampleEntry();
  entry.date += std::chrono::milliseconds{750};
  entry.note = "hi";
  const json j = entry;
  EXPECT_EQ(j.at("id"), kId);
  EXPECT_EQ(j.at("date"), "2026-03-01T09:30:00Z");  // fractions of a second are not kept
  EXPECT_EQ(j.at("salt"), "c2FsdAD/");
  EXPECT_EQ(j.at("note"), "hi");
  EXPECT_FALSE(j.contains("seen"));  // absent optionals are left out, not null
  // None of the values above contains a space, so one found here could only come from the layout
  // of the output.
  EXPECT_EQ(Json::dump(j).find(' '), std::string::npos);
}

TEST(Json, RecordsRoundTripAndIgnoreUnknownKeys) {
  Entry entry = sampleEntry();
  // The epoch itself is a present value and must not be mistaken for an absent one; note stays
  // empty, so the round trip covers both states.
  entry.seen = at(0);
  json j = entry;
  j["addedByANewerVersion"] = {{"x", 1}};
  const auto text = Json::dump(j);
  const auto parsed = Json::parse(text);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(Json::decode<Entry>(*parsed), entry);
}

TEST(Json, MissingOrNullOptionalReadsAsAbsent) {
  json j = sampleEntry();
  EXPECT_EQ(Json::optional<std::string>(j, "note"), std::nullopt);
  j["note"] = nullptr;
  EXPECT_EQ(Json::optional<std::string>(j, "note"), std::nullopt);
  EXPECT_EQ(Json::optionalBytes(j, "pepper"), std::nullopt);
  j["pepper"] = nullptr;
  EXPECT_EQ(Json::optionalBytes(j, "pepper"), std::nullopt);
  j["pepper"] = "AQI=";
  // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
  // inside the braces.
  EXPECT_EQ(Json::optionalBytes(j, "pepper"), (Bytes{1, 2}));
}

TEST(Json, PutOptionalLeavesAbsentValuesOut) {
  json j = json::object();
  Json::putOptional(j, "a", std::optional<int>{});
  Json::putOptionalBytes(j, "b", std::nullopt);
  EXPECT_EQ(j, json::object());
  // Zero and an empty byte string are values, not absence, so both keys must appear; a check for
  // truth or for size instead of presence would drop them.
  Json::putOptional(j, "a", std::optional<int>{0});
  Json::putOptionalBytes(j, "b", Bytes{});
  Json::putOptional(j, "c", std::optional<Uuid>{*Uuid::parse(kId)});
  EXPECT_EQ(j, (json{{"a", 0}, {"b", ""}, {"c", kId}}));
}

TEST(Json, PlainBytesKeepTheLibrarysArrayForm) {
  // Only the explicit helpers write Base64; a Bytes member written directly is not silently changed.
  EXPECT_EQ(json(Bytes{1, 2}), json::array({1, 2}));
}

TEST(Json, DecodingErrorsNameTheCaseAndThePlace) {
  using C = JsonError::Case;
  struct Case {
    const char* name;
    std::function<void(json&)> damage;
    C expected;
    // Members are joined by dots and list positions stand in brackets; an empty path means the
    // document itself.
    const char* path;
  };
  // A value of the wrong JSON kind gives wrongType, and one of the right kind with unacceptable
  // content gives badValue. So the version 1.5 is wrongType, while 4294967296, which is 2^32 and
  // would wrap to 0 in 32 bits, is badValue. A null in a required place counts as wrongType, not
  // as a missing key.
  const Case cases[] = {
      {"missing key", [](json& j) { j["entries"][1].erase("date"); }, C::missingKey, "entries[1].date"},
      {"missing version", [](json& j) { j.erase("version"); }, C::missingKey, "version"},
      {"date of another kind", [](json& j) { j["entries"][0]["date"] = 1772357400; }, C::wrongType, "entries[0].date"},
      {"date with a fraction", [](json& j) { j["entries"][0]["date"] = "2026-03-01T09:30:00.5Z"; }, C::badValue,
       "entries[0].date"},
      {"date without a zone", [](json& j) { j["entries"][0]["date"] = "2026-03-01T09:30:00"; }, C::badValue,
       "entries[0].date"},
      {"empty date", [](json& j) { j["entries"][0]["date"] = ""; }, C::badValue, "entries[0].date"},
      {"malformed identifier", [](json& j) { j["entries"][1]["id"] = "E621E1F8C36C495A93FC0C247A3E6E5F"; }, C::badValue,
       "entries[1].id"},
      {"identifier of another kind", [](json& j) { j["entries"][1]["id"] = json::array(); }, C::wrongType,
       "entries[1].id"},
      {"Base64 with white space", [](json& j) { j["entries"][0]["salt"] = "AA==\n"; }, C::badValue, "entries[0].salt"},
      {"URL-safe Base64", [](json& j) { j["entries"][0]["salt"] = "-_8="; }, C::badValue, "entries[0].salt"},
      {"bytes as an array", [](json& j) { j["entries"][0]["salt"] = json::array({0}); }, C::wrongType,
       "entries[0].salt"},
      {"null required value", [](json& j) { j["entries"][0]["salt"] = nullptr; }, C::wrongType, "entries[0].salt"},
      {"optional of another kind", [](json& j) { j["entries"][0]["note"] = 5; }, C::wrongType, "entries[0].note"},
      {"bad optional date", [](json& j) { j["entries"][0]["seen"] = "yesterday"; }, C::badValue, "entries[0].seen"},
      {"list element of another kind", [](json& j) { j["entries"][1]["tags"][0] = 1; }, C::wrongType,
       "entries[1].tags[0]"},
      {"list that is no list", [](json& j) { j["entries"] = json::object(); }, C::wrongType, "entries"},
      {"element that is no object", [](json& j) { j["entries"][1] = "x"; }, C::wrongType, "entries[1]"},
      {"document that is no object", [](json& j) { j = json::array(); }, C::wrongType, ""},
      {"integer as a string", [](json& j) { j["version"] = "1"; }, C::wrongType, "version"},
      {"integer with a fraction", [](json& j) { j["version"] = 1.5; }, C::wrongType, "version"},
      {"integer as a Boolean", [](json& j) { j["version"] = true; }, C::wrongType, "version"},
      {"integer too large", [](json& j) { j["version"] = 4294967296LL; }, C::badValue, "version"},
      {"integer too small", [](json& j) { j["version"] = -4294967296LL; }, C::badValue, "version"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, decoded once before the damage, ties the error to that single
    // change.
    json j = sampleLedgerJson();
    ASSERT_NO_THROW(Json::decode<Ledger>(j)) << "the undamaged document must decode";
    c.damage(j);
    const auto error = errorOf([&] { Json::decode<Ledger>(j); });
    ASSERT_TRUE(error.has_value()) << c.name;
    EXPECT_EQ(error->kind(), c.expected) << c.name;
    EXPECT_EQ(error->path(), c.path) << c.name;
  }
}

TEST(Json, ErrorTextNamesThePlaceButNeverTheValue) {
  json j = sampleLedgerJson();
  j["entries"][0]["date"] = "secret-looking value";
  const auto error = errorOf([&] { Json::decode<Ledger>(j); });
  ASSERT_TRUE(error.has_value());
  const std::string text = error->what();
  EXPECT_NE(text.find("entries[0].date"), std::string::npos) << text;
  // Searching for only a piece of the value also catches a message that quotes it shortened.
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;
}

TEST(Json, NumbersDecodeStrictlyByTheirTargetType) {
  struct Case {
    json value;
    std::function<void(const json&)> decode;
    std::optional<JsonError::Case> expected;
  };
  const auto asUnsigned = [](const json& v) { Json::decode<unsigned>(v); };
  const auto asInt64 = [](const json& v) { Json::decode<std::int64_t>(v); };
  const auto asUint64 = [](const json& v) { Json::decode<std::uint64_t>(v); };
  const auto asDouble = [](const json& v) { Json::decode<double>(v); };
  const auto asBool = [](const json& v) { Json::decode<bool>(v); };
  // The values sit on both sides of each limit: 4294967295 is the largest 32-bit unsigned number
  // and the next one must fail. The smallest int64 is written as a subtraction because its
  // positive counterpart does not fit in a long long literal.
  const Case cases[] = {
      {json(-1), asUnsigned, JsonError::Case::badValue},
      {json(4294967295u), asUnsigned, std::nullopt},
      {json(4294967296u), asUnsigned, JsonError::Case::badValue},
      {json(18446744073709551615u), asInt64, JsonError::Case::badValue},
      {json(18446744073709551615u), asUint64, std::nullopt},
      {json(-9223372036854775807LL - 1), asInt64, std::nullopt},
      {json(-1), asUint64, JsonError::Case::badValue},
      {json(3), asDouble, std::nullopt},
      {json(2.5), asDouble, std::nullopt},
      {json("2.5"), asDouble, JsonError::Case::wrongType},
      {json(true), asDouble, JsonError::Case::wrongType},
      {json(1), asBool, JsonError::Case::wrongType},
      {json(false), asBool, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto error = errorOf([&] { c.decode(c.value); });
    EXPECT_EQ(error ? std::optional(error->kind()) : std::nullopt, c.expected) << c.value.dump();
  }
  EXPECT_EQ(Json::decode<std::int64_t>(json(-9223372036854775807LL - 1)), -9223372036854775807LL - 1);
  // The lambdas above drop their results, so these two lines check the values themselves. A detour
  // through double would round this number up to 2^64.
  EXPECT_EQ(Json::decode<std::uint64_t>(json::parse("18446744073709551615")), 18446744073709551615u);
}

TEST(Json, DatesWithOffsetsReadAsUtc) {
  // 10:30 at one hour ahead of UTC is 09:30 UTC, the same instant as in the sample entry.
  EXPECT_EQ(Json::decode<Date>(json("2026-03-01T10:30:00+01:00")), at(1772357400));
  // Lower-case input is accepted, but string() gives upper case.
  EXPECT_EQ(Json::decode<Uuid>(json("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")).string(), kId);
}

TEST(Json, StoredDatesOfEveryFourDigitYearRoundTrip) {
  // A signed 64-bit count of nanoseconds from 1970 reaches only from about 1677 to 2262, so all
  // four dates would overflow a Date with such fine ticks.
  for (const char* text : {"0001-01-01T00:00:00Z", "1600-05-05T00:00:00Z", "2300-01-01T00:00:00Z",
                           "9999-12-31T23:59:59Z"}) {
    const Date date = Json::decode<Date>(json(text));
    EXPECT_EQ(nlohmann::json(date), json(text)) << text;
  }
}

TEST(Json, ParseAcceptsOnlyOneCompleteJsonValue) {
  struct Case {
    // Held as std::string because some texts contain zero bytes. The one of length 8 is seven
    // characters of valid JSON and a trailing zero byte, which must be refused and not taken as
    // the end of the text.
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {R"({"version":1})", true},
      {" [1, 2]\n", true},
      {"\"\xc3\xa9\"", true},
      {"0", true},
      {"", false},
      {"   ", false},
      {R"({"version":1} x)", false},
      {R"({"version":1}{})", false},
      {R"({"a":1,})", false},
      {R"([1,2,])", false},
      {"{\"a\":1 /* note */}", false},
      {"// note\n{}", false},
      {"{'a':1}", false},
      {"\"\xff\"", false},  // not UTF-8
      {"\"\xc3\"", false},  // cut UTF-8 sequence
      {"NaN", false},
      {"{\"a\":1", false},
      {std::string("{\"a\":1}\0", 8), false},
      {std::string("{\"a\":1}\0{\"b\":2}", 15), false},
      {std::string("\"a\0b\"", 5), false},
  };
  for (const auto& c : cases) EXPECT_EQ(Json::parse(c.text).has_value(), c.accepted) << c.text;
}

// A number past the range of a double is valid JSON: only reading it fails, not the whole text.
TEST(Json, NumbersPastTheRangeOfADoubleFailOnlyWhereRead) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<JsonError::Case> readingN;  // what decoding "n" as a double gives; nothing: it reads
  };
  // The largest double is about 1.8e308, so -2e308 is just past it. A number too small, such as
  // 1e-999, still reads, and digits inside a string are not a number even after an escaped quote.
  const Case cases[] = {
      {"huge exponent", R"({"n":1e999,"k":"v"})", JsonError::Case::badValue},
      {"negative", R"({"n":-1e999,"k":"v"})", JsonError::Case::badValue},
      {"four hundred digits", "{\"n\":" + std::string(400, '9') + ",\"k\":\"v\"}", JsonError::Case::badValue},
      {"in a nested list", R"({"n":2,"k":"v","x":[{"y":1E+400},-2e308]})", std::nullopt},
      {"inside a string only", R"({"n":0.5,"k":"v","s":"1e999 \" 1e999"})", std::nullopt},
      {"tiny, not out of range", R"({"n":1e-999,"k":"v"})", std::nullopt},
  };
  for (const Case& c : cases) {
    // nlohmann's own parser rejects a whole text for one overflowing number, so plain use of it
    // would fail the first four cases here.
    const std::optional<json> value = Json::parse(c.text);
    ASSERT_TRUE(value) << c.name;
    EXPECT_EQ(Json::require<std::string>(*value, "k"), "v") << c.name;
    const auto error = errorOf([&] { Json::require<double>(*value, "n"); });
    EXPECT_EQ(error ? std::optional(error->kind()) : std::nullopt, c.readingN) << c.name;
    // Other type errors in the same document must still be reported.
    EXPECT_TRUE(errorOf([&] { Json::require<int>(*value, "k"); })) << c.name;
  }
  // Tolerating huge numbers must not loosen the syntax: a trailing comma, a missing comma and a
  // missing brace are still refused.
  EXPECT_FALSE(Json::parse(R"({"n":1e999,})"));
  EXPECT_FALSE(Json::parse("{\"n\":1e999 \"k\":1}"));
  EXPECT_FALSE(Json::parse("{\"n\":1e999"));
}

TEST(Json, DumpRefusesStringsThatAreNotUtf8) {
  const auto error = errorOf([] { Json::dump(json{{"name", "\xff\xfe"}}); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), JsonError::Case::unencodable);
  EXPECT_EQ(Json::dump(json{{"name", "caf\xc3\xa9"}}), "{\"name\":\"caf\xc3\xa9\"}");
}

}  // namespace json_tests
