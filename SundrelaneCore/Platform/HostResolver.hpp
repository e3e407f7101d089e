#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sundrelane {

// Turns a host name into its numeric addresses. Implementations must be safe to call from any thread.
class HostResolver {
 public:
  virtual ~HostResolver() = default;

  // The numeric addresses of `host` as text (IPv4 dotted, IPv6 in colon form), in the resolver's order,
  // duplicates kept; an empty list when the name cannot be resolved. Never throws but std::bad_alloc.
  virtual std::vector<std::string> addresses(std::string_view host) const = 0;

 protected:
  HostResolver() = default;
  HostResolver(const HostResolver&) = default;
  HostResolver& operator=(const HostResolver&) = default;
};

// Asks the system resolver (getaddrinfo with any address family and stream sockets, then getnameinfo
// with numeric hosts). May wait on the network's name service. Any thread.
class SystemHostResolver final : public HostResolver {
 public:
  std::vector<std::string> addresses(std::string_view host) const override;
};

}  // namespace sundrelane
