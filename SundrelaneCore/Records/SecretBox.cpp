/*
 * Encrypts and decrypts byte strings under one shared key, either into new buffers or in place.
 * The constructor fixes the key, and every later call reads it through the shared pointer without
 * changing it. Failures to open are narrowed to a single error, while sealing errors pass through
 * as they are.
 */
#include "Records/SecretBox.hpp"

#include <utility>

namespace sundrelane {

const char* SecretBoxError::what() const noexcept {
  return "the sealed record can't be opened with this key and context";
}

SecretBox::SecretBox(Crypto::SecureBytes key) {
  // Checked before the key is stored, so the other methods need not check its length. A moved-from
  // box has no key and must not be used.
  if (key.size() != Crypto::kKeySize) throw Crypto::CryptoError(Crypto::CryptoError::Case::invalidKey);
  key_ = std::make_shared<const Crypto::SecureBytes>(std::move(key));
}

Crypto::SecureBytes SecretBox::generateKey() { return Crypto::SecureBytes(Crypto::randomBytes(Crypto::kKeySize)); }

Bytes SecretBox::seal(const Bytes& data, std::string_view context) const {
  return Crypto::sealAESGCM(key_->bytes(), data, context);
}

Bytes SecretBox::open(const Bytes& sealed, std::string_view context) const {
  try {
    return Crypto::openAESGCM(key_->bytes(), sealed, context);
  } catch (const Crypto::CryptoError&) {
    // Whatever the cause, the caller learns only that the record does not open.
    throw SecretBoxError(SecretBoxError::Case::decryptionFailed);
  }
}

void SecretBox::sealInPlace(std::uint8_t* record, std::size_t plainSize, std::string_view context) const {
  Crypto::sealAESGCMInPlace(key_->bytes(), record, plainSize, context);
}

std::size_t SecretBox::openInPlace(std::uint8_t* record, std::size_t size, std::string_view context) const {
  try {
    return Crypto::openAESGCMInPlace(key_->bytes(), record, size, context);
  } catch (const Crypto::CryptoError&) {
    throw SecretBoxError(SecretBoxError::Case::decryptionFailed);
  }
}

}  // namespace sundrelane
