/*
 * Turns the palette's query into rows, and its keys and clicks into runs of a row. Changes to the
 * sources, the shown flag or the query lead to refresh(), which fills ids_ and rows_ from the same
 * items, so a position means the same row in both. The highlight lives in selection_ and is always
 * read against ids_. Keys and clicks are reduced to a row's id, which run() looks up in the
 * current rows.
 */
#include "PaletteView.hpp"

#include <algorithm>

#include "AppModel/QmlValue.hpp"
#include "Palette/PaletteTexts.hpp"

namespace orvik {

using namespace sundrelane;

PaletteView::PaletteView(QObject* parent) : QObject(parent) {}

void PaletteView::setModel(PaletteState* model) {
  if (!model_.follow(model)) return;
  // The rows follow whatever they are made from (the index, the chats and their locks, the Library, the
  // notes, the conditional actions) and whether the palette shows; the footer counts the chats and pages.
  model_.on(&PaletteState::rowsMayHaveChanged, this, &PaletteView::refresh);
  model_.on(&PaletteState::rowsMayHaveChanged, this, &PaletteView::footerChanged);
  model_.on(&PaletteState::shownChanged, this, &PaletteView::refresh);
  emit modelChanged();
  emit footerChanged();
  refresh();
}

void PaletteView::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  emit queryChanged();
  refresh();
  // Has to follow refresh(), which puts the new list's ids in place. The highlight signal sent by
  // refresh() came before this reset, so it is sent again.
  selection_.reset(ids_);
  emit highlightChanged();
}

void PaletteView::refresh() {
  std::vector<PaletteState::Item> items;
  // While the palette is hidden the list is emptied, so changes to the sources cost no search.
  if (model_ && model_->shown()) items = model_->items(query_.toStdString());
  ids_.clear();
  ids_.reserve(items.size());
  for (const PaletteState::Item& item : items) ids_.push_back(item.id);
  rows_.replace(std::move(items));
  emit rowsChanged();
  emit highlightChanged();
}

int PaletteView::highlighted() const {
  const auto position = selection_.index(ids_);
  return position ? static_cast<int>(*position) : -1;
}

QString PaletteView::emptyText() const {
  return ids_.empty() ? qmlvalue::text(PaletteTexts::nothingMatches(query_.toStdString())) : QString();
}

QString PaletteView::footer() const {
  if (!model_) return {};
  return qmlvalue::text(PaletteTexts::footer(model_->searchableChats(), model_->listedPages()));
}

void PaletteView::start() {
  selection_ = {};
  // Clears the query directly: setQuery() returns early when the text is already empty, but the
  // rows must be fetched on every opening.
  if (!query_.isEmpty()) {
    query_.clear();
    emit queryChanged();
  }
  refresh();
}

void PaletteView::move(int delta) {
  selection_.move(delta, ids_);
  emit highlightChanged();
}

void PaletteView::runHighlighted() { run(selection_.idToRun(ids_)); }

void PaletteView::runNumber(int number) { run(PaletteSelection::idForNumber(number, ids_)); }

void PaletteView::runRow(int row) {
  if (row >= 0 && static_cast<std::size_t>(row) < ids_.size()) run(ids_[static_cast<std::size_t>(row)]);
}

void PaletteView::run(const std::optional<std::string>& id) {
  if (!model_ || !id) return;
  const auto& items = rows_.items();
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const PaletteState::Item& item) { return item.id == *id; });
  if (found == items.end()) return;
  // The palette is gone before the row's action starts, so a sheet the action opens finds it closed.
  const PaletteState::Item item = *found;
  // Hiding leads to refresh() through shownChanged, which empties rows_. The row is copied
  // beforehand because `found` and `items` cannot be relied on after this call.
  model_->setShown(false);
  model_->run(item);
}

void PaletteView::close() {
  if (model_) model_->setShown(false);
}

void PaletteView::checkIndex() {
  if (!model_) return;
  model_->setShown(false);
  emit model_->indexHealthAsked();
}

}  // namespace orvik
