/*
 * Keeps secrets in a map keyed by service and account, with a second map of failures to raise on
 * demand. Each public method holds the one mutex for its whole run, and lookup, store and remove
 * consult the failures before touching an item, so a failed call changes nothing.
 */
#include "Records/InMemoryKeychain.hpp"

namespace sundrelane {

std::optional<Crypto::SecureBytes> InMemoryKeychain::lookup(std::string_view service, std::string_view account) {
  std::lock_guard lock(mutex_);
  failIfTold(Operation::lookup);
  const auto found = items_.find(Key(service, account));
  if (found == items_.end()) return std::nullopt;
  return found->second;
}

void InMemoryKeychain::store(std::string_view service, std::string_view account, std::string_view value) {
  std::lock_guard lock(mutex_);
  failIfTold(Operation::store);
  items_[Key(service, account)] = Crypto::SecureBytes(bytesOf(value));
  // Counted last, so a call that throws isn't included.
  ++stores_;
}

void InMemoryKeychain::remove(std::string_view service, std::string_view account) {
  std::lock_guard lock(mutex_);
  failIfTold(Operation::remove);
  items_.erase(Key(service, account));
}

bool InMemoryKeychain::contains(std::string_view service, std::string_view account) noexcept {
  std::lock_guard lock(mutex_);
  // Can't use failIfTold: an exception leaving a noexcept method would end the program.
  if (failures_.count(Operation::contains) != 0) return false;
  return items_.count(Key(service, account)) != 0;
}

void InMemoryKeychain::setFailure(Operation operation, std::optional<KeychainError> error) {
  std::lock_guard lock(mutex_);
  if (error)
    failures_.insert_or_assign(operation, *error);
  else
    failures_.erase(operation);
}

void InMemoryKeychain::plant(std::string_view service, std::string_view account, const Bytes& value) {
  std::lock_guard lock(mutex_);
  items_[Key(service, account)] = Crypto::SecureBytes(value);
}

std::size_t InMemoryKeychain::storeCount() const {
  std::lock_guard lock(mutex_);
  return stores_;
}

std::size_t InMemoryKeychain::itemCount() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

// The caller must already hold mutex_; locking it again here would be undefined, as std::mutex
// isn't recursive.
void InMemoryKeychain::failIfTold(Operation operation) const {
  const auto found = failures_.find(operation);
  if (found != failures_.end()) throw found->second;
}

}  // namespace sundrelane
