#include "Library/LinkCleaner.hpp"

#include <algorithm>
#include <vector>

#include "Library/LinkDetector.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::LinkCleaner {

bool isTrackingParameter(std::string_view name) {
  const std::string lower = Text::lowercased(Text::percentDecode(name).value_or(std::string(name)));
  return lower.starts_with("utm_") || std::find(exact.begin(), exact.end(), lower) != exact.end();
}

std::string strip(std::string_view url) {
  // The query runs from the first "?" to the fragment's "#"; a "?" inside the fragment starts no query.
  const std::size_t question = url.find_first_of("?#");
  if (question == std::string_view::npos || url[question] != '?') return std::string(url);
  const std::size_t hash = url.find('#', question);
  const std::string_view query = url.substr(question + 1, hash == std::string_view::npos ? hash : hash - question - 1);
  if (query.empty()) return std::string(url);

  // Items keep their text exactly as written: decoding and encoding them again would change what some
  // servers read (a "%2B" turned into "+", say).
  std::vector<std::string_view> kept;
  bool removed = false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t amp = query.find('&', start);
    const std::string_view item = query.substr(start, amp == std::string_view::npos ? amp : amp - start);
    if (isTrackingParameter(item.substr(0, item.find('='))))
      removed = true;
    else
      kept.push_back(item);
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  if (!removed) return std::string(url);

  std::string out(url.substr(0, question));
  for (std::size_t i = 0; i < kept.size(); ++i) {
    out += i == 0 ? '?' : '&';
    out += kept[i];
  }
  if (hash != std::string_view::npos) out += url.substr(hash);
  return out;
}

std::string cleanLinks(std::string_view text) {
  if (text.find("://") == std::string_view::npos) return std::string(text);
  std::string out(text);
  const std::vector<LinkDetector::Link> links = LinkDetector::find(text);
  // From the last link to the first, so that a replacement never moves a link not yet handled.
  for (auto link = links.rbegin(); link != links.rend(); ++link) {
    if (!link->hasScheme) continue;
    const std::string_view matched = text.substr(link->offset, link->length);
    const std::string scheme = Text::lowercased(matched.substr(0, matched.find("://")));
    if (scheme != "http" && scheme != "https") continue;
    const std::string stripped = strip(matched);
    if (stripped != matched) out.replace(link->offset, link->length, stripped);
  }
  return out;
}

}  // namespace sundrelane::LinkCleaner
