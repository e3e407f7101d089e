/*
 * Fixes the words and numbers the agent shares with the model and the user: tool names, prompt
 * lines, approval sentences, error texts and limits. The tests call the functions directly,
 * without a runner or a model. Several of them go through allAgentTools and so depend on its order
 * as well as its content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Agent/AgentError.hpp"
#include "Agent/AgentLimits.hpp"
#include "Agent/AgentTool.hpp"

namespace agent_vocabulary_tests {

using namespace sundrelane;

// Each name must survive the way to text and back. The near misses differ by case, a space, a line
// break or a missing end, and none may be trimmed or completed into a tool.
TEST(AgentTool, IsBuiltOnlyFromItsExactName) {
  for (const AgentTool tool : allAgentTools) EXPECT_EQ(agentToolFromRawValue(rawValue(tool)), tool);
  for (const char* name : {"Search_wikis", "READ_PAGE", " list_todos", "add_todo ", "draft", "propose_wiki",
                           "", "search_wikis\n"})
    EXPECT_EQ(agentToolFromRawValue(name), std::nullopt) << name;
}

// These are the tools that need approval in the step loop. The comparison also fixes the order in
// which they are listed.
TEST(AgentTool, OnlyTheLastThreeToolsChangeSomething) {
  std::vector<std::string> changing;
  for (const AgentTool tool : allAgentTools)
    if (changesSomething(tool)) changing.emplace_back(rawValue(tool));
  EXPECT_EQ(changing, (std::vector<std::string>{"add_todo", "draft_email", "propose_wiki_change"}));
}

TEST(AgentTool, EachPromptLineStartsWithItsNameAndExampleArguments) {
  const std::vector<std::string> starts{
      R"(search_wikis {"query": "words to look for"}: )", R"(read_page {"page": "Wiki name/folder/page-name"}: )",
      R"(read_document {"name": "part of the file name"}: )", "list_todos {}: ", R"(add_todo {"text": "the to-do"}: )",
      R"(draft_email {"instruction": "who it is to and what it should say"}: )",
      R"(propose_wiki_change {"wiki": "wiki name", "instruction": "what the wiki should say"}: )"};
  // Pairs by position, so the list of starts has to grow and be reordered together with
  // allAgentTools.
  for (std::size_t i = 0; i < allAgentTools.size(); ++i)
    EXPECT_TRUE(std::string(promptLine(allAgentTools[i])).starts_with(starts[i])) << promptLine(allAgentTools[i]);
}

TEST(AgentTool, ApprovalSentencesInsertTheValuesAsTheyAre) {
  struct Case {
    AgentTool tool;
    AgentArgs args;
    std::string expected;
  };
  // Spaces are kept, a missing argument leaves the quotes empty, and an argument the sentence does
  // not use, such as "extra", is ignored. Read-only tools have a fixed sentence without values.
  const std::vector<Case> cases{
      {AgentTool::addTodo, {{"text", "  Buy milk "}}, "Add to your to-do list: \u201C  Buy milk \u201D"},
      {AgentTool::addTodo, {}, "Add to your to-do list: \u201C\u201D"},
      {AgentTool::draftEmail, {{"instruction", "To Ana: thanks"}, {"extra", "x"}},
       "Draft an email (it will not be sent): To Ana: thanks"},
      {AgentTool::proposeWikiChange, {{"wiki", "Home"}, {"instruction", "Add the plan"}},
       "Prepare a change to your \u201CHome\u201D Library section for you to review: Add the plan"},
      {AgentTool::proposeWikiChange, {}, "Prepare a change to your \u201C\u201D Library section for you to review: "},
      {AgentTool::searchWikis, {{"query", "garden"}}, "Search the Library"},
      {AgentTool::listTodos, {}, "List your to-dos"},
  };
  for (const Case& c : cases) EXPECT_EQ(approvalSentence(c.tool, c.args), c.expected);
}

TEST(AgentErrors, SayTheirSentences) {
  EXPECT_STREQ(AgentError(AgentError::Case::privateChatNeedsLocalModel).what(),
               "This chat is Private, so an agent run needs a local model. Choose one in the header.");
  EXPECT_STREQ(AgentError(AgentError::Case::noUsableResponse).what(),
               "The model's answer couldn't be understood. Try again, or choose a more capable model.");
  // notFound puts its own words before the text, whereas the other two kinds pass it on unchanged,
  // even when it is empty.
  EXPECT_STREQ(AgentToolError::notFound("page \u201Cplan\u201D").what(), "Not found: page \u201Cplan\u201D");
  EXPECT_STREQ(AgentToolError::badArguments("").what(), "");
  EXPECT_STREQ(AgentToolError::failed("The to-do could not be saved.").what(), "The to-do could not be saved.");
}

TEST(AgentLimits, DefaultToTwelveStepsFiveMinutesAndTheTextBounds) {
  const AgentLimits limits;
  EXPECT_EQ(limits.maxSteps, 12);
  // In seconds, the 5 minutes named in the stop sentence.
  EXPECT_EQ(limits.maxSeconds, 300.0);
  EXPECT_EQ(limits.maxObservationCharacters, 6000u);
  EXPECT_EQ(limits.maxContextCharacters, 12000u);
}

TEST(AgentLimits, LimitSentencesUseTheUnitAndNumberTheValueNeeds) {
  // Whole minutes are written as minutes, so 60 gives "1 minute" but 90 stays "90 seconds". Just
  // the value 1 takes the singular; 0 and 0.5 take the plural. Infinity cannot be written as a
  // number of minutes and falls back to the default span.
  const std::vector<std::pair<double, std::string>> times{
      {300, "5 minutes"}, {60, "1 minute"},  {90, "90 seconds"}, {30, "30 seconds"},
      {1, "1 second"},    {0.5, "0.5 seconds"}, {0, "0 seconds"}, {std::numeric_limits<double>::infinity(), "5 minutes"}};
  for (const auto& [seconds, span] : times)
    EXPECT_EQ(AgentLimits::timeLimitSentence(seconds), "Stopped: the time limit of " + span + " was reached.");
  EXPECT_EQ(AgentLimits::stepLimitSentence(1), "Stopped: the limit of 1 step was reached.");
  EXPECT_EQ(AgentLimits::stepLimitSentence(12), "Stopped: the limit of 12 steps was reached.");
}

}  // namespace agent_vocabulary_tests
