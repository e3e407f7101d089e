#include "Library/Page.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "Platform/Text.hpp"

namespace sundrelane {
namespace {

using Character = std::string_view;  // one grapheme cluster

// True when `value` must go between quotes to read back as it is. The marks are compared as whole
// characters: a colon carrying an accent is another character. A double quote or backslash begins its
// character wherever it stands, so escaping works on them byte by byte; any character beginning with a
// double quote is quoted and escaped, so that a list reader never takes it for a delimiter. Line breaks
// are looked for scalar by scalar (a CR LF pair holds a line feed), and a carriage return counts as
// well: a bare one would pair with the line feed that ends the header line and vanish, or let the value
// start a header line of its own.
bool needsQuotes(std::string_view value) {
  if (value.empty() || value.find_first_of("\n\r\"") != std::string_view::npos) return true;
  if (Text::trimWhitespace(value).size() != value.size()) return true;
  constexpr std::string_view marks = ":#[],'";
  if (value.find_first_of(marks) == std::string_view::npos) return false;
  for (const Character c : Text::characters(value))
    if (c.size() == 1 && marks.find(c.front()) != std::string_view::npos) return true;
  return false;
}

std::string quote(std::string_view value) {
  if (!needsQuotes(value)) return std::string(value);
  std::string quoted = "\"";
  for (const char c : value) {
    switch (c) {
      case '\\':
        quoted += "\\\\";
        break;
      case '"':
        quoted += "\\\"";
        break;
      case '\n':
        quoted += "\\n";
        break;
      default:
        quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

// The inside of `value` when it is wrapped in `open` and `close`. The wrapping is found by byte: a mark
// at the start of the inside joins the opening character on screen but still belongs to the inside.
std::optional<std::string_view> inside(std::string_view value, char open, char close) {
  if (value.size() < 2 || value.front() != open || value.back() != close) return std::nullopt;
  return value.substr(1, value.size() - 2);
}

// Reads the inside of a quoted value character by character.
std::string unquote(std::string_view value) {
  const std::optional<std::string_view> quoted = inside(value, '"', '"');
  if (!quoted) return std::string(value);
  const std::vector<Character> characters = Text::characters(*quoted);
  std::string text;
  text.reserve(quoted->size());
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (characters[i] != "\\") {
      text += characters[i];
      continue;
    }
    if (++i == characters.size()) break;  // a trailing backslash is dropped
    if (characters[i] == "n")
      text += '\n';
    else
      text += characters[i];
  }
  return text;
}

// Splits a bracketed list at whole-character commas outside double quotes. Quotes and escapes stay in
// the items, for `unquote` to resolve, so a tag written by `quote` reads back exactly.
std::vector<std::string> parseList(std::string_view value) {
  const std::optional<std::string_view> list = inside(value, '[', ']');
  if (!list) {
    if (value.empty()) return {};
    return {unquote(value)};
  }
  std::vector<std::string> items;
  std::string item;
  bool inQuotes = false;
  bool escapePending = false;
  for (const Character c : Text::characters(*list)) {
    if (escapePending) {
      item += '\\';
      item += c;
      escapePending = false;
    } else if (inQuotes && c == "\\") {
      escapePending = true;
    } else if (c.front() == '"') {  // an opening quote may carry the first mark of the tag
      inQuotes = !inQuotes;
      item += c;
    } else if (c == "," && !inQuotes) {
      items.push_back(std::move(item));
      item.clear();
      inQuotes = false;
      escapePending = false;
    } else {
      item += c;
    }
  }
  items.push_back(std::move(item));

  std::vector<std::string> tags;
  for (const std::string& raw : items) {
    std::string tag = unquote(Text::trimWhitespaceView(raw));
    if (!tag.empty()) tags.push_back(std::move(tag));
  }
  return tags;
}

std::string withLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

void readHeaderLine(std::string_view line, Page& page) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view key = Text::trimWhitespaceView(line.substr(0, colon));
  const std::string_view value = Text::trimWhitespaceView(line.substr(colon + 1));
  if (key == "title") {
    page.title = unquote(value);
  } else if (key == "tags") {
    page.tags = parseList(value);
  } else if (key == "created") {
    if (const std::optional<Date> date = parseISO8601(value)) page.created = *date;
  } else if (key == "updated") {
    if (const std::optional<Date> date = parseISO8601(value)) page.updated = *date;
  }
}

}  // namespace

namespace {

// Where the body of `working` (line feeds only) starts, its header lines in `header`; npos when the text
// has no front matter.
std::size_t frontMatterEnd(std::string_view working, std::string_view& header) {
  constexpr std::string_view opening = "---\n";
  constexpr std::string_view closing = "\n---\n";
  // The line feed that ends the opening line may also start the closing one (an empty header).
  const std::size_t close =
      working.starts_with(opening) ? working.find(closing, opening.size() - 1) : std::string_view::npos;
  if (close == std::string_view::npos) return std::string_view::npos;

  header = close < opening.size() ? std::string_view() : working.substr(opening.size(), close - opening.size());
  std::size_t bodyStart = close + closing.size();
  if (working.substr(bodyStart).starts_with('\n')) ++bodyStart;
  return bodyStart;
}

// Reads the front matter of `working` (line feeds only) into `page`; returns where the body starts, or
// npos when the text has no front matter.
std::size_t readFrontMatter(std::string_view working, Page& page) {
  std::string_view header;
  const std::size_t bodyStart = frontMatterEnd(working, header);
  if (bodyStart == std::string_view::npos) return bodyStart;

  std::size_t start = 0;
  while (start <= header.size()) {
    const std::size_t end = std::min(header.find('\n', start), header.size());
    if (end > start) readHeaderLine(header.substr(start, end - start), page);
    start = end + 1;
  }
  return bodyStart;
}

// Where the first line of `text` that is not blank starts, and where its line feed is (the text's end
// when it has none); nothing for a blank text.
std::optional<std::pair<std::size_t, std::size_t>> firstFilledLine(std::string_view text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!Text::trimWhitespace(line).empty()) return std::pair{start, end};
    if (end >= text.size()) return std::nullopt;
    start = end + 1;
  }
}

}  // namespace

std::optional<std::string> Page::headingTitle(std::string_view text) {
  const auto filled = firstFilledLine(text);
  if (!filled) return std::nullopt;
  std::string_view line = text.substr(filled->first, filled->second - filled->first);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() < 2 || line[0] != '#' || (line[1] != ' ' && line[1] != '\t')) return std::nullopt;
  std::string title = Text::trimWhitespace(line.substr(2));
  // A closing sequence of "#"s after a space is no part of the heading.
  const std::size_t hashes = title.find_last_not_of('#');
  if (hashes != std::string::npos && hashes + 1 < title.size() && (title[hashes] == ' ' || title[hashes] == '\t'))
    title = Text::trimWhitespace(std::string_view(title).substr(0, hashes));
  else if (hashes == std::string::npos)
    title.clear();
  if (title.empty()) return std::nullopt;
  return title;
}

std::string_view Page::bodyBelowTitle(std::string_view body, std::string_view title) {
  if (headingTitle(body) != title) return body;
  const std::size_t end = firstFilledLine(body)->second;
  return end < body.size() ? body.substr(end + 1) : std::string_view();
}

Page Page::parse(std::string_view text, std::string_view fallbackTitle) {
  std::string normalised;
  std::string_view body;
  Page page = parseHeader(text, fallbackTitle, body, normalised);
  page.body = body;
  return page;
}

Page Page::parseHeader(std::string_view text, std::string_view fallbackTitle, std::string_view& body,
                       std::string& normalised) {
  Page page{std::string(fallbackTitle), {}, Date{}, Date{}, {}};

  // Most files have no CR at all; only they are read without a working copy.
  std::string_view working = text;
  if (text.find('\r') != std::string_view::npos) {
    normalised = withLineFeeds(text);
    working = normalised;
  }
  const std::size_t bodyStart = readFrontMatter(working, page);
  body = bodyStart == std::string_view::npos ? text : working.substr(bodyStart);
  return page;
}

Page Page::parse(std::string&& text, std::string_view fallbackTitle) {
  if (text.find('\r') != std::string::npos) return parse(std::string_view(text), fallbackTitle);
  Page page{std::string(fallbackTitle), {}, Date{}, Date{}, {}};
  // Without a CR the body is the tail of `text`: cut out in place, the text's own buffer becomes it.
  const std::size_t bodyStart = readFrontMatter(text, page);
  if (bodyStart != std::string::npos) text.erase(0, bodyStart);
  page.body = std::move(text);
  return page;
}

std::string Page::bodyOf(std::string&& text) {
  std::string_view header;
  if (text.find('\r') == std::string::npos) {
    if (const std::size_t bodyStart = frontMatterEnd(text, header); bodyStart != std::string::npos)
      text.erase(0, bodyStart);
    return std::move(text);
  }
  std::string normalised = withLineFeeds(text);
  const std::size_t bodyStart = frontMatterEnd(normalised, header);
  if (bodyStart == std::string::npos) return std::move(text);
  normalised.erase(0, bodyStart);
  return normalised;
}

std::string Page::serialized() const {
  std::string text = "---\ntitle: " + quote(title) + "\n";
  if (!tags.empty()) {
    text += "tags: [";
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (i > 0) text += ", ";
      text += quote(tags[i]);
    }
    text += "]\n";
  }
  text += "created: " + formatISO8601(created) + "\n";
  text += "updated: " + formatISO8601(updated) + "\n";
  text += "---\n\n";
  text += body;
  // The body ends with a line break; a final CR is one already, and a line feed after it would make a
  // CR LF pair that reads back as a single line feed.
  if (!body.ends_with('\n') && !body.ends_with('\r')) text += '\n';
  return text;
}

}  // namespace sundrelane
