#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Crypto.hpp"

namespace sundrelane {

// A keychain that could not be asked, or that refused. Data only: `what()` is a short technical text
// (shown after the caller's own sentence) that never holds a stored value.
class KeychainError : public std::exception {
 public:
  enum class Case {
    unavailable,       // no Secret Service answers on the session bus (or there is no session bus)
    locked,            // the item or its collection is locked and was not unlocked (no prompter, or dismissed)
    unexpectedStatus,  // any other failure of the service or of D-Bus; `status` is the platform's code
    invalidMasterKey,  // a master-key item holds something that is not the Base64 text of 32 bytes
  };

  // `status` is the failure's platform code (a GLib error code), 0 when there is none; `detail` is the
  // platform's description, without any stored value.
  explicit KeychainError(Case kind, int status = 0, std::string detail = {});

  Case kind() const noexcept { return kind_; }
  int status() const noexcept { return status_; }
  const std::string& detail() const noexcept { return detail_; }
  const char* what() const noexcept override { return message_.c_str(); }

  // Equal when case and status are equal; the description plays no part.
  bool operator==(const KeychainError& other) const noexcept {
    return kind_ == other.kind_ && status_ == other.status_;
  }

 private:
  Case kind_;
  int status_;
  std::string detail_;
  std::string message_;
};

// The system's store of small secret texts, one item per (service, account). Implementations keep the
// three outcomes of a lookup apart: a value, no item, or an error; "no item" is never the answer of a
// keychain that could not be asked. Implementations may be called from any thread at once.
class Keychain {
 public:
  Keychain() = default;
  Keychain(const Keychain&) = delete;
  Keychain& operator=(const Keychain&) = delete;
  virtual ~Keychain() = default;

  // The stored bytes, or nothing when no item exists. Throws KeychainError (unavailable, locked,
  // unexpectedStatus).
  virtual std::optional<Crypto::SecureBytes> lookup(std::string_view service, std::string_view account) = 0;

  // Stores `value` as the item's secret, replacing an existing item's value in place; the item's label
  // is the account. Throws KeychainError (unavailable, locked, unexpectedStatus); a failed store leaves
  // the earlier item as it was.
  virtual void store(std::string_view service, std::string_view account, std::string_view value) = 0;

  // Deletes the item; a missing item is no error. Throws KeychainError (unavailable, locked,
  // unexpectedStatus).
  virtual void remove(std::string_view service, std::string_view account) = 0;

  // Whether an item exists, without reading or unlocking it; false on every failure.
  virtual bool contains(std::string_view service, std::string_view account) noexcept = 0;
};

// The Secret Service on the session bus (GNOME Keyring, KeePassXC, KWallet's bridge) through libsecret.
// Items carry the schema "app.quillmarrow.mac.GenericPassword" with the string attributes "service" and
// "account" and are stored in the default collection. A locked item or collection is unlocked through
// the service's own prompt; when that cannot happen (no prompter, or the user dismissed it) the
// operation fails with `locked`. Secrets travel over an encrypted session and the service's copies are
// freed from secure memory. Never falls back to a file. Connects on first use; never throws here.
std::shared_ptr<Keychain> makeSecretServiceKeychain();

}  // namespace sundrelane
