#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "Navigation/ShortcutKey.hpp"

namespace orvik {

// A recorded hot key as QML reads it: its stored key code and modifier mask and the text shown. No hot key
// reads as the default value (no code, no mask, no text).
struct ShortcutKeyValue {
  Q_GADGET
  QML_VALUE_TYPE(shortcutKey)

  Q_PROPERTY(int keyCode MEMBER keyCode)
  Q_PROPERTY(int modifiers MEMBER modifiers)
  Q_PROPERTY(QString display MEMBER display)

 public:
  int keyCode = 0;
  int modifiers = 0;
  QString display;

  static ShortcutKeyValue of(const std::optional<sundrelane::ShortcutKey>& key) {
    if (!key) return {};
    return {static_cast<int>(key->keyCode), static_cast<int>(key->modifiers), QString::fromStdString(key->display)};
  }

  bool operator==(const ShortcutKeyValue&) const = default;
};

}  // namespace orvik
