#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Words.hpp"

namespace sundrelane::AgentTexts {

// The agent sheet's fixed words, by the keys its QML reads.
std::span<const Word> words();

// Why planning did not start: no provider for the chosen kind, or no model chosen.
inline constexpr std::string_view chooseModelFirst =
    "Choose a model first: add your API key in Settings, or pick a model in the header.";
// Why a run's Library changes cannot be reviewed now: another Library job works or its review waits.
inline constexpr std::string_view libraryBusy =
    "Finish the Library job or review that is open first; the agent\u2019s changes wait for you here.";
// Why "Open in Mail" opened nothing.
inline constexpr std::string_view noMailProgram =
    "No mail program is set up on this computer. Press Copy and paste the draft into a new message.";

// Whether "Make a plan" may be pressed: the goal holds more than spaces and tabs (a goal of line breaks
// may be, and then plans nothing).
bool canPlan(std::string_view goal);
// "Goal: " and the goal as written.
std::string goalLine(std::string_view goal);
// "Making a plan with <model>…".
std::string planningLine(std::string_view model);
// "Deciding the next step with <model>…", while the model is asked what the run does next.
std::string workingLine(std::string_view model);
// "<number>. <step>", the number counted from 1.
std::string planLine(std::size_t number, std::string_view step);
// "Email draft (not sent): <subject>".
std::string draftTitle(std::string_view subject);
// "Review 1 Library change…" or "Review N Library changes…".
std::string reviewButton(std::size_t changes);
// The title of the review of a run's Library proposals: "Agent run: " and the goal's first 40
// characters as written.
std::string reviewTitle(std::string_view goal);
// What "Copy" puts on the clipboard: the subject, a blank line and the body, with tracking parameters
// taken out of every link.
std::string copiedDraft(std::string_view subject, std::string_view body);

}  // namespace sundrelane::AgentTexts
