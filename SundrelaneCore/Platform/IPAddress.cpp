#include "Platform/IPAddress.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <array>
#include <string>

namespace sundrelane::IPAddress {

namespace {

// inet_pton wants a NUL-terminated text; addresses are short, and a text with a NUL inside is no address.
bool parse(int family, std::string_view text, void* out) noexcept {
  std::array<char, INET6_ADDRSTRLEN + 1> buffer{};
  if (text.empty() || text.size() >= buffer.size() || text.find('\0') != std::string_view::npos) return false;
  text.copy(buffer.data(), text.size());
  return ::inet_pton(family, buffer.data(), out) == 1;
}

}  // namespace

bool isIPv4(std::string_view text) noexcept {
  in_addr address{};
  return parse(AF_INET, text, &address);
}

bool isIPv6(std::string_view text) noexcept {
  in6_addr address{};
  return parse(AF_INET6, text, &address);
}

bool isLoopback(std::string_view text) noexcept {
  in_addr v4{};
  if (parse(AF_INET, text, &v4)) return reinterpret_cast<const unsigned char*>(&v4.s_addr)[0] == 127;
  in6_addr v6{};
  if (!parse(AF_INET6, text, &v6)) return false;
  const unsigned char* b = v6.s6_addr;
  bool tenZeros = true;
  for (int i = 0; i < 10; ++i) tenZeros = tenZeros && b[i] == 0;
  if (!tenZeros) return false;
  if (b[10] == 0xFF && b[11] == 0xFF) return b[12] == 127;  // IPv4-mapped
  if (b[10] == 0 && b[11] == 0 && b[12] == 0 && b[13] == 0 && b[14] == 0) return b[15] == 1;  // ::1
  return false;
}

}  // namespace sundrelane::IPAddress
