#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "Browser/BrowserSettings.hpp"
#include "Browser/Url.hpp"

// What the text typed into the browser's address field asks for.
namespace sundrelane::web::BrowserAddress {

struct Result {
  // A web address to load.
  struct Open {
    Url url;
    bool operator==(const Open&) const = default;
  };
  // The chosen engine's search page for the text.
  struct Search {
    Url url;
    bool operator==(const Search&) const = default;
  };
  // Nothing is loaded; the sentence tells the user why.
  struct Refused {
    std::string sentence;
    bool operator==(const Refused&) const = default;
  };

  std::variant<Open, Search, Refused> value;

  bool operator==(const Result&) const = default;
};

// The typed text, trimmed of white space and line breaks at both ends, as an address to open, a search
// with `engine`, or a refusal. Texts starting with "http://" or "https://" open when they are a URL with a
// host; a text without spaces that holds a dot or starts with "localhost" opens as an https address when it
// makes one with a host; other schemes (javascript:, data:, file:, blob:, ftp:, about:, view-source: and
// anything written with "://") are refused; everything else is a search. Any thread; throws only
// std::bad_alloc.
Result resolve(std::string_view typed, SearchEngine engine);

}  // namespace sundrelane::web::BrowserAddress
