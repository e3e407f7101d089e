// The chat model per provider, the local model server's models, their labels and downloads.
#include <QCoreApplication>
#include <QPointer>

#include "AppModel/AppModel.hpp"
#include "Models/ModelAdvisor.hpp"
#include "Models/ModelCatalog.hpp"
#include "Models/ModelChoice.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;

std::string AppModel::currentModel() const { return ModelChoice::currentModel(providerKind_, modelNames_, chatModels_); }

void AppModel::setProvider(ProviderKind kind) {
  setProviderKind(kind);
  writeSetting<SettingForm::Provider>("provider", kind);
  if (kind == ProviderKind::ollama) refreshOllama();
}

void AppModel::setModel(std::string name) {
  auto names = modelNames_;
  names[std::string(rawValue(providerKind_))] = std::move(name);
  setModelNames(std::move(names));
  modelsWrite_.reset();
  modelsUnwritten_ = false;
  writeSetting<SettingForm::StringMap>("models", modelNames_);
}

void AppModel::typeModel(std::string name) {
  auto names = modelNames_;
  names[std::string(rawValue(providerKind_))] = std::move(name);
  setModelNames(std::move(names));
  modelsUnwritten_ = true;
  modelsWrite_ = timers_->start(std::chrono::milliseconds(500), [this] {
    if (!modelsUnwritten_) return;
    modelsUnwritten_ = false;
    writeSetting<SettingForm::StringMap>("models", modelNames_);
  });
}

QCoro::Task<> AppModel::refreshOllama() {
  // The server is asked quietly: one that does not answer (or answers nonsense) is simply not running.
  QPointer<AppModel> self(this);
  const std::string base = localServerURL;
  const auto resolver = hostResolver;
  auto asking = onPool([base, resolver] { return OllamaProvider::installedModels(base, *resolver); });
  auto names = co_await asking;
  if (!self) co_return;
  if (!names) {
    setOllamaModels({});
    setChatModels({});
    setRemoteModels({});
    setLocalModels({});
    setOllamaRunning(false);
    updatePageMatching();
    co_return;
  }
  setOllamaModels(std::move(names).value());

  auto askingSizes = onPool([base, resolver] { return OllamaProvider::installedListing(base, *resolver); });
  auto listed = co_await askingSizes;
  if (!self) co_return;
  const auto listing = std::move(listed).valueOrNothing().value_or(OllamaProvider::Listing{});
  setOllamaSizes(listing.sizes);

  // One question per model tells which models can chat, which show their reasoning and, with the list,
  // which run here and which the server forwards to a host elsewhere.
  auto askingShows = onPool(
      [base, resolver, installed = ollamaModels_] { return OllamaProvider::showsOf(installed, base, *resolver); });
  auto asked = co_await askingShows;
  if (!self) co_return;
  const auto shows = std::move(asked).valueOrNothing().value_or(OllamaProvider::ModelShows{});
  setThinkingModels(OllamaProvider::thinkingAmong(shows.capabilities));
  setChatModels(ModelChoice::chatModels(ollamaModels_, shows.capabilities));
  const auto places = OllamaProvider::placesOf(listing, shows);
  setRemoteModels(places.remote);
  setLocalModels(places.local);
  setOllamaRunning(true);
  updatePageMatching();
}

std::string AppModel::modelDisplayName(const std::string& name) const {
  const auto size = ollamaSizes_.find(name);
  return ModelCatalog::displayName(name, size == ollamaSizes_.end() ? std::nullopt : std::optional(size->second),
                                   modelLabels_);
}

ModelDescriptor AppModel::modelDescriptor(const std::string& name) const {
  const auto size = ollamaSizes_.find(name);
  return ModelCatalog::describe(name, size == ollamaSizes_.end() ? std::nullopt : std::optional(size->second));
}

std::string AppModel::modelNote(const std::string& name) const { return modelDescriptor(name).note; }

void AppModel::setModelLabel(const std::string& label, const std::string& name) {
  auto labels = modelLabels_;
  if (auto trimmed = ModelChoice::label(label)) labels[name] = std::move(*trimmed); else labels.erase(name);
  setModelLabels(std::move(labels));
  writeSetting<SettingForm::StringMap>("modelLabels", modelLabels_);
}

void AppModel::downloadModel(const std::string& typed) {
  const std::string name = Text::trimWhitespace(typed);
  if (!ModelAdvisor::isValidModelName(name)) {
    setErrorMessage(ModelChoice::invalidNameSentence(typed));
    return;
  }
  if (!ollamaRunning_) {
    setErrorMessage("Ollama isn’t running. Open the Ollama app, then try again.");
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

QCoro::Task<> AppModel::runPull(std::string name, std::uint64_t serial, std::stop_token stop) {
  QPointer<AppModel> self(this);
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
            self->setErrorMessage("Downloading " + name + ": " + progress.status);
        },
        Qt::QueuedConnection);
  };
  auto pulling = onPool([name, base = localServerURL, resolver = hostResolver, onProgress, stop] {
    OllamaProvider::pull(name, base, *resolver, onProgress, stop);
  });
  const auto pulled = co_await pulling;
  if (!self) co_return;
  // Progress still queued behind the end is dropped by the serial check once the entry is gone.
  // A download the user stopped ends without a word.
  const bool cancelled = !pulled && (stop.stop_requested() || pulled.error().is<HttpError>([](const HttpError& error) {
                                       return error.kind() == HttpError::Case::cancelled;
                                     }));
  if (pulled) setInfoNotice("“" + name + "” finished downloading.");
  else if (!cancelled) setErrorMessage("Couldn’t download " + name + ": " + pulled.error().sentence());
  if (const auto task = pullTasks_.find(name); task != pullTasks_.end() && task->second.serial == serial)
    pullTasks_.erase(task);
  auto pulls = pulls_;
  pulls.erase(name);
  setPulls(std::move(pulls));
  QCoro::Task<> refreshing = refreshOllama();
  co_await refreshing;
}

void AppModel::cancelDownload(const std::string& name) {
  if (const auto task = pullTasks_.find(name); task != pullTasks_.end()) task->second.stop.stop();
}

}  // namespace orvik
