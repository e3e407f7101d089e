// The providers of the chat: API keys from the keychain and a fresh provider per operation.
#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "AppModel/AppModel.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The stored key: a value, nothing for no item, or an error. Any thread.
struct KeyLookup {
  std::optional<std::string> key;
  bool failed = false;
};

KeyLookup lookUpKey(KeychainStore keychain, ProviderKind kind) {
  try {
    return {keychain.get(KeychainStore::apiKeyAccount(rawValue(kind))), false};
  } catch (const std::exception&) {
    return {std::nullopt, true};
  }
}

// The keychain's refusal, or nothing when the key was stored. Any thread.
std::optional<std::string> storeKey(KeychainStore keychain, std::string key, ProviderKind kind) {
  try {
    keychain.set(key, KeychainStore::apiKeyAccount(rawValue(kind)));
    return std::nullopt;
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
}

// What the keychain holds under the key's account. Asking whether the item exists reads no value; only
// when that says no is the item looked up, to tell "no item" from a keychain that cannot be asked. Any
// thread.
AppModel::KeyState keyStateIn(KeychainStore keychain, ProviderKind kind) {
  const std::string account = KeychainStore::apiKeyAccount(rawValue(kind));
  if (keychain.exists(account)) return AppModel::KeyState::saved;
  try {
    return keychain.get(account) ? AppModel::KeyState::saved : AppModel::KeyState::missing;
  } catch (const std::exception&) {
    return AppModel::KeyState::unavailable;
  }
}

void removeStoredKey(KeychainStore keychain, ProviderKind kind) {
  try {
    keychain.remove(KeychainStore::apiKeyAccount(rawValue(kind)));
  } catch (const std::exception&) {
  }
}

}  // namespace

QCoro::Task<std::optional<std::string>> AppModel::apiKey(ProviderKind kind) {
  // An explicit copy: co_return must not move the kept key out of the map.
  if (const auto known = apiKeys_.find(kind); known != apiKeys_.end()) {
    std::optional<std::string> kept = known->second;
    co_return kept;
  }
  if (!keychain) co_return std::nullopt;
  QPointer<AppModel> self(this);
  QFuture<KeyLookup> lookup = QtConcurrent::run(lookUpKey, *keychain, kind);
  KeyLookup found;
  found = co_await lookup;
  // A failed read counts as no key now and is asked again next time.
  if (self && !found.failed) apiKeys_.try_emplace(kind, found.key);
  co_return found.key;
}

QCoro::Task<std::shared_ptr<LLMProvider>> AppModel::provider(ProviderKind kind) {
  // The local kind needs no key, so the keychain is not asked for it.
  QPointer<AppModel> self(this);
  std::optional<std::string> key;
  if (kind != ProviderKind::ollama) {
    QCoro::Task<std::optional<std::string>> reading = apiKey(kind);
    key = co_await reading;
  }
  if (!self) co_return std::shared_ptr<LLMProvider>();
  co_return std::shared_ptr<LLMProvider>(providerFactory(kind, key));
}

QCoro::Task<> AppModel::saveKey(std::string key, ProviderKind kind) {
  std::string trimmed = Text::trimWhitespaceAndNewlines(key);
  if (trimmed.empty()) co_return;
  QPointer<AppModel> self(this);
  std::optional<std::string> failure = "no keychain is available";
  if (keychain) {
    QFuture<std::optional<std::string>> storing = QtConcurrent::run(storeKey, *keychain, trimmed, kind);
    failure = co_await storing;
  }
  if (!self) co_return;
  if (failure) {
    setErrorMessage("Couldn’t save the key to the Keychain: " + *failure);
    co_return;
  }
  apiKeys_[kind] = std::move(trimmed);
}

QCoro::Task<AppModel::KeyState> AppModel::keyState(ProviderKind kind) {
  if (!keychain) co_return KeyState::unavailable;
  QFuture<KeyState> asking = QtConcurrent::run(keyStateIn, *keychain, kind);
  const KeyState state = co_await asking;
  co_return state;
}

QCoro::Task<> AppModel::removeKey(ProviderKind kind) {
  // Forgotten first, so no provider made from now on carries the removed key.
  apiKeys_.erase(kind);
  if (!keychain) co_return;
  QFuture<void> removing = QtConcurrent::run(removeStoredKey, *keychain, kind);
  co_await removing;
}

}  // namespace orvik
