#pragma once

#include <QObject>

#include "Base/Sheets.hpp"
#include "Calendar/CalendarState.hpp"

namespace orvik {

// The calendar's sheets, each over a request the calendar holds: the event being written or changed, and
// the to-dos and dates found in a chat, waiting for review.
struct CalendarSheets {
  static constexpr SheetId eventEdit{"eventEdit"};
  static constexpr SheetId todoReview{"todoReview"};
  static constexpr SheetId eventReview{"eventReview"};

  static void addTo(Sheets& sheets, CalendarState& calendar) {
    sheets.add(eventEdit, {"Calendar/EventEditSheet.qml"},
               {[&calendar] { return calendar.eventSheetOpen(); }, [&calendar] { calendar.closeEventSheet(); }});
    // The review sheets close through their own answers.
    sheets.add(todoReview, {"Calendar/TodoReviewSheet.qml"}, {[&calendar] { return calendar.todoReview().has_value(); }, {}});
    sheets.add(eventReview, {"Calendar/EventReviewSheet.qml"},
               {[&calendar] { return calendar.eventReview().has_value(); }, {}});
    for (auto changed : {&CalendarState::eventDraftChanged, &CalendarState::editingEventChanged,
                         &CalendarState::todoReviewChanged, &CalendarState::eventReviewChanged})
      QObject::connect(&calendar, changed, &sheets, &Sheets::refresh);
  }
};

}  // namespace orvik
