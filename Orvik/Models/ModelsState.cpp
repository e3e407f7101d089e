#include "Models/ModelsState.hpp"

#include <QCoreApplication>
#include <QPointer>

#include "Base/SettingForms.hpp"
#include "Models/HostedElsewhere.hpp"
#include "Models/ModelAdvisor.hpp"
#include "Models/ModelChoice.hpp"
#include "Models/OllamaProvider.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// What the keychain holds under the key's account. Asking whether the item exists reads no value; only
// when that says no is the item looked up, to tell "no item" from a keychain that cannot be asked. Throws
// the keychain's error. Any thread.
ModelSource::KeyState keyStateIn(const KeychainStore& keychain, ProviderKind kind) {
  const std::string account = KeychainStore::apiKeyAccount(rawValue(kind));
  if (keychain.exists(account)) return ModelSource::KeyState::saved;
  return keychain.get(account) ? ModelSource::KeyState::saved : ModelSource::KeyState::missing;
}

// Stores `value` in `field`; true when that changed it.
template <class T>
bool store(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

}  // namespace

ModelsState::ModelsState(AppContext context, Reach reach, QObject* parent)
    : ModelSource(parent), context_(std::move(context)), reach_(std::move(reach)) {
  if (!context_.settings) return;
  SettingsStore& settings = *context_.settings;
  providerKind_ = *SettingForm::Provider::read(settings, "provider", ProviderKind::ollama);
  modelNames_ = *SettingForm::StringMap::read(settings, "models", {});
  modelLabels_ = *SettingForm::StringMap::read(settings, "modelLabels", {});
}

ModelsState::~ModelsState() {
  if (modelsUnwritten_) writeModels();
}

void ModelsState::writeModels() {
  context_.writeSetting([this](SettingsStore& settings) { SettingForm::StringMap::write(settings, "models", modelNames_); });
}

void ModelsState::setProviderKind(ProviderKind kind) {
  if (store(providerKind_, kind)) emit choiceChanged();
}

void ModelsState::setModelNames(StringMap names) {
  if (store(modelNames_, std::move(names))) emit choiceChanged();
}

void ModelsState::setOllamaModels(StringList names) {
  if (store(ollamaModels_, std::move(names))) emit localModelsChanged();
}

void ModelsState::setChatModels(StringList names) {
  if (store(chatModels_, std::move(names))) emit localModelsChanged();
}

void ModelsState::setOllamaSizes(StringMap sizes) {
  if (store(ollamaSizes_, std::move(sizes))) emit localModelsChanged();
}

void ModelsState::setThinkingModels(StringSet names) {
  if (store(thinkingModels_, std::move(names))) emit localModelsChanged();
}

void ModelsState::setRemoteModels(StringSet names) {
  if (store(remoteModels_, std::move(names))) emit localModelsChanged();
}

void ModelsState::setLocalModels(StringSet names) {
  if (store(localModels_, std::move(names))) emit localModelsChanged();
}

void ModelsState::setOllamaRunning(bool running) {
  if (store(ollamaRunning_, running)) emit localModelsChanged();
}

void ModelsState::setModelLabels(StringMap labels) {
  if (store(modelLabels_, std::move(labels))) emit labelsChanged();
}

void ModelsState::setPulls(PullMap pulls) {
  if (store(pulls_, std::move(pulls))) emit pullsChanged();
}

// ---- Keys and providers ----

std::optional<std::optional<std::string>> ModelsState::knownKey(ProviderKind kind) const {
  if (const auto known = apiKeys_.find(kind); known != apiKeys_.end()) return known->second;
  return std::nullopt;
}

QCoro::Task<std::optional<std::string>> ModelsState::apiKey(ProviderKind kind) {
  // An explicit copy: co_return must not move the kept key out of the map.
  if (const auto known = apiKeys_.find(kind); known != apiKeys_.end()) {
    std::optional<std::string> kept = known->second;
    co_return kept;
  }
  const auto keychain = reach_.keychain ? reach_.keychain() : std::nullopt;
  if (!keychain) co_return std::nullopt;
  QPointer<ModelsState> self(this);
  auto lookup = onPool([keychain = *keychain, kind] { return keychain.get(KeychainStore::apiKeyAccount(rawValue(kind))); });
  auto found = co_await lookup;
  // A failed read counts as no key now and is asked again next time.
  const bool read = found.ok();
  std::optional<std::string> key = std::move(found).valueOrNothing().value_or(std::nullopt);
  if (self && read) apiKeys_.try_emplace(kind, key);
  co_return key;
}

QCoro::Task<ModelSource::ModelProvider> ModelsState::choose(ProviderKind kind, std::function<std::string()> model) {
  QPointer<ModelsState> self(this);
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

std::shared_ptr<LLMProvider> ModelsState::makeProvider(ProviderKind kind, const std::optional<std::string>& key,
                                                       const std::string& model) const {
  std::shared_ptr<LLMProvider> made(reach_.providerFactory(kind, key));
  if (!made || kind != ProviderKind::ollama || runsHere(model)) return made;
  return std::make_shared<HostedElsewhere>(std::move(made), remoteModels_.contains(model)
                                                                ? HostedElsewhere::Known::forwarded
                                                                : HostedElsewhere::Known::unconfirmed);
}

QCoro::Task<> ModelsState::saveKey(std::string key, ProviderKind kind) {
  std::string trimmed = Text::trimWhitespaceAndNewlines(key);
  if (trimmed.empty()) co_return;
  QPointer<ModelsState> self(this);
  std::optional<std::string> failure = "no keychain is available";
  if (const auto keychain = reach_.keychain ? reach_.keychain() : std::nullopt) {
    auto storing = onPool([keychain = *keychain, trimmed, kind] {
      keychain.set(trimmed, KeychainStore::apiKeyAccount(rawValue(kind)));
    });
    const auto stored = co_await storing;
    failure = stored ? std::nullopt : std::optional(stored.error().sentence());
  }
  if (!self) co_return;
  if (failure) {
    context_.report("Couldn’t save the key to the Keychain: " + *failure);
    co_return;
  }
  apiKeys_[kind] = std::move(trimmed);
}

QCoro::Task<ModelSource::KeyState> ModelsState::keyState(ProviderKind kind) {
  const auto keychain = reach_.keychain ? reach_.keychain() : std::nullopt;
  if (!keychain) co_return KeyState::unavailable;
  auto asking = onPool([keychain = *keychain, kind] { return keyStateIn(keychain, kind); });
  const auto state = co_await asking;
  // A keychain that cannot be asked is what `unavailable` says; the caller words it.
  co_return state ? state.value() : KeyState::unavailable;
}

QCoro::Task<> ModelsState::removeKey(ProviderKind kind) {
  // Forgotten first, so no provider made from now on carries the removed key.
  apiKeys_.erase(kind);
  const auto keychain = reach_.keychain ? reach_.keychain() : std::nullopt;
  if (!keychain) co_return;
  QPointer<ModelsState> self(this);
  auto removing = onPool([keychain = *keychain, kind] { keychain.remove(KeychainStore::apiKeyAccount(rawValue(kind))); });
  const auto removed = co_await removing;
  // A key the keychain kept is read again by the next provider, so the user must know it is still there.
  if (self && !removed) context_.report("Couldn’t remove the key from the Keychain: " + removed.error().sentence());
}

// ---- Choosing and the local server ----

void ModelsState::setProvider(ProviderKind kind) {
  setProviderKind(kind);
  context_.writeSetting([kind](SettingsStore& settings) { SettingForm::Provider::write(settings, "provider", kind); });
  if (kind == ProviderKind::ollama) refreshOllama();
}

void ModelsState::setModel(std::string name) {
  auto names = modelNames_;
  names[std::string(rawValue(providerKind_))] = std::move(name);
  setModelNames(std::move(names));
  modelsWrite_.reset();
  modelsUnwritten_ = false;
  writeModels();
}

void ModelsState::typeModel(std::string name) {
  auto names = modelNames_;
  names[std::string(rawValue(providerKind_))] = std::move(name);
  setModelNames(std::move(names));
  modelsUnwritten_ = true;
  modelsWrite_ = context_.timers->start(std::chrono::milliseconds(500), [this] {
    if (!modelsUnwritten_) return;
    modelsUnwritten_ = false;
    writeModels();
  });
}

QCoro::Task<> ModelsState::refreshOllama() {
  // The server is asked quietly: one that does not answer (or answers nonsense) is simply not running.
  QPointer<ModelsState> self(this);
  const std::uint64_t serial = ++refreshSerial_;
  // Answers count only while this state lives and no newer refresh has started.
  auto current = [&self, serial] { return self && self->refreshSerial_ == serial; };
  const std::string base = reach_.localServerURL;
  const auto resolver = reach_.hostResolver;
  auto asking = onPool([base, resolver] { return OllamaProvider::installedModels(base, *resolver); });
  auto names = co_await asking;
  if (!current()) co_return;
  if (!names) {
    setOllamaModels({});
    setChatModels({});
    setRemoteModels({});
    setLocalModels({});
    setOllamaRunning(false);
    emit refreshed();
    co_return;
  }
  setOllamaModels(std::move(names).value());

  auto askingSizes = onPool([base, resolver] { return OllamaProvider::installedListing(base, *resolver); });
  auto listed = co_await askingSizes;
  if (!current()) co_return;
  const auto listing = std::move(listed).valueOrNothing().value_or(OllamaProvider::Listing{});
  setOllamaSizes(listing.sizes);

  // One question per model tells which models can chat, which show their reasoning and, with the list,
  // which run here and which the server forwards to a host elsewhere.
  auto askingShows = onPool(
      [base, resolver, installed = ollamaModels_] { return OllamaProvider::showsOf(installed, base, *resolver); });
  auto asked = co_await askingShows;
  if (!current()) co_return;
  const auto shows = std::move(asked).valueOrNothing().value_or(OllamaProvider::ModelShows{});
  setThinkingModels(OllamaProvider::thinkingAmong(shows.capabilities));
  setChatModels(ModelChoice::chatModels(ollamaModels_, shows.capabilities));
  const auto places = OllamaProvider::placesOf(listing, shows);
  setRemoteModels(places.remote);
  setLocalModels(places.local);
  setOllamaRunning(true);
  emit refreshed();
}

void ModelsState::setModelLabel(const std::string& label, const std::string& name) {
  auto labels = modelLabels_;
  if (auto trimmed = ModelChoice::label(label)) labels[name] = std::move(*trimmed); else labels.erase(name);
  setModelLabels(std::move(labels));
  context_.writeSetting(
      [this](SettingsStore& settings) { SettingForm::StringMap::write(settings, "modelLabels", modelLabels_); });
}

// ---- Downloads ----

void ModelsState::downloadModel(const std::string& typed) {
  const std::string name = Text::trimWhitespace(typed);
  if (!ModelAdvisor::isValidModelName(name)) {
    context_.report(ModelChoice::invalidNameSentence(typed));
    return;
  }
  if (!ollamaRunning_) {
    context_.report("Ollama isn’t running. Open the Ollama app, then try again.");
    return;
  }
  if (pullTasks_.contains(name)) return;
  auto progress = pulls_;
  progress[name] = PullProgress{std::string(ModelChoice::startingStatus), std::nullopt};
  setPulls(std::move(progress));
  PullTask& task = pullTasks_[name];
  task.serial = ++pullSerial_;
  runPull(name, task.serial, task.stop.restart());
}

QCoro::Task<> ModelsState::runPull(std::string name, std::uint64_t serial, std::stop_token stop) {
  QPointer<ModelsState> self(this);
  // Progress is handed to the main thread as it comes, and only while this download is still the one
  // running under its name.
  auto onProgress = [self, name, serial](const PullProgress& progress) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, name, serial, progress] {
          if (!self) return;
          const auto task = self->pullTasks_.find(name);
          if (task == self->pullTasks_.end() || task->second.serial != serial) return;
          auto pulls = self->pulls_;
          pulls[name] = progress;
          self->setPulls(std::move(pulls));
          if (progress.status.starts_with("Error:"))
            self->context_.report("Downloading " + name + ": " + progress.status);
        },
        Qt::QueuedConnection);
  };
  auto pulling = onPool([name, base = reach_.localServerURL, resolver = reach_.hostResolver, onProgress, stop] {
    OllamaProvider::pull(name, base, *resolver, onProgress, stop);
  });
  const auto pulled = co_await pulling;
  if (!self) co_return;
  // Progress still queued behind the end is dropped by the serial check once the entry is gone.
  // A download the user stopped ends without a word.
  const bool cancelled = !pulled && (stop.stop_requested() || pulled.error().is<HttpError>([](const HttpError& error) {
                                       return error.kind() == HttpError::Case::cancelled;
                                     }));
  if (pulled) context_.report("“" + name + "” finished downloading.", NoticeContext::info());
  else if (!cancelled) context_.report("Couldn’t download " + name + ": " + pulled.error().sentence());
  if (const auto task = pullTasks_.find(name); task != pullTasks_.end() && task->second.serial == serial)
    pullTasks_.erase(task);
  auto pulls = pulls_;
  pulls.erase(name);
  setPulls(std::move(pulls));
  QCoro::Task<> refreshing = refreshOllama();
  co_await refreshing;
}

void ModelsState::cancelDownload(const std::string& name) {
  if (const auto task = pullTasks_.find(name); task != pullTasks_.end()) task->second.stop.stop();
}

}  // namespace orvik
