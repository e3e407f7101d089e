#pragma once

// The encoding every stored record uses, on top of nlohmann-json:
// - dates are strings in the internet date-time form in UTC with whole seconds ("2026-03-01T09:30:00Z");
//   a numeric offset ("+01:00") is also read, and converted to UTC;
// - identifiers are the upper-case text of a UUID;
// - byte strings are standard Base64 with padding, through the *Bytes helpers below. `Bytes` itself keeps
//   nlohmann's default array form, and require/optional/putOptional refuse it at compile time, so a byte
//   string never goes out or comes back as an array by mistake;
// - an absent optional field is left out, and a missing or null one reads back as absent;
// - keys a reader does not know are ignored.
// Reading is strict: a missing key, a value of the wrong kind, a number that does not fit, or a date,
// identifier or Base64 text that does not decode throws `JsonError` naming where it happened; nothing
// falls back to a default.
//
// A record's functions then read, for example:
//   void to_json(nlohmann::json& j, const Entry& e) {
//     j = {{"id", e.id}, {"date", e.date}};
//     Json::putBytes(j, "salt", e.salt);
//     Json::putOptional(j, "note", e.note);
//   }
//   void from_json(const nlohmann::json& j, Entry& e) {
//     e.id = Json::require<Uuid>(j, "id");
//     e.date = Json::require<Date>(j, "date");
//     e.salt = Json::requireBytes(j, "salt");
//     e.note = Json::optional<std::string>(j, "note");
//   }
//
// Everything here is free of shared state; any thread may call it.

#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Platform/Bytes.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// A stored document that cannot be read or written as JSON. Data only: `what()` is a short technical
// text that names the case and the place ("entries[2].date"), never the offending value.
class JsonError : public std::exception {
 public:
  enum class Case {
    malformedText,  // the text is not one complete JSON value
    missingKey,     // a required key is not there
    wrongType,      // a value of another kind than the one expected
    badValue,       // the right kind, but no valid date, identifier, Base64 text or in-range number
    unencodable,    // a string that is not valid UTF-8 cannot be written
  };

  // `path` is where the failure happened: keys joined with ".", array positions as "[n]"; empty for
  // the value at hand.
  JsonError(Case errorCase, std::string path);

  Case kind() const noexcept { return case_; }
  const std::string& path() const noexcept { return path_; }
  const char* what() const noexcept override { return message_.c_str(); }

  // The same error seen from the value that holds this one under `step` (a key, or "[n]").
  JsonError under(std::string_view step) const;

 private:
  Case case_;
  std::string path_;
  std::string message_;
};

namespace Json {

// Reads one complete JSON value (RFC 8259: no comments, no trailing commas or text, valid UTF-8).
// Gives nothing for anything else; never throws a parse error. A number past the range of a double is
// kept as an infinity, which no decoding below accepts: only a reader that reads its key fails on it.
std::optional<nlohmann::json> parse(std::string_view text);

// The compact text of a value. Throws JsonError(unencodable) for a string that is not valid UTF-8.
std::string dump(const nlohmann::json& value);

// The same text appended to `out`, so a caller can write it straight after bytes of its own into a buffer
// it has sized. Throws as `dump`; `out` may then end in part of the text.
void dumpAppending(const nlohmann::json& value, std::string& out);

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
constexpr bool isBytes = std::is_same_v<T, Bytes>;

[[noreturn]] void throwWrongType();
[[noreturn]] void throwBadValue();

std::int64_t signedValue(const nlohmann::json& value);     // an integer that fits in 64 signed bits
std::uint64_t unsignedValue(const nlohmann::json& value);  // a non-negative integer

template <class T>
T decode(const nlohmann::json& value) {
  static_assert(!isBytes<T>, "byte strings are Base64 text: use requireBytes / optionalBytes");
  if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean()) throwWrongType();
    return value.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    // No booleans and no fractions for integers, and no silent wrap-around.
    if constexpr (std::is_signed_v<T>) {
      const std::int64_t v = signedValue(value);
      if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) throwBadValue();
      return static_cast<T>(v);
    } else {
      const std::uint64_t v = unsignedValue(value);
      if (v > std::numeric_limits<T>::max()) throwBadValue();
      return static_cast<T>(v);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!value.is_number()) throwWrongType();
    if (value.is_number_float() && !std::isfinite(value.get<double>())) throwBadValue();  // past a double's range
    return value.get<T>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!value.is_string()) throwWrongType();
    return value.get<std::string>();
  } else if constexpr (IsVector<T>::value) {
    if (!value.is_array()) throwWrongType();
    T out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
      try {
        out.push_back(decode<typename T::value_type>(value[i]));
      } catch (const JsonError& error) {
        throw error.under("[" + std::to_string(i) + "]");
      }
    }
    return out;
  } else {
    // Records through their from_json, dates and identifiers through the serialisers below.
    try {
      return value.get<T>();
    } catch (const nlohmann::json::exception&) {
      throwWrongType();
    }
  }
}

const nlohmann::json* find(const nlohmann::json& object, std::string_view key);  // throws if no object

template <class T, class Decoder>
T requireWith(const nlohmann::json& object, std::string_view key, Decoder decoder) {
  const nlohmann::json* value = find(object, key);
  if (value == nullptr) throw JsonError(JsonError::Case::missingKey, std::string(key));
  try {
    return decoder(*value);
  } catch (const JsonError& error) {
    throw error.under(key);
  }
}

template <class T, class Decoder>
std::optional<T> optionalWith(const nlohmann::json& object, std::string_view key, Decoder decoder) {
  const nlohmann::json* value = find(object, key);
  if (value == nullptr || value->is_null()) return std::nullopt;
  try {
    return decoder(*value);
  } catch (const JsonError& error) {
    throw error.under(key);
  }
}

}  // namespace detail

// The whole value as a T (a record, a list, a date, ...). Throws JsonError.
template <class T>
T decode(const nlohmann::json& value) {
  return detail::decode<T>(value);
}

// The value under `key` of an object. Throws JsonError: missingKey when the key is not there,
// wrongType when `object` is no object or the value has the wrong kind, badValue as above.
template <class T>
T require(const nlohmann::json& object, std::string_view key) {
  return detail::requireWith<T>(object, key, &detail::decode<T>);
}

// The value under `key`, or nothing when the key is missing or holds null. A present value that does
// not decode throws JsonError as `require` does.
template <class T>
std::optional<T> optional(const nlohmann::json& object, std::string_view key) {
  return detail::optionalWith<T>(object, key, &detail::decode<T>);
}

// An enumeration stored as its raw text under `key`, read through `fromRawValue`. Throws JsonError as
// `require` does, and badValue for a text that names no case (raw values match exactly, case included).
template <class Enum>
Enum requireRawValue(const nlohmann::json& object, std::string_view key,
                     std::optional<Enum> (*fromRawValue)(std::string_view) noexcept) {
  const std::optional<Enum> value = fromRawValue(require<std::string>(object, key));
  if (!value) throw JsonError(JsonError::Case::badValue, std::string(key));
  return *value;
}

// Sets `key` to the value when there is one and leaves the key out otherwise.
template <class T>
void putOptional(nlohmann::json& object, std::string_view key, const std::optional<T>& value) {
  static_assert(!detail::isBytes<T>, "byte strings are Base64 text: use putOptionalBytes");
  if (value) object[std::string(key)] = *value;
}

// Byte strings as standard Base64 text.
void putBytes(nlohmann::json& object, std::string_view key, const Bytes& bytes);
void putOptionalBytes(nlohmann::json& object, std::string_view key, const std::optional<Bytes>& bytes);
Bytes requireBytes(const nlohmann::json& object, std::string_view key);
std::optional<Bytes> optionalBytes(const nlohmann::json& object, std::string_view key);

}  // namespace Json
}  // namespace sundrelane

// Dates and identifiers are written as text wherever a record holds them. A string that does not
// read back throws sundrelane::JsonError(badValue); any other kind, JsonError(wrongType).
namespace nlohmann {

template <>
struct adl_serializer<sundrelane::Date> {
  static void to_json(json& j, const sundrelane::Date& date);
  static void from_json(const json& j, sundrelane::Date& date);
};

template <>
struct adl_serializer<sundrelane::Uuid> {
  static void to_json(json& j, const sundrelane::Uuid& id);
  static void from_json(const json& j, sundrelane::Uuid& id);
};

}  // namespace nlohmann
