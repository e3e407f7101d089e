#include "Platform/Crypto.hpp"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <memory>

namespace sundrelane::Crypto {
namespace {

using Case = CryptoError::Case;

// OpenSSL counts most lengths in int; longer buffers go through in pieces of this size.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

[[noreturn]] void fail(Case kind) {
  // A failed call leaves reasons in this thread's OpenSSL error queue; clear them so that they are
  // not mistaken later for the reasons of an unrelated failure.
  ERR_clear_error();
  throw CryptoError(kind);
}

template <typename T, void (*Free)(T*)>
struct OpenSSLFree {
  void operator()(T* p) const noexcept { Free(p); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, OpenSSLFree<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using KDF = std::unique_ptr<EVP_KDF, OpenSSLFree<EVP_KDF, EVP_KDF_free>>;
using KDFContext = std::unique_ptr<EVP_KDF_CTX, OpenSSLFree<EVP_KDF_CTX, EVP_KDF_CTX_free>>;

void requireKey(const Bytes& key) {
  if (key.size() != kKeySize) fail(Case::invalidKey);
}

// Runs `size` bytes through a started cipher operation into `out`; with `out` null the bytes are
// taken as associated data.
void feed(EVP_CIPHER_CTX* context, const std::uint8_t* in, std::size_t size, std::uint8_t* out) {
  while (size > 0) {
    const std::size_t piece = std::min(size, kMaxPiece);
    int written = 0;
    if (EVP_CipherUpdate(context, out, &written, in, static_cast<int>(piece)) != 1) fail(Case::internal);
    if (out != nullptr) {
      if (static_cast<std::size_t>(written) != piece) fail(Case::internal);  // GCM is a stream mode
      out += piece;
    }
    in += piece;
    size -= piece;
  }
}

// Starts AES-256-GCM in either direction with a 12-byte nonce (GCM's default length) and binds the
// associated data. `key` has been checked.
CipherContext startGCM(const Bytes& key, const std::uint8_t* nonce, std::string_view associatedData,
                       bool encrypt) {
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) fail(Case::internal);
  if (EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce, encrypt ? 1 : 0) != 1)
    fail(Case::internal);
  feed(context.get(), reinterpret_cast<const std::uint8_t*>(associatedData.data()), associatedData.size(),
       nullptr);
  return context;
}

// Seals `size` bytes at `plaintext` into `record`, which holds the nonce already and has room for the
// ciphertext and the tag after it. `plaintext` may be the very place the ciphertext goes: GCM encrypts in
// place.
void sealInto(const Bytes& key, std::uint8_t* record, const std::uint8_t* plaintext, std::size_t size,
              std::string_view associatedData) {
  std::uint8_t* const ciphertext = record + kNonceSize;
  std::uint8_t* const tag = ciphertext + size;
  const CipherContext context = startGCM(key, record, associatedData, true);
  feed(context.get(), plaintext, size, ciphertext);
  int written = 0;
  if (EVP_CipherFinal_ex(context.get(), tag, &written) != 1 || written != 0) fail(Case::internal);
  if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) != 1)
    fail(Case::internal);
}

Bytes sealWithNonce(const Bytes& key, const std::uint8_t* nonce, const Bytes& plaintext,
                    std::string_view associatedData) {
  Bytes combined(kNonceSize + plaintext.size() + kTagSize);
  std::copy_n(nonce, kNonceSize, combined.begin());
  sealInto(key, combined.data(), plaintext.data(), plaintext.size(), associatedData);
  return combined;
}

// Opens the record of `size` bytes at `combined` into `plaintext` (which may be combined + kNonceSize)
// and returns the plain text's length; on failure what was written there is wiped.
std::size_t openInto(const Bytes& key, const std::uint8_t* combined, std::size_t size, std::uint8_t* plaintext,
                     std::string_view associatedData) {
  requireKey(key);
  if (size < kSealOverhead) fail(Case::malformedInput);
  const std::size_t length = size - kSealOverhead;
  const std::uint8_t* const ciphertext = combined + kNonceSize;
  // OpenSSL's control call takes the expected tag through a non-const pointer, and an in-place opening
  // may overwrite nothing past the text, but the tag is copied first all the same.
  std::array<std::uint8_t, kTagSize> tag{};
  std::copy_n(ciphertext + length, kTagSize, tag.begin());
  try {
    const CipherContext context = startGCM(key, combined, associatedData, false);
    feed(context.get(), ciphertext, length, plaintext);
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) != 1)
      fail(Case::internal);
    int written = 0;
    if (EVP_CipherFinal_ex(context.get(), plaintext + length, &written) != 1) fail(Case::authenticationFailed);
  } catch (...) {
    // The plain text of an unauthenticated message must not outlive the failure.
    OPENSSL_cleanse(plaintext, length);
    throw;
  }
  return length;
}

}  // namespace

const char* CryptoError::what() const noexcept {
  switch (kind_) {
    case Case::invalidKey: return "AES-256-GCM key is not 32 bytes";
    case Case::authenticationFailed: return "AES-GCM authentication failed";
    case Case::malformedInput: return "malformed cryptographic input";
    case Case::randomSourceFailed: return "system random source failed";
    case Case::internal: return "OpenSSL operation failed";
  }
  return "cryptographic error";
}

Bytes sealAESGCM(const Bytes& key, const Bytes& plaintext, std::string_view associatedData) {
  requireKey(key);
  const Bytes nonce = randomBytes(kNonceSize);
  return sealWithNonce(key, nonce.data(), plaintext, associatedData);
}

Bytes sealAESGCM(const Bytes& key, const Bytes& nonce, const Bytes& plaintext,
                 std::string_view associatedData) {
  requireKey(key);
  if (nonce.size() != kNonceSize) fail(Case::malformedInput);
  return sealWithNonce(key, nonce.data(), plaintext, associatedData);
}

Bytes openAESGCM(const Bytes& key, const Bytes& combined, std::string_view associatedData) {
  requireKey(key);
  if (combined.size() < kSealOverhead) fail(Case::malformedInput);
  Bytes plaintext(combined.size() - kSealOverhead);
  openInto(key, combined.data(), combined.size(), plaintext.data(), associatedData);
  return plaintext;
}

void sealAESGCMInPlace(const Bytes& key, std::uint8_t* record, std::size_t plaintextSize,
                       std::string_view associatedData) {
  requireKey(key);
  const Bytes nonce = randomBytes(kNonceSize);
  std::copy_n(nonce.begin(), kNonceSize, record);
  sealInto(key, record, record + kNonceSize, plaintextSize, associatedData);
}

std::size_t openAESGCMInPlace(const Bytes& key, std::uint8_t* record, std::size_t size,
                              std::string_view associatedData) {
  return openInto(key, record, size, record + kNonceSize, associatedData);
}

Bytes sha256(std::string_view data) {
  Bytes digest(32);
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
      length != digest.size())
    fail(Case::internal);
  return digest;
}

Bytes sha256(const Bytes& data) {
  return sha256(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::string sha256Hex(std::string_view data) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(64);
  for (const std::uint8_t byte : sha256(data)) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0f];
  }
  return text;
}

Bytes pbkdf2SHA256(std::string_view password, const Bytes& salt, std::uint32_t iterations,
                   std::size_t length) {
  if (iterations == 0) fail(Case::malformedInput);
  if (length == 0) return {};
  // The EVP_KDF interface rather than PKCS5_PBKDF2_HMAC: the latter takes the count as an int and so
  // could not honour counts above 2^31 - 1.
  const KDF kdf(EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_PBKDF2, nullptr));
  if (!kdf) fail(Case::internal);
  const KDFContext context(EVP_KDF_CTX_new(kdf.get()));
  if (!context) fail(Case::internal);

  std::uint64_t count = iterations;
  // PKCS#5 mode: no SP 800-132 lower bounds on count, salt or length; callers choose those.
  int pkcs5 = 1;
  char digest[] = "SHA256";
  // OSSL_PARAM holds non-const pointers; OpenSSL only reads these two buffers.
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_PASSWORD, const_cast<char*>(password.data()),
                                        password.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt.data()),
                                        salt.size()),
      OSSL_PARAM_construct_uint64(OSSL_KDF_PARAM_ITER, &count),
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &pkcs5),
      OSSL_PARAM_construct_end(),
  };
  Bytes key(length);
  if (EVP_KDF_derive(context.get(), key.data(), key.size(), params) != 1) {
    wipe(key);
    fail(Case::internal);
  }
  return key;
}

Bytes randomBytes(std::size_t count) {
  Bytes bytes(count);
  for (std::size_t done = 0; done < count;) {
    const std::size_t piece = std::min(count - done, kMaxPiece);
    if (RAND_bytes(bytes.data() + done, static_cast<int>(piece)) != 1) fail(Case::randomSourceFailed);
    done += piece;
  }
  return bytes;
}

std::uint32_t randomUniform(std::uint32_t upperBound) {
  if (upperBound == 0) fail(Case::malformedInput);
  // 2^32 mod upperBound: the draws below this would make the smallest results more likely under a
  // plain modulo. The draws left number a whole multiple of upperBound.
  const std::uint32_t rejectBelow = (std::uint32_t{0} - upperBound) % upperBound;
  for (;;) {
    std::array<unsigned char, 4> raw{};
    if (RAND_bytes(raw.data(), static_cast<int>(raw.size())) != 1) fail(Case::randomSourceFailed);
    const std::uint32_t draw = std::uint32_t{raw[0]} << 24 | std::uint32_t{raw[1]} << 16 |
                               std::uint32_t{raw[2]} << 8 | std::uint32_t{raw[3]};
    if (draw >= rejectBelow) return draw % upperBound;
  }
}

void wipe(Bytes& bytes) noexcept {
  // Growing to the capacity never reallocates, and brings into reach old bytes left behind by an
  // earlier shrink.
  bytes.resize(bytes.capacity());
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}

void wipe(std::string& text) noexcept {
  text.resize(text.capacity());
  if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
  text.clear();
}

SecureBytes& SecureBytes::operator=(const SecureBytes& other) {
  if (this != &other) {
    wipe(bytes_);
    bytes_ = other.bytes_;
  }
  return *this;
}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
  if (this != &other) {
    wipe(bytes_);
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

}  // namespace sundrelane::Crypto
