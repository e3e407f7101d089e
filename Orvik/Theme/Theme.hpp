#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Base/Preferences.hpp"
#include "Base/StateLink.hpp"
#include "Theme/ThemePalette.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

class SystemColorScheme;

// The one look of the app for QML: the palette of the chosen family in its light or dark version, the
// family's fonts, the type scale and the reading size. It follows the preferences' themeFamily and
// appearance, and under the appearance "system" the desktop's colour scheme, while the app runs.
// Every property changes together, announced by `changed`. Main thread only.
class Theme final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
  Q_PROPERTY(QString family READ family NOTIFY changed)
  Q_PROPERTY(QColor background READ background NOTIFY changed)
  Q_PROPERTY(QColor sidebar READ sidebar NOTIFY changed)
  Q_PROPERTY(QColor panel READ panel NOTIFY changed)
  Q_PROPERTY(QColor card READ card NOTIFY changed)
  Q_PROPERTY(QColor hairline READ hairline NOTIFY changed)
  // The outline of a field or button, 3:1 or more on every ground.
  Q_PROPERTY(QColor edge READ edge NOTIFY changed)
  Q_PROPERTY(QColor text READ text NOTIFY changed)
  Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed)
  Q_PROPERTY(QColor accent READ accent NOTIFY changed)
  Q_PROPERTY(QColor accentText READ accentText NOTIFY changed)
  Q_PROPERTY(QColor userBubble READ userBubble NOTIFY changed)
  Q_PROPERTY(QColor selection READ selection NOTIFY changed)
  Q_PROPERTY(QColor warning READ warning NOTIFY changed)
  // The system's status colours, in their light or dark version: a good state, a caution, a fault; and the system's blue.
  Q_PROPERTY(QColor green READ green NOTIFY changed)
  Q_PROPERTY(QColor orange READ orange NOTIFY changed)
  Q_PROPERTY(QColor red READ red NOTIFY changed)
  Q_PROPERTY(QColor blue READ blue NOTIFY changed)
  // Font families of reading text, titles and the rest of the interface; the weight of titles (QFont weight).
  Q_PROPERTY(QString readingFont READ readingFont NOTIFY changed)
  Q_PROPERTY(QString titleFont READ titleFont NOTIFY changed)
  Q_PROPERTY(int titleWeight READ titleWeight NOTIFY changed)
  Q_PROPERTY(QString uiFont READ uiFont NOTIFY changed)
  // The three font designs whatever the family: the system's default, serif and monospaced.
  Q_PROPERTY(QString systemFont READ systemFont CONSTANT)
  Q_PROPERTY(QString serifFont READ serifFont CONSTANT)
  Q_PROPERTY(QString monoFont READ monoFont CONSTANT)
  // Points of reading text (messages, answers, Library pages).
  Q_PROPERTY(double readingSize READ readingSize NOTIFY changed)
  // The type scale, in points.
  Q_PROPERTY(int largeTitle MEMBER largeTitle_ CONSTANT)
  // The open chat's title in its header.
  Q_PROPERTY(int chatTitle MEMBER chatTitle_ CONSTANT)
  Q_PROPERTY(int title MEMBER title_ CONSTANT)
  Q_PROPERTY(int title2 MEMBER title2_ CONSTANT)
  Q_PROPERTY(int title3 MEMBER title3_ CONSTANT)
  Q_PROPERTY(int headline MEMBER headline_ CONSTANT)
  Q_PROPERTY(int body MEMBER body_ CONSTANT)
  Q_PROPERTY(int callout MEMBER callout_ CONSTANT)
  Q_PROPERTY(int subheadline MEMBER subheadline_ CONSTANT)
  Q_PROPERTY(int footnote MEMBER footnote_ CONSTANT)
  Q_PROPERTY(int caption MEMBER caption_ CONSTANT)
  Q_PROPERTY(int caption2 MEMBER caption2_ CONSTANT)

 public:
  // Follows `preferences` and `scheme`, which must outlive it. Without preferences the look is the standard
  // family's dark version.
  Theme(Preferences* preferences, SystemColorScheme& scheme, QObject* parent = nullptr);

  // The QML singleton: follows the preferences the App exposed on the engine and the desktop portal on the
  // session bus.
  static Theme* create(QQmlEngine* qml, QJSEngine* js);

  bool isDark() const noexcept { return dark_; }
  QString family() const;
  QColor background() const { return colour(palette_.background); }
  QColor sidebar() const { return colour(palette_.sidebar); }
  QColor panel() const { return colour(palette_.panel); }
  QColor card() const { return colour(palette_.card); }
  QColor hairline() const { return colour(palette_.hairline); }
  QColor edge() const { return colour(palette_.edge); }
  QColor text() const { return colour(palette_.text); }
  QColor secondaryText() const { return colour(palette_.secondaryText); }
  QColor accent() const { return colour(palette_.accent); }
  QColor accentText() const { return colour(palette_.accentText); }
  QColor userBubble() const { return colour(palette_.userBubble); }
  QColor selection() const { return colour(palette_.selection); }
  QColor warning() const { return colour(palette_.warning); }
  QColor green() const { return colour(sundrelane::StatusColours::of(dark_).green); }
  QColor orange() const { return colour(sundrelane::StatusColours::of(dark_).orange); }
  QColor red() const { return colour(sundrelane::StatusColours::of(dark_).red); }
  QColor blue() const { return colour(sundrelane::StatusColours::of(dark_).blue); }
  QString readingFont() const { return fontFamily(fonts_.readingDesign); }
  QString titleFont() const { return fontFamily(fonts_.titleDesign); }
  int titleWeight() const noexcept;
  QString uiFont() const { return fontFamily(fonts_.uiDesign); }
  double readingSize() const noexcept;
  static QString systemFont() { return fontFamily(sundrelane::ThemeFonts::Design::sansSerif); }
  static QString serifFont() { return fontFamily(sundrelane::ThemeFonts::Design::serif); }
  static QString monoFont() { return fontFamily(sundrelane::ThemeFonts::Design::monospaced); }

  // `colour` with its opacity multiplied by `opacity`.
  Q_INVOKABLE static QColor faded(const QColor& colour, double opacity);

  Q_SIGNAL void changed();

 private:
  static QColor colour(std::uint32_t rgb) { return QColor::fromRgb(rgb); }
  static QString fontFamily(sundrelane::ThemeFonts::Design design);
  void resolve();

  StateLink<Preferences> preferences_;
  SystemColorScheme& scheme_;
  bool dark_ = true;
  sundrelane::ThemeFamily family_ = sundrelane::ThemeFamily::standard;
  sundrelane::ThemePalette palette_ = sundrelane::ThemePalette::of(sundrelane::ThemeFamily::standard, true);
  sundrelane::ThemeFonts fonts_ = sundrelane::ThemeFonts::of(sundrelane::ThemeFamily::standard, true);

  int largeTitle_ = 26, chatTitle_ = 19;
  int title_ = 22, title2_ = 17, title3_ = 15, headline_ = 13, body_ = 13, callout_ = 12,
      subheadline_ = 11, footnote_ = 10, caption_ = 10, caption2_ = 10;
};

}  // namespace orvik
