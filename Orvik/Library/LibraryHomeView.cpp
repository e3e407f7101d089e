/*
 * Feeds the Library home from the followed LibraryState: its counts line and its recently changed
 * pages. Nothing is cached; a change of the graph, the pages or the sections emits changed, and
 * the values are then worked out again from the model.
 */
#include "LibraryHomeView.hpp"

#include "AppModel/QmlValue.hpp"
#include "Library/LibraryHomeTexts.hpp"
#include "Library/ReaderTexts.hpp"

namespace orvik {

using namespace sundrelane;

LibraryHomeView::LibraryHomeView(QObject* parent) : QObject(parent) {}

QObject* LibraryHomeView::model() const { return model_.get(); }

void LibraryHomeView::setModel(QObject* model) {
  if (!model_.follow(model)) return;
  for (auto change : {&LibraryState::graphChanged, &LibraryState::pagesChanged, &LibraryState::sectionsChanged})
    model_.on(change, this, &LibraryHomeView::changed);
  emit modelChanged();
  emit changed();
}

QString LibraryHomeView::counts() const {
  return qmlvalue::text(LibraryHomeTexts::countsLine(model_ ? model_->libraryGraph() : LibraryGraph{}));
}

QList<RecentPageValue> LibraryHomeView::recent() const {
  QList<RecentPageValue> out;
  if (!model_) return out;
  // Each row names its section by its position in this same list, so both must come from one state
  // of the model.
  const auto& sections = model_->workspaces();
  for (const auto& row : LibraryHomeTexts::recent(sections, model_->allWikiPages()))
    out.append({qmlvalue::text(row.page.title), qmlvalue::text(sections[row.section].name),
                qmlvalue::text(ReaderTexts::dateOnly(row.page.updated))});
  return out;
}

void LibraryHomeView::open(int index) {
  if (!model_ || index < 0) return;
  const auto& sections = model_->workspaces();
  // The list is built again just as recent builds it, so an index from the sheet means the same
  // row as long as the model has not changed in between.
  const auto rows = LibraryHomeTexts::recent(sections, model_->allWikiPages());
  if (static_cast<std::size_t>(index) >= rows.size()) return;
  const auto& row = rows[static_cast<std::size_t>(index)];
  model_->setSelectedPage(PageRef{sections[row.section].id, row.page.pageID});
}

}  // namespace orvik
