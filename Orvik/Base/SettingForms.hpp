#pragma once

// How each kind of setting is kept in the settings store. Every form offers
//   static std::optional<T> read(const SettingsStore&, std::string_view key, const T& fallback);
// (the value start-up assigns, or nothing when the property keeps its declared value and its key is not
// written back) and
//   static void write(SettingsStore&, std::string_view key, const T& value);
// (no clamp and no check: the value is written as assigned). Writes throw FileWriteError.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Models/ProviderKind.hpp"
#include "Navigation/Places.hpp"
#include "Navigation/ShortcutKey.hpp"
#include "Navigation/TabOrder.hpp"
#include "Platform/Json.hpp"
#include "Platform/RawValues.hpp"
#include "Platform/SettingsStore.hpp"

namespace orvik::SettingForm {

using sundrelane::SettingsStore;

// A Boolean taken only when a Boolean is stored; anything else gives the fallback.
struct BoolObject {
  static std::optional<bool> read(const SettingsStore& s, std::string_view key, bool fallback) {
    return s.readBoolObject(key).value_or(fallback);
  }
  static void write(SettingsStore& s, std::string_view key, bool value) { s.write(key, value); }
};

// The store's plain Boolean read: absent or not a Boolean reads as false.
struct Bool {
  static std::optional<bool> read(const SettingsStore& s, std::string_view key, bool) { return s.readBool(key); }
  static void write(SettingsStore& s, std::string_view key, bool value) { s.write(key, value); }
};

// The store's integer read: absent reads as 0.
struct Integer {
  static std::optional<std::int64_t> read(const SettingsStore& s, std::string_view key, std::int64_t) {
    return s.readInteger(key);
  }
  static void write(SettingsStore& s, std::string_view key, std::int64_t value) { s.write(key, value); }
};

// Any stored number; anything else gives the fallback.
struct Real {
  static std::optional<double> read(const SettingsStore& s, std::string_view key, double fallback) {
    return s.readReal(key).value_or(fallback);
  }
  static void write(SettingsStore& s, std::string_view key, double value) { s.write(key, value); }
};

// A stored number clamped to [Low, High]; anything else leaves the property unassigned.
template <int Low, int High>
struct ClampedReal {
  static std::optional<double> read(const SettingsStore& s, std::string_view key, double) {
    const auto value = s.readReal(key);
    if (!value) return std::nullopt;
    return std::clamp(*value, double{Low}, double{High});
  }
  static void write(SettingsStore& s, std::string_view key, double value) { s.write(key, value); }
};

struct String {
  static std::optional<std::string> read(const SettingsStore& s, std::string_view key, const std::string& fallback) {
    return s.readString(key).value_or(fallback);
  }
  static void write(SettingsStore& s, std::string_view key, const std::string& value) { s.write(key, value); }
};

// An enumeration by its raw value (`format`), matched exactly by `parse`; no match gives the fallback.
template <class E, std::optional<E> (*parse)(std::string_view) noexcept = &sundrelane::fromRawValue<E>,
          std::string_view (*format)(E) noexcept = &sundrelane::rawValue<E>>
struct Raw {
  static std::optional<E> read(const SettingsStore& s, std::string_view key, E fallback) {
    const auto text = s.readString(key);
    if (!text) return fallback;
    return parse(*text).value_or(fallback);
  }
  static void write(SettingsStore& s, std::string_view key, E value) {
    s.write(key, std::string(format(value)));
  }
};

using Provider = Raw<sundrelane::ProviderKind, &sundrelane::providerKindFromRawValue, &sundrelane::rawValue>;

// A user-ordered list of places or tabs: the saved raw values resolved against every case (in the
// natural order for sidebar places), so unknown entries are dropped, repeats keep their first position
// and missing cases are added back.
template <class E>
struct Order {
  static std::optional<std::vector<E>> read(const SettingsStore& s, std::string_view key, const std::vector<E>&) {
    auto known = sundrelane::rawValues(sundrelane::allCases<E>());
    if constexpr (std::is_same_v<E, sundrelane::SidebarTab>) known = sundrelane::TabOrder::naturalOrder(known);
    return sundrelane::casesNamed<E>(sundrelane::TabOrder::resolve(s.readStringArray(key), known));
  }
  static void write(SettingsStore& s, std::string_view key, const std::vector<E>& value) {
    s.write(key, sundrelane::rawValues(value));
  }
};

// A set of cases as an array of raw values; nothing stored leaves the property unassigned.
template <class E>
struct RawSet {
  static std::optional<std::set<E>> read(const SettingsStore& s, std::string_view key, const std::set<E>&) {
    const auto texts = s.readStringArray(key);
    if (!texts) return std::nullopt;
    const auto cases = sundrelane::casesNamed<E>(*texts);
    return std::set<E>(cases.begin(), cases.end());
  }
  static void write(SettingsStore& s, std::string_view key, const std::set<E>& value) {
    s.write(key, sundrelane::rawValues(value));
  }
};

// An optional value as the bytes of its JSON; no value, or bytes that do not decode, read as no value,
// and no value removes the key.
template <class T>
struct OptionalJson {
  static std::optional<std::optional<T>> read(const SettingsStore& s, std::string_view key, const std::optional<T>&) {
    const auto bytes = s.readBytes(key);
    if (!bytes) return std::optional<T>{};
    const auto json = sundrelane::Json::parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!json) return std::optional<T>{};
    try {
      return std::optional<T>(sundrelane::Json::decode<T>(*json));
    } catch (const sundrelane::JsonError&) {
      return std::optional<T>{};
    }
  }
  static void write(SettingsStore& s, std::string_view key, const std::optional<T>& value) {
    if (!value) {
      s.remove(key);
      return;
    }
    const std::string text = sundrelane::Json::dump(nlohmann::json(*value));
    s.write(key, sundrelane::Bytes(text.begin(), text.end()));
  }
};

// A dictionary of strings; a stored dictionary with any other value is no dictionary at all.
struct StringMap {
  static std::optional<std::map<std::string, std::string>> read(const SettingsStore& s, std::string_view key,
                                                                const std::map<std::string, std::string>&) {
    return s.readDictionary(key).value_or(std::map<std::string, std::string>{});
  }
  static void write(SettingsStore& s, std::string_view key, const std::map<std::string, std::string>& value) {
    s.write(key, value);
  }
};

}  // namespace orvik::SettingForm
