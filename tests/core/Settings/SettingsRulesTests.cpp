/*
 * Checks the small rules behind the settings pages: text for the hide list and its history,
 * ratings and downloads of local models, and the wording for appearance, network, calendar and
 * notes. Most are plain functions tested with a table of inputs and results. The date tests are
 * different: they change the ICU default locale and time zone, which the whole process shares, and
 * must put them back before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "Settings/AppearanceSettings.hpp"
#include "Settings/CalendarSettings.hpp"
#include "Settings/HideListEditor.hpp"
#include "Settings/ModelsSettings.hpp"
#include "Settings/NetworkSettings.hpp"
#include "Settings/NotesSettings.hpp"

namespace settings_rules_tests {

using namespace sundrelane;

// ---- Hide-list editor ----

TEST(HideListEditor, LinesDropEmptyLinesAndKeepEveryOtherLineAsTyped) {
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  // Lines are split at "\n" alone and only those of length zero are dropped. A line of spaces, a
  // repeated term and a trailing "\r" all stay as they are.
  const Case cases[] = {
      {"", {}},
      {"\n\n", {}},
      {"  Acme  ", {"  Acme  "}},
      {"Acme\n\nacme\n   \nAcme\n", {"Acme", "acme", "   ", "Acme"}},
      {"\nZed\r\nYork", {"Zed\r", "York"}},
  };
  for (const Case& c : cases) EXPECT_EQ(HideListEditor::lines(c.text), c.expected) << c.text;
  EXPECT_EQ(HideListEditor::joined({"  Acme  ", "Beta"}), "  Acme  \nBeta");
  // The round trip holds because no entry is empty: " " survives, whereas "" would be lost on the
  // way back.
  EXPECT_EQ(HideListEditor::lines(HideListEditor::joined({"a", " ", "b"})), (std::vector<std::string>{"a", " ", "b"}));
}

TEST(HideListEditor, HistoryLineNamesKindsAndChecksInRawNameOrder) {
  LedgerEntry entry;
  entry.recipients = {"OpenRouter", "the AI company whose model you chose"};
  entry.action = LedgerEntry::Action::sentHidden;
  // Given out of order on purpose. The line must follow the raw names, creditCard, email,
  // futureKind, personName, and not the words shown for them. A kind or check without a known
  // wording, such as futureKind or newCheck, appears under its raw name.
  entry.countsByKind = {{"personName", 2}, {"email", 1}, {"creditCard", 3}, {"futureKind", 4}};
  entry.countsByCheck = {{"patterns", 4}, {"nameFinder", 2}, {"newCheck", 1}};
  EXPECT_EQ(HideListEditor::historyLine(entry, "Dec 14, 2026, 4:05 AM"),
            "Dec 14, 2026, 4:05 AM · OpenRouter → the AI company whose model you chose · sent with items hidden · "
            "found: 3 credit card number, 1 email address, 4 futureKind, 2 person's name "
            "(by name finder, newCheck, pattern check)");
}

TEST(HideListEditor, HistoryLineOfAnEntryWithoutCountsSaysNothingFoundByNoCheck) {
  struct Case {
    LedgerEntry::Action action;
    std::string expected;
  };
  // Neither entry has counts, so "nothing" stands for the kinds and a dash for the checks. With a
  // single recipient there is no arrow.
  for (const Case& c : {Case{LedgerEntry::Action::sentAsWritten, "t · Anthropic · sent as written · found: nothing (by —)"},
                        Case{LedgerEntry::Action::cancelled, "t · Anthropic · canceled · found: nothing (by —)"}}) {
    LedgerEntry entry;
    entry.recipients = {"Anthropic"};
    entry.action = c.action;
    EXPECT_EQ(HideListEditor::historyLine(entry, "t"), c.expected);
  }
  LedgerEntry both;
  both.recipients = {"OpenAI"};
  both.action = LedgerEntry::Action::sentHidden;
  both.countsByKind = {{"listedTerm", 1}, {"streetAddress", 1}};
  // Here too the raw names set the order: addressFinder comes before hideList, so "address finder"
  // is shown first.
  both.countsByCheck = {{"hideList", 1}, {"addressFinder", 1}};
  EXPECT_EQ(HideListEditor::historyLine(both, "t"),
            "t · OpenAI · sent with items hidden · found: 1 a term on your hide list, 1 street address "
            "(by address finder, your hide list)");
}

TEST(HideListEditor, AbbreviatedDateTimeFollowsTheDefaultLocaleAndZone) {
  UErrorCode status = U_ZERO_ERROR;
  // The current defaults are saved first, because the lines below replace them for the whole
  // process and other tests in it would otherwise run with them.
  const icu::Locale locale = icu::Locale::getDefault();
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  icu::Locale::setDefault(icu::Locale::getUS(), status);
  // adoptDefault takes ownership of the new zone. The later setDefault copies the zone it is
  // given, so the saved one still belongs to its unique_ptr.
  icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
  const auto text = HideListEditor::abbreviatedDateTime(*parseISO8601("2026-12-14T16:05:30Z"));
  icu::Locale::setDefault(locale, status);
  icu::TimeZone::setDefault(*zone);
  // 16:05 in UTC is 4:05 PM. The text is checked in parts because the characters between date,
  // time and PM depend on the ICU locale data.
  EXPECT_EQ(text.substr(0, 12), "Dec 14, 2026");
  EXPECT_NE(text.find("4:05"), std::string::npos) << text;
  EXPECT_NE(text.find("PM"), std::string::npos) << text;
}

// The formatter is kept between calls: each change of the default locale or time zone must still show,
// as a formatter made afresh for the call shows it.
TEST(HideListEditor, AbbreviatedDateTimeFollowsEachChangeOfTheDefaults) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::getDefault();
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
  const Date date = *parseISO8601("2026-12-14T16:05:30Z");
  // Builds a new formatter on every call, with a medium date and a short time, so it always
  // reflects the defaults in force at that moment. ICU takes the date as milliseconds since the
  // epoch.
  const auto fresh = [&] {
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    icu::UnicodeString text;
    format->format(static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count()), text);
    std::string out;
    return text.toUTF8String(out);
  };
  // The repeated first pair tests a call with nothing changed. After it come a change of locale
  // alone, of zone alone and of both together, and the last pair returns to the first, so a
  // formatter kept from an earlier setting would show.
  const std::pair<const char*, const char*> defaults[] = {
      {"en_US", "UTC"}, {"en_US", "UTC"}, {"de_DE", "UTC"}, {"de_DE", "Asia/Tokyo"},
      {"en_US", "Asia/Tokyo"}, {"fr_FR", "America/New_York"}, {"en_US", "UTC"},
  };
  for (const auto& [localeName, zoneName] : defaults) {
    icu::Locale::setDefault(icu::Locale(localeName), status);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zoneName));
    EXPECT_EQ(HideListEditor::abbreviatedDateTime(date), fresh()) << localeName << " " << zoneName;
  }
  // Put back after the loop; the checks inside use EXPECT, so a failed one does not skip these two
  // lines.
  icu::Locale::setDefault(locale, status);
  icu::TimeZone::setDefault(*zone);
}

// ---- Local models ----

TEST(ModelsSettings, StarsFillWholeAndHalfPositions) {
  using Stars = std::array<std::string_view, 5>;
  const std::string_view F = "star.fill", H = "star.leadinghalf.filled", E = "star";
  struct Case {
    double value;
    Stars expected;
  };
  // A half star needs the full half: 3.5 gives three whole and one half, 3.4 only three whole. A
  // value above five, such as 7, fills all five and no more.
  const Case cases[] = {
      {3.5, {F, F, F, H, E}}, {3.4, {F, F, F, E, E}}, {0, {E, E, E, E, E}},
      {5, {F, F, F, F, F}},   {7, {F, F, F, F, F}},   {0.5, {H, E, E, E, E}},
  };
  for (const Case& c : cases) EXPECT_EQ(ModelsSettings::stars(c.value), c.expected) << c.value;
}

// 17.49 stays below the half and gives 17, while exactly 17.5 goes up to 18.
TEST(ModelsSettings, WholeGigabytesRoundHalvesAwayFromZero) {
  EXPECT_EQ(ModelsSettings::wholeGB(17.49), 17);
  EXPECT_EQ(ModelsSettings::wholeGB(17.5), 18);
  EXPECT_EQ(ModelsSettings::wholeGB(0), 0);
}

TEST(ModelsSettings, ASuggestionIsInstalledUnderItsNameOrWithATag) {
  // A name without a tag matches only if a colon follows it directly, so "qwen3" is found in
  // "qwen3:latest". "llama3.2" is not found in "llama3.2-vision:11b", nor "gemma3" in
  // "gemma3n:e4b", although both begin the same way. A name with a tag needs the same tag.
  const std::vector<std::string> installed = {"qwen3:latest", "gemma3:4b", "llama3.2-vision:11b"};
  EXPECT_TRUE(ModelsSettings::isInstalled("qwen3", installed));
  EXPECT_TRUE(ModelsSettings::isInstalled("gemma3:4b", installed));
  EXPECT_FALSE(ModelsSettings::isInstalled("gemma3", std::vector<std::string>{"gemma3n:e4b"}));
  EXPECT_FALSE(ModelsSettings::isInstalled("llama3.2", installed));
  EXPECT_FALSE(ModelsSettings::isInstalled("gemma3:4b", {}));
}

// A tight fit is still allowed; only a model too big for the computer or without room on the disk
// is held back.
TEST(ModelsSettings, OnlyModelsThatFitMayBeDownloaded) {
  EXPECT_TRUE(ModelsSettings::isAllowed(ModelFit::comfortable));
  EXPECT_TRUE(ModelsSettings::isAllowed(ModelFit::tight));
  EXPECT_FALSE(ModelsSettings::isAllowed(ModelFit::tooBig));
  EXPECT_FALSE(ModelsSettings::isAllowed(ModelFit::noRoomOnDisk));
}

// ---- Appearance, network and calendar ----

TEST(AppearanceSettings, ReadingSizeShowsWholePointsWithTheFractionDropped) {
  struct Case {
    double points;
    std::string shown;
  };
  // The fraction is dropped and not rounded, so 21.99 shows 21. Values that do not convert to a
  // whole number have fixed results: 1e300 shows 1000000 and NaN shows 16. A small size such as 9
  // is shown as it is.
  const Case cases[] = {{16, "16 pt"}, {14, "14 pt"}, {22, "22 pt"},   {16.9, "16 pt"},
                        {21.99, "21 pt"}, {9, "9 pt"}, {1e300, "1000000 pt"}, {std::nan(""), "16 pt"}};
  for (const Case& c : cases) EXPECT_EQ(AppearanceSettings::readingSizeText(c.points), c.shown) << c.points;
}

TEST(AppearanceSettings, TheResetTipNamesTheDefaultOrder) {
  EXPECT_EQ(AppearanceSettings::defaultOrderText(), "Search, Orvik AI, Friends, Browser, RSS Reader, Mail, Notes, Library");
}

TEST(NetworkSettings, OnlyAConnectedVPNLetsTrafficThrough) {
  struct Case {
    VPNStatus status;
    bool allowed;
    std::string_view text;
  };
  // An unknown status is treated like no VPN, with the same sentence, so traffic is allowed only
  // on a positive report.
  const Case cases[] = {
      {VPNStatus::connected, true, "A VPN is connected, so Orvik\u2019s internet use is allowed."},
      {VPNStatus::notConnected, false, "No VPN is reported, so Orvik is offline for cloud models, feeds and the browser."},
      {VPNStatus::unknown, false, "No VPN is reported, so Orvik is offline for cloud models, feeds and the browser."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NetworkSettings::killSwitchStatus(c.status), (NetworkSettings::KillSwitchStatus{c.allowed, c.text}))
        << rawValue(c.status);
}

TEST(CalendarSettings, EachStoredWeekStartHasItsChoiceAndOtherValuesNone) {
  ASSERT_EQ(CalendarSettings::weekStartChoices.size(), 3u);
  EXPECT_EQ(CalendarSettings::weekStartChoices[0].label, "The computer\u2019s setting");
  // Pairs a stored value with the position of its choice. Only 0, 1 and 2 have one; 3 and -1 give
  // nullopt instead of falling back to some choice.
  const std::pair<std::int64_t, std::optional<std::size_t>> cases[] = {
      {0, 0}, {1, 1}, {2, 2}, {3, std::nullopt}, {-1, std::nullopt}};
  for (const auto& [stored, index] : cases) EXPECT_EQ(CalendarSettings::weekStartIndex(stored), index) << stored;
}

// ---- Notes ----

TEST(NotesSettings, TheFolderIsNamedByItsOwnNameNeverItsPath) {
  struct Case {
    std::optional<std::filesystem::path> folder;
    std::string name;
  };
  // A trailing slash or a "." in the path must not change the name or leave it empty. The root has
  // no name of its own, so "/" is shown for it.
  const Case cases[] = {
      {std::nullopt, "None chosen"},
      {"/home/user/Documents/Notes", "Notes"},
      {"/home/user/Documents/Notes/", "Notes"},
      {"/home/user/Documents/./Notes", "Notes"},
      {"/home/user/Notes und Ideen", "Notes und Ideen"},
      {"/", "/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NotesSettings::folderName(c.folder), c.name) << (c.folder ? c.folder->string() : "none");
  // The flag says whether a folder is already chosen, which turns the button from choosing to
  // changing.
  EXPECT_EQ(NotesSettings::folderButton(false), "Choose\u2026");
  EXPECT_EQ(NotesSettings::folderButton(true), "Change\u2026");
}

}  // namespace settings_rules_tests
