/*
 * Turns the outcomes of to-do and calendar extraction and saving into sentences for the user. The
 * functions keep no state and build a new string from their arguments, so they can be called in
 * any order. A `Finding` picks between the to-do and the calendar wording, and titles are copied
 * in unchanged between curly quotes. Failed saves take one more step, because there the type of a
 * captured exception decides the reason shown.
 */
#include "Calendar/CalendarTexts.hpp"

#include "Calendar/EventStore.hpp"
#include "Calendar/TodoStore.hpp"
#include "Records/SealedFile.hpp"

namespace sundrelane::CalendarTexts {

// The switch has no default, so a compiler that checks enum switches can point out a new `Refusal`
// without a sentence; a value outside the enum gets an empty string.
std::string refusal(Refusal refusal, Finding finding) {
  const bool todos = finding == Finding::todos;
  switch (refusal) {
    case Refusal::incognito:
      return "This chat is incognito, so nothing from it is kept. Turn the ghost off first.";
    case Refusal::noModel:
      return todos ? "Choose a model for saving in Settings → Library first (it also reads conversations for your "
                     "to-do list)."
                   : "Choose a model for saving in Settings → Library first (it also finds dates for your calendar).";
    case Refusal::hideList:
      return "Your hide list couldn’t be read, so nothing is sent to cloud models. Open Settings → Privacy to reset "
             "it, or use a local model.";
    case Refusal::privateChat:
      return std::string("This conversation is Private, so reading it for ") + (todos ? "to-dos" : "dates") +
             " needs a local model. Choose one in Settings → Library.";
    case Refusal::unusable:
      return "The model’s answer couldn’t be understood. Try again, or choose a more capable model.";
  }
  return {};
}

std::string nothingFound(Finding finding, std::string_view title) {
  if (finding == Finding::todos)
    return "Orvik didn’t find any action items in “" + std::string(title) +
           "”. You can still add one by hand in the To-do tab.";
  return "Orvik didn’t find any dates for your calendar in “" + std::string(title) + "”.";
}

std::string fromSource(std::string_view title) { return "From “" + std::string(title) + "”"; }

std::string added(Finding finding, std::size_t count) {
  return "Added " + std::to_string(count) + (finding == Finding::todos ? " to your to-do list." : " to your calendar.");
}

// `one` steers both the noun and the pronoun, so they agree: 1 gives "1 date" and "it", while 0
// and 3 give "dates" and "them".
std::string reviewWaiting(Finding finding, std::size_t count, std::string_view title) {
  const bool one = count == 1;
  const char* what = finding == Finding::todos ? (one ? " action item" : " action items") : (one ? " date" : " dates");
  return "Orvik found " + std::to_string(count) + what + " in “" + std::string(title) + "”. Reviewing " +
         (one ? "it" : "them") + " isn’t available yet, so nothing was added.";
}

// `reason` starts as `otherReason` and is replaced only when a catch recognises the type, so a
// null `error` or an unknown exception keeps the caller's words.
std::string saveFailed(Finding list, std::exception_ptr error, std::string_view otherReason) {
  const bool todos = list == Finding::todos;
  std::string reason(otherReason);
  try {
    // Rethrowing a null exception_ptr is undefined, hence the test.
    if (error) std::rethrow_exception(error);
  } catch (const TodoError&) {
    reason = "the list was saved by a newer version of Orvik, so it was left as it is.";
  } catch (const EventStoreError&) {
    reason = "it was saved by a newer version of Orvik, so it was left as it is.";
  } catch (const SealedFileError&) {
    reason = std::string(todos ? "the saved list" : "the saved calendar") +
             " couldn’t be read, so it was left as it is and nothing was written.";
  } catch (...) {
    // Any other failure is described by the caller's reason.
  }
  return std::string(todos ? "Couldn’t save your to-do list: " : "Couldn’t save your calendar: ") + reason;
}

}  // namespace sundrelane::CalendarTexts
