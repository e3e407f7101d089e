#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "Platform/Bytes.hpp"
#include "Records/SecretBox.hpp"

// Sealed JSON records and the files that hold them: the layer under every sealed store (SealedFile) and
// under the conversation files, whose context is the conversation's identifier text.
//
// A record is the SecretBox seal of a document's compact JSON text (the encoding of Platform/Json.hpp);
// a file holds exactly one record and nothing else. Files are written whole and atomically with
// permissions 0600, in folders made 0700 when missing; a read never changes a file.
//
// Stateless: any thread may call these functions, but writes of one file must be ordered by the caller
// (each store does so under its own lock).
namespace sundrelane::SealedRecordFile {

// The sealed record of `document`. Throws JsonError(unencodable) for a string that is not valid UTF-8;
// Crypto::CryptoError from sealing.
Bytes seal(const SecretBox& box, std::string_view context, const nlohmann::json& document);

// The document inside a sealed record. Throws SecretBoxError(decryptionFailed) when the record does not
// open with this box and context; JsonError(malformedText) when its text is no JSON.
nlohmann::json open(const SecretBox& box, std::string_view context, const Bytes& sealed);

// Seals `document` and replaces `file` with the record: makes the file's folder and any missing folders
// above it (0700), then writes atomically (0600). Throws JsonError, Crypto::CryptoError, FileWriteError;
// the earlier file stays whole on every failure.
// `expectedBytes`, the record's likely size (the earlier file's, say), only sizes the buffer up front.
void write(const std::filesystem::path& file, const SecretBox& box, std::string_view context,
           const nlohmann::json& document, std::size_t expectedBytes = 0);

// The largest sealed file that is read. A record is read, opened and parsed whole in memory, and a
// conversation with all its attachment texts stays far below this; a larger file is refused, not loaded.
inline constexpr std::size_t maxFileBytes = std::size_t{1} << 30;

// The document in `file`, or nothing when there is no file (nothing is created). Throws FileReadError
// when something is there but cannot be read (read with EFBIG for a file of more than maxFileBytes),
// SecretBoxError(decryptionFailed) and JsonError(malformedText) as `open` does.
std::optional<nlohmann::json> read(const std::filesystem::path& file, const SecretBox& box, std::string_view context);

// The record's opened text in `file` without parsing it, or nothing when there is no file. Throws as
// `read` except JsonError.
std::optional<std::string> readText(const std::filesystem::path& file, const SecretBox& box, std::string_view context);

}  // namespace sundrelane::SealedRecordFile
