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

  // Byte by byte, as the bytes read as one big-endian number: ordered maps of notes and chats compare
  // identifiers on every lookup, so each half is compared as a whole word.
  std::strong_ordering operator<=>(const Uuid& other) const noexcept {
    if (const auto high = half(0) <=> other.half(0); high != 0) return high;
    return half(8) <=> other.half(8);
  }
  bool operator==(const Uuid&) const = default;

 private:
  std::uint64_t half(std::size_t from) const noexcept {
    std::uint64_t value = 0;
    for (std::size_t i = from; i < from + 8; ++i) value = value << 8 | bytes[i];
    return value;
  }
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
