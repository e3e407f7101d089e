#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>
#include <QtQml/qqmlregistration.h>

#include "Base/KeyedRows.hpp"
#include "Base/StateView.hpp"
#include "Base/NoticeBanner.hpp"

namespace orvik {

// One notice row. Kinds: "saveReady", "saveRunning", "library", "info", "calendar", "error"; tints "green",
// "blue", "accent", "warning".
struct NoticeListRow {
  QString key;  // the kind
  QString symbol;
  QString tint;
  QString text;
  QStringList actions;  // the buttons' texts

  bool operator==(const NoticeListRow&) const = default;
};

// The notice rows as a list model keyed by kind: a row that stays while others come and go keeps its
// delegate, so a screen reader is not told its alert again. Main thread.
class NoticeList : public orvik::KeyedRows<NoticeListRow> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by NoticesView")

 public:
  enum Role { KindRole = Qt::UserRole + 1, SymbolRole, TintRole, TextRole, ActionsRole };

  using KeyedRows::KeyedRows;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void show(std::vector<NoticeListRow> rows);
};

// The rows of a window's notice banner, from the NoticeBanner `model`, and what their buttons do.
// Main thread only.
class NoticesView : public orvik::StateView {
  Q_OBJECT
  QML_ELEMENT

  // The rows that show, top to bottom.
  Q_PROPERTY(orvik::NoticeList* rows READ rows CONSTANT)

 public:
  explicit NoticesView(QObject* parent = nullptr);

  NoticeList* rows() { return &rows_; }

  // The close button of row `kind`: brings up the ready review, cancels the running save, or clears the
  // row's line (the error line with its settings location).
  Q_INVOKABLE void dismiss(const QString& kind);
  // Button `index` of row `kind`'s actions.
  Q_INVOKABLE void act(const QString& kind, int index);

  // The rows may have changed.
  Q_SIGNAL void rowsChanged();
  // A row came that did not show just before (its text), once: for a screen reader to say it. The rows
  // there as the view starts following its model are not news.
  Q_SIGNAL void appeared(const QString& text);

 protected:
  void follow() override;

 private:
  // The host of the followed state, or nullptr without one.
  NoticeBannerHost* host() const;
  void tellNew();
  std::vector<NoticeListRow> shownRows() const;

  NoticeList rows_;
  QStringList shownTexts_;
  bool following_ = false;
};

}  // namespace orvik
