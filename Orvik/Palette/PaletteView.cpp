#include "PaletteView.hpp"

#include <algorithm>

#include "AppModel/QmlValue.hpp"
#include "Palette/PaletteTexts.hpp"

namespace orvik {

using namespace sundrelane;

PaletteView::PaletteView(QObject* parent) : ModelView(parent) {}

void PaletteView::follow() {
  // The rows follow whatever the app model's rows depend on: the index, the chats and their locks, the
  // Library, the notes, and the conditional actions.
  link().on({&AppModel::paletteIndexChanged, &AppModel::conversationsChanged, &AppModel::lockRecordsChanged,
             &AppModel::lockedHeadersChanged, &AppModel::hiddenIDsChanged, &AppModel::hiddenRevealedChanged,
             &AppModel::allWikiPagesChanged, &AppModel::workspacesChanged, &AppModel::notesChanged,
             &AppModel::lastAppliedChanged, &AppModel::showPaletteChanged},
            this, &PaletteView::refresh);
  group({&AppModel::conversationsChanged, &AppModel::lockRecordsChanged, &AppModel::lockedHeadersChanged,
         &AppModel::hiddenIDsChanged, &AppModel::allWikiPagesChanged},
        &PaletteView::footerChanged);
  refresh();
}

void PaletteView::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  emit queryChanged();
  refresh();
  selection_.reset(ids_);
  emit highlightChanged();
}

void PaletteView::refresh() {
  AppModel* model = appModel();
  std::vector<AppModel::PaletteItem> items;
  if (model && model->showPalette()) items = model->paletteItems(query_.toStdString());
  ids_.clear();
  ids_.reserve(items.size());
  for (const AppModel::PaletteItem& item : items) ids_.push_back(item.id);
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
  const AppModel* model = appModel();
  if (!model) return {};
  std::size_t pages = 0;
  for (const auto& [section, summaries] : model->allWikiPages()) pages += summaries.size();
  return qmlvalue::text(PaletteTexts::footer(model->searchableConversations().size(), pages));
}

void PaletteView::start() {
  selection_ = {};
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
  AppModel* model = appModel();
  if (!model || !id) return;
  const auto& items = rows_.items();
  const auto found =
      std::find_if(items.begin(), items.end(), [&](const AppModel::PaletteItem& item) { return item.id == *id; });
  if (found == items.end()) return;
  // The palette is gone before the row's action starts, so a sheet the action opens finds it closed.
  const AppModel::PaletteItem item = *found;
  model->setShowPalette(false);
  model->runPaletteItem(item);
}

void PaletteView::close() {
  if (AppModel* model = appModel()) model->setShowPalette(false);
}

void PaletteView::checkIndex() {
  if (AppModel* model = appModel()) {
    model->setShowPalette(false);
    model->setShowIndexHealth(true);
  }
}

}  // namespace orvik
