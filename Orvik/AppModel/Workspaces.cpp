#include <filesystem>

#include "AppModel/AppModel.hpp"
#include "AppModel/StartupTask.hpp"
#include "Library/KBTemplate.hpp"
#include "Platform/Json.hpp"

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// The sections as stored: "workspaces" when it decodes, else one "Personal" section from the older
// "kbBookmark", else none.
std::vector<Workspace> storedWorkspaces(const SettingsStore& defaults) {
  if (const auto bytes = defaults.readBytes("workspaces")) {
    try {
      return nlohmann::json::parse(stringOf(*bytes)).get<std::vector<Workspace>>();
    } catch (const std::exception&) {
      // falls back to the older key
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
  std::shared_ptr<KnowledgeBase> kb;  // none when the folder is missing or could not be opened
  std::optional<std::string> failure;  // the error line's sentence when it could not be opened
};

// Resolves each section's bookmark (the folder's absolute path) and opens the folders that still exist.
// Touches the disk; never on the GUI thread.
std::vector<Reopened> reopen(std::vector<Workspace> workspaces) {
  std::vector<Reopened> out;
  for (auto& workspace : workspaces) {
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
    out.push_back(std::move(section));
  }
  return out;
}

}  // namespace

void AppModel::restoreWorkspaces() {
  runStartupTask([stored = storedWorkspaces(*defaults)] { return reopen(stored); },
                 [this](std::vector<Reopened> reopened) {
                   WorkspaceList kept;
                   auto kbs = kbs_;
                   auto folders = scopedURLs_;
                   std::vector<std::string> missing;
                   for (auto& section : reopened) {
                     if (section.kb) {
                       kbs[section.workspace.id] = section.kb;
                       folders[section.workspace.id] = section.folder;
                       kept.push_back(std::move(section.workspace));
                     } else if (section.failure) {
                       setErrorMessage(*section.failure);
                     } else {
                       missing.push_back("“" + section.workspace.name + "”");
                     }
                   }
                   setKbs(std::move(kbs));
                   setScopedURLs(std::move(folders));
                   applyHistoryLimit();
                   setWorkspaces(std::move(kept));
                   saveWorkspaces();
                   if (missing.empty()) return;
                   std::string names;
                   for (const auto& name : missing) names += (names.empty() ? "" : ", ") + name;
                   setInfoNotice("The folder for " + names + " isn’t where it was, so " +
                                 (missing.size() == 1 ? "that section was" : "those sections were") +
                                 " taken off your list. Your files are untouched. If you moved the folder, add it "
                                 "again with Add Library.");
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

}  // namespace orvik
