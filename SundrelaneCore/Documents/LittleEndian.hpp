#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Library/DocumentError.hpp"

// Little-endian integers inside the binary structures of a file. A read past the end is a damaged file:
// it throws DocumentError(unreadable) rather than reading outside the bytes.
namespace sundrelane::LittleEndian {

inline std::uint16_t u16(std::string_view bytes, std::size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 2) throw DocumentError::unreadable();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t u32(std::string_view bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(u16(bytes, offset)) | (static_cast<std::uint32_t>(u16(bytes, offset + 2)) << 16);
}

}  // namespace sundrelane::LittleEndian
