/*
 * Pins down the text form of a page: a header between two "---" lines with title, tags and dates,
 * then a blank line and the body. Some tests check the written text, some read hand-made text, and
 * some write a page and read it back, including the cases where the result differs from the
 * original. Reading is lenient: text without a complete header becomes the body as it stands, and
 * fields the header does not set usably take the caller's fallback title, no tags and the epoch.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Library/Page.hpp"
#include "Platform/Dates.hpp"

namespace page_tests {

using namespace sundrelane;

namespace {

// value() throws when the text does not parse, so a mistyped stamp fails the test instead of
// passing as some default date.
Date date(std::string_view text) { return parseISO8601(text).value(); }

// The date a page has when its header gives none that can be read.
const Date kEpoch{};

TEST(Page, WritesTheExampleFileExactly) {
  // The second tag holds a comma, which would split it in two on reading, so it is written in
  // quotes. The body has no final line feed and gains one.
  const Page page{"Garden plan", {"home", "spring, 2026"}, date("2026-03-14T09:26:53Z"), date("2026-03-15T18:02:11Z"),
                  "Dig beds."};
  EXPECT_EQ(page.serialized(),
            "---\n"
            "title: Garden plan\n"
            "tags: [home, \"spring, 2026\"]\n"
            "created: 2026-03-14T09:26:53Z\n"
            "updated: 2026-03-15T18:02:11Z\n"
            "---\n"
            "\n"
            "Dig beds.\n");
}

TEST(Page, WritesNoTagsLineWithoutTagsAndKeepsAFinalLineFeedOnce) {
  const Page page{"T", {}, kEpoch, kEpoch, "body\n"};
  EXPECT_EQ(page.serialized(),
            "---\ntitle: T\ncreated: 1970-01-01T00:00:00Z\nupdated: 1970-01-01T00:00:00Z\n---\n\nbody\n");
}

TEST(Page, WritesDatesWithWholeSecondsInUTC) {
  using namespace std::chrono;
  // Fractions are cut off, not rounded: 53.999 seconds is written as 53. The second date is the
  // same moment as the first given with an offset, 10:26:53 at +01:00 being 09:26:53 UTC.
  const Page page{"T", {}, date("2026-03-14T09:26:53Z") + milliseconds(999), date("2026-03-14T10:26:53+01:00"), ""};
  const std::string text = page.serialized();
  EXPECT_NE(text.find("created: 2026-03-14T09:26:53Z\n"), std::string::npos) << text;
  EXPECT_NE(text.find("updated: 2026-03-14T09:26:53Z\n"), std::string::npos) << text;
}

TEST(Page, QuotesOnlyValuesThatNeedIt) {
  struct Case {
    std::string value;
    std::string written;
  };
  // Inside quotes a line feed, a double quote and a backslash are escaped, while a carriage return
  // and a tab stay raw. A backslash alone does not call for quotes: "back\slash" is written bare,
  // but is doubled once something else in the value forces quoting.
  const std::vector<Case> cases = {
      {"plain words", "plain words"},
      {"Ünïcödé", "Ünïcödé"},
      {"back\\slash", "back\\slash"},
      {"", "\"\""},
      {"a: b", "\"a: b\""},
      {"#tag", "\"#tag\""},
      {"[x]", "\"[x]\""},
      {"x]", "\"x]\""},
      {"a, b", "\"a, b\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"it's", "\"it's\""},
      {"two\nlines", "\"two\\nlines\""},
      {"crlf\r\nline", "\"crlf\r\\nline\""},
      {"ends with cr\r", "\"ends with cr\r\""},
      {" leading", "\" leading\""},
      {"trailing\t", "\"trailing\t\""},
      {"nbsp\u00A0", "\"nbsp\u00A0\""},
      {"quote \\ and \"", "\"quote \\\\ and \\\"\""},
      // Marks joined to a marker make other characters, which need no quotes.
      {":\u0301 #\u0301 [\u0301x]\u0301 ,\u0301 '\u0301", ":\u0301 #\u0301 [\u0301x]\u0301 ,\u0301 '\u0301"},
      {"\u0301leading mark", "\u0301leading mark"},
      // A double quote always begins its character: quoted and escaped with or without a mark.
      {"\"\u0301", "\"\\\"\u0301\""},
      {"\\\u0301:", "\"\\\\\u0301:\""},
  };
  for (const Case& c : cases) {
    // The value serves as title and as sole tag, so both places are held to the same quoting rule.
    const Page page{c.value, {c.value}, kEpoch, kEpoch, "b"};
    const std::string text = page.serialized();
    // The line feeds around the searched text make it match the whole line, so needless quotes
    // fail as surely as absent ones.
    EXPECT_NE(text.find("\ntitle: " + c.written + "\n"), std::string::npos) << c.value << "\n" << text;
    EXPECT_NE(text.find("\ntags: [" + c.written + "]\n"), std::string::npos) << c.value << "\n" << text;
  }
}

TEST(Page, ReadsBackWhatItWrites) {
  // A backslash followed by "n" must come back as two characters. That works because escapes are
  // resolved in quoted values and left alone in bare ones.
  const std::vector<std::string> values = {
      "Garden plan", " leading space", "#hash", "it's", "two\nlines", "quote \" inside", "back\\slash\\",
      "\\n is not a line feed", "a, b", "[bracketed]", "tab\tinside", "crlf\r\ninside", "ends with cr\r",
      "\r", "Ünïcödé ✓", "\"quoted\"", "trailing \\",
      ":\u0301", "a,\u0301b", "\"\u0301x\"", "x\"\u0301", "\\\u0301", "\\\u0301:", "[\u0301x", "\u0301a, b",
      "\u0301a", " \u0301", "]\u0301",
  };
  for (const std::string& value : values) {
    // The second tag puts a separator after the value, which shows an item that ends too early or
    // too late. The body ends in a line feed because writing would otherwise add one and the pages
    // would differ.
    const Page page{value, {value, "second"}, date("2026-03-14T09:26:53Z"), date("2026-03-15T18:02:11Z"),
                    "Body\nwith lines\n"};
    EXPECT_EQ(Page::parse(page.serialized(), "fallback"), page) << value;
  }
}

TEST(Page, ReaderAndWriterAreNotExactInverses) {
  struct Case {
    const char* name;
    Page written;
    Page readBack;
  };
  using namespace std::chrono;
  const Date when = date("2026-03-14T09:26:53Z");
  // An empty body is written as the blank line plus the final line feed. Reading removes just the
  // blank line, so "\n" is left. Empty tags are lost because reading drops empty items from a
  // list.
  const std::vector<Case> cases = {
      {"body without final line feed gains one", {"T", {}, when, when, "x"}, {"T", {}, when, when, "x\n"}},
      {"empty body reads as one line feed", {"T", {}, when, when, ""}, {"T", {}, when, when, "\n"}},
      {"dates lose fractions", {"T", {}, when + milliseconds(250), when, "x\n"}, {"T", {}, when, when, "x\n"}},
      {"empty tags vanish", {"T", {"", "a", ""}, when, when, "x\n"}, {"T", {"a"}, when, when, "x\n"}},
      {"CR LF in the body becomes LF", {"T", {}, when, when, "a\r\nb\r\n"}, {"T", {}, when, when, "a\nb\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Page::parse(c.written.serialized(), "f"), c.readBack) << c.name;
}

TEST(Page, ABodyEndingInACarriageReturnStaysAsItIs) {
  const Date when = date("2026-03-14T09:26:53Z");
  // No final line feed is added to these bodies. It would join the carriage return into a CR LF
  // pair, which reading turns into a plain LF, and the carriage return would be lost.
  for (const std::string body : {"\r", "a\r", "a\n\r", "a\r\r"}) {
    const Page page{"T", {}, when, when, body};
    const std::string text = page.serialized();
    EXPECT_TRUE(text.ends_with("---\n\n" + body)) << text;
    EXPECT_EQ(Page::parse(text, "f"), page) << text;
  }
}

TEST(Page, KeepsDatesOfEveryFourDigitYear) {
  // The last two stamps lie just outside what a signed 64-bit count of nanoseconds since 1970 can
  // hold, so a Date with that resolution would overflow on them.
  for (const char* stamp : {"2300-01-01T00:00:00Z", "1600-05-05T00:00:00Z", "0001-01-01T00:00:00Z",
                            "9999-12-31T23:59:59Z", "1677-09-21T00:12:43Z", "2262-04-11T23:47:17Z"}) {
    // Built exactly as the writer lays a page out, so that the same text can be expected back
    // below.
    const std::string text = std::string("---\ntitle: T\ncreated: ") + stamp + "\nupdated: " + stamp + "\n---\n\nx\n";
    const Page page = Page::parse(text, "f");
    EXPECT_EQ(page.created, date(stamp)) << stamp;
    EXPECT_EQ(page.updated, date(stamp)) << stamp;
    EXPECT_EQ(page.serialized(), text);
  }
}

TEST(Page, ReadsHeaderMarkersAsWholeCharacters) {
  struct Case {
    const char* header;
    Page expected;
  };
  // A comma with a combining mark is another character and separates nothing, so the first list
  // has two tags, not three. An opening bracket or double quote still counts when a mark follows
  // it: the mark then belongs to the value.
  const std::vector<Case> cases = {
      {"tags: [a,\u0301b, c]", {"fb", {"a,\u0301b", "c"}, kEpoch, kEpoch, "x"}},
      {"tags: [\u0301a, b]", {"fb", {"\u0301a", "b"}, kEpoch, kEpoch, "x"}},
      {"tags: [\"\u0301a, b\", c]", {"fb", {"\u0301a, b", "c"}, kEpoch, kEpoch, "x"}},
      {"title: \"a\\\u0301b\"", {"a\\\u0301b", {}, kEpoch, kEpoch, "x"}},  // a backslash with a mark is kept
      {"title: \"\u0301a\"", {"\u0301a", {}, kEpoch, kEpoch, "x"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Page::parse(std::string("---\n") + c.header + "\n---\nx", "fb"), c.expected) << c.header;
}

TEST(Page, ParsesEdgeCases) {
  struct Case {
    const char* name;
    std::string text;
    Page expected;
  };
  const Date created = date("2026-03-14T09:26:53Z");
  const Date updated = date("2026-03-15T18:02:11Z");
  // The closing "---" counts only with a line feed after it; without one the whole text is body.
  // One blank line after the header is removed: "\n\nbody" leaves "\nbody". CR LF becomes LF when
  // there is a header and stays when there is none. In quoted titles an unknown escape such as
  // "\q" loses its backslash, and a backslash with nothing after it is dropped. A date that cannot
  // be read leaves the earlier value in place.
  const std::vector<Case> cases = {
      {"empty front matter", "---\n---\nbody\n", {"fb", {}, kEpoch, kEpoch, "body\n"}},
      {"empty front matter, blank line removed once", "---\n---\n\n\nbody", {"fb", {}, kEpoch, kEpoch, "\nbody"}},
      {"no front matter keeps CR LF", "# Hi\r\nthere\r\n", {"fb", {}, kEpoch, kEpoch, "# Hi\r\nthere\r\n"}},
      {"opening without closing", "---\ntitle: X\nbody\n", {"fb", {}, kEpoch, kEpoch, "---\ntitle: X\nbody\n"}},
      {"closing line is the last line without line feed", "---\ntitle: X\n---",
       {"fb", {}, kEpoch, kEpoch, "---\ntitle: X\n---"}},
      {"opening line must be exact", "--- \ntitle: X\n---\nb", {"fb", {}, kEpoch, kEpoch, "--- \ntitle: X\n---\nb"}},
      {"empty text", "", {"fb", {}, kEpoch, kEpoch, ""}},
      {"front matter with CR LF", "---\r\ntitle: X\r\n---\r\n\r\nline\r\n", {"X", {}, kEpoch, kEpoch, "line\n"}},
      {"body with its own rule lines", "---\ntitle: X\n---\n\nintro\n---\nmore\n---\n",
       {"X", {}, kEpoch, kEpoch, "intro\n---\nmore\n---\n"}},
      {"full header",
       "---\ntitle: X\ntags: [a, b]\ncreated: 2026-03-14T09:26:53Z\nupdated: 2026-03-15T18:02:11Z\n---\n\nB",
       {"X", {"a", "b"}, created, updated, "B"}},
      {"empty title is not the fallback", "---\ntitle:\n---\nB", {"", {}, kEpoch, kEpoch, "B"}},
      {"capitalised key is ignored", "---\nTitle: X\n---\nB", {"fb", {}, kEpoch, kEpoch, "B"}},
      {"title holding a colon", "---\ntitle: a: b\n---\nB", {"a: b", {}, kEpoch, kEpoch, "B"}},
      {"spaces around key and value", "---\n  title  :   X  \n---\nB", {"X", {}, kEpoch, kEpoch, "B"}},
      {"line without colon and blank lines skipped", "---\n\njunk\n\ntitle: X\n---\nB", {"X", {}, kEpoch, kEpoch, "B"}},
      {"unknown keys ignored", "---\nauthor: me\ntitle: X\n---\nB", {"X", {}, kEpoch, kEpoch, "B"}},
      {"last value of a repeated key", "---\ntitle: A\ntitle: B\n---\nx", {"B", {}, kEpoch, kEpoch, "x"}},
      {"date without time leaves the date alone", "---\ncreated: 2026-03-14\n---\nx", {"fb", {}, kEpoch, kEpoch, "x"}},
      {"fractional seconds leave the date alone", "---\ncreated: 2026-03-14T09:26:53.5Z\n---\nx",
       {"fb", {}, kEpoch, kEpoch, "x"}},
      {"a bad repeated date keeps the last usable one",
       "---\ncreated: 2026-03-14T09:26:53Z\ncreated: soon\n---\nx", {"fb", {}, created, kEpoch, "x"}},
      {"date with an offset", "---\nupdated: 2026-03-15T19:02:11+01:00\n---\nx", {"fb", {}, kEpoch, updated, "x"}},
      {"quoted title with escapes", "---\ntitle: \"a\\\"b\\\\c\\nd\\qe\"\n---\nx",
       {"a\"b\\c\nd" "qe", {}, kEpoch, kEpoch, "x"}},
      {"trailing backslash dropped", "---\ntitle: \"ab\\\"\n---\nx", {"ab", {}, kEpoch, kEpoch, "x"}},
      {"a lone double quote stays", "---\ntitle: \"\n---\nx", {"\"", {}, kEpoch, kEpoch, "x"}},
      {"half-quoted title stays", "---\ntitle: \"abc\n---\nx", {"\"abc", {}, kEpoch, kEpoch, "x"}},
  };
  for (const Case& c : cases) {
    // The text is passed as a const string here, so it is still whole for the two calls below,
    // which get copies they may consume.
    EXPECT_EQ(Page::parse(c.text, "fb"), c.expected) << c.name;
    // The reading that takes the text's buffer over as the body gives the same page.
    EXPECT_EQ(Page::parse(std::string(c.text), "fb"), c.expected) << c.name << ", text taken over";
    // The body read without its header is the same body.
    EXPECT_EQ(Page::bodyOf(std::string(c.text)), c.expected.body) << c.name << ", body alone";
  }
}

TEST(Page, ParsesTagLists) {
  struct Case {
    std::string value;
    std::vector<std::string> tags;
  };
  // Commas inside quotes do not split, but quotes are taken off only when they enclose the whole
  // item: the last row keeps them because " c" follows. Without its closing bracket the value is
  // no list and becomes one tag, bracket included. Empty items are dropped, whether quoted or
  // bare.
  const std::vector<Case> cases = {
      {"[\"home, garden\", work]", {"home, garden", "work"}},
      {"[]", {}},
      {"", {}},
      {"foo", {"foo"}},
      {"\"quoted single\"", {"quoted single"}},
      {"[a, \"\", b]", {"a", "b"}},
      {"[a,,b, ]", {"a", "b"}},
      {"[\"open]", {"\"open"}},
      {"[ spaced ,  tags ]", {"spaced", "tags"}},
      {"[\"a\\\"b\", \"c\\\\\", \"x\\ny\"]", {"a\"b", "c\\", "x\ny"}},
      {"[a\\b]", {"a\\b"}},
      {"[a, b", {"[a, b"}},
      {"[", {"["}},
      {"[\"a, b\" c, d]", {"\"a, b\" c", "d"}},
  };
  for (const Case& c : cases) {
    // The value goes into the header line as it is, so a row may hold the escape for a line feed
    // but not a real one, which would end the line.
    const Page page = Page::parse("---\ntags: " + c.value + "\n---\nx", "fb");
    EXPECT_EQ(page.tags, c.tags) << c.value;
  }
}

TEST(Page, NeverFailsOnArbitraryBytes) {
  using namespace std::literals;
  // The s suffix keeps the length of each literal. Made from a plain C string, the text with the
  // zero byte would end there and the rest would go untested.
  const std::vector<std::string> texts = {
      "---\n\xff\xfe: \x80\n---\n"s, "---\n---"s, "---\n"s, "---"s, "\r\n---\n---\n"s,
      "---\ntitle: a\0b\n---\n"s, "---\ntags: [\"\\\n---\n"s,
  };
  // The result is dropped on purpose: the check is that reading returns, whatever page it makes of
  // the bytes.
  for (const std::string& text : texts) EXPECT_NO_THROW(Page::parse(text, "f"));
}

}  // namespace

}  // namespace page_tests
