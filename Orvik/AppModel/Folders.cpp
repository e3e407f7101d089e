// The folders the features start from and the folder chooser every feature asks through; and the entry
// into the Library place.
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QStandardPaths>

#include "AppModel/AppModel.hpp"

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

void AppModel::sidebarModeAssigned(const SidebarMode&) {
  if (sidebarMode_ == SidebarMode::wiki) emit libraryEntered();
}

fs::path AppModel::documentsFolder() const {
  const QString named = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const fs::path folder = QFile::encodeName(named).toStdString();
  std::error_code error;
  // The error_code overload reports a folder that cannot be examined as false instead of throwing,
  // so the home folder is used.
  if (!named.isEmpty() && fs::is_directory(folder, error)) return folder;
  return homeFolder;
}

QCoro::Task<std::optional<fs::path>> AppModel::askForFolder(const FolderPanelRequest& request) {
  // Shared because QPromise can only be moved, while a std::function needs a callable that can be
  // copied.
  auto promise = std::make_shared<QPromise<std::optional<fs::path>>>();
  QFuture<std::optional<fs::path>> answered = promise->future();
  promise->start();
  folderPanel(request, [promise](std::optional<fs::path> folder) {
    promise->addResult(std::move(folder));
    promise->finish();
  });
  // Waited for without a value: if the callback is dropped unanswered, the promise's destructor
  // cancels the future, which then holds no result and counts as no folder.
  QFuture<void> finished(answered);
  co_await finished;
  if (answered.resultCount() == 0 || !answered.result()) co_return std::nullopt;
  co_return answered.result()->lexically_normal();
}

}  // namespace orvik
