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

}  // namespace sundrelane
