#pragma once

#include <QFont>
#include <QList>
#include <QPalette>
#include <QVariant>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

namespace orvik::test {

// While alive, buttons and boxes take Return and Enter as presses, as they do on GNOME desktops (its
// platform theme lists them among the button press keys); the offscreen platform takes Space only. The
// look stays the platform's own. Main thread only.
class ReturnPressesButtons {
 public:
  ReturnPressesButtons() : theme_(QGuiApplicationPrivate::platform_theme) {
    QGuiApplicationPrivate::platform_theme = &theme_;
  }
  ~ReturnPressesButtons() { QGuiApplicationPrivate::platform_theme = theme_.base; }
  ReturnPressesButtons(const ReturnPressesButtons&) = delete;
  ReturnPressesButtons& operator=(const ReturnPressesButtons&) = delete;

 private:
  struct Theme final : QPlatformTheme {
    explicit Theme(QPlatformTheme* base) : base(base) {}
    QVariant themeHint(ThemeHint hint) const override {
      if (hint == ButtonPressKeys)
        return QVariant::fromValue(QList<Qt::Key>{Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Select});
      return base ? base->themeHint(hint) : QPlatformTheme::themeHint(hint);
    }
    const QPalette* palette(Palette type) const override { return base ? base->palette(type) : nullptr; }
    const QFont* font(Font type) const override { return base ? base->font(type) : nullptr; }
    QPlatformTheme* base;
  };
  Theme theme_;
};

}  // namespace orvik::test
