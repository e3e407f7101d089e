// The page reader's operations: loading the selected page, reading and restoring its stored versions,
// deleting it, and handing its file to the file manager or to Obsidian. Each acts on the page the reader
// shows, so that what the user sees is what the action touches.
#include <QPointer>

#include "AppModel/AppModel.hpp"
#include "Base/OutsideApps.hpp"
#include "Library/ObsidianLink.hpp"
#include "Library/ReaderTexts.hpp"

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<KnowledgeBase> storeOf(const types::KnowledgeBaseMap& kbs, const std::optional<OpenPage>& shown) {
  if (!shown) return nullptr;
  const auto found = kbs.find(shown->ref.workspaceID);
  return found == kbs.end() ? nullptr : found->second;
}

}  // namespace

void AppModel::selectedPageAssigned(const OptionalPageRef& old) {
  const OptionalPageRef shown = shownPage_ ? OptionalPageRef(shownPage_->ref) : std::nullopt;
  if (old == selectedPage_ && shown == selectedPage_) return;
  loadSelectedPage();
}

void AppModel::setShownPage(std::optional<OpenPage> page) {
  if (shownPage_ == page) return;
  shownPage_ = std::move(page);
  emit shownPageChanged();
}

QCoro::Task<> AppModel::loadSelectedPage() {
  QPointer<AppModel> self(this);
  const std::uint64_t load = ++pageLoads_;
  const auto kb = selectedKB();
  if (!kb || !selectedPage_) {
    setShownPage(std::nullopt);
    co_return;
  }
  const PageRef ref = *selectedPage_;
  auto loading = onPool([kb, ref] {
    Page page = kb->read(ref.pageID);
    return OpenPage{ref, std::move(page), kb->history(ref.pageID), kb->backlinks(ref.pageID)};
  });
  auto loaded = co_await loading;
  // A newer load, or a newer selection, owns the reader now.
  if (!self || load != pageLoads_ || selectedPage_ != ref) co_return;
  // A page that cannot be read (gone, refused, not text) leaves the reader empty without a message.
  setShownPage(loaded ? std::optional(std::move(loaded.value())) : std::nullopt);
}

QCoro::Task<std::optional<Page>> AppModel::versionPreview(PageVersion version) {
  const auto kb = storeOf(kbs_, shownPage_);
  if (!kb) co_return std::nullopt;
  auto reading = onPool([kb, id = shownPage_->ref.pageID, version] { return kb->readVersion(version, id); });
  auto read = co_await reading;
  // A version that cannot be read leaves the comparison as it was, without a message.
  if (!read) co_return std::nullopt;
  co_return std::move(read.value());
}

QCoro::Task<> AppModel::restoreVersion(PageVersion version) {
  QPointer<AppModel> self(this);
  const auto kb = storeOf(kbs_, shownPage_);
  if (!kb) co_return;
  const PageRef ref = shownPage_->ref;
  auto restoring = onPool(&libraryWrites_, [kb, id = ref.pageID, version] { kb->revert(id, version); });
  auto restored = co_await restoring;
  if (!self) co_return;
  if (!restored) {
    setErrorMessage(std::string(ReaderTexts::restoreFailedPrefix) + restored.error().sentence());
    co_return;
  }
  setLastApplied(std::nullopt);
  setInfoNotice(std::string(ReaderTexts::restoredNotice));
  if (selectedPage_ == ref) {
    QCoro::Task<> reloading = loadSelectedPage();
    co_await reloading;
    if (!self) co_return;
  }
  QCoro::Task<> refreshing = refreshWiki();
  co_await refreshing;
}

QCoro::Task<> AppModel::deleteShownPage() {
  QPointer<AppModel> self(this);
  const auto kb = storeOf(kbs_, shownPage_);
  if (!kb) co_return;
  const PageRef ref = shownPage_->ref;
  auto deleting = onPool(&libraryWrites_, [kb, id = ref.pageID] { kb->deletePage(id); });
  auto deleted = co_await deleting;
  if (!self) co_return;
  if (!deleted) {
    setErrorMessage(std::string(ReaderTexts::deleteFailedPrefix) + deleted.error().sentence());
    co_return;
  }
  setLastApplied(std::nullopt);
  if (selectedPage_ == ref) setSelectedPage(std::nullopt);
  setInfoNotice(std::string(ReaderTexts::deletedNotice));
  QCoro::Task<> refreshing = refreshWiki();
  co_await refreshing;
}

QCoro::Task<> AppModel::revealShownPage() {
  QPointer<AppModel> self(this);
  const auto kb = storeOf(kbs_, shownPage_);
  if (!kb) co_return;
  auto locating = onPool([kb, id = shownPage_->ref.pageID] { return kb->location(id); });
  auto located = co_await locating;
  // A location that cannot be formed shows nothing.
  if (!self || !located || !located.value()) co_return;
  revealFile(*located.value());
}

QCoro::Task<> AppModel::openShownPageInObsidian() {
  QPointer<AppModel> self(this);
  const auto kb = storeOf(kbs_, shownPage_);
  if (!kb) co_return;
  if (!OutsideApps::handlerOf(ObsidianLink::bundleIdentifier, OutsideApps::XdgDirs::fromEnvironment())) {
    setInfoNotice(std::string(ReaderTexts::obsidianMissing));
    co_return;
  }
  auto locating = onPool([kb, id = shownPage_->ref.pageID] { return kb->location(id); });
  auto located = co_await locating;
  if (!self) co_return;
  const std::optional<std::string> link =
      located && located.value() ? ObsidianLink::url(located.value()->string()) : std::nullopt;
  if (!link) {
    setErrorMessage(std::string(ReaderTexts::obsidianNoLink));
    co_return;
  }
  if (openUrl(*link)) setInfoNotice(std::string(ReaderTexts::obsidianAsked));
  else setErrorMessage(std::string(ReaderTexts::obsidianRefused));
}

}  // namespace orvik
