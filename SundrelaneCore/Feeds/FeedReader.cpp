/*
 * Computes the rows of the feed column, the target of a keyboard step through rows or articles,
 * and the text the page shows, using nothing but the arguments and constants. Both step functions
 * pass a list and the current value to ListNavigation::step and get back a value, not an index. No
 * selection is remembered here, so the caller hands in the current one each time. Fixed words sit
 * in one table, while sentences that depend on a title or date are put together by the functions
 * at the end.
 */
#include "Feeds/FeedReader.hpp"

#include <algorithm>

#include "Library/ListNavigation.hpp"

namespace sundrelane::FeedReader {

namespace {

// Pairs of key and text. The texts of "allArticles", "unread" and "readLater" are written out
// again in headerTitle, so a change of wording has to be made in both places.
constexpr Word kWords[] = {
    {"allArticles", "All articles"},
    {"unread", "Unread"},
    {"readLater", "Read later"},
    {"feeds", "Feeds"},
    {"noFeeds", "No feeds yet. Paste a feed address below."},
    {"feedAddress", "Feed address"},
    {"add", "Add"},
    {"privacyNotice",
     "Adding or refreshing a feed contacts that website, which can see your internet address. Nothing is fetched "
     "unless you ask."},
    {"refreshFeed", "Refresh this feed"},
    {"hideColumn", "Hide the feeds column"},
    {"showColumn", "Show the feeds column"},
    {"sortBy", "Sort by"},
    {"refreshAll", "Refresh all feeds"},
    {"markShownRead", "Mark these as read"},
    {"addFeedToStart", "Add a feed to start reading."},
    {"nothingHere", "Nothing here."},
    {"closeMessage", "Close"},
    {"markAsRead", "Mark as read"},
    {"markAsUnread", "Mark as unread"},
    {"removeReadLater", "Remove from Read later"},
    {"saveAuto", "Save to Library (Orvik picks the section)"},
    {"saveToSection", "Save to a section"},
    {"openInBrowser", "Open in browser"},
    {"copyLink", "Copy link (tracking removed)"},
    {"copyTitle", "Copy title"},
    {"saveToLibrary", "Save to Library"},
    {"saveHelp", "Save to Library: Orvik picks the section. Use the arrow to choose one yourself."},
    {"chooseSection", "Or put it in a section yourself:"},
    {"chooseSectionName", "Choose a section"},
    {"markRead", "Mark read"},
    {"markUnread", "Mark unread"},
    {"plainNote", "Shown as plain text. Pictures, scripts and links inside the article are not loaded."},
    {"rssReader", "RSS Reader"},
    {"pickArticle", "Pick an article to read it here."},
    {"feedListName", "Feeds and lists"},
    {"articleListName", "Articles"},
};

}  // namespace

// With two feeds this gives five rows while the section is open and three while it is folded.
std::vector<FeedFilter> filters(const std::vector<Feed>& feeds, bool feedsOpen) {
  std::vector<FeedFilter> rows{FeedFilter::all(), FeedFilter::unread(), FeedFilter::readLater()};
  if (feedsOpen) {
    rows.reserve(rows.size() + feeds.size());
    for (const Feed& feed : feeds) rows.push_back(FeedFilter::feed(feed.id));
  }
  return rows;
}

std::optional<FeedFilter> moveFilter(const FeedFilter& current, const std::vector<FeedFilter>& rows, std::int64_t delta) {
  return ListNavigation::step(std::optional<FeedFilter>(current), rows, delta);
}

// The ids are copied into a list of their own, in the order shown, because the step compares
// values of the same type as `selected`.
std::optional<std::string> moveArticle(const std::optional<std::string>& selected, const std::vector<FeedItem>& shown,
                                       std::int64_t delta) {
  std::vector<std::string> ids;
  ids.reserve(shown.size());
  for (const FeedItem& item : shown) ids.push_back(item.id);
  return ListNavigation::step(selected, ids, delta);
}

bool selectsOnEntering(const std::optional<std::string>& selected, const std::vector<FeedItem>& shown) {
  // The emptiness test comes first so that `*selected` is read only when there is a value. An
  // empty `shown` also gives true, and moveArticle then has nothing to return.
  return !selected ||
         std::none_of(shown.begin(), shown.end(), [&](const FeedItem& item) { return item.id == *selected; });
}

// An empty text finds no character and gives false, as does " \t".
bool canAdd(std::string_view typed) { return typed.find_first_not_of(" \t") != std::string_view::npos; }

int readLaterCount(const std::vector<FeedItem>& items) {
  return static_cast<int>(std::count_if(items.begin(), items.end(), [](const FeedItem& item) { return item.readLater; }));
}

std::span<const Word> words() { return kWords; }

std::string headerTitle(const FeedFilter& filter, std::string_view feedTitle) {
  switch (filter.kind) {
    case FeedFilter::Case::feed: return std::string(feedTitle);
    case FeedFilter::Case::all: return "All articles";
    case FeedFilter::Case::unread: return "Unread";
    case FeedFilter::Case::readLater: return "Read later";
  }
  // Reached only if `kind` holds a value outside the four cases.
  return {};
}

std::string stopFollowing(std::string_view title) { return "Stop following \u201C" + std::string(title) + "\u201D"; }

std::string sortHelp(std::string_view orderTitle) { return "Sort articles: " + std::string(orderTitle); }

std::string readerMeta(std::string_view feedTitle, std::string_view date) {
  std::string line(feedTitle);
  // The separator is added together with the date, so a line without a date does not end in a
  // dangling dot.
  if (!date.empty()) line += " \u00B7 " + std::string(date);
  return line;
}

std::string readerText(std::string_view summary) {
  if (!summary.empty()) return std::string(summary);
  // The quoted words match the "openInBrowser" entry of kWords and must change with it.
  return "This feed gave only a title. Use \u201COpen in browser\u201D to read the whole article.";
}

}  // namespace sundrelane::FeedReader
