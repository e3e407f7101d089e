/*
 * Pins the exact English wording that CalendarTexts returns when reading a chat for to-dos or
 * dates is refused, finds nothing, adds entries, waits for a review or fails to save. One table
 * pairs each call with its literal sentence and one loop compares the two, so no state passes
 * between rows. The match is byte for byte, curly quotes and arrows included, so rewording a
 * sentence means changing its row as well.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Calendar/CalendarTexts.hpp"
#include "Calendar/EventStore.hpp"
#include "Calendar/TodoStore.hpp"
#include "Records/SealedFile.hpp"

namespace calendar_texts_tests {

using namespace sundrelane;
using namespace sundrelane::CalendarTexts;

TEST(CalendarTexts, EachSituationOfTheExtractionsHasItsSentence) {
  // The left side is a std::string so that EXPECT_EQ compares content; with two const char*
  // members it would compare addresses.
  struct Row {
    std::string sentence;
    const char* expected;
  };
  // Counts steer the grammar: 1 gives “1 action item” and “Reviewing it”, 3 gives “3 dates” and
  // “Reviewing them”. In the saveFailed rows the last argument is a fallback. The "x" must not
  // show up where the error has a sentence of its own, while the std::runtime_error row must print
  // “The disk is full.” and not the exception's own "disk".
  const Row table[] = {
      {refusal(Refusal::incognito, Finding::todos),
       "This chat is incognito, so nothing from it is kept. Turn the ghost off first."},
      {refusal(Refusal::incognito, Finding::dates),
       "This chat is incognito, so nothing from it is kept. Turn the ghost off first."},
      {refusal(Refusal::noModel, Finding::todos),
       "Choose a model for saving in Settings → Library first (it also reads conversations for your to-do list)."},
      {refusal(Refusal::noModel, Finding::dates),
       "Choose a model for saving in Settings → Library first (it also finds dates for your calendar)."},
      {refusal(Refusal::hideList, Finding::todos),
       "Your hide list couldn’t be read, so nothing is sent to cloud models. Open Settings → Privacy to reset it, or "
       "use a local model."},
      {refusal(Refusal::privateChat, Finding::todos),
       "This conversation is Private, so reading it for to-dos needs a local model. Choose one in Settings → Library."},
      {refusal(Refusal::privateChat, Finding::dates),
       "This conversation is Private, so reading it for dates needs a local model. Choose one in Settings → Library."},
      {refusal(Refusal::unusable, Finding::dates),
       "The model’s answer couldn’t be understood. Try again, or choose a more capable model."},
      {nothingFound(Finding::todos, "Plans"),
       "Orvik didn’t find any action items in “Plans”. You can still add one by hand in the To-do tab."},
      {nothingFound(Finding::dates, "Chat with Ned"), "Orvik didn’t find any dates for your calendar in “Chat with Ned”."},
      {added(Finding::todos, 1), "Added 1 to your to-do list."},
      {added(Finding::dates, 12), "Added 12 to your calendar."},
      {reviewWaiting(Finding::todos, 1, "Plans"),
       "Orvik found 1 action item in “Plans”. Reviewing it isn’t available yet, so nothing was added."},
      {reviewWaiting(Finding::dates, 3, "Plans"),
       "Orvik found 3 dates in “Plans”. Reviewing them isn’t available yet, so nothing was added."},
      {saveFailed(Finding::todos, std::make_exception_ptr(TodoError::newerFormat(2)), "x"),
       "Couldn’t save your to-do list: the list was saved by a newer version of Orvik, so it was left as it is."},
      {saveFailed(Finding::dates, std::make_exception_ptr(EventStoreError::newerFormat(2)), "x"),
       "Couldn’t save your calendar: it was saved by a newer version of Orvik, so it was left as it is."},
      {saveFailed(Finding::todos,
                  std::make_exception_ptr(SealedFileError(SealedFileError::Case::keptUnreadableFile, nullptr)), "x"),
       "Couldn’t save your to-do list: the saved list couldn’t be read, so it was left as it is and nothing was "
       "written."},
      {saveFailed(Finding::dates, std::make_exception_ptr(std::runtime_error("disk")), "The disk is full."),
       "Couldn’t save your calendar: The disk is full."},
  };
  // EXPECT_EQ carries on after a mismatch, so one run shows all sentences that changed.
  for (const Row& row : table) EXPECT_EQ(row.sentence, row.expected);
}

}  // namespace calendar_texts_tests
