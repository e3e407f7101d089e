/*
 * Looks up a header by scanning the list in order and returning a copy of the value.
 */
#include "Platform/HttpMessage.hpp"

#include <algorithm>

namespace sundrelane {

std::optional<std::string> findHeader(const std::vector<HttpHeader>& headers, std::string_view name) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (const HttpHeader& header : headers) {
    // Equal sizes are checked first, since std::equal reads as many characters from header.name as
    // name has.
    if (header.name.size() == name.size() &&
        std::equal(name.begin(), name.end(), header.name.begin(),
                   [&](char a, char b) { return lower(a) == lower(b); }))
      return header.value;
  }
  return std::nullopt;
}

}  // namespace sundrelane
