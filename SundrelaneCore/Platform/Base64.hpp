#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Bytes.hpp"

namespace sundrelane::Base64 {

// Standard Base64 (RFC 4648, section 4) with "=" padding.
std::string encode(const Bytes& bytes);

// Decodes standard Base64 with padding. Any character outside the alphabet (white space and line
// breaks included), a wrong length or misplaced padding gives nothing. Never throws.
std::optional<Bytes> decode(std::string_view text) noexcept;

}  // namespace sundrelane::Base64
