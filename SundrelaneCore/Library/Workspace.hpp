#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Bytes.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// One Library section: a folder the user chose, kept by its bookmark (the folder's absolute path as UTF-8
// bytes). A plain value; equal when all six fields are.
struct Workspace {
  Uuid id;
  std::string name;
  Bytes bookmark;
  std::string folderName;                  // last path component of the folder as last opened
  std::string templateID;                  // "personal", "business", "research" or any other text
  std::optional<std::string> description;  // what belongs in the section, in the user's words

  // By template id: the fixed sentences of "personal", "business" and "research"; "Notes for <name>." for
  // any other id.
  static std::string defaultDescription(std::string_view templateID, std::string_view name);

  // The description trimmed of white space and line breaks when that leaves text, else
  // defaultDescription(templateID, name).
  std::string effectiveDescription() const;

  bool operator==(const Workspace&) const = default;
};

// Stored form: {"id", "name", "bookmark" (Base64), "folderName", "templateID"} always, "description" only
// when present. Reading requires the first five keys; throws JsonError otherwise.
void to_json(nlohmann::json& j, const Workspace& workspace);
void from_json(const nlohmann::json& j, Workspace& workspace);

}  // namespace sundrelane
