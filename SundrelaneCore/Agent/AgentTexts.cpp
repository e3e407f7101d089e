/*
 * Supplies the agent sheet's wording from two sources: a constant table of key and text pairs,
 * handed out as a view, and small functions that set a goal, model name, plan step or count into a
 * sentence. No state is kept between calls.
 */
#include "Agent/AgentTexts.hpp"

#include "Mail/EmailDraft.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::AgentTexts {

namespace {

// The keys are the link to the QML, so renaming one here means renaming it there, while a text can
// change alone.
constexpr Word kWords[] = {
    {"title", "Agent"},
    {"stop", "Stop"},
    {"close", "Close"},
    {"explanation", "Tell Orvik what you want done. It will show a short plan first. Reading your Library and documents happens by itself; anything that changes something waits for your approval, one step at a time. Nothing is ever sent."},
    {"goalPlaceholder", "For example: go through the attached contract, add the deadlines to my to-do list, then draft an email to Maren"},
    {"goalField", "Goal"},
    {"makePlan", "Make a plan"},
    {"planHeading", "Plan"},
    {"goAheadNote", "Nothing has happened yet. Press Run to start. You can stop at any time."},
    {"run", "Run"},
    {"logHeading", "Log"},
    {"approveHeading", "Approve this step?"},
    {"decline", "Decline"},
    {"approve", "Approve"},
    {"noRun", "No agent run."},
    {"resultHeading", "Result"},
    {"openInMail", "Open in Mail"},
    {"copy", "Copy"},
    {"addToChat", "Add the result to this chat"},
    {"done", "Done"},
};

}  // namespace

// The table has static storage, so the span stays valid for the whole program.
std::span<const Word> words() { return kWords; }

bool canPlan(std::string_view goal) { return !Text::trimWhitespace(goal).empty(); }

std::string goalLine(std::string_view goal) { return "Goal: " + std::string(goal); }

std::string planningLine(std::string_view model) { return "Making a plan with " + std::string(model) + "\u2026"; }

std::string workingLine(std::string_view model) {
  return "Deciding the next step with " + std::string(model) + "\u2026";
}

std::string planLine(std::size_t number, std::string_view step) {
  return std::to_string(number) + ". " + std::string(step);
}

std::string draftTitle(std::string_view subject) { return "Email draft (not sent): " + std::string(subject); }

// Only exactly 1 takes the singular; 0 gives "Review 0 Library changes…".
std::string reviewButton(std::size_t changes) {
  return "Review " + std::to_string(changes) + (changes == 1 ? " Library change\u2026" : " Library changes\u2026");
}

// A 60-character goal gives 51 characters: 11 of label and 40 of goal.
std::string reviewTitle(std::string_view goal) { return "Agent run: " + Text::prefixCharacters(goal, 40); }

std::string copiedDraft(std::string_view subject, std::string_view body) {
  // Both fields are strings, so swapping them would still compile; the subject must come first.
  return EmailDraft{std::string(subject), std::string(body)}.copiedText();
}

}  // namespace sundrelane::AgentTexts
