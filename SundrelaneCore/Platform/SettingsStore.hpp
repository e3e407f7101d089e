#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Bytes.hpp"

namespace sundrelane {

// The application's typed settings: one JSON document of keyed values that keeps each value's kind, so a
// reader can tell "absent" from "stored as something else". The document is read once when the store is
// opened; afterwards the store's memory is the truth and every change replaces the whole file atomically.
//
// File form: {"version": 1, "values": {"<key>": {"kind": "<kind>", "value": <value>}}} with the kinds
// "boolean", "integer", "real", "string", "array", "object" and "bytes" (standard Base64 text). The store
// writes arrays of strings and objects of strings only, but keeps any array or object it reads, so a value
// another version wrote stays untouched until its key is written.
//
// Thread rule: every operation may be called from any thread; one private lock serialises them, so a
// later write always lands on disk after an earlier one.
class SettingsStore {
 public:
  enum class Kind { boolean, integer, real, string, array, object, bytes };

  // The document at `file`: its values, or none when there is no file yet. A file that exists but cannot be
  // read or decoded gives an empty store too, and is moved aside (".unreadable-" and the time) before the
  // first write, never overwritten. Throws nothing; file errors surface at the first write.
  explicit SettingsStore(std::filesystem::path file);

  // $XDG_CONFIG_HOME/Sundrelane/settings.json (Files::configFolder). Throws FileWriteError when there is
  // no home folder or the folder cannot be made.
  static std::filesystem::path defaultFile();

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The kind stored under `key`, or nothing when the key is absent.
  std::optional<Kind> kind(std::string_view key) const;

  // Typed reads. Each gives nothing when the key is absent or holds another kind, except:
  // - readBool: false when absent or not a Boolean;
  // - readInteger: 0 when absent or not a number; a real is cut toward zero (clamped to the 64-bit range);
  // - readReal: any number, integers included;
  // - readStringArray and readDictionary: nothing when any element is not a string.
  bool readBool(std::string_view key) const;
  std::optional<bool> readBoolObject(std::string_view key) const;
  std::int64_t readInteger(std::string_view key) const;
  std::optional<double> readReal(std::string_view key) const;
  std::optional<std::string> readString(std::string_view key) const;
  std::optional<std::vector<std::string>> readStringArray(std::string_view key) const;
  std::optional<std::map<std::string, std::string>> readDictionary(std::string_view key) const;
  std::optional<Bytes> readBytes(std::string_view key) const;

  // Writes: the value is kept in memory under `key` with its kind, then the file is replaced, unless a
  // Batch is open. Throws FileWriteError when the file cannot be replaced (or an unreadable one cannot be
  // moved aside); the value stays in memory, and the next successful write stores it too.
  // A non-finite real is stored as 0 (JSON has no form for it).
  void write(std::string_view key, bool value);
  void write(std::string_view key, std::int64_t value);
  void write(std::string_view key, int value) { write(key, static_cast<std::int64_t>(value)); }
  void write(std::string_view key, double value);
  void write(std::string_view key, std::string value);
  void write(std::string_view key, const char* value) { write(key, std::string(value)); }
  void write(std::string_view key, std::vector<std::string> value);
  void write(std::string_view key, std::map<std::string, std::string> value);
  void write(std::string_view key, const Bytes& value);

  // Removes `key`; a missing key is no change. Throws as the writes do.
  void remove(std::string_view key);

  // Holds the file writes back while it lives, then writes the document once (when anything changed).
  // For start-up, which assigns every setting in a row. The destructor swallows a write error, which the
  // next write reports; call commit() first to see it.
  class Batch {
   public:
    explicit Batch(SettingsStore& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Writes what changed now and ends the batch. Throws FileWriteError.
    void commit();

   private:
    SettingsStore* store_;
  };

 private:
  void put(std::string_view key, Kind kind, nlohmann::json value);
  void saveLocked();
  const nlohmann::json* valueOf(std::string_view key, Kind kind) const;  // under lock_

  mutable std::mutex lock_;
  std::filesystem::path file_;
  std::map<std::string, std::pair<Kind, nlohmann::json>, std::less<>> values_;
  bool unreadableOnDisk_ = false;
  int batchDepth_ = 0;
  bool dirty_ = false;
};

}  // namespace sundrelane
