#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "Base/StateLink.hpp"
#include "Navigation/Places.hpp"
#include "SettingsState.hpp"

namespace orvik {

// The appearance settings' list of sidebar places: all eight in the user's order (the preferences' tabOrder),
// hidden ones included, each with whether it shows. Rows move with the row signals when the order changes
// (here, in the sidebar or by a reset) and a row's `shown` changes with dataChanged. Changes go through the
// settings state's preferences and operations alone. Main thread only.
class PlaceRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::SettingsState* model READ model WRITE setModel NOTIFY modelChanged)
  // The places of the default order by their titles (the reset button's tooltip).
  Q_PROPERTY(QString defaultOrderText READ defaultOrderText CONSTANT)

 public:
  enum Role { TabRole = Qt::UserRole + 1, TitleRole, IconRole, KeysRole, ShownRole, PayloadRole };
  Q_ENUM(Role)

  explicit PlaceRows(QObject* parent = nullptr);

  SettingsState* model() const { return link_.get(); }
  // Follows `state` (or none) from now on.
  void setModel(SettingsState* state);
  static QString defaultOrderText();

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Shows or hides the place `tab` (a raw value; any other text is ignored): exactly that place leaves or
  // joins hiddenTabs, which stores itself. The order is untouched.
  Q_INVOKABLE void setShown(const QString& tab, bool shown);
  // Whether the place `tab` shows while the places `hiddenTabs` (raw values) are hidden.
  Q_INVOKABLE static bool shownWith(const QStringList& hiddenTabs, const QString& tab) { return !hiddenTabs.contains(tab); }
  // A drop of `payload` on the row of `target`: a sidebar place's drag moves that place onto the target
  // (SettingsState::moveTab) and is accepted; anything else (a side-panel tab, text) is refused and changes
  // nothing.
  Q_INVOKABLE bool drop(const QString& payload, const QString& target);
  // Moves the place `tab` `step` rows (-1 up, 1 down) among all eight, stopping at either end; the
  // keyboard's way of dragging a row onto its neighbour.
  Q_INVOKABLE void moveBy(const QString& tab, int step);
  // Puts the places back in the default order; which are hidden stays as it is.
  Q_INVOKABLE void resetOrder();

  Q_SIGNAL void modelChanged();

 private:
  // Brings the rows to the preferences' order with row moves, then signals rows whose shown state changed.
  void update();
  // When `next` is the rows' order with one row taken elsewhere, moves that row there (one move signal).
  void moveOneRow(const std::vector<sundrelane::SidebarTab>& next);

  StateLink<SettingsState> link_;
  std::vector<sundrelane::SidebarTab> order_;
  std::vector<bool> shown_;
};

}  // namespace orvik
