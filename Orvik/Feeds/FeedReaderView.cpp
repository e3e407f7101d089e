/*
 * Turns the feeds state into rows and values for QML, and turns QML's keys back into calls on that
 * state. Actions change only the state or its settings; the signals connected in setModel then
 * rebuild the rows and tell QML to read again. The rows are rebuilt before the signals about them
 * go out, because some values, such as the selected row and the empty line, are read from the rows
 * and not from the state. Without a model the lists are empty, the values fall back to defaults
 * and the actions do nothing.
 */
#include "FeedReaderView.hpp"

#include <QPointer>

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "AppModel/QmlValue.hpp"
#include "Feeds/FeedReader.hpp"
#include "Platform/RawValues.hpp"
#include "Settings/HideListEditor.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

constexpr const char* kAll = "all";
constexpr const char* kUnread = "unread";
constexpr const char* kReadLater = "readLater";

// The inverse of filterOf: the key given here for a list leads back to the same list when QML
// sends it to chooseFilter.
QString keyOf(const FeedFilter& filter) {
  switch (filter.kind) {
    case FeedFilter::Case::all: return QString::fromLatin1(kAll);
    case FeedFilter::Case::unread: return QString::fromLatin1(kUnread);
    case FeedFilter::Case::readLater: return QString::fromLatin1(kReadLater);
    case FeedFilter::Case::feed: return qmlvalue::text(filter.feedID.string());
  }
  return {};
}

// The fixed words are tried before the id, so "unread" gives the unread list, a feed's id text
// gives that feed's list, and a text that is neither gives nothing. Whether a feed with that id is
// followed is not checked here.
std::optional<FeedFilter> filterOf(const QString& key) {
  if (key == QLatin1String(kAll)) return FeedFilter::all();
  if (key == QLatin1String(kUnread)) return FeedFilter::unread();
  if (key == QLatin1String(kReadLater)) return FeedFilter::readLater();
  if (const auto id = Uuid::parse(key.toStdString())) return FeedFilter::feed(*id);
  return std::nullopt;
}

// The key of a fixed list, such as "all", is no id and gives nothing, so the operations on one
// feed ignore it.
std::optional<Uuid> feedOf(const QString& key) { return Uuid::parse(key.toStdString()); }

}  // namespace

FeedReaderView::FeedReaderView(QObject* parent) : QObject(parent), feeds_(this), articles_(this), sections_(this) {}

// When follow returns false, nothing is connected, rebuilt or announced. Otherwise the signals are
// connected first and every value is then announced once, since the new state's signals report
// only later changes.
void FeedReaderView::setModel(FeedsState* object) {
  if (!model_.follow(object)) return;
  // The kept texts were made from the former model's articles; stateChanged fills the map again
  // below.
  kept_.clear();
  model_.on(&FeedsState::feedStateChanged, this, &FeedReaderView::stateChanged);
  model_.on(&FeedsState::feedFilterChanged, this, &FeedReaderView::filterChanged);
  // A new order moves only the articles, so the feed rows and the counts are left alone.
  model_.on(&FeedsState::feedSortChanged, this, [this] {
    showArticles();
    emit sortChanged();
  });
  model_.on(&FeedsState::selectedFeedItemIDChanged, this, &FeedReaderView::selectionChanged);
  model_.on(&FeedsState::feedsBusyChanged, this, &FeedReaderView::busyChanged);
  model_.on(&FeedsState::feedMessageChanged, this, &FeedReaderView::messageChanged);
  model_.on(&FeedsState::librarySectionsChanged, this, &FeedReaderView::showSections);
  // The settings are reached through the model, so this must come after follow.
  if (Preferences* settings = preferences()) {
    model_.keep(connect(settings, &Preferences::rssColumnOpenChanged, this, &FeedReaderView::columnsChanged));
    model_.keep(connect(settings, &Preferences::rssFeedsOpenChanged, this, &FeedReaderView::columnsChanged));
  }
  emit modelChanged();
  emit columnsChanged();
  emit busyChanged();
  emit messageChanged();
  emit sortChanged();
  showSections();
  stateChanged();
}

// listsChanged comes after both rebuilds because emptyLine, which it announces, counts the article
// rows.
void FeedReaderView::stateChanged() {
  showFeeds();
  showArticles();
  emit listsChanged();
  emit articleChanged();
}

// The feed rows are rebuilt too, as each carries the mark of being the chosen list. The reader
// pane is not announced here; a change of selection has its own signal.
void FeedReaderView::filterChanged() {
  showFeeds();
  showArticles();
  emit listsChanged();
}

void FeedReaderView::selectionChanged() {
  showArticles();
  emit articleChanged();
  // The row is looked up in the rows just rebuilt. A selected article outside the shown list gives
  // -1, and then there is nothing to scroll to.
  if (const int row = selectedRow(); row >= 0) emit selectionMoved(row);
}

void FeedReaderView::showFeeds() {
  std::vector<FeedRow> rows;
  if (model_) {
    const FeedFilter chosen = model_->feedFilter();
    rows.reserve(model_->feedState().feeds.size());
    for (const Feed& feed : model_->feedState().feeds)
      rows.push_back({feed.id.string(), feed.title, FeedReader::stopFollowing(feed.title), model_->unreadCount(feed.id),
                      chosen == FeedFilter::feed(feed.id)});
  }
  feeds_.show(std::move(rows));
}

// Returns the kept texts as long as the title, feed title and date they were made from still hold,
// and makes new ones otherwise. When only a read mark changes, the new row therefore gets the same
// pointer as the old one, and comparing the two rows stops at the pointers without reading the
// texts.
std::shared_ptr<const ArticleTexts> FeedReaderView::textsOf(const FeedItem& item, const std::string& feedTitle) {
  Kept& kept = kept_[item.id];
  if (!kept.texts || kept.texts->title != item.title || kept.texts->feedTitle != feedTitle || kept.published != item.published) {
    kept.texts = std::make_shared<const ArticleTexts>(ArticleTexts{
        item.id, item.title, feedTitle, item.published ? HideListEditor::abbreviatedDate(*item.published) : std::string()});
    kept.published = item.published;
  }
  return kept.texts;
}

// Builds the whole list anew from the state, marks included; only the texts are reused, through
// textsOf. Without a model it shows an empty list.
void FeedReaderView::showArticles() {
  std::vector<ArticleRow> rows;
  if (model_) {
    const std::vector<FeedItem>& shown = model_->articles(model_->feedFilter());
    const auto& selected = model_->selectedFeedItemID();
    // Feed titles by feed, looked up once per feed rather than once per article.
    std::unordered_map<Uuid, std::string> titles;
    for (const Feed& feed : model_->feedState().feeds) titles.emplace(feed.id, feed.title);
    // A named empty text lets the choice below yield a reference in both cases, so no title is
    // copied per article.
    const std::string none;
    rows.reserve(shown.size());
    for (const FeedItem& item : shown) {
      // An article whose feed is not among the followed ones stays in the list with an empty feed
      // title.
      const auto title = titles.find(item.feedID);
      rows.push_back({item.id, textsOf(item, title == titles.end() ? none : title->second), !item.isRead, item.readLater,
                      selected == item.id});
    }
    // Articles gone from every list take their texts with them.
    if (kept_.size() > model_->feedState().items.size() + rows.size()) {
      // The sweep waits until the map outgrows the stored and shown articles together: with 100
      // stored and 40 shown it runs from 141 entries on, not at every rebuild. The views point
      // into the ids of the state's items, which must stay unchanged until the erase is done. Rows
      // hold their own pointers, so texts dropped here live on while a row shows them.
      std::unordered_set<std::string_view> live;
      for (const FeedItem& item : model_->feedState().items) live.insert(item.id);
      std::erase_if(kept_, [&](const auto& entry) { return !live.contains(entry.first); });
    }
  }
  articles_.show(std::move(rows));
}

void FeedReaderView::showSections() {
  sections_.show(model_ && model_->host() ? model_->host()->sections() : std::vector<Workspace>{});
}

// ---- Values ----

bool FeedReaderView::columnOpen() const { return !preferences() || preferences()->rssColumnOpen(); }
// Emits nothing itself: columnsChanged comes from the setting's own signal. Without settings the
// call has no effect and the column reads as open.
void FeedReaderView::setColumnOpen(bool open) {
  if (Preferences* settings = preferences()) settings->setRssColumnOpen(open);
}
bool FeedReaderView::feedsOpen() const { return !preferences() || preferences()->rssFeedsOpen(); }
void FeedReaderView::setFeedsOpen(bool open) {
  if (Preferences* settings = preferences()) settings->setRssFeedsOpen(open);
}

QString FeedReaderView::filterKey() const { return model_ ? keyOf(model_->feedFilter()) : QString::fromLatin1(kAll); }
int FeedReaderView::allCount() const { return model_ ? model_->unreadCount() : 0; }
int FeedReaderView::readLaterCount() const { return model_ ? FeedReader::readLaterCount(model_->feedState().items) : 0; }
int FeedReaderView::feedCount() const { return model_ ? static_cast<int>(model_->feedState().feeds.size()) : 0; }

QString FeedReaderView::headerTitle() const {
  if (!model_) return {};
  const FeedFilter& filter = model_->feedFilter();
  // The feed's title is looked up only when a single feed is chosen; the fixed lists pass an empty
  // text.
  return qmlvalue::text(FeedReader::headerTitle(
      filter, filter.kind == FeedFilter::Case::feed ? model_->feedTitle(filter.feedID) : std::string()));
}

// Having no model counts as having no feeds, so it also gives "addFeedToStart".
QString FeedReaderView::emptyLine() const {
  if (articles_.rowCount() > 0) return {};
  return feedCount() == 0 ? QStringLiteral("addFeedToStart") : QStringLiteral("nothingHere");
}

bool FeedReaderView::busy() const { return model_ && model_->feedsBusy(); }
QString FeedReaderView::message() const {
  return model_ && model_->feedMessage() ? qmlvalue::text(*model_->feedMessage()) : QString();
}

QStringList FeedReaderView::sortTitles() const {
  QStringList titles;
  for (const FeedSort order : allCases<FeedSort>()) titles.append(qmlvalue::text(title(order)));
  return titles;
}

// The index counts through allCases, as sortTitles and setSortIndex do, so the three must keep
// using the same sequence.
int FeedReaderView::sortIndex() const {
  const auto orders = allCases<FeedSort>();
  const FeedSort current = model_ ? model_->feedSort() : FeedSort::newest;
  for (std::size_t i = 0; i < orders.size(); ++i)
    if (orders[i] == current) return static_cast<int>(i);
  return 0;
}

// An index outside the orders, such as -1 for no choice, leaves the order as it is.
void FeedReaderView::setSortIndex(int index) {
  const auto orders = allCases<FeedSort>();
  if (!model_ || index < 0 || static_cast<std::size_t>(index) >= orders.size()) return;
  model_->setFeedSort(orders[static_cast<std::size_t>(index)]);
}

QString FeedReaderView::sortHelp() const {
  return qmlvalue::text(FeedReader::sortHelp(title(model_ ? model_->feedSort() : FeedSort::newest)));
}

// The pointer belongs to the model, so each getter asks for it again and none keeps it.
const FeedItem* FeedReaderView::article() const { return model_ ? model_->selectedFeedItem() : nullptr; }
bool FeedReaderView::hasArticle() const { return article() != nullptr; }
QString FeedReaderView::articleKey() const {
  const FeedItem* item = article();
  return item ? qmlvalue::text(item->id) : QString();
}
QString FeedReaderView::articleTitle() const {
  const FeedItem* item = article();
  return item ? qmlvalue::text(item->title) : QString();
}
QString FeedReaderView::articleMeta() const {
  const FeedItem* item = article();
  if (item == nullptr) return {};
  // An article in hand means there is a model, so model_ needs no check here.
  return qmlvalue::text(FeedReader::readerMeta(model_->feedTitle(item->feedID),
                                               item->published ? HideListEditor::longDate(*item->published) : std::string()));
}
QString FeedReaderView::articleText() const {
  const FeedItem* item = article();
  return item ? qmlvalue::text(FeedReader::readerText(item->summary)) : QString();
}
bool FeedReaderView::articleRead() const {
  const FeedItem* item = article();
  return item && item->isRead;
}
bool FeedReaderView::articleReadLater() const {
  const FeedItem* item = article();
  return item && item->readLater;
}

// ---- The feed column ----

void FeedReaderView::chooseFilter(const QString& key) {
  if (!model_) return;
  if (const auto filter = filterOf(key)) model_->setFeedFilter(*filter);
}

void FeedReaderView::moveFilter(int delta) {
  if (!model_) return;
  // Whether the feeds section is open goes into the rows, so that the steps follow what the column
  // shows.
  const auto rows = FeedReader::filters(model_->feedState().feeds, feedsOpen());
  if (const auto next = FeedReader::moveFilter(model_->feedFilter(), rows, delta)) model_->setFeedFilter(*next);
}

void FeedReaderView::enterArticles() {
  if (model_ && FeedReader::selectsOnEntering(model_->selectedFeedItemID(), model_->articles(model_->feedFilter())))
    moveArticle(1);
}

bool FeedReaderView::canAdd(const QString& typed) const { return !busy() && FeedReader::canAdd(typed.toStdString()); }

void FeedReaderView::add(const QString& typed) {
  // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
  // handle.
  if (model_) adding(typed.toStdString());
}

// Needs a model when called. The address is taken by value because the coroutine outlives the
// call, and a reference to the caller's text would dangle after the first wait.
QCoro::Task<> FeedReaderView::adding(std::string typed) {
  QPointer<FeedReaderView> self(this);
  QPointer<FeedsState> model(model_.get());
  QCoro::Task<> following = model->addFeed(std::move(typed));
  co_await following;
  // Either object may be destroyed during the wait, hence the guarded pointers. The message is
  // then read from the model that was asked, even if the view follows another by now.
  if (!self || !model) co_return;
  // A message means there was something to say about the address, so it stays in the field.
  if (!model->feedMessage()) emit addressTaken();
}

void FeedReaderView::refreshFeed(const QString& key) {
  if (!model_) return;
  if (const auto id = feedOf(key)) model_->refreshFeeds(*id);
}

void FeedReaderView::stopFollowing(const QString& key) {
  if (!model_) return;
  if (const auto id = feedOf(key)) model_->removeFeed(*id);
}

// Reads the marks set by showFeeds, so the answer is that of the last rebuild.
int FeedReaderView::chosenFeedRow() const {
  const auto& rows = feeds_.rows();
  const auto found = std::find_if(rows.begin(), rows.end(), [](const FeedRow& row) { return row.chosen; });
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

// ---- The article list ----

void FeedReaderView::select(const QString& key) {
  if (!model_) return;
  const std::string id = key.toStdString();
  model_->setSelectedFeedItemID(id);
  model_->setRead(id, true);
}

void FeedReaderView::moveArticle(int delta) {
  if (!model_) return;
  // The step is taken in the shown list's order. When it yields no article, neither the selection
  // nor a read mark changes.
  const auto next = FeedReader::moveArticle(model_->selectedFeedItemID(), model_->articles(model_->feedFilter()), delta);
  if (!next) return;
  model_->setSelectedFeedItemID(*next);
  model_->setRead(*next, true);
}

void FeedReaderView::refreshAll() {
  if (model_) model_->refreshFeeds();
}

void FeedReaderView::markShownRead() {
  // Passing the chosen list limits the marking to it: with one feed chosen, the other feeds are
  // not asked for.
  if (model_) model_->markAllRead(model_->feedFilter());
}

void FeedReaderView::closeMessage() {
  if (model_) model_->setFeedMessage(std::nullopt);
}

int FeedReaderView::selectedRow() const {
  const auto& rows = articles_.rows();
  const auto found = std::find_if(rows.begin(), rows.end(), [](const ArticleRow& row) { return row.selected; });
  return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

// ---- One article's operations ----

const FeedItem* FeedReaderView::item(const QString& key) const { return model_ ? model_->feedItem(key.toStdString()) : nullptr; }

void FeedReaderView::toggleRead(const QString& key) {
  // item returns null both for an unknown key and without a model, so a found article is enough to
  // use model_ here and in the operations below.
  if (const FeedItem* found = item(key)) model_->setRead(found->id, !found->isRead);
}

void FeedReaderView::toggleReadLater(const QString& key) {
  if (item(key)) model_->toggleReadLater(key.toStdString());
}

void FeedReaderView::saveAuto(const QString& key) {
  const FeedItem* found = item(key);
  if (!found) return;
  // Works on a copy, so the title and text to save do not depend on what the change of selection
  // does to the item behind the pointer.
  const FeedItem article = *found;
  model_->setSelectedFeedItemID(article.id);
  model_->saveToLibraryAuto(article.title, model_->importText(article));
}

void FeedReaderView::saveTo(const QString& key, const QString& sectionKey) {
  const FeedItem* found = item(key);
  const auto section = Uuid::parse(sectionKey.toStdString());
  // Both keys must resolve; an unknown article or a section key that is no id saves nothing.
  // Unlike saveAuto, this leaves the selection alone.
  if (found && section) model_->saveToLibrary(*found, *section);
}

void FeedReaderView::openInBrowser(const QString& key) {
  if (const FeedItem* found = item(key)) model_->openInDefaultBrowser(*found);
}

void FeedReaderView::copyLink(const QString& key) {
  if (const FeedItem* found = item(key)) model_->copyCleanLink(*found);
}

void FeedReaderView::copyTitle(const QString& key) {
  if (const FeedItem* found = item(key)) model_->copyTitle(*found);
}

}  // namespace orvik
