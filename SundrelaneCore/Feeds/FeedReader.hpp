#pragma once

// The feed reader page's rules and words: the rows of its feed column, the keyboard steps through those
// rows and through the articles, the Add button's rule, and the sentences the page shows. Pure functions;
// any thread. Never throw but std::bad_alloc.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Feeds/FeedState.hpp"
#include "Navigation/FeedFilter.hpp"
#include "Platform/Words.hpp"

namespace sundrelane::FeedReader {

// The rows of the feed column, top to bottom: all articles, unread, read later, then, while the feeds
// section is open, one row per feed in stored order.
std::vector<FeedFilter> filters(const std::vector<Feed>& feeds, bool feedsOpen);

// The filter `delta` rows from `current` in `rows`, stopping at either end. From a filter that is not
// listed (a feed's while the section is folded) a step down gives the first row and a step up the last.
// Nothing for no rows.
std::optional<FeedFilter> moveFilter(const FeedFilter& current, const std::vector<FeedFilter>& rows, std::int64_t delta);

// The id of the article `delta` rows from `selected` in `shown`, stopping at either end; from no selection,
// or one not shown, a step down gives the first article and a step up the last. Nothing for no articles.
std::optional<std::string> moveArticle(const std::optional<std::string>& selected, const std::vector<FeedItem>& shown,
                                       std::int64_t delta);

// Whether the keyboard entering the article list should select an article: none is selected, or the one
// selected is not among `shown`.
bool selectsOnEntering(const std::optional<std::string>& selected, const std::vector<FeedItem>& shown);

// Whether the Add button may start: the typed address holds more than spaces and tabs (a line break counts
// as text here, and the app's own check refuses it).
bool canAdd(std::string_view typed);

// How many articles are kept for later, read or not.
int readLaterCount(const std::vector<FeedItem>& items);

// ---- Words ----

// The page's fixed words, by the keys its QML reads.
std::span<const Word> words();

// The title above the article list: the feed's title for a feed's list (`feedTitle`, empty for a feed no
// longer followed), else the name of the fixed list.
std::string headerTitle(const FeedFilter& filter, std::string_view feedTitle);
// "Stop following “<title>”".
std::string stopFollowing(std::string_view title);
// "Sort articles: <the order's name>".
std::string sortHelp(std::string_view orderTitle);
// The reader's line under the title: the feed's title, then " · " and the date when there is one.
std::string readerMeta(std::string_view feedTitle, std::string_view date);
// The reader's text of an article: its summary, or the hint to read it in the browser when it has none.
std::string readerText(std::string_view summary);

}  // namespace sundrelane::FeedReader
