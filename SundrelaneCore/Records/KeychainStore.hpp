#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Crypto.hpp"
#include "Platform/Keychain.hpp"

namespace sundrelane {

// Short secret texts in the system keychain, as items of one service: the cloud providers' API keys and
// the storage master key from which the secret box of every sealed record is made.
//
// A value: copies share the keychain. Every operation is synchronous and may block on the keychain's
// unlock prompt; any thread may call it.
class KeychainStore {
 public:
  // The service of every item the application keeps (its application identifier).
  static constexpr std::string_view applicationService = "app.quillmarrow.mac";
  // The account of the storage master key.
  static constexpr std::string_view masterKeyAccount = "transcript-master-key";
  // "api-key-" followed by a provider kind's raw value ("api-key-anthropic").
  static std::string apiKeyAccount(std::string_view providerKind);

  KeychainStore(std::string service, std::shared_ptr<Keychain> keychain);

  const std::string& service() const noexcept { return service_; }

  // The stored text, or nothing when there is no item; a stored value that is not UTF-8 also gives
  // nothing. Throws KeychainError (unavailable, locked, unexpectedStatus): a keychain that cannot be
  // asked never answers "no item".
  std::optional<std::string> get(std::string_view account) const;

  // Stores `value` for `account`, replacing an earlier value in place. Throws KeychainError; the earlier
  // item then stays as it was.
  void set(std::string_view value, std::string_view account) const;

  // Deletes the item; a missing item is no error. Throws KeychainError.
  void remove(std::string_view account) const;

  // Whether an item exists, without reading its value; false on every failure.
  bool exists(std::string_view account) const noexcept;

  // The 256-bit master key stored for `account` as the standard Base64 text of its 32 bytes. Only when the
  // keychain answers that there is no item is a fresh random key made, stored (44 characters) and
  // returned. A stored value is never replaced here: one that is not the strict Base64 text of exactly 32
  // bytes throws KeychainError(invalidMasterKey) and stays as it is, so records sealed under it are not
  // lost. Throws KeychainError as `get` and `set` do (a key that could not be stored is dropped);
  // Crypto::CryptoError(randomSourceFailed). Copies of the key's text are wiped before returning.
  Crypto::SecureBytes loadOrCreateMasterKey(std::string_view account) const;

 private:
  std::string service_;
  std::shared_ptr<Keychain> keychain_;
};

}  // namespace sundrelane
