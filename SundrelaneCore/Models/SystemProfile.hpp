#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sundrelane {

// Facts about this computer that decide which local models suit it. A plain value: make one with designated
// initialisers for a made-up machine (`machine` then stays empty), or read this one with current().
struct SystemProfile {
  // Where current() looks. Tests point `root` at a folder that holds small copies of the files below, laid
  // out as on a real system (proc/cpuinfo, etc/os-release, ...), and `home` at any folder.
  struct Sources {
    std::filesystem::path root = "/";
    // The folder whose file system's free space is reported; empty means $HOME.
    std::filesystem::path home;
  };

  // The processor's brand name ("model name" of /proc/cpuinfo), or "Unknown chip".
  std::string chip{};
  // The hardware model (the firmware's product name, or the device tree's model), or empty.
  std::string machine{};
  // Physical memory in gibibytes (bytes / 2^30).
  double memoryGB = 0;
  // Space available to the user on the home folder's file system, in gigabytes (bytes / 10^9); 0 when it
  // cannot be read.
  double freeDiskGB = 0;
  // The operating system's name and version as it presents itself ("Debian GNU/Linux 12 (bookworm)");
  // "Linux" when it does not say.
  std::string macOS{};

  bool operator==(const SystemProfile&) const = default;

  // The profile of this computer. Never fails: a fact that cannot be read takes the fallback named above.
  // Reads files and the system's counters each time it is called; any thread, though $HOME must not change
  // meanwhile.
  static SystemProfile current();
  static SystemProfile current(const Sources& sources);

  // The parsers behind current(), pure and for any thread. Each takes a file's whole content (bytes that
  // are not UTF-8 read as U+FFFD) and never throws but std::bad_alloc.

  // The trimmed value of the first "model name" line of /proc/cpuinfo that is not blank; "Unknown chip"
  // when there is none (64-bit ARM systems have none).
  static std::string chipFromCPUInfo(std::string_view cpuinfo);

  // A firmware or device-tree model text without its NUL terminators and surrounding white space; empty
  // for the placeholders that board makers leave unfilled ("To Be Filled By O.E.M.", "System Product
  // Name", "Default string", ...).
  static std::string machineFromModelText(std::string_view text);

  // PRETTY_NAME of an os-release file, unquoted and unescaped as the shell would read it (the last
  // assignment wins, lines that are not a well-formed assignment are skipped); "Linux" when it has none
  // or it is empty.
  static std::string systemVersionFromOSRelease(std::string_view osRelease);
};

}  // namespace sundrelane
