#pragma once

#include <exception>
#include <string_view>

#include "Feeds/ParsedFeed.hpp"

namespace sundrelane {

// A document that holds no feed: no rss, rdf:RDF, channel or Atom feed element was read. The fetcher says
// so in its own sentence.
class FeedParseError : public std::exception {
 public:
  enum class Case { notAFeed };

  Case kind() const noexcept { return Case::notAFeed; }
  const char* what() const noexcept override { return "the document is not an RSS or Atom feed"; }
  bool operator==(const FeedParseError&) const noexcept { return true; }
};

// Reads RSS 0.9x, 1.0 and 2.0 and Atom documents with one set of rules.
namespace FeedParser {

// The feed in `data` (raw bytes; the encoding comes from the document): its title and its items in document
// order, titles and summaries as plain text (limits 200, 300 and 4000 characters), links trimmed, dates read
// by FeedDates. Elements are known by their names as written, prefix included ("dc:date",
// "content:encoded"), in any letter case. A summary is the item's content when that is longer than its
// description or summary. Markup sent as nested elements (Atom xhtml content, say) is not kept: an element's
// text is what follows its last nested tag.
//
// Nothing is fetched: outside entities and DTDs are never loaded (a reference to an outside entity gives no
// text). Entities the document declares inside itself are expanded within libxml2's limits on expansion;
// a document that passes them ends there as at any other fault. Malformed XML keeps what came before the
// fault: the items completed by then are returned. Throws FeedParseError when no feed element came before
// the end or the fault. Any thread; nothing is kept between calls.
ParsedFeed parse(std::string_view data);

}  // namespace FeedParser

}  // namespace sundrelane
