/*
 * Runs FeedParser::parse over whole fixture files and over small documents built in place, and
 * compares the ParsedFeed it returns. The fixtures cover complete feeds in several formats and
 * encodings, while the inline cases each pin one rule about elements, titles or entities. The rest
 * set the line between input that yields a partial feed and input that raises FeedParseError: a
 * fault inside a feed keeps the items finished before it, while text without a feed root is
 * refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Feeds/FeedParser.hpp"
#include "support/FileText.hpp"
#include "support/TestDates.hpp"

namespace feed_parser_tests {

using namespace sundrelane;
using orvik::test::utcDate;

namespace {

std::string fixture(const char* name) {
  return orvik::test::readText(std::string(ORVIK_FIXTURES_DIR) + "/feeds/" + name);
}

// The guid and the date may be absent, which differs from empty: an item with no guid element
// expects std::nullopt, one with an empty element expects "". Title, link and summary have no
// absent state and fall back to "".
ParsedItem item(std::optional<std::string> guid, std::string title, std::string link, std::optional<Date> published,
                std::string summary) {
  return ParsedItem{std::move(guid), std::move(title), std::move(link), published, std::move(summary)};
}

// Declares no namespaces, so any dc: or content: element passed in has an undeclared prefix. The
// views are turned into std::string because operator+ does not join a string and a string_view
// here.
std::string rss(std::string_view items, std::string_view channelExtra = "") {
  return "<rss version=\"2.0\"><channel><title>T</title>" + std::string(channelExtra) + std::string(items) +
         "</channel></rss>";
}

std::vector<std::string> titles(const ParsedFeed& feed) {
  std::vector<std::string> out;
  for (const ParsedItem& entry : feed.items) out.push_back(entry.title);
  return out;
}

struct FixtureCase {
  const char* file;
  ParsedFeed expected;
};

}  // namespace

// The expected strings are UTF-8 whatever the fixture declares, so the windows-1252 and koi8-r
// cases also prove the conversion. Line breaks inside a summary count too: the rss1 texts keep
// their "\n".
TEST(FeedParser, ReadsFixturesToHandCheckedValues) {
  const std::vector<FixtureCase> cases = {
      {"rss2.xml",
       {"Launch Notes",
        {item("http://launch.example.org/2003/06/03.html#item573", "Star City",
              "http://launch.example.org/news/2003/06/03.html#item573", utcDate(2003, 6, 3, 9, 39, 21),
              "How do Americans get ready to work with Russians aboard the International Space Station? They take a "
              "crash course in culture, language and protocol at Russia's Star City."),
         item("http://launch.example.org/2003/05/30.html#item572", "", "", utcDate(2003, 5, 30, 11, 6, 42),
              "Sky watchers in Europe, Asia, and parts of Alaska and Canada will see a partial eclipse of the Sun on "
              "Saturday, May 31st."),
         item("http://launch.example.org/2003/05/27.html#item571", "The Engine That Does More",
              "http://launch.example.org/news/2003/05/27.html#item571", utcDate(2003, 5, 27, 8, 37, 32),
              "Before man travels to Mars, NASA hopes to design new engines that will let us fly through the Solar "
              "System more quickly.")}}},
      {"rss1.xml",
       {"Example Markup News",
        {item(std::nullopt, "Processing Inclusions with XSLT", "http://example.com/2000/08/09/xslt/xslt.html",
              utcDate(2000, 8, 9, 11),
              "Processing document inclusions with general XML tools can be\nproblematic. This article proposes a "
              "way of preserving inclusion\ninformation through SAX-based processing."),
         item(std::nullopt, "Putting RDF to Work", "http://example.com/2000/08/09/rdfdb/index.html", std::nullopt,
              "Tool and API support for the Resource Description Framework\nis slowly coming of age.")}}},
      {"atom.xml",
       {"dive into mark",
        {// Published wins over the earlier updated; the first alternate link wins; xhtml content is lost.
         item("tag:example.org,2003:3.2397", "Atom draft-07 snapshot", "http://example.org/2005/04/02/atom",
              utcDate(2003, 12, 13, 12, 29, 29), ""),
         item("tag:example.org,2003:3.2398", "Second entry", "http://example.org/2005/05/01/second",
              utcDate(2005, 5, 1, 10), "Short & sweet."),
         // rel "edit" and "Alternate" (another case) are not alternate links.
         item("tag:example.org,2003:3.2399", "Only an edit link", "", std::nullopt, "")}}},
      {"content-encoded.xml",
       {"The Daily Log",
        {item("https://blog.example.com/?p=101", "Ten tips & tricks", "https://blog.example.com/ten-tips",
              utcDate(2025, 1, 6, 10),
              "The first tip is to read the whole post.\n\n\u2022 Tip one\n\u2022 Tip two\n\nThanks for "
              "reading\u2026"),
         item(std::nullopt, "Equal lengths", "", utcDate(2025, 1, 5, 9), "abcdef")}}},
      {"podcast.xml",
       {"Garden Talk",
        {item("pod-12", "Ep. 12: Tomatoes", "https://pod.example.com/12", utcDate(2025, 10, 1, 14),
              "All about tomatoes.")}}},
      {"windows-1252.xml",
       {"Caf\u00E9 \u2013 \u201CNews\u201D",
        {item(std::nullopt, "Cr\u00E8me br\u00FBl\u00E9e \u20AC5", "", std::nullopt, "It\u2019s \u00BD price")}}},
      {"koi8-r.xml",
       {"\u041D\u043E\u0432\u043E\u0441\u0442\u0438",
        {item(std::nullopt, "\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440", "", std::nullopt,
              "\u0422\u0435\u043A\u0441\u0442")}}},
  };
  for (const FixtureCase& c : cases) {
    const std::string data = fixture(c.file);
    // Empty input makes parse throw, so an empty fixture is caught here under its file name and
    // does not show up as a parser failure.
    ASSERT_FALSE(data.empty()) << c.file;
    EXPECT_EQ(FeedParser::parse(data), c.expected) << c.file;
  }
}

TEST(FeedParser, ElementRules) {
  struct Case {
    const char* name;
    std::string document;
    std::vector<ParsedItem> items;
  };
  // The two dates differ, so the one found in the result tells which element supplied it.
  const Date jan6 = utcDate(2025, 1, 6, 10);
  const Date jan1 = utcDate(2025, 1, 1);
  // The date cases together fix one rule: pubDate replaces whatever date is there, while dc:date
  // only fills a gap. So with two pubDates the last wins, with two dc:dates the first. In
  // "lost<b>bold</b>kept" both earlier pieces are dropped and only "kept" is left. The nested item
  // case leaves the outer item unclosed, so it also depends on the parser keeping finished items
  // when the markup breaks later. The 301-character title comes back as 300 characters plus the
  // ellipsis.
  const std::vector<Case> cases = {
      {"pubDate wins over a later dc:date",
       rss("<item><pubDate>Mon, 06 Jan 2025 10:00:00 GMT</pubDate><dc:date>2025-01-01T00:00:00Z</dc:date></item>"),
       {item(std::nullopt, "", "", jan6, "")}},
      {"pubDate wins over an earlier dc:date",
       rss("<item><dc:date>2025-01-01T00:00:00Z</dc:date><pubDate>Mon, 06 Jan 2025 10:00:00 GMT</pubDate></item>"),
       {item(std::nullopt, "", "", jan6, "")}},
      {"the first of two dc:dates", rss("<item><dc:date>2025-01-01T00:00:00Z</dc:date><dc:date>2025-01-06T10:00:00Z</dc:date></item>"),
       {item(std::nullopt, "", "", jan1, "")}},
      {"the last of two pubDates", rss("<item><pubDate>2025-01-01T00:00:00Z</pubDate><pubDate>2025-01-06T10:00:00Z</pubDate></item>"),
       {item(std::nullopt, "", "", jan6, "")}},
      {"names in any letter case", rss("<ITEM><Title>A</Title><PubDate>2025-01-06T10:00:00Z</PubDate><GUID>g</GUID></ITEM>"),
       {item("g", "A", "", jan6, "")}},
      {"undeclared prefix is read as written",
       rss("<item><content:encoded>a much longer body text</content:encoded><description>short</description></item>"),
       {item(std::nullopt, "", "", std::nullopt, "a much longer body text")}},
      {"other prefixes for the same namespaces are not recognised",
       "<rss xmlns:x=\"http://purl.org/dc/elements/1.1/\" xmlns:c=\"http://purl.org/rss/1.0/modules/content/\">"
       "<channel><item><x:date>2025-01-01T00:00:00Z</x:date><c:encoded>long long long</c:encoded>"
       "<description>short</description></item></channel></rss>",
       {item(std::nullopt, "", "", std::nullopt, "short")}},
      {"empty guid is empty, not absent", rss("<item><guid></guid></item>"), {item("", "", "", std::nullopt, "")}},
      {"blank guid is trimmed to empty", rss("<item><guid>  \n </guid></item>"), {item("", "", "", std::nullopt, "")}},
      {"unreadable date leaves the item", rss("<item><title>x</title><pubDate>soon</pubDate></item>"),
       {item(std::nullopt, "x", "", std::nullopt, "")}},
      {"an item opened inside another replaces it", rss("<item><title>a</title><item><title>b</title></item>"),
       {item(std::nullopt, "b", "", std::nullopt, "")}},
      {"duplicate guids are both kept", rss("<item><guid>same</guid><title>1</title></item><item><guid>same</guid><title>2</title></item>"),
       {item("same", "1", "", std::nullopt, ""), item("same", "2", "", std::nullopt, "")}},
      {"an element's text is what follows its last nested tag", rss("<item><title>lost<b>bold</b>kept</title></item>"),
       {item(std::nullopt, "kept", "", std::nullopt, "")}},
      {"atom entries in an rss document give no atom links",
       rss("<item><link href=\"https://a.example/\">https://text.example/</link></item>"),
       {item(std::nullopt, "", "https://text.example/", std::nullopt, "")}},
      {"a 301-character title is cut", rss("<item><title>" + std::string(301, 'x') + "</title></item>"),
       {item(std::nullopt, std::string(300, 'x') + "\u2026", "", std::nullopt, "")}},
  };
  for (const Case& c : cases) {
    // Declared outside the macro because ASSERT_NO_THROW wraps its statement in a block of its
    // own, and the result is needed after it. A throw ends the whole test, so the later cases do
    // not run.
    ParsedFeed feed;
    ASSERT_NO_THROW(feed = FeedParser::parse(c.document)) << c.name;
    EXPECT_EQ(feed.items, c.items) << c.name;
  }
}

TEST(FeedParser, FeedTitles) {
  // Only a title directly under the channel or feed counts, wherever it stands; those of an image
  // or an item are passed over. The Atom title is decoded twice: XML turns "&amp;amp;" into
  // "&amp;", then type="html" turns that into "&". Feed titles are cut after 200 characters,
  // sooner than the 300 of item titles.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<rss><channel><image><title>Logo</title></image></channel></rss>", ""},
      {"<rss><channel><title>Main</title><image><title>Logo</title></image></channel></rss>", "Main"},
      {"<rss><channel><item><title>Item</title></item><title>After</title></channel></rss>", "After"},
      {"<feed xmlns=\"http://www.w3.org/2005/Atom\"><title type=\"html\">A &amp;amp; B</title></feed>", "A & B"},
      {"<rss><channel><title>" + std::string(250, 'y') + "</title></channel></rss>", std::string(200, 'y') + "\u2026"},
  };
  for (const auto& [document, title] : cases) EXPECT_EQ(FeedParser::parse(document).title, title) << document;
}

// An item counts once its end tag has been read. In each case the third item has begun but is not
// finished when the fault comes, so it is dropped even where its title was already complete, as
// with "3" in the first case.
TEST(FeedParser, KeepsWhatCameBeforeAFault) {
  // XML itself defines only five named entities and nbsp is not one of them, so using it without a
  // declaration is a fault. The bytes ff and fe cannot occur in UTF-8 at all.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"broken markup after two items",
       rss("<item><title>1</title></item><item><title>2</title></item><item><title>3</title><oops></item>")},
      {"an undeclared entity in the third item",
       rss("<item><title>1</title></item><item><title>2</title></item><item><title>a&nbsp;b</title></item>")},
      {"the document just stops",
       "<rss><channel><item><title>1</title></item><item><title>2</title></item><item><tit"},
      {"a bad byte for the declared encoding",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
           rss("<item><title>1</title></item><item><title>2</title></item><item><title>\xff\xfe</title></item>")},
  };
  for (const auto& [name, document] : cases) {
    ParsedFeed feed;
    ASSERT_NO_THROW(feed = FeedParser::parse(document)) << name;
    EXPECT_EQ(titles(feed), (std::vector<std::string>{"1", "2"})) << name;
  }
}

// Tolerance for faults begins only once a feed root has been seen. The "only items" document is
// well formed and holds a complete item, yet it is refused because its root is no feed element;
// the last case breaks before its root is reached.
TEST(FeedParser, RefusesWhatIsNoFeed) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"plain text", "Hello, this is not XML at all."},
      {"an HTML page", "<!DOCTYPE html><html><head><title>Site</title></head><body><p>Hi</p></body></html>"},
      {"only items", "<items><item><title>1</title></item></items>"},
      {"broken before the root", "<?xml version=\"1.0\"?><<rss><channel></channel></rss>"},
  };
  for (const auto& [name, document] : cases) EXPECT_THROW(FeedParser::parse(document), FeedParseError) << name;
}

TEST(FeedParser, ExpandsEntitiesTheDocumentDeclares) {
  // The DOCTYPE has to come before the root element, so it is put in front of what rss() returns.
  // The "&amp;" inside the co entity is resolved when &co; is used, which gives "Acme & Co". The
  // second item shows that parsing goes on normally after the expansions.
  const std::string document = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY nbsp \"&#160;\"><!ENTITY co \"Acme &amp; Co\">]>" +
                               rss("<item><title>a&nbsp;b by &co;</title></item><item><title>2</title></item>");
  EXPECT_EQ(titles(FeedParser::parse(document)), (std::vector<std::string>{"a b by Acme & Co", "2"}));
}

// Each document has one plain item that must survive, followed or preceded by something costly or
// external. The checks are that parse returns without throwing, that the first title is intact,
// and that no title holds expanded or outside text.
TEST(FeedParser, HostileDocumentsLoadNothingAndFinish) {
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a0 \"ha\">";
  // Each entity refers twice to the one before it, so the text doubles at every step: a1 is
  // "haha", and a30 would be 2^30 copies of "ha", about 2 GB. The document itself stays tiny.
  for (int i = 1; i <= 30; ++i)
    laughs += "<!ENTITY a" + std::to_string(i) + " \"&a" + std::to_string(i - 1) + ";&a" + std::to_string(i - 1) + ";\">";
  laughs += "]>" + rss("<item><title>1</title></item><item><title>&a30;</title></item>");

  // The file must really exist and hold the marker text; otherwise the search for "SECRET" below
  // would pass simply because there was nothing to load.
  const std::string secretFile = (std::filesystem::temp_directory_path() / "orvik-feed-parser-secret.txt").string();
  orvik::test::writeText(secretFile, "SECRET-TEXT");
  const std::string outside =
      "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY secret SYSTEM \"file://" + secretFile + "\">]>" +
      rss("<item><title>1</title></item><item><title>[&secret;]</title></item>");
  const std::string outsideDTD =
      "<?xml version=\"1.0\"?><!DOCTYPE rss SYSTEM \"file:///etc/hostname\">" + rss("<item><title>1</title></item>");

  // The complete item comes first, so it is already kept when the 100000 unclosed elements begin.
  // A parser that recursed once per level could run out of stack here.
  std::string deep = "<rss><channel><item><title>1</title></item>";
  for (int i = 0; i < 100000; ++i) deep += "<a>";

  for (const auto& [name, document] :
       std::vector<std::pair<const char*, std::string>>{{"nested entities", laughs},
                                                        {"an outside entity", outside},
                                                        {"an outside DTD", outsideDTD},
                                                        {"deep nesting", deep}}) {
    ParsedFeed feed;
    ASSERT_NO_THROW(feed = FeedParser::parse(document)) << name;
    // Has to stop the test, since indexing an empty vector on the next line is undefined.
    ASSERT_FALSE(feed.items.empty()) << name;
    EXPECT_EQ(feed.items[0].title, "1") << name;
    for (const ParsedItem& entry : feed.items) {
      // The limit lies below the 300 characters at which item titles are cut, so an entity that
      // was expanded and then shortened would still fail here.
      EXPECT_LT(entry.title.size(), 100u) << name;
      EXPECT_EQ(entry.title.find("SECRET"), std::string::npos) << name;
    }
  }
  std::filesystem::remove(secretFile);
}

}  // namespace feed_parser_tests
