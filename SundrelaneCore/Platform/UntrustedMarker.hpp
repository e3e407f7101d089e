#pragma once

#include <string>

#include "Platform/Uuid.hpp"

// The marker that closes a block of outside text in a prompt: "<untrusted-" + marker + ">" ... 
// "</untrusted-" + marker + ">". A fresh marker per prompt keeps text inside a block from guessing the
// closing tag.
namespace sundrelane::UntrustedMarker {

inline constexpr std::size_t length = 12;

// The first 12 hexadecimal digits of `id`'s upper-case text form, its dashes removed.
std::string from(const Uuid& id);

// A marker from a fresh random identifier. Throws Crypto::CryptoError(randomSourceFailed) only when the
// system's random source fails. Any thread.
std::string make();

}  // namespace sundrelane::UntrustedMarker
