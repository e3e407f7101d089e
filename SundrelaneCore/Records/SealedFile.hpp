#pragma once

#include <chrono>
#include <concepts>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Platform/Files.hpp"
#include "Platform/Json.hpp"
#include "Records/SealedRecordFile.hpp"
#include "Records/SecretBox.hpp"

namespace sundrelane {

// A save that did not happen because the file on disk could not be read: the store keeps that file
// rather than writing over it. Data only; `cause()` is the read's own error.
class SealedFileError : public std::exception {
 public:
  enum class Case { keptUnreadableFile };

  SealedFileError(Case kind, std::exception_ptr cause);

  Case kind() const noexcept { return kind_; }
  std::exception_ptr cause() const noexcept { return cause_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  Case kind_;
  std::exception_ptr cause_;
  std::string message_;
};

// What a single-file store tells SealedFile about its file:
//
//   struct HideListFile {
//     using Document = HideList;                      // with to_json / from_json
//     static constexpr std::string_view fileName = "hide-list.sundrelane";
//     static constexpr std::string_view context = "orvik.hide-list";  // never changes once files exist
//     static constexpr std::int64_t currentVersion = 1;
//     static constexpr bool setsUnreadableFileAside = false;
//     static HideListError newerFormat(std::int64_t version);  // the store's own error, thrown as returned
//   };
//
// The document's JSON is an object whose integer "version" is the document's format version.
template <class F>
concept SealedFileFormat = requires(std::int64_t version) {
  typename F::Document;
  requires std::convertible_to<decltype(F::fileName), std::string_view>;
  requires std::convertible_to<decltype(F::context), std::string_view>;
  requires std::convertible_to<decltype(F::currentVersion), std::int64_t>;
  requires std::convertible_to<decltype(F::setsUnreadableFileAside), bool>;
  { F::newerFormat(version) } -> std::derived_from<std::exception>;
};

// What a write did besides writing.
struct SealedFileWrite {
  // Where an unreadable file was moved before the write (stores that set files aside only).
  std::optional<std::filesystem::path> setAsideFile;

  bool operator==(const SealedFileWrite&) const = default;
};

// The one sealed file of a single-file store, in the store's folder under the format's file name, sealed
// with the store's box and the format's fixed context text.
//
// The file is never overwritten while it cannot be read: a file of a newer version is refused with the
// format's `newerFormat(version)` and left untouched; any other unreadable file (no permission, larger
// than SealedRecordFile::maxFileBytes, does not open, not JSON, does not decode) is moved aside first
// when the format says so ("<name>.unreadable-2026-03-01T09-30-00Z", with "-2", "-3", ... on a clash),
// and otherwise kept, the save failing with SealedFileError(keptUnreadableFile).
//
// A write cut short by a crash leaves its temporary file in the folder. Before its first write, each
// SealedFile removes the folder's stale temporary files (Files::removeStaleTemporaries), once, not on every
// save. Temporary names do not say which file they were for, so stores that share a folder each remove
// every stale one; none of them is ever renamed into place, and a temporary file a live writer holds (in
// this process or another) is never touched. Nothing else in the folder is.
//
// Every operation runs under the file's own lock, one at a time, and is the store's lock too: a store that
// saves its in-memory state takes the snapshot inside `update`'s change, so an older snapshot can never be
// written after a newer one. Not copyable.
template <SealedFileFormat Format>
class SealedFile {
 public:
  using Document = typename Format::Document;

  SealedFile(const std::filesystem::path& folder, SecretBox box)
      : path_(folder / std::filesystem::path(std::string(std::string_view(Format::fileName)))), box_(std::move(box)) {}

  SealedFile(const SealedFile&) = delete;
  SealedFile& operator=(const SealedFile&) = delete;

  const std::filesystem::path& path() const noexcept { return path_; }

  // The stored document, or nothing when there is no file; never creates or changes anything. Versions
  // up to the current one (0 and negative ones included) are read.
  // Throws Format::newerFormat(version) for a version above the current one; FileReadError;
  // SecretBoxError(decryptionFailed); JsonError for text that is no JSON or does not decode.
  std::optional<Document> read() const {
    std::lock_guard lock(mutex_);
    Found found = inspect();
    switch (found.state) {
      case State::missing:
        return std::nullopt;
      case State::readable:
        return std::move(found.document);
      case State::newer:
        throw Format::newerFormat(found.version);
      case State::unreadable:
        break;
    }
    std::rethrow_exception(found.error);
  }

  // Replaces the file with `document`, making the folder (0700) when missing; the file is 0600. The first
  // save or update also removes the folder's stale temporary files.
  // Throws Format::newerFormat(version) and writes nothing when the file on disk is newer;
  // SealedFileError(keptUnreadableFile) when it cannot be read and the format keeps such files;
  // FileWriteError when it cannot be set aside or the write fails (the earlier file then stays whole);
  // JsonError(unencodable) for text that is not valid UTF-8.
  SealedFileWrite save(const Document& document) {
    std::lock_guard lock(mutex_);
    removeStaleTemporariesOnce();
    Prepared prepared = prepareWrite();
    writeDocument(document);
    return std::move(prepared.result);
  }

  // Reads the file and writes what `change` makes of it, in one turn of the lock. `change` receives the
  // stored document, or nothing when there is no file or an unreadable one was just set aside, and
  // returns the document to write; an exception from it writes nothing (a set-aside stays done).
  // Throws as `save`, and whatever `change` throws.
  template <class Change>
    requires std::invocable<Change&, std::optional<Document>>
  SealedFileWrite update(Change&& change) {
    std::lock_guard lock(mutex_);
    removeStaleTemporariesOnce();
    Prepared prepared = prepareWrite();
    const Document next = change(std::move(prepared.current));
    writeDocument(next);
    return std::move(prepared.result);
  }

 private:
  enum class State { missing, readable, newer, unreadable };

  struct Found {
    State state = State::missing;
    std::optional<Document> document;
    std::int64_t version = 0;
    std::exception_ptr error;
  };

  struct Prepared {
    std::optional<Document> current;
    SealedFileWrite result;
  };

  // What is on disk now. Only running out of memory escapes; every other failure is `unreadable`.
  Found inspect() const {
    try {
      std::optional<nlohmann::json> json = SealedRecordFile::read(path_, box_, Format::context);
      if (!json) return Found{};
      // The version comes first: a newer document need not decode with today's fields.
      const auto version = Json::require<std::int64_t>(*json, "version");
      if (version > static_cast<std::int64_t>(Format::currentVersion)) return Found{State::newer, std::nullopt, version, {}};
      return Found{State::readable, Json::decode<Document>(*json), version, {}};
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
      return Found{State::unreadable, std::nullopt, 0, std::current_exception()};
    }
  }

  // Once per instance, so that saves do not list the folder each time: leftovers only appear when a
  // writer dies, and the next run's first write finds them.
  void removeStaleTemporariesOnce() {
    if (staleTemporariesRemoved_) return;
    Files::removeStaleTemporaries(path_.parent_path());
    staleTemporariesRemoved_ = true;
  }

  // The checks before every write; moves an unreadable file aside when the format says so.
  Prepared prepareWrite() {
    Found found = inspect();
    Prepared prepared;
    switch (found.state) {
      case State::missing:
        break;
      case State::readable:
        prepared.current = std::move(found.document);
        break;
      case State::newer:
        throw Format::newerFormat(found.version);
      case State::unreadable:
        if (!Format::setsUnreadableFileAside)
          throw SealedFileError(SealedFileError::Case::keptUnreadableFile, found.error);
        prepared.result.setAsideFile = Files::setAside(path_, currentDate());
        break;
    }
    return prepared;
  }

  void writeDocument(const Document& document) {
    const nlohmann::json json = document;
    SealedRecordFile::write(path_, box_, Format::context, json);
  }

  mutable std::mutex mutex_;
  const std::filesystem::path path_;
  const SecretBox box_;
  bool staleTemporariesRemoved_ = false;
};

// A single-file store whose file holds its whole state as the document itself, with the document's own
// "version". The rules are SealedFile's. Not copyable.
template <SealedFileFormat Format>
class SealedDocumentStore {
 public:
  using Document = typename Format::Document;

  // Keeps the folder and box; touches no file.
  SealedDocumentStore(const std::filesystem::path& folder, SecretBox box) : file_(folder, std::move(box)) {}

  const std::filesystem::path& path() const noexcept { return file_.path(); }

  // The stored document (whatever version up to the current one it holds), or `Document{}` when there is
  // no file; never changes the file. Throws as SealedFile::read.
  Document load() const { return file_.read().value_or(Document{}); }

  // Writes `document` with the version it holds. Returns where an unreadable file was moved first, when
  // the format sets such files aside. Throws as SealedFile::save.
  SealedFileWrite save(const Document& document) { return file_.save(document); }

 private:
  SealedFile<Format> file_;
};

}  // namespace sundrelane
