/*
 * Turns JSON documents into encrypted records and back, in memory or as whole files. Writing dumps
 * the JSON, seals the text and only then touches the disk; reading loads the file, opens it and
 * parses last, so nothing is parsed before the box has accepted the record. The context used for
 * sealing must be given again for opening.
 */
#include "Records/SealedRecordFile.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "Platform/Files.hpp"
#include "Platform/Json.hpp"

namespace sundrelane::SealedRecordFile {

Bytes seal(const SecretBox& box, std::string_view context, const nlohmann::json& document) {
  return box.seal(bytesOf(Json::dump(document)), context);
}

nlohmann::json open(const SecretBox& box, std::string_view context, const Bytes& sealed) {
  const Bytes plain = box.open(sealed, context);
  std::optional<nlohmann::json> document =
      Json::parse(std::string_view(reinterpret_cast<const char*>(plain.data()), plain.size()));
  if (!document) throw JsonError(JsonError::Case::malformedText, {});
  return std::move(*document);
}

void write(const std::filesystem::path& file, const SecretBox& box, std::string_view context,
           const nlohmann::json& document, std::size_t expectedBytes) {
  // The text is written straight after room for the nonce and sealed where it lies: one buffer, grown
  // without zero fill, and none at all when `expectedBytes` was right.
  std::string record;
  record.reserve(expectedBytes);
  record.append(Crypto::kNonceSize, '\0');
  Json::dumpAppending(document, record);
  // Measured before the tag's room is added, since it must count the JSON text alone: 100 bytes of
  // text make a record of 12 + 100 = 112 here, and 128 once sealed.
  const std::size_t textSize = record.size() - Crypto::kNonceSize;
  record.append(Crypto::kTagSize, '\0');
  box.sealInPlace(reinterpret_cast<std::uint8_t*>(record.data()), textSize, context);
  // A bare file name has an empty parent path, so the current folder stands in for it.
  Files::makeFolders(file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path());
  Files::replaceAtomically(file, record, 0600);
}

std::optional<std::string> readText(const std::filesystem::path& file, const SecretBox& box, std::string_view context) {
  std::optional<std::string> content = Files::readFile(file, maxFileBytes);
  if (!content) return std::nullopt;
  const std::size_t textSize = box.openInPlace(reinterpret_cast<std::uint8_t*>(content->data()), content->size(), context);
  // The nonce goes first, then the tag: a 128-byte record shrinks to 116, then to its 100 bytes of
  // text. Resizing first would cut off the end of the text.
  content->erase(0, Crypto::kNonceSize);
  content->resize(textSize);
  return content;
}

std::optional<nlohmann::json> read(const std::filesystem::path& file, const SecretBox& box, std::string_view context) {
  const std::optional<std::string> text = readText(file, box, context);
  if (!text) return std::nullopt;
  std::optional<nlohmann::json> document = Json::parse(*text);
  if (!document) throw JsonError(JsonError::Case::malformedText, {});
  return std::move(*document);
}

}  // namespace sundrelane::SealedRecordFile
