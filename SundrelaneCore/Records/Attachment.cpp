/*
 * Makes attachments and moves them to and from JSON. Names are cleaned on the way in through
 * `make`, but from_json takes the name as it stands, so code that puts a read-back name between
 * quotes has to call safeName itself. `digestFailed` is left out of the JSON and starts as false
 * on both paths.
 */
#include "Records/Attachment.hpp"

#include <utility>

#include "Platform/Json.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {
namespace {

constexpr std::size_t kMaxNameCharacters = 80;

}  // namespace

std::string Attachment::safeName(std::string_view name) {
  std::string kept;
  kept.reserve(name.size());
  Text::forEachScalar(name, [&](char32_t scalar) {
    if (Text::isControlOrFormat(scalar) || scalar == U'<' || scalar == U'>' || scalar == U'"') return;
    Text::appendScalar(kept, scalar);
  });
  // Trimming follows the filter because a dropped character can expose white space: a double
  // quote, a space and `a` come out as `a`.
  const std::string trimmed = Text::trimWhitespace(kept);
  if (trimmed.empty()) return "document";
  return Text::prefixCharacters(trimmed, kMaxNameCharacters);
}

Attachment Attachment::make(Uuid id, std::string_view name, std::string text, bool wasTruncated) {
  // Values match the fields by position, so reordering the struct's fields means reordering them
  // here and in from_json.
  return Attachment{id, safeName(name), std::move(text), wasTruncated, std::nullopt, std::nullopt, false};
}

std::size_t Attachment::characterCount() const { return Text::characterCount(text); }

void to_json(nlohmann::json& j, const Attachment& attachment) {
  j = nlohmann::json{{"id", attachment.id},
                     {"name", attachment.name},
                     {"text", attachment.text},
                     {"wasTruncated", attachment.wasTruncated}};
  Json::putOptionalBytes(j, "bookmark", attachment.bookmark);
  Json::putOptional(j, "digest", attachment.digest);
}

void from_json(const nlohmann::json& j, Attachment& attachment) {
  attachment = Attachment{Json::require<Uuid>(j, "id"),
                          Json::require<std::string>(j, "name"),
                          Json::require<std::string>(j, "text"),
                          Json::require<bool>(j, "wasTruncated"),
                          Json::optionalBytes(j, "bookmark"),
                          Json::optional<std::string>(j, "digest"),
                          false};
}

}  // namespace sundrelane
