/*
 * Checks how voices are named, renamed and recognised as installed, using one fixed listing of
 * three voices. The user's own names live in a separate map keyed by voice, which the naming
 * functions read and withLabel() returns in changed form. The tests refer to the listing by
 * position, so its order matters: the two espeak-ng voices come first and the Festival voice last.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Settings/VoiceSettings.hpp"

namespace voice_settings_tests {

using namespace sundrelane;
using namespace sundrelane::VoiceSettings;

namespace {

// A listing as the speech service gives it with espeak-ng and, once its packages are installed, Festival.
const std::vector<Voice> kListed{
    {"en-gb", "en-gb", "en-gb \u00B7 British English, Standard"},
    {"en-us", "en-us", "en-us \u00B7 US English, Standard"},
    {"kal_diphone", "kal_diphone", "kal_diphone \u00B7 en, Standard"},
};

}  // namespace

TEST(VoiceSettings, ThePickerNamesVoicesByTheUsersNameThenTheirOwn) {
  const Labels labels{{"en-gb", "Anna"}};
  EXPECT_EQ(displayName(kListed[0], labels), "Anna (en-gb)");
  EXPECT_EQ(displayName(kListed[1], labels), "en-us \u00B7 US English, Standard");
  EXPECT_EQ(bestRow(kListed, labels), "Best on this computer (Anna (en-gb))");
  EXPECT_EQ(bestRow(kListed, {}), "Best on this computer (en-gb \u00B7 British English, Standard)");
  EXPECT_EQ(bestRow({}, labels), "Best on this computer");
}

TEST(VoiceSettings, TheNameFieldNamesTheChosenVoiceElseTheFirst) {
  const struct {
    std::optional<std::string> spoken;
    const Voice* named;
  } cases[] = {{"en-us", &kListed[1]}, {std::nullopt, &kListed[0]}, {"gone", &kListed[0]}};
  // Compares addresses, not contents: the result has to point into the list passed in. A stored
  // choice that is no longer listed, such as "gone", falls back to the first voice just as no
  // choice does.
  for (const auto& c : cases) EXPECT_EQ(namedVoice(kListed, c.spoken), c.named) << c.spoken.value_or("none");
  EXPECT_EQ(namedVoice({}, "en-us"), nullptr);
}

TEST(VoiceSettings, ANameIsTrimmedAndAnEmptyOneRemovesTheEntry) {
  const struct {
    const char* typed;
    std::optional<std::string> kept;
  } cases[] = {{"Anna", "Anna"}, {" \tAnna B \t", "Anna B"}, {"", std::nullopt}, {" \t ", std::nullopt}};
  for (const auto& c : cases) {
    const Labels labels = withLabel({{"en-gb", "Old"}, {"en-us", "Other"}}, c.typed, "en-gb");
    // at() throws for a missing key, so contains() is asked first and a removed entry compares as
    // nullopt.
    EXPECT_EQ(labels.contains("en-gb") ? std::optional(labels.at("en-gb")) : std::nullopt, c.kept) << c.typed;
    EXPECT_EQ(labels.at("en-us"), "Other");
  }
}

// Only a voice listed by exactly its package's voice name counts; espeak-ng's own voices are never better.
TEST(VoiceSettings, AVoiceWorthInstallingCountsOnlyOnceTheServiceListsIt) {
  ASSERT_FALSE(worthDownloading().empty());
  std::vector<bool> installed;
  for (const Suggestion& s : worthDownloading()) installed.push_back(isInstalled(s, kListed));
  // Three suggestions in a fixed order; the listing holds only the voice of the second,
  // kal_diphone. Adding or reordering suggestions changes this vector.
  EXPECT_EQ(installed, (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(hasBetterThanStandard(kListed));
  const std::vector<Voice> espeakOnly(kListed.begin(), kListed.begin() + 2);
  EXPECT_FALSE(hasBetterThanStandard(espeakOnly));
  // The same name in capitals must not match.
  EXPECT_FALSE(hasBetterThanStandard(std::vector<Voice>{{"x", "KAL_DIPHONE", "x"}}));
}

}  // namespace voice_settings_tests
