#include "Feeds/FeedsState.hpp"

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <unordered_set>

#include "Base/Clipboard.hpp"
#include "Base/SettingForms.hpp"
#include "Feeds/FeedOrder.hpp"
#include "Library/LinkCleaner.hpp"
#include "Platform/Dates.hpp"
#include "Platform/HttpUrl.hpp"
#include "Platform/Text.hpp"
#include "Retrieval/WikiRouter.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The form in which two feed addresses are compared: the host lower-cased and one trailing slash gone,
// so "https://Example.org/feed/" and "https://example.org/feed" name the same feed.
std::string addressKey(std::string_view url) {
  std::string key(url);
  if (const auto host = HttpUrl::host(url)) {
    std::string lower = *host;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (auto rewritten = HttpUrl::withHost(url, lower)) key = std::move(*rewritten);
  }
  if (key.ends_with('/')) key.pop_back();
  return key;
}

// Saved articles land in this folder of a section.
constexpr const char* kReadingFolder = "reading";
// How much of a text the model sees when it picks a section.
constexpr std::size_t kRoutedCharacters = 4000;

// The first article of `state` whose id is `id`, or nullptr; as const as `state` is.
template <class State>
auto* itemWithID(State& state, const std::string& id) {
  const auto found = std::find_if(state.items.begin(), state.items.end(), [&](const FeedItem& item) { return item.id == id; });
  return found == state.items.end() ? nullptr : &*found;
}

}  // namespace

FeedsState::FeedsState(QObject* parent)
    : QObject(parent),
      writer_([](const FeedsWrite& write) { write.first->save(write.second); },
              [this](const JobError& error) { setFeedMessage("Couldn’t save your feeds: " + error.sentence()); }) {
  const auto forget = [this] {
    articleCache_.clear();
    unreadCache_.reset();
  };
  connect(this, &FeedsState::feedStateChanged, this, forget);
  connect(this, &FeedsState::feedSortChanged, this, forget);
}

FeedsState::~FeedsState() { stopping_.request_stop(); }

void FeedsState::keepSortIn(AppContext context) {
  using Form = SettingForm::Raw<FeedSort>;
  constexpr std::string_view key = "feedSort";
  if (context.settings) setFeedSort(*Form::read(*context.settings, key, FeedSort::newest));
  connect(this, &FeedsState::feedSortChanged, this, [this, context = std::move(context), key] {
    if (context.settings) context.writeSetting([&](SettingsStore& settings) { Form::write(settings, key, feedSort_); });
  });
}

void FeedsState::feedsUnreadable() {
  setFeedMessage("Couldn’t read your saved feeds, so the RSS Reader starts empty. The file was left as it is.");
}

std::optional<FeedItem> FeedsState::currentFeedItem() const {
  if (!place_ || place_() != SidebarMode::rss) return std::nullopt;
  const FeedItem* item = selectedFeedItem();
  if (!item) return std::nullopt;
  return *item;
}

const FeedItem* FeedsState::selectedFeedItem() const {
  return selectedFeedItemID_ ? feedItem(*selectedFeedItemID_) : nullptr;
}

const FeedItem* FeedsState::feedItem(const std::string& id) const { return itemWithID(feedState_, id); }

// ---- Reading ----

const std::vector<FeedItem>& FeedsState::articles(const FeedFilter& filter) const {
  if (const auto cached = articleCache_.find(filter); cached != articleCache_.end()) return cached->second;
  std::vector<FeedItem> kept;
  for (const FeedItem& item : feedState_.items) {
    switch (filter.kind) {
      case FeedFilter::Case::feed:
        if (item.feedID != filter.feedID) continue;
        break;
      case FeedFilter::Case::all:
        break;
      case FeedFilter::Case::unread:
        if (item.isRead) continue;
        break;
      case FeedFilter::Case::readLater:
        if (!item.readLater) continue;
        break;
    }
    kept.push_back(item);
  }
  auto ordered = sorted(kept, feedSort_, [this](const Uuid& id) { return feedTitle(id); });
  return articleCache_.emplace(filter, std::move(ordered)).first->second;
}

std::string FeedsState::feedTitle(const Uuid& id) const {
  const auto& feeds = feedState_.feeds;
  const auto found = std::find_if(feeds.begin(), feeds.end(), [&](const Feed& feed) { return feed.id == id; });
  return found == feeds.end() ? std::string() : found->title;
}

int FeedsState::unreadCount(const std::optional<Uuid>& id) const {
  if (!unreadCache_) {
    unreadCache_.emplace();
    for (const FeedItem& item : feedState_.items)
      if (!item.isRead) ++(*unreadCache_)[item.feedID];
  }
  if (id) {
    const auto found = unreadCache_->find(*id);
    return found == unreadCache_->end() ? 0 : found->second;
  }
  int total = 0;
  for (const auto& [feed, count] : *unreadCache_) total += count;
  return total;
}

// ---- Following and refreshing ----

QCoro::Task<JobResult<ParsedFeed>> FeedsState::download(std::string url) {
  FeedFetcher fetcher = host_ ? host_->feedFetcher() : FeedFetcher();
  auto fetching = onPool([fetcher = std::move(fetcher), url = std::move(url), stop = stopping_.get_token()] {
    return fetcher.fetch(url, stop);
  });
  co_return co_await fetching;
}

QCoro::Task<> FeedsState::addFeed(std::string typed) {
  setFeedMessage(std::nullopt);
  std::string address;
  try {
    address = FeedFetcher::validate(typed);
  } catch (const FeedFetchError& error) {
    setFeedMessage(std::string(error.what()));
    co_return;
  }
  const std::string key = addressKey(address);
  if (std::any_of(feedState_.feeds.begin(), feedState_.feeds.end(),
                  [&](const Feed& feed) { return addressKey(feed.url) == key; })) {
    setFeedMessage(std::string("You already follow that feed."));
    co_return;
  }
  ++adding_;
  updateBusy();
  QPointer<FeedsState> self(this);
  JobResult<ParsedFeed> fetched = co_await download(address);
  if (!self) co_return;
  --adding_;
  if (!fetched) {
    setFeedMessage(fetched.error().sentence());
    updateBusy();
    co_return;
  }
  const ParsedFeed& parsed = fetched.value();
  Feed feed = Feed::make(address, parsed.title.empty() ? HttpUrl::host(address).value_or(address) : parsed.title);
  const Uuid id = feed.id;
  changeFeedState([&](FeedState& state) {
    state.feeds.push_back(std::move(feed));
    state.merge(parsed, id, currentDate());
  });
  setFeedFilter(FeedFilter::feed(id));
  persistFeeds();
  updateBusy();
}

QCoro::Task<> FeedsState::refreshFeeds(std::optional<Uuid> only) {
  if (refreshing_) {
    // Run after the one under way, rather than dropped; asking twice for the same thing waits once.
    if (std::find(waitingRefreshes_.begin(), waitingRefreshes_.end(), only) == waitingRefreshes_.end())
      waitingRefreshes_.push_back(only);
    co_return;
  }
  refreshing_ = true;
  updateBusy();
  QPointer<FeedsState> self(this);
  for (;;) {
    co_await refreshOnce(only);
    if (!self) co_return;
    if (waitingRefreshes_.empty()) break;
    only = waitingRefreshes_.front();
    waitingRefreshes_.erase(waitingRefreshes_.begin());
  }
  refreshing_ = false;
  updateBusy();
}

QCoro::Task<> FeedsState::refreshOnce(std::optional<Uuid> only) {
  setFeedMessage(std::nullopt);
  // The feeds as they are now: one added meanwhile waits for the next refresh, and a failure line names
  // the feed as it was called when the refresh began.
  const std::vector<Feed> feeds = feedState_.feeds;
  std::string failures;
  QPointer<FeedsState> self(this);
  for (const Feed& feed : feeds) {
    if (only && feed.id != *only) continue;
    if (!HttpUrl::isValid(feed.url)) continue;
    JobResult<ParsedFeed> fetched = co_await download(feed.url);
    if (!self) co_return;
    if (fetched) {
      // Folded into the state as it is now, so marks set during the download stay.
      changeFeedState([&](FeedState& state) { state.merge(fetched.value(), feed.id, currentDate()); });
    } else {
      if (!failures.empty()) failures += '\n';
      failures += feed.title + ": " + fetched.error().sentence();
    }
  }
  persistFeeds();
  if (!failures.empty()) setFeedMessage(std::move(failures));
}

void FeedsState::removeFeed(const Uuid& id) {
  changeFeedState([&](FeedState& state) { state.removeFeed(id); });
  if (feedFilter_ == FeedFilter::feed(id)) setFeedFilter(FeedFilter::all());
  persistFeeds();
}

void FeedsState::updateBusy() { setFeedsBusy(adding_ > 0 || refreshing_ || sorting_ > 0); }

// ---- Marks ----

void FeedsState::setRead(const std::string& id, bool read) {
  FeedItem* item = itemWithID(feedState_, id);
  if (!item || item->isRead == read) return;
  changeFeedState([&](FeedState&) { item->isRead = read; });
  persistFeeds();
}

void FeedsState::toggleReadLater(const std::string& id) {
  FeedItem* item = itemWithID(feedState_, id);
  if (!item) return;
  changeFeedState([&](FeedState&) { item->readLater = !item->readLater; });
  persistFeeds();
}

void FeedsState::markAllRead(const FeedFilter& filter) {
  std::unordered_set<std::string> ids;
  for (const FeedItem& item : articles(filter)) ids.insert(item.id);
  changeFeedState([&](FeedState& state) {
    for (FeedItem& item : state.items)
      if (ids.contains(item.id)) item.isRead = true;
  });
  persistFeeds();
}

void FeedsState::persistFeeds() {
  if (!feedStore_) {
    lastWrite_.reset();
    return;
  }
  lastWrite_ = writer_.write({feedStore_, feedState_});
}

// ---- Links ----

void FeedsState::openInDefaultBrowser(const FeedItem& item) {
  // An absolute http or https address with a host, in any letter case of the scheme: nothing else is
  // handed to the desktop.
  if (!HttpUrl::isValid(item.link)) {
    setFeedMessage(std::string("That article has no web address Orvik can open."));
    return;
  }
  if (host_) host_->openUrl(LinkCleaner::strip(item.link));
}

void FeedsState::copyCleanLink(const FeedItem& item) {
  const QUrl url(QString::fromStdString(item.link), QUrl::StrictMode);
  if (item.link.empty() || !url.isValid()) return;
  putOnClipboard(QString::fromStdString(LinkCleaner::cleanLinks(item.link)));
}

void FeedsState::copyTitle(const FeedItem& item) { putOnClipboard(QString::fromStdString(LinkCleaner::cleanLinks(item.title))); }

// ---- Saving into the Library ----

std::string FeedsState::importText(const FeedItem& item) const {
  std::string text = "Source: " + item.link + "\nFrom the feed: " + feedTitle(item.feedID);
  if (item.published) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(item.published->time_since_epoch()).count();
    const QDate day = QDateTime::fromMSecsSinceEpoch(ms).date();
    text += "\nPublished: " + QLocale().toString(day, QLocale::ShortFormat).toStdString();
  }
  return text + "\n\n" + item.summary;
}

void FeedsState::saveToLibrary(const FeedItem& item, const Uuid& section) {
  if (host_) host_->reviewImport(importText(item), item.title, section, kReadingFolder);
}

QCoro::Task<> FeedsState::saveToLibraryAuto(std::string title, std::string text) {
  if (!host_) co_return;
  const std::vector<Workspace> sections = host_->sections();
  if (sections.empty()) {
    setFeedMessage(std::string("Add a section to your Library first (the + next to Library)."));
    co_return;
  }
  if (sections.size() == 1) {
    host_->reviewImport(std::move(text), std::move(title), sections.front().id, kReadingFolder);
    co_return;
  }
  QPointer<FeedsState> self(this);
  FeedsHost::ModelChoice chosen = co_await host_->libraryModel();
  if (!self || !host_) co_return;
  if (!chosen.provider || chosen.model.empty()) {
    setFeedMessage(std::string("To sort this automatically Orvik needs a model for the Library (Settings → Library). "
                               "Open Save to a section instead."));
    co_return;
  }
  const bool local = chosen.provider->isLocal();
  if (host_->hideListFailed() && !local) {
    host_->reportError(std::string(SendRules::hideListUnreadableSentence));
    co_return;
  }
  setFeedMessage(std::nullopt);
  ++sorting_;
  updateBusy();

  std::vector<WikiScope> scopes;
  for (const Workspace& section : sections)
    scopes.push_back(WikiScope{section.id.string(), section.name, section.effectiveDescription()});
  const Date now = currentDate();
  const Conversation asked = Conversation::make(
      Uuid::random(), title, now, Sensitivity::normal,
      {ChatMessage{Role::user, title + "\n\n" + Text::prefixCharacters(text, kRoutedCharacters), {}, {}}},
      std::nullopt, std::nullopt);
  const WikiRouter router{chosen.provider, chosen.model, host_->libraryPrivacy(), PIIPolicy::redact,
                          local ? std::optional<std::string>("none") : std::nullopt, true};
  auto routing = onPool([router, asked, scopes, stop = stopping_.get_token()] { return router.route(asked, scopes, stop); });
  JobResult<RouteResult> routed = co_await routing;
  if (!self) co_return;
  --sorting_;
  updateBusy();
  if (!routed) {
    setFeedMessage("Couldn’t sort it automatically (" + routed.error().sentence() +
                   "). Save it to a section yourself instead.");
    co_return;
  }
  // The sections as they are now: one may have gone or come while the model answered.
  const std::vector<Workspace> current = host_ ? host_->sections() : std::vector<Workspace>{};
  if (current.empty()) co_return;
  const Workspace* target = &current.front();
  if (!routed.value().ids.empty()) {
    const std::string& first = routed.value().ids.front();
    const auto named = std::find_if(current.begin(), current.end(),
                                    [&](const Workspace& section) { return section.id.string() == first; });
    if (named != current.end()) target = &*named;
  }
  host_->reviewImport(std::move(text), std::move(title), target->id, kReadingFolder);
}

}  // namespace orvik
