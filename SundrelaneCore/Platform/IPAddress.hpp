#pragma once

#include <string_view>

// Numeric IP addresses as text. Pure functions; any thread.
namespace sundrelane::IPAddress {

// IPv4 in dotted form ("192.0.2.1").
bool isIPv4(std::string_view text) noexcept;

// IPv6 in colon form ("::1", "::ffff:127.0.0.1"), without brackets and without a zone suffix.
bool isIPv6(std::string_view text) noexcept;

inline bool isNumeric(std::string_view text) noexcept { return isIPv4(text) || isIPv6(text); }

// True for an IPv4 address whose first number is 127, for ::1, and for an IPv4-mapped IPv6 address
// (::ffff:a.b.c.d) whose IPv4 part starts with 127. False for anything else: host names, addresses with a
// zone suffix, empty text.
bool isLoopback(std::string_view text) noexcept;

}  // namespace sundrelane::IPAddress
