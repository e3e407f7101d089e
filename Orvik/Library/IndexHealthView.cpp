/*
 * Flattens the state of the library's index into one list of typed rows: for each section a
 * heading and what its scan found, then the conversations and the time of the last rebuild.
 * IndexHealthView rebuilds the whole list whenever the library signals a change and hands it to
 * IndexHealthRows, which resets its model only if the rows differ.
 */
#include "IndexHealthView.hpp"

#include "AppModel/QmlValue.hpp"
#include "Library/LibraryHomeTexts.hpp"
#include "Library/LibraryScan.hpp"

namespace orvik {

using namespace sundrelane;

IndexHealthRows::IndexHealthRows(QObject* parent) : QAbstractListModel(parent) {}

void IndexHealthRows::show(std::vector<Row> rows) {
  // The lines change only with a refresh that found something new; an unchanged one leaves the list be.
  if (rows == rows_) return;
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int IndexHealthRows::rowCount(const QModelIndex& parent) const {
  // The list is flat: a row has no children, so a valid parent gives 0.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant IndexHealthRows::data(const QModelIndex& index, int role) const {
  // Rejects an index outside the current rows before it is used on the vector.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case KindRole: return row.kind;
    case TextRole: return row.text;
    case DetailRole: return row.detail;
    default: return {};
  }
}

QHash<int, QByteArray> IndexHealthRows::roleNames() const {
  return {{KindRole, "kind"}, {TextRole, "text"}, {DetailRole, "detail"}};
}

IndexHealthView::IndexHealthView(QObject* parent) : QObject(parent), rows_(new IndexHealthRows(this)) {}

QObject* IndexHealthView::model() const { return library_.get(); }

void IndexHealthView::setModel(QObject* model) {
  if (!library_.follow(model)) return;
  for (auto change : {&LibraryState::scansChanged, &LibraryState::sectionsChanged, &LibraryState::surroundingsChanged})
    library_.on(change, this, &IndexHealthView::update);
  update();
  emit modelChanged();
}

void IndexHealthView::lookAgain() {
  // Only asks for a refresh; the rows change later, when the library signals a change.
  if (library_) library_->refreshWikiSoon();
}

void IndexHealthView::update() {
  using Row = IndexHealthRows::Row;
  std::vector<Row> rows;
  // Without a library the list is emptied.
  if (library_) {
    const auto& scans = library_->libraryScans();
    for (const Workspace& section : library_->workspaces()) {
      rows.push_back({IndexHealthRows::SectionHeading,
                      qmlvalue::text(LibraryHomeTexts::sectionHeading(section.name, section.folderName)), {}});
      const auto scan = scans.find(section.id);
      // A section with no scan yet is told apart from one scanned with no pages. One with 12 pages
      // and 2 skipped files gives five rows: heading, pages, left out and the two files.
      if (scan == scans.end()) {
        rows.push_back({IndexHealthRows::NotRead, {}, {}});
        continue;
      }
      rows.push_back({IndexHealthRows::Pages, qmlvalue::text(LibraryHomeTexts::pagesSearchable(scan->second.pages.size())), {}});
      const auto& skipped = scan->second.skipped;
      if (skipped.empty()) {
        rows.push_back({IndexHealthRows::NoneLeftOut, {}, {}});
        continue;
      }
      rows.push_back({IndexHealthRows::LeftOut, qmlvalue::text(LibraryHomeTexts::filesLeftOut(skipped.size())), {}});
      for (const SkippedFile& file : skipped)
        rows.push_back({IndexHealthRows::SkippedFile, qmlvalue::text(file.path), qmlvalue::text(explanation(file.reason))});
    }
    rows.push_back({IndexHealthRows::ConversationsHeading, {}, {}});
    const LibraryState::ChatCounts chats = library_->chatCounts();
    rows.push_back({IndexHealthRows::Conversations,
                    qmlvalue::text(LibraryHomeTexts::conversationsLine(chats.searchable, chats.loaded)), {}});
    // The row is left out while there is no time of a rebuild.
    if (const auto built = library_->searchIndexBuiltAt())
      rows.push_back({IndexHealthRows::LastRebuilt, qmlvalue::text(LibraryHomeTexts::lastRebuilt(*built)), {}});
  }
  rows_->show(std::move(rows));
}

}  // namespace orvik
