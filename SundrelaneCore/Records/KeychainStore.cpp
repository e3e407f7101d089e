/*
 * Binds a Keychain to one service name and passes reads and writes on to it, so callers name just
 * the account. Secrets are text to its users; the master key is kept as Base64 and handed out as
 * raw bytes, made on first request.
 */
#include "Records/KeychainStore.hpp"

#include <utility>

#include "Platform/Base64.hpp"
#include "Platform/Text.hpp"
#include "Records/SecretBox.hpp"

namespace sundrelane {
namespace {

// Borrows the bytes without copying, so the view must not outlive them.
std::string_view textOf(const Crypto::SecureBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.bytes().data()), bytes.size()};
}

// Wipes a text when it goes out of scope, thrown or not.
struct WipeOnExit {
  std::string& text;
  ~WipeOnExit() { Crypto::wipe(text); }
};

}  // namespace

std::string KeychainStore::apiKeyAccount(std::string_view providerKind) {
  return "api-key-" + std::string(providerKind);
}

KeychainStore::KeychainStore(std::string service, std::shared_ptr<Keychain> keychain)
    : service_(std::move(service)), keychain_(std::move(keychain)) {}

std::optional<std::string> KeychainStore::get(std::string_view account) const {
  const std::optional<Crypto::SecureBytes> value = keychain_->lookup(service_, account);
  // Bytes that aren't UTF-8 read as absent here, although exists can still answer true for the
  // item.
  if (!value || !Text::isValidUTF8(textOf(*value))) return std::nullopt;
  return std::string(textOf(*value));
}

void KeychainStore::set(std::string_view value, std::string_view account) const {
  keychain_->store(service_, account, value);
}

void KeychainStore::remove(std::string_view account) const { keychain_->remove(service_, account); }

bool KeychainStore::exists(std::string_view account) const noexcept { return keychain_->contains(service_, account); }

Crypto::SecureBytes KeychainStore::loadOrCreateMasterKey(std::string_view account) const {
  if (const std::optional<Crypto::SecureBytes> stored = keychain_->lookup(service_, account)) {
    std::optional<Bytes> decoded = Base64::decode(textOf(*stored));
    if (decoded && decoded->size() == Crypto::kKeySize) return Crypto::SecureBytes(std::move(*decoded));
    if (decoded) Crypto::wipe(*decoded);
    // An unusable item raises an error and is left in place; a fresh key written over it couldn't
    // open what the old one sealed.
    throw KeychainError(KeychainError::Case::invalidMasterKey);
  }
  Crypto::SecureBytes key = SecretBox::generateKey();
  std::string text = Base64::encode(key.bytes());
  const WipeOnExit wipeText{text};
  // Stored before it is returned: if this throws, no caller gets a key that was never kept.
  keychain_->store(service_, account, text);
  return key;
}

}  // namespace sundrelane
