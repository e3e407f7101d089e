#include "Platform/Json.hpp"

#include "Platform/Base64.hpp"

namespace sundrelane {
namespace {

std::string describe(JsonError::Case errorCase) {
  switch (errorCase) {
    case JsonError::Case::malformedText:
      return "malformed JSON text";
    case JsonError::Case::missingKey:
      return "missing key";
    case JsonError::Case::wrongType:
      return "value of the wrong type";
    case JsonError::Case::badValue:
      return "value that does not decode";
    case JsonError::Case::unencodable:
      return "string that is not valid UTF-8";
  }
  return "JSON error";
}

}  // namespace

JsonError::JsonError(Case errorCase, std::string path)
    : case_(errorCase),
      path_(std::move(path)),
      message_(describe(case_) + (path_.empty() ? std::string() : " at \"" + path_ + "\"")) {}

JsonError JsonError::under(std::string_view step) const {
  std::string path(step);
  if (!path_.empty()) {
    if (path_.front() != '[') path += '.';
    path += path_;
  }
  return JsonError(case_, std::move(path));
}

namespace Json {

std::optional<nlohmann::json> parse(std::string_view text) {
  // nlohmann-json stops reading at a NUL byte as at the end of the text, which would let anything after
  // one pass unseen. A NUL never belongs in JSON text (inside strings it must be escaped).
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string dump(const nlohmann::json& value) {
  std::string text;
  dumpAppending(value, text);
  return text;
}

void dumpAppending(const nlohmann::json& value, std::string& out) {
  try {
    // What value.dump() does, writing into the caller's string instead of a new one.
    nlohmann::detail::serializer<nlohmann::json> serializer(nlohmann::detail::output_adapter<char>(out), ' ');
    serializer.dump(value, false, false, 0);
  } catch (const nlohmann::json::type_error&) {
    throw JsonError(JsonError::Case::unencodable, {});
  }
}

namespace detail {

void throwWrongType() { throw JsonError(JsonError::Case::wrongType, {}); }
void throwBadValue() { throw JsonError(JsonError::Case::badValue, {}); }

std::int64_t signedValue(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) throwBadValue();
    return static_cast<std::int64_t>(v);
  }
  if (!value.is_number_integer()) throwWrongType();
  return value.get<std::int64_t>();
}

std::uint64_t unsignedValue(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (!value.is_number_integer()) throwWrongType();
  const auto v = value.get<std::int64_t>();
  if (v < 0) throwBadValue();
  return static_cast<std::uint64_t>(v);
}

const nlohmann::json* find(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) throwWrongType();
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

Bytes decodeBytes(const nlohmann::json& value) {
  if (!value.is_string()) throwWrongType();
  auto bytes = Base64::decode(value.get_ref<const std::string&>());
  if (!bytes) throwBadValue();
  return std::move(*bytes);
}

}  // namespace detail

void putBytes(nlohmann::json& object, std::string_view key, const Bytes& bytes) {
  object[std::string(key)] = Base64::encode(bytes);
}

void putOptionalBytes(nlohmann::json& object, std::string_view key, const std::optional<Bytes>& bytes) {
  if (bytes) putBytes(object, key, *bytes);
}

Bytes requireBytes(const nlohmann::json& object, std::string_view key) {
  return detail::requireWith<Bytes>(object, key, &detail::decodeBytes);
}

std::optional<Bytes> optionalBytes(const nlohmann::json& object, std::string_view key) {
  return detail::optionalWith<Bytes>(object, key, &detail::decodeBytes);
}

}  // namespace Json
}  // namespace sundrelane

namespace nlohmann {

void adl_serializer<sundrelane::Date>::to_json(json& j, const sundrelane::Date& date) {
  j = sundrelane::formatISO8601(date);
}

void adl_serializer<sundrelane::Date>::from_json(const json& j, sundrelane::Date& date) {
  if (!j.is_string()) sundrelane::Json::detail::throwWrongType();
  const auto parsed = sundrelane::parseISO8601(j.get_ref<const std::string&>());
  if (!parsed) sundrelane::Json::detail::throwBadValue();
  date = *parsed;
}

void adl_serializer<sundrelane::Uuid>::to_json(json& j, const sundrelane::Uuid& id) { j = id.string(); }

void adl_serializer<sundrelane::Uuid>::from_json(const json& j, sundrelane::Uuid& id) {
  if (!j.is_string()) sundrelane::Json::detail::throwWrongType();
  const auto parsed = sundrelane::Uuid::parse(j.get_ref<const std::string&>());
  if (!parsed) sundrelane::Json::detail::throwBadValue();
  id = *parsed;
}

}  // namespace nlohmann
