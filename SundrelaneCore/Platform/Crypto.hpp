#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/Bytes.hpp"

// The few cryptographic primitives the core needs, all on OpenSSL 3 libcrypto (EVP). Every
// function here is a pure function of its arguments and the system random source, and may be
// called from any thread at once.
namespace sundrelane::Crypto {

inline constexpr std::size_t kKeySize = 32;    // AES-256
inline constexpr std::size_t kNonceSize = 12;  // GCM's 96-bit nonce
inline constexpr std::size_t kTagSize = 16;    // GCM's full 128-bit tag
// Nonce and tag around the ciphertext: the size of a sealed empty message.
inline constexpr std::size_t kSealOverhead = kNonceSize + kTagSize;

// A failure of a primitive. Carries no data beyond its case, and never any key or plain text.
class CryptoError : public std::exception {
 public:
  enum class Case {
    invalidKey,            // an AES-256 key that is not exactly kKeySize bytes
    authenticationFailed,  // wrong key, wrong associated data, or altered bytes
    malformedInput,        // input of impossible shape (too short, bad nonce size, zero bound or count)
    randomSourceFailed,    // the system random generator gave no bytes
    internal,              // OpenSSL refused an operation that should not fail
  };

  explicit CryptoError(Case kind) noexcept : kind_(kind) {}

  Case kind() const noexcept { return kind_; }
  const char* what() const noexcept override;

 private:
  Case kind_;
};

// Seals `plaintext` with AES-256-GCM under `key`, binding `associatedData` (not stored), with a
// fresh nonce from the system random source. Returns the combined form
// nonce (12) || ciphertext (plaintext.size()) || tag (16), so sealing empty data gives 28 bytes.
// Throws CryptoError: invalidKey when `key` is not 32 bytes, randomSourceFailed, internal.
Bytes sealAESGCM(const Bytes& key, const Bytes& plaintext, std::string_view associatedData);

// The same with a caller-chosen nonce, for known-answer tests only: sealing two messages under one
// key with one nonce gives away both plain texts and the authentication key.
// Throws CryptoError: invalidKey, malformedInput when `nonce` is not 12 bytes, internal.
Bytes sealAESGCM(const Bytes& key, const Bytes& nonce, const Bytes& plaintext,
                 std::string_view associatedData);

// Opens the combined form made by sealAESGCM (or any AES-256-GCM implementation with a 12-byte nonce
// and 16-byte tag) and returns the plain text. Nothing is returned unless the tag verifies: partial
// plain text is wiped before the error leaves.
// Throws CryptoError: invalidKey when `key` is not 32 bytes; malformedInput when `combined` is shorter
// than 28 bytes; authenticationFailed for a wrong key, wrong associated data or any altered byte;
// internal.
Bytes openAESGCM(const Bytes& key, const Bytes& combined, std::string_view associatedData);

// sealAESGCM without a second buffer: `record` holds kNonceSize bytes of room, then `plaintextSize` bytes
// of plain text, then kTagSize bytes of room, and ends up holding the combined form (a fresh nonce, the
// ciphertext in place of the plain text, the tag). Throws as sealAESGCM; after a failure the record's
// content is unspecified.
void sealAESGCMInPlace(const Bytes& key, std::uint8_t* record, std::size_t plaintextSize,
                       std::string_view associatedData);

// openAESGCM without a second buffer: opens the combined form of `size` bytes at `record` and leaves the
// plain text at record + kNonceSize; returns its length (size - kSealOverhead). Throws as openAESGCM;
// after a failure the plain text written so far has been wiped.
std::size_t openAESGCMInPlace(const Bytes& key, std::uint8_t* record, std::size_t size,
                              std::string_view associatedData);

// SHA-256 (FIPS 180-4) digest, 32 bytes. Throws CryptoError::internal only if OpenSSL fails.
Bytes sha256(std::string_view data);
Bytes sha256(const Bytes& data);

// SHA-256 of `data` as 64 lower-case hexadecimal digits, in digest order.
// Throws CryptoError::internal only if OpenSSL fails.
std::string sha256Hex(std::string_view data);

// PBKDF2 with HMAC-SHA-256 (RFC 8018) over the bytes of `password`, giving `length` bytes. The
// password is taken as given: callers normalise it first. Every iteration count from 1 to
// 4294967295 is accepted; a length of 0 gives empty bytes.
// Throws CryptoError: malformedInput when `iterations` is 0; internal.
Bytes pbkdf2SHA256(std::string_view password, const Bytes& salt, std::uint32_t iterations,
                   std::size_t length);

// `count` bytes from the system's cryptographically secure random generator.
// Throws CryptoError::randomSourceFailed.
Bytes randomBytes(std::size_t count);

// A number drawn uniformly from [0, upperBound) with the secure random generator, without modulo
// bias (draws that would favour small numbers are rejected and drawn again).
// Throws CryptoError: malformedInput when `upperBound` is 0; randomSourceFailed.
std::uint32_t randomUniform(std::uint32_t upperBound);

// Overwrites every byte the container owns (its spare capacity included) in a way the compiler may
// not drop, then empties it. For keys and passwords that are no longer needed.
void wipe(Bytes& bytes) noexcept;
void wipe(std::string& text) noexcept;

// Owns secret bytes (a key) and wipes them when destroyed or assigned over. Copies are independent
// and each wipes its own storage; a moved-from holder is empty.
class SecureBytes {
 public:
  SecureBytes() noexcept = default;
  explicit SecureBytes(Bytes bytes) noexcept : bytes_(std::move(bytes)) {}
  SecureBytes(const SecureBytes&) = default;
  SecureBytes(SecureBytes&&) noexcept = default;
  SecureBytes& operator=(const SecureBytes& other);
  SecureBytes& operator=(SecureBytes&& other) noexcept;
  ~SecureBytes() { wipe(bytes_); }

  const Bytes& bytes() const noexcept { return bytes_; }
  std::size_t size() const noexcept { return bytes_.size(); }
  bool empty() const noexcept { return bytes_.empty(); }

 private:
  Bytes bytes_;
};

}  // namespace sundrelane::Crypto
