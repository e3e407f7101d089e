/*
 * Turns row edits from QML into calls on the settings host: people_ gives the person of a row, and
 * the subclass's hook receives that person's id with the typed text. Without a followed state the
 * edits do nothing. They do not write to the rows themselves, which are brought up to date through
 * show().
 */
#include "Settings/PeoplePaneView.hpp"

namespace orvik {

void PeoplePaneView::show(const std::vector<sundrelane::Persona>& people) {
  people_.show(people);
  emit changed();
}

void PeoplePaneView::rename(int row, const QString& name) {
  if (const sundrelane::Persona* person = people_.at(row); person && state())
    renameOn(state()->host(), person->id, name.toStdString());
}

void PeoplePaneView::describe(int row, const QString& about) {
  if (const sundrelane::Persona* person = people_.at(row); person && state())
    describeOn(state()->host(), person->id, about.toStdString());
}

void PeoplePaneView::add() {
  if (state()) addOn(state()->host());
}

void PeoplePaneView::startOver() {
  if (state()) startOverOn(state()->host());
}

}  // namespace orvik
