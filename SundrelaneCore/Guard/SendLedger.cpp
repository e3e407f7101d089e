/*
 * Keeps the ledger by reading or rewriting one sealed document as a whole. Both writing methods
 * pass their result to remember(), which keeps the name of a file moved aside; that name has its
 * own mutex, so asking for it never waits on file work. The JSON functions at the end set the
 * document's two keys.
 */
#include "Guard/SendLedger.hpp"

#include "Platform/Json.hpp"

namespace sundrelane {

SendLedger::SendLedger(const std::filesystem::path& folder, SecretBox box) : file_(folder, std::move(box)) {}

std::vector<LedgerEntry> SendLedger::entries() const {
  std::optional<Document> document = file_.read();
  return document ? std::move(document->entries) : std::vector<LedgerEntry>{};
}

void SendLedger::record(const LedgerEntry& entry) {
  remember(file_.update([&entry](std::optional<Document> current) {
    Document next{currentVersion, current ? std::move(current->entries) : std::vector<LedgerEntry>{}};
    next.entries.push_back(entry);
    // The new entry is already counted here: with 500 stored the size is 501, so one entry, the
    // oldest at the front, is erased.
    if (next.entries.size() > maxEntries)
      next.entries.erase(next.entries.begin(), next.entries.end() - static_cast<std::ptrdiff_t>(maxEntries));
    return next;
  }));
}

void SendLedger::clear() { remember(file_.save(Document{})); }

std::optional<std::string> SendLedger::setAsideFile() const {
  const std::lock_guard hold(setAsideLock_);
  return setAsideFile_;
}

void SendLedger::remember(const SealedFileWrite& write) {
  // A write that moved nothing leaves the earlier name standing.
  if (!write.setAsideFile) return;
  const std::lock_guard hold(setAsideLock_);
  setAsideFile_ = write.setAsideFile->filename().string();
}

void to_json(nlohmann::json& j, const SendLedger::Document& document) {
  j = nlohmann::json{{"version", document.version}, {"entries", document.entries}};
}

void from_json(const nlohmann::json& j, SendLedger::Document& document) {
  document = SendLedger::Document{Json::require<std::int64_t>(j, "version"),
                                  Json::require<std::vector<LedgerEntry>>(j, "entries")};
}

}  // namespace sundrelane
