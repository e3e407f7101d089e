/*
 * Checks that browser settings keep their values on the way to and from JSON text, and that an
 * engine and a typed text give the expected search address. The settings tests start from default
 * settings, change some fields and compare whole objects after `read` has parsed and decoded a
 * document. The search tests call `searchURL` and compare the text of its address. The enumeration
 * loops run over `allCases`, so a case listed there is covered without a new row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Browser/BrowserSettings.hpp"
#include "Platform/Json.hpp"

namespace browser_settings_tests {

using namespace sundrelane;
using namespace sundrelane::web;

// The settings a document reads as, or nothing when it fails as a whole.
std::optional<BrowserSettings> read(const std::string& document) {
  const std::optional<nlohmann::json> json = Json::parse(document);
  if (!json) return std::nullopt;
  try {
    return Json::decode<BrowserSettings>(*json);
  } catch (const JsonError&) {
    // Only `JsonError` becomes an empty result. An exception of another type leaves `read` and
    // fails the test, so it cannot pass for a refused document.
    return std::nullopt;
  }
}

// Takes a plain function pointer, so the lambdas given to it must capture nothing.
BrowserSettings with(void (*change)(BrowserSettings&)) {
  BrowserSettings settings;
  change(settings);
  return settings;
}

TEST(BrowserSettings, ReadsMissingAndNullKeysAsDefaultsAndFailsWholeOnAnyBadValue) {
  struct Case {
    const char* name;
    std::string document;
    std::optional<BrowserSettings> expected;
  };
  // A missing or null key leaves its default, while one bad value discards the good ones beside
  // it: `{"searchEngine":"Kagi","httpsOnly":false}` gives nothing, not defaults with `httpsOnly`
  // off.
  const Case cases[] = {
      {"empty object", "{}", BrowserSettings()},
      {"every value null",
       R"({"searchEngine":null,"blockTrackers":null,"stripTrackingParameters":null,"httpsOnly":null,)"
       R"("blockPopups":null,"javaScript":null,"rememberSignIns":null,"pageAppearance":null,"darkenLightPages":null})",
       BrowserSettings()},
      {"one key only", R"({"httpsOnly":false})", with([](BrowserSettings& s) { s.httpsOnly = false; })},
      {"unknown keys ignored, whitespace and key order free",
       "{ \"future\": [1, 2],\n \"darkenLightPages\": true,"
       " \"pageAppearance\": \"dark\", \"searchEngine\": \"mojeek\" }",
       with([](BrowserSettings& s) {
         s.darkenLightPages = true;
         s.pageAppearance = PageAppearance::dark;
         s.searchEngine = SearchEngine::mojeek;
       })},
      {"null beside a set value", R"({"searchEngine":null,"rememberSignIns":true})",
       with([](BrowserSettings& s) { s.rememberSignIns = true; })},
      {"every field away from its default",
       R"({"searchEngine":"startpage","blockTrackers":false,"stripTrackingParameters":false,"httpsOnly":false,)"
       R"("blockPopups":false,"javaScript":false,"rememberSignIns":true,"pageAppearance":"light",)"
       R"("darkenLightPages":true})",
       BrowserSettings{SearchEngine::startpage, false, false, false, false, false, true, PageAppearance::light, true}},
      {"engine's display name", R"({"searchEngine":"Kagi","httpsOnly":false})", std::nullopt},
      {"engine's raw value in another case", R"({"searchEngine":"duckduckgo"})", std::nullopt},
      {"appearance's title", R"({"pageAppearance":"Always dark"})", std::nullopt},
      {"string for a flag", R"({"blockPopups":"yes"})", std::nullopt},
      {"number for a flag", R"({"javaScript":1})", std::nullopt},
      {"flag for an engine", R"({"searchEngine":true})", std::nullopt},
      {"array", "[]", std::nullopt},
      {"null document", "null", std::nullopt},
      {"string document", R"("kagi")", std::nullopt},
  };
  // Both sides are optionals, and an empty one equals only another empty one, so a refused
  // document cannot pass for default settings.
  for (const Case& c : cases) EXPECT_EQ(read(c.document), c.expected) << c.name;
}

TEST(BrowserSettings, WritesAllNineKeysAndReadsBackEqual) {
  // The last two rows give opposite values to each of the seven flags, so a flag that is lost or
  // swapped with its neighbour changes at least one round trip.
  const BrowserSettings values[] = {
      BrowserSettings(),
      BrowserSettings{SearchEngine::duckDuckGo, false, true, false, true, false, true, PageAppearance::dark, true},
      BrowserSettings{SearchEngine::brave, true, false, true, false, true, false, PageAppearance::light, false},
  };
  for (const BrowserSettings& settings : values) {
    const nlohmann::json written = settings;
    // Nine entries together with the nine names below rule out an extra key, and show that fields
    // at their defaults are written too.
    EXPECT_EQ(written.size(), 9u);
    for (const char* key : {"searchEngine", "blockTrackers", "stripTrackingParameters", "httpsOnly", "blockPopups",
                            "javaScript", "rememberSignIns", "pageAppearance", "darkenLightPages"})
      EXPECT_TRUE(written.contains(key)) << key;
    EXPECT_EQ(read(Json::dump(written)), settings) << Json::dump(written);
  }
}

TEST(BrowserSettings, WritesEnumerationsAsRawValues) {
  for (const SearchEngine engine : allCases<SearchEngine>()) {
    BrowserSettings settings;
    settings.searchEngine = engine;
    // Parentheses convert the settings; braces could make nlohmann's constructor build an array
    // around them, and the lookup by key would then fail.
    EXPECT_EQ(nlohmann::json(settings)["searchEngine"], rawValue(engine));
    EXPECT_EQ(read(Json::dump(nlohmann::json(settings))), settings);
  }
  for (const PageAppearance appearance : allCases<PageAppearance>()) {
    BrowserSettings settings;
    settings.pageAppearance = appearance;
    EXPECT_EQ(nlohmann::json(settings)["pageAppearance"], rawValue(appearance));
    EXPECT_EQ(read(Json::dump(nlohmann::json(settings))), settings);
  }
}

TEST(BrowserSettings, DifferingInOneFieldIsNotEqual) {
  BrowserSettings darkened;
  darkened.darkenLightPages = true;
  EXPECT_NE(darkened, BrowserSettings());
  BrowserSettings remembered;
  remembered.rememberSignIns = true;
  EXPECT_NE(remembered, BrowserSettings());
}

TEST(SearchEngine, PercentEncodesTheTextAsTheOneValueOfQ) {
  struct Case {
    SearchEngine engine;
    std::string text;
    std::optional<std::string> expected;
  };
  // Text is encoded byte by byte as UTF-8, leaving letters, digits and `-._~` as they are. A space
  // becomes `%20`, and `+`, `&` and `#` become `%2B`, `%26` and `%23`, so they cannot end the
  // value. Bytes that are not UTF-8, as in the last row, give no address.
  const Case cases[] = {
      {SearchEngine::kagi, "two words", "https://kagi.com/search?q=two%20words"},
      {SearchEngine::duckDuckGo, "a+b&c=d#e/f?g", "https://duckduckgo.com/?q=a%2Bb%26c%3Dd%23e%2Ff%3Fg"},
      {SearchEngine::brave, "", "https://search.brave.com/search?q="},
      {SearchEngine::mojeek, "café", "https://www.mojeek.com/search?q=caf%C3%A9"},
      {SearchEngine::startpage, "-._~", "https://www.startpage.com/do/search?q=-._~"},
      {SearchEngine::kagi, "日本 語", "https://kagi.com/search?q=%E6%97%A5%E6%9C%AC%20%E8%AA%9E"},
      {SearchEngine::kagi, "100% \"sure\"", "https://kagi.com/search?q=100%25%20%22sure%22"},
      {SearchEngine::kagi, "line\nbreak", "https://kagi.com/search?q=line%0Abreak"},
      {SearchEngine::kagi, "\xff\xfe", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Url> url = searchURL(c.engine, c.text);
    EXPECT_EQ(url ? std::optional(url->text()) : std::nullopt, c.expected) << c.text;
  }
}

TEST(SearchEngine, EverySearchPageIsHttps) {
  for (const SearchEngine engine : allCases<SearchEngine>()) {
    const std::optional<Url> url = searchURL(engine, "orvik");
    // Stops the test when there is no address, since the lines below dereference it.
    ASSERT_TRUE(url) << name(engine);
    EXPECT_TRUE(url->text().starts_with("https://")) << url->text();
    EXPECT_TRUE(url->text().ends_with("?q=orvik")) << url->text();
    EXPECT_FALSE(url->host().value_or("").empty()) << url->text();
  }
}

}  // namespace browser_settings_tests
