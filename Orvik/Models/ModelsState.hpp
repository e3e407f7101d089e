#pragma once

#include <QObject>

#include <QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Base/AppContext.hpp"
#include "Base/BackgroundJob.hpp"
#include "Base/ModelSource.hpp"
#include "Base/Services.hpp"
#include "Platform/HostResolver.hpp"
#include "Records/KeychainStore.hpp"

namespace orvik {

// The chat's models: the provider kind and the model chosen per kind, the local model server's models with
// their sizes, capabilities and places, the user's labels, the downloads and the API keys held for the run.
// Made once from the app's context; its settings ("provider", "models", "modelLabels") are read when it is
// made. Sentences for the user go to the context's notices, the end of each question to the local server
// leaves through refreshed, which the App connects. Main thread only.
class ModelsState final : public orvik::ModelSource {
  Q_OBJECT

 public:
  // What the models reach outside the app: the factory of providers, the local server and how its host is
  // resolved, and the keychain of the API keys (none while storage has not opened it).
  struct Reach {
    ProviderFactory providerFactory = &sundrelane::makeProvider;
    std::string localServerURL;
    std::shared_ptr<const sundrelane::HostResolver> hostResolver;
    std::function<std::optional<sundrelane::KeychainStore>()> keychain;
  };

  ModelsState(AppContext context, Reach reach, QObject* parent = nullptr);
  // A typed model name still waiting for its write is written.
  ~ModelsState() override;

  sundrelane::ProviderKind providerKind() const override { return providerKind_; }
  // Makes `kind` the provider kind without storing it.
  void setProviderKind(sundrelane::ProviderKind kind);
  const StringMap& modelNames() const override { return modelNames_; }
  void setModelNames(StringMap names);

  const StringList& ollamaModels() const override { return ollamaModels_; }
  void setOllamaModels(StringList names);
  const StringList& chatModels() const override { return chatModels_; }
  void setChatModels(StringList names);
  const StringMap& ollamaSizes() const override { return ollamaSizes_; }
  void setOllamaSizes(StringMap sizes);
  const StringSet& thinkingModels() const override { return thinkingModels_; }
  void setThinkingModels(StringSet names);
  const StringSet& remoteModels() const override { return remoteModels_; }
  void setRemoteModels(StringSet names);
  const StringSet& localModels() const override { return localModels_; }
  void setLocalModels(StringSet names);
  bool ollamaRunning() const override { return ollamaRunning_; }
  void setOllamaRunning(bool running);

  const StringMap& modelLabels() const override { return modelLabels_; }
  void setModelLabels(StringMap labels);
  const PullMap& pulls() const override { return pulls_; }
  void setPulls(PullMap pulls);
  bool isDownloading(const std::string& name) const override { return pullTasks_.contains(name); }

  std::optional<std::optional<std::string>> knownKey(sundrelane::ProviderKind kind) const override;
  // The keychain is read once, on the thread pool; the answer is then kept in memory for the run.
  QCoro::Task<std::optional<std::string>> apiKey(sundrelane::ProviderKind kind) override;
  // For the local kind, a model whose place the server has not told (runsHere, remoteModels) is asked about
  // again first. The model is read after that.
  QCoro::Task<ModelProvider> choose(sundrelane::ProviderKind kind, std::function<std::string()> model) override;
  // The reach's provider for `kind` and `key`, to be used with `model`; for the local kind, unless the
  // server said `model` runs here (runsHere), one that is treated as a cloud provider everywhere.
  std::shared_ptr<sundrelane::LLMProvider> makeProvider(sundrelane::ProviderKind kind,
                                                        const std::optional<std::string>& key,
                                                        const std::string& model) const override;
  // Stores the key, trimmed of white space and line breaks, as the API key of `kind` (on the thread pool);
  // a blank key changes nothing. A keychain failure is reported and keeps the key held before.
  QCoro::Task<> saveKey(std::string key, sundrelane::ProviderKind kind) override;
  // Whether the keychain holds a key of `kind`, asked on the thread pool without keeping the key:
  // unavailable when it cannot be asked (no keychain, no Secret Service, a locked collection).
  QCoro::Task<KeyState> keyState(sundrelane::ProviderKind kind) override;
  // Forgets the key held for the run at once, then deletes the API key of `kind` from the keychain (on the
  // thread pool). A keychain failure is reported; the key it kept is read again when next needed.
  QCoro::Task<> removeKey(sundrelane::ProviderKind kind) override;

  // Chooses the chat provider and always writes "provider"; the local kind also refreshes the local models.
  void setProvider(sundrelane::ProviderKind kind) override;
  // Stores `name` as given as the model of providerKind and writes "models".
  void setModel(std::string name) override;
  // The model name as it is being typed: held at once as the model of providerKind, written to "models"
  // only once typing pauses for half a second (or when the models' state goes away), so a name typed key
  // by key is written once. setModel and the next typed name take over a pending write.
  void typeModel(std::string name) override;
  // Asks the local model server for its models, sizes and capabilities (chatModels: those that can chat;
  // thinkingModels; remoteModels: those it forwards to a host elsewhere; localModels: those its list or
  // details show running here), then says refreshed. An unreachable server empties ollamaModels,
  // chatModels and both places and clears ollamaRunning, silently. Never fails. A refresh overtaken by a
  // newer one drops its answers and says nothing.
  QCoro::Task<> refreshOllama() override;
  // Sets (trimmed) or, for a blank label, removes the user's label of model `name`; writes "modelLabels".
  void setModelLabel(const std::string& label, const std::string& name) override;
  // Starts downloading the model `name` (trimmed of spaces and tabs) from the local server, with its
  // progress in pulls; refused with a reported sentence for a text that is no model name or while the
  // server is not running; nothing when that model is already downloading. The end is reported.
  void downloadModel(const std::string& name) override;
  // Stops the download of exactly `name`; it then ends without an error line.
  void cancelDownload(const std::string& name) override;

  // A question to the local server ended, answered or not.
  Q_SIGNAL void refreshed();

 private:
  QCoro::Task<> runPull(std::string name, std::uint64_t serial, std::stop_token stop);
  void writeModels();

  AppContext context_;
  Reach reach_;

  sundrelane::ProviderKind providerKind_ = sundrelane::ProviderKind::ollama;
  StringMap modelNames_;
  StringList ollamaModels_;
  StringList chatModels_;
  StringMap ollamaSizes_;
  StringSet thinkingModels_;
  StringSet remoteModels_;
  StringSet localModels_;
  bool ollamaRunning_ = false;
  StringMap modelLabels_;
  PullMap pulls_;

  // API keys read or saved in this run, by kind; a keychain error is never kept.
  std::map<sundrelane::ProviderKind, std::optional<std::string>> apiKeys_;
  // The running download per model name; the serial tells a download from a later one of the same name.
  struct PullTask {
    TaskSlot stop;
    std::uint64_t serial = 0;
  };
  std::map<std::string, PullTask> pullTasks_;
  std::uint64_t pullSerial_ = 0;
  // The newest refresh of the local server; an older one still waiting on the server drops its answers.
  std::uint64_t refreshSerial_ = 0;
  // The write of a typed model name that waits for typing to pause.
  std::unique_ptr<TimerHandle> modelsWrite_;
  bool modelsUnwritten_ = false;
};

}  // namespace orvik
