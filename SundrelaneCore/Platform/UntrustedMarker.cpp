/*
 * Turns an identifier's first six bytes into marker text; the fixed version and variant bits lie
 * further on.
 */
#include "Platform/UntrustedMarker.hpp"

namespace sundrelane::UntrustedMarker {

std::string from(const Uuid& id) {
  std::string marker;
  marker.reserve(length);
  for (char c : id.string())
    if (c != '-' && marker.size() < length) marker += c;
  return marker;
}

std::string make() { return from(Uuid::random()); }

}  // namespace sundrelane::UntrustedMarker
