/*
 * Keeps typed settings in memory and mirrors them to one JSON file. The constructor loads the
 * file; reads then answer from the map under the lock, and a change updates the map and rewrites
 * the whole document through saveLocked. A Batch holds that rewrite back until the outermost batch
 * commits. Two flags carry state between saves: dirty_ says the file is behind the map, and
 * unreadableOnDisk_ says the file could not be understood and must be set aside before it is
 * replaced.
 */
#include "Platform/SettingsStore.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "Platform/Base64.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Files.hpp"
#include "Platform/Json.hpp"

namespace sundrelane {
namespace {

// Written into each saved document and also the highest version decodeDocument accepts.
constexpr int kFormatVersion = 1;

// These names are stored in the file. Renaming one makes decodeDocument reject existing documents
// that use it, with all their values.
constexpr std::array<std::pair<SettingsStore::Kind, std::string_view>, 7> kKindNames{{
    {SettingsStore::Kind::boolean, "boolean"},
    {SettingsStore::Kind::integer, "integer"},
    {SettingsStore::Kind::real, "real"},
    {SettingsStore::Kind::string, "string"},
    {SettingsStore::Kind::array, "array"},
    {SettingsStore::Kind::object, "object"},
    {SettingsStore::Kind::bytes, "bytes"},
}};

std::string_view nameOf(SettingsStore::Kind kind) {
  for (const auto& [k, name] : kKindNames)
    if (k == kind) return name;
  return "string";
}

std::optional<SettingsStore::Kind> kindNamed(std::string_view name) {
  for (const auto& [k, n] : kKindNames)
    if (n == name) return k;
  return std::nullopt;
}

// Iterating a JSON object visits its values, so this serves arrays and dictionaries alike. An
// empty container passes, so an empty list reads back as empty rather than absent.
bool allStrings(const nlohmann::json& value) {
  for (const auto& element : value)
    if (!element.is_string()) return false;
  return true;
}

// Whether `value` has the shape its kind promises.
bool fits(SettingsStore::Kind kind, const nlohmann::json& value) {
  using Kind = SettingsStore::Kind;
  switch (kind) {
    case Kind::boolean: return value.is_boolean();
    case Kind::integer: return value.is_number_integer();
    // Accepts whole numbers too, so a real stored as 3 still loads.
    case Kind::real: return value.is_number();
    case Kind::string: return value.is_string();
    case Kind::array: return value.is_array();
    case Kind::object: return value.is_object();
    // Decoding here means a damaged Base64 text is found at load, not at the first readBytes.
    case Kind::bytes: return value.is_string() && Base64::decode(value.get<std::string>()).has_value();
  }
  return false;
}

using Values = std::map<std::string, std::pair<SettingsStore::Kind, nlohmann::json>, std::less<>>;

// The values of a settings document, or nothing when the text is no document of a known version.
std::optional<Values> decodeDocument(std::string_view text) {
  // Decoding is all or nothing: one entry with an unknown kind or an unfitting value rejects the
  // document. A partial result would let the next save drop the other entries from the file for
  // good.
  const auto document = Json::parse(text);
  if (!document || !document->is_object()) return std::nullopt;
  const auto version = document->find("version");
  const auto values = document->find("values");
  if (version == document->end() || !version->is_number_integer() || version->get<std::int64_t>() < 1 ||
      version->get<std::int64_t>() > kFormatVersion || values == document->end() || !values->is_object())
    return std::nullopt;
  Values out;
  for (const auto& [key, entry] : values->items()) {
    if (!entry.is_object()) return std::nullopt;
    const auto kindText = entry.find("kind");
    const auto value = entry.find("value");
    if (kindText == entry.end() || !kindText->is_string() || value == entry.end()) return std::nullopt;
    const auto kind = kindNamed(kindText->get<std::string>());
    if (!kind || !fits(*kind, *value)) return std::nullopt;
    out.emplace(key, std::make_pair(*kind, *value));
  }
  return out;
}

}  // namespace

// No text from readFile means an empty store with nothing to preserve. A file that fails to read
// or decode also gives an empty store, but is flagged so that the first save sets it aside instead
// of overwriting it.
SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
  try {
    const auto text = Files::readFile(file_);
    if (!text) return;
    if (auto values = decodeDocument(*text)) {
      values_ = std::move(*values);
    } else {
      unreadableOnDisk_ = true;
    }
  } catch (const FileReadError&) {
    unreadableOnDisk_ = true;
  }
}

std::filesystem::path SettingsStore::defaultFile() { return Files::configFolder() / "settings.json"; }

// The caller must hold lock_, and the pointer may be used only while it does, since a write can
// replace or erase the entry. A value of another kind counts as absent.
const nlohmann::json* SettingsStore::valueOf(std::string_view key, Kind kind) const {
  const auto found = values_.find(key);
  if (found == values_.end() || found->second.first != kind) return nullptr;
  return &found->second.second;
}

std::optional<SettingsStore::Kind> SettingsStore::kind(std::string_view key) const {
  std::lock_guard guard(lock_);
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second.first;
}

// Takes no lock of its own, because readBoolObject does; an absent key and a value of another kind
// both read as false.
bool SettingsStore::readBool(std::string_view key) const { return readBoolObject(key).value_or(false); }

std::optional<bool> SettingsStore::readBoolObject(std::string_view key) const {
  std::lock_guard guard(lock_);
  const auto* value = valueOf(key, Kind::boolean);
  if (value == nullptr) return std::nullopt;
  return value->get<bool>();
}

// Also accepts a real and cuts it toward zero: 2.9 gives 2 and -2.9 gives -2. Anything else reads
// as 0.
std::int64_t SettingsStore::readInteger(std::string_view key) const {
  std::lock_guard guard(lock_);
  if (const auto* value = valueOf(key, Kind::integer)) return value->get<std::int64_t>();
  if (const auto* value = valueOf(key, Kind::real)) {
    const double real = value->get<double>();
    // NaN has to go first, because clamp would pass it on to the cast.
    if (std::isnan(real)) return 0;
    constexpr double low = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    constexpr double high = 9223372036854774784.0;  // the largest double below 2^63
    // Casting a double outside the int64 range is undefined, so 1e300 is first brought down to the
    // upper bound.
    return static_cast<std::int64_t>(std::trunc(std::clamp(real, low, high)));
  }
  return 0;
}

// Accepts an integer as well; beyond 2^53 in magnitude it may be rounded to the nearest double.
std::optional<double> SettingsStore::readReal(std::string_view key) const {
  std::lock_guard guard(lock_);
  if (const auto* value = valueOf(key, Kind::real)) return value->get<double>();
  if (const auto* value = valueOf(key, Kind::integer)) return static_cast<double>(value->get<std::int64_t>());
  return std::nullopt;
}

std::optional<std::string> SettingsStore::readString(std::string_view key) const {
  std::lock_guard guard(lock_);
  const auto* value = valueOf(key, Kind::string);
  if (value == nullptr) return std::nullopt;
  return value->get<std::string>();
}

// One element that is not a string makes the whole array read as absent; no shortened list is
// returned.
std::optional<std::vector<std::string>> SettingsStore::readStringArray(std::string_view key) const {
  std::lock_guard guard(lock_);
  const auto* value = valueOf(key, Kind::array);
  if (value == nullptr || !allStrings(*value)) return std::nullopt;
  return value->get<std::vector<std::string>>();
}

std::optional<std::map<std::string, std::string>> SettingsStore::readDictionary(std::string_view key) const {
  std::lock_guard guard(lock_);
  const auto* value = valueOf(key, Kind::object);
  if (value == nullptr || !allStrings(*value)) return std::nullopt;
  return value->get<std::map<std::string, std::string>>();
}

std::optional<Bytes> SettingsStore::readBytes(std::string_view key) const {
  std::lock_guard guard(lock_);
  const auto* value = valueOf(key, Kind::bytes);
  if (value == nullptr) return std::nullopt;
  return Base64::decode(value->get<std::string>());
}

void SettingsStore::write(std::string_view key, bool value) { put(key, Kind::boolean, value); }
void SettingsStore::write(std::string_view key, std::int64_t value) { put(key, Kind::integer, value); }
void SettingsStore::write(std::string_view key, double value) {
  // JSON has no form for NaN or infinity, and a null in their place would fail fits() at the next
  // load and reject the whole document, so 0.0 is stored.
  put(key, Kind::real, std::isfinite(value) ? value : 0.0);
}
void SettingsStore::write(std::string_view key, std::string value) { put(key, Kind::string, std::move(value)); }
void SettingsStore::write(std::string_view key, std::vector<std::string> value) {
  put(key, Kind::array, std::move(value));
}
void SettingsStore::write(std::string_view key, std::map<std::string, std::string> value) {
  put(key, Kind::object, std::move(value));
}
void SettingsStore::write(std::string_view key, const Bytes& value) { put(key, Kind::bytes, Base64::encode(value)); }

// The map changes before the file does. If saving throws, the new value stays in memory and dirty_
// stays set, so writing the same value again retries the save. The kind is compared along with the
// value because nlohmann::json treats 1 and 1.0 as equal.
void SettingsStore::put(std::string_view key, Kind kind, nlohmann::json value) {
  std::lock_guard guard(lock_);
  // The same value again (a stored setting read back through its setter at start) leaves the file alone,
  // unless an earlier write is still owed to it.
  if (const auto found = values_.find(key); found != values_.end() && !dirty_ && !unreadableOnDisk_ &&
                                            found->second.first == kind && found->second.second == value)
    return;
  values_.insert_or_assign(std::string(key), std::make_pair(kind, std::move(value)));
  saveLocked();
}

// Removing an absent key never touches the file.
void SettingsStore::remove(std::string_view key) {
  std::lock_guard guard(lock_);
  const auto found = values_.find(key);
  if (found == values_.end()) return;
  values_.erase(found);
  saveLocked();
}

// The caller must hold lock_. An integer 5 under "k" is written as {"version": 1, "values": {"k":
// {"kind": "integer", "value": 5}}}, the layout decodeDocument expects.
void SettingsStore::saveLocked() {
  // Set before anything can throw and cleared only after the file is replaced, so a failure at any
  // step leaves the save owed.
  dirty_ = true;
  // Inside a batch the change is only noted; the commit that brings the depth to 0 does the
  // writing.
  if (batchDepth_ > 0) return;
  nlohmann::json values = nlohmann::json::object();
  for (const auto& [key, entry] : values_) values[key] = {{"kind", nameOf(entry.first)}, {"value", entry.second}};
  const std::string text = Json::dump({{"version", kFormatVersion}, {"values", std::move(values)}});
  Files::makeFolders(file_.parent_path());
  if (unreadableOnDisk_) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as present and is set
    // aside. Only a path with nothing there skips this step.
    if (std::filesystem::symlink_status(file_, error).type() != std::filesystem::file_type::not_found)
      Files::setAside(file_, currentDate());
    // Reached only if setAside did not throw; otherwise the flag stays and the next save tries
    // again.
    unreadableOnDisk_ = false;
  }
  Files::replaceAtomically(file_, text);
  dirty_ = false;
}

// A depth count rather than a flag, so batches can nest: with two open, the inner commit lowers it
// from 2 to 1 and writes nothing. The store must outlive the batch.
SettingsStore::Batch::Batch(SettingsStore& store) : store_(&store) {
  std::lock_guard guard(store_->lock_);
  ++store_->batchDepth_;
}

// An exception leaving a destructor would end the program, so it stops here; dirty_ stays set and
// the change is still owed. Call commit() directly to learn of a failure.
SettingsStore::Batch::~Batch() {
  try {
    commit();
  } catch (...) {  // NOLINT(bugprone-empty-catch): the next write reports it
  }
}

void SettingsStore::Batch::commit() {
  if (store_ == nullptr) return;
  // Cleared before the save, so a second commit, or the destructor after a commit that threw,
  // cannot lower the depth twice.
  SettingsStore* store = std::exchange(store_, nullptr);
  std::lock_guard guard(store->lock_);
  // A batch in which nothing changed leaves the file alone unless an earlier save is still owed.
  if (--store->batchDepth_ == 0 && store->dirty_) store->saveLocked();
}

}  // namespace sundrelane
