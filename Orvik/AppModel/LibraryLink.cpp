// What the features still in the model read and ask of the Library, which lives in its own state, through
// the link the App makes; and the folder chooser every feature asks through.
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QStandardPaths>

#include "AppModel/AppModel.hpp"

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// What `read` gives, or an empty value without a link.
template <class T>
const T& linked(const std::function<const T&()>& read) {
  static const T none{};
  return read ? read() : none;
}

}  // namespace

const types::WorkspaceList& AppModel::workspaces() const { return linked(libraryLink_.workspaces); }
const types::KnowledgeBaseMap& AppModel::kbs() const { return linked(libraryLink_.kbs); }
const types::FolderMap& AppModel::scopedURLs() const { return linked(libraryLink_.scopedURLs); }
const types::PageSummaryMap& AppModel::allWikiPages() const { return linked(libraryLink_.allWikiPages); }
const types::FileNameMap& AppModel::hiddenFiles() const { return linked(libraryLink_.hiddenFiles); }
const types::OptionalPageRef& AppModel::selectedPage() const { return linked(libraryLink_.selectedPage); }

void AppModel::setSelectedPage(OptionalPageRef page) {
  if (libraryLink_.setSelectedPage) libraryLink_.setSelectedPage(std::move(page));
}

void AppModel::restoreLibrary(DataFolderSource layoutFolder) {
  if (libraryLink_.restore) libraryLink_.restore(std::move(layoutFolder));
}

QCoro::Task<> AppModel::refreshWiki() {
  if (!libraryLink_.refresh) co_return;
  QCoro::Task<> refreshing = libraryLink_.refresh();
  co_await refreshing;
}

std::string AppModel::sourceLabel(const std::string& source) const {
  return libraryLink_.sourceLabel ? libraryLink_.sourceLabel(source) : std::string();
}

void AppModel::openSource(const std::string& source) {
  if (libraryLink_.openSource) libraryLink_.openSource(source);
}

QCoro::Task<> AppModel::openPage(std::string name) {
  if (!libraryLink_.openPage) co_return;
  QCoro::Task<> opening = libraryLink_.openPage(std::move(name));
  co_await opening;
}

const KBJobState& AppModel::kbJob() const { return linked(libraryLink_.kbJob); }

bool AppModel::kbSheetVisible() const { return !libraryLink_.kbSheetVisible || libraryLink_.kbSheetVisible(); }

void AppModel::setKbSheetVisible(bool visible) {
  if (libraryLink_.setKbSheetVisible) libraryLink_.setKbSheetVisible(visible);
}

const types::OptionalWikiDeletion& AppModel::pendingWikiDeletion() const {
  return linked(libraryLink_.pendingDeletion);
}

void AppModel::setPendingWikiDeletion(OptionalWikiDeletion request) {
  if (libraryLink_.setPendingDeletion) libraryLink_.setPendingDeletion(std::move(request));
}

QCoro::Task<> AppModel::confirmWikiDeletion(WikiDeletion request) {
  if (!libraryLink_.confirmDeletion) co_return;
  QCoro::Task<> confirming = libraryLink_.confirmDeletion(std::move(request));
  co_await confirming;
}

bool AppModel::canUndoLastSave() const { return libraryLink_.canUndo && libraryLink_.canUndo(); }

bool AppModel::canSaveToKnowledgeBase() const { return libraryLink_.canSave && libraryLink_.canSave(); }

void AppModel::saveToKnowledgeBase() {
  if (libraryLink_.save) libraryLink_.save();
}

void AppModel::cancelKBJob() {
  if (libraryLink_.cancelJob) libraryLink_.cancelJob();
}

void AppModel::undoLastSave() {
  if (libraryLink_.undo) libraryLink_.undo();
}

void AppModel::openLibraryReview(KBReview review, bool inFront) {
  if (libraryLink_.openReview) libraryLink_.openReview(std::move(review), inFront);
}

bool AppModel::runWikiCommand(const WikiCommand& command, const std::string& text) {
  return libraryLink_.runCommand && libraryLink_.runCommand(command, text);
}

QCoro::Task<AppModel::ModelProvider> AppModel::libraryProvider() {
  if (!libraryLink_.libraryModel) co_return ModelProvider{};
  QCoro::Task<ModelProvider> making = libraryLink_.libraryModel();
  co_return co_await making;
}

std::vector<RetrievalSource> AppModel::librarySources() {
  return libraryLink_.sources ? libraryLink_.sources() : std::vector<RetrievalSource>{};
}

std::shared_ptr<HybridPageSelector> AppModel::selector(const Uuid& id) {
  return libraryLink_.selector ? libraryLink_.selector(id) : nullptr;
}

void AppModel::updatePageMatching() {
  if (libraryLink_.matchPages) libraryLink_.matchPages(models().ollamaModels());
}

QThreadPool& AppModel::libraryWrites() {
  return libraryLink_.writes ? libraryLink_.writes() : *QThreadPool::globalInstance();
}

// Every entry into the Library place (also one into the place already shown) reads the sections again, so
// pages changed by other programs show up; with the folder watch a rescan of an unchanged Library is cheap.
// With no section listed there is nothing to read (the launch place is chosen before the sections are
// restored, and restoring reads them).
void AppModel::sidebarModeAssigned(const SidebarMode&) {
  if (sidebarMode_ == SidebarMode::wiki && !workspaces().empty()) refreshWiki();
}

fs::path AppModel::documentsFolder() const {
  const QString named = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const fs::path folder = QFile::encodeName(named).toStdString();
  std::error_code error;
  if (!named.isEmpty() && fs::is_directory(folder, error)) return folder;
  return homeFolder;
}

QCoro::Task<std::optional<fs::path>> AppModel::askForFolder(const FolderPanelRequest& request) {
  auto promise = std::make_shared<QPromise<std::optional<fs::path>>>();
  QFuture<std::optional<fs::path>> answered = promise->future();
  promise->start();
  folderPanel(request, [promise](std::optional<fs::path> folder) {
    promise->addResult(std::move(folder));
    promise->finish();
  });
  QFuture<void> finished(answered);
  co_await finished;
  if (answered.resultCount() == 0 || !answered.result()) co_return std::nullopt;
  co_return answered.result()->lexically_normal();
}

}  // namespace orvik
