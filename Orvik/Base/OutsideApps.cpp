/*
 * Finds which desktop entry handles a type of content and hands files and links to other programs.
 * XdgDirs::fromEnvironment collects the folders, and handlerOf searches them in three steps: the
 * defaults in the mimeapps.list files, then the associations these add, then entries that declare
 * the type themselves. openMailLink uses that search only to learn whether a mail program exists,
 * while reveal asks the file manager over D-Bus and falls back to opening the folder.
 */
#include "Base/OutsideApps.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QUrl>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

namespace orvik::OutsideApps {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Empty pieces are dropped: "a;;b;" gives "a" and "b". Without a further separator end is the
  // text's size, so start then passes it and the loop ends.
  while (start <= text.size()) {
    const auto end = std::min(text.find(separator, start), text.size());
    if (end > start) out.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// The key-value lines of each group of a desktop-style file: group -> key -> value. Comments and lines
// outside a group are skipped; a key given twice keeps its first value.
using Groups = std::map<std::string, std::map<std::string, std::string>>;
Groups readGroups(const fs::path& file) {
  Groups groups;
  std::ifstream in(file);
  std::string line;
  std::string group;
  bool inGroup = false;
  while (std::getline(in, line)) {
    const std::string text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    if (text.front() == '[' && text.back() == ']') {
      group = text.substr(1, text.size() - 2);
      inGroup = true;
      continue;
    }
    const auto equals = text.find('=');
    if (!inGroup || equals == std::string::npos) continue;
    // A group that appears twice is merged into one, and only the first equals sign splits, so
    // "Exec=a b=c" gives the value "a b=c".
    groups[group].try_emplace(trimmed(std::string_view(text).substr(0, equals)),
                              trimmed(std::string_view(text).substr(equals + 1)));
  }
  return groups;
}

std::vector<fs::path> pathList(const char* variable, std::vector<fs::path> fallback) {
  const QByteArray value = qgetenv(variable);
  if (value.isEmpty()) return fallback;
  std::vector<fs::path> out;
  // Relative pieces are ignored: "/a:b:/c" gives /a and /c, and a list with nothing absolute in it
  // gives the fallback.
  for (const std::string& piece : split(value.toStdString(), ':'))
    if (fs::path(piece).is_absolute()) out.emplace_back(piece);
  return out.empty() ? fallback : out;
}

fs::path onePath(const char* variable, const fs::path& fallback) {
  const QByteArray value = qgetenv(variable);
  return value.isEmpty() || !fs::path(value.toStdString()).is_absolute() ? fallback : fs::path(value.toStdString());
}

std::vector<fs::path> applicationFolders(const XdgDirs& dirs) {
  std::vector<fs::path> out{dirs.dataHome / "applications"};
  for (const fs::path& dir : dirs.dataDirs) out.push_back(dir / "applications");
  return out;
}

// The file of desktop entry `id` in the applications folders: "a-b-c.desktop" may also be "a/b-c.desktop"
// or "a/b/c.desktop" (a prefix of the id stands for a subfolder).
std::optional<fs::path> entryFile(const std::string& id, const std::vector<fs::path>& folders) {
  // A slash or two dots would let the id lead out of the applications folders.
  if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos) return std::nullopt;
  for (const fs::path& folder : folders) {
    std::string relative = id;
    while (true) {
      std::error_code error;
      const fs::path candidate = folder / relative;
      if (fs::is_regular_file(candidate, error)) return candidate;
      const auto dash = relative.find('-');
      if (dash == std::string::npos) break;
      // Each turn uses up one dash from the left and keeps the earlier ones as slashes, so the
      // loop ends once none is left.
      relative[dash] = '/';
    }
  }
  return std::nullopt;
}

bool usable(const fs::path& entry) {
  const Groups groups = readGroups(entry);
  const auto group = groups.find("Desktop Entry");
  if (group == groups.end()) return false;
  // Only the exact value "true" hides an entry; without the key it is usable.
  const auto hidden = group->second.find("Hidden");
  return hidden == group->second.end() || hidden->second != "true";
}

}  // namespace

XdgDirs XdgDirs::fromEnvironment() {
  const fs::path home = QDir::homePath().toStdString();
  XdgDirs dirs;
  dirs.configHome = onePath("XDG_CONFIG_HOME", home / ".config");
  dirs.configDirs = pathList("XDG_CONFIG_DIRS", {"/etc/xdg"});
  dirs.dataHome = onePath("XDG_DATA_HOME", home / ".local" / "share");
  dirs.dataDirs = pathList("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"});
  for (std::string desktop : split(qgetenv("XDG_CURRENT_DESKTOP").toStdString(), ':')) {
    // Lowercase because handlerOf builds file names from these: a desktop "ABC" gives
    // "abc-mimeapps.list".
    std::transform(desktop.begin(), desktop.end(), desktop.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    dirs.desktops.push_back(desktop);
  }
  return dirs;
}

std::optional<fs::path> handlerOf(std::string_view mimeType, const XdgDirs& dirs) {
  const std::string type(mimeType);
  // The mimeapps.list files in the order they are consulted.
  std::vector<fs::path> lists;
  // Within a folder the files of the desktops come before the plain one, in the order the
  // environment gives the desktops.
  auto addFolder = [&](const fs::path& folder) {
    for (const std::string& desktop : dirs.desktops) lists.push_back(folder / (desktop + "-mimeapps.list"));
    lists.push_back(folder / "mimeapps.list");
  };
  addFolder(dirs.configHome);
  for (const fs::path& dir : dirs.configDirs) addFolder(dir);
  addFolder(dirs.dataHome / "applications");
  for (const fs::path& dir : dirs.dataDirs) addFolder(dir / "applications");
  const std::vector<fs::path> folders = applicationFolders(dirs);

  std::set<std::string> removed;
  std::vector<std::string> added;
  for (const fs::path& list : lists) {
    const Groups groups = readGroups(list);
    // Defaults are checked before this file's own removals are read, so a removal affects only the
    // files after it: an id removed in the config home is skipped when a file in /etc/xdg makes it
    // the default.
    if (const auto defaults = groups.find("Default Applications"); defaults != groups.end()) {
      if (const auto entry = defaults->second.find(type); entry != defaults->second.end())
        for (const std::string& id : split(entry->second, ';'))
          if (!removed.contains(id))
            if (auto file = entryFile(id, folders); file && usable(*file)) return file;
    }
    if (const auto more = groups.find("Added Associations"); more != groups.end())
      if (const auto entry = more->second.find(type); entry != more->second.end())
        for (const std::string& id : split(entry->second, ';'))
          if (!removed.contains(id)) added.push_back(id);
    if (const auto less = groups.find("Removed Associations"); less != groups.end())
      if (const auto entry = less->second.find(type); entry != less->second.end())
        for (const std::string& id : split(entry->second, ';')) removed.insert(id);
  }
  // Reached when no file names a usable default; the ids stand in the order of the files, so the
  // user's own come first.
  for (const std::string& id : added)
    if (auto file = entryFile(id, folders); file && usable(*file)) return file;
  // Entries that declare the type themselves, the home folder's first.
  for (const fs::path& folder : folders) {
    // A folder that is missing or cannot be opened ends its own loop, and the next folder is still
    // searched.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
      const fs::path& file = it->path();
      if (file.extension() != ".desktop" || !it->is_regular_file(error)) continue;
      std::string id = fs::relative(file, folder, error).generic_string();
      // Reverses what entryFile does, so that a removed id matches: "a/b.desktop" becomes
      // "a-b.desktop".
      std::replace(id.begin(), id.end(), '/', '-');
      if (removed.contains(id)) continue;
      const Groups groups = readGroups(file);
      const auto group = groups.find("Desktop Entry");
      if (group == groups.end()) continue;
      const auto types = group->second.find("MimeType");
      if (types == group->second.end()) continue;
      const auto listed = split(types->second, ';');
      if (std::find(listed.begin(), listed.end(), type) != listed.end() && usable(file)) return file;
    }
  }
  return std::nullopt;
}

void reveal(const fs::path& file, const QDBusConnection& bus, std::function<bool(const std::string& url)> open) {
  // Worked out at the start because both fallbacks need it, the second after this function has
  // returned.
  const std::string folder = QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())).toString(QUrl::FullyEncoded).toStdString();
  if (!bus.isConnected()) {
    open(folder);
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  call << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded)} << QString();
  // The call does not block: the answer, or an error after 5000 ms, arrives through the watcher,
  // which has no parent and therefore deletes itself at the end.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [folder, open = std::move(open)](QDBusPendingCallWatcher* done) {
                     if (QDBusPendingReply<>(*done).isError()) open(folder);
                     // Deleted later since the watcher is still emitting the signal that runs
                     // this.
                     done->deleteLater();
                   });
}

bool openMailLink(const std::string& url, const XdgDirs& dirs, const std::function<bool(const std::string&)>& open) {
  // Without a handler open is not called and the result is false. The entry found is not used to
  // start anything; open gets the link alone.
  return handlerOf("x-scheme-handler/mailto", dirs).has_value() && open(url);
}

}  // namespace orvik::OutsideApps
