#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/Keychain.hpp"

namespace sundrelane {

// A Keychain held in memory, for tests and for anything that must not touch the system keychain. It can
// be told to fail, so that every outcome of a caller can be tried. Values are wiped when replaced or
// deleted. Any thread may call it.
class InMemoryKeychain final : public Keychain {
 public:
  enum class Operation { lookup, store, remove, contains };

  std::optional<Crypto::SecureBytes> lookup(std::string_view service, std::string_view account) override;
  void store(std::string_view service, std::string_view account, std::string_view value) override;
  void remove(std::string_view service, std::string_view account) override;
  bool contains(std::string_view service, std::string_view account) noexcept override;

  // From now on every call of `operation` throws `error` (`contains` answers false); with nothing, the
  // calls work again.
  void setFailure(Operation operation, std::optional<KeychainError> error);

  // Puts raw bytes in an item, as another program might have stored them (not counted as a store).
  void plant(std::string_view service, std::string_view account, const Bytes& value);

  // How many calls of `store` succeeded.
  std::size_t storeCount() const;

  // How many items exist, over all services.
  std::size_t itemCount() const;

 private:
  using Key = std::pair<std::string, std::string>;

  void failIfTold(Operation operation) const;

  mutable std::mutex mutex_;
  std::map<Key, Crypto::SecureBytes> items_;
  std::map<Operation, KeychainError> failures_;
  std::size_t stores_ = 0;
};

}  // namespace sundrelane
