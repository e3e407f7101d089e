/*
 * Checks the colours, fonts and light or dark choice of the theme families. The tests compare the
 * palettes that ThemePalette::of returns for a family and version with fixed tables, then measure
 * them with ThemePalette::contrast against legibility limits. The contrast formula has its own
 * tests, against known ratios and around the point where it changes branch, so a legibility
 * failure can be traced to either a colour or the formula. The tests share no state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "Platform/RawValues.hpp"
#include "Theme/ThemePalette.hpp"

namespace theme_palette_tests {

using namespace sundrelane;

namespace {

// Matching is exact: a capital letter, an empty string, a trailing space and an unknown word each
// give nullopt rather than a fallback family, so the caller has to choose its own default.
TEST(ThemeFamily, ReadsOnlyTheFiveLowerCaseRawValues) {
  EXPECT_EQ(fromRawValue<ThemeFamily>("standard"), ThemeFamily::standard);
  EXPECT_EQ(fromRawValue<ThemeFamily>("minimalist"), ThemeFamily::minimalist);
  EXPECT_EQ(fromRawValue<ThemeFamily>("gothic"), ThemeFamily::gothic);
  EXPECT_EQ(fromRawValue<ThemeFamily>("cyberpunk"), ThemeFamily::cyberpunk);
  EXPECT_EQ(fromRawValue<ThemeFamily>("terminal"), ThemeFamily::terminal);
  for (const char* text : {"Standard", "", "terminal ", "dark"})
    EXPECT_EQ(fromRawValue<ThemeFamily>(text), std::nullopt) << text;
}

TEST(ThemeFamily, ListsItsFamiliesInSettingsOrderWithTheirTitles) {
  const auto all = allCases<ThemeFamily>();
  // ASSERT rather than EXPECT, because all[4] below would read past the end of a shorter list.
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(title(all[0]), "Default (Japanese paper)");
  EXPECT_EQ(title(all[4]), "Terminal");
  EXPECT_EQ(summary(ThemeFamily::minimalist), "Plain black and white, a clean sans-serif, no artwork.");
}

// One expected row for a family in one version. It carries seven of the palette's thirteen
// colours, as 0xRRGGBB; the whole set is compared only for dark gothic, at the end of the test.
struct PaletteCase {
  ThemeFamily family;
  bool dark;
  std::uint32_t background, sidebar, text, secondaryText, accent, accentText, warning;
};

TEST(ThemePalette, HoldsTheColourTable) {
  const PaletteCase cases[] = {
      {ThemeFamily::standard, false, 0xF5F2EB, 0xEFEADF, 0x2B2925, 0x625E55, 0x2F4B3F, 0xF5F2EB, 0x9F5819},
      {ThemeFamily::standard, true, 0x1F1D1B, 0x181614, 0xEDE8DF, 0x9D978D, 0x769681, 0x1F1D1B, 0xE0A458},
      {ThemeFamily::minimalist, false, 0xFFFFFF, 0xF6F6F6, 0x111111, 0x5E5E5E, 0x111111, 0xFFFFFF, 0xB4410C},
      {ThemeFamily::minimalist, true, 0x111111, 0x0A0A0A, 0xF2F2F2, 0xA0A0A0, 0xF2F2F2, 0x111111, 0xF59E0B},
      {ThemeFamily::gothic, false, 0xEFE6D8, 0xE6DAC6, 0x2A1E1A, 0x65524A, 0x6B1E2A, 0xF6EFE3, 0x8B3A0E},
      {ThemeFamily::gothic, true, 0x121014, 0x0C0A0E, 0xE8DDD0, 0xA39589, 0xCB6273, 0x121014, 0xD08C4A},
      {ThemeFamily::cyberpunk, false, 0xF4F1FF, 0xEBE4FF, 0x1A1033, 0x534A78, 0xB0126C, 0xFFFFFF, 0xA94E08},
      {ThemeFamily::cyberpunk, true, 0x0A0A18, 0x070712, 0xE6F7FF, 0x93A3DC, 0xFF2BD6, 0x0A0A18, 0xFFB000},
      {ThemeFamily::terminal, false, 0xF4F7F1, 0xEAEFE5, 0x14261A, 0x45604C, 0x1E6B2A, 0xF4F7F1, 0x8A5A00},
      {ThemeFamily::terminal, true, 0x0B0E0B, 0x070907, 0xB8F5B8, 0x74AE74, 0x39FF14, 0x0B0E0B, 0xFFB000},
  };
  for (const auto& c : cases) {
    const ThemePalette p = ThemePalette::of(c.family, c.dark);
    // Ten rows share the same seven expectations, so this trace is what names the failing version,
    // for example "gothic dark".
    SCOPED_TRACE(std::string(rawValue(c.family)) + (c.dark ? " dark" : " light"));
    EXPECT_EQ(p.background, c.background);
    EXPECT_EQ(p.sidebar, c.sidebar);
    EXPECT_EQ(p.text, c.text);
    EXPECT_EQ(p.secondaryText, c.secondaryText);
    EXPECT_EQ(p.accent, c.accent);
    EXPECT_EQ(p.accentText, c.accentText);
    EXPECT_EQ(p.warning, c.warning);
  }
  // The middle fields, in declaration order, for one version.
  const ThemePalette gothicDark = ThemePalette::of(ThemeFamily::gothic, true);
  // The literal fills the members by position, so reordering the declaration of ThemePalette
  // changes what it means.
  EXPECT_EQ(gothicDark, (ThemePalette{0x121014, 0x0C0A0E, 0x17141A, 0x1F1A22, 0x3A2F3C, 0x7C7174, 0xE8DDD0,
                                      0xA39589, 0xCB6273, 0x121014, 0x251E28, 0x2E2532, 0xD08C4A}));
}

TEST(ThemePalette, EveryVersionIsOpaqueAndDistinct) {
  for (ThemeFamily family : allCases<ThemeFamily>()) {
    const ThemePalette light = ThemePalette::of(family, false);
    const ThemePalette dark = ThemePalette::of(family, true);
    EXPECT_NE(light, dark);
    // contrast() drops the top byte, so a stray value there would pass the legibility tests
    // unnoticed. This samples two fields of each version, not the whole palette.
    for (std::uint32_t colour : {light.background, light.warning, dark.card, dark.selection})
      EXPECT_EQ(colour >> 24, 0u);
  }
}

// Every family, light and dark: text that can be read (4.5:1) on each ground it is drawn on, and focus rings,
// selection marks in the accent and the edges of fields and buttons that can be seen (3:1) on the grounds
// around them.
TEST(ThemePalette, EveryVersionKeepsItsTextLegibleAndItsFocusVisible) {
  // Member pointers name a field without needing a palette, so the list of pairs is built once and
  // applied to all ten versions.
  struct Pair {
    const char* what;
    std::uint32_t ThemePalette::*foreground;
    std::uint32_t ThemePalette::*ground;
    double least;
  };
  using P = ThemePalette;
  std::vector<Pair> pairs;
  // Order matters: the first four entries are the open grounds that first(4) picks out twice
  // below, for links and warnings and for the status colours. A new open ground has to go before
  // userBubble, and both counts have to grow with it.
  const std::pair<const char*, std::uint32_t P::*> grounds[] = {
      {"background", &P::background}, {"sidebar", &P::sidebar},       {"panel", &P::panel},
      {"card", &P::card},             {"userBubble", &P::userBubble}, {"selection", &P::selection}};
  for (const auto& [name, ground] : grounds) {
    pairs.push_back({"text", &P::text, ground, 4.5});
    pairs.push_back({"secondaryText", &P::secondaryText, ground, 4.5});
    pairs.push_back({"accent ring", &P::accent, ground, 3.0});
    pairs.push_back({"control edge", &P::edge, ground, 3.0});
  }
  // Links and warnings are text on the open grounds.
  for (const auto& [name, ground] : std::span(grounds).first(4)) {
    pairs.push_back({"accent link", &P::accent, ground, 4.5});
    pairs.push_back({"warning", &P::warning, ground, 4.5});
  }
  // Here the accent is itself the ground. Light minimalist, for example, puts 0xFFFFFF on
  // 0x111111, about 18.9:1. This makes 33 pairs: four on each of six grounds, two more on four of
  // them, and this one.
  pairs.push_back({"accentText", &P::accentText, &P::accent, 4.5});

  for (ThemeFamily family : allCases<ThemeFamily>())
    for (bool dark : {false, true}) {
      const ThemePalette palette = ThemePalette::of(family, dark);
      // Status colours depend on the version but not on the family, so one set has to reach 4.5:1
      // on the open grounds of all five families. Changing a single family's background can break
      // it.
      const StatusColours status = StatusColours::of(dark);
      for (const Pair& pair : pairs) {
        const double ratio = ThemePalette::contrast(palette.*pair.foreground, palette.*pair.ground);
        // EXPECT carries on after a failure, so one run lists all the pairs that fall short.
        EXPECT_GE(ratio, pair.least) << rawValue(family) << (dark ? " dark " : " light ") << pair.what << " on "
                                     << std::hex << (palette.*pair.ground);
      }
      for (const auto& [name, ground] : std::span(grounds).first(4))
        for (std::uint32_t colour : {status.green, status.orange, status.red, status.blue})
          EXPECT_GE(ThemePalette::contrast(colour, palette.*ground), 4.5)
              << rawValue(family) << (dark ? " dark " : " light ") << std::hex << colour << " on " << name;
    }
}

// The expected ratios are rounded to two decimals, which the tolerance of 0.01 allows for. Greys
// have equal channels and cannot reveal a wrong channel weight; blue and red can, giving 1.05 /
// (0.0722 + 0.05) = 8.59 and 1.05 / (0.2126 + 0.05) = 4.00.
TEST(ThemePalette, ContrastFollowsTheWcagExamples) {
  struct Pair {
    std::uint32_t a, b;
    double ratio;
  };
  // Published pairs: black on white, and the greys at the AA (4.5:1) and AAA (7:1) borders on white.
  const Pair pairs[] = {
      {0x000000, 0xFFFFFF, 21.0}, {0x767676, 0xFFFFFF, 4.54}, {0x777777, 0xFFFFFF, 4.48},
      {0x595959, 0xFFFFFF, 7.0},  {0x0000FF, 0xFFFFFF, 8.59}, {0xFF0000, 0xFFFFFF, 4.0},
  };
  for (const auto& p : pairs) {
    EXPECT_NEAR(ThemePalette::contrast(p.a, p.b), p.ratio, 0.01) << std::hex << p.a;
    // The lighter colour has to end up on top of the fraction whichever argument holds it;
    // otherwise swapping them would give the reciprocal.
    EXPECT_DOUBLE_EQ(ThemePalette::contrast(p.a, p.b), ThemePalette::contrast(p.b, p.a));
  }
  // The ends of the scale: (1 + 0.05) / (0 + 0.05) = 21 for white and black, and 1 for a colour on
  // itself.
  EXPECT_DOUBLE_EQ(ThemePalette::contrast(0x000000, 0xFFFFFF), 21.0);
  for (std::uint32_t x : {0x000000u, 0x2F4B3Fu, 0xFFFFFFu}) EXPECT_DOUBLE_EQ(ThemePalette::contrast(x, x), 1.0);
}

TEST(ThemePalette, ContrastIgnoresTheTopByte) {
  EXPECT_DOUBLE_EQ(ThemePalette::contrast(0xFF2F4B3F, 0x12F5F2EB), ThemePalette::contrast(0x2F4B3F, 0xF5F2EB));
}

// A grey's luminance is just its linearised byte, so its ratio over black tests one branch at a
// time. At byte 11 the two branches differ by only about 0.00015 in the ratio, which is why the
// tolerance has to be this tight.
TEST(ThemePalette, ContrastTakesTheLinearBranchUpToByteTen) {
  // Byte 10 is 0.0392... (at or below the threshold) and byte 11 is above it.
  const double ten = 10.0 / 255.0 / 12.92;
  EXPECT_NEAR(ThemePalette::contrast(0x0A0A0A, 0x000000), (ten + 0.05) / 0.05, 1e-12);
  const double eleven = std::pow((11.0 / 255.0 + 0.055) / 1.055, 2.4);
  EXPECT_NEAR(ThemePalette::contrast(0x0B0B0B, 0x000000), (eleven + 0.05) / 0.05, 1e-12);
}

// Going from light to dark changes only the first design of the standard family. Terminal is
// compared as a whole; gothic, cyberpunk and minimalist are each held to one field that must be
// the same in both versions.
TEST(ThemeFonts, FollowTheFamilyAndOnlyStandardDependsOnTheVersion) {
  using D = ThemeFonts::Design;
  using W = ThemeFonts::Weight;
  EXPECT_EQ(ThemeFonts::of(ThemeFamily::standard, false), (ThemeFonts{D::serif, D::serif, W::semibold, D::sansSerif}));
  EXPECT_EQ(ThemeFonts::of(ThemeFamily::standard, true),
            (ThemeFonts{D::sansSerif, D::serif, W::semibold, D::sansSerif}));
  for (bool dark : {false, true}) {
    EXPECT_EQ(ThemeFonts::of(ThemeFamily::terminal, dark),
              (ThemeFonts{D::monospaced, D::monospaced, W::regular, D::monospaced}));
    EXPECT_EQ(ThemeFonts::of(ThemeFamily::gothic, dark).titleWeight, W::black);
    EXPECT_EQ(ThemeFonts::of(ThemeFamily::cyberpunk, dark).titleDesign, D::monospaced);
    EXPECT_EQ(ThemeFonts::of(ThemeFamily::minimalist, dark).titleWeight, W::medium);
  }
}

// The two fixed choices run with both desktop values to show that the desktop setting does not
// leak into them.
TEST(AppearanceChoice, DecidesDarkWithTheDesktopOnlyForSystem) {
  for (bool desktopDark : {false, true}) {
    EXPECT_EQ(isDark(AppearanceChoice::system, desktopDark), desktopDark);
    EXPECT_FALSE(isDark(AppearanceChoice::lightEditorial, desktopDark));
    EXPECT_TRUE(isDark(AppearanceChoice::darkMinimal, desktopDark));
  }
  EXPECT_EQ(fromRawValue<AppearanceChoice>("System"), std::nullopt);
}

}  // namespace

}  // namespace theme_palette_tests
