#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sundrelane {

// A 128-bit identifier. Its text form is the 36-character upper-case form
// ‘E621E1F8-C36C-495A-93FC-0C247A3E6E5F’, as stored records write it.
struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  // A random (version 4) identifier from the system's secure random source. Throws
  // Crypto::CryptoError (randomSourceFailed) when that source fails.
  static Uuid random();

  // Reads the 8-4-4-4-12 hexadecimal form in either letter case; anything else gives nothing.
  static std::optional<Uuid> parse(std::string_view text) noexcept;

  // The upper-case text form.
  std::string string() const;

  auto operator<=>(const Uuid&) const = default;
  bool operator==(const Uuid&) const = default;
};

}  // namespace sundrelane

template <>
struct std::hash<sundrelane::Uuid> {
  std::size_t operator()(const sundrelane::Uuid& id) const noexcept {
    std::size_t h = 0;
    for (auto b : id.bytes) h = h * 131 + b;
    return h;
  }
};
