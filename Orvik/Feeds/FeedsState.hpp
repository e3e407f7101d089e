#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Base/AppContext.hpp"
#include "Base/BackgroundJob.hpp"
#include "Base/Preferences.hpp"
#include "Base/SnapshotWriter.hpp"
#include "Base/StateSingleton.hpp"
#include "Base/StateValue.hpp"
#include "Feeds/FeedState.hpp"
#include "Feeds/FeedStore.hpp"
#include "Feeds/FeedsHost.hpp"
#include "Navigation/FeedFilter.hpp"
#include "Navigation/FeedSort.hpp"
#include "Navigation/Places.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The table of the feed reader's values: X(Type, name, Name, initial value, Publish rule).
#define ORVIK_FEEDS_VALUES(X)                                                              \
  X(sundrelane::FeedState, feedState, FeedState, {}, ifChanged)                            \
  X(std::shared_ptr<sundrelane::FeedStore>, feedStore, FeedStore, {}, always)              \
  X(std::optional<std::string>, feedMessage, FeedMessage, {}, ifChanged)                   \
  X(std::optional<std::string>, selectedFeedItemID, SelectedFeedItemID, {}, ifChanged)            \
  X(sundrelane::FeedFilter, feedFilter, FeedFilter, {}, ifChanged)                         \
  X(sundrelane::FeedSort, feedSort, FeedSort, sundrelane::FeedSort::newest, ifChanged)     \
  X(bool, feedsBusy, FeedsBusy, false, ifChanged)

// The feed reader: the followed feeds and their articles, the sealed file they are kept in, the reader's
// notice line and the article selected. Made once by the App, which hands it the store start-up opens and
// what was read from it, and tells it which page shows. Main thread only.
class FeedsState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  explicit FeedsState(QObject* parent);
  ~FeedsState() override;

  ORVIK_STATE_SINGLETON(FeedsState, "orvikFeedsState")

  ORVIK_FEEDS_VALUES(ORVIK_STATE_VALUE)

 public:
  // The page the sidebar shows; without one the reader is never shown.
  void setPlace(std::function<sundrelane::SidebarMode()> place) { place_ = std::move(place); }
  // The network and the desktop; until one is given nothing is downloaded or opened.
  void setHost(FeedsHost* host) noexcept { host_ = host; }
  FeedsHost* host() const noexcept { return host_; }
  // Reads the article order from the settings file under "feedSort" (newest first when it holds none or a
  // value no order has), and from then on stores every change of it there.
  void keepSortIn(AppContext context);

  // ---- Start-up ----

  // Takes the feeds' store, and then what it held; a file that could not be read leaves the reader empty
  // and says so in feedMessage (the store sets the file aside when it next saves).
  void open(std::shared_ptr<sundrelane::FeedStore> store) { setFeedStore(std::move(store)); }
  void feedsRead(sundrelane::FeedState state) { setFeedState(std::move(state)); }
  void feedsUnreadable();

  // On the reader page, the first article of feedState whose id is selectedFeedItemID; nothing on any
  // other page, with no article selected, or when no article has that id.
  std::optional<sundrelane::FeedItem> currentFeedItem() const;
  // The same on any page; valid until the next change of feedState.
  const sundrelane::FeedItem* selectedFeedItem() const;
  // The first article whose id is `id`, or nullptr; valid until the next change of feedState.
  const sundrelane::FeedItem* feedItem(const std::string& id) const;

  // The user's settings, where the reader page keeps whether its columns are open; none until the App
  // gives them.
  Preferences* preferences() const noexcept { return preferences_; }
  void setPreferences(Preferences* preferences) noexcept { preferences_ = preferences; }
  // The Library's sections changed (the host's sections() has the new ones).
  Q_SIGNAL void librarySectionsChanged();

  // ---- Reading ----

  // The articles `filter` lists, in the order of feedSort; worked out once per change of the state or
  // the order, not per call, so the list is valid until the next such change.
  const std::vector<sundrelane::FeedItem>& articles(const sundrelane::FeedFilter& filter) const;
  // The title of feed `id`; empty when no feed has that id (the address never stands in).
  std::string feedTitle(const sundrelane::Uuid& id) const;
  // The unread articles of feed `id`, or of every feed without one; read-later articles count too.
  int unreadCount(const std::optional<sundrelane::Uuid>& id = std::nullopt) const;

  // ---- Following and refreshing ----

  // Follows the feed at the address the user typed: refused in feedMessage when it is no https address,
  // is followed already (the host's letter case and a trailing slash aside) or cannot be had. A feed
  // without a title of its own is named after its host. The new feed becomes the shown list.
  QCoro::Task<> addFeed(std::string typed);
  // Downloads feed `only`, or every feed without one, one after another, and folds in what came; each
  // feed that failed gives one line "<title>: <why>" of feedMessage. Asked while a refresh runs, it runs
  // after that one (an identical request waiting already is not repeated); the returned task then ends
  // at once.
  QCoro::Task<> refreshFeeds(std::optional<sundrelane::Uuid> only = std::nullopt);
  // Stops following feed `id` and drops its articles; its list, if shown, gives way to all articles.
  void removeFeed(const sundrelane::Uuid& id);

  // ---- Marks ----

  // Sets the read mark of article `id`; nothing happens (and nothing is saved) when it has it already or
  // no article has that id.
  void setRead(const std::string& id, bool read);
  void toggleReadLater(const std::string& id);
  // Marks read every article `filter` lists now, and saves even when it lists none.
  void markAllRead(const sundrelane::FeedFilter& filter);

  // ---- Links ----

  // Opens the article's link without its tracking parameters in the default browser; only http and https
  // links open, any other is refused in feedMessage.
  void openInDefaultBrowser(const sundrelane::FeedItem& item);
  // Puts the article's link, tracking parameters removed, on the clipboard; a link that is no address at
  // all leaves the clipboard as it was.
  void copyCleanLink(const sundrelane::FeedItem& item);
  // Puts the article's title on the clipboard, with the tracking parameters of every web link in it removed.
  void copyTitle(const sundrelane::FeedItem& item);

  // ---- Saving into the Library ----

  // The article as one text: the lines "Source: <link>", "From the feed: <feed title>" and, when dated,
  // "Published: <date>", a blank line, then its summary.
  std::string importText(const sundrelane::FeedItem& item) const;
  // Opens the Library's review of the article as pages of the folder "reading" of section `section`.
  void saveToLibrary(const sundrelane::FeedItem& item, const sundrelane::Uuid& section);
  // The same for `text` titled `title`, into the one section there is, or the one the Library's model
  // picks among several (from the title and the text's first characters, personal details redacted);
  // the first section when it names none that exists. Why it cannot goes to feedMessage, or for the hide
  // list to the app's error line.
  QCoro::Task<> saveToLibraryAuto(std::string title, std::string text);

  // The outcome of the last save handed to the store; nothing before the first, or without a store.
  const std::optional<QFuture<std::optional<JobError>>>& lastFeedsWrite() const noexcept { return lastWrite_; }

 private:
  using FeedsWrite = std::pair<std::shared_ptr<sundrelane::FeedStore>, sundrelane::FeedState>;

  // Changes feedState in place (no copy of every article for one flag) and tells of the change.
  template <class Change>
  void changeFeedState(Change&& change) {
    change(feedState_);
    Q_EMIT feedStateChanged();
  }
  // Hands a copy of the state to the store's one writer; a failed write says so in feedMessage.
  void persistFeeds();
  // One download of `url` on the thread pool, stopped when this state goes.
  QCoro::Task<JobResult<sundrelane::ParsedFeed>> download(std::string url);
  // One pass of a refresh.
  QCoro::Task<> refreshOnce(std::optional<sundrelane::Uuid> only);
  // feedsBusy: while a feed is being added, a refresh runs or a Library section is being chosen.
  void updateBusy();

  std::function<sundrelane::SidebarMode()> place_;
  FeedsHost* host_ = nullptr;
  Preferences* preferences_ = nullptr;
  std::stop_source stopping_;  // stops the downloads under way when this state goes
  int adding_ = 0;
  int sorting_ = 0;  // Library sections being chosen
  bool refreshing_ = false;
  std::vector<std::optional<sundrelane::Uuid>> waitingRefreshes_;
  SnapshotWriter<FeedsWrite> writer_;
  std::optional<QFuture<std::optional<JobError>>> lastWrite_;
  mutable std::unordered_map<sundrelane::FeedFilter, std::vector<sundrelane::FeedItem>> articleCache_;
  mutable std::optional<std::unordered_map<sundrelane::Uuid, int>> unreadCache_;
};

}  // namespace orvik
