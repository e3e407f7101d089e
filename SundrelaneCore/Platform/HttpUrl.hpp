#pragma once

#include <optional>
#include <string>
#include <string_view>

// Taking apart and putting together absolute http and https URLs, on libcurl's URL parser. Pure functions;
// any thread. Every function gives nothing for a text that is not an absolute http or https URL: the scheme
// (in any letter case), "://" and a host; "http:/host" and "http:host" are none.
namespace sundrelane::HttpUrl {

// Whether `url` is an absolute http or https URL with a host.
bool isValid(std::string_view url);

// The host as the URL writes it: a name, a dotted IPv4 address, or an IPv6 address in square brackets
// (with "%" and its zone inside the brackets when the URL has one). Nothing when there is none.
std::optional<std::string> host(std::string_view url);

// The port the URL names, or nothing when it names none.
std::optional<int> port(std::string_view url);

// `url` with its host replaced by `newHost` (an IPv6 address must come in square brackets, with its zone
// inside them as `host` writes it: withHost(url, *host(url)) keeps the host); scheme, user, port, path,
// query and fragment stay. The result is written in libcurl's normal form (a missing path
// becomes "/").
std::optional<std::string> withHost(std::string_view url, std::string_view newHost);

// `url` with `component` appended to its path as path components: "http://h:1/v1" and "api/chat" give
// "http://h:1/v1/api/chat"; query and fragment stay.
std::optional<std::string> appendingPath(std::string_view url, std::string_view component);

// `reference` (a Location header's value, say: absolute, or relative such as "/next" or "../feed") read
// against `base`, as an absolute URL in libcurl's normal form. Nothing when `base` is not an absolute http or
// https URL, or the result is none (another scheme included).
std::optional<std::string> resolving(std::string_view base, std::string_view reference);

// Whether the URL carries a user name or a password ("https://me:secret@host/"); false for a text that is
// not an absolute http or https URL.
bool hasUserInfo(std::string_view url);

}  // namespace sundrelane::HttpUrl
