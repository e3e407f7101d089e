#include "Library/LinkDetector.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "Platform/Text.hpp"

namespace sundrelane::LinkDetector {

namespace {

// Top-level domains that make a bare "name.tld" a link. Kept short on purpose: every entry is a word
// that rarely ends a file name or an abbreviation in English prose.
constexpr std::array<std::string_view, 48> knownTopLevelDomains = {
    "com", "org", "net", "edu", "gov", "mil", "int", "io", "co", "ai", "app", "dev", "info", "biz", "me", "tv",
    "uk", "us", "ca", "au", "nz", "ie", "de", "fr", "es", "it", "nl", "be", "at", "ch", "se", "no", "dk", "fi",
    "pl", "cz", "pt", "eu", "jp", "cn", "kr", "in", "br", "mx", "ru", "za", "xyz", "gg"};

bool isASCIILetter(char32_t c) noexcept { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool isASCIIDigit(char32_t c) noexcept { return c >= U'0' && c <= U'9'; }

bool isSchemeCharacter(char32_t c) noexcept {
  return isASCIILetter(c) || isASCIIDigit(c) || c == U'+' || c == U'-' || c == U'.';
}

bool isLabelCharacter(char32_t c) noexcept { return Text::isAlphanumeric(c) || c == U'-'; }

// Characters that end a link wherever they stand.
bool endsLink(char32_t c) noexcept {
  if (Text::hasWhiteSpaceProperty(c) || Text::isControlOrFormat(c)) return true;
  switch (c) {
    case U'<': case U'>': case U'"': case U'`':
    case U'“': case U'”': case U'‘': case U'’': case U'«': case U'»': case U'‹': case U'›':
    case U'「': case U'」': case U'『': case U'』': case U'（': case U'）': case U'【': case U'】':
    case U'〈': case U'〉': case U'《': case U'》': case U'、': case U'。': case U'，': case U'：':
    case U'；': case U'！': case U'？':
      return true;
    default:
      return false;
  }
}

// Characters that may not stand right before a bare domain: it would be part of a word, a path, an
// e-mail address or a longer name.
bool joinsBareDomain(char32_t c) noexcept {
  if (Text::isAlphanumeric(c)) return true;
  return std::u32string_view(U".-@/:\\+=&%#$^|`").find(c) != std::u32string_view::npos;
}

struct Cursor {
  std::string_view text;

  char32_t at(std::size_t offset) const noexcept { return Text::nextScalar(text, offset); }
  std::size_t after(std::size_t offset) const noexcept {
    Text::nextScalar(text, offset);
    return offset;
  }
};

// The end of a link's body that starts at `from`: up to the first character that ends links, then without
// trailing punctuation and unpartnered closing brackets.
std::size_t bodyEnd(std::string_view text, std::size_t linkStart, std::size_t from) {
  std::size_t end = from;
  while (end < text.size()) {
    std::size_t next = end;
    if (endsLink(Text::nextScalar(text, next))) break;
    end = next;
  }

  // Bracket balance of the link so far, kept up to date as characters are cut from its end.
  constexpr std::string_view opening = "([{";
  constexpr std::string_view closing = ")]}";
  std::array<std::ptrdiff_t, 3> balance{};
  for (std::size_t i = linkStart; i < end; ++i) {
    if (const auto open = opening.find(text[i]); open != std::string_view::npos) ++balance[open];
    if (const auto close = closing.find(text[i]); close != std::string_view::npos) --balance[close];
  }
  while (end > from) {
    const char last = text[end - 1];
    const std::size_t close = closing.find(last);
    if (close != std::string_view::npos && balance[close] < 0) {
      ++balance[close];
    } else if (std::string_view(".,:;!?'*_~").find(last) == std::string_view::npos) {
      break;
    }
    --end;
  }
  return end;
}

// "scheme://body" starting at `start`, where the scheme begins.
std::optional<Link> schemeLink(const Cursor& cursor, std::size_t start) {
  const std::string_view text = cursor.text;
  if (!isASCIILetter(cursor.at(start))) return std::nullopt;
  std::size_t offset = start;
  while (offset < text.size() && isSchemeCharacter(static_cast<unsigned char>(text[offset]))) ++offset;
  if (text.substr(offset, 3) != "://") return std::nullopt;
  const std::size_t body = offset + 3;
  if (body >= text.size()) return std::nullopt;
  const char32_t first = cursor.at(body);
  if (!Text::isAlphanumeric(first) && first != U'[') return std::nullopt;
  const std::size_t end = bodyEnd(text, start, body);
  if (end <= body) return std::nullopt;
  return Link{start, end - start, true};
}

// "host.tld[:port][/path…]" starting at `start`.
std::optional<Link> bareDomainLink(const Cursor& cursor, std::size_t start) {
  const std::string_view text = cursor.text;
  std::size_t offset = start;
  std::size_t labels = 0;
  std::size_t lastLabel = start;
  std::size_t hostEnd = start;
  for (;;) {
    const std::size_t labelStart = offset;
    while (offset < text.size() && isLabelCharacter(cursor.at(offset))) offset = cursor.after(offset);
    if (offset == labelStart) break;
    ++labels;
    lastLabel = labelStart;
    hostEnd = offset;
    if (offset + 1 < text.size() && text[offset] == '.' && isLabelCharacter(cursor.at(offset + 1)))
      ++offset;
    else
      break;
  }
  if (labels < 2) return std::nullopt;

  const std::string topLevel = Text::lowercased(text.substr(lastLabel, hostEnd - lastLabel));
  const bool lettersOnly = topLevel.size() >= 2 && std::all_of(topLevel.begin(), topLevel.end(),
                                                               [](char c) { return c >= 'a' && c <= 'z'; });
  const bool www = Text::lowercased(text.substr(start, 4)) == "www.";
  const bool known = std::find(knownTopLevelDomains.begin(), knownTopLevelDomains.end(), topLevel) !=
                     knownTopLevelDomains.end();
  if (!lettersOnly || !(known || www)) return std::nullopt;

  std::size_t end = hostEnd;
  if (end < text.size() && text[end] == '@') return std::nullopt;  // an e-mail address
  if (end + 1 < text.size() && text[end] == ':' && isASCIIDigit(static_cast<unsigned char>(text[end + 1]))) {
    ++end;
    while (end < text.size() && isASCIIDigit(static_cast<unsigned char>(text[end]))) ++end;
  }
  if (end < text.size() && (text[end] == '/' || text[end] == '?' || text[end] == '#'))
    end = bodyEnd(text, start, end);
  return Link{start, end - start, false};
}

}  // namespace

std::vector<Link> find(std::string_view text) {
  std::vector<Link> links;
  const Cursor cursor{text};
  std::optional<char32_t> previous;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const bool schemeMayStart = !previous || !isSchemeCharacter(*previous);
    const bool domainMayStart = !previous || !joinsBareDomain(*previous);
    std::optional<Link> link;
    if (schemeMayStart) link = schemeLink(cursor, offset);
    if (!link && domainMayStart) link = bareDomainLink(cursor, offset);
    if (link) {
      links.push_back(*link);
      offset = link->offset + link->length;
      previous.reset();
      if (offset > 0) {
        // The character before the new position is the link's last one.
        std::size_t back = offset - 1;
        while (back > 0 && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) --back;
        previous = cursor.at(back);
      }
      continue;
    }
    previous = Text::nextScalar(text, offset);
  }
  return links;
}

}  // namespace sundrelane::LinkDetector
