#include <gtest/gtest.h>

#include "Library/Workspace.hpp"
#include "Platform/Json.hpp"

namespace workspace_tests {

using namespace sundrelane;

namespace {

TEST(Workspace, KeepsEveryFieldThroughItsStoredForm) {
  Workspace section{Uuid::random(), "Work", Bytes{'/', 'w'}, "w", "business", "Clients"};
  const nlohmann::json stored = section;
  EXPECT_EQ(stored.at("bookmark"), "L3c=");
  EXPECT_EQ(stored.get<Workspace>(), section);

  section.description.reset();
  const nlohmann::json withoutDescription = section;
  EXPECT_FALSE(withoutDescription.contains("description"));
  EXPECT_EQ(withoutDescription.get<Workspace>(), section);
}

TEST(Workspace, RefusesARecordWithoutOneOfItsFiveKeys) {
  const nlohmann::json whole = Workspace{Uuid::random(), "Work", Bytes{'/'}, "w", "personal", std::nullopt};
  for (const char* key : {"id", "name", "bookmark", "folderName", "templateID"}) {
    nlohmann::json cut = whole;
    cut.erase(key);
    EXPECT_THROW(cut.get<Workspace>(), JsonError) << key;
  }
}

TEST(Workspace, DescribesASectionByItsTemplateWhenTheUserGaveNoWords) {
  Workspace section{Uuid::random(), "Garden", {}, "", "garden", "  \n "};
  EXPECT_EQ(section.effectiveDescription(), "Notes for Garden.");
  section.templateID = "research";
  EXPECT_EQ(section.effectiveDescription(), "Research: concepts, sources, papers, questions and findings.");
  section.description = " Seeds and soil\n";
  EXPECT_EQ(section.effectiveDescription(), "Seeds and soil");
}

}  // namespace

}  // namespace workspace_tests
