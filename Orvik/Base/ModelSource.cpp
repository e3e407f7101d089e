#include "Base/ModelSource.hpp"

#include "Base/StateSingleton.hpp"
#include "Models/ModelCatalog.hpp"
#include "Models/ModelChoice.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

template <class T>
const T& nothing() {
  static const T empty;
  return empty;
}

QStringList textsOf(const auto& names) {
  QStringList out;
  for (const std::string& name : names) out.append(QString::fromStdString(name));
  return out;
}

}  // namespace

ModelSource::ModelSource(QObject* parent) : QObject(parent) {}
ModelSource::~ModelSource() = default;

ModelSource* ModelSource::create(QQmlEngine* engine, QJSEngine*) {
  return stateOf<ModelSource>(engine, "orvikModelsState");
}

void ModelSource::expose(QQmlEngine& engine, ModelSource& source) { exposeState(engine, "orvikModelsState", source); }

ProviderKind ModelSource::providerKind() const { return ProviderKind::ollama; }
const ModelSource::StringMap& ModelSource::modelNames() const { return nothing<StringMap>(); }
const ModelSource::StringList& ModelSource::ollamaModels() const { return nothing<StringList>(); }
const ModelSource::StringList& ModelSource::chatModels() const { return nothing<StringList>(); }
const ModelSource::StringMap& ModelSource::ollamaSizes() const { return nothing<StringMap>(); }
const ModelSource::StringSet& ModelSource::thinkingModels() const { return nothing<StringSet>(); }
const ModelSource::StringSet& ModelSource::remoteModels() const { return nothing<StringSet>(); }
const ModelSource::StringSet& ModelSource::localModels() const { return nothing<StringSet>(); }
bool ModelSource::ollamaRunning() const { return false; }
const ModelSource::StringMap& ModelSource::modelLabels() const { return nothing<StringMap>(); }
const ModelSource::PullMap& ModelSource::pulls() const { return nothing<PullMap>(); }
bool ModelSource::isDownloading(const std::string&) const { return false; }

std::string ModelSource::currentModel() const {
  return ModelChoice::currentModel(providerKind(), modelNames(), chatModels());
}

bool ModelSource::runsHere(const std::string& model) const {
  return localModels().contains(model) && !remoteModels().contains(model);
}

std::string ModelSource::modelDisplayName(const std::string& name) const {
  const auto size = ollamaSizes().find(name);
  return ModelCatalog::displayName(name, size == ollamaSizes().end() ? std::nullopt : std::optional(size->second),
                                   modelLabels());
}

ModelDescriptor ModelSource::modelDescriptor(const std::string& name) const {
  const auto size = ollamaSizes().find(name);
  return ModelCatalog::describe(name, size == ollamaSizes().end() ? std::nullopt : std::optional(size->second));
}

std::string ModelSource::modelNote(const std::string& name) const { return modelDescriptor(name).note; }

std::optional<std::optional<std::string>> ModelSource::knownKey(ProviderKind) const { return std::nullopt; }

QCoro::Task<std::optional<std::string>> ModelSource::apiKey(ProviderKind) { co_return std::nullopt; }

QCoro::Task<ModelSource::ModelProvider> ModelSource::choose(ProviderKind, std::function<std::string()> model) {
  co_return ModelProvider{nullptr, model()};
}

QCoro::Task<ModelSource::ModelProvider> ModelSource::modelProvider(ProviderKind kind) {
  return choose(kind, [this, kind] { return ModelChoice::currentModel(kind, modelNames(), chatModels()); });
}

QCoro::Task<std::shared_ptr<LLMProvider>> ModelSource::provider(ProviderKind kind) {
  QCoro::Task<ModelProvider> making = modelProvider(kind);
  co_return (co_await making).provider;
}

std::shared_ptr<LLMProvider> ModelSource::makeProvider(ProviderKind, const std::optional<std::string>&,
                                                       const std::string&) const {
  return nullptr;
}

QCoro::Task<> ModelSource::saveKey(std::string, ProviderKind) { co_return; }
QCoro::Task<ModelSource::KeyState> ModelSource::keyState(ProviderKind) { co_return KeyState::unavailable; }
QCoro::Task<> ModelSource::removeKey(ProviderKind) { co_return; }
void ModelSource::setProvider(ProviderKind) {}
void ModelSource::setModel(std::string) {}
void ModelSource::typeModel(std::string) {}
QCoro::Task<> ModelSource::refreshOllama() { co_return; }
void ModelSource::setModelLabel(const std::string&, const std::string&) {}
void ModelSource::downloadModel(const std::string&) {}
void ModelSource::cancelDownload(const std::string&) {}

QStringList ModelSource::ollamaModelsForQml() const { return textsOf(ollamaModels()); }

QStringList ModelSource::downloadsForQml() const {
  QStringList out;
  for (const auto& [name, progress] : pulls()) out.append(QString::fromStdString(name));
  return out;
}

}  // namespace orvik
