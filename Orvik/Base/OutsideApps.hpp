#pragma once

// The desktop's other applications: which one handles a kind of link, and showing a file in the file
// manager. Main thread.

#include <QDBusConnection>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik::OutsideApps {

// Where the desktop keeps its application choices and entries (the XDG base directories), and the
// desktops named by XDG_CURRENT_DESKTOP (lower-cased), which pick "<desktop>-mimeapps.list" first.
struct XdgDirs {
  std::filesystem::path configHome;
  std::vector<std::filesystem::path> configDirs;
  std::filesystem::path dataHome;
  std::vector<std::filesystem::path> dataDirs;
  std::vector<std::string> desktops;

  // The directories the environment names, with the XDG base directory defaults for unset or empty ones.
  static XdgDirs fromEnvironment();
};

// The desktop entry of the application that opens `mimeType` (for links: "x-scheme-handler/<scheme>"):
// the first installed entry of "Default Applications" in the mimeapps.list files, read in XDG order
// (config before data, each home before its system directories, desktop-specific lists first); else of
// "Added Associations"; else the first entry found in the applications folders that lists the type in
// its MimeType key. Entries a list read before names under "Removed Associations", and entries marked
// Hidden, do not count. Reads files only; runs nothing.
std::optional<std::filesystem::path> handlerOf(std::string_view mimeType, const XdgDirs& dirs);

// Hands the mailto link `url` to `open` when a program takes mailto links in `dirs`: the desktop takes any
// link and opens nothing when no program handles it. False when there is none, or `open` refused.
bool openMailLink(const std::string& url, const XdgDirs& dirs, const std::function<bool(const std::string&)>& open);

// Asks the file manager on `bus` to show `file` selected (org.freedesktop.FileManager1 ShowItems). When
// there is no such service or it refuses, `open` is handed the file's folder as a file URL instead. Returns
// at once; the fallback runs when the answer comes.
void reveal(const std::filesystem::path& file, const QDBusConnection& bus,
            std::function<bool(const std::string& url)> open);

}  // namespace orvik::OutsideApps
