#include "Library/PageHistory.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <nlohmann/json.hpp>

#include "Library/HistoryDiff.hpp"
#include "Platform/Crypto.hpp"
#include "Platform/Files.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {
namespace {

constexpr std::size_t kMaxStampLength = 30;
constexpr std::size_t kStampTimeLength = 18;
constexpr std::size_t kMaxFolderNameBytes = 255;  // NAME_MAX of the usual Linux file systems
constexpr mode_t kVersionMode = 0644;  // as the page files themselves

constexpr std::string_view kCopyExtension = ".md";
constexpr std::string_view kDeltaExtension = ".diff";

std::string fileName(std::string_view stamp, PageHistory::Kind kind) {
  std::string name(stamp);
  name += kind == PageHistory::Kind::full ? kCopyExtension : kDeltaExtension;
  return name;
}

// `stamp` with its counter raised by one: the digits after its last "-" counted up, or "-1" appended
// when it has none. Always sorts after `stamp`. Nothing when the result would be too long for a stamp.
std::optional<std::string> raisedCounter(std::string_view stamp) {
  std::string raised(stamp);
  const std::size_t dash = raised.rfind('-');
  const bool hasCounter = dash != std::string::npos && dash + 1 < raised.size() &&
                          raised.find_first_not_of("0123456789", dash + 1) == std::string::npos;
  if (!hasCounter) {
    raised += "-1";
  } else {
    std::size_t digit = raised.size();
    while (digit > dash + 1 && raised[digit - 1] == '9') raised[--digit] = '0';
    if (digit == dash + 1)
      raised.insert(dash + 1, 1, '1');  // 9 → 10, 99 → 100
    else
      ++raised[digit - 1];
  }
  if (raised.size() > kMaxStampLength) return std::nullopt;
  return raised;
}

}  // namespace

std::string PageHistory::folderName(const PageID& id) {
  std::string name;
  for (const std::string& component : id.components) {
    if (!name.empty()) name += "__";
    name += component;
  }
  if (name.size() <= kMaxFolderNameBytes) return name;
  // Too long for the file system. The short form keeps a readable prefix, cut before any "_", then one
  // "_" and the digest of the whole name: a single "_" between other characters never occurs in a joined
  // name, so no page's plain name can take a short one.
  const std::string digest = Crypto::sha256Hex(name);
  std::size_t cut = kMaxFolderNameBytes - 1 - digest.size();
  while (cut > 0 && name[cut - 1] == '_') --cut;
  name.resize(cut);
  name += '_';
  name += digest;
  return name;
}

bool PageHistory::isStamp(std::string_view text) noexcept {
  return !text.empty() && text.size() <= kMaxStampLength &&
         std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == 'T' || c == '-'; });
}

bool PageHistory::sortsBefore(std::string_view a, std::string_view b) noexcept {
  const std::size_t dashA = std::min(a.find('-'), a.size());
  const std::size_t dashB = std::min(b.find('-'), b.size());
  const std::string_view timeA = a.substr(0, dashA), timeB = b.substr(0, dashB);
  if (timeA != timeB) return timeA < timeB;
  const std::string_view counterA = a.substr(dashA), counterB = b.substr(dashB);
  if (counterA.size() != counterB.size()) return counterA.size() < counterB.size();
  return counterA < counterB;
}

std::optional<Date> PageHistory::dateOf(std::string_view stamp) noexcept {
  if (stamp.size() < kStampTimeLength) return std::nullopt;
  return parseHistoryStamp(stamp.substr(0, kStampTimeLength));
}

std::vector<PageHistory::StoredVersion> PageHistory::storedVersions() const {
  std::vector<FolderHandle::Entry> entries;
  try {
    entries = folder_.entries();
  } catch (const SafeFileWriteError&) {
    return {};
  }
  std::vector<StoredVersion> versions;
  for (const FolderHandle::Entry& entry : entries) {
    const std::string_view name = entry.name;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) continue;
    const std::string_view stamp = name.substr(0, dot), extension = name.substr(dot);
    if (!isStamp(stamp)) continue;
    if (extension == kCopyExtension)
      versions.push_back({std::string(stamp), Kind::full});
    else if (extension == kDeltaExtension)
      versions.push_back({std::string(stamp), Kind::diff});
  }
  std::stable_sort(versions.begin(), versions.end(), [](const StoredVersion& a, const StoredVersion& b) {
    if (a.stamp != b.stamp) return sortsBefore(a.stamp, b.stamp);
    return a.kind == Kind::full && b.kind == Kind::diff;
  });
  // Both forms of one stamp hold the same text; the copy needs nothing before it.
  versions.erase(std::unique(versions.begin(), versions.end(),
                             [](const StoredVersion& a, const StoredVersion& b) { return a.stamp == b.stamp; }),
                 versions.end());
  return versions;
}

std::optional<std::string> PageHistory::readCopy(const std::string& stamp) const {
  std::optional<std::string> bytes;
  try {
    bytes = folder_.readFile(fileName(stamp, Kind::full));
  } catch (const SafeFileWriteError&) {
    return std::nullopt;
  }
  if (!bytes || !Text::isValidUTF8(*bytes)) return std::nullopt;
  return bytes;
}

std::optional<std::string> PageHistory::step(const std::vector<StoredVersion>& versions, std::size_t index,
                                             const std::optional<std::string>& previous) const {
  const StoredVersion& version = versions[index];
  if (version.kind == Kind::full) return readCopy(version.stamp);
  if (!previous || index == 0) return std::nullopt;

  std::optional<std::string> bytes;
  try {
    bytes = folder_.readFile(fileName(version.stamp, Kind::diff));
  } catch (const SafeFileWriteError&) {
    return std::nullopt;
  }
  if (!bytes) return std::nullopt;
  HistoryDiff delta;
  try {
    delta = HistoryDiff::decoded(*bytes);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
  if (delta.base != versions[index - 1].stamp) return std::nullopt;
  return delta.apply(*previous);
}

std::optional<std::string> PageHistory::textAt(const std::vector<StoredVersion>& versions, std::size_t index) const {
  std::size_t start = index + 1;
  for (std::size_t i = index + 1; i-- > 0;) {
    if (versions[i].kind == Kind::full) {
      start = i;
      break;
    }
  }
  if (start > index) return std::nullopt;
  std::optional<std::string> current = readCopy(versions[start].stamp);
  for (std::size_t i = start + 1; current && i <= index; ++i) current = step(versions, i, current);
  return current;
}

std::optional<std::string> PageHistory::text(std::string_view stamp, const std::vector<StoredVersion>& versions) const {
  const auto found = std::find_if(versions.begin(), versions.end(),
                                  [&](const StoredVersion& version) { return version.stamp == stamp; });
  if (found == versions.end()) return std::nullopt;
  return textAt(versions, static_cast<std::size_t>(found - versions.begin()));
}

std::string PageHistory::nextStamp(Date now, const std::vector<StoredVersion>& versions) const {
  std::string stamp = formatHistoryStamp(now);
  // A clock set back (or two versions within one millisecond) must not put the new version among the
  // older ones, where the next delta would name the wrong predecessor.
  if (!versions.empty() && !sortsBefore(versions.back().stamp, stamp)) {
    if (std::optional<std::string> raised = raisedCounter(versions.back().stamp)) stamp = std::move(*raised);
  }
  while (folder_.status(fileName(stamp, Kind::full)) || folder_.status(fileName(stamp, Kind::diff))) {
    std::optional<std::string> raised = raisedCounter(stamp);
    if (!raised) throw SafeFileWriteError::io(EEXIST);
    stamp = std::move(*raised);
  }
  return stamp;
}

std::string PageHistory::add(std::string_view text, Date now) {
  const std::vector<StoredVersion> versions = storedVersions();
  const std::string stamp = nextStamp(now, versions);
  if (!versions.empty() && sortsBefore(versions.back().stamp, stamp)) {
    if (const std::optional<std::string> newest = textAt(versions, versions.size() - 1)) {
      std::optional<std::string> encoded;
      try {
        encoded = HistoryDiff::make(*newest, text, versions.back().stamp).encoded();
      } catch (const nlohmann::json::exception&) {
      } catch (const Crypto::CryptoError&) {
      }
      if (encoded) {
        folder_.replaceFile(fileName(stamp, Kind::diff), *encoded, kVersionMode);
        return stamp;
      }
    }
  }
  // No versions yet, or a newest one that cannot be rebuilt: a copy keeps this version readable.
  folder_.replaceFile(fileName(stamp, Kind::full), text, kVersionMode);
  return stamp;
}

void PageHistory::compact() {
  Files::ReplacementBatch batch;
  std::vector<std::string> converted;
  try {
    compactInto(batch, converted);
  } catch (...) {
    // The conversions written before the failure are finished; the failure is the one reported.
    try {
      finishCompaction(batch, converted);
    } catch (const SafeFileWriteError&) {
    }
    throw;
  }
  finishCompaction(batch, converted);
}

// The deltas go into `batch` unflushed and out of place; only once a commit has made them durable are
// the copies they replace removed (finishCompaction). Until then a copy and its delta hold the same text
// and the copy is the one listed, so after a crash at any point every version is still readable.
void PageHistory::compactInto(Files::ReplacementBatch& batch, std::vector<std::string>& converted) const {
  const std::vector<StoredVersion> versions = storedVersions();
  const auto firstLaterCopy = std::find_if(versions.begin() + std::min<std::ptrdiff_t>(1, std::ssize(versions)),
                                           versions.end(),
                                           [](const StoredVersion& version) { return version.kind == Kind::full; });
  if (firstLaterCopy == versions.end()) return;

  // One pass from there on, carrying the text of the version just before: converting a copy keeps its
  // stamp and text, so the texts carried stay those that a fresh rebuild would give.
  const auto first = static_cast<std::size_t>(firstLaterCopy - versions.begin());
  std::optional<std::string> previous = textAt(versions, first - 1);
  for (std::size_t index = first; index < versions.size(); ++index) {
    const StoredVersion& version = versions[index];
    if (version.kind == Kind::diff) {
      previous = step(versions, index, previous);
      continue;
    }
    std::optional<std::string> text = readCopy(version.stamp);
    if (text && previous) {
      std::optional<std::string> encoded;
      try {
        const HistoryDiff delta = HistoryDiff::make(*previous, *text, versions[index - 1].stamp);
        if (delta.apply(*previous) == text) encoded = delta.encoded();
      } catch (const nlohmann::json::exception&) {
      } catch (const Crypto::CryptoError&) {
      }
      if (encoded) {
        try {
          // A long history is committed part by part, each file's descriptor being held until then.
          if (batch.size() >= kBatchFiles) batch.commit();
          batch.add(folder_.descriptor(), fileName(version.stamp, Kind::diff), *encoded, kVersionMode);
        } catch (const FileWriteError& error) {
          throw SafeFileWriteError::io(error.errorNumber());
        }
        converted.push_back(version.stamp);
      }
    }
    previous = std::move(text);
  }
}

void PageHistory::finishCompaction(Files::ReplacementBatch& batch, std::vector<std::string>& converted) const {
  if (converted.empty()) return;
  try {
    batch.commit();
  } catch (const FileWriteError& error) {
    // The copies stay: whatever of the deltas reached the disk, each version is still readable.
    converted.clear();
    throw SafeFileWriteError::io(error.errorNumber());
  }
  for (const std::string& stamp : converted) folder_.removeFile(fileName(stamp, Kind::full));
  converted.clear();
}

void PageHistory::prune(std::optional<int> limit) {
  if (!limit) return;
  const std::size_t keep = static_cast<std::size_t>(std::max(*limit, 1));
  const std::vector<StoredVersion> versions = storedVersions();
  if (versions.size() <= keep) return;

  const std::size_t oldestKept = versions.size() - keep;
  const StoredVersion& kept = versions[oldestKept];
  if (kept.kind == Kind::diff) {
    // A version that cannot be rebuilt now never can be, whatever older files stay; it is left as it is,
    // and the older versions go all the same, so a damaged chain never stops a save.
    if (const std::optional<std::string> text = textAt(versions, oldestKept)) {
      folder_.replaceFile(fileName(kept.stamp, Kind::full), *text, kVersionMode);
      folder_.removeFile(fileName(kept.stamp, Kind::diff));
    }
  }
  for (std::size_t index = 0; index < oldestKept; ++index) {
    folder_.removeFile(fileName(versions[index].stamp, Kind::full));
    folder_.removeFile(fileName(versions[index].stamp, Kind::diff));
  }
}

std::uint64_t PageHistory::size() const {
  std::uint64_t total = 0;
  for (const StoredVersion& version : storedVersions()) {
    try {
      if (const std::optional<struct stat> info = folder_.status(fileName(version.stamp, version.kind)))
        total += static_cast<std::uint64_t>(std::max<off_t>(info->st_size, 0));
    } catch (const SafeFileWriteError&) {
    }
  }
  return total;
}

}  // namespace sundrelane
