#include "Platform/Json.hpp"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <limits>
#include <vector>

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

namespace {

// A number token of JSON text whose value lies past the range of a double: its place among all number
// tokens (strings skipped), and its sign.
struct Overflowing {
  std::size_t ordinal;
  bool negative;
};

// The overflowing numbers of `text`, and in `rewritten` the text with each of them written as 0. Other
// faults of the text are left to the parser.
std::vector<Overflowing> overflowingNumbers(std::string_view text, std::string& rewritten) {
  static const locale_t plain = ::newlocale(LC_ALL_MASK, "C", nullptr);
  static constexpr std::string_view numberBytes = "0123456789+-.eE";
  std::vector<Overflowing> found;
  std::size_t ordinal = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      i = std::min(i + 1, text.size());
      rewritten.append(text.substr(start, i - start));
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      while (i < text.size() && numberBytes.find(text[i]) != std::string_view::npos) ++i;
      const std::string token(text.substr(start, i - start));
      if (plain != nullptr && std::isinf(::strtod_l(token.c_str(), nullptr, plain))) {
        found.push_back({ordinal, c == '-'});
        rewritten += '0';
      } else {
        rewritten += token;
      }
      ++ordinal;
    } else {
      rewritten += c;
      ++i;
    }
  }
  return found;
}

// Builds the value as nlohmann-json does, but gives the overflowing numbers as infinities: valid JSON,
// yet no number a reader accepts (detail::decode refuses them).
class OverflowTolerantBuilder {
 public:
  OverflowTolerantBuilder(nlohmann::json& result, std::vector<Overflowing> overflowing)
      : dom_(result, /*allow_exceptions=*/false), overflowing_(std::move(overflowing)) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(nlohmann::json::number_integer_t value) {
    return overflows() ? infinity() : dom_.number_integer(value);
  }
  bool number_unsigned(nlohmann::json::number_unsigned_t value) {
    return overflows() ? infinity() : dom_.number_unsigned(value);
  }
  bool number_float(nlohmann::json::number_float_t value, const std::string& text) {
    return overflows() ? infinity() : dom_.number_float(value, text);
  }
  bool string(std::string& value) { return dom_.string(value); }
  bool binary(nlohmann::json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t count) { return dom_.start_object(count); }
  bool key(std::string& value) { return dom_.key(value); }
  bool end_object() { return dom_.end_object(); }
  bool start_array(std::size_t count) { return dom_.start_array(count); }
  bool end_array() { return dom_.end_array(); }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) {
    return dom_.parse_error(position, token, error);
  }
  bool failed() const noexcept { return dom_.is_errored(); }

 private:
  // Whether the number met now is the next overflowing one; counts it.
  bool overflows() {
    const bool hit = next_ < overflowing_.size() && overflowing_[next_].ordinal == seen_;
    ++seen_;
    if (hit) negative_ = overflowing_[next_++].negative;
    return hit;
  }
  bool infinity() {
    const double value = std::numeric_limits<double>::infinity();
    return dom_.number_float(negative_ ? -value : value, {});
  }

  nlohmann::detail::json_sax_dom_parser<nlohmann::json> dom_;
  std::vector<Overflowing> overflowing_;
  std::size_t seen_ = 0;
  std::size_t next_ = 0;
  bool negative_ = false;
};

}  // namespace

std::optional<nlohmann::json> parse(std::string_view text) {
  // nlohmann-json stops reading at a NUL byte as at the end of the text, which would let anything after
  // one pass unseen. A NUL never belongs in JSON text (inside strings it must be escaped).
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_discarded()) return value;
  // nlohmann-json refuses the whole text for one number past the range of a double, though the text is
  // valid JSON: a reader that ignores the key holding it must still get the rest.
  std::string rewritten;
  rewritten.reserve(text.size());
  std::vector<Overflowing> overflowing = overflowingNumbers(text, rewritten);
  if (overflowing.empty()) return std::nullopt;
  nlohmann::json result;
  OverflowTolerantBuilder builder(result, std::move(overflowing));
  if (!nlohmann::json::sax_parse(rewritten, &builder, nlohmann::json::input_format_t::json, /*strict=*/true) ||
      builder.failed())
    return std::nullopt;
  return result;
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
