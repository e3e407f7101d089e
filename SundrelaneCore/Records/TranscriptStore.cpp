#include "Records/TranscriptStore.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Platform/Files.hpp"
#include "Platform/Json.hpp"
#include "Platform/Text.hpp"
#include "Records/ChatLockError.hpp"
#include "Records/SealedRecordFile.hpp"
#include "Records/TranscriptError.hpp"

namespace sundrelane {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kExtension = ".sundrelane";
constexpr std::string_view kSummaryExtension = ".summary";
constexpr std::string_view kSummaryContext = " summary";
// 2 added the attachment count and the incognito mark to an open chat's summary. A summary of an earlier
// format is still read; one that lacks a field this format has is made again from its chat.
constexpr std::int64_t kSummaryFormat = 2;
constexpr std::string_view kWordsExtension = ".words";
constexpr std::string_view kWordsContext = " words";
constexpr std::string_view kLockedKind = "locked";
constexpr std::int64_t kEnvelopeFormatVersion = 1;

// A document whose "kind" is the text "locked" is a locked chat's envelope; anything else (no "kind",
// another value or kind of value, no object at all) is read as an open chat.
bool isLockedDocument(const nlohmann::json& document) {
  if (!document.is_object()) return false;
  const auto kind = document.find("kind");
  return kind != document.end() && kind->is_string() && kind->get_ref<const std::string&>() == kLockedKind;
}

// The document's "formatVersion" when it is a whole number, however large.
std::optional<std::int64_t> storedFormatVersion(const nlohmann::json& document) {
  if (!document.is_object()) return std::nullopt;
  const auto version = document.find("formatVersion");
  if (version == document.end()) return std::nullopt;
  if (version->is_number_unsigned()) {
    const auto value = version->get<std::uint64_t>();
    return value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(value);
  }
  if (version->is_number_integer()) return version->get<std::int64_t>();
  return std::nullopt;
}

bool isNewerFormat(std::int64_t version) { return version > Conversation::currentFormatVersion; }

// What a look at the top level of a chat's opened text can prove without building the document.
enum class QuickLook {
  replaceable,  // no "kind" of "locked" and no "formatVersion" above this program's: a save may replace it
  readWhole,    // it may be either, or the text is out of the ordinary: the parsed document decides
};

// Walks the keys of the top-level object and skips every value it does not need, strings by memchr, so
// a chat of many megabytes is looked at in a few milliseconds. It never validates: "replaceable" is
// right for text that is no JSON too (such a file is replaced), and on a valid document the walk reads
// the keys and values a parser would, the last of a repeated key counting, as it does for the parser.
// Anything it would have to decode (an escape in a key or in the kind, a byte-order mark) sends the text
// to the parser.
class TopLevelLook {
 public:
  explicit TopLevelLook(std::string_view text) noexcept : text_(text) {}

  QuickLook run() noexcept {
    bool locked = false;
    bool newer = false;
    skipSpace();
    if (!take('{')) return QuickLook::readWhole;
    skipSpace();
    if (!take('}')) {
      for (;;) {
        std::string_view key;
        skipSpace();
        if (!string(key) || key.find('\\') != std::string_view::npos) return QuickLook::readWhole;
        skipSpace();
        if (!take(':')) return QuickLook::readWhole;
        skipSpace();
        if (key == "kind" && peek('"')) {
          std::string_view kind;
          if (!string(kind)) return QuickLook::readWhole;
          locked = kind == kLockedKind || kind.find('\\') != std::string_view::npos;
        } else if (key == "formatVersion" && (peek('-') || (position_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[position_]))))) {
          newer = mayBeNewer(scalar());
        } else {
          if (key == "kind") locked = false;
          if (key == "formatVersion") newer = false;
          if (!skipValue()) return QuickLook::readWhole;
        }
        skipSpace();
        if (take(',')) continue;
        if (take('}')) break;
        return QuickLook::readWhole;
      }
    }
    return locked || newer ? QuickLook::readWhole : QuickLook::replaceable;
  }

 private:
  // A number token: a negative or fractional one is no newer version (the parser reads it as a signed
  // integer or a float); plain digits are compared with this program's version.
  static bool mayBeNewer(std::string_view token) noexcept {
    if (token.empty()) return true;
    if (token.front() == '-' || token.find_first_of(".eE") != std::string_view::npos) return false;
    if (!std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    std::int64_t value = 0;
    for (const char digit : token) {
      if (value > Conversation::currentFormatVersion) return true;
      value = value * 10 + (digit - '0');
    }
    return isNewerFormat(value);
  }

  bool peek(char c) const noexcept { return position_ < text_.size() && text_[position_] == c; }
  bool take(char c) noexcept {
    if (!peek(c)) return false;
    ++position_;
    return true;
  }
  void skipSpace() noexcept {
    while (position_ < text_.size() &&
           (text_[position_] == ' ' || text_[position_] == '\t' || text_[position_] == '\n' || text_[position_] == '\r'))
      ++position_;
  }
  // The string starting here, without its quotes and undecoded; false when it does not end.
  bool string(std::string_view& content) noexcept {
    if (!take('"')) return false;
    const std::size_t start = position_;
    for (;;) {
      const void* found = std::memchr(text_.data() + position_, '"', text_.size() - position_);
      if (found == nullptr) return false;
      const auto quote = static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
      std::size_t backslashes = 0;
      while (quote - backslashes > start && text_[quote - backslashes - 1] == '\\') ++backslashes;
      position_ = quote + 1;
      if (backslashes % 2 == 0) {
        content = text_.substr(start, quote - start);
        return true;
      }
    }
  }
  std::string_view scalar() noexcept {
    const std::size_t start = position_;
    while (position_ < text_.size() && std::string_view(",}] \t\n\r").find(text_[position_]) == std::string_view::npos)
      ++position_;
    return text_.substr(start, position_ - start);
  }
  bool skipValue() noexcept {
    std::string_view ignored;
    if (peek('"')) return string(ignored);
    if (!peek('{') && !peek('[')) return !scalar().empty();
    int depth = 0;
    while (position_ < text_.size()) {
      const char c = text_[position_];
      if (c == '"') {
        if (!string(ignored)) return false;
        continue;
      }
      ++position_;
      if (c == '{' || c == '[') {
        ++depth;
      } else if ((c == '}' || c == ']') && --depth == 0) {
        return true;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

// An open chat's conversation. The version is looked at before the fields, so a file from a newer
// version is reported as such even when today's fields no longer describe it.
Conversation conversationFrom(const nlohmann::json& document) {
  if (const auto version = storedFormatVersion(document); version && isNewerFormat(*version))
    throw TranscriptError::newerFormat(*version);
  return Json::decode<Conversation>(document);
}

bool isASCIIByte(char c) noexcept { return static_cast<unsigned char>(c) < 0x80; }

bool isASCII(std::string_view text) noexcept { return std::all_of(text.begin(), text.end(), isASCIIByte); }

// Whether `run`, ASCII only, lower-cased holds `query`, lower-cased ASCII.
bool holdsIgnoringASCIICase(std::string_view run, std::string_view query) {
  const auto lowerEquals = [](char fromRun, char fromQuery) {
    return (fromRun >= 'A' && fromRun <= 'Z' ? static_cast<char>(fromRun + 32) : fromRun) == fromQuery;
  };
  return std::search(run.begin(), run.end(), query.begin(), query.end(), lowerEquals) != run.end();
}

bool contains(std::string_view text, std::string_view loweredQuery) {
  return Text::lowercased(text).find(loweredQuery) != std::string::npos;
}

// `contains` for a query that is non-empty lower-cased ASCII, without a lower-cased copy of `text`.
// Lower-casing maps scalar by scalar and an ASCII byte to one ASCII byte, so while no other scalar of the
// text lower-cases to ASCII bytes (or to nothing), every match lies inside one run of ASCII bytes of the
// text. The rare scalars that do (the Kelvin sign, 'İ') send the text the long way.
bool containsASCII(std::string_view text, std::string_view loweredQuery) {
  std::size_t runStart = 0;
  while (true) {
    const auto runEnd = static_cast<std::size_t>(
        std::find_if_not(text.begin() + static_cast<std::ptrdiff_t>(runStart), text.end(), isASCIIByte) - text.begin());
    if (holdsIgnoringASCIICase(text.substr(runStart, runEnd - runStart), loweredQuery)) return true;
    if (runEnd == text.size()) return false;
    runStart = runEnd;
    Text::nextScalar(text, runStart);
    const std::string lowered = Text::lowercased(text.substr(runEnd, runStart - runEnd));
    if (lowered.empty() || std::any_of(lowered.begin(), lowered.end(), isASCIIByte)) return contains(text, loweredQuery);
  }
}

bool matches(const Conversation& conversation, std::string_view loweredQuery) {
  const auto holds = isASCII(loweredQuery) ? &containsASCII : &contains;
  if (holds(conversation.title, loweredQuery)) return true;
  return std::any_of(conversation.messages.begin(), conversation.messages.end(),
                     [&](const ChatMessage& message) { return holds(message.content, loweredQuery); });
}

// The document of a chat's text as Json::parse reads it (the same text is refused), except that the
// "content" of each of its "messages" is kept as an empty string: a listing that shows no message texts
// then builds none, while every other check of the record still runs on the document.
class WithoutMessageTexts {
 public:
  using Document = nlohmann::json;

  static std::optional<Document> parse(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;  // as Document::parse
    Document document;
    WithoutMessageTexts reader(document);
    if (!Document::sax_parse(text, &reader) || reader.dom_.is_errored()) return std::nullopt;
    return document;
  }

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Document::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Document::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Document::number_float_t value, const Document::string_t& text) { return dom_.number_float(value, text); }
  bool string(Document::string_t& value) {
    if (!inMessageContent()) return dom_.string(value);
    Document::string_t empty;
    return dom_.string(empty);
  }
  bool binary(Document::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t size) {
    open_.push_back(Level{true, {}});
    return dom_.start_object(size);
  }
  bool key(Document::string_t& value) {
    open_.back().key = value;
    return dom_.key(value);
  }
  bool end_object() {
    open_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t size) {
    open_.push_back(Level{false, {}});
    return dom_.start_array(size);
  }
  bool end_array() {
    open_.pop_back();
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return dom_.parse_error(position, token, error);
  }

 private:
  struct Level {
    bool object;
    std::string key;  // the key of the value being read, in an object
  };

  explicit WithoutMessageTexts(Document& document) : dom_(document, /*allow_exceptions=*/false) {}

  // Inside the top-level object, its "messages" array, one of its objects, at key "content".
  bool inMessageContent() const noexcept {
    return open_.size() == 3 && open_[0].object && open_[0].key == "messages" && !open_[1].object &&
           open_[2].object && open_[2].key == "content";
  }

  nlohmann::detail::json_sax_dom_parser<Document> dom_;
  std::vector<Level> open_;
};

// At most this many threads read one listing's files: reading, opening and decoding each file is
// independent work, and beyond a few threads the disk and memory bandwidth set the pace.
constexpr unsigned kMaxReaders = 8;

}  // namespace

struct TranscriptStore::LockedEnvelope {
  Uuid id;
  Date updatedAt{};
  bool hidden = false;
  LockRecord record;
  Bytes body;  // the conversation sealed under the chat key, context the identifier text
};

namespace {

void sortNewestFirst(std::vector<StoredChat>& chats) {
  std::stable_sort(chats.begin(), chats.end(),
                   [](const StoredChat& a, const StoredChat& b) { return a.updatedAt() > b.updatedAt(); });
}

Date updatedAtOf(const StoredChatSummary& summary) noexcept {
  if (const ChatSummary* open = summary.summary()) return open->updatedAt;
  return summary.lockedHeader()->updatedAt;
}

// What tells one chat file from another: every save replaces the file with a new one, which has an inode
// and a change time of its own. Nothing for anything but a regular file (a link is never followed).
std::optional<nlohmann::json> identityOf(const fs::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return nlohmann::json::array({static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                                static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                                static_cast<std::int64_t>(info.st_mtim.tv_nsec), static_cast<std::int64_t>(info.st_ctim.tv_sec),
                                static_cast<std::int64_t>(info.st_ctim.tv_nsec)});
}

// An open chat's summary holds the fields of its row, a locked chat's the fields of its header.
nlohmann::json summaryJson(const StoredChatSummary& summary) {
  if (const ChatSummary* open = summary.summary())
    return {{"chat",
             {{"id", open->id},
              {"title", open->title},
              {"createdAt", open->createdAt},
              {"updatedAt", open->updatedAt},
              {"sensitivity", rawValue(open->sensitivity)},
              {"messageCount", open->messageCount},
              {"attachmentCount", open->attachmentCount},
              {"incognito", open->incognito}}}};
  const LockedChatHeader& header = *summary.lockedHeader();
  return {{"locked", {{"updatedAt", header.updatedAt}, {"hidden", header.hidden}}}};
}

// The summary in `document`, the summary of the chat `id`. Throws JsonError when it holds none.
StoredChatSummary summaryFrom(const nlohmann::json& document, const Uuid& id) {
  if (const auto open = document.find("chat"); open != document.end())
    return StoredChatSummary{ChatSummary{Json::require<Uuid>(*open, "id"), Json::require<std::string>(*open, "title"),
                                         Json::require<Date>(*open, "createdAt"), Json::require<Date>(*open, "updatedAt"),
                                         Json::requireRawValue<Sensitivity>(*open, "sensitivity", &sensitivityFromRawValue),
                                         static_cast<std::size_t>(Json::require<std::uint64_t>(*open, "messageCount")),
                                         static_cast<std::size_t>(Json::require<std::uint64_t>(*open, "attachmentCount")),
                                         Json::require<bool>(*open, "incognito")}};
  const auto locked = document.find("locked");
  if (locked == document.end()) throw JsonError(JsonError::Case::missingKey, "locked");
  return StoredChatSummary{LockedChatHeader{id, Json::require<Date>(*locked, "updatedAt"), Json::require<bool>(*locked, "hidden")}};
}

// The key of the chat's words that its summary holds, when the summary was made from the chat file with
// `identity`. Any thread.
std::optional<Crypto::SecureBytes> wordsKeyOf(const nlohmann::json& identity, const fs::path& summaryFile,
                                              const SecretBox& box, const Uuid& id) {
  try {
    const std::optional<nlohmann::json> summary =
        SealedRecordFile::read(summaryFile, box, id.string() + std::string(kSummaryContext));
    if (!summary || !summary->is_object()) return std::nullopt;
    const auto madeFrom = summary->find("chatFile");
    if (madeFrom == summary->end() || *madeFrom != identity) return std::nullopt;
    std::optional<Bytes> key = Json::optionalBytes(*summary, "wordsKey");
    if (!key) return std::nullopt;
    return Crypto::SecureBytes(std::move(*key));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A date as a reader of the file it was written into gets it back.
Date asStored(Date date) { return Json::decode<Date>(nlohmann::json(date)); }

}  // namespace

nlohmann::json TranscriptStore::envelopeJson(const LockedEnvelope& locked) {
  nlohmann::json json{{"kind", kLockedKind},          {"formatVersion", kEnvelopeFormatVersion},
                      {"id", locked.id},              {"updatedAt", locked.updatedAt},
                      {"hidden", locked.hidden},      {"record", locked.record}};
  Json::putBytes(json, "body", locked.body);
  return json;
}

// All seven keys are required; the envelope's own format version is read but plays no part.
TranscriptStore::LockedEnvelope TranscriptStore::envelopeFrom(const nlohmann::json& document) {
  if (!isLockedDocument(document)) throw ChatLockError::damaged();
  try {
    Json::require<std::int64_t>(document, "formatVersion");
    return LockedEnvelope{Json::require<Uuid>(document, "id"), Json::require<Date>(document, "updatedAt"),
                          Json::require<bool>(document, "hidden"), Json::require<LockRecord>(document, "record"),
                          Json::requireBytes(document, "body")};
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    throw ChatLockError::damaged();
  }
}

TranscriptStore::TranscriptStore(fs::path directory, SecretBox box, Clock now, Words words)
    : directory_(std::move(directory)),
      box_(std::move(box)),
      now_(now ? std::move(now) : Clock(currentDate)),
      words_(std::move(words)) {
  Files::makeFolders(directory_);
  // Saves that were cut short leave their temporary files behind.
  Files::removeStaleTemporaries(directory_);
}

fs::path TranscriptStore::fileOf(const Uuid& id) const { return directory_ / (id.string() + std::string(kExtension)); }

// ---- What the store knows to be locked (only inside its turn) ----

bool TranscriptStore::knowsLocked(const Uuid& id) const { return lockedIDs_.contains(id); }
void TranscriptStore::rememberLocked(const Uuid& id) { lockedIDs_.insert(id); }
void TranscriptStore::forgetLocked(const Uuid& id) { lockedIDs_.erase(id); }

// ---- Operations ----

void TranscriptStore::save(const Conversation& conversation) {
  if (conversation.isIncognito.value_or(false)) return;
  std::lock_guard lock(mutex_);
  saveOpen(conversation, false);
}

Conversation TranscriptStore::load(const Uuid& id) {
  // Reading and opening the file touch only the constant folder and box, and a write replaces the file
  // whole, so loads run beside each other and beside any other operation: each reads the file as it was
  // when opened. Only a locked chat, which the store remembers, is read again inside the store's turn, so
  // a lock taken off meanwhile is not remembered again.
  const nlohmann::json document = openDocument(id);
  if (!isLockedDocument(document)) return conversationFrom(document);
  std::lock_guard lock(mutex_);
  return loadOpen(id);
}

void TranscriptStore::saveLocked(const Conversation& conversation, const LockRecord& record,
                                 const Crypto::SecureBytes& chatKey, bool hidden) {
  // An incognito chat is never written, locked or not.
  if (conversation.isIncognito.value_or(false)) return;
  std::lock_guard lock(mutex_);
  const SecretBox chatBox(chatKey);
  checkBeforeReplacing(conversation.id, true);
  const Conversation copy = stamped(conversation);
  const std::string context = copy.id.string();
  const Bytes body = SealedRecordFile::seal(chatBox, context, copy);
  // The open chat's summary (its title) and words must not outlast the lock, not even through a crash.
  dropSummary(copy.id);
  dropWords(copy.id);
  writtenOpen_.erase(copy.id);
  SealedRecordFile::write(fileOf(copy.id), box_, context,
                          envelopeJson(LockedEnvelope{copy.id, copy.updatedAt, hidden, record, body}));
  rememberLocked(copy.id);
  keepSummary(copy.id, StoredChatSummary{LockedChatHeader{copy.id, asStored(copy.updatedAt), hidden}});
}

LockRecord TranscriptStore::lockRecord(const Uuid& id) {
  std::lock_guard lock(mutex_);
  return envelope(id).record;
}

Conversation TranscriptStore::openLocked(const Uuid& id, const Crypto::SecureBytes& chatKey) {
  std::lock_guard lock(mutex_);
  const LockedEnvelope locked = envelope(id);
  nlohmann::json body;
  try {
    body = SealedRecordFile::open(SecretBox(chatKey), id.string(), locked.body);
  } catch (const SecretBoxError&) {
    throw ChatLockError::damaged();
  } catch (const Crypto::CryptoError&) {
    throw ChatLockError::damaged();
  }
  // The body's own format version plays no part: the envelope decides how the chat is kept.
  return Json::decode<Conversation>(body);
}

void TranscriptStore::removeLock(const Conversation& conversation) {
  std::lock_guard lock(mutex_);
  forgetLocked(conversation.id);
  if (conversation.isIncognito.value_or(false)) return;
  saveOpen(conversation, true);
}

std::vector<StoredChat> TranscriptStore::listAll() {
  std::lock_guard lock(mutex_);
  return readAll(true);
}

void TranscriptStore::remove(const Uuid& id) {
  std::lock_guard lock(mutex_);
  forgetLocked(id);
  dropSummary(id);
  dropWords(id);
  writtenOpen_.erase(id);
  // unlink, not a recursive removal: only a file is ever taken away.
  if (::unlink(fileOf(id).c_str()) == 0) return;
  const int error = errno;
  if (error != ENOENT) throw std::system_error(error, std::generic_category(), "removing the conversation file failed");
}

std::vector<Conversation> TranscriptStore::list() {
  std::lock_guard lock(mutex_);
  std::vector<Conversation> conversations;
  for (StoredChat& chat : readAll(false)) conversations.push_back(std::get<Conversation>(std::move(chat.value)));
  return conversations;
}

std::vector<Conversation> TranscriptStore::search(std::string_view query) {
  const std::string lowered = Text::lowercased(query);
  std::lock_guard lock(mutex_);
  std::vector<Conversation> found;
  const ChatFilter keep = [&lowered](const Conversation& conversation) { return matches(conversation, lowered); };
  for (StoredChat& chat : readAll(false, lowered.empty() ? ChatFilter() : keep))
    found.push_back(std::get<Conversation>(std::move(chat.value)));
  return found;
}

// ---- Inside the store's turn ----

// The chat file's opened text, with the master box and the identifier text.
// Throws FileReadError (ENOENT when missing, notAFile for a link, read with EFBIG above
// SealedRecordFile::maxFileBytes), SecretBoxError.
std::string TranscriptStore::openText(const Uuid& id) const {
  const fs::path file = fileOf(id);
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(file, error))) throw FileReadError(FileReadError::Case::notAFile, ELOOP, file);
  std::optional<std::string> text = SealedRecordFile::readText(file, box_, id.string());
  if (!text) throw FileReadError(FileReadError::Case::open, ENOENT, file);
  return std::move(*text);
}

// The chat file's document: openText parsed. Throws as openText, and JsonError(malformedText).
nlohmann::json TranscriptStore::openDocument(const Uuid& id) const {
  std::optional<nlohmann::json> document = Json::parse(openText(id));
  if (!document) throw JsonError(JsonError::Case::malformedText, {});
  return std::move(*document);
}

TranscriptStore::LockedEnvelope TranscriptStore::envelope(const Uuid& id) {
  nlohmann::json document;
  try {
    document = openDocument(id);
  } catch (const JsonError&) {
    throw ChatLockError::damaged();
  }
  LockedEnvelope found = envelopeFrom(document);
  rememberLocked(id);
  return found;
}

Conversation TranscriptStore::loadOpen(const Uuid& id) {
  const nlohmann::json document = openDocument(id);
  if (isLockedDocument(document)) {
    rememberLocked(id);
    throw TranscriptError::locked();
  }
  return conversationFrom(document);
}

Conversation TranscriptStore::stamped(const Conversation& conversation) const {
  Conversation copy = conversation;
  copy.updatedAt = now_();
  copy.formatVersion = Conversation::currentFormatVersion;
  return copy;
}

// Looks at the file a save would replace: a locked chat's file is replaced only when `mayReplaceLocked`,
// and a file of a newer version never. A file that is missing or cannot be used is replaced: it can only
// be this chat's own file, and the caller holds the chat. Only the top level of the opened text is looked
// at unless it may hold a lock or a newer version. Returns the size of the file found (0 for none).
std::size_t TranscriptStore::checkBeforeReplacing(const Uuid& id, bool mayReplaceLocked) {
  if (!mayReplaceLocked && knowsLocked(id)) throw TranscriptError::wouldOverwriteLockedChat();
  if (const auto written = writtenOpen_.find(id); written != writtenOpen_.end()) {
    // Still the file this store wrote: an open chat in the current format, nothing to look at.
    if (const std::optional<nlohmann::json> identity = identityOf(fileOf(id)); identity && *identity == written->second)
      return static_cast<std::size_t>(identity->at(2).get<std::int64_t>());
    writtenOpen_.erase(written);
  }
  std::string text;
  try {
    text = openText(id);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return 0;
  }
  const std::size_t fileBytes = text.size() + Crypto::kSealOverhead;
  if (TopLevelLook(text).run() == QuickLook::replaceable) return fileBytes;
  const std::optional<nlohmann::json> document = Json::parse(text);
  if (!document) return fileBytes;
  if (isLockedDocument(*document)) {
    if (mayReplaceLocked) return fileBytes;
    rememberLocked(id);
    throw TranscriptError::wouldOverwriteLockedChat();
  }
  if (const auto version = storedFormatVersion(*document); version && isNewerFormat(*version))
    throw TranscriptError::newerFormat(*version);
  return fileBytes;
}

void TranscriptStore::saveOpen(const Conversation& conversation, bool mayReplaceLocked) {
  const std::size_t previousBytes = checkBeforeReplacing(conversation.id, mayReplaceLocked);
  // Stamped in the document, as `stamped` would stamp a copy, so the messages are copied once, not twice.
  nlohmann::json document = conversation;
  document["updatedAt"] = now_();
  document["formatVersion"] = Conversation::currentFormatVersion;
  // A save mostly adds a little to the earlier file: room for that, so the buffer is sized once.
  writtenOpen_.erase(conversation.id);
  SealedRecordFile::write(fileOf(conversation.id), box_, conversation.id.string(), document,
                          previousBytes + previousBytes / 8 + 4096);
  const std::optional<nlohmann::json> identity = identityOf(fileOf(conversation.id));
  if (identity) writtenOpen_[conversation.id] = *identity;
  // The times as stored, which a chat read back has.
  ChatSummary summary = ChatSummary::of(conversation);
  summary.createdAt = asStored(conversation.createdAt);
  summary.updatedAt = Json::decode<Date>(document["updatedAt"]);
  if (!words_.make || !identity) {
    keepSummary(conversation.id, StoredChatSummary{std::move(summary)});
    return dropWords(conversation.id);
  }
  try {
    // Made from the caller's value: what words are made of (the title, the messages, the incognito mark) is
    // stored as it is, so the chat read back makes the same.
    const nlohmann::json made = words_.make(conversation);
    const Crypto::SecureBytes key = SecretBox::generateKey();
    if (keepSummary(conversation.id, StoredChatSummary{summary}, &key))
      return keepWords(conversation.id, *identity, made, key);
  } catch (const std::exception&) {
    // The save stands; words asked for later are made from the chat read back.
    keepSummary(conversation.id, StoredChatSummary{std::move(summary)});
  }
  dropWords(conversation.id);
}

// The identifiers named by the folder's "<UUID>.sundrelane" entries (either letter case; the extension
// exactly so), each once, in the byte order of the names; nothing when the folder cannot be listed.
// With `besides`, also those named by the "<UUID>.summary" and "<UUID>.words" entries there.
std::vector<Uuid> TranscriptStore::chatIdentifiers(std::vector<Uuid>* besides) const {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(directory_, error), end; !error && entry != end; entry.increment(error))
    names.push_back(entry->path().filename().string());
  if (error) return {};
  std::sort(names.begin(), names.end());

  std::vector<Uuid> ids;
  std::unordered_set<Uuid> seen;
  for (const std::string& name : names) {
    if (besides != nullptr)
      for (const std::string_view extension : {kSummaryExtension, kWordsExtension})
        if (name.size() > extension.size() && name.ends_with(extension))
          if (const std::optional<Uuid> id = Uuid::parse(std::string_view(name).substr(0, name.size() - extension.size())))
            besides->push_back(*id);
    if (name.size() <= kExtension.size() || !name.ends_with(kExtension)) continue;
    const std::optional<Uuid> id = Uuid::parse(std::string_view(name).substr(0, name.size() - kExtension.size()));
    if (id && seen.insert(*id).second) ids.push_back(*id);
  }
  return ids;
}

// What one chat file gives a listing: the chat when it is kept, whether the file is locked, and the
// exception that must end the listing (running out of memory, or a failing filter).
struct TranscriptStore::FileOutcome {
  std::optional<StoredChat> chat;
  bool locked = false;
  std::exception_ptr failure;
};

// Touches nothing of the store but its constant folder and box, so several threads may run it at once.
TranscriptStore::FileOutcome TranscriptStore::readOne(const Uuid& id, bool withLocked, const ChatFilter& keep,
                                                      Reading reading) const {
  FileOutcome outcome;
  try {
    std::optional<Conversation> conversation;
    try {
      std::optional<nlohmann::json> parsed;
      if (reading == Reading::whole) {
        parsed = openDocument(id);
      } else {
        parsed = WithoutMessageTexts::parse(openText(id));
        if (!parsed) throw JsonError(JsonError::Case::malformedText, {});
      }
      const nlohmann::json& document = *parsed;
      if (!isLockedDocument(document)) {
        conversation = conversationFrom(document);
      } else {
        outcome.locked = true;
        if (!withLocked) return outcome;
        const LockedEnvelope locked = envelopeFrom(document);
        // The header's identifier is the file's: the sealing context has bound the envelope to it.
        outcome.chat = StoredChat::locked(LockedChatHeader{id, locked.updatedAt, locked.hidden});
        return outcome;
      }
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      // Left out without a report: the list shows only chats that could be read whole.
      return outcome;
    }
    if (!keep || keep(*conversation)) outcome.chat = StoredChat::open(std::move(*conversation));
  } catch (...) {
    outcome.failure = std::current_exception();
  }
  return outcome;
}

// Every usable chat kept by `keep` (all when it is empty), newest first; locked ones as headers when
// `withLocked`. Each file is read and opened once, on a few threads at a time; the outcomes are then taken
// in the order of the names, so the result, the locked chats remembered and the exception thrown are
// those of reading the files one after the other.
std::vector<StoredChat> TranscriptStore::readAll(bool withLocked, const ChatFilter& keep, Reading reading) {
  const std::vector<Uuid> ids = chatIdentifiers();
  std::vector<FileOutcome> outcomes(ids.size());
  std::atomic<bool> failed = false;
  onReaders(ids.size(), [&](std::size_t i) {
    if (failed.load(std::memory_order_relaxed)) return;
    outcomes[i] = readOne(ids[i], withLocked, keep, reading);
    if (outcomes[i].failure) failed = true;
  });

  std::vector<StoredChat> chats;
  chats.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    FileOutcome& outcome = outcomes[i];
    if (outcome.locked) rememberLocked(ids[i]);
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    if (outcome.chat) chats.push_back(std::move(*outcome.chat));
  }
  sortNewestFirst(chats);
  return chats;
}

void TranscriptStore::onReaders(std::size_t count, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next = 0;
  const auto run = [&] {
    for (std::size_t i; (i = next++) < count;) work(i);
  };
  const std::size_t readers = std::min<std::size_t>({std::max(1U, std::thread::hardware_concurrency()), kMaxReaders, count});
  std::vector<std::jthread> helpers;
  try {
    for (std::size_t n = 1; n < readers; ++n) helpers.emplace_back(run);
  } catch (const std::system_error&) {
    // No more threads to be had: the ones running and this one read the rest.
  }
  run();
  // The helpers are joined as they go.
}

// ---- Summaries ----

std::vector<StoredChatSummary> TranscriptStore::listSummaries() {
  std::lock_guard lock(mutex_);
  std::vector<Uuid> besides;
  const std::vector<Uuid> ids = chatIdentifiers(&besides);
  struct Found {
    std::optional<StoredChatSummary> summary;
    bool locked = false;
    std::exception_ptr failure;
  };
  std::vector<Found> found(ids.size());
  std::atomic<bool> failed = false;
  onReaders(ids.size(), [&](std::size_t i) {
    if (failed.load(std::memory_order_relaxed)) return;
    Found& one = found[i];
    try {
      if (std::optional<StoredChatSummary> kept = keptSummary(ids[i])) {
        one.locked = kept->lockedHeader() != nullptr;
        one.summary = std::move(kept);
        return;
      }
      FileOutcome outcome = readOne(ids[i], true, {}, Reading::withoutMessageTexts);
      one.locked = outcome.locked;
      if (outcome.failure) {
        one.failure = outcome.failure;
        failed = true;
        return;
      }
      if (!outcome.chat) {
        dropSummary(ids[i]);
        dropWords(ids[i]);
        return;
      }
      const Conversation* open = outcome.chat->conversation();
      one.summary = open ? StoredChatSummary{ChatSummary::of(*open)} : StoredChatSummary{*outcome.chat->lockedHeader()};
      // An open chat's summary holds the key of words to come, so making them writes nothing but the words.
      const std::optional<Crypto::SecureBytes> key =
          open && words_.make ? std::optional(SecretBox::generateKey()) : std::nullopt;
      keepSummary(ids[i], *one.summary, key ? &*key : nullptr);
    } catch (...) {
      one.failure = std::current_exception();
      failed = true;
    }
  });

  // The summaries and words of chats whose files are gone (deleted by an older version, say) go too.
  const std::unordered_set<Uuid> listed(ids.begin(), ids.end());
  for (const Uuid& id : besides) {
    if (listed.contains(id)) continue;
    dropSummary(id);
    dropWords(id);
  }

  std::vector<StoredChatSummary> summaries;
  summaries.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    Found& one = found[i];
    if (one.locked) {
      rememberLocked(ids[i]);
      // Words kept while it was open, which a version that knows nothing of them left behind when it locked it.
      dropWords(ids[i]);
    }
    if (one.failure) std::rethrow_exception(one.failure);
    if (one.summary) summaries.push_back(std::move(*one.summary));
  }
  std::stable_sort(summaries.begin(), summaries.end(), [](const StoredChatSummary& a, const StoredChatSummary& b) {
    return updatedAtOf(a) > updatedAtOf(b);
  });
  return summaries;
}


fs::path TranscriptStore::summaryFileOf(const Uuid& id) const {
  return directory_ / (id.string() + std::string(kSummaryExtension));
}

std::optional<StoredChatSummary> TranscriptStore::keptSummary(const Uuid& id) const {
  try {
    const std::optional<nlohmann::json> identity = identityOf(fileOf(id));
    if (!identity) return std::nullopt;
    const std::optional<nlohmann::json> document =
        SealedRecordFile::read(summaryFileOf(id), box_, id.string() + std::string(kSummaryContext));
    if (!document || !document->is_object()) return std::nullopt;
    if (const auto format = Json::require<std::int64_t>(*document, "summaryFormat"); format < 1 || format > kSummaryFormat)
      return std::nullopt;
    const auto made = document->find("chatFile");
    if (made == document->end() || *made != *identity) return std::nullopt;
    return summaryFrom(*document, id);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool TranscriptStore::keepSummary(const Uuid& id, const StoredChatSummary& summary,
                                  const Crypto::SecureBytes* wordsKey) const noexcept {
  try {
    const std::optional<nlohmann::json> identity = identityOf(fileOf(id));
    if (!identity) {
      dropSummary(id);
      return false;
    }
    nlohmann::json document = summaryJson(summary);
    document["summaryFormat"] = kSummaryFormat;
    document["chatFile"] = *identity;
    if (wordsKey != nullptr) Json::putBytes(document, "wordsKey", wordsKey->bytes());
    writeBeside(id.string() + std::string(kSummaryExtension), id.string() + std::string(kSummaryContext), document);
    return true;
  } catch (...) {
    // A summary that cannot be kept is not left behind: the next listing reads the chat itself.
    dropSummary(id);
    return false;
  }
}

void TranscriptStore::dropSummary(const Uuid& id) const noexcept { ::unlink(summaryFileOf(id).c_str()); }

// Not flushed, as summaries are not: a file lost or cut short in a crash fails its seal and is made again.
void TranscriptStore::writeBeside(const std::string& name, std::string_view context, const nlohmann::json& document,
                                  const std::optional<SecretBox>& box) const {
  const Bytes sealed = SealedRecordFile::seal(box ? *box : box_, context, document);
  const int folder = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) throw FileWriteError(FileWriteError::Case::openFolder, errno, directory_);
  try {
    const std::string_view bytes(reinterpret_cast<const char*>(sealed.data()), sealed.size());
    Files::replaceAtomicallyAt(folder, name, bytes, 0600, Files::FolderSync::never);
  } catch (...) {
    ::close(folder);
    throw;
  }
  ::close(folder);
}

// ---- Words ----

std::optional<nlohmann::json> TranscriptStore::words(const Uuid& id) {
  if (!words_.make) return std::nullopt;
  try {
    const std::optional<nlohmann::json> identity = identityOf(fileOf(id));
    if (!identity) return std::nullopt;
    if (std::optional<nlohmann::json> kept = keptWords(id, *identity)) return kept;
    // Read as `load` reads an open chat; the identity taken before the read tells whether the file read is
    // still the one there when the words are kept.
    std::optional<Conversation> chat;
    try {
      const nlohmann::json document = openDocument(id);
      if (isLockedDocument(document)) return std::nullopt;
      chat = conversationFrom(document);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      return std::nullopt;
    }
    nlohmann::json made = words_.make(*chat);
    // Kept in the store's turn, so no save, lock or removal of the chat comes between the look at its file
    // and the writes: words written just after a lock or a removal would outlast it.
    std::lock_guard lock(mutex_);
    if (identityOf(fileOf(id)) != identity) return made;
    std::optional<Crypto::SecureBytes> key = wordsKeyOf(*identity, summaryFileOf(id), box_, id);
    if (!key) {
      // A summary made by an older version holds no key: it is written again with one.
      key = SecretBox::generateKey();
      if (!keepSummary(id, StoredChatSummary{ChatSummary::of(*chat)}, &*key)) return made;
    }
    keepWords(id, *identity, made, *key);
    return made;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

fs::path TranscriptStore::wordsFileOf(const Uuid& id) const {
  return directory_ / (id.string() + std::string(kWordsExtension));
}

std::optional<nlohmann::json> TranscriptStore::keptWords(const Uuid& id, const nlohmann::json& identity) const {
  try {
    std::optional<Crypto::SecureBytes> key = wordsKeyOf(identity, summaryFileOf(id), box_, id);
    if (!key) return std::nullopt;
    std::optional<nlohmann::json> document =
        SealedRecordFile::read(wordsFileOf(id), SecretBox(std::move(*key)), id.string() + std::string(kWordsContext));
    if (!document || !document->is_object()) return std::nullopt;
    if (Json::require<std::int64_t>(*document, "wordsFormat") != words_.format) return std::nullopt;
    const auto made = document->find("chatFile");
    if (made == document->end() || *made != identity) return std::nullopt;
    const auto kept = document->find("words");
    if (kept == document->end()) return std::nullopt;
    return std::move(*kept);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void TranscriptStore::keepWords(const Uuid& id, const nlohmann::json& identity, const nlohmann::json& made,
                                const Crypto::SecureBytes& key) const noexcept {
  try {
    const nlohmann::json document{{"wordsFormat", words_.format}, {"chatFile", identity}, {"words", made}};
    writeBeside(id.string() + std::string(kWordsExtension), id.string() + std::string(kWordsContext), document,
                SecretBox(key));
  } catch (...) {
    // Words that cannot be kept are not left behind: they are made again when next asked for.
    dropWords(id);
  }
}

void TranscriptStore::dropWords(const Uuid& id) const noexcept { ::unlink(wordsFileOf(id).c_str()); }

}  // namespace sundrelane
