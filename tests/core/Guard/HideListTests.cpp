#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Guard/HideList.hpp"
#include "Platform/Json.hpp"

namespace hide_list_tests {

using namespace sundrelane;

TEST(HideList, NewListHidesNothingAndFindsNames) {
  const HideList list;
  EXPECT_EQ(list.version, 1);
  EXPECT_TRUE(list.terms.empty());
  EXPECT_TRUE(list.neverHide.empty());
  EXPECT_TRUE(list.findNames);
}

TEST(HideList, CleaningTrimsDropsEmptyAndCaseInsensitiveDuplicatesKeepingOrder) {
  EXPECT_EQ(HideList::clean({" Acme ", "acme", "", "Beta Corp", "\n\t", "BETA corp", "Zed\n"}),
            (std::vector<std::string>{"Acme", "Beta Corp", "Zed"}));
  const HideList list{.terms = {" Acme ", "acme", "", "Beta Corp"}};
  EXPECT_EQ(list.cleanTerms(), (std::vector<std::string>{"Beta Corp", "Acme"}));
}

TEST(HideList, CleanTermsAreLongestFirstByCharactersWithTiesInListOrder) {
  // "é" written as e and a combining accent is one character of three bytes.
  const HideList list{.terms = {"ab", "cd", "abc", "e\xCC\x81", "x"}};
  EXPECT_EQ(list.cleanTerms(), (std::vector<std::string>{"abc", "ab", "cd", "e\xCC\x81", "x"}));
}

TEST(HideList, NeverHideSetIsCleanedAndLowerCased) {
  const HideList list{.neverHide = {" Paris", "PARIS", "Lyon "}};
  EXPECT_EQ(list.neverHideSet(), (std::set<std::string>{"paris", "lyon"}));
}

TEST(HideList, JsonWritesVersionOneAndReadsBackTermsAsTyped) {
  HideList list{.version = 7, .terms = {" Acme ", "acme", "", "Beta Corp"}, .neverHide = {"x"}, .findNames = false};
  const nlohmann::json j = list;
  EXPECT_EQ(j, nlohmann::json::parse(
                   R"({"version":1,"terms":[" Acme ","acme","","Beta Corp"],"neverHide":["x"],"findNames":false})"));
  list.version = 1;
  EXPECT_EQ(Json::decode<HideList>(j), list);
}

TEST(HideList, JsonReadingKeepsTheVersionAndNeedsEveryKey) {
  const auto read = Json::decode<HideList>(
      nlohmann::json::parse(R"({"version":0,"terms":[],"neverHide":[],"findNames":true,"extra":1})"));
  EXPECT_EQ(read.version, 0);
  for (const char* key : {"version", "terms", "neverHide", "findNames"}) {
    auto j = nlohmann::json::parse(R"({"version":1,"terms":[],"neverHide":[],"findNames":true})");
    j.erase(key);
    try {
      (void)Json::decode<HideList>(j);
      ADD_FAILURE() << key;
    } catch (const JsonError& error) {
      EXPECT_EQ(error.kind(), JsonError::Case::missingKey) << key;
    }
  }
}

}  // namespace hide_list_tests
