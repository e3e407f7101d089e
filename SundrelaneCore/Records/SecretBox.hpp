#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string_view>

#include "Platform/Bytes.hpp"
#include "Platform/Crypto.hpp"

namespace sundrelane {

// A sealed record that cannot be opened. Data only; its one case carries no detail on purpose, so a
// wrong key, a wrong context and altered bytes look the same from outside.
class SecretBoxError : public std::exception {
 public:
  enum class Case { decryptionFailed };

  explicit SecretBoxError(Case kind = Case::decryptionFailed) noexcept : kind_(kind) {}

  Case kind() const noexcept { return kind_; }
  const char* what() const noexcept override;

  bool operator==(const SecretBoxError& other) const noexcept { return kind_ == other.kind_; }

 private:
  Case kind_;
};

// Seals and opens byte strings with AES-256-GCM under one 256-bit key, binding each sealed string to a
// context text (the associated data, not stored). A sealed record is the combined form
// nonce (12) || ciphertext || tag (16), with no header: it opens in any AES-GCM implementation given the
// key and the context text.
//
// An immutable value: copies share one key, which is wiped from memory when the last copy is gone. Any
// thread may use any copy at any time.
class SecretBox {
 public:
  // Throws Crypto::CryptoError(invalidKey) unless `key` holds exactly 32 bytes.
  explicit SecretBox(Crypto::SecureBytes key);

  // A fresh random 256-bit key from the system's secure random source.
  // Throws Crypto::CryptoError(randomSourceFailed).
  static Crypto::SecureBytes generateKey();

  // The sealed record of `data` under a fresh random nonce: data.size() + 28 bytes.
  // Throws Crypto::CryptoError (randomSourceFailed, internal), which does not happen with a working
  // random source.
  Bytes seal(const Bytes& data, std::string_view context) const;

  // The plain data of a record sealed with this key and the same context.
  // Throws SecretBoxError(decryptionFailed) for every failure: fewer than 28 bytes, another key,
  // another context, or any changed byte.
  Bytes open(const Bytes& sealed, std::string_view context) const;

  // `seal` in place, for large records: `record` holds Crypto::kNonceSize bytes of room, `plainSize` bytes
  // of data, then Crypto::kTagSize bytes of room, and ends up holding the sealed record. Throws as `seal`.
  void sealInPlace(std::uint8_t* record, std::size_t plainSize, std::string_view context) const;

  // `open` in place: opens the `size` bytes at `record` and leaves the data at
  // record + Crypto::kNonceSize; returns its length. Throws as `open`; the data is wiped on failure.
  std::size_t openInPlace(std::uint8_t* record, std::size_t size, std::string_view context) const;

 private:
  std::shared_ptr<const Crypto::SecureBytes> key_;
};

}  // namespace sundrelane
