#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

// The sentences of the to-do list, the calendar and the extractions that fill them. Pure; any thread.
namespace sundrelane::CalendarTexts {

// What an extraction looks for.
enum class Finding { todos, dates };

// Why an extraction did not start or ended without proposals.
enum class Refusal {
  incognito,    // the chat is incognito
  noModel,      // no provider could be made, or no Library model is chosen
  hideList,     // the hide list is unreadable and the Library model is a cloud model
  privateChat,  // a Private chat and a cloud model
  unusable,     // the model's answer held no usable JSON
};

// The sentence of `refusal` for an extraction of `finding`.
std::string refusal(Refusal refusal, Finding finding);

// "Orvik didn’t find any action items in “<title>”. You can still add one by hand in the To-do tab." or
// "Orvik didn’t find any dates for your calendar in “<title>”.".
std::string nothingFound(Finding finding, std::string_view title);

// "Added <count> to your to-do list." or "Added <count> to your calendar.".
std::string added(Finding finding, std::size_t count);

// While a review has no sheet to show it: "Orvik found 3 action items in “<title>”. Reviewing them isn’t
// available yet, so nothing was added." (or "dates", "1 action item", "1 date").
std::string reviewWaiting(Finding finding, std::size_t count, std::string_view title);

// The line under a to-do that says where it came from: "From “<title>”".
std::string fromSource(std::string_view title);
// The same line for a to-do of a locked or hidden chat, which is never named outside it.
inline constexpr std::string_view fromHiddenChat = "From a hidden chat";

inline constexpr std::string_view moved = "Moved to your calendar.";
inline constexpr std::string_view conversationGone = "That conversation isn’t there any more.";
inline constexpr std::string_view todoGone = "That to-do isn’t on your list any more.";

// Said once a run, at the first change, when secure storage did not open.
inline constexpr std::string_view todosNotKept =
    "Secure storage didn’t open, so changes to your to-do list won’t be kept after you quit.";
inline constexpr std::string_view calendarNotKept =
    "Secure storage didn’t open, so changes to your calendar won’t be kept after you quit.";

// "Couldn’t save your to-do list: " or "Couldn’t save your calendar: " and the reason `error` gives: a
// file of a newer version or one that could not be read is named as such (and was left as it is); any
// other error of ours gives its own sentence, anything else `otherReason`.
std::string saveFailed(Finding list, std::exception_ptr error, std::string_view otherReason);

}  // namespace sundrelane::CalendarTexts
