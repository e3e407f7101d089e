#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Models/LLMProvider.hpp"
#include "Models/ModelDescriptor.hpp"
#include "Models/ProviderKind.hpp"
#include "Models/PullProgress.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// What the rest of the app reads and asks of the chat's models: the provider kind and the model chosen per
// kind, the local model server's models and where they run, the user's labels, the downloads, the API keys
// and fresh providers. The models' state implements it; the App hands it to the app model and the screens.
// This class on its own is the app without models: nothing listed, nothing chosen, no provider, every
// operation a no-op. In QML it is the singleton ModelsState, the one the App exposed. Main thread only.
class ModelSource : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ModelsState)
  QML_SINGLETON

  Q_PROPERTY(bool ollamaRunning READ ollamaRunning NOTIFY localModelsChanged)
  Q_PROPERTY(QStringList ollamaModels READ ollamaModelsForQml NOTIFY localModelsChanged)
  // The names of the models downloading now.
  Q_PROPERTY(QStringList downloads READ downloadsForQml NOTIFY pullsChanged)

 public:
  using StringList = std::vector<std::string>;
  using StringMap = std::map<std::string, std::string>;
  using StringSet = std::set<std::string>;
  using PullMap = std::map<std::string, sundrelane::PullProgress>;

  // A provider and the one model every request of a piece of work goes to.
  struct ModelProvider {
    // nullptr for a cloud kind without a key while the network gate is open (sundrelane::missingKeySentence
    // words that for the user).
    std::shared_ptr<sundrelane::LLMProvider> provider;
    std::string model;  // empty: none chosen
  };
  // What the keychain holds for the API key of a provider.
  enum class KeyState { saved, missing, unavailable };

  // No default: the QML engine would make a singleton of its own rather than ask create().
  explicit ModelSource(QObject* parent);
  ~ModelSource() override;

  // The source the QML engine's singleton gives: the one the App exposed on that engine (expose).
  static ModelSource* create(QQmlEngine* engine, QJSEngine*);
  static void expose(QQmlEngine& engine, ModelSource& source);

  // -- The choice (choiceChanged) --
  virtual sundrelane::ProviderKind providerKind() const;
  // The model stored per provider kind, by the kind's raw value.
  virtual const StringMap& modelNames() const;
  // The chat model of providerKind (ModelChoice::currentModel, the local kind choosing among chatModels);
  // empty means none chosen.
  std::string currentModel() const;

  // -- The local model server's answer (localModelsChanged) --
  virtual const StringList& ollamaModels() const;
  // Those of ollamaModels that can chat.
  virtual const StringList& chatModels() const;
  // The parameter size the server lists per model.
  virtual const StringMap& ollamaSizes() const;
  // Those that show their reasoning.
  virtual const StringSet& thinkingModels() const;
  // Those the server forwards to a host elsewhere, and those its list or details show running here.
  virtual const StringSet& remoteModels() const;
  virtual const StringSet& localModels() const;
  virtual bool ollamaRunning() const;
  // Whether the local server said `model` runs on this computer: its details or its entry of the model list
  // were read and name no host elsewhere (localModels), and neither names one (remoteModels).
  bool runsHere(const std::string& model) const;

  // -- The user's names for local models (labelsChanged) --
  virtual const StringMap& modelLabels() const;
  // The name a local model is listed under: the user's label or the catalogue's, then " (name)".
  std::string modelDisplayName(const std::string& name) const;
  sundrelane::ModelDescriptor modelDescriptor(const std::string& name) const;
  std::string modelNote(const std::string& name) const;

  // -- Downloads (pullsChanged) --
  virtual const PullMap& pulls() const;
  virtual bool isDownloading(const std::string& name) const;

  // -- Keys and providers --
  // The API key of `kind` already read or saved in this run (which may be none); nothing when the keychain
  // has not been asked yet.
  virtual std::optional<std::optional<std::string>> knownKey(sundrelane::ProviderKind kind) const;
  // The API key of `kind`, or nothing (no key, or a keychain that could not be read, which is not kept).
  virtual QCoro::Task<std::optional<std::string>> apiKey(sundrelane::ProviderKind kind);
  // The provider of `kind` for the model `model` names when called: for the local kind, after the server
  // has been asked again about a model whose place it has not told.
  virtual QCoro::Task<ModelProvider> choose(sundrelane::ProviderKind kind, std::function<std::string()> model);
  // A fresh provider of `kind` with its API key from apiKey(), for the kind's chat model (choose).
  QCoro::Task<ModelProvider> modelProvider(sundrelane::ProviderKind kind);
  // The same without the model.
  QCoro::Task<std::shared_ptr<sundrelane::LLMProvider>> provider(sundrelane::ProviderKind kind);
  // The provider for `kind` and `key`, to be used with `model`; for the local kind, unless the server said
  // `model` runs here (runsHere), one that is treated as a cloud provider everywhere.
  virtual std::shared_ptr<sundrelane::LLMProvider> makeProvider(sundrelane::ProviderKind kind,
                                                                const std::optional<std::string>& key,
                                                                const std::string& model) const;
  virtual QCoro::Task<> saveKey(std::string key, sundrelane::ProviderKind kind);
  virtual QCoro::Task<KeyState> keyState(sundrelane::ProviderKind kind);
  virtual QCoro::Task<> removeKey(sundrelane::ProviderKind kind);

  // -- Choosing and the local server --
  virtual void setProvider(sundrelane::ProviderKind kind);
  virtual void setModel(std::string name);
  virtual void typeModel(std::string name);
  virtual QCoro::Task<> refreshOllama();
  virtual void setModelLabel(const std::string& label, const std::string& name);
  virtual void downloadModel(const std::string& name);
  virtual void cancelDownload(const std::string& name);

  // The provider kind or a kind's stored model changed.
  Q_SIGNAL void choiceChanged();
  // Part of the local server's answer changed: its models, sizes, capabilities, places or whether it runs.
  Q_SIGNAL void localModelsChanged();
  Q_SIGNAL void labelsChanged();
  Q_SIGNAL void pullsChanged();

 private:
  QStringList ollamaModelsForQml() const;
  QStringList downloadsForQml() const;
};

}  // namespace orvik
