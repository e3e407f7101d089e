#pragma once

#include <string>
#include <variant>

#include "Browser/BrowserSettings.hpp"
#include "Browser/Url.hpp"

namespace sundrelane::web {

// What the browser does with an address it is about to load in its main frame.
struct NavigationDecision {
  // Load this address in place of the one asked for (made secure, or cleaned of tracking parameters).
  struct Replace {
    Url url;
    bool operator==(const Replace&) const = default;
  };
  // Load nothing; the sentence tells the user why.
  struct Block {
    std::string sentence;
    bool operator==(const Block&) const = default;
  };
  // Load the address unchanged.
  struct Allow {
    bool operator==(const Allow&) const = default;
  };

  std::variant<Replace, Block, Allow> value;

  bool operator==(const NavigationDecision&) const = default;
};

namespace NavigationPolicy {

// The judgement on `url` under the settings' `httpsOnly` and `stripTrackingParameters`: "about:blank" and
// http and https addresses may load, every other scheme is blocked; with HTTPS-only an http address becomes
// https (port 80 dropped), except on the loopback hosts "localhost", "127.0.0.1" and "::1"; with stripping,
// tracking parameters are removed. `Replace` comes back exactly when the address was changed. Any thread;
// throws only std::bad_alloc.
NavigationDecision decide(const Url& url, const BrowserSettings& settings);

}  // namespace NavigationPolicy

}  // namespace sundrelane::web
