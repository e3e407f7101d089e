#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Guard/LedgerEntry.hpp"
#include "Guard/SendLedgerError.hpp"
#include "Records/SealedFile.hpp"
#include "Records/SecretBox.hpp"

namespace sundrelane {

// The record of every answer to the privacy review before a cloud send: one sealed file,
// "send-ledger.sundrelane" in the data folder, that keeps the newest 500 entries, oldest first. It holds
// counts only, never messages or details.
//
// Every operation reads or rewrites the whole file under the file's lock, one at a time, so a record
// never loses another's entry and the newest state is always the one written last. A file of a newer
// version is never touched; any other unreadable file is moved aside before the ledger next writes
// ("send-ledger.sundrelane.unreadable-2026-03-01T09-30-00Z", "-2" and on when that name is taken) and
// its entries stay there.
//
// Thread rule: any thread, several at once. Not copyable.
class SendLedger {
 public:
  static constexpr std::int64_t currentVersion = 1;
  static constexpr std::size_t maxEntries = 500;

  // The stored document: {"version": 1, "entries": [...]}, both keys required.
  struct Document {
    std::int64_t version = currentVersion;
    std::vector<LedgerEntry> entries;

    bool operator==(const Document&) const = default;
  };

  // The ledger's file in `folder` (the data folder), sealed with `box`. Touches no file.
  SendLedger(const std::filesystem::path& folder, SecretBox box);

  SendLedger(const SendLedger&) = delete;
  SendLedger& operator=(const SendLedger&) = delete;

  const std::filesystem::path& path() const noexcept { return file_.path(); }

  // The stored entries, oldest first; none when there is no file (nothing is created). Never moves a file.
  // Throws SendLedgerError(newerFormat) for a file of version 2 or more; FileReadError;
  // SecretBoxError(decryptionFailed); JsonError for a document that does not decode.
  std::vector<LedgerEntry> entries() const;

  // Appends `entry`, keeping the newest maxEntries. An unreadable file is set aside first and the ledger
  // starts again with `entry` alone.
  // Throws SendLedgerError(newerFormat) and writes nothing for a newer file; FileWriteError when the file
  // cannot be set aside or written (the earlier file then stays whole); JsonError(unencodable) for text
  // that is not valid UTF-8.
  void record(const LedgerEntry& entry);

  // Replaces the file with an empty ledger, setting an unreadable file aside first. Throws as `record`; a
  // newer file is refused and kept, not emptied.
  void clear();

  // The file name under which an unreadable ledger file was last moved aside; nothing until that happens.
  std::optional<std::string> setAsideFile() const;

 private:
  struct File {
    using Document = SendLedger::Document;
    static constexpr std::string_view fileName = "send-ledger.sundrelane";
    static constexpr std::string_view context = "orvik.send-ledger";
    static constexpr std::int64_t currentVersion = SendLedger::currentVersion;
    static constexpr bool setsUnreadableFileAside = true;
    static SendLedgerError newerFormat(std::int64_t version) { return SendLedgerError::newerFormat(version); }
  };

  void remember(const SealedFileWrite& write);

  SealedFile<File> file_;
  mutable std::mutex setAsideLock_;  // guards setAsideFile_ only; the file has its own lock
  std::optional<std::string> setAsideFile_;
};

void to_json(nlohmann::json& j, const SendLedger::Document& document);
void from_json(const nlohmann::json& j, SendLedger::Document& document);

}  // namespace sundrelane
