#include "Library/Workspace.hpp"

#include "Platform/Json.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

std::string Workspace::defaultDescription(std::string_view templateID, std::string_view name) {
  if (templateID == "personal")
    return "Personal life: family, health, home, hobbies, learning, money and travel, and anything that is not "
           "about the owner’s job.";
  if (templateID == "business")
    return "Work: the owner’s job. Clients, colleagues, projects, decisions, processes, terms and professional "
           "know-how.";
  if (templateID == "research") return "Research: concepts, sources, papers, questions and findings.";
  return "Notes for " + std::string(name) + ".";
}

std::string Workspace::effectiveDescription() const {
  if (description) {
    std::string trimmed = Text::trimWhitespaceAndNewlines(*description);
    if (!trimmed.empty()) return trimmed;
  }
  return defaultDescription(templateID, name);
}

void to_json(nlohmann::json& j, const Workspace& workspace) {
  j = {{"id", workspace.id},
       {"name", workspace.name},
       {"folderName", workspace.folderName},
       {"templateID", workspace.templateID}};
  Json::putBytes(j, "bookmark", workspace.bookmark);
  Json::putOptional(j, "description", workspace.description);
}

void from_json(const nlohmann::json& j, Workspace& workspace) {
  workspace.id = Json::require<Uuid>(j, "id");
  workspace.name = Json::require<std::string>(j, "name");
  workspace.bookmark = Json::requireBytes(j, "bookmark");
  workspace.folderName = Json::require<std::string>(j, "folderName");
  workspace.templateID = Json::require<std::string>(j, "templateID");
  workspace.description = Json::optional<std::string>(j, "description");
}

}  // namespace sundrelane
