/*
 * Looks up a theme's colours and fonts, and measures how far apart two colours are in brightness.
 * The palettes sit in one constant table indexed by family and darkness, while the fonts are
 * chosen by a switch. For a contrast, each colour becomes a luminance, summed from its three
 * channels after linearChannel has converted them.
 */
#include "Theme/ThemePalette.hpp"

#include <algorithm>
#include <cmath>

namespace sundrelane {

namespace {

// Rows: family in declaration order, light then dark. A control's edge is 3:1 or more on every ground of
// its version, so a field or a button can be found without its label.
constexpr ThemePalette kPalettes[5][2] = {
    {{0xF5F2EB, 0xEFEADF, 0xF2EEE5, 0xFBF9F4, 0xDDD6C8, 0x7F7A72, 0x2B2925,
      0x625E55, 0x2F4B3F, 0xF5F2EB, 0xE8E3D8, 0xE4DECF, 0x9F5819},
     {0x1F1D1B, 0x181614, 0x221F1D, 0x2B2825, 0x3A3631, 0x807B75, 0xEDE8DF,
      0x9D978D, 0x769681, 0x1F1D1B, 0x2F2B27, 0x353029, 0xE0A458}},
    {{0xFFFFFF, 0xF6F6F6, 0xFAFAFA, 0xFFFFFF, 0xE3E3E3, 0x848484, 0x111111,
      0x5E5E5E, 0x111111, 0xFFFFFF, 0xF0F0F0, 0xEBEBEB, 0xB4410C},
     {0x111111, 0x0A0A0A, 0x151515, 0x1B1B1B, 0x2C2C2C, 0x737373, 0xF2F2F2,
      0xA0A0A0, 0xF2F2F2, 0x111111, 0x202020, 0x272727, 0xF59E0B}},
    {{0xEFE6D8, 0xE6DAC6, 0xEBE1D0, 0xF6EFE3, 0xC9B79C, 0x7B6C5C, 0x2A1E1A,
      0x65524A, 0x6B1E2A, 0xF6EFE3, 0xE3D5C0, 0xDCCBB0, 0x8B3A0E},
     {0x121014, 0x0C0A0E, 0x17141A, 0x1F1A22, 0x3A2F3C, 0x7C7174, 0xE8DDD0,
      0xA39589, 0xCB6273, 0x121014, 0x251E28, 0x2E2532, 0xD08C4A}},
    {{0xF4F1FF, 0xEBE4FF, 0xF0ECFF, 0xFFFFFF, 0xD3C8F5, 0x7C729A, 0x1A1033,
      0x534A78, 0xB0126C, 0xFFFFFF, 0xE6DEFF, 0xDDD2FF, 0xA94E08},
     {0x0A0A18, 0x070712, 0x0E0E22, 0x141432, 0x2A2A5A, 0x686E90, 0xE6F7FF,
      0x93A3DC, 0xFF2BD6, 0x0A0A18, 0x16163A, 0x1E1E4A, 0xFFB000}},
    {{0xF4F7F1, 0xEAEFE5, 0xEFF3EB, 0xFAFCF8, 0xCCD8C4, 0x748372, 0x14261A,
      0x45604C, 0x1E6B2A, 0xF4F7F1, 0xE3EBDC, 0xDAE6D1, 0x8A5A00},
     {0x0B0E0B, 0x070907, 0x0E120E, 0x111611, 0x1F2A1F, 0x5B795B, 0xB8F5B8,
      0x74AE74, 0x39FF14, 0x0B0E0B, 0x142014, 0x1A2A1A, 0xFFB000}},
};

// Undoes the sRGB encoding of one channel, 0 to 255 in and 0 to 1 out. Near black the curve is a
// straight line: byte 10 (0.0392) still takes it, byte 11 (0.0431) takes the power.
double linearChannel(std::uint32_t byte) noexcept {
  const double c = static_cast<double>(byte) / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(std::uint32_t colour) noexcept {
  // The weights add up to 1, so white gives 1 and black 0. The mask after the red shift drops the
  // top byte.
  return 0.2126 * linearChannel((colour >> 16) & 0xFF) + 0.7152 * linearChannel((colour >> 8) & 0xFF) +
         0.0722 * linearChannel(colour & 0xFF);
}

}  // namespace

StatusColours StatusColours::of(bool dark) noexcept {
  if (dark) return {0x30D158, 0xFF9F0A, 0xFF655C, 0x379BFF};
  return {0x1A642C, 0xA42B00, 0xB30012, 0x0055B1};
}

ThemePalette ThemePalette::of(ThemeFamily family, bool dark) noexcept {
  // The enumerator's value is the row, so gothic (2) in dark reads kPalettes[2][1]. A new or moved
  // family needs its row at the same position, as the index is not checked.
  return kPalettes[static_cast<int>(family)][dark ? 1 : 0];
}

double ThemePalette::contrast(std::uint32_t a, std::uint32_t b) noexcept {
  const double la = luminance(a);
  const double lb = luminance(b);
  // Putting the lighter colour on top makes the order of the arguments irrelevant. The 0.05 keeps
  // the divisor above zero for black: white on black is 1.05 / 0.05 = 21.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

ThemeFonts ThemeFonts::of(ThemeFamily family, bool dark) noexcept {
  using enum Design;
  using enum Weight;
  // The values go by position: reading design, title design, title weight, interface design.
  // `black` is a weight here.
  switch (family) {
    case ThemeFamily::standard: return {dark ? sansSerif : serif, serif, semibold, sansSerif};
    case ThemeFamily::minimalist: return {sansSerif, sansSerif, medium, sansSerif};
    case ThemeFamily::gothic: return {serif, serif, black, sansSerif};
    case ThemeFamily::cyberpunk: return {sansSerif, monospaced, bold, sansSerif};
    case ThemeFamily::terminal: return {monospaced, monospaced, regular, monospaced};
  }
  return {};
}

}  // namespace sundrelane
