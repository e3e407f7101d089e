#include "Base/Sheets.hpp"

#include <QQmlEngine>

#include <algorithm>

#include "Base/StateSingleton.hpp"

namespace orvik {

int SheetList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SheetList::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case KeyRole:
      return row.key;
    case SourceRole:
      return row.source;
    case TakesViewRole:
      return row.takesView;
    default:
      return {};
  }
}

QHash<int, QByteArray> SheetList::roleNames() const { return {{KeyRole, "key"}, {SourceRole, "source"}, {TakesViewRole, "takesView"}}; }

bool SheetList::contains(const QString& key) const {
  return std::any_of(rows_.begin(), rows_.end(), [&](const Row& row) { return row.key == key; });
}

void SheetList::append(const QString& key, const QUrl& source, bool takesView) {
  const int at = static_cast<int>(rows_.size());
  beginInsertRows({}, at, at);
  rows_.push_back({key, source, takesView});
  endInsertRows();
}

Sheets::Sheets(QObject* parent) : QObject(parent) {}

Sheets* Sheets::create(QQmlEngine* engine, QJSEngine*) { return stateOf<Sheets>(engine, "orvikSheets"); }

Sheets::Entry* Sheets::find(const QString& key) {
  for (Entry& entry : entries_)
    if (entry.key == key) return &entry;
  return nullptr;
}

const Sheets::Entry* Sheets::find(const QString& key) const { return const_cast<Sheets*>(this)->find(key); }

Sheets::Entry& Sheets::entry(SheetId id) {
  const QString key = QString::fromUtf8(id.key);
  if (Entry* found = find(key)) return *found;
  entries_.push_back({key, {}, false, {}, false});
  return entries_.back();
}

void Sheets::add(SheetId id, Source source, Held held) {
  Entry& added = entry(id);
  added.source = source.path ? QUrl(QStringLiteral("qrc:/qt/qml/Orvik/") + QString::fromUtf8(source.path)) : QUrl();
  added.takesView = source.takesView;
  added.held = std::move(held);
  refresh();
}

void Sheets::open(SheetId id) {
  Entry& opened = entry(id);
  if (opened.held.up || opened.opened) return;
  opened.opened = true;
  refresh();
}

void Sheets::close(SheetId id) { closeSheet(QString::fromUtf8(id.key)); }

void Sheets::closeSheet(const QString& key) {
  Entry* closing = find(key);
  if (!closing) return;
  if (closing->held.up) {
    // The request may already be gone: a sheet closing because it was answered writes nothing more.
    if (closing->held.up() && closing->held.close) closing->held.close();
  } else {
    closing->opened = false;
  }
  refresh();
}

void Sheets::clear() {
  entries_.clear();
  refresh();
}

bool Sheets::isUp(SheetId id) const { return up_.contains(QString::fromUtf8(id.key)); }

void Sheets::refresh() {
  QStringList now;
  for (const Entry& entry : entries_)
    if (entry.held.up ? entry.held.up() : entry.opened) now.push_back(entry.key);
  const bool changed = now != up_;
  up_ = std::move(now);
  // A sheet made now reads itself up as it is made.
  for (const Entry& entry : entries_)
    if (!entry.source.isEmpty() && up_.contains(entry.key) && !built_.contains(entry.key))
      built_.append(entry.key, entry.source, entry.takesView);
  if (changed) emit upChanged();
}

}  // namespace orvik
