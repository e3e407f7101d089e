/*
 * Asks getaddrinfo for a host's addresses and getnameinfo for the numeric text of each, skipping
 * an entry that cannot be turned into text.
 */
#include "Platform/HostResolver.hpp"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <array>
#include <memory>

namespace sundrelane {

std::vector<std::string> SystemHostResolver::addresses(std::string_view host) const {
  std::vector<std::string> result;
  // c_str() would end at an inner NUL, so "a\0b" would be looked up as "a"; such a name gives an
  // empty list instead.
  if (host.empty() || host.find('\0') != std::string_view::npos) return result;
  const std::string name(host);

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return result;
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);

  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    std::array<char, 1025> text{};
    if (::getnameinfo(entry->ai_addr, entry->ai_addrlen, text.data(), text.size(), nullptr, 0, NI_NUMERICHOST) != 0)
      continue;
    result.emplace_back(text.data());
  }
  return result;
}

}  // namespace sundrelane
