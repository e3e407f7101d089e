#pragma once

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <span>

#include "Onboarding/ShortcutList.hpp"

namespace orvik {

// One keyboard shortcut of the application's list: its keys and what they do.
struct ShortcutValue {
  Q_GADGET
  QML_VALUE_TYPE(shortcutRow)

  Q_PROPERTY(QString keys MEMBER keys)
  Q_PROPERTY(QString what MEMBER what)

 public:
  QString keys;
  QString what;

  bool operator==(const ShortcutValue&) const = default;
};

// The rows `items` as values, in order.
QList<ShortcutValue> shortcutValues(std::span<const sundrelane::ShortcutList::Item> items);

}  // namespace orvik
