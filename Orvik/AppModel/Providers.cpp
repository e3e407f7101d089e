// The providers of the chat: API keys from the keychain and a fresh provider per operation.
#include <QPointer>

#include "AppModel/AppModel.hpp"
#include "Models/HostedElsewhere.hpp"
#include "Models/ModelChoice.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// What the keychain holds under the key's account. Asking whether the item exists reads no value; only
// when that says no is the item looked up, to tell "no item" from a keychain that cannot be asked. Throws
// the keychain's error. Any thread.
AppModel::KeyState keyStateIn(const KeychainStore& keychain, ProviderKind kind) {
  const std::string account = KeychainStore::apiKeyAccount(rawValue(kind));
  if (keychain.exists(account)) return AppModel::KeyState::saved;
  return keychain.get(account) ? AppModel::KeyState::saved : AppModel::KeyState::missing;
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
  auto lookup = onPool([keychain = *keychain, kind] { return keychain.get(KeychainStore::apiKeyAccount(rawValue(kind))); });
  auto found = co_await lookup;
  // A failed read counts as no key now and is asked again next time.
  const bool read = found.ok();
  std::optional<std::string> key = std::move(found).valueOrNothing().value_or(std::nullopt);
  if (self && read) apiKeys_.try_emplace(kind, key);
  co_return key;
}

QCoro::Task<AppModel::ModelProvider> AppModel::choose(ProviderKind kind, std::function<std::string()> model) {
  QPointer<AppModel> self(this);
  std::optional<std::string> key;
  if (kind == ProviderKind::ollama) {
    // The server that was down at launch, or whose answer about this model failed, is asked again: until
    // it says where the model runs, the model is treated as one elsewhere. The local kind needs no key.
    if (const std::string name = model(); !runsHere(name) && !remoteModels_.contains(name)) {
      QCoro::Task<> asking = refreshOllama();
      co_await asking;
    }
  } else {
    QCoro::Task<std::optional<std::string>> reading = apiKey(kind);
    key = co_await reading;
  }
  if (!self) co_return ModelProvider{};
  std::string name = model();
  std::shared_ptr<LLMProvider> made = makeProvider(kind, key, name);
  co_return ModelProvider{std::move(made), std::move(name)};
}

QCoro::Task<AppModel::ModelProvider> AppModel::modelProvider(ProviderKind kind) {
  return choose(kind, [this, kind] { return ModelChoice::currentModel(kind, modelNames_, chatModels_); });
}

QCoro::Task<std::shared_ptr<LLMProvider>> AppModel::provider(ProviderKind kind) {
  QCoro::Task<ModelProvider> making = modelProvider(kind);
  co_return (co_await making).provider;
}

bool AppModel::runsHere(const std::string& model) const {
  return localModels_.contains(model) && !remoteModels_.contains(model);
}

std::shared_ptr<LLMProvider> AppModel::makeProvider(ProviderKind kind, const std::optional<std::string>& key,
                                                    const std::string& model) const {
  std::shared_ptr<LLMProvider> made(providerFactory(kind, key));
  if (!made || kind != ProviderKind::ollama || runsHere(model)) return made;
  return std::make_shared<HostedElsewhere>(std::move(made), remoteModels_.contains(model)
                                                                ? HostedElsewhere::Known::forwarded
                                                                : HostedElsewhere::Known::unconfirmed);
}

QCoro::Task<> AppModel::saveKey(std::string key, ProviderKind kind) {
  std::string trimmed = Text::trimWhitespaceAndNewlines(key);
  if (trimmed.empty()) co_return;
  QPointer<AppModel> self(this);
  std::optional<std::string> failure = "no keychain is available";
  if (keychain) {
    auto storing = onPool([keychain = *keychain, trimmed, kind] {
      keychain.set(trimmed, KeychainStore::apiKeyAccount(rawValue(kind)));
    });
    const auto stored = co_await storing;
    failure = stored ? std::nullopt : std::optional(stored.error().sentence());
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
  auto asking = onPool([keychain = *keychain, kind] { return keyStateIn(keychain, kind); });
  const auto state = co_await asking;
  // A keychain that cannot be asked is what `unavailable` says; the caller words it.
  co_return state ? state.value() : KeyState::unavailable;
}

QCoro::Task<> AppModel::removeKey(ProviderKind kind) {
  // Forgotten first, so no provider made from now on carries the removed key.
  apiKeys_.erase(kind);
  if (!keychain) co_return;
  QPointer<AppModel> self(this);
  auto removing = onPool([keychain = *keychain, kind] { keychain.remove(KeychainStore::apiKeyAccount(rawValue(kind))); });
  const auto removed = co_await removing;
  // A key the keychain kept is read again by the next provider, so the user must know it is still there.
  if (self && !removed) setErrorMessage("Couldn’t remove the key from the Keychain: " + removed.error().sentence());
}

}  // namespace orvik
