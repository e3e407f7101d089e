#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace sundrelane {

// One stored page version as the line edits that turn the version stored just before it into this one,
// with the digest of the text it produces, so that a damaged or mismatched chain gives no text rather than
// a wrong one. Its JSON form is the content of a ".diff" file of a page's history.
//
// Lines are those of LineDiff: an empty text has no lines, any other text is cut at every line feed, and
// joining the lines with line feeds gives the text back.
//
// A value; any thread.
struct HistoryDiff {
  // One step of the edit script, applied front to back against the lines of the base text.
  struct Op {
    struct Keep {  // copy the next `count` base lines; {"k": count}
      std::int64_t count;  // no member initialiser: it would trip GCC on the variant
      bool operator==(const Keep&) const = default;
    };
    struct Delete {  // pass over the next `count` base lines; {"d": count}
      std::int64_t count;  // no member initialiser: it would trip GCC on the variant
      bool operator==(const Delete&) const = default;
    };
    struct Insert {  // append these lines; {"i": [lines]}
      std::vector<std::string> lines;
      bool operator==(const Insert&) const = default;
    };

    std::variant<Keep, Delete, Insert> value;

    bool operator==(const Op&) const = default;
  };

  static constexpr std::int64_t currentFormat = 1;

  std::int64_t format = currentFormat;
  std::string base;         // history stamp of the version this delta applies to; not checked by apply
  std::vector<Op> ops;
  std::string sha256;       // hash() of the text the delta produces

  bool operator==(const HistoryDiff&) const = default;

  // The delta from `oldText` to `newText` on the version stamped `base`: the line diff of the two texts with
  // neighbouring steps of one kind merged. Costs what LineDiff::diff costs.
  // Throws only std::bad_alloc, or Crypto::CryptoError(internal) if OpenSSL fails to hash.
  static HistoryDiff make(std::string_view oldText, std::string_view newText, std::string base);

  // The text this delta makes of `baseText`, or nothing when it does not fit: a format above
  // currentFormat, a negative count, a step past the end of the base, base lines left over, or a result
  // whose hash differs from `sha256` (compared exactly, so an upper-case digest never matches).
  // Throws only std::bad_alloc.
  std::optional<std::string> apply(std::string_view baseText) const;

  // SHA-256 of the bytes of `text` as 64 lower-case hexadecimal digits. Also the key of cached page
  // embeddings. Throws Crypto::CryptoError(internal) only if OpenSSL fails.
  static std::string hash(std::string_view text);

  // The file form: one compact JSON object with the keys format, base, ops and sha256 in that order.
  // Throws nlohmann::json::type_error when a line or the base is not well-formed UTF-8.
  std::string encoded() const;

  // Reads the file form; keys may come in any order and unknown keys are ignored. Throws
  // nlohmann::json::exception for text that is not JSON or a required key that is missing or of the wrong
  // kind (counts must be integers that fit in 64 bits).
  static HistoryDiff decoded(std::string_view json);
};

// JSON form of a delta and of one step. An op object is read by precedence: a non-null "k" is a keep, else a
// non-null "d" is a delete, else "i" is required.
void to_json(nlohmann::ordered_json& j, const HistoryDiff::Op& op);
void to_json(nlohmann::ordered_json& j, const HistoryDiff& diff);
void from_json(const nlohmann::json& j, HistoryDiff::Op& op);
void from_json(const nlohmann::json& j, HistoryDiff& diff);

}  // namespace sundrelane
