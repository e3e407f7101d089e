#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "Platform/RawValues.hpp"

namespace sundrelane {

// The look families of the app, stored by raw value.
enum class ThemeFamily { standard, minimalist, gothic, cyberpunk, terminal };

// Light, dark or following the desktop, stored by raw value.
enum class AppearanceChoice { system, lightEditorial, darkMinimal };

template <>
struct RawValueTable<ThemeFamily> {
  static constexpr std::array<std::pair<ThemeFamily, std::string_view>, 5> cases{{
      {ThemeFamily::standard, "standard"},
      {ThemeFamily::minimalist, "minimalist"},
      {ThemeFamily::gothic, "gothic"},
      {ThemeFamily::cyberpunk, "cyberpunk"},
      {ThemeFamily::terminal, "terminal"},
  }};
};

template <>
struct RawValueTable<AppearanceChoice> {
  static constexpr std::array<std::pair<AppearanceChoice, std::string_view>, 3> cases{{
      {AppearanceChoice::system, "system"},
      {AppearanceChoice::lightEditorial, "lightEditorial"},
      {AppearanceChoice::darkMinimal, "darkMinimal"},
  }};
};

// The family's name in the settings pane.
constexpr std::string_view title(ThemeFamily family) noexcept {
  switch (family) {
    case ThemeFamily::standard: return "Default (Japanese paper)";
    case ThemeFamily::minimalist: return "Minimalist";
    case ThemeFamily::gothic: return "Gothic";
    case ThemeFamily::cyberpunk: return "Cyberpunk";
    case ThemeFamily::terminal: return "Terminal";
  }
  return {};
}

// The family's one-line description in the settings pane.
constexpr std::string_view summary(ThemeFamily family) noexcept {
  switch (family) {
    case ThemeFamily::standard: return "Warm paper, serif reading text, the mountain, sun and gold kintsugi line.";
    case ThemeFamily::minimalist: return "Plain black and white, a clean sans-serif, no artwork.";
    case ThemeFamily::gothic: return "Parchment and oxblood, a heavy serif, a crescent moon over spires.";
    case ThemeFamily::cyberpunk: return "Neon on midnight, monospaced titles, a glowing perspective grid.";
    case ThemeFamily::terminal: return "Green on black, everything monospaced, faint scan lines.";
  }
  return {};
}

// Whether the look is dark: the desktop's scheme decides for `system`.
constexpr bool isDark(AppearanceChoice choice, bool systemIsDark) noexcept {
  switch (choice) {
    case AppearanceChoice::system: return systemIsDark;
    case AppearanceChoice::lightEditorial: return false;
    case AppearanceChoice::darkMinimal: return true;
  }
  return systemIsDark;
}

}  // namespace sundrelane
