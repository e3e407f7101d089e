#include "Models/SystemProfile.hpp"

#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>

#include "Platform/Files.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view unknownChip = "Unknown chip";
constexpr std::string_view unnamedSystem = "Linux";  // os-release's own default for PRETTY_NAME

// The content of `path`, or nothing when it is missing or cannot be read: every fact here has a fallback,
// so a file we may not read is no different from one that is not there.
std::optional<std::string> readIfPresent(const fs::path& path) {
  try {
    return Files::readFile(path);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

// Calls `visit(line)` for every line of `text`, without its line break.
template <typename Visit>
void forEachLine(std::string_view text, Visit&& visit) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    visit(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// A value of an os-release assignment read as the shell reads one word: single quotes keep everything,
// double quotes let a backslash escape only $ ` " and \, and outside quotes a backslash escapes any
// character. Nothing when a quote is left open.
std::optional<std::string> unquoteShellValue(std::string_view value) {
  constexpr std::string_view escapableInDoubleQuotes = "$`\"\\";
  std::string out;
  enum class Mode { plain, single, dbl } mode = Mode::plain;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (mode) {
      case Mode::plain:
        if (c == '\\') {
          if (i + 1 < value.size()) out += value[++i];
        } else if (c == '\'') {
          mode = Mode::single;
        } else if (c == '"') {
          mode = Mode::dbl;
        } else {
          out += c;
        }
        break;
      case Mode::single:
        if (c == '\'')
          mode = Mode::plain;
        else
          out += c;
        break;
      case Mode::dbl:
        if (c == '\\' && i + 1 < value.size() && escapableInDoubleQuotes.find(value[i + 1]) != std::string_view::npos) {
          out += value[++i];
        } else if (c == '"') {
          mode = Mode::plain;
        } else {
          out += c;
        }
        break;
    }
  }
  if (mode != Mode::plain) return std::nullopt;
  return out;
}

// Free space for an unprivileged user on the file system holding `folder`, in bytes / 10^9; 0 when unknown.
double freeGigabytes(const fs::path& folder) {
  if (folder.empty() || !folder.is_absolute()) return 0;
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) return 0;
  return static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize) / 1e9;
}

double physicalMemoryGibibytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  return static_cast<double>(pages) * static_cast<double>(pageSize) / 1073741824.0;
}

fs::path homeFromEnvironment() {
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] == '/' ? fs::path(home) : fs::path();
}

}  // namespace

std::string SystemProfile::chipFromCPUInfo(std::string_view cpuinfo) {
  std::string chip;
  forEachLine(cpuinfo, [&](std::string_view line) {
    if (!chip.empty()) return;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || Text::trimWhitespace(line.substr(0, colon)) != "model name") return;
    chip = Text::trimWhitespaceAndNewlines(Text::decodeUTF8Lossy(line.substr(colon + 1)));
  });
  return chip.empty() ? std::string(unknownChip) : chip;
}

std::string SystemProfile::machineFromModelText(std::string_view text) {
  // Texts that board makers leave in the firmware's product name when they do not fill it in; they say
  // nothing about the machine, so it is better shown as unknown.
  static constexpr std::array<std::string_view, 8> placeholders = {
      "to be filled by o.e.m.", "system product name", "default string", "not applicable",
      "not specified",          "none",                "o.e.m.",         "oem"};
  std::string model = Text::decodeUTF8Lossy(text);
  std::erase(model, '\0');  // device-tree strings end in NUL
  model = Text::trimWhitespaceAndNewlines(model);
  const std::string lower = Text::lowercased(model);
  for (const std::string_view placeholder : placeholders)
    if (lower == placeholder) return {};
  return model;
}

std::string SystemProfile::systemVersionFromOSRelease(std::string_view osRelease) {
  std::optional<std::string> prettyName;
  forEachLine(osRelease, [&](std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string assignment = Text::trimWhitespace(line);
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos || assignment.compare(0, equals, "PRETTY_NAME") != 0) return;
    if (auto value = unquoteShellValue(std::string_view(assignment).substr(equals + 1))) prettyName = std::move(value);
  });
  std::string name = prettyName ? Text::trimWhitespaceAndNewlines(Text::decodeUTF8Lossy(*prettyName)) : std::string();
  return name.empty() ? std::string(unnamedSystem) : name;
}

SystemProfile SystemProfile::current() { return current(Sources{}); }

SystemProfile SystemProfile::current(const Sources& sources) {
  const fs::path& root = sources.root;
  SystemProfile profile;

  const auto cpuinfo = readIfPresent(root / "proc/cpuinfo");
  profile.chip = chipFromCPUInfo(cpuinfo.value_or(std::string()));

  // The firmware's product name on PCs; the device tree's model on ARM boards, which have no firmware table.
  for (const char* file : {"sys/class/dmi/id/product_name", "proc/device-tree/model",
                           "sys/firmware/devicetree/base/model"}) {
    if (const auto text = readIfPresent(root / file)) {
      profile.machine = machineFromModelText(*text);
      if (!profile.machine.empty()) break;
    }
  }

  profile.memoryGB = physicalMemoryGibibytes();
  profile.freeDiskGB = freeGigabytes(sources.home.empty() ? homeFromEnvironment() : sources.home);

  auto osRelease = readIfPresent(root / "etc/os-release");
  if (!osRelease) osRelease = readIfPresent(root / "usr/lib/os-release");
  profile.macOS = systemVersionFromOSRelease(osRelease.value_or(std::string()));
  return profile;
}

}  // namespace sundrelane
