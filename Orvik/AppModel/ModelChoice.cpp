// The link to the chat's models, the Library's provider, and the matcher of Library pages.
#include "AppModel/AppModel.hpp"
#include "Models/ModelChoice.hpp"

namespace orvik {

using namespace sundrelane;

ModelSource& AppModel::models() const {
  static ModelSource none(nullptr);
  return models_ ? *models_ : none;
}

QCoro::Task<AppModel::ModelProvider> AppModel::libraryProvider() {
  return models().choose(kbProviderKind_, [this] { return currentKBModel(); });
}

std::shared_ptr<HybridPageSelector> AppModel::selector(const Uuid& id) {
  if (const auto found = pageSelectors_.find(id); found != pageSelectors_.end()) return found->second;
  auto made = std::make_shared<HybridPageSelector>(ModelChoice::pageEmbedder(useNomicEmbeddings_, onDeviceEmbeddings));
  auto selectors = pageSelectors_;
  selectors[id] = made;
  setPageSelectors(std::move(selectors));
  return made;
}

void AppModel::updatePageMatching() {
  const auto matcher = ModelChoice::pageMatcher(models().ollamaModels(), onDeviceEmbeddings);
  if (matcher.name == pageMatchingName_) return;
  setPageMatchingName(matcher.name);
  setUseNomicEmbeddings(matcher.usesLocalEmbeddings);
  setPageSelectors({});
}

std::vector<RetrievalSource> AppModel::librarySources() {
  std::vector<RetrievalSource> sources;
  for (const auto& section : workspaces()) {
    const auto open = kbs().find(section.id);
    if (open == kbs().end() || !open->second) continue;
    sources.push_back(RetrievalSource{section.id.string(), section.name, open->second, selector(section.id)});
  }
  return sources;
}

}  // namespace orvik
