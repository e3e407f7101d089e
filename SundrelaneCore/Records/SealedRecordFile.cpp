#include "Records/SealedRecordFile.hpp"

#include <string>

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
           const nlohmann::json& document) {
  const Bytes sealed = seal(box, context, document);
  Files::makeFolders(file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path());
  Files::replaceAtomically(file, std::string_view(reinterpret_cast<const char*>(sealed.data()), sealed.size()),
                           0600);
}

std::optional<nlohmann::json> read(const std::filesystem::path& file, const SecretBox& box, std::string_view context) {
  const std::optional<std::string> content = Files::readFile(file, maxFileBytes);
  if (!content) return std::nullopt;
  return open(box, context, bytesOf(*content));
}

}  // namespace sundrelane::SealedRecordFile
