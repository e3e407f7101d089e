/*
 * Connects the to-do panel to the model: any of five model signals runs refresh(), which hands the
 * to-dos and the filter to rows_ and raises one changed signal for the other properties. Those
 * properties are computed from the model at each read, and user actions go straight to it, so
 * their effect shows once the model signals back. Without a model the list is empty and the
 * actions do nothing.
 */
#include "TodoPanelView.hpp"

#include <algorithm>

#include "AppModel/QmlValue.hpp"

namespace orvik {

using namespace sundrelane;

TodoPanelView::TodoPanelView(QObject* parent) : QObject(parent), rows_(this) {}

void TodoPanelView::setModel(CalendarState* object) {
  if (!model_.follow(object)) return;
  // The braced list deduces one element type, so a signal added here must have the same signature
  // as the others.
  for (auto changed : {&CalendarState::todosChanged, &CalendarState::todoFilterChanged, &CalendarState::todoBusyChanged,
                       &CalendarState::chatsMoved, &CalendarState::peopleChanged})
    model_.on(changed, this, &TodoPanelView::refresh);
  emit modelChanged();
  refresh();
}

void TodoPanelView::refresh() {
  // Gives an item's origin as a pair of its line and its chat id, each an empty string when there
  // is none. It dereferences model_, so it may run only for items of a present model; the branch
  // without a model passes no items.
  const auto origin = [this](const TodoItem& item) {
    const CalendarState::TodoOrigin found = model_->todoOrigin(item);
    return std::pair(found.line.value_or(""), found.chat ? found.chat->string() : std::string());
  };
  if (model_) rows_.show(model_->todos(), model_->todoFilter(), origin);
  else rows_.show({}, std::nullopt, origin);
  emit changed();
}

bool TodoPanelView::empty() const { return !model_ || model_->todos().empty(); }

QStringList TodoPanelView::people() const {
  QStringList out;
  if (!model_) return out;
  for (const std::string& name : model_->assignablePeople()) out.append(qmlvalue::text(name));
  return out;
}

QStringList TodoPanelView::filterNames() const {
  QStringList names = people();
  if (model_ && model_->todoFilter() && !model_->todoFilter()->empty()) {
    const QString name = qmlvalue::text(*model_->todoFilter());
    // Keeps the active filter selectable when its person is no longer offered: with Ann and Ben as
    // people and a filter on Cleo, the names are Ann, Ben, Cleo. Case is ignored, so "ann" adds no
    // second entry.
    if (!names.contains(name, Qt::CaseInsensitive)) names.append(name);
  }
  return names;
}

int TodoPanelView::filterIndex() const {
  if (!model_ || !model_->todoFilter()) return 0;
  // The filter has three states: no value is everyone, an empty string is the user's own items,
  // and other text is a person.
  if (model_->todoFilter()->empty()) return 1;
  const QString name = qmlvalue::text(*model_->todoFilter());
  const QStringList names = filterNames();
  const auto found = std::find_if(names.begin(), names.end(),
                                  [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
  // The search finds a match because filterNames() includes the filter's name under the same
  // case-insensitive comparison. With Ann, Ben and a filter on "ben", the result is 2 + 1 = 3.
  return 2 + static_cast<int>(found - names.begin());
}

void TodoPanelView::setFilterIndex(int index) {
  if (!model_) return;
  const QStringList names = filterNames();
  if (index <= 0) model_->setTodoFilter(std::nullopt);
  else if (index == 1) model_->setTodoFilter(std::string());
  else if (index - 2 < names.size()) model_->setTodoFilter(names[index - 2].toStdString());
}

bool TodoPanelView::busy() const { return model_ && model_->todoBusy(); }

bool TodoPanelView::canExtract() const { return model_ && model_->canExtract(); }

void TodoPanelView::add(const QString& text) {
  if (model_) model_->addTodo(text.toStdString());
}

void TodoPanelView::extract() {
  if (model_) model_->extractTodos();
}

void TodoPanelView::clearDone() {
  if (model_) model_->clearCompletedTodos();
}

void TodoPanelView::toggle(const QString& id) {
  // Text that does not parse as an id is ignored here, before the model is asked. The other row
  // operations follow the same pattern.
  if (const auto uuid = Uuid::parse(id.toStdString()); model_ && uuid) model_->toggleTodo(*uuid);
}

void TodoPanelView::moveToCalendar(const QString& id) {
  if (const auto uuid = Uuid::parse(id.toStdString()); model_ && uuid) model_->moveTodoToCalendar(*uuid);
}

void TodoPanelView::give(const QString& id, const QVariant& name) {
  const auto uuid = Uuid::parse(id.toStdString());
  if (!model_ || !uuid) return;
  // A null value becomes nullopt, while empty text is still passed on as a string.
  model_->assign(*uuid, name.isNull() ? std::nullopt : std::optional<std::string>(name.toString().toStdString()));
}

void TodoPanelView::remove(const QString& id) {
  if (const auto uuid = Uuid::parse(id.toStdString()); model_ && uuid) model_->deleteTodo(*uuid);
}

void TodoPanelView::openConversation(const QString& conversation) {
  if (const auto uuid = Uuid::parse(conversation.toStdString()); model_ && uuid) model_->openConversation(*uuid);
}

}  // namespace orvik
