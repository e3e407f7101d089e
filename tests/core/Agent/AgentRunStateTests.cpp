#include <gtest/gtest.h>

#include "Agent/AgentRunState.hpp"
#include "Agent/AgentTexts.hpp"

namespace agent_run_state_tests {

using namespace sundrelane;

TEST(AgentPhase, MovesOnlyAlongItsTable) {
  using enum AgentPhase;
  using T = AgentPhaseTrigger;
  // For each trigger, the phase it leads to from each phase, in the enumeration's order.
  struct Case {
    T trigger;
    std::array<AgentPhase, 6> to;  // from enterGoal, planning, planReady, running, finished, stopped
  };
  const std::vector<Case> cases{
      {T::planningStarted, {planning, planning, planReady, running, finished, stopped}},
      {T::planArrived, {enterGoal, planReady, planReady, running, finished, stopped}},
      {T::planFailed, {enterGoal, stopped, planReady, running, finished, stopped}},
      {T::goAhead, {enterGoal, planning, running, running, finished, stopped}},
      {T::goAheadRefused, {enterGoal, planning, stopped, running, finished, stopped}},
      {T::finishedEvent, {enterGoal, planning, planReady, finished, finished, finished}},
      {T::endedEvent, {enterGoal, planning, planReady, stopped, finished, stopped}},
      {T::runnerReturned, {enterGoal, planning, planReady, stopped, finished, stopped}},
      {T::stopRequested, {stopped, stopped, stopped, stopped, finished, stopped}},
  };
  const auto phases = allCases<AgentPhase>();
  for (const Case& c : cases)
    for (std::size_t i = 0; i < phases.size(); ++i)
      EXPECT_EQ(nextPhase(phases[i], c.trigger), c.to[i])
          << rawValue(phases[i]) << " trigger " << static_cast<int>(c.trigger);
  for (const AgentPhase phase : phases) EXPECT_EQ(isOver(phase), phase == finished || phase == stopped);
}

TEST(AgentLog, EachEventGivesItsLineOrNone) {
  using namespace AgentEvents;
  struct Case {
    AgentEvent event;
    std::optional<AgentLogEntry> line;
  };
  const std::vector<Case> cases{
      {Planned{{"a", "b"}}, std::nullopt},
      {StepStarted{3, AgentTool::readPage, "page: Home/x", "To read it."},
       AgentLogEntry{AgentLogKind::step, "Step 3: Read a Library page \u2014 page: Home/x\nTo read it."}},
      // Without arguments no dash is left dangling.
      {StepStarted{1, AgentTool::listTodos, "", ""}, AgentLogEntry{AgentLogKind::step, "Step 1: List your to-dos"}},
      {StepStarted{2, AgentTool::listTodos, "", "To see."},
       AgentLogEntry{AgentLogKind::step, "Step 2: List your to-dos\nTo see."}},
      {AwaitingApproval{"Add to your to-do list: \u201Cx\u201D"},
       AgentLogEntry{AgentLogKind::approval, "Add to your to-do list: \u201Cx\u201D"}},
      {Observed{"found"}, AgentLogEntry{AgentLogKind::result, "found"}},
      {Problem{"It failed."}, AgentLogEntry{AgentLogKind::problem, "It failed."}},
      {Finished{"The answer."}, std::nullopt},
      {Stopped{"Stopped."}, AgentLogEntry{AgentLogKind::note, "Stopped."}},
      {Approved{}, AgentLogEntry{AgentLogKind::note, "You approved it."}},
      {Declined{}, AgentLogEntry{AgentLogKind::note, "You declined it."}},
  };
  for (const Case& c : cases) EXPECT_EQ(AgentLog::lineFor(c.event), c.line) << c.event.index();
}

TEST(AgentTexts, WorkOutTheSheetsSentences) {
  EXPECT_FALSE(AgentTexts::canPlan(" \t \u00A0"));
  EXPECT_TRUE(AgentTexts::canPlan("\n"));  // allowed, though planning then finds nothing to do
  EXPECT_TRUE(AgentTexts::canPlan(" x "));
  EXPECT_EQ(AgentTexts::reviewButton(1), "Review 1 Library change\u2026");
  EXPECT_EQ(AgentTexts::reviewButton(5), "Review 5 Library changes\u2026");
  EXPECT_EQ(AgentTexts::reviewTitle("Short goal"), "Agent run: Short goal");
  EXPECT_EQ(AgentTexts::reviewTitle(std::string(38, 'a') + "\u00E9\u00E9zz"),
            "Agent run: " + std::string(38, 'a') + "\u00E9\u00E9");
  EXPECT_EQ(AgentTexts::planningLine("llama3"), "Making a plan with llama3\u2026");
  EXPECT_EQ(AgentTexts::copiedDraft("Hi", "See https://x.example/a?utm_source=mail&id=3 now"),
            "Hi\n\nSee https://x.example/a?id=3 now");
}

}  // namespace agent_run_state_tests
