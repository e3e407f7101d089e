#include "Feeds/FeedParser.hpp"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "Feeds/FeedDates.hpp"
#include "Feeds/PlainText.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::FeedParser {

namespace {

constexpr std::size_t feedTitleLimit = 200;
constexpr std::size_t itemTitleLimit = 300;

// One item while it is read: raw element texts, nothing cleaned.
struct Draft {
  std::optional<std::string> guid;
  std::string title;
  std::string link;
  std::string date;
  std::string summary;
  std::string content;
};

// Receives the XML parser's events for one document.
struct Delegate {
  bool sawFeed = false;
  std::string feedTitle;
  std::vector<Draft> items;
  std::vector<std::string> stack;  // names of the open elements, lower-cased
  std::string text;                // character data since the last start or end tag
  std::optional<Draft> current;
  bool isAtom = false;
  std::exception_ptr failure;  // an exception (out of memory) kept from crossing the C library
  xmlParserCtxtPtr parser = nullptr;
};

std::string_view view(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// The element's name as written ("dc:date"), lower-cased.
std::string loweredName(const xmlChar* localName, const xmlChar* prefix) {
  std::string name;
  if (prefix) {
    name = view(prefix);
    name += ':';
  }
  name += view(localName);
  const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) return Text::lowercased(name);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

// The value of the attribute written `name` with no prefix; attributes come as five pointers each: local
// name, prefix, namespace, value start and value end.
std::optional<std::string> attribute(int count, const xmlChar** attributes, std::string_view name) {
  for (int i = 0; i < count; ++i) {
    const xmlChar** entry = attributes + 5 * i;
    if (entry[1] == nullptr && view(entry[0]) == name)
      return std::string(reinterpret_cast<const char*>(entry[3]), static_cast<std::size_t>(entry[4] - entry[3]));
  }
  return std::nullopt;
}

void startElement(Delegate& d, std::string name, int attributeCount, const xmlChar** attributes) {
  d.stack.push_back(name);
  d.text.clear();
  if (name == "rss" || name == "rdf:rdf" || name == "channel") d.sawFeed = true;
  if (name == "feed") d.sawFeed = d.isAtom = true;
  if (name == "item" || name == "entry") d.current = Draft{};
  if (name == "link" && d.current && d.isAtom) {
    // An Atom link gives its address in an attribute; the first alternate one of an entry wins.
    if (attribute(attributeCount, attributes, "rel").value_or("alternate") != "alternate") return;
    const auto href = attribute(attributeCount, attributes, "href");
    if (href && d.current->link.empty()) d.current->link = *href;
  }
}

void endElement(Delegate& d, const std::string& name) {
  if (name == "item" || name == "entry") {
    if (d.current) {
      d.items.push_back(std::move(*d.current));
      d.current.reset();
    }
  } else if (d.current) {
    Draft& item = *d.current;
    if (name == "title") item.title = d.text;
    else if (name == "link") { if (!d.isAtom) item.link = d.text; }
    else if (name == "guid" || name == "id") item.guid = Text::trimWhitespaceAndNewlines(d.text);
    else if (name == "pubdate" || name == "published") item.date = d.text;
    else if (name == "updated" || name == "dc:date") { if (item.date.empty()) item.date = d.text; }
    else if (name == "description" || name == "summary") item.summary = d.text;
    else if (name == "content:encoded" || name == "content") item.content = d.text;
  } else if (name == "title" && d.feedTitle.empty() && d.stack.size() <= 3) {
    // The title directly inside a channel or an Atom feed; not one nested deeper, like a channel image's.
    d.feedTitle = d.text;
  }
  if (!d.stack.empty()) d.stack.pop_back();
  d.text.clear();
}

// The C library's callbacks get the delegate (also while an entity's text is read, in a parser of its own);
// each runs the delegate and stops the parser on an exception.
template <typename Body>
void guarded(void* context, Body&& body) {
  auto& d = *static_cast<Delegate*>(context);
  if (d.failure) return;
  try {
    body(d);
  } catch (...) {
    d.failure = std::current_exception();
    xmlStopParser(d.parser);
  }
}

// Entities the document declares are kept by libxml2's own handlers, which work on the parser itself, so
// that their text reaches the handlers above within libxml2's limits on expansion. Outside entities are
// declared but never loaded (no entity loading is asked for), and an outside DTD is never read.
void onStartDocument(void* context) { xmlSAX2StartDocument(static_cast<Delegate*>(context)->parser); }

void onInternalSubset(void* context, const xmlChar* name, const xmlChar* publicID, const xmlChar* systemID) {
  xmlSAX2InternalSubset(static_cast<Delegate*>(context)->parser, name, publicID, systemID);
}

void onEntityDecl(void* context, const xmlChar* name, int type, const xmlChar* publicID, const xmlChar* systemID,
                  xmlChar* content) {
  xmlSAX2EntityDecl(static_cast<Delegate*>(context)->parser, name, type, publicID, systemID, content);
}

xmlEntityPtr onGetEntity(void* context, const xmlChar* name) {
  return xmlSAX2GetEntity(static_cast<Delegate*>(context)->parser, name);
}

xmlEntityPtr onGetParameterEntity(void* context, const xmlChar* name) {
  return xmlSAX2GetParameterEntity(static_cast<Delegate*>(context)->parser, name);
}

void onStart(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*, int, const xmlChar**,
             int attributeCount, int, const xmlChar** attributes) {
  guarded(context, [&](Delegate& d) { startElement(d, loweredName(localName, prefix), attributeCount, attributes); });
}

void onEnd(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*) {
  guarded(context, [&](Delegate& d) { endElement(d, loweredName(localName, prefix)); });
}

void onText(void* context, const xmlChar* characters, int length) {
  guarded(context, [&](Delegate& d) { d.text.append(reinterpret_cast<const char*>(characters), static_cast<std::size_t>(length)); });
}

// Faults end the reading (the parser stops sending events); nothing is printed.
void onError(void*, xmlErrorPtr) {}

void initialiseLibxml2Once() {
  static const bool initialised = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialised;
}

Delegate read(std::string_view data) {
  initialiseLibxml2Once();
  xmlSAXHandler handler{};
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = onStart;
  handler.endElementNs = onEnd;
  handler.characters = onText;
  handler.ignorableWhitespace = onText;
  handler.cdataBlock = onText;
  handler.serror = onError;
  handler.startDocument = onStartDocument;
  handler.internalSubset = onInternalSubset;
  handler.entityDecl = onEntityDecl;
  handler.getEntity = onGetEntity;
  handler.getParameterEntity = onGetParameterEntity;

  Delegate delegate;
  // The first bytes go in first, so that the parser detects the encoding from them.
  const int head = static_cast<int>(std::min<std::size_t>(data.size(), 4));
  xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&handler, &delegate, data.data(), head, nullptr);
  if (parser == nullptr) throw std::bad_alloc();
  delegate.parser = parser;
  // No network and no outside DTD; entity references are reported, not substituted into the text by the
  // parser (so its own limits on expansion hold).
  xmlCtxtUseOptions(parser, XML_PARSE_NONET);
  const std::string_view rest = data.substr(static_cast<std::size_t>(head));
  // Fed in slices, so that sizes beyond an int are no concern.
  constexpr std::size_t slice = 1 << 20;
  for (std::size_t at = 0; at < rest.size() && !delegate.failure; at += slice) {
    const std::size_t length = std::min(slice, rest.size() - at);
    if (xmlParseChunk(parser, rest.data() + at, static_cast<int>(length), 0) != 0) break;
  }
  if (!delegate.failure) xmlParseChunk(parser, nullptr, 0, 1);
  // The document that holds the declared entities; nothing else is built.
  if (parser->myDoc != nullptr) xmlFreeDoc(parser->myDoc);
  xmlFreeParserCtxt(parser);
  if (delegate.failure) std::rethrow_exception(delegate.failure);
  return delegate;
}

}  // namespace

ParsedFeed parse(std::string_view data) {
  Delegate delegate = read(data);
  if (!delegate.sawFeed) throw FeedParseError();
  const FeedDates::Reader dates;
  ParsedFeed feed;
  feed.title = PlainText::fromHTML(delegate.feedTitle, feedTitleLimit);
  feed.items.reserve(delegate.items.size());
  for (const Draft& draft : delegate.items) {
    const std::string& body =
        Text::characterCount(draft.content) > Text::characterCount(draft.summary) ? draft.content : draft.summary;
    feed.items.push_back(ParsedItem{draft.guid, PlainText::fromHTML(draft.title, itemTitleLimit),
                                    Text::trimWhitespaceAndNewlines(draft.link), dates.parse(draft.date),
                                    PlainText::fromHTML(body, PlainText::summaryLimit)});
  }
  return feed;
}

}  // namespace sundrelane::FeedParser
