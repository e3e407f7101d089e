#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "Guard/HideList.hpp"
#include "Guard/HideListError.hpp"
#include "Records/SealedFile.hpp"
#include "Records/SecretBox.hpp"

namespace sundrelane {

// Keeps the hide list in one sealed file, "hide-list.sundrelane", in the data folder. Holds no copy of the
// list: every load reads the file and every save rewrites it whole.
//
// A file that cannot be read, or that a newer version wrote, is never overwritten: the app keeps cloud
// sends paused until the user saves a list that can be written.
//
// Thread rule: any thread; operations run one at a time. Not copyable.
class HideListStore {
 public:
  static constexpr std::string_view fileName = "hide-list.sundrelane";

  // `folder` is the data folder. Touches no file.
  HideListStore(const std::filesystem::path& folder, SecretBox box);

  HideListStore(const HideListStore&) = delete;
  HideListStore& operator=(const HideListStore&) = delete;

  const std::filesystem::path& path() const noexcept { return file_.path(); }

  // The stored list exactly as read (its version included), or a new HideList when there is no file;
  // creates nothing. Throws HideListError(newerFormat) for a file of a newer version; FileReadError;
  // SecretBoxError(decryptionFailed) for a file sealed under another key or context; JsonError for a
  // document that does not decode (a missing key included). Nothing falls back to the default list.
  HideList load() const;

  // Replaces the file with `list`, written as version 1; makes the folder (0700) when missing.
  // Throws HideListError(newerFormat) or SealedFileError(keptUnreadableFile), writing nothing, when the file
  // on disk is newer or cannot be read; FileWriteError (the earlier file then stays whole); JsonError for a
  // term that is not valid UTF-8.
  void save(const HideList& list);

 private:
  struct Format {
    using Document = HideList;
    static constexpr std::string_view fileName = HideListStore::fileName;
    static constexpr std::string_view context = "orvik.hide-list";  // never changes once files exist
    static constexpr std::int64_t currentVersion = HideList::currentVersion;
    static constexpr bool setsUnreadableFileAside = false;
    static HideListError newerFormat(std::int64_t version) { return HideListError::newerFormat(version); }
  };

  SealedFile<Format> file_;
};

}  // namespace sundrelane
