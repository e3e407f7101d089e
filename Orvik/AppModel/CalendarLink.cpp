// What the features still in the model reach of the calendar and the to-do list, through the App's link.
#include "AppModel/AppModel.hpp"

namespace orvik {

namespace {

template <class T>
const T& none() {
  static const T empty{};
  return empty;
}

}  // namespace

const AppModel::TodoList& AppModel::todos() const {
  return calendarLink_.todos ? calendarLink_.todos() : none<TodoList>();
}

void AppModel::setTodos(TodoList todos) {
  if (calendarLink_.setTodos) calendarLink_.setTodos(std::move(todos));
}

std::shared_ptr<sundrelane::TodoStore> AppModel::todoStore() const {
  return calendarLink_.todoStore ? calendarLink_.todoStore() : nullptr;
}

std::optional<QFuture<std::optional<JobError>>> AppModel::persistTodos() {
  return calendarLink_.persistTodos ? calendarLink_.persistTodos() : std::nullopt;
}

const AppModel::EventList& AppModel::calendarEvents() const {
  return calendarLink_.calendarEvents ? calendarLink_.calendarEvents() : none<EventList>();
}

bool AppModel::todoBusy() const { return calendarLink_.todoBusy && calendarLink_.todoBusy(); }

void AppModel::extractTodos() {
  if (calendarLink_.extractTodos) calendarLink_.extractTodos();
}

void AppModel::extractEvents() {
  if (calendarLink_.extractEvents) calendarLink_.extractEvents();
}

const AppModel::OptionalTodo& AppModel::calendarMoveSuggestion() const {
  return calendarLink_.calendarMoveSuggestion ? calendarLink_.calendarMoveSuggestion() : none<OptionalTodo>();
}

void AppModel::dropMoveSuggestion() {
  if (calendarLink_.dropMoveSuggestion) calendarLink_.dropMoveSuggestion();
}

void AppModel::moveSuggestedTodo() {
  if (calendarLink_.moveSuggestedTodo) calendarLink_.moveSuggestedTodo();
}

void AppModel::toggleFullCalendar() {
  if (calendarLink_.toggleFullCalendar) calendarLink_.toggleFullCalendar();
}

void AppModel::raiseTodoFocusToken() {
  if (calendarLink_.focusTodoField) calendarLink_.focusTodoField();
}

bool AppModel::eventSheetOpen() const { return calendarLink_.eventSheetOpen && calendarLink_.eventSheetOpen(); }

const AppModel::OptionalEvent& AppModel::eventDraft() const {
  return calendarLink_.eventDraft ? calendarLink_.eventDraft() : none<OptionalEvent>();
}

void AppModel::closeEventSheet() {
  if (calendarLink_.closeEventSheet) calendarLink_.closeEventSheet();
}

void AppModel::showCalendarSheets() {
  if (calendarLink_.showSheets) calendarLink_.showSheets();
}

}  // namespace orvik
