// The feed reader's cost: refreshing 100 feeds of 200 articles each from a site on the loopback address
// (downloads one after another, each merged and the state saved once), and marking one article read in a
// reader of 10,000 or 50,000 articles, up to its sealed file being written.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>

#include <memory>
#include <string>

#include "Feeds/FeedsState.hpp"
#include "Records/SecretBox.hpp"
#include "support/TempDir.hpp"
#include "support/TestHttpServer.hpp"

using namespace orvik;
using namespace sundrelane;

namespace {

class LoopbackHost final : public FeedsHost {
 public:
  FeedFetcher feedFetcher() const override {
    return FeedFetcher([] {
      FeedFetchConfiguration configuration = FeedFetcher::standardConfiguration();
      configuration.session.trustedCertificates = test::TestHttpServer::certificateAuthority();
      return configuration;
    });
  }
  void openUrl(const std::string&) override {}
  std::vector<Workspace> sections() const override { return {}; }
  QCoro::Task<ModelChoice> libraryModel() override { co_return ModelChoice{}; }
  bool hideListFailed() const override { return false; }
  std::shared_ptr<const OutboundPrivacy> libraryPrivacy() const override { return nullptr; }
  void reviewImport(std::string, std::string, Uuid, std::string) override {}
  void reportError(std::string) override {}
};

std::string feedOf(int feed, int items) {
  std::string body = "<rss version=\"2.0\"><channel><title>Feed " + std::to_string(feed) + "</title>";
  for (int i = 0; i < items; ++i)
    body += "<item><guid>" + std::to_string(i) + "</guid><title>Article " + std::to_string(i) +
            "</title><link>https://example.org/" + std::to_string(feed) + "/" + std::to_string(i) +
            "</link><description>A short summary of the article.</description><pubDate>Mon, 28 Sep 2026 10:" +
            std::to_string(10 + i % 50) + ":00 +0000</pubDate></item>";
  return body + "</channel></rss>";
}

void waitForWrite(const FeedsState& feeds) {
  if (!feeds.lastFeedsWrite()) return;
  const QFuture<std::optional<JobError>> written = *feeds.lastFeedsWrite();
  while (!written.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BM_RefreshHundredFeeds(benchmark::State& state) {
  test::TestHttpServer server(test::TestHttpServer::Transport::tls);
  test::TempDir dir;
  LoopbackHost host;
  FeedsState feeds(nullptr);
  feeds.setHost(&host);
  feeds.open(std::make_shared<FeedStore>(dir.path(), SecretBox(SecretBox::generateKey())));
  FeedState seeded;
  for (int i = 0; i < 100; ++i) {
    const std::string path = "/feed" + std::to_string(i) + ".xml";
    server.route("GET", path, test::Response::text(feedOf(i, 200), "application/rss+xml"));
    seeded.feeds.push_back(Feed::make(server.baseURL() + path, "Feed " + std::to_string(i)));
  }
  feeds.setFeedState(seeded);
  for (auto _ : state) {
    QCoro::waitFor(feeds.refreshFeeds());
    waitForWrite(feeds);
  }
  if (feeds.feedMessage()) state.SkipWithError(feeds.feedMessage()->c_str());
}
BENCHMARK(BM_RefreshHundredFeeds)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadMarkSave(benchmark::State& state) {
  test::TempDir dir;
  FeedsState feeds(nullptr);
  feeds.open(std::make_shared<FeedStore>(dir.path(), SecretBox(SecretBox::generateKey())));
  FeedState seeded;
  const auto count = static_cast<int>(state.range(0));
  for (int f = 0; f < count / 200; ++f) {
    seeded.feeds.push_back(Feed::make("https://example.org/" + std::to_string(f), "Feed " + std::to_string(f)));
    for (int i = 0; i < 200; ++i)
      seeded.items.push_back(FeedItem::make(FeedItem::makeID(seeded.feeds.back().url, std::to_string(i), "", ""),
                                            seeded.feeds.back().id, "Article " + std::to_string(i),
                                            "https://example.org/a/" + std::to_string(i), currentDate(),
                                            "A short summary of the article."));
  }
  feeds.setFeedState(seeded);
  const std::string middle = seeded.items[seeded.items.size() / 2].id;
  bool read = true;
  for (auto _ : state) {
    feeds.setRead(middle, read);
    read = !read;
    waitForWrite(feeds);
  }
}
BENCHMARK(BM_ReadMarkSave)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace
