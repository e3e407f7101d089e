#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Base/DictationSession.hpp"
#include "Base/Synthesiser.hpp"
#include "Base/Timers.hpp"
#include "Guard/VPNStatusMonitor.hpp"
#include "Models/AppleEmbeddingProvider.hpp"
#include "Models/LLMProvider.hpp"
#include "Models/OllamaProvider.hpp"
#include "Models/ProviderKind.hpp"
#include "Platform/HostResolver.hpp"
#include "Records/ChatLock.hpp"
#include "Retrieval/WikiCommand.hpp"

namespace orvik {

// What the open panel for attaching shows: its message and the title of its confirming button.
struct FilePanelRequest {
  std::string message;
  std::string confirmTitle;
  bool operator==(const FilePanelRequest&) const = default;
};

// Shows the open panel for several files (no folders, any kind) and later calls `answer` once on the main
// thread with the chosen files in the panel's order, or with none when the user cancelled.
using FilePanel =
    std::function<void(FilePanelRequest request, std::function<void(std::vector<std::filesystem::path>)> answer)>;

// What the folder chooser for a Library section shows: its message (its title on Linux), the title of its
// confirming button, and the folder it starts in.
struct FolderPanelRequest {
  std::string message;
  std::string confirmTitle;
  std::filesystem::path startFolder;
  bool operator==(const FolderPanelRequest&) const = default;
};

// Shows the folder chooser (folders only, new folders can be made) and later calls `answer` once on the
// main thread with the chosen folder, or with none when the user cancelled.
using FolderPanel =
    std::function<void(FolderPanelRequest request, std::function<void(std::optional<std::filesystem::path>)> answer)>;

// Asks for a chat's new title: shows the rename dialog holding `title` and later calls `answer` once on the
// main thread with the field's text, or with none when the user cancelled.
using RenamePrompt =
    std::function<void(std::string title, std::function<void(std::optional<std::string>)> answer)>;

// What the save panel of a new file shows: its message (its title on Linux), the file name it suggests and
// the one name filter it offers ("PDF (*.pdf)").
struct SavePanelRequest {
  std::string message;
  std::string suggestedName;
  std::string nameFilter;
  bool operator==(const SavePanelRequest&) const = default;
};

// Shows the save panel (new folders can be made) and later calls `answer` once on the main thread with the
// chosen location, or with none when the user cancelled.
using SavePanel =
    std::function<void(SavePanelRequest request, std::function<void(std::optional<std::filesystem::path>)> answer)>;

// Makes the provider of a kind for one operation, with the kind's API key when it has one.
using ProviderFactory = std::function<std::unique_ptr<sundrelane::LLMProvider>(
    sundrelane::ProviderKind, const std::optional<std::string>& apiKey)>;

// The PBKDF2 iteration counts of a new chat lock: the password's and the recovery code's.
struct LockCost {
  std::uint32_t password = sundrelane::ChatLock::passwordIterations;
  std::uint32_t recovery = sundrelane::ChatLock::recoveryIterations;
};

// What the app model reaches outside itself and tests replace, given once to its constructor. A
// default-constructed Services is the running application's.
struct Services {
  // sundrelane::makeProvider in the app.
  ProviderFactory providerFactory = &sundrelane::makeProvider;
  // Where the local model server is asked for its models and downloads, and how its host is resolved.
  std::string localServerURL{sundrelane::OllamaProvider::defaultBaseURL};
  std::shared_ptr<const sundrelane::HostResolver> hostResolver = std::make_shared<sundrelane::SystemHostResolver>();
  // Whether the system offers an on-device sentence embedder.
  bool onDeviceEmbeddings = sundrelane::AppleEmbeddingProvider::isAvailable();
  // The clock of delayed work (notice clearing, the typed model's write); none: QTimer on the main thread.
  std::unique_ptr<Timers> timers;
  // The speech synthesiser that reads answers aloud; none: speech-dispatcher.
  std::unique_ptr<Synthesiser> synthesiser;
  // The VPN state as the system reports it; called off the main thread and may block for a few seconds.
  std::function<sundrelane::VPNStatus()> vpnStatus = [] { return sundrelane::VPNStatusMonitor().current(); };
  // The cost of new chat locks; tests make it small.
  LockCost lockCost;

  // The main window's dialogs and the settings window; none until the windows install their own
  // (AppModel::installDialogs, installSettingsOpener). Without a panel nothing can be attached, without a
  // prompt no chat is renamed by asking, without an opener the settings command does nothing.
  FilePanel filePanel;
  RenamePrompt renamePrompt;
  std::function<void()> openSettings;
  // The folder chooser of a new Library section; without one no section can be added.
  FolderPanel folderPanel;
  // Hands a link to the desktop (the Obsidian hand-off) and answers whether it was taken; none:
  // QDesktopServices::openUrl.
  std::function<bool(const std::string& url)> openUrl;
  // Shows a file selected in the file manager; none: OutsideApps::reveal on the session bus.
  std::function<void(const std::filesystem::path& file)> revealFile;
  // The bus name of the desktop portal whose save dialog and folder chooser the windows ask first, on the
  // session bus; where none answers by that name, the app's own dialogs show.
  std::string filePortal = "org.freedesktop.portal.Desktop";

  // Neighbouring features the chat pipeline hands messages and replies to; none while their feature is
  // not built.
  // The agent sheet for a goal ("/agent ..."); without one the sheet is only shown.
  std::function<void(const std::string& goal)> openAgentHandler;
  // Runs a typed Library command on the message and answers whether it took it; without one the model's
  // own runWikiCommand does.
  std::function<bool(const sundrelane::WikiCommand& command, const std::string& message)> wikiCommandHandler;
  // The voice conversation: the reply so far after every answer piece, and the finished reply.
  std::function<void(const std::string& replySoFar)> voiceReadHandler;
  std::function<void(const std::string& reply)> voiceReplyHandler;
  // The speech recogniser of every dictation feature; none while this system offers none (dictation is
  // then not offered).
  std::shared_ptr<DictationSession> dictation;
};

}  // namespace orvik
