#pragma once

// A Library section on a test clock, shared by the page history and page write tests.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Library/FolderHandle.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Library/PageHistory.hpp"
#include "core/Library/LibraryTestSupport.hpp"
#include "support/TempDir.hpp"

namespace orvik::test::library {

using sundrelane::Date;

// 2026-03-14T09:26:53.123Z
inline Date testStart() { return Date{std::chrono::milliseconds{1'773'480'413'123}}; }

inline Date plusMilliseconds(Date date, std::int64_t milliseconds) {
  return date + std::chrono::milliseconds{milliseconds};
}

// A section in a fresh folder whose clock a test sets. Each reading of the clock gives `now` and then
// moves it on by `step` (1 ms unless a test changes it), so successive snapshots get successive stamps.
class ClockedSection {
 public:
  ClockedSection() : kb(temp.path(), std::nullopt, [this] { return tick(); }) {}
  ClockedSection(const ClockedSection&) = delete;
  ClockedSection& operator=(const ClockedSection&) = delete;

  TempDir temp;
  Date now = testStart();
  std::chrono::milliseconds step{1};
  sundrelane::KnowledgeBase kb;

  const fs::path& root() const { return temp.path(); }
  fs::path historyRoot() const { return temp / ".sundrelane/history"; }
  fs::path historyFolder(const sundrelane::PageID& id) const {
    return historyRoot() / sundrelane::PageHistory::folderName(id);
  }
  fs::path pageFile(const sundrelane::PageID& id) const { return temp / (id.path() + ".md"); }

  // The exact text of one stored version, read straight from the files; nothing when it cannot be
  // rebuilt (or the folder is missing).
  std::optional<std::string> storedText(const sundrelane::PageID& id, std::string_view stamp) const {
    try {
      const sundrelane::PageHistory history(sundrelane::FolderHandle::open(
          root(), {".sundrelane", "history", sundrelane::PageHistory::folderName(id)}, false));
      return history.text(stamp, history.storedVersions());
    } catch (const sundrelane::SafeFileWriteError&) {
      return std::nullopt;
    }
  }

  // A page with `body`, its dates fixed (write replaces `updated` anyway).
  static sundrelane::Page page(std::string body, std::string title = "Plan") {
    return {std::move(title), {}, Date{std::chrono::seconds{1'700'000'000}}, Date{}, std::move(body)};
  }

 private:
  Date tick() {
    const Date reading = now;
    now += step;
    return reading;
  }
};

}  // namespace orvik::test::library
