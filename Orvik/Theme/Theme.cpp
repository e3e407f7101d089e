/*
 * Resolves the preferences and the desktop's scheme into a cached family, dark flag, palette and
 * fonts, which the getters read. A change of family, appearance or scheme runs resolve(), which
 * refreshes all four before it emits `changed` once. The reading size is not cached, so its change
 * is only announced.
 */
#include "Theme/Theme.hpp"

#include <QDBusConnection>
#include <QFont>
#include <QQmlEngine>

#include "Platform/RawValues.hpp"
#include "Theme/SystemColorScheme.hpp"

namespace orvik {

using namespace sundrelane;

Theme::Theme(Preferences* preferences, SystemColorScheme& scheme, QObject* parent)
    : QObject(parent), scheme_(scheme) {
  preferences_.follow(preferences);
  preferences_.on(&Preferences::themeFamilyChanged, this, &Theme::resolve);
  preferences_.on(&Preferences::appearanceChanged, this, &Theme::resolve);
  preferences_.on(&Preferences::readingSizeChanged, this, &Theme::changed);
  connect(&scheme, &SystemColorScheme::darkChanged, this, &Theme::resolve);
  // Fills the caches at the start; without preferences it returns early and the members keep their
  // initial values.
  resolve();
}

Theme* Theme::create(QQmlEngine* qml, QJSEngine*) {
  auto* scheme = new SystemColorScheme(QDBusConnection::sessionBus());
  auto* theme = new Theme(Preferences::of(qml), *scheme);
  // The theme holds a reference to the scheme, so the scheme has to exist first; as the theme's
  // child it is then deleted with it.
  scheme->setParent(theme);
  return theme;
}

QString Theme::family() const {
  // The view carries its own length, so the conversion does not rely on a terminating zero.
  const std::string_view raw = rawValue(family_);
  return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

int Theme::titleWeight() const noexcept {
  switch (fonts_.titleWeight) {
    case ThemeFonts::Weight::regular: return QFont::Normal;
    case ThemeFonts::Weight::medium: return QFont::Medium;
    case ThemeFonts::Weight::semibold: return QFont::DemiBold;
    case ThemeFonts::Weight::bold: return QFont::Bold;
    case ThemeFonts::Weight::black: return QFont::Black;
  }
  return QFont::Normal;
}

double Theme::readingSize() const noexcept { return preferences_ ? preferences_->readingSize() : 16; }

QColor Theme::faded(const QColor& colour, double opacity) {
  QColor out = colour;
  // Multiplies instead of replacing: a colour at 0.5 faded by 0.4 ends at 0.2.
  out.setAlphaF(static_cast<float>(colour.alphaF() * opacity));
  return out;
}

QString Theme::fontFamily(ThemeFonts::Design design) {
  // fontconfig falls back to the generic family when the named font is missing.
  switch (design) {
    case ThemeFonts::Design::sansSerif: return QStringLiteral("Inter");
    case ThemeFonts::Design::serif: return QStringLiteral("Noto Serif");
    case ThemeFonts::Design::monospaced: return QStringLiteral("JetBrains Mono");
  }
  return {};
}

void Theme::resolve() {
  if (!preferences_) return;
  family_ = preferences_->themeFamily();
  // Set before the two lookups below, so that palette and fonts belong to the same version.
  dark_ = sundrelane::isDark(preferences_->appearance(), scheme_.dark());
  palette_ = ThemePalette::of(family_, dark_);
  fonts_ = ThemeFonts::of(family_, dark_);
  emit changed();
}

}  // namespace orvik
