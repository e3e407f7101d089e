#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Library/FolderHandle.hpp"
#include "Library/PageID.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Files.hpp"

namespace sundrelane {

// The stored versions of one page: the files of the page's own folder below ".sundrelane/history".
// The oldest kept version is a full copy, "<stamp>.md", holding the page file's bytes; each later one is
// normally a delta, "<stamp>.diff", the JSON form of a HistoryDiff against the version just before it,
// whose `base` names that version's stamp. A version is rebuilt from the nearest full copy at or before
// it by applying the deltas in between; any misfit (an unreadable or undecodable file, a `base` that is
// not the previous stamp, a delta that does not apply, a digest that differs, a copy that is not UTF-8)
// makes it unreadable, never wrong.
//
// Stamps are "yyyyMMdd'T'HHmmssSSS" in UTC, optionally followed by "-" and a counter. A file of the folder
// counts as a version only when its name is a stamp (1 to 30 characters of 0-9, "T" and "-") followed by
// ".md" or ".diff"; everything else is ignored. Stamps rise: each new one sorts after every stored one,
// even when the clock has gone back (see nextStamp), so a delta chain is never broken by the clock.
//
// This is the history's file work only. KnowledgeBase checks the page's location, opens the folder
// without following links, and runs one operation at a time; a PageHistory assumes both. Move-only.
// Errors are SafeFileWriteError (io, unsafePath) from the folder.
class PageHistory {
 public:
  enum class Kind { full, diff };

  struct StoredVersion {
    std::string stamp;
    Kind kind = Kind::full;
    bool operator==(const StoredVersion&) const = default;
  };

  // `folder` is the page's history folder, opened without following links.
  explicit PageHistory(FolderHandle folder) noexcept : folder_(std::move(folder)) {}

  // The name of the page's folder: its components joined with "__". Components of a valid location hold
  // no "_", so the name is unambiguous. A joined name over 255 bytes becomes its first bytes (without a
  // trailing "_"), one "_" and the SHA-256 of the whole joined name in hexadecimal: 255
  // bytes at most, distinct from every joined name and from every other page's short name.
  static std::string folderName(const PageID& id);

  // Whether `text` may be a stamp: 1 to 30 characters, each a digit, "T" or "-". Checked before a
  // version id is used anywhere near a file name.
  static bool isStamp(std::string_view text) noexcept;

  // The order of stamps: by the part before the first "-" in plain character order, then by the rest,
  // shorter first, then in plain order, so that counters rise as numbers do (‘…123-9’ before ‘…123-10’).
  // For stamps without counters, and counters of one length, this is plain character order.
  static bool sortsBefore(std::string_view a, std::string_view b) noexcept;

  // The time in the first 18 characters of `stamp`; nothing when they are no stamp time.
  static std::optional<Date> dateOf(std::string_view stamp) noexcept;

  // The versions, oldest first. A stamp stored both as a copy and as a delta (left by an interrupted
  // compaction or pruning, both holding the same text) is listed once, as the copy. Empty when the
  // folder cannot be listed. Throws only std::bad_alloc.
  std::vector<StoredVersion> storedVersions() const;

  // The text of the version `stamp` of `versions` (a list from storedVersions); nothing when it is not
  // listed or cannot be rebuilt. Throws only std::bad_alloc.
  std::optional<std::string> text(std::string_view stamp, const std::vector<StoredVersion>& versions) const;

  // The stamp a version made at `now` takes: `now` formatted, or, when that does not sort after the
  // newest of `versions`, the newest stamp with its counter raised by one (‘…123’ → ‘…123-1’,
  // ‘…123-1’ → ‘…123-2’); in either case the counter is raised further while a file of that stamp
  // exists. Throws SafeFileWriteError io.
  std::string nextStamp(Date now, const std::vector<StoredVersion>& versions) const;

  // Stores `text` (UTF-8) as a new version under nextStamp(now) and returns the stamp: a delta against the
  // newest version when there is one and its text can be rebuilt, otherwise a full copy. The file is
  // replaced whole and the folder flushed. Throws SafeFileWriteError; a file written is complete.
  std::string add(std::string_view text, Date now);

  // Turns every full copy after the oldest version into a delta against the version before it, where
  // the delta is proven to rebuild the copy exactly; copies that cannot be proven, and deltas, are left
  // alone. The oldest version is never touched. The deltas are written first, then the folder is flushed
  // once, then the converted copies are removed: at every moment each version is readable from disk.
  // Costs one listing when only the oldest version is a copy. Throws SafeFileWriteError on a write,
  // flush or removal error; conversions written before it are finished (flushed, copies removed) where
  // the folder can still be flushed.
  void compact();

  // compact() in two halves, so that the compaction of many pages flushes its files together: writes the
  // deltas into `batch` (not yet in place; the batch may be committed on the way when it grows long) and
  // adds their stamps to `converted`. Throws SafeFileWriteError; what was added before stays added.
  void compactInto(Files::ReplacementBatch& batch, std::vector<std::string>& converted) const;

  // Commits `batch` and then removes the copies of `converted` (which are then cleared). Throws
  // SafeFileWriteError on a failed commit (no copy is removed) or removal.
  void finishCompaction(Files::ReplacementBatch& batch, std::vector<std::string>& converted) const;

  // How many files a compaction batch holds before it is committed on the way.
  static constexpr std::size_t kBatchFiles = 256;

  // Keeps the newest `limit` versions (nothing happens without a limit, or with no more versions than
  // it): the oldest kept one is rewritten as a full copy when it is a delta, then the older ones are
  // removed, oldest first. An oldest kept delta that cannot be rebuilt stays as it is (it and the deltas
  // after it up to the next copy are unreadable whatever is kept). Throws SafeFileWriteError on a write
  // or removal error.
  void prune(std::optional<int> limit);

  // The total size in bytes of the version files; a size that cannot be read counts as 0. Never fails
  // but std::bad_alloc.
  std::uint64_t size() const;

 private:
  // The text of versions[index] given the text of versions[index - 1] (nothing when that is unknown).
  std::optional<std::string> step(const std::vector<StoredVersion>& versions, std::size_t index,
                                  const std::optional<std::string>& previous) const;
  // The text of versions[index], replayed from the nearest full copy at or before it.
  std::optional<std::string> textAt(const std::vector<StoredVersion>& versions, std::size_t index) const;
  // The content of a full copy: nothing when it cannot be read or is not UTF-8.
  std::optional<std::string> readCopy(const std::string& stamp) const;

  FolderHandle folder_;
};

}  // namespace sundrelane
