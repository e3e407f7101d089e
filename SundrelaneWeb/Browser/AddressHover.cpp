/*
 * Words the address field's help from the page's lower-cased scheme; schemes other than http and
 * https show the address alone, and a missing or empty host reads "the site".
 */
#include "Browser/AddressHover.hpp"

#include "Platform/Text.hpp"

namespace sundrelane::web::AddressHover {

std::string text(const std::optional<Url>& page) {
  if (!page) return "No page open. Type an address or something to search for.";
  std::string host = page->host().value_or("");
  if (host.empty()) host = "the site";
  const std::string scheme = Text::lowercased(page->scheme());
  if (scheme == "https") return page->text() + "\nhttps: the connection to " + host + " is encrypted.";
  if (scheme == "http") return page->text() + "\nhttp: the connection to " + host + " is not encrypted.";
  return page->text();
}

}  // namespace sundrelane::web::AddressHover
