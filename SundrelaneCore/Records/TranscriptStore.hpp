#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/Crypto.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"
#include "Records/ChatSummary.hpp"
#include "Records/Conversation.hpp"
#include "Records/LockRecord.hpp"
#include "Records/SecretBox.hpp"
#include "Records/StoredChat.hpp"

namespace sundrelane {

// Every saved conversation, one sealed file per chat in one folder, named by the chat's identifier in
// upper-case text followed by ".sundrelane". That identifier text is the context of every sealing of the
// chat, so a file moved to another chat's name does not open.
//
// An open chat's file is its Conversation JSON sealed under the master box. A locked chat's file is an
// envelope sealed under the master box: {"kind": "locked", "formatVersion": 1, "id", "updatedAt",
// "hidden", "record": its LockRecord, "body": the Conversation JSON sealed again under the chat's own key,
// as Base64}. So the chat list, with locked chats as headers, needs the master key alone, and a locked
// chat's messages need its chat key.
//
// File names are only ever built from a Uuid, and names found in the folder are used only when they read
// as one, so no operation reaches outside the folder; a chat file that is a symbolic link is refused.
// Writes are atomic (0600), so a reader sees the old file or the new one; a file that does not open,
// does not decode or was cut short is refused whole, never shown in part.
//
// Beside each chat file the store keeps the chat's summary, what a row of the chat list shows ("<UUID>.summary":
// an open chat's ChatSummary and the key of its words, or a locked chat's header and nothing more), sealed
// under the master box with the identifier text and " summary" as context, with the identity of the chat
// file it was made from (inode, size, modification and change times). A summary whose chat file has changed since (written by an
// older version, say, which leaves summaries alone) is not used: the chat file itself is read, and its
// summary made again. Summaries are not flushed to disk: one lost or cut short in a crash fails its seal or
// its identity check and is made again. Older versions list only the chat files and never read a summary.
//
// A store given a way of making a chat's words (Words) also keeps, beside an open chat's summary, the words
// of the chat ("<UUID>.words", with the identity of the chat file they were made from and the format of
// their making), sealed with the identifier text and " words" as context under a key of their own that
// only the summary holds: made whenever the chat is saved, and whenever they are asked for and none fit
// the file now there (a summary without a key, an older version's, is written again). They live apart,
// as they are many times the size of a summary and a listing reads only summaries. A locked chat's words
// never outlast the lock: locking removes them before the locked file is written, and a version that knows
// nothing of words removes or replaces the summary, and so their key, whenever it locks or saves the chat.
// A listing also removes words found beside a locked chat, an unusable one or no chat at all.
//
// The store remembers which chats it has met locked on disk (in memory only) and refuses to save any of
// them as open; every save also looks at the file it would replace first, so a locked chat's file is
// never replaced by an open one, and a file written by a newer version is never replaced at all.
//
// Thread rule: any thread. One instance runs one operation at a time (one mutex; callers wait their
// turn), so a save and a listing never overlap; only `load` of an open chat takes no turn, and reads the
// file as it was when opened, the one before a write that runs beside it or the one after. A save writes the conversation its caller passed, a value
// made before the call waited for the lock: saves of one chat are written in the order they take the
// lock, not the order their values were made, so callers must not race two saves of the same chat (the
// app model serialises them). Nothing orders it with a second store on the same folder or with other
// programs. Not copyable. `listAll`, `list` and `search` read the files on a few threads of their own
// (at most eight), all within the calling operation's turn.
class TranscriptStore {
 public:
  // Where the current time comes from; the system clock unless a test fixes it.
  using Clock = std::function<Date()>;

  // How the words kept beside each open chat are made: `make` gives a document of a chat (any thread, no
  // store call), and `format` names the way it is made, so words made another way (by another version)
  // are never taken for them. Without `make` no words are kept.
  struct Words {
    std::int64_t format;
    std::function<nlohmann::json(const Conversation&)> make;
  };

  // Makes `directory` and any missing folders above it (0700; existing ones are left as they are), and
  // removes the temporary files that saves cut short left in it (Files::removeStaleTemporaries).
  // Throws FileWriteError(makeFolder) when it cannot be made; the store is then not created.
  TranscriptStore(std::filesystem::path directory, SecretBox box, Clock now = {}, Words words = {});

  TranscriptStore(const TranscriptStore&) = delete;
  TranscriptStore& operator=(const TranscriptStore&) = delete;

  const std::filesystem::path& directory() const noexcept { return directory_; }

  // The chat's file; the name is built from the identifier alone.
  std::filesystem::path fileOf(const Uuid& id) const;

  // Seals a copy of `conversation` with `updatedAt` set to now and `formatVersion` 1 and replaces the
  // chat's file with it; the caller's value is not changed. An incognito chat is never written: the call
  // returns at once without error.
  // Throws TranscriptError: wouldOverwriteLockedChat when the chat is known or found to be locked;
  // newerFormat(version) when its file was written by a newer version. Both leave the file untouched.
  // A file there that cannot be read or opened is replaced: sealed to this chat's name, it can only have
  // been this chat's. Throws JsonError(unencodable), Crypto::CryptoError, FileWriteError; the earlier
  // file then stays whole.
  void save(const Conversation& conversation);

  // The open chat stored under `id`. Never changes a file. The conversation's own `id` is not compared
  // with `id`: the sealing context already binds the file to its name.
  // Throws FileReadError (open with ENOENT when there is no such file; notAFile for a link or a folder;
  // read with EFBIG for a file larger than SealedRecordFile::maxFileBytes);
  // SecretBoxError(decryptionFailed) when the file does not open (wrong key, another chat's file, any
  // changed or missing byte); TranscriptError: locked for a locked chat (which the store then remembers),
  // newerFormat(version) for a "formatVersion" of 2 or more; JsonError when the record does not decode.
  Conversation load(const Uuid& id);

  // Locks the chat on disk: seals a copy (`updatedAt` now, `formatVersion` 1) under a box over
  // `chatKey`, wraps it with `record` and `hidden` in an envelope sealed under the master box and
  // replaces the chat's file, open or locked. The store remembers the chat as locked only after the write
  // succeeded. An incognito chat is never written: the call returns at once without error.
  // Throws Crypto::CryptoError(invalidKey) unless `chatKey` holds 32 bytes; TranscriptError
  // newerFormat(version) when the open file there was written by a newer version; JsonError,
  // Crypto::CryptoError, FileWriteError as `save`. On every failure the file stays as it was.
  void saveLocked(const Conversation& conversation, const LockRecord& record, const Crypto::SecureBytes& chatKey,
                  bool hidden);

  // The lock record kept in the chat's envelope.
  // Throws FileReadError as `load`; SecretBoxError(decryptionFailed) when the file does not open with
  // the master box; ChatLockError(damaged) when it opens but holds no valid locked envelope (an open
  // chat's file included).
  LockRecord lockRecord(const Uuid& id);

  // The locked chat's conversation, opened with its chat key.
  // Throws as `lockRecord`, and ChatLockError(damaged) when the body does not open with `chatKey`;
  // JsonError when the opened body does not decode.
  Conversation openLocked(const Uuid& id, const Crypto::SecureBytes& chatKey);

  // Turns a locked chat back into an open one: forgets that it is locked and saves it as `save` does
  // (an incognito chat is then not written, and its locked file stays). Throws as `save`, except that a
  // locked file on disk is replaced; the chat stays forgotten as locked even when the save fails.
  void removeLock(const Conversation& conversation);

  // Every usable chat in the folder, open ones whole and locked ones as headers (their `hidden` taken
  // from the envelope, no chat key needed), newest first; chats saved within the same second come in the
  // byte order of their file names. Files that cannot be used (no identifier name, unreadable or too
  // large, another key or chat, damaged, cut short, newer format, broken envelope) are left out without a
  // report, and so is a folder that cannot be listed. Locked files met are remembered.
  // Throws nothing but std::bad_alloc.
  std::vector<StoredChat> listAll();

  // `listAll` as summaries: the same chats in the same order, from the summaries kept beside the chat
  // files, so a listing of thousands of chats reads only what the rows show. A chat without a usable
  // summary is read without keeping its messages' texts, as strictly as `listAll` reads it, and its
  // summary (with a key for words) is kept; a chat is left out exactly when `listAll` leaves it out. The
  // summaries of chat files that are gone are removed, and so are the words of those and of every chat
  // left out or locked. Locked files met are remembered.
  // Throws nothing but std::bad_alloc.
  std::vector<StoredChatSummary> listSummaries();

  // The words kept of the open chat `id` (Words::make's document) when they were made from its file now
  // there; otherwise the chat is read whole and its words made and kept (its summary written again when it
  // holds no key) unless its file changed meanwhile.
  // Nothing without Words::make, and for a chat that cannot be read as `load` reads it or is locked.
  // Like `load`, it reads outside the store's turn and takes it only to keep what it made, so it runs beside
  // the others.
  // Throws nothing but std::bad_alloc.
  std::optional<nlohmann::json> words(const Uuid& id);

  // Deletes the chat's file, its summary and its words and forgets that it was locked; a missing file is no error.
  // Throws std::system_error when an existing file cannot be removed (a folder of that name included).
  void remove(const Uuid& id);

  // The open chats of `listAll`, newest first; locked chats are left out (and remembered).
  // Throws nothing but std::bad_alloc.
  std::vector<Conversation> list();

  // The chats of `list` whose title or any message's content holds `query` as a substring, both
  // lower-cased with Unicode's full mappings independent of any locale; attachments, dates and other
  // fields are not searched, nor are locked chats. A query that is empty once lower-cased gives `list()`;
  // white space is searched for as typed. Throws nothing but std::bad_alloc.
  std::vector<Conversation> search(std::string_view query);

 private:
  // A locked chat's file, as sealed under the master box.
  struct LockedEnvelope;
  static nlohmann::json envelopeJson(const LockedEnvelope& envelope);
  // Throws ChatLockError(damaged) unless `document` is a whole locked envelope.
  static LockedEnvelope envelopeFrom(const nlohmann::json& document);

  bool knowsLocked(const Uuid& id) const;
  void rememberLocked(const Uuid& id);
  void forgetLocked(const Uuid& id);

  std::string openText(const Uuid& id) const;
  nlohmann::json openDocument(const Uuid& id) const;
  LockedEnvelope envelope(const Uuid& id);
  Conversation loadOpen(const Uuid& id);
  Conversation stamped(const Conversation& conversation) const;
  std::size_t checkBeforeReplacing(const Uuid& id, bool mayReplaceLocked);
  void saveOpen(const Conversation& conversation, bool mayReplaceLocked);
  std::vector<Uuid> chatIdentifiers(std::vector<Uuid>* besides = nullptr) const;
  // Which open chats a listing keeps; an empty filter keeps all.
  using ChatFilter = std::function<bool(const Conversation&)>;
  struct FileOutcome;
  // What a listing reads of each file: the whole chat, or all but its messages' texts.
  enum class Reading { whole, withoutMessageTexts };
  FileOutcome readOne(const Uuid& id, bool withLocked, const ChatFilter& keep, Reading reading) const;
  // Runs `work(i)` for every i below `count` on a few threads (at most kMaxReaders, this one included);
  // `work` must not throw.
  static void onReaders(std::size_t count, const std::function<void(std::size_t)>& work);

  // The chat's summary file, and its summary when the file holds one made from the chat file now there.
  // Touch nothing of the store but its constant folder and box, so several threads may run them at once.
  std::filesystem::path summaryFileOf(const Uuid& id) const;
  std::optional<StoredChatSummary> keptSummary(const Uuid& id) const;
  // Keeps `summary` as the summary of the chat file now there, with the key of its words when given; removes
  // the summary file when it cannot. True when kept.
  bool keepSummary(const Uuid& id, const StoredChatSummary& summary,
                   const Crypto::SecureBytes* wordsKey = nullptr) const noexcept;
  void dropSummary(const Uuid& id) const noexcept;
  // The words file of chat `id`, and the words it holds when made the current way from the chat file with
  // `identity` and sealed under the key its summary holds.
  std::filesystem::path wordsFileOf(const Uuid& id) const;
  std::optional<nlohmann::json> keptWords(const Uuid& id, const nlohmann::json& identity) const;
  // Keeps `made` as the words of the chat file with `identity`, sealed under `key` (the one its summary
  // holds); removes the words file when it cannot.
  void keepWords(const Uuid& id, const nlohmann::json& identity, const nlohmann::json& made,
                 const Crypto::SecureBytes& key) const noexcept;
  void dropWords(const Uuid& id) const noexcept;
  // Seals `document` with `context` under `box` (the master box when none) into the file `name` of the
  // folder, in place of any file there.
  void writeBeside(const std::string& name, std::string_view context, const nlohmann::json& document,
                   const std::optional<SecretBox>& box = std::nullopt) const;
  std::vector<StoredChat> readAll(bool withLocked, const ChatFilter& keep = {}, Reading reading = Reading::whole);

  mutable std::mutex mutex_;
  const std::filesystem::path directory_;
  const SecretBox box_;
  const Clock now_;
  const Words words_;
  std::unordered_set<Uuid> lockedIDs_;
  // The file identity (identityOf) of each open chat file this store wrote last: while the file still has
  // it, the next save of that chat needs no look at what it replaces.
  std::unordered_map<Uuid, nlohmann::json> writtenOpen_;
};

}  // namespace sundrelane
