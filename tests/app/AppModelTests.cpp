/*
 * Checks that an AppModel restores its settings from a JSON file, writes defaults and corrections
 * back, and signals or reports changes as its setters are called. The tests go through a fixture
 * that points a fresh model at a settings file in a temporary folder, so whatever a test puts in
 * that file has to be there before the model is made. Results are read from the live model, from
 * signal spies, or from the file through a second reader. The network gate is process-wide state,
 * so it is put back after each test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include "App/App.hpp"
#include "AppModel/AppModel.hpp"
#include "FakeTimers.hpp"
#include "Platform/Base64.hpp"
#include "Platform/NetworkGate.hpp"
#include "Records/SecretBox.hpp"
#include "support/FileText.hpp"
#include "support/TempDir.hpp"
#include "Help/HelpSheets.hpp"

namespace app_model_tests {

using namespace orvik;
using orvik::test::readText;
using orvik::test::writeText;
using namespace sundrelane;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Members are initialised in declaration order, so the folder has to stay above the settings path
// built from it. GoogleTest makes a new fixture object for each test, which gives each test its
// own folder and clock.
class AppModelTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  // Not const, because a test may point it somewhere else before calling makeModel, as the failed
  // write test does.
  fs::path settingsFile = dir / "settings.json";
  // Held by shared pointer because the fixture and the FakeTimers given to a model both refer to
  // the same clock.
  std::shared_ptr<test::FakeTimers::Clock> clock = std::make_shared<test::FakeTimers::Clock>();

  // Builds a model on whatever settingsFile names at the time of the call, so seeding or
  // redirecting the file must come first. Only the timers are replaced; the other members of
  // Services keep their default values. The caller owns the result, and an App made from it must
  // not outlive it.
  std::unique_ptr<AppModel> makeModel() {
    Services services;
    services.timers = std::make_unique<test::FakeTimers>(clock);
    return std::make_unique<AppModel>(std::make_shared<SettingsStore>(settingsFile), std::move(services));
  }

  // The gate is reached through shared() and outlives the model, so a kill switch left on by one
  // test would otherwise still block in the next one.
  void TearDown() override { NetworkGate::shared().configure(false, VPNStatus::unknown); }
};

// ---- Notification rules ----

TEST_F(AppModelTest, AnEqualValueIsStoredWithoutNotificationButTheSettingIsStillWritten) {
  auto model = makeModel();
  QSignalSpy spy(&model->preferences(), &Preferences::showSidebarChanged);
  // Puts a string where the setter writes a boolean, behind the back of the preferences object. If
  // the setter skipped the write for an equal value, this text would remain and the boolean read
  // below would not give true.
  model->defaults->write("showSidebar", "overwritten elsewhere");
  // With no settings file, showSidebar starts as true, so this assigns the value it already has.
  // The next call, with false, is the first real change and gives the single signal.
  model->preferences().setShowSidebar(true);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(model->defaults->readBoolObject("showSidebar"), true);
  model->preferences().setShowSidebar(false);
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(AppModelTest, RequestTokensNotifyOnEveryRaise) {
  auto model = makeModel();
  QSignalSpy spy(model.get(), &AppModel::composerFocusTokenChanged);
  // A token carries no state of its own: raising it is the message, so two raises in a row must
  // give two signals. The count starts at 0 and stands at 2 afterwards.
  model->raiseComposerFocusToken();
  model->raiseComposerFocusToken();
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(model->composerFocusToken(), 2);
}

TEST_F(AppModelTest, ValuesWithoutEqualityNotifyOnEveryAssignment) {
  auto model = makeModel();
  QSignalSpy store(model.get(), &AppModel::storeChanged);
  // The setter has no equality to test against, so even assigning null is announced. Listeners
  // therefore can't take storeChanged as proof that the value differs.
  model->setStore(nullptr);
  EXPECT_EQ(store.count(), 1);
}

TEST_F(AppModelTest, StartsFromTheDeclaredValuesOfTheFieldsThatAreNotStored) {
  auto model = makeModel();
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  EXPECT_EQ(model->contextTab(), ContextTab::context);
  EXPECT_TRUE(model->introPending());
  EXPECT_TRUE(model->dismissedTips().empty());
  // App works on the model by reference. Being declared after it, app is destroyed first, and that
  // order must be kept.
  App app(*model);
  EXPECT_EQ(app.friends().friendsBox().myHandle, "me");
  EXPECT_TRUE(app.friends().friendsBox().friends.empty());
  EXPECT_EQ(app.feeds().feedState().version, 1);
  EXPECT_FALSE(app.voice().wakeMuted());
  EXPECT_TRUE(app.calendar().todos().empty());
}

// ---- Settings: every key, as stored before start and as written back ----

struct SettingCase {
  // The same key may appear in several rows, one for each stored form. Rows don't depend on each
  // other, since the file and the model are made anew for each.
  const char* key;
  const char* stored;   // the entry before start, or nullptr for none
  const char* written;  // the entry after start, nullptr for none, "=" for the stored one untouched
  // May be empty when the written entry says enough. It runs before the file is read back, so
  // anything it triggers, such as the writes made when an App is built, counts towards the
  // expected result.
  std::function<void(AppModel&)> check;
};

// Recognised by comparing pointers, not text. A row must use this constant: a separately written
// "=" might have another address and would then be parsed as JSON, which fails.
constexpr const char* kUnchanged = "=";

// Wraps shortcut JSON the way the store keeps bytes: as Base64 text inside an entry of kind
// "bytes". For the input {} the value becomes "e30=".
std::string shortcutEntry(const char* json) {
  const std::string text(json);
  return R"({"kind":"bytes","value":")" + Base64::encode(Bytes(text.begin(), text.end())) + R"("})";
}

// Unusable entries meet one of three ends, depending on the setting. Most plain settings replace
// them with the default, so themeFamily "Gothic" becomes "standard" because names are
// case-sensitive. Others, such as appearance, sidebarWidth, panelWidth and hiddenTabs, use the
// default in memory but leave the entry in the file as it was. Shortcuts and spokenVoiceID have
// the entry removed. A new setting needs rows for a missing entry, a usable one and one of the
// wrong kind.
TEST_F(AppModelTest, ReadsEverySettingWithItsDefaultKindTestAndClamp) {
  // The modifiers value 6144 is 0x1800 in hexadecimal, the form used in the expected ShortcutKey.
  // Both shortcut strings must outlive the table, because its rows keep only the pointers from
  // c_str().
  const std::string goodShortcut = shortcutEntry(R"({"display":"Meta+Alt+Y","keyCode":16,"modifiers":6144})");
  // Here keyCode is the string "16" instead of a number. The bytes decode well enough, but the
  // shortcut inside is rejected as a whole: the setting reads as empty and its entry disappears
  // from the file.
  const std::string badShortcut = shortcutEntry(R"({"keyCode":"16","modifiers":6144,"display":"x"})");
  // Numbers are limited or cut: sidebarWidth 999 becomes 420 and 100 becomes 200, and historyLimit
  // 3.9 becomes 3. Tab lists lose unknown names and repeats, then get the missing tabs in default
  // order, so ["mail","nowhere","mail"] gives mail followed by the other seven. hiddenTabs is
  // cleaned in the same way but not filled up. One element of the wrong type rejects the whole
  // list or map: ["mail",3] gives the default order, and a models object containing a 4 reads as
  // empty. Rows whose check builds an App cover settings that are read only then.
  const std::vector<SettingCase> cases = {
      {"appearance", nullptr, nullptr, [](auto& m) { EXPECT_EQ(m.preferences().appearance(), AppearanceChoice::system); }},
      {"appearance", R"({"kind":"string","value":"darkMinimal"})", kUnchanged,
       [](auto& m) { EXPECT_EQ(m.preferences().appearance(), AppearanceChoice::darkMinimal); }},
      {"appearance", R"({"kind":"boolean","value":true})", kUnchanged,
       [](auto& m) { EXPECT_EQ(m.preferences().appearance(), AppearanceChoice::system); }},
      {"themeFamily", nullptr, R"({"kind":"string","value":"standard"})", {}},
      {"themeFamily", R"({"kind":"string","value":"gothic"})", kUnchanged,
       [](auto& m) { EXPECT_EQ(m.preferences().themeFamily(), ThemeFamily::gothic); }},
      {"themeFamily", R"({"kind":"string","value":"Gothic"})", R"({"kind":"string","value":"standard"})", {}},
      {"themeFamily", R"({"kind":"integer","value":2})", R"({"kind":"string","value":"standard"})", {}},
      {"openingPage", nullptr, R"({"kind":"string","value":"orvikAI"})", {}},
      {"openingPage", R"({"kind":"string","value":"knowledgeBase"})", kUnchanged,
       [](auto& m) { EXPECT_EQ(m.preferences().openingPage(), OpeningPage::knowledgeBase); }},
      {"showVPNIndicator", nullptr, R"({"kind":"boolean","value":false})", {}},
      {"showVPNIndicator", R"({"kind":"boolean","value":true})", kUnchanged,
       [](auto& m) { EXPECT_TRUE(m.preferences().showVPNIndicator()); }},
      {"showVPNIndicator", R"({"kind":"string","value":"yes"})", R"({"kind":"boolean","value":false})", {}},
      {"vpnKillSwitch", R"({"kind":"boolean","value":true})", kUnchanged,
       [](auto& m) { EXPECT_TRUE(m.preferences().vpnKillSwitch()); }},
      {"vpnServiceName", nullptr, R"({"kind":"string","value":""})", {}},
      {"vpnServiceName", R"({"kind":"string","value":"Work"})", kUnchanged, {}},
      {"vpnServiceName", R"({"kind":"integer","value":5})", R"({"kind":"string","value":""})", {}},
      {"calendarSide", R"({"kind":"string","value":"right"})", kUnchanged,
       [](auto& m) { EXPECT_EQ(m.preferences().calendarSide(), CalendarSide::right); }},
      {"calendarSide", R"({"kind":"string","value":"Right"})", R"({"kind":"string","value":"left"})", {}},
      {"sidebarWidth", nullptr, nullptr, [](auto& m) { EXPECT_EQ(m.preferences().sidebarWidth(), 252); }},
      {"sidebarWidth", R"({"kind":"real","value":999})", R"({"kind":"real","value":420.0})", {}},
      {"sidebarWidth", R"({"kind":"integer","value":100})", R"({"kind":"real","value":200.0})", {}},
      {"sidebarWidth", R"({"kind":"real","value":300.5})", kUnchanged, {}},
      {"sidebarWidth", R"({"kind":"string","value":"wide"})", kUnchanged,
       [](auto& m) { EXPECT_EQ(m.preferences().sidebarWidth(), 252); }},
      {"panelWidth", nullptr, nullptr, [](auto& m) { EXPECT_EQ(m.preferences().panelWidth(), 316); }},
      {"panelWidth", R"({"kind":"real","value":1000})", R"({"kind":"real","value":560.0})", {}},
      {"panelWidth", R"({"kind":"real","value":10})", R"({"kind":"real","value":260.0})", {}},
      {"showCalendar", nullptr, R"({"kind":"boolean","value":true})", {}},
      {"showCalendar", R"({"kind":"integer","value":0})", R"({"kind":"boolean","value":true})", {}},
      {"historyLimit", nullptr, R"({"kind":"integer","value":0})", {}},
      {"historyLimit", R"({"kind":"real","value":3.9})", R"({"kind":"integer","value":3})", {}},
      {"historyLimit", R"({"kind":"string","value":"5"})", R"({"kind":"integer","value":0})", {}},
      {"newChatsPrivate", nullptr, R"({"kind":"boolean","value":true})", {}},
      {"newChatsPrivate", R"({"kind":"boolean","value":false})", kUnchanged, {}},
      {"tabOrder", nullptr,
       R"({"kind":"array","value":["search","orvikAI","friends","browser","rss","mail","notes","library"]})", {}},
      {"tabOrder", R"({"kind":"array","value":["mail","nowhere","mail"]})",
       R"({"kind":"array","value":["mail","search","orvikAI","friends","browser","rss","notes","library"]})", {}},
      {"tabOrder", R"({"kind":"array","value":["mail",3]})",
       R"({"kind":"array","value":["search","orvikAI","friends","browser","rss","mail","notes","library"]})", {}},
      {"hiddenTabs", nullptr, nullptr, [](auto& m) { EXPECT_TRUE(m.preferences().hiddenTabs().empty()); }},
      {"hiddenTabs", R"({"kind":"array","value":["rss","nowhere","rss"]})", R"({"kind":"array","value":["rss"]})",
       {}},
      {"hiddenTabs", R"({"kind":"string","value":"rss"})", kUnchanged,
       [](auto& m) { EXPECT_TRUE(m.preferences().hiddenTabs().empty()); }},
      {"contextTabOrder", nullptr, R"({"kind":"array","value":["Context","To-do","Citations"]})", {}},
      {"contextTabOrder", R"({"kind":"array","value":["Citations","context"]})",
       R"({"kind":"array","value":["Citations","Context","To-do"]})", {}},
      {"defaultContextTab", R"({"kind":"string","value":"context"})", R"({"kind":"string","value":"Context"})", {}},
      {"defaultContextTab", R"({"kind":"string","value":"To-do"})", kUnchanged,
       [](auto& m) { EXPECT_EQ(m.preferences().defaultContextTab(), ContextTab::todo); }},
      {"showContextPanel", R"({"kind":"boolean","value":false})", kUnchanged, {}},
      {"showSidebar", R"({"kind":"array","value":[]})", R"({"kind":"boolean","value":true})", {}},
      {"readingSize", nullptr, R"({"kind":"real","value":16.0})", {}},
      {"readingSize", R"({"kind":"real","value":20.5})", kUnchanged, {}},
      {"readingSize", R"({"kind":"string","value":"big"})", R"({"kind":"real","value":16.0})", {}},
      {"globalShortcut", nullptr, nullptr, [](auto& m) { EXPECT_EQ(m.preferences().globalShortcut(), std::nullopt); }},
      {"globalShortcut", goodShortcut.c_str(), kUnchanged,
       [](auto& m) { EXPECT_EQ(m.preferences().globalShortcut(), (ShortcutKey{16, 0x1800, "Meta+Alt+Y"})); }},
      {"globalShortcut", badShortcut.c_str(), nullptr, [](auto& m) { EXPECT_EQ(m.preferences().globalShortcut(), std::nullopt); }},
      {"voiceShortcut", R"({"kind":"string","value":"x"})", nullptr, {}},
      {"globalShortcutAction", R"({"kind":"string","value":"dictate"})", kUnchanged, {}},
      {"globalShortcutAction", R"({"kind":"string","value":"wave"})", R"({"kind":"string","value":"front"})", {}},
      {"voiceSurface", R"({"kind":"string","value":"Window"})", R"({"kind":"string","value":"widget"})", {}},
      {"wakeAction", R"({"kind":"string","value":"dictation"})", kUnchanged, {}},
      {"wakeAction", R"({"kind":"string","value":"Dictation"})", R"({"kind":"string","value":"voice"})", {}},
      {"wakeWordEnabled", R"({"kind":"boolean","value":true})", kUnchanged, {}},
      {"appearance", R"({"kind":"string","value":"dark"})", kUnchanged,
       [](auto& m) { EXPECT_EQ(m.preferences().appearance(), AppearanceChoice::system); }},
      {"openingPage", R"({"kind":"boolean","value":true})", R"({"kind":"string","value":"orvikAI"})", {}},
      {"openingPage", R"({"kind":"string","value":"library"})", R"({"kind":"string","value":"orvikAI"})", {}},
      {"vpnKillSwitch", nullptr, R"({"kind":"boolean","value":false})", {}},
      {"vpnKillSwitch", R"({"kind":"string","value":"on"})", R"({"kind":"boolean","value":false})", {}},
      {"calendarSide", nullptr, R"({"kind":"string","value":"left"})", {}},
      {"calendarSide", R"({"kind":"integer","value":1})", R"({"kind":"string","value":"left"})", {}},
      {"panelWidth", R"({"kind":"string","value":"x"})", kUnchanged, [](auto& m) { EXPECT_EQ(m.preferences().panelWidth(), 316); }},
      {"panelWidth", R"({"kind":"real","value":400.0})", kUnchanged, [](auto& m) { EXPECT_EQ(m.preferences().panelWidth(), 400); }},
      {"showCalendar", R"({"kind":"boolean","value":false})", kUnchanged, [](auto& m) { EXPECT_FALSE(m.preferences().showCalendar()); }},
      {"newChatsPrivate", R"({"kind":"string","value":"false"})", R"({"kind":"boolean","value":true})", {}},
      {"contextTabOrder", R"({"kind":"string","value":"Citations"})",
       R"({"kind":"array","value":["Context","To-do","Citations"]})", {}},
      {"defaultContextTab", nullptr, R"({"kind":"string","value":"Context"})", {}},
      {"defaultContextTab", R"({"kind":"integer","value":1})", R"({"kind":"string","value":"Context"})", {}},
      {"showContextPanel", nullptr, R"({"kind":"boolean","value":true})", {}},
      {"showContextPanel", R"({"kind":"real","value":0.0})", R"({"kind":"boolean","value":true})", {}},
      {"showSidebar", nullptr, R"({"kind":"boolean","value":true})", {}},
      {"showSidebar", R"({"kind":"boolean","value":false})", kUnchanged, {}},
      {"globalShortcut", R"({"kind":"string","value":"Meta+Alt+Y"})", nullptr, {}},
      {"voiceShortcut", nullptr, nullptr, {}},
      {"voiceShortcut", goodShortcut.c_str(), kUnchanged, [](auto& m) { EXPECT_TRUE(m.preferences().voiceShortcut().has_value()); }},
      {"globalShortcutAction", nullptr, R"({"kind":"string","value":"front"})", {}},
      {"voiceSurface", nullptr, R"({"kind":"string","value":"widget"})", {}},
      {"wakeAction", R"({"kind":"string","value":"Dictation"})", R"({"kind":"string","value":"voice"})",
       [](auto& m) { EXPECT_EQ(m.preferences().wakeAction(), WakeAction::voice); }},
      {"wakeAction", R"({"kind":"string","value":"dictation"})", kUnchanged,
       [](auto& m) { EXPECT_EQ(m.preferences().wakeAction(), WakeAction::dictation); }},
      {"voiceSurface", R"({"kind":"string","value":"window"})", kUnchanged, {}},
      {"wakeWordEnabled", nullptr, R"({"kind":"boolean","value":false})", {}},
      {"wakeWordEnabled", R"({"kind":"string","value":"true"})", R"({"kind":"boolean","value":false})", {}},
      {"rssColumnOpen", nullptr, R"({"kind":"boolean","value":true})", [](auto& m) { EXPECT_TRUE(m.preferences().rssColumnOpen()); }},
      {"rssColumnOpen", R"({"kind":"boolean","value":false})", kUnchanged,
       [](auto& m) { EXPECT_FALSE(m.preferences().rssColumnOpen()); }},
      {"rssFeedsOpen", R"({"kind":"string","value":"no"})", R"({"kind":"boolean","value":true})", {}},
      {"rssFeedsOpen", R"({"kind":"boolean","value":false})", kUnchanged,
       [](auto& m) { EXPECT_FALSE(m.preferences().rssFeedsOpen()); }},
      {"showIntro", nullptr, R"({"kind":"boolean","value":true})", [](auto& m) { EXPECT_TRUE(m.preferences().showIntro()); }},
      {"showIntro", R"({"kind":"string","value":"no"})", R"({"kind":"boolean","value":true})", {}},
      {"showIntro", R"({"kind":"boolean","value":false})", kUnchanged,
       [](auto& m) { EXPECT_FALSE(m.preferences().showIntro()); }},
      {"introContent", nullptr, R"({"kind":"string","value":"quote"})", {}},
      {"introContent", R"({"kind":"string","value":"poem"})", R"({"kind":"string","value":"quote"})", {}},
      {"introContent", R"({"kind":"string","value":"Time"})", R"({"kind":"string","value":"quote"})", {}},
      {"introContent", R"({"kind":"string","value":"nothing"})", kUnchanged,
       [](auto& m) { EXPECT_EQ(m.preferences().introContent(), IntroContent::nothing); }},
      {"introContent", R"({"kind":"string","value":"summary"})", kUnchanged,
       [](auto& m) { EXPECT_EQ(m.preferences().introContent(), IntroContent::summary); }},
      {"calendarAgendaHidden", nullptr, R"({"kind":"boolean","value":false})", {}},
      {"calendarAgendaHidden", R"({"kind":"boolean","value":true})", kUnchanged, {}},
      {"weekStart", nullptr, R"({"kind":"integer","value":0})", {}},
      {"weekStart", R"({"kind":"array","value":[1]})", R"({"kind":"integer","value":0})", {}},
      {"weekStart", R"({"kind":"integer","value":2})", kUnchanged, [](auto& m) { EXPECT_EQ(m.preferences().weekStart(), 2); }},
      {"weekStart", R"({"kind":"integer","value":7})", kUnchanged, {}},
      {"calendarCollapsed", nullptr, R"({"kind":"boolean","value":false})", {}},
      {"calendarCollapsed", R"({"kind":"integer","value":1})", R"({"kind":"boolean","value":false})", {}},
      {"calendarCollapsed", R"({"kind":"boolean","value":true})", kUnchanged,
       [](auto& m) { EXPECT_TRUE(m.preferences().calendarCollapsed()); }},
      {"tourSeenVersion", nullptr, R"({"kind":"integer","value":0})",
       [](auto& m) { EXPECT_EQ(m.preferences().tourSeenVersion(), 0); }},
      {"tourSeenVersion", R"({"kind":"string","value":"2"})", R"({"kind":"integer","value":0})",
       [](auto& m) { EXPECT_EQ(m.preferences().tourSeenVersion(), 0); }},
      {"tourSeenVersion", R"({"kind":"integer","value":1})", kUnchanged,
       [](auto& m) { EXPECT_EQ(m.preferences().tourSeenVersion(), 1); }},
      // Keys that no setting reads yet (their screens are not built): kept as stored, never written.
      {"mailModel", R"({"kind":"string","value":"llama3"})", kUnchanged, {}},
      {"defaultNoteStorage", R"({"kind":"string","value":"PlainFile"})", kUnchanged, {}},
      {"feedSort", R"({"kind":"string","value":"TitleAZ"})", kUnchanged, {}},
      // Keys written only by their feature operations: read, never written back.
      {"provider", R"({"kind":"string","value":"anthropic"})", kUnchanged,
       [](auto& m) { EXPECT_EQ(App(m).models().providerKind(), ProviderKind::anthropic); }},
      {"provider", R"({"kind":"string","value":"Anthropic"})", kUnchanged,
       [](auto& m) { EXPECT_EQ(App(m).models().providerKind(), ProviderKind::ollama); }},
      {"models", R"({"kind":"object","value":{"ollama":"llama3"}})", kUnchanged,
       [](auto& m) { EXPECT_EQ(App(m).models().modelNames(), (std::map<std::string, std::string>{{"ollama", "llama3"}})); }},
      {"models", R"({"kind":"object","value":{"ollama":"llama3","openai":4}})", kUnchanged,
       [](auto& m) { EXPECT_TRUE(App(m).models().modelNames().empty()); }},
      {"modelLabels", R"({"kind":"string","value":"x"})", kUnchanged,
       [](auto& m) { EXPECT_TRUE(App(m).models().modelLabels().empty()); }},
      {"voiceLabels", R"({"kind":"object","value":{"v1":"Anna"}})", kUnchanged,
       [](auto& m) { EXPECT_EQ(App(m).voice().voiceLabels().at("v1"), "Anna"); }},
      // The voice's settings, read when the App makes the voice, and written back.
      {"spokenVoiceID", R"({"kind":"integer","value":1})", nullptr,
       [](auto& m) { EXPECT_EQ(App(m).voice().spokenVoiceID(), std::nullopt); }},
      {"spokenVoiceID", R"({"kind":"string","value":"German"})", kUnchanged,
       [](auto& m) { EXPECT_EQ(App(m).voice().spokenVoiceID(), "German"); }},
      {"spokenRate", nullptr, R"({"kind":"real","value":0.5})", [](auto& m) { EXPECT_EQ(App(m).voice().spokenRate(), 0.5); }},
      {"spokenRate", R"({"kind":"string","value":"fast"})", R"({"kind":"real","value":0.5})", [](auto& m) { App app(m); }},
      {"spokenRate", R"({"kind":"real","value":0.6})", kUnchanged, [](auto& m) { EXPECT_EQ(App(m).voice().spokenRate(), 0.6); }},
      // The setup checklist opens at launch until its "Done" or "Add a section" stored true.
      {"onboardingDone", nullptr, nullptr, [](auto& m) { EXPECT_TRUE(m.sheets().isUp(HelpSheets::onboarding)); }},
      {"onboardingDone", R"({"kind":"boolean","value":false})", kUnchanged,
       [](auto& m) { EXPECT_TRUE(m.sheets().isUp(HelpSheets::onboarding)); }},
      {"onboardingDone", R"({"kind":"string","value":"yes"})", kUnchanged,
       [](auto& m) { EXPECT_TRUE(m.sheets().isUp(HelpSheets::onboarding)); }},
      {"onboardingDone", R"({"kind":"boolean","value":true})", kUnchanged,
       [](auto& m) { EXPECT_FALSE(m.sheets().isUp(HelpSheets::onboarding)); }},
  };

  for (const auto& c : cases) {
    // Many rows share a key, so a failure message needs the stored text as well to show which row
    // it came from.
    SCOPED_TRACE(std::string(c.key) + " stored as " + (c.stored ? c.stored : "nothing"));
    // The fixture, and with it the folder, is set up once for the whole table, so the previous
    // row's file has to go first.
    fs::remove(settingsFile);
    // Seeded before, so the first-run shortcut does not mix into the shortcut rows.
    const std::string seeded = R"("shortcutsSeeded":{"kind":"boolean","value":true})";
    // For the historyLimit row with 3.9 the values object holds shortcutsSeeded followed by
    // "historyLimit":{"kind":"real","value":3.9}. With nothing stored, the comma and the key are
    // left out too, which keeps the JSON valid.
    writeText(settingsFile, std::string(R"({"version":1,"values":{)") + seeded +
                                (c.stored ? std::string(",\"") + c.key + R"(":)" + c.stored : std::string()) + "}}");
    auto model = makeModel();
    if (c.check) c.check(*model);
    // Read while the model is still alive, so the writes must have reached the disk by now and
    // can't wait for its destructor.
    const auto document = nlohmann::json::parse(readText(settingsFile));
    const auto& values = document.at("values");
    // Leaves null for rows that expect no entry, whether none was ever written or a bad one was
    // removed.
    const char* expected = c.written == kUnchanged ? c.stored : c.written;
    if (expected == nullptr) {
      EXPECT_FALSE(values.contains(c.key));
    } else {
      // A fatal check, because at() below would throw on a missing key. It ends the whole test, so
      // the rows after a failure here are not run.
      ASSERT_TRUE(values.contains(c.key));
      // Compares parsed values, so spacing and member order don't matter, and a number written as
      // 420 equals 420.0. The kind is compared as well, which is what tells an integer entry from
      // a real one.
      EXPECT_EQ(values.at(c.key), nlohmann::json::parse(expected));
    }
    // Some rows turn the kill switch on, and TearDown runs only after the last row, so the shared
    // gate is reset here for the next model.
    NetworkGate::shared().configure(false, VPNStatus::unknown);
  }
}

TEST_F(AppModelTest, WritesEachSettingUnderItsNameOnEveryAssignment) {
  auto model = makeModel();
  model->preferences().setSidebarWidth(999);  // no clamp on writing
  // A list given to the setter is stored exactly as it is. Missing tabs are filled in only when
  // settings are read at start, so the file holds just "notes" here.
  model->preferences().setTabOrder({SidebarTab::notes});
  model->preferences().setHiddenTabs({SidebarTab::rss});
  model->preferences().setGlobalShortcut(ShortcutKey{16, 0x1800, "Meta+Alt+Y"});
  // A second store on the same path shows what is on disk, not what the model's own store holds in
  // memory.
  SettingsStore reopened(settingsFile);
  EXPECT_EQ(reopened.readReal("sidebarWidth"), 999);
  EXPECT_EQ(reopened.readStringArray("tabOrder"), (std::vector<std::string>{"notes"}));
  EXPECT_EQ(reopened.readStringArray("hiddenTabs"), (std::vector<std::string>{"rss"}));
  EXPECT_TRUE(reopened.readBytes("globalShortcut").has_value());

  // An empty shortcut has no stored form: assigning it removes the key instead of writing an empty
  // entry. A new store is opened afterwards so that the answer comes from the file as it now
  // stands.
  model->preferences().setGlobalShortcut(std::nullopt);
  SettingsStore afterRemoval(settingsFile);
  EXPECT_EQ(afterRemoval.kind("globalShortcut"), std::nullopt);
}

TEST_F(AppModelTest, FirstLaunchWritesEveryPlainSettingButTheOnesLeftUnassigned) {
  // Unlike in the settings table, no file exists and shortcutsSeeded is not set, so this start
  // also puts in the first-run global shortcut. That is why globalShortcut is expected below while
  // voiceShortcut is not.
  auto model = makeModel();
  SettingsStore store(settingsFile);
  // Keys that no setting reads yet are not written either.
  for (const char* key : {"appearance", "sidebarWidth", "panelWidth", "hiddenTabs", "voiceShortcut",
                          "provider", "models"})
    EXPECT_EQ(store.kind(key), std::nullopt) << key;
  for (const char* key : {"themeFamily", "openingPage", "showCalendar", "vpnKillSwitch", "tabOrder",
                          "contextTabOrder", "readingSize", "historyLimit", "globalShortcut",
                          "shortcutsSeeded", "showIntro", "introContent", "weekStart", "calendarAgendaHidden"})
    EXPECT_NE(store.kind(key), std::nullopt) << key;
}

TEST_F(AppModelTest, PreferencesReportEveryRowOnceInTableOrderAndEveryAssignment) {
  using Setting = Preferences::Setting;
  // Filled by callbacks that capture them by reference, so they are declared before the
  // preferences object and outlive it.
  std::vector<Setting> restored, stored;
  // Made without an AppModel, to see the callbacks directly. The failed callback is left empty, as
  // no write is expected to fail here.
  Preferences preferences(std::make_shared<SettingsStore>(settingsFile),
                          {.stored = [&](Setting s) { stored.push_back(s); },
                           .restored = [&](Setting s) { restored.push_back(s); },
                           .failed = {}});
  // Construction alone doesn't load anything in this setup; the reports checked below come from
  // this call.
  preferences.restore();
  // Counts the Qt properties that Preferences itself declares. propertyCount includes inherited
  // ones, such as objectName from QObject, and propertyOffset is the index of the first own one.
  // With 1 inherited and 30 own properties this would be 31 - 1 = 30.
  const auto rows = static_cast<std::size_t>(preferences.metaObject()->propertyCount() -
                                             preferences.metaObject()->propertyOffset());
  // Ties the two lists together: a property added to Preferences without a matching setting, or
  // the reverse, fails here. It is fatal because the loop below indexes restored up to this count.
  ASSERT_EQ(restored.size(), rows);
  // Casting the index works only while the Setting values run from 0 without gaps, in the order in
  // which the rows are restored.
  for (std::size_t i = 0; i < rows; ++i) EXPECT_EQ(restored[i], static_cast<Setting>(i)) << i;
  // Nothing stored: the rows that keep their declared value are not assigned, and the appearance never is.
  for (Setting kept : {Setting::appearance, Setting::sidebarWidth, Setting::panelWidth, Setting::hiddenTabs})
    EXPECT_EQ(std::ranges::count(stored, kept), 0) << static_cast<int>(kept);
  // For showSidebar the default is assigned during the restore even with nothing stored, and that
  // counts as one write.
  EXPECT_EQ(std::ranges::count(stored, Setting::showSidebar), 1);

  // Drops the reports from the restore, so that only the two assignments below are counted.
  stored.clear();
  QSignalSpy changed(&preferences, &Preferences::showSidebarChanged);
  preferences.setShowSidebar(true);
  preferences.setShowSidebar(false);
  EXPECT_EQ(stored, (std::vector<Setting>{Setting::showSidebar, Setting::showSidebar}));
  EXPECT_EQ(changed.count(), 1);  // an equal value is stored and reported, but not signalled
  EXPECT_EQ(SettingsStore(settingsFile).readBoolObject("showSidebar"), false);
}

TEST_F(AppModelTest, AFailedSettingsWriteIsReportedAndTheValueKept) {
  // Must happen before makeModel, which passes the path to the store.
  settingsFile = dir / "config" / "settings.json";
  writeText(dir / "config", "");  // a file where the folder should be
  auto model = makeModel();
  // Merely starting the model is enough to fail, since a first start writes defaults. The check is
  // fatal because the next line dereferences the optional.
  ASSERT_TRUE(model->notices().error().has_value());
  // rfind with position 0 can match only at the very start, so this is a prefix test. The text
  // after the colon is left open.
  EXPECT_EQ(model->notices().error()->rfind("Couldn’t save your settings: ", 0), 0u);
  // This write can't succeed either, yet the setter still takes the new value: the session goes on
  // with 22 even though it isn't saved.
  model->preferences().setReadingSize(22);
  EXPECT_EQ(model->preferences().readingSize(), 22);
}

TEST_F(AppModelTest, TheKillSwitchClosesTheGateAndSaysWhy) {
  auto model = makeModel();
  // Nothing in this test reports a VPN connection, and turning the switch on is enough to block
  // outbound traffic.
  model->preferences().setVpnKillSwitch(true);
  EXPECT_TRUE(NetworkGate::shared().blocksOutbound());
  EXPECT_EQ(model->notices().error(), std::string(NetworkGate::explanation));
  // Emptied so that a repeated report would show up; otherwise the old sentence would hide whether
  // the second assignment had added one.
  model->notices().clear(orvik::NoticeContext::Line::error);
  model->preferences().setVpnKillSwitch(true);  // already blocking: no new sentence
  EXPECT_EQ(model->notices().error(), std::nullopt);
  model->preferences().setVpnKillSwitch(false);
  EXPECT_FALSE(NetworkGate::shared().blocksOutbound());
}

// ---- Reactions and notices ----

TEST_F(AppModelTest, ChangingTheSelectedChatClearsBothLines) {
  auto model = makeModel();
  const Uuid first = Uuid::random();
  model->setSelectedID(first);
  model->notices().report("Something failed.");
  // The info context sends this to a line of its own, so the error reported just before stays in
  // place.
  model->notices().report("Note.", orvik::NoticeContext::info());
  // Selecting the chat that is already selected is no change, so both messages survive.
  model->setSelectedID(first);
  EXPECT_EQ(model->notices().error(), "Something failed.");
  EXPECT_EQ(model->notices().info(), "Note.");
  // Going from a chat to none counts as a change, and so does going from none to a chat, which the
  // last step covers.
  model->setSelectedID(std::nullopt);
  EXPECT_EQ(model->notices().error(), std::nullopt);
  EXPECT_EQ(model->notices().info(), std::nullopt);
  model->notices().report("Again.");
  model->setSelectedID(Uuid::random());
  EXPECT_EQ(model->notices().error(), std::nullopt);
}

TEST_F(AppModelTest, VisibleTabsFollowTheOrderWithoutTheHiddenOnes) {
  auto model = makeModel();
  // The default order is search, orvikAI, friends, browser, rss, mail, notes, library. Taking out
  // the two hidden ones leaves six in the same order, whatever order the hidden list has.
  model->preferences().setHiddenTabs({SidebarTab::friends, SidebarTab::search});
  EXPECT_EQ(model->visibleTabs(), (std::vector<SidebarTab>{SidebarTab::orvikAI, SidebarTab::browser, SidebarTab::rss,
                                                            SidebarTab::mail, SidebarTab::notes, SidebarTab::library}));
  const auto all = allCases<SidebarTab>();
  // Hiding all the tabs is allowed and gives an empty list, so users of visibleTabs can't count on
  // a first element.
  model->preferences().setHiddenTabs({all.begin(), all.end()});
  EXPECT_TRUE(model->visibleTabs().empty());
}

TEST_F(AppModelTest, TheCurrentArticleIsShownOnlyOnTheReaderPage) {
  auto model = makeModel();
  App app(*model);
  FeedsState& feeds = app.feeds();
  const Uuid feed = Uuid::random();
  FeedState state;
  state.items = {FeedItem::make("a1", feed, "First", "", std::nullopt, ""),
                 FeedItem::make("b2", feed, "Second", "", std::nullopt, "")};
  feeds.setFeedState(state);
  // The selection is only an ID, and the article is looked up when asked for. It can therefore be
  // set while another page shows and takes effect once the reader page opens.
  feeds.setSelectedFeedItemID("b2");
  EXPECT_EQ(feeds.currentFeedItem(), std::nullopt);  // another page shows
  model->setSidebarMode(SidebarMode::rss);
  // Fatal, because the title is read through the optional on the next line.
  ASSERT_TRUE(feeds.currentFeedItem().has_value());
  EXPECT_EQ(feeds.currentFeedItem()->title, "Second");
  // An ID that matches none of the items, as after an article has been dropped, gives no article
  // instead of an error or the previous one.
  feeds.setSelectedFeedItemID("gone");
  EXPECT_EQ(feeds.currentFeedItem(), std::nullopt);
  feeds.setSelectedFeedItemID(std::nullopt);
  EXPECT_EQ(feeds.currentFeedItem(), std::nullopt);
}

}  // namespace

}  // namespace app_model_tests
