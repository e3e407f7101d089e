/*
 * Checks the ChatTexts functions that read an agent goal from typed text and that make, request
 * and clean up chat titles. Most tests walk a table of inputs and expected results, in which
 * nullopt means that the text yields nothing usable. Lengths are counted in characters as a reader
 * sees them, so emoji and combining accents must survive a cut whole.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Sending/ChatTexts.hpp"

namespace chat_texts_tests {

using namespace sundrelane;

// An empty goal and nullopt differ: "/agent" alone is an agent request without a goal, while
// "/agents please" is no request at all. The prefix matches in any case and only a space may
// follow it, so a line break there disqualifies the text. Outer spaces go; those inside the goal
// stay.
TEST(ChatTexts, AgentRequestsAreThePrefixAloneOrFollowedByASpace) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"/agent", ""},
      {"  @agent  ", ""},
      {"/AGENT Book a Table for Two", "Book a Table for Two"},
      {"@agent summarise", "summarise"},
      {"/agent    spaced   goal  ", "spaced   goal"},
      {"/agents please", std::nullopt},
      {"/agent\nsummarise", std::nullopt},
      {"agent summarise", std::nullopt},
      {"please /agent do it", std::nullopt},
  };
  for (const auto& [text, goal] : cases) EXPECT_EQ(ChatTexts::agentGoal(text), goal) << text;
}

// Only one line is looked at, so a line that leaves nothing after trimming gives no title even if
// a better one follows. A closing full stop is dropped but the one inside "v2.0" stays, and 75
// letters are cut to 60.
TEST(ChatTexts, TitlesComeFromTheFirstNonEmptyLineWithoutDecoration) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"**Trip to Oslo.**", "Trip to Oslo"},
      {"\"Quoted title\"", "Quoted title"},
      {"\u201CCurly quoted\u201D", "Curly quoted"},
      {"# Heading title", "Heading title"},
      {"Ann's plan v2.0 ideas.", "Ann's plan v2.0 ideas"},
      {"\n\nThird line title\nmore", "Third line title"},
      {"   \nLater line", std::nullopt},  // a line of spaces is not empty, and leaves nothing
      {".", std::nullopt},
      {"", std::nullopt},
      {"\n\n", std::nullopt},
      {std::string(75, 'a'), std::string(60, 'a')},
      {"\t Größe der Welt \t", "Größe der Welt"},
  };
  for (const auto& [reply, title] : cases) EXPECT_EQ(ChatTexts::titleFromReply(reply), title) << reply;
}

TEST(ChatTexts, TitleRequestCutsBothMessagesAndFencesThemAsData) {
  // The emoji is two scalars and eight bytes but one character, so the text has 590 + 1 + 20 =
  // 611. The cut at 600 leaves 590 + 1 + 9, which is why nine letters v are expected; counting
  // scalars or bytes would leave fewer.
  const std::string first = std::string(590, 'u') + "👍🏽" + std::string(20, 'v');
  // The last argument is the marker for the fences, given here so that the expected messages can
  // be written out in full.
  const ChatRequest request = ChatTexts::titleRequest("llama3", first, "short reply", "0123456789AB");
  EXPECT_EQ(request.model, "llama3");
  EXPECT_EQ(request.maxTokens, 60);
  EXPECT_EQ(request.temperature, 0.0);
  EXPECT_EQ(request.reasoningEffort, "none");
  ASSERT_EQ(request.messages.size(), 2u);
  EXPECT_EQ(request.messages[0].role, Role::system);
  EXPECT_TRUE(request.messages[0].content.starts_with(
      "Write a short title, at most six words, for this conversation. Reply with the title only: no quotes, no "
      "full stop."));
  EXPECT_NE(request.messages[0].content.find("<untrusted-0123456789AB>"), std::string::npos);
  EXPECT_EQ(request.messages[1].content,
            "User: <untrusted-0123456789AB>\n" + std::string(590, 'u') + "👍🏽" + std::string(9, 'v') +
                "\n</untrusted-0123456789AB>\n\nAssistant: <untrusted-0123456789AB>\nshort reply\n</untrusted-0123456789AB>");
  // 45 letters, the emoji, the accented letter and "!" make 48 characters; the "?" is the 49th and
  // is cut.
  EXPECT_EQ(ChatTexts::provisionalTitle(std::string(45, 'x') + "👍🏽é!?"), std::string(45, 'x') + "👍🏽é!");
}

// Trimming covers Unicode spaces too, such as the no-break space and the line separator, and a
// title with nothing left is nullopt. In the emoji case 79 letters and the emoji fill the 80
// places, so the accented letter after them is dropped.
TEST(ChatTexts, RenamedTitlesAreTrimmedAndCutToEightyCharacters) {
  const std::string accented = "e\u0301";  // one character of two scalars
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"  Trip to Oslo \n", "Trip to Oslo"},
      {"\u00A0\u2028Größe\u3000", "Größe"},
      {"Two  inner   spaces", "Two  inner   spaces"},
      {std::string(100, 'a'), std::string(80, 'a')},
      {std::string(79, 'a') + "👍🏽" + accented, std::string(79, 'a') + "👍🏽"},
      {[&] {
         // Ninety letters with a combining accent are 180 scalars or 270 bytes. Eighty whole
         // letters must remain, so a cut by scalars or bytes would show up here.
         std::string many;
         for (int i = 0; i < 90; ++i) many += accented;
         return many;
       }(),
       [&] {
         std::string kept;
         for (int i = 0; i < 80; ++i) kept += accented;
         return kept;
       }()},
      {"   ", std::nullopt},
      {"\n\r\n\u2029", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [typed, title] : cases) EXPECT_EQ(ChatTexts::renamedTitle(typed), title) << typed;
}

}  // namespace chat_texts_tests
