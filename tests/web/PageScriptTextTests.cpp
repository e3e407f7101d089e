/*
 * Checks the built-in page scripts as text only, without running them: that the style sheet is
 * embedded as a string literal and that bad input gives an empty one.
 */
#include <gtest/gtest.h>

#include <string>

#include "Scripts/AdLeftovers.hpp"
#include "Scripts/PageDarkening.hpp"

namespace page_script_text_tests {

using namespace sundrelane::web;

TEST(PageDarkening, TextThatIsNoUTF8BecomesTheEmptyLiteral) {
  EXPECT_EQ(PageDarkening::jsString("\xff"), "\"\"");
}

TEST(PageDarkening, ScriptCarriesTheStyleSheetAsALiteral) {
  const std::string script = PageDarkening::script();
  EXPECT_NE(script.find(PageDarkening::jsString(PageDarkening::css())), std::string::npos);
  // The placeholder must be gone, or pages would receive its name in place of the style sheet.
  EXPECT_EQ(script.find("ORVIK_PAGE_DARKENING_CSS"), std::string::npos);
  EXPECT_EQ(PageDarkening::css().find('\n'), std::string::npos);
}

TEST(AdLeftovers, ScriptIsBuiltIn) { EXPECT_NE(AdLeftovers::script().find("MutationObserver"), std::string::npos); }

}  // namespace page_script_text_tests
