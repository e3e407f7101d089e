#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <vector>

namespace orvik {

// The proposals of one review sheet as rows: what each shows, whether it is ticked, and for a to-do the
// person typed for it. A new review replaces every row with its first ticks; a tick changes its own row.
// Main thread only.
class ProposalRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by ReviewSheetsView")

  // How many rows are ticked: the count the Add button names.
  Q_PROPERTY(int tickedCount READ tickedCount NOTIFY tickedCountChanged)

 public:
  enum Role {
    TitleRole = Qt::UserRole + 1,  // the to-do as written, or the event's title
    AssigneeRole,                  // a to-do's proposed person, "" for none
    WhenRole,                      // when an event starts, as the date review writes it
    AlreadyRole,                   // the calendar already holds the event
    TickedRole,
  };

  struct Row {
    QString title;
    QString assignee;
    QString when;
    bool already = false;
    bool ticked = true;
  };

  explicit ProposalRows(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Shows `rows` in place of every row; each person typed starts as the row's assignee.
  void show(std::vector<Row> rows);

  int tickedCount() const;
  // The positions of the ticked rows, ascending.
  std::vector<std::size_t> ticked() const;
  // The person typed for the row at `at` ("" past the end).
  QString person(std::size_t at) const;

  // A row ticked or not; nothing for a row that is not there.
  Q_INVOKABLE void setTicked(int row, bool ticked);
  // The person typed for a to-do. The row keeps showing its proposed assignee, so the field being typed
  // in is never written back while it is edited.
  Q_INVOKABLE void setPerson(int row, const QString& person);

  Q_SIGNAL void tickedCountChanged();

 private:
  std::vector<Row> rows_;
  std::vector<QString> people_;
};

}  // namespace orvik
