#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sundrelane::web {

// An absolute URL (RFC 3986): a scheme, an authority after "//" when there is one, a path, a query and a
// fragment. The text is kept as written: nothing is lower-cased, resolved or normalised, so that an address
// handed through unchanged compares equal to itself, and two URLs are equal exactly when their texts are.
// A value; any thread.
class Url {
 public:
  // The pieces of a URL as its text writes them (percent-encoded where the text is), for taking one apart
  // and putting it together again.
  struct Parts {
    std::string scheme;
    std::optional<std::string> userInfo;  // before the "@" of the authority
    std::optional<std::string> host;      // absent when there is no authority; an IPv6 address in brackets
    std::optional<std::string> port;      // the digits after the host's ":", absent without ":"
    std::string path;
    std::optional<std::string> query;     // after "?", absent without "?"
    std::optional<std::string> fragment;  // after "#", absent without "#"

    bool operator==(const Parts&) const = default;
  };

  // The URL a text writes, or nothing when it writes none: no scheme; a host that is neither a host name
  // nor an address in brackets; a port that is not a number up to 65535. Characters a URL cannot hold as
  // they are (spaces, controls, quotes, characters outside ASCII, ...) are percent-encoded as their UTF-8
  // bytes outside the host, and a host name outside ASCII is written in its IDNA ASCII form, so the text
  // of a URL is always ASCII. Throws only std::bad_alloc.
  static std::optional<Url> parse(std::string_view text);

  // The URL that `parts` put together write, or nothing when they write none (an authority's path that
  // does not start with "/", a path that starts with "//" without an authority, a bad host or port).
  static std::optional<Url> fromParts(const Parts& parts);

  const std::string& text() const noexcept { return text_; }
  const Parts& parts() const noexcept { return parts_; }
  const std::string& scheme() const noexcept { return parts_.scheme; }

  // The host as written, an IPv6 address without its brackets; nothing when the URL has no authority.
  // Empty for an authority without a host ("http:///a").
  std::optional<std::string> host() const;

  // The port the URL names, or nothing when it names none.
  std::optional<int> port() const;

  bool operator==(const Url& other) const noexcept { return text_ == other.text_; }

 private:
  Url(std::string text, Parts parts) : text_(std::move(text)), parts_(std::move(parts)) {}

  std::string text_;
  Parts parts_;
};

}  // namespace sundrelane::web
