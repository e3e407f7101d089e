/*
 * Checks how content rules are written as JSON and when two of them are equal. Each test builds
 * rules with `rule`, fills in optional fields, and hands them to `FilterListConverter::json`,
 * whose text is parsed again before it is compared. What matters throughout is the difference
 * between a field that is absent and one that is present but empty, false or blank.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Rules/ContentRule.hpp"
#include "Rules/FilterListConverter.hpp"

namespace content_rule_tests {

using namespace sundrelane::web;

// Leaves the optional fields absent, so a test sets just those it is about.
ContentRule rule(std::string filter, std::string type) {
  ContentRule made;
  made.trigger.urlFilter = std::move(filter);
  made.action.type = std::move(type);
  return made;
}

TEST(ContentRule, WritesPresentFieldsOnlyUnderTheirFormatKeys) {
  struct Case {
    const char* name;
    std::vector<ContentRule> rules;
    std::string expected;  // compared as JSON: the order of keys is the encoder's
  };
  ContentRule full = rule("^https?://a\\.com[:/]", "css-display-none");
  full.trigger.urlFilterIsCaseSensitive = true;
  full.trigger.ifDomain = std::vector<std::string>{"*a.com"};
  full.trigger.unlessDomain = std::vector<std::string>{"*b.com", "*c.org"};
  full.trigger.loadType = std::vector<std::string>{"third-party"};
  full.trigger.resourceType = std::vector<std::string>{"image", "script"};
  full.action.selector = ".ad, #banner";
  ContentRule emptyTypes = rule(".*", "block");
  emptyTypes.trigger.resourceType = std::vector<std::string>{};
  ContentRule caseFalse = rule("x", "block");
  caseFalse.trigger.urlFilterIsCaseSensitive = false;

  const Case cases[] = {
      {"no rules", {}, "[]"},
      {"filter and type only", {rule(".*", "block")}, R"([{"trigger":{"url-filter":".*"},"action":{"type":"block"}}])"},
      {"every field",
       {full},
       R"([{"trigger":{"url-filter":"^https?://a\\.com[:/]","url-filter-is-case-sensitive":true,)"
       R"("if-domain":["*a.com"],)"
       R"("unless-domain":["*b.com","*c.org"],"load-type":["third-party"],"resource-type":["image","script"]},)"
       R"("action":{"type":"css-display-none","selector":".ad, #banner"}}])"},
      {"present but empty list", {emptyTypes},
       R"([{"trigger":{"url-filter":".*","resource-type":[]},"action":{"type":"block"}}])"},
      {"case sensitivity false", {caseFalse},
       R"([{"trigger":{"url-filter":"x","url-filter-is-case-sensitive":false},"action":{"type":"block"}}])"},
      {"order kept", {rule("a", "block"), rule("a", "ignore-previous-rules")},
       R"([{"trigger":{"url-filter":"a"},"action":{"type":"block"}},)"
       R"({"trigger":{"url-filter":"a"},"action":{"type":"ignore-previous-rules"}}])"},
  };
  for (const Case& c : cases) {
    const std::string written = FilterListConverter::json(c.rules);
    // Both texts are parsed first, so key order and spacing do not matter, while the order of the
    // rules still does.
    EXPECT_EQ(nlohmann::json::parse(written), nlohmann::json::parse(c.expected)) << c.name << ": " << written;
    // The encoder must write a single line, which the parsed comparison cannot show.
    EXPECT_EQ(written.find('\n'), std::string::npos) << c.name;
  }
}

TEST(ContentRule, TextSurvivesEscapingExactly) {
  // The explicit length 6 keeps the text after the NUL; built from the literal alone, the string
  // would end at `nul`.
  const std::vector<std::string> texts = {"a[href=\"x\"] > .b", "^https?://x\\.com\\/\\?", "tab\there",
                                          std::string("nul\0in", 6), "é / ☃"};
  for (const std::string& text : texts) {
    ContentRule hiding = rule(text, "css-display-none");
    hiding.action.selector = text;
    const nlohmann::json read = nlohmann::json::parse(FilterListConverter::json({hiding}));
    EXPECT_EQ(read[0]["trigger"]["url-filter"], text);
    EXPECT_EQ(read[0]["action"]["selector"], text);
  }
}

TEST(ContentRule, TextThatCannotBeWrittenGivesTheEmptyList) {
  ContentRule broken = rule("ok", "block");
  // The byte 0xFF never occurs in UTF-8. One such selector empties the whole list, so the good
  // rule before it is lost as well.
  broken.action.selector = "\xff";
  EXPECT_EQ(FilterListConverter::json({rule("fine", "block"), broken}), "[]");
}

TEST(ContentRule, EqualExactlyWhenEveryFieldIs) {
  EXPECT_EQ(rule(".*", "block"), rule(".*", "block"));
  ContentRule absent = rule(".*", "block");
  ContentRule empty = rule(".*", "block");
  // An empty list and an absent one are different values, and they are written differently too, as
  // `[]` and as no key at all.
  empty.trigger.ifDomain = std::vector<std::string>{};
  EXPECT_NE(absent, empty);
  ContentRule selector = rule(".*", "block");
  selector.action.selector = "";
  EXPECT_NE(absent, selector);
  EXPECT_NE(rule(".*", "block"), rule(".*", "block-cookies"));
}

}  // namespace content_rule_tests
