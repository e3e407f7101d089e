#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Guard/PIIKind.hpp"
#include "Platform/Json.hpp"

namespace pii_kind_tests {

using namespace sundrelane;

TEST(PIIKind, TableGivesNameSeverityAndCheckOfEveryKindInOrder) {
  struct Row {
    std::string_view raw, name;
    PIISeverity severity;
    PIICheck check;
    bool suppressible;
  };
  const Row rows[] = {
      {"secret", "API key or password", PIISeverity::high, PIICheck::patterns, false},
      {"ssn", "Social Security number", PIISeverity::high, PIICheck::patterns, false},
      {"creditCard", "Credit card number", PIISeverity::high, PIICheck::patterns, false},
      {"iban", "Bank account (IBAN)", PIISeverity::medium, PIICheck::patterns, false},
      {"email", "Email address", PIISeverity::medium, PIICheck::patterns, false},
      {"phone", "Phone number", PIISeverity::medium, PIICheck::patterns, false},
      {"ipAddress", "IP address", PIISeverity::low, PIICheck::patterns, false},
      {"personName", "Person's name", PIISeverity::medium, PIICheck::nameFinder, true},
      {"listedTerm", "A term on your hide list", PIISeverity::high, PIICheck::hideList, true},
      {"placeName", "Place name", PIISeverity::low, PIICheck::nameFinder, true},
      {"organization", "Organization name", PIISeverity::low, PIICheck::nameFinder, true},
      {"streetAddress", "Street address", PIISeverity::medium, PIICheck::addressFinder, false},
  };
  ASSERT_EQ(std::size(rows), allPIIKinds.size());
  for (std::size_t i = 0; i < allPIIKinds.size(); ++i) {
    const PIIKind kind = allPIIKinds[i];
    SCOPED_TRACE(rows[i].raw);
    EXPECT_EQ(rawValue(kind), rows[i].raw);
    EXPECT_EQ(piiKindFromRawValue(rows[i].raw), kind);
    EXPECT_EQ(displayName(kind), rows[i].name);
    EXPECT_EQ(severity(kind), rows[i].severity);
    EXPECT_EQ(check(kind), rows[i].check);
    EXPECT_EQ(canBeSuppressedByNeverHide(kind), rows[i].suppressible);
  }
  EXPECT_LT(PIISeverity::low, PIISeverity::medium);
  EXPECT_LT(PIISeverity::medium, PIISeverity::high);
  for (std::string_view other : {"", "Secret", "person", "streetaddress", "secret "})
    EXPECT_EQ(piiKindFromRawValue(other), std::nullopt) << other;
}

TEST(PIICheck, RawValuesNamesAndJsonForm) {
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"patterns", "pattern check"},
      {"hideList", "your hide list"},
      {"nameFinder", "name finder"},
      {"addressFinder", "address finder"},
  };
  ASSERT_EQ(std::size(rows), allPIIChecks.size());
  for (std::size_t i = 0; i < allPIIChecks.size(); ++i) {
    EXPECT_EQ(rawValue(allPIIChecks[i]), rows[i].first);
    EXPECT_EQ(displayName(allPIIChecks[i]), rows[i].second);
    EXPECT_EQ(nlohmann::json(allPIIChecks[i]), nlohmann::json(rows[i].first));
    EXPECT_EQ(Json::decode<PIICheck>(nlohmann::json(rows[i].first)), allPIIChecks[i]);
  }
  EXPECT_THROW(Json::decode<PIICheck>(nlohmann::json("names")), JsonError);
  EXPECT_THROW(Json::decode<PIICheck>(nlohmann::json(1)), JsonError);
}

}  // namespace pii_kind_tests
