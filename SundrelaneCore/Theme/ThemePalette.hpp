#pragma once

#include <cstdint>

#include "Theme/ThemeFamily.hpp"

namespace sundrelane {

// The thirteen colours of one family's light or dark version, each an opaque 0xRRGGBB (top byte zero).
struct ThemePalette {
  std::uint32_t background = 0;     // ground of pages and sheets
  std::uint32_t sidebar = 0;        // ground of the sidebar
  std::uint32_t panel = 0;          // ground of panels
  std::uint32_t card = 0;           // ground of cards
  std::uint32_t hairline = 0;       // separator lines and the outlines of cards
  std::uint32_t edge = 0;           // the outline of a control (a field, a button) that shows where it is
  std::uint32_t text = 0;
  std::uint32_t secondaryText = 0;  // secondary text and icons
  std::uint32_t accent = 0;         // highlights and focus
  std::uint32_t accentText = 0;     // text on an accent ground
  std::uint32_t userBubble = 0;     // ground of the user's own messages
  std::uint32_t selection = 0;      // ground of a selected row
  std::uint32_t warning = 0;

  bool operator==(const ThemePalette&) const = default;

  // The palette of `family` in its dark or light version; every family has both.
  static ThemePalette of(ThemeFamily family, bool dark) noexcept;

  // The WCAG 2 contrast ratio of two colours, 1 (same luminance) to 21 (black on white); symmetric. The top
  // byte of either value is ignored.
  static double contrast(std::uint32_t a, std::uint32_t b) noexcept;
};

// The status colours shared by every family in its light or dark version: a good state, a caution, a fault,
// and a link blue. Each is legible as text on every family's grounds of that version.
struct StatusColours {
  std::uint32_t green = 0;
  std::uint32_t orange = 0;
  std::uint32_t red = 0;
  std::uint32_t blue = 0;

  bool operator==(const StatusColours&) const = default;

  static StatusColours of(bool dark) noexcept;
};

// How a family sets its text: the design of reading text, titles and the rest of the interface, and the
// weight of titles.
struct ThemeFonts {
  enum class Design { sansSerif, serif, monospaced };
  enum class Weight { regular, medium, semibold, bold, black };

  Design readingDesign = Design::sansSerif;
  Design titleDesign = Design::sansSerif;
  Weight titleWeight = Weight::regular;
  Design uiDesign = Design::sansSerif;

  bool operator==(const ThemeFonts&) const = default;

  // The fonts of `family`; only the standard family's reading design depends on `dark`.
  static ThemeFonts of(ThemeFamily family, bool dark) noexcept;
};

}  // namespace sundrelane
