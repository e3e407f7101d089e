// The Library's sections: restoring them at start, adding, renaming, describing and removing them.
#include <QFile>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>

#include <filesystem>

#include "AppModel/AppModel.hpp"
#include "AppModel/StartupTask.hpp"
#include "Library/KBTemplate.hpp"
#include "Library/LibraryTexts.hpp"
#include "Library/SectionFolders.hpp"
#include "Platform/Json.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// The sections as stored: "workspaces" when it decodes, else one "Personal" section from the older
// "kbBookmark", else none. A stored list that does not decode is copied aside first, under the first free
// key "workspaces.unreadable-<n>", so that writing the list again never loses it.
std::vector<Workspace> storedWorkspaces(SettingsStore& defaults) {
  if (const auto bytes = defaults.readBytes("workspaces")) {
    try {
      return nlohmann::json::parse(stringOf(*bytes)).get<std::vector<Workspace>>();
    } catch (const std::exception&) {
      int n = 1;
      while (defaults.kind("workspaces.unreadable-" + std::to_string(n))) ++n;
      try {
        defaults.write("workspaces.unreadable-" + std::to_string(n), *bytes);
      } catch (const std::exception&) {
        // The settings file cannot be written: neither can the list, so the stored one stays.
      }
    }
  }
  const auto bookmark = defaults.readBytes("kbBookmark");
  if (!bookmark) return {};
  return {Workspace{Uuid::random(), "Personal", *bookmark, "", KBTemplate::personal.id, std::nullopt}};
}

// One section after its folder was looked for and opened.
struct Reopened {
  Workspace workspace;
  fs::path folder;
  std::shared_ptr<KnowledgeBase> kb;   // none when the folder is missing or could not be opened
  std::optional<std::string> failure;  // the error line's sentence when it could not be opened
};

// Opens one section from its bookmark (the folder's absolute path) when the folder exists. Touches the
// disk; never on the GUI thread.
Reopened reopenOne(Workspace workspace) {
  Reopened section{std::move(workspace), {}, nullptr, std::nullopt};
  const fs::path folder(stringOf(section.workspace.bookmark));
  std::error_code error;
  if (folder.is_absolute() && fs::is_directory(folder, error)) {
    section.folder = folder.lexically_normal();
    section.workspace.folderName = section.folder.filename().string();
    try {
      section.kb = std::make_shared<KnowledgeBase>(section.folder);
    } catch (const std::exception& failure) {
      section.failure = "Couldn’t open the “" + section.workspace.name + "” folder: " + failure.what();
    }
  }
  return section;
}

std::vector<Reopened> reopen(std::vector<Workspace> workspaces) {
  std::vector<Reopened> out;
  for (auto& workspace : workspaces) out.push_back(reopenOne(std::move(workspace)));
  return out;
}

}  // namespace

void AppModel::restoreWorkspaces() {
  runStartupTask([stored = storedWorkspaces(*defaults)] { return reopen(stored); },
                 [this](std::vector<Reopened> reopened) {
                   // A section whose folder is missing (a drive not mounted yet) stays listed, unavailable,
                   // and opens again when a refresh finds its folder back.
                   WorkspaceList kept;
                   auto kbs = kbs_;
                   auto folders = scopedURLs_;
                   std::vector<std::string> missing;
                   for (auto& section : reopened) {
                     if (section.kb) {
                       kbs[section.workspace.id] = section.kb;
                       folders[section.workspace.id] = section.folder;
                     } else if (section.failure) {
                       setErrorMessage(*section.failure);
                     } else {
                       missing.push_back(section.workspace.name);
                     }
                     kept.push_back(std::move(section.workspace));
                   }
                   setKbs(std::move(kbs));
                   setScopedURLs(std::move(folders));
                   applyHistoryLimit();
                   setWorkspaces(std::move(kept));
                   saveWorkspaces();
                   if (!missing.empty()) setInfoNotice(LibraryTexts::missingSectionsNotice(missing));
                   settleInterruptedSaves();
                   refreshWikiSoon();
                 },
                 // Only when memory ran out: the stored list stays as it is.
                 [this](const JobError& error) { setErrorMessage(error.sentence()); });
}

void AppModel::saveWorkspaces() {
  std::string text;
  try {
    text = nlohmann::json(workspaces_).dump();
  } catch (const std::exception&) {
    return;  // a name that is not UTF-8 cannot be encoded; the stored list stays
  }
  try {
    defaults->write("workspaces", Bytes(text.begin(), text.end()));
  } catch (const std::exception& error) {
    reportSettingsFailure(error);
  }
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

QCoro::Task<bool> AppModel::addWorkspace(std::string name, std::string templateID, std::string description) {
  const std::string trimmed = Text::trimWhitespaceAndNewlines(name);
  if (trimmed.empty() || !folderPanel) co_return false;
  fs::path start;
  if (const auto parent = defaults->readString("lastWikiParent")) start = *parent;
  else start = documentsFolder();

  QPointer<AppModel> self(this);
  const FolderPanelRequest request{LibraryTexts::folderChooserMessage(trimmed),
                                   LibraryTexts::folderChooserButton(trimmed), start};
  const std::optional<fs::path> chosen = co_await askForFolder(request);
  if (!self || !chosen) co_return false;
  const fs::path& folder = *chosen;
  // Remembered before the checks, so a refused folder still starts the next chooser beside it.
  try {
    defaults->write("lastWikiParent", folder.parent_path().string());
  } catch (const std::exception& error) {
    reportSettingsFailure(error);
  }

  std::vector<fs::path> open;
  for (const auto& [id, path] : scopedURLs_) open.push_back(path);
  const std::optional<KBTemplate> starter = KBTemplate::named(templateID);
  // Checked and opened off the GUI thread: both read the folder, and opening may lay out the template.
  auto opening = onPool([folder, open, starter]() -> std::variant<std::string, std::shared_ptr<KnowledgeBase>> {
    if (auto refusal = SectionFolders::addRefusal(folder, open)) return *refusal;
    const bool empty = KnowledgeBase::isEmptyFolder(folder);
    return std::make_shared<KnowledgeBase>(folder, empty ? starter : std::nullopt);
  });
  auto opened = co_await opening;
  if (!self) co_return false;
  if (!opened) {
    setErrorMessage("Couldn’t open the “" + trimmed + "” folder: " + opened.error().sentence());
    co_return false;
  }
  if (auto* refusal = std::get_if<std::string>(&opened.value())) {
    setErrorMessage(*refusal);
    co_return false;
  }
  const std::string path = folder.string();
  const std::string describing = Text::trimWhitespaceAndNewlines(description);
  Workspace section{Uuid::random(), trimmed, Bytes(path.begin(), path.end()), folder.filename().string(), templateID,
                    describing.empty() ? std::nullopt : std::optional<std::string>(describing)};
  auto kbs = kbs_;
  kbs[section.id] = std::get<std::shared_ptr<KnowledgeBase>>(opened.value());
  setKbs(std::move(kbs));
  auto folders = scopedURLs_;
  folders[section.id] = folder;
  setScopedURLs(std::move(folders));
  applyHistoryLimit();
  auto list = workspaces_;
  list.push_back(std::move(section));
  setWorkspaces(std::move(list));
  saveWorkspaces();
  settleInterruptedSaves();
  refreshWikiSoon();
  co_return true;
}

namespace {

// Changes the first listed section with `id` by `edit` and stores the list; nothing for an id not listed.
void editWorkspace(AppModel& model, const Uuid& id, const std::function<void(Workspace&)>& edit) {
  auto list = model.workspaces();
  const auto found = std::find_if(list.begin(), list.end(), [&](const Workspace& w) { return w.id == id; });
  if (found == list.end()) return;
  edit(*found);
  model.setWorkspaces(std::move(list));
  model.saveWorkspaces();
}

}  // namespace

void AppModel::renameWorkspace(const Uuid& id, const std::string& name) {
  editWorkspace(*this, id, [&](Workspace& section) { section.name = name; });
}

void AppModel::setWorkspaceDescription(const Uuid& id, const std::string& description) {
  editWorkspace(*this, id, [&](Workspace& section) { section.description = description; });
}

void AppModel::removeWorkspace(const Uuid& id) {
  auto folders = scopedURLs_;
  folders.erase(id);
  setScopedURLs(std::move(folders));
  auto kbs = kbs_;
  kbs.erase(id);
  setKbs(std::move(kbs));
  auto selectors = pageSelectors_;
  selectors.erase(id);
  setPageSelectors(std::move(selectors));
  auto list = workspaces_;
  std::erase_if(list, [&](const Workspace& w) { return w.id == id; });
  setWorkspaces(std::move(list));
  // The last save can no longer be undone whole once a section it wrote is gone.
  if (lastApplied_ && std::any_of(lastApplied_->begin(), lastApplied_->end(),
                                  [&](const WikiApplied& applied) { return applied.workspaceID == id; }))
    setLastApplied(std::nullopt);
  saveWorkspaces();
  if (selectedPage_ && selectedPage_->workspaceID == id) setSelectedPage(std::nullopt);
  refreshWikiSoon();
}

}  // namespace orvik
