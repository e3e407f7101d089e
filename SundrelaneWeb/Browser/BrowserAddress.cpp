/*
 * Sorts typed text into an address to open, a search or a refusal through a chain of tests where
 * the first that fits decides. Refused schemes come first, then typed web addresses, other "://"
 * texts, texts with spaces, and finally bare hosts. The order matters, since later tests rely on
 * earlier ones having taken their cases out.
 */
#include "Browser/BrowserAddress.hpp"

#include <array>

#include "Platform/Text.hpp"

namespace sundrelane::web::BrowserAddress {

namespace {

constexpr std::array<std::string_view, 7> refusedPrefixes = {"javascript:", "data:",  "file:",       "blob:",
                                                             "ftp:",        "about:", "view-source:"};

// The text without Unicode white space (spaces, tabs and every kind of line break) at either end.
std::string_view trimmed(std::string_view text) {
  // A start equal to the size means no visible character has been met. For "  a b " start becomes
  // 2 and end moves on to 5, giving "a b" with its inner space kept.
  std::size_t start = text.size();
  std::size_t end = 0;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const std::size_t before = offset;
    if (!Text::hasWhiteSpaceProperty(Text::nextScalar(text, offset))) {
      if (start == text.size()) start = before;
      end = offset;
    }
  }
  return start == text.size() ? std::string_view() : text.substr(start, end - start);
}

std::optional<Url> urlWithHost(std::string_view text) {
  std::optional<Url> url = Url::parse(text);
  if (!url || url->host().value_or("").empty()) return std::nullopt;
  return url;
}

Result search(std::string_view text, SearchEngine engine) {
  if (std::optional<Url> url = searchURL(engine, text)) return {Result::Search{std::move(*url)}};
  return {Result::Refused{"That could not be turned into a search."}};
}

}  // namespace

Result resolve(std::string_view typed, SearchEngine engine) {
  const std::string_view text = trimmed(typed);
  if (text.empty()) return {Result::Refused{"Type an address or something to search for."}};
  // Used for the prefix tests only; the address or search is built from `text`, so the case of a
  // path or query is kept.
  const std::string lower = Text::lowercased(text);

  for (const std::string_view prefix : refusedPrefixes)
    if (lower.starts_with(prefix))
      return {Result::Refused{"Orvik does not open “" + std::string(prefix) + "” addresses."}};

  if (lower.starts_with("http://") || lower.starts_with("https://")) {
    if (std::optional<Url> url = urlWithHost(text)) return {Result::Open{std::move(*url)}};
    return {Result::Refused{"That doesn’t look like a web address."}};
  }
  if (lower.find("://") != std::string::npos) return {Result::Refused{"Orvik only opens web addresses (https)."}};
  // Comes before the dot test, so "what is 3.5" is searched for instead of being tried as a host.
  if (text.find(' ') != std::string_view::npos) return search(text, engine);

  // Bare addresses are tried with https only; plain http has to be typed out.
  if (text.find('.') != std::string_view::npos || lower.starts_with("localhost"))
    if (std::optional<Url> url = urlWithHost("https://" + std::string(text))) return {Result::Open{std::move(*url)}};
  // Reached by single words such as "weather", and by dotted texts that make no URL with a host.
  return search(text, engine);
}

}  // namespace sundrelane::web::BrowserAddress
