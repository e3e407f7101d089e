// The feed reader's core: plain text from 2 MB of HTML, as articles hold it and shaped to make pattern
// searches walk the text again and again; reading a 2 MB feed document; sorting 10,000 articles each way.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "BenchText.hpp"
#include "Feeds/FeedOrder.hpp"
#include "Feeds/FeedParser.hpp"
#include "Feeds/PlainText.hpp"

namespace {

using namespace sundrelane;

constexpr std::size_t kTwoMegabytes = 2'000'000;

// Appends whole copies, so the result can pass `size` by up to one piece less a byte; the reserve
// leaves room for that. The 11 characters of "&#123456789" go in 181,819 times and give 2,000,009
// bytes. An empty piece would never end the loop.
std::string repeatedTo(std::string_view piece, std::size_t size) {
  std::string out;
  out.reserve(size + piece.size());
  while (out.size() < size) out += piece;
  return out;
}

std::string articleHTML() {
  // The fixed seed starts the generator alike in each run, so timings from different runs can be
  // compared.
  std::mt19937 random(7);
  std::string piece;
  // Only these twenty sections are generated; the block they form is then repeated until the size
  // is reached.
  for (int i = 0; i < 20; ++i) {
    piece += "<h2 class=\"title\">" + bench_text::sentence(random, 40) + "</h2>\n";
    piece += "<p>" + bench_text::sentence(random, 300) + " <a href=\"https://example.com/" + std::to_string(i) +
             "\">read&nbsp;more</a> &ldquo;quoted&rdquo; &amp; &#8217;s &#x2014;</p>\n";
    piece += "<ul><li>" + bench_text::sentence(random, 30) + "</li><li>" + bench_text::sentence(random, 30) +
             "</li></ul>\n<br/><img src=\"x.png\" alt=\"\">\n";
    piece += "<script>window.track && track(" + std::to_string(i) + ");</script><!-- ad slot -->\n";
  }
  return repeatedTo(piece, kTwoMegabytes);
}

// Each shape once made a search start over at every opener: openers without closers on one long line.
std::string adversarialHTML(int shape) {
  switch (shape) {
    // The one shape with a closer: 250,000 openers come before the single end tag in the last
    // bytes, so a search from any of them has to cross the rest of the text.
    case 0: return repeatedTo("<script>", kTwoMegabytes) + "\n</script>";
    case 1: return repeatedTo("<!--", kTwoMegabytes);
    case 2: return repeatedTo("<", kTwoMegabytes);
    case 3: return repeatedTo("<li", kTwoMegabytes);
    case 4: return repeatedTo("&#123456789", kTwoMegabytes);
    // Takes shape 5, and any number without a case of its own.
    default: return repeatedTo("<br      ", kTwoMegabytes);
  }
}

void BM_FromHTMLArticles(benchmark::State& state) {
  const std::string html = articleHTML();
  for (auto _ : state) benchmark::DoNotOptimize(PlainText::fromHTML(html, PlainText::summaryLimit));
  // Counts the whole input for each iteration, however short the returned text is, so the rate is
  // per byte of HTML given.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_FromHTMLArticles)->Unit(benchmark::kMillisecond);

void BM_FromHTMLAdversarial(benchmark::State& state) {
  const std::string html = adversarialHTML(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PlainText::fromHTML(html, PlainText::summaryLimit));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
// Both ends are included, giving shapes 0 to 5; a new shape needs its case above and a higher end
// here.
BENCHMARK(BM_FromHTMLAdversarial)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

std::string twoMegabyteFeed() {
  std::mt19937 random(11);
  std::string feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
                     "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\" "
                     "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>Bench &amp; Co</title>\n";
  // The size is checked before each item, so the last one carries the feed past 2 MB and no item
  // is cut off. The counter keeps links and guids distinct, while the date is the same throughout.
  for (int i = 0; feed.size() < kTwoMegabytes; ++i) {
    // CDATA lets the article's tags stand unescaped: an XML reader takes them as text, not as
    // elements of the feed.
    feed += "<item><title>" + bench_text::sentence(random, 60) + "</title><link>https://example.com/post/" +
            std::to_string(i) + "</link><guid isPermaLink=\"false\">post-" + std::to_string(i) +
            "</guid><pubDate>Mon, 06 Jan 2025 10:00:00 +0000</pubDate><dc:creator>Sam</dc:creator>"
            "<description>" + bench_text::sentence(random, 200) + "</description><content:encoded><![CDATA[<p>" +
            bench_text::sentence(random, 1500) + "</p><ul><li>one</li><li>two</li></ul>]]></content:encoded></item>\n";
  }
  return feed + "</channel></rss>\n";
}

void BM_ParseFeed(benchmark::State& state) {
  const std::string feed = twoMegabyteFeed();
  for (auto _ : state) benchmark::DoNotOptimize(FeedParser::parse(feed));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * feed.size()));
}
BENCHMARK(BM_ParseFeed)->Unit(benchmark::kMillisecond);

void BM_SortArticles(benchmark::State& state) {
  std::mt19937 random(3);
  std::vector<Uuid> feeds;
  // These ids are not drawn from the seeded generator, so the seed does not fix them or the titles
  // made from them below.
  for (int i = 0; i < 20; ++i) feeds.push_back(Uuid::random());
  std::vector<FeedItem> items;
  std::uniform_int_distribution<int> day(0, 400), feed(0, 19), coin(0, 9);
  for (int i = 0; i < 10'000; ++i) {
    std::optional<Date> published;
    // A draw of 0 out of 0 to 9 leaves about one article in ten without a date. The other 9,000 or
    // so share 401 possible days, about 22 to a day, so sorting by date meets many ties.
    if (coin(random) != 0) published = Date(std::chrono::hours(24 * (20'000 + day(random))));
    FeedItem item = FeedItem::make(std::to_string(i), feeds[static_cast<std::size_t>(feed(random))],
                                   bench_text::sentence(random, 40), "", published, "");
    // A fresh draw, independent of the one for the date, marks about half of the articles read.
    item.isRead = coin(random) < 5;
    items.push_back(std::move(item));
  }
  // The argument is used directly as the enumerator's value, so the registered range 0 to 4 must
  // keep matching the values of FeedSort.
  const auto order = static_cast<FeedSort>(state.range(0));
  // Builds a new string at each call, a cost that falls within the timed sort whenever the order
  // asks for titles.
  const auto title = [](const Uuid& id) { return "Feed " + id.string().substr(0, 4); };
  for (auto _ : state) benchmark::DoNotOptimize(sorted(items, order, title));
  state.SetLabel(std::string(rawValue(order)));
}
BENCHMARK(BM_SortArticles)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
