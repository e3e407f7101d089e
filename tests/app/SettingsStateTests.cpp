// The settings window's state on a fake host, with no App and no window: what it reads and asks of its host,
// and the panes' view models following its changes.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoroFuture>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>

#include "Platform/SettingsStore.hpp"
#include "FakeTimers.hpp"
#include "Settings/BrowserPaneView.hpp"
#include "Settings/FeedsPaneView.hpp"
#include "Settings/KillSwitchLine.hpp"
#include "Settings/FriendsPaneView.hpp"
#include "Settings/MailPaneView.hpp"
#include "Settings/NotesPaneView.hpp"
#include "Settings/VoicePaneView.hpp"
#include "Settings/LibraryPaneView.hpp"
#include "Settings/PlaceRows.hpp"
#include "Settings/SettingsState.hpp"
#include "Settings/ShortcutRecorder.hpp"
#include "support/TempDir.hpp"

namespace settings_state_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

// A Library of the sections the test sets, recording what the pane asks of it.
class FakeLibrary final : public SettingsLibrary {
 public:
  std::vector<Workspace> sections;
  std::optional<WikiDeletion> deletion;
  std::vector<std::string> asked;

  const std::vector<Workspace>& workspaces() const override { return sections; }
  void renameWorkspace(const Uuid&, const std::string& name) override { asked.push_back("rename " + name); }
  void setWorkspaceDescription(const Uuid&, const std::string& text) override { asked.push_back("describe " + text); }
  void removeWorkspace(const Uuid&) override { asked.push_back("remove"); }
  QCoro::Task<std::optional<std::string>> prepareWikiDeletion(Uuid) override {
    asked.push_back("check");
    co_return std::string("That folder holds your home folder.");
  }
  const std::optional<WikiDeletion>& pendingWikiDeletion() const override { return deletion; }
  void setPendingWikiDeletion(std::optional<WikiDeletion> request) override { deletion = std::move(request); }
  QCoro::Task<> confirmWikiDeletion(WikiDeletion) override {
    asked.push_back("trash");
    co_return;
  }
  void compactAllHistory() override { asked.push_back("compact"); }
  std::string pageMatchingName() const override { return "Keywords only"; }
  ProviderKind kbProviderKind() const override { return ProviderKind::anthropic; }
  std::string currentKBModel() const override { return "claude"; }
  void setKBProvider(ProviderKind) override { asked.push_back("provider"); }
  void setKBModel(const std::string& name) override { asked.push_back("model " + name); }
};

// The local model server's installed models, as the test sets them.
class FakeModels final : public ModelSource {
 public:
  FakeModels() : ModelSource(nullptr) {}
  const StringList& ollamaModels() const override { return installed; }
  StringList installed;
};

// A host holding what the settings window reads, and recording what it asks.
class FakeSettingsHost final : public SettingsHost {
 public:
  explicit FakeSettingsHost(const std::filesystem::path& settingsFile)
      : prefs(std::make_shared<SettingsStore>(settingsFile), {}) {}

  Preferences& preferences() const override { return prefs; }
  ModelSource& models() const override { return modelSource; }
  const SystemProfile& systemProfile() const override { return profile; }
  VPNStatus vpnStatus() const override { return vpn; }
  std::optional<std::string> globalShortcutRefusal() const override { return globalRefusal; }
  std::optional<std::string> voiceShortcutRefusal() const override { return voiceRefusal; }
  void moveTab(const std::string& moving, SidebarTab target) override { moves.emplace_back(moving, target); }
  void openAddSection() override { ++addSectionOpened; }
  void startTour() override { ++toursStarted; }
  SettingsLibrary& library() const override { return lib; }
  FeedSort feedSort() const override { return sort; }
  void setFeedSort(FeedSort order) override { sort = order; }
  std::size_t feedCount() const override { return feeds; }
  std::size_t noteCount() const override { return notes; }
  NoteStorage defaultNoteStorage() const override { return storage; }
  void setDefaultNoteStorage(NoteStorage kept) override { storage = kept; }
  std::optional<std::filesystem::path> notesFolder() const override { return folder; }
  // Takes `offered` as a folder chooser and the notes would: none is a cancel, a refused one changes nothing.
  QCoro::Task<bool> chooseNotesFolder() override {
    refusal.reset();
    if (offered && *offered == refused) refusal = "That folder is a Library section.";
    if (!offered || refusal) co_return false;
    folder = offered;
    co_return true;
  }
  std::optional<std::string> notesFolderRefusal() const override { return refusal; }

  std::string mailModel() const override { return chosenMailModel; }
  void setMailModel(const std::string& name) override { chosenMailModel = name; }
  const std::vector<Persona>& people() const override { return persons; }
  void addPerson() override { persons.push_back(Mailbox::newPerson(persons.size() + 1)); }
  void renamePerson(const Uuid& id, const std::string& name) override { edit(persons, id, &Persona::name, name); }
  void describePerson(const Uuid& id, const std::string& about) override {
    edit(persons, id, &Persona::about, about);
  }
  static void edit(std::vector<Persona>& people, const Uuid& id, std::string Persona::*field, const std::string& text) {
    for (Persona& person : people)
      if (person.id == id) person.*field = text;
  }
  void startMailOver() override { persons = Mailbox::starter(Date{}).personas; }

  const FriendsBox& friendsBox() const override { return box; }
  bool setMyHandle(const std::string& handle) override {
    if (!FriendsBox::isHandle(handle)) return false;
    box.myHandle = handle;
    return true;
  }
  void addFriend() override { box.addFriend(); }
  void renameFriend(const Uuid& id, const std::string& name) override { edit(box.friends, id, &Persona::name, name); }
  void describeFriend(const Uuid& id, const std::string& about) override {
    edit(box.friends, id, &Persona::about, about);
  }
  void startFriendsOver() override { box = FriendsBox::starter(Date{}); }

  std::vector<VoiceSettings::Voice> voices() const override { return listed; }
  std::optional<std::string> spokenVoiceID() const override { return spoken; }
  void setSpokenVoiceID(std::optional<std::string> id) override { spoken = std::move(id); }
  double spokenRate() const override { return rate; }
  void setSpokenRate(double value) override { rate = value; }
  const VoiceSettings::Labels& voiceLabels() const override { return labels; }
  void setVoiceLabel(const std::string& name, const std::string& id) override {
    labels = VoiceSettings::withLabel(labels, name, id);
  }
  void speak(const std::string& phrase) override { phrases.push_back(phrase); }

  web::BrowserSettings browserSettings() const override { return browser; }
  void setBrowserSettings(const web::BrowserSettings& settings) override { browserSets.push_back(browser = settings); }
  // Records the settings the browser had when asked, then waits for `clearingDone` when the test set one.
  QCoro::Task<bool> clearBrowsingData() override {
    clearedWith.push_back(browser);
    if (clearingDone) co_await clearingDone->future();
    co_return clearingWorks;
  }
  bool clearingWorks = true;
  std::vector<web::BrowserSettings> clearedWith;
  std::shared_ptr<QPromise<void>> clearingDone;

  mutable Preferences prefs;
  mutable FakeLibrary lib;
  mutable FakeModels modelSource;
  SystemProfile profile;
  VPNStatus vpn = VPNStatus::unknown;
  std::optional<std::string> globalRefusal, voiceRefusal;
  std::vector<std::pair<std::string, SidebarTab>> moves;
  int addSectionOpened = 0;
  int toursStarted = 0;
  FeedSort sort = FeedSort::newest;
  std::size_t feeds = 0, notes = 0;
  NoteStorage storage = NoteStorage::encrypted;
  std::optional<std::filesystem::path> folder, offered;
  std::filesystem::path refused = "/home/user/Library/Work";
  std::optional<std::string> refusal;
  std::string chosenMailModel;
  std::vector<Persona> persons;
  FriendsBox box = FriendsBox::starter(Date{});
  std::vector<VoiceSettings::Voice> listed;
  std::optional<std::string> spoken;
  double rate = 0.5;
  VoiceSettings::Labels labels;
  std::vector<std::string> phrases;
  web::BrowserSettings browser;
  std::vector<web::BrowserSettings> browserSets;
};

// A context whose sentences go to `notices`.
AppContext reportingTo(Notices& notices) {
  AppContext context;
  context.notices = &notices;
  return context;
}

class SettingsStateTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  FakeSettingsHost host{dir / "settings.json"};
  Notices notices{nullptr, nullptr};
  SettingsState state{reportingTo(notices), host, nullptr};
};

}  // namespace

TEST_F(SettingsStateTest, ReadsAndAsksItsHost) {
  EXPECT_EQ(&state.preferences(), &host.prefs);
  EXPECT_EQ(&state.models(), &host.modelSource);
  host.vpn = VPNStatus::connected;
  host.voiceRefusal = "Taken by another program.";
  EXPECT_EQ(state.vpnStatus(), VPNStatus::connected);
  EXPECT_EQ(state.voiceShortcutRefusal(), std::string("Taken by another program."));
  EXPECT_EQ(state.globalShortcutRefusal(), std::nullopt);

  QSignalSpy errorChanged(&state, &SettingsState::errorMessageChanged);
  state.reportError("Couldn’t move the folder.");
  EXPECT_EQ(notices.error(), std::string("Couldn’t move the folder."));
  EXPECT_EQ(state.errorMessage(), notices.error());
  state.dismissError();
  EXPECT_EQ(notices.error(), std::nullopt);
  EXPECT_EQ(errorChanged.count(), 2);

  state.moveTab("mail", SidebarTab::search);
  state.openAddSection();
  EXPECT_EQ(host.moves, (std::vector<std::pair<std::string, SidebarTab>>{{"mail", SidebarTab::search}}));
  EXPECT_EQ(host.addSectionOpened, 1);
  state.startTour();
  EXPECT_EQ(host.toursStarted, 1);
}

TEST_F(SettingsStateTest, ThePanesFollowTheStatesAndThePreferencesChanges) {
  KillSwitchLine line;
  line.setModel(&state);
  QSignalSpy lineChanged(&line, &KillSwitchLine::changed);
  host.prefs.setVpnKillSwitch(true);
  EXPECT_EQ(lineChanged.count(), 1);
  EXPECT_TRUE(line.shown());
  EXPECT_FALSE(line.allowed());
  host.vpn = VPNStatus::connected;
  emit state.vpnStatusChanged();
  EXPECT_EQ(lineChanged.count(), 2);
  EXPECT_TRUE(line.allowed());

  ShortcutRecorder recorder;
  recorder.setWhich("voice");
  recorder.setModel(&state);
  QSignalSpy shortcut(&recorder, &ShortcutRecorder::shortcutChanged);
  host.voiceRefusal = "Taken by another program.";
  emit state.shortcutRefusalsChanged();
  EXPECT_EQ(shortcut.count(), 1);
  EXPECT_EQ(recorder.registrationRefusal(), "Taken by another program.");

  PlaceRows rows;
  rows.setModel(&state);
  EXPECT_TRUE(rows.drop(rows.index(0).data(PlaceRows::PayloadRole).toString(), "library"));
  EXPECT_EQ(host.moves, (std::vector<std::pair<std::string, SidebarTab>>{{"search", SidebarTab::library}}));

  // A view that follows none reads as empty and changes nothing.
  line.setModel(nullptr);
  EXPECT_FALSE(line.shown());
  host.prefs.setVpnKillSwitch(false);
  EXPECT_EQ(lineChanged.count(), 3);  // only the change of state itself
}

// The RSS Reader and notes panes read the reader and the notes through the state's host, follow their
// changes, and store what the user picks; a text that names no choice changes nothing.
TEST_F(SettingsStateTest, TheFeedsAndNotesPanesReadAndSetTheirFeatures) {
  FeedsPaneView feeds;
  feeds.setModel(&state);
  NotesPaneView notes;
  notes.setModel(&state);
  EXPECT_EQ(feeds.feedCount(), "0");
  EXPECT_EQ(feeds.sort(), "newest");
  EXPECT_EQ(notes.noteCount(), "0");
  EXPECT_EQ(notes.storage(), "encrypted");

  QSignalSpy feedsChanged(&feeds, &FeedsPaneView::changed);
  QSignalSpy notesChanged(&notes, &NotesPaneView::changed);
  host.feeds = 3;
  emit state.feedsChanged();
  host.notes = 12;
  emit state.notesChanged();
  EXPECT_EQ(feedsChanged.count(), 1);
  EXPECT_EQ(feeds.feedCount(), "3");
  EXPECT_EQ(notesChanged.count(), 1);
  EXPECT_EQ(notes.noteCount(), "12");

  feeds.setSort("titleAZ");
  feeds.setSort("alphabetical");
  EXPECT_EQ(host.sort, FeedSort::titleAZ);
  notes.setStorage("plainFile");
  notes.setStorage("PlainFile");
  EXPECT_EQ(host.storage, NoteStorage::plainFile);
  EXPECT_EQ(notes.storage(), "plainFile");
}

// The notes folder row names the chosen folder, not its path; a cancelled or refused choice leaves the
// row as it was, and a refused one says why until the next choice.
TEST_F(SettingsStateTest, TheNotesFolderRowShowsTheChosenFolderOnly) {
  NotesPaneView notes;
  notes.setModel(&state);
  EXPECT_EQ(notes.folderName(), "None chosen");
  EXPECT_EQ(notes.folderButton(), "Choose…");

  notes.chooseFolder();  // cancelled
  EXPECT_EQ(notes.folderName(), "None chosen");
  host.offered = "/home/user/Documents/Notes";
  notes.chooseFolder();
  EXPECT_EQ(notes.folderName(), "Notes");
  EXPECT_EQ(notes.folderButton(), "Change…");
  EXPECT_EQ(notes.folderRefusal(), "");
  host.offered = host.refused;
  notes.chooseFolder();
  EXPECT_EQ(notes.folderName(), "Notes");
  EXPECT_EQ(notes.folderRefusal(), "That folder is a Library section.");
  host.offered.reset();
  notes.chooseFolder();  // cancelled
  EXPECT_EQ(notes.folderRefusal(), "");
}

// The mail pane's people follow the mailbox by rows: an edit changes its row in place, an added person is
// a row inserted at the end, a start over rebuilds the list. Every edit reaches the mailbox as typed.
TEST_F(SettingsStateTest, TheMailPanesPeopleFollowTheMailboxByRows) {
  host.persons = Mailbox::starter(Date{}).personas;
  MailPaneView pane;
  pane.setModel(&state);
  PersonRows& rows = *pane.people();
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(rows.rowCount(), 4);
  const std::string address = host.persons[1].address;

  QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
  QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
  pane.rename(1, "");
  pane.describe(1, "Terse.");
  emit state.mailChanged();
  EXPECT_EQ(host.persons[1].name, "");
  EXPECT_EQ(host.persons[1].about, "Terse.");
  EXPECT_EQ(host.persons[1].address, address);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(rows.data(rows.index(1), PersonRows::NameRole).toString(), "");

  pane.add();
  emit state.mailChanged();
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(rows.data(rows.index(4), PersonRows::NameRole).toString(), "New person 5");
  EXPECT_EQ(reset.count(), 0);

  pane.rename(9, "Nobody");  // no such row
  pane.startOver();
  emit state.mailChanged();
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(rows.rowCount(), 4);
}

// The friends pane edits the friends by rows as the mail pane edits its people; the handle is kept as typed
// unless nothing is in it, which is refused with a sentence naming the handle kept, until one is kept or the
// friends start over.
TEST_F(SettingsStateTest, TheFriendsPaneEditsTheFriendsAndRefusesAnEmptyHandle) {
  FriendsPaneView pane;
  pane.setModel(&state);
  PersonRows& rows = *pane.people();
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(rows.rowCount(), 4);
  QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
  pane.rename(1, "Vee");
  pane.describe(1, "Terse.");
  pane.add();
  emit state.friendsChanged();
  EXPECT_EQ(host.box.friends[1].name, "Vee");
  EXPECT_EQ(host.box.friends[1].address, "@vera");
  EXPECT_EQ(host.box.friends[1].about, "Terse.");
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(rows.data(rows.index(4), PersonRows::NameRole).toString(), "Friend 5");

  const struct {
    QString typed;
    QString shown;
    bool refused;
  } steps[] = {{"sam", "sam", false}, {"", "sam", true}, {"@ ", "sam", true}, {"@sa", "@sa", false}, {"", "@sa", true}};
  QSignalSpy refusal(&pane, &FriendsPaneView::handleRefusalChanged);
  for (const auto& step : steps) {
    pane.setMyHandle(step.typed);
    EXPECT_EQ(pane.myHandle(), step.shown) << step.typed.toStdString();
    EXPECT_EQ(pane.handleRefusal().contains("\u201C" + step.shown + "\u201D"), step.refused) << step.typed.toStdString();
  }
  EXPECT_EQ(refusal.count(), 3);  // shown, cleared, shown again: a second refusal in a row says nothing new

  pane.startOver();
  emit state.friendsChanged();
  EXPECT_EQ(pane.myHandle(), "me");
  EXPECT_EQ(pane.handleRefusal(), "");
  EXPECT_EQ(rows.rowCount(), 4);
}

// The voice part lists the voices it read when it was made, names the chosen voice (or the first) in its
// name field, leaves the choice to the computer with "", and marks the voices worth installing that the
// speech service lists.
TEST_F(SettingsStateTest, TheVoicePaneChoosesNamesAndMarksVoices) {
  host.listed = {{"en-gb", "en-gb", "en-gb · British English, Standard"}, {"en-us", "en-us", "en-us · US English, Standard"}};
  VoicePaneView pane;
  pane.setModel(&state);
  const auto texts = [&] {
    QStringList out;
    for (const SettingChoiceValue& choice : pane.voiceChoices()) out.append(choice.value + "=" + choice.text);
    return out;
  };
  EXPECT_EQ(texts(), (QStringList{"=Best on this computer (en-gb · British English, Standard)",
                                  "en-gb=en-gb · British English, Standard", "en-us=en-us · US English, Standard"}));
  EXPECT_EQ(pane.labelPlaceholder(), "en-gb · British English, Standard");
  EXPECT_FALSE(pane.betterVoices());

  QSignalSpy changed(&pane, &VoicePaneView::changed);
  pane.setVoice("en-us");
  pane.setVoiceLabel("  Sam ");
  emit state.voiceChanged();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(host.spoken, "en-us");
  EXPECT_EQ(host.labels, (VoiceSettings::Labels{{"en-us", "Sam"}}));
  EXPECT_EQ(pane.voiceLabel(), "Sam");
  EXPECT_EQ(texts().at(2), "en-us=Sam (en-us)");
  pane.setVoice("");
  EXPECT_EQ(host.spoken, std::nullopt);
  EXPECT_EQ(pane.voiceLabel(), "");  // the first voice is named now, and has no name

  pane.setRate(0.4);
  EXPECT_EQ(host.rate, 0.4);
  pane.hearIt();
  ASSERT_EQ(host.phrases.size(), 1u);
  EXPECT_EQ(host.phrases[0], "Hello, I’m Orvik. This is how I sound. Is this speed comfortable for you?");

  // A voice installed since is seen on the next read, not before.
  host.listed.push_back({"kal_diphone", "kal_diphone", "kal_diphone · en, Standard"});
  EXPECT_FALSE(pane.betterVoices());
  pane.refresh();
  EXPECT_TRUE(pane.betterVoices());
  QList<bool> installed;
  for (const VoiceSuggestionValue& suggestion : pane.suggestions()) installed.append(suggestion.installed);
  EXPECT_EQ(installed.count(true), 1);

  // A pane made before the speech service sent its list shows the list once it arrives.
  host.listed.clear();
  VoicePaneView early;
  early.setModel(&state);
  EXPECT_FALSE(early.hasVoices());
  host.listed.push_back({"en-gb", "en-gb", "en-gb · British English, Standard"});
  emit state.voiceListChanged();
  EXPECT_TRUE(early.hasVoices());
  EXPECT_EQ(early.voiceChoices().size(), 2);
}

// The browser pane shows each change at once and hands the changes made close together to the browser as
// one, once they settle; a change to what is set already starts nothing, and a change still waiting when
// the pane goes is handed over then.
TEST_F(SettingsStateTest, QuickBrowserChangesReachTheBrowserOnceTheySettle) {
  auto clock = std::make_shared<test::FakeTimers::Clock>();
  AppContext context = reportingTo(notices);
  context.timers = std::make_shared<test::FakeTimers>(clock);
  SettingsState timed(context, host, nullptr);
  auto pane = std::make_unique<BrowserPaneView>();
  pane->setModel(&timed);
  EXPECT_EQ(pane->searchEngine(), "kagi");
  pane->setBlockTrackers(false);
  pane->setJavaScript(false);
  pane->setSearchEngine("brave");
  pane->setSearchEngine("altavista");  // no such engine
  pane->setPageAppearance("dark");
  EXPECT_FALSE(pane->blockTrackers());
  EXPECT_EQ(pane->searchEngine(), "brave");
  clock->advance(BrowserPaneView::settleTime - std::chrono::milliseconds(1));
  EXPECT_TRUE(host.browserSets.empty());
  clock->advance(std::chrono::milliseconds(1));
  ASSERT_EQ(host.browserSets.size(), 1u);
  web::BrowserSettings expected;
  expected.blockTrackers = false;
  expected.javaScript = false;
  expected.searchEngine = web::SearchEngine::brave;
  expected.pageAppearance = web::PageAppearance::dark;
  EXPECT_EQ(host.browserSets[0], expected);

  pane->setHttpsOnly(true);
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(host.browserSets.size(), 1u);
  pane->setRememberSignIns(true);
  pane.reset();
  ASSERT_EQ(host.browserSets.size(), 2u);
  EXPECT_TRUE(host.browserSets[1].rememberSignIns);
  clock->advance(std::chrono::seconds(1));
  EXPECT_EQ(host.browserSets.size(), 2u);
}

// Clearing hands a change still waiting to the browser first (turning "remember" off decides what goes),
// shows the pane busy until the browser is done, takes no second request meanwhile, then says it is done.
TEST_F(SettingsStateTest, ClearingBrowsingDataHandsOverTheWaitingChangeFirstAndSaysWhenDone) {
  auto clock = std::make_shared<test::FakeTimers::Clock>();
  AppContext context = reportingTo(notices);
  context.timers = std::make_shared<test::FakeTimers>(clock);
  SettingsState timed(context, host, nullptr);
  BrowserPaneView pane;
  pane.setModel(&timed);
  host.browser.rememberSignIns = true;
  pane.setRememberSignIns(false);
  host.clearingDone = std::make_shared<QPromise<void>>();
  host.clearingDone->start();

  pane.clearBrowsingData();
  ASSERT_EQ(host.clearedWith.size(), 1u);
  EXPECT_FALSE(host.clearedWith[0].rememberSignIns);
  EXPECT_TRUE(pane.clearing());
  EXPECT_EQ(pane.clearedNote(), QString());
  pane.clearBrowsingData();
  EXPECT_EQ(host.clearedWith.size(), 1u);

  host.clearingDone->finish();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !pane.clearing(); }));
  EXPECT_EQ(pane.clearedNote(), QStringLiteral("Browsing data cleared."));
  EXPECT_EQ(host.browserSets.size(), 1u);

  // Data that stayed on disk is never called cleared.
  host.clearingDone.reset();
  host.clearingWorks = false;
  pane.clearBrowsingData();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !pane.clearing(); }));
  EXPECT_EQ(pane.clearedNote(), QStringLiteral("Some of the browser’s stored data could not be removed."));
}

// The model choice: the Library's model first, then each installed local model under its own name; a
// stored name that is not installed matches no choice and stays.
TEST_F(SettingsStateTest, TheMailModelChoicesAreTheLibrarysThenTheInstalledModels) {
  MailPaneView pane;
  pane.setModel(&state);
  ASSERT_EQ(pane.modelChoices().size(), 1);
  EXPECT_EQ(pane.modelChoices()[0].value, "");
  EXPECT_EQ(pane.modelChoices()[0].text, "Same as the Library’s local model");
  host.modelSource.installed = {"llama3.2:3b", "qwen2.5:7b"};
  QList<QString> values;
  for (const SettingChoiceValue& choice : pane.modelChoices()) values.append(choice.value);
  EXPECT_EQ(values, (QList<QString>{"", "llama3.2:3b", "qwen2.5:7b"}));
  pane.setMailModel("gone:1b");
  EXPECT_EQ(host.chosenMailModel, "gone:1b");
  EXPECT_EQ(PaneChoices::indexOf(pane.modelChoices(), pane.mailModel()), -1);
}

// The Library pane reads the Library through the state's host, follows the Library's changes the App relays
// to the state, and sends its edits there; a refused deletion becomes the window's error line.
TEST_F(SettingsStateTest, TheLibraryPaneReadsAndAsksTheHostsLibrary) {
  Workspace work;
  work.id = Uuid::random();
  work.name = "Work";
  LibraryPaneView pane;
  pane.setModel(&state);
  EXPECT_EQ(pane.sectionCount(), 0);
  EXPECT_EQ(pane.currentModel(), "claude");
  EXPECT_FALSE(pane.isLocal());

  QSignalSpy sections(&pane, &LibraryPaneView::sectionsChanged);
  QSignalSpy deletion(&pane, &LibraryPaneView::deletionChanged);
  host.lib.sections = {work};
  emit state.librarySectionsChanged();
  EXPECT_EQ(sections.count(), 1);
  EXPECT_EQ(pane.sectionCount(), 1);
  host.lib.deletion = WikiDeletion{work.id, "Work", {}};
  emit state.wikiDeletionChanged();
  EXPECT_EQ(deletion.count(), 1);
  EXPECT_TRUE(pane.deletionAsked());

  pane.rename(0, "Office");
  pane.describe(0, "Work notes");
  pane.convertHistory();
  pane.chooseModel("gpt");
  pane.askDeletion(0);
  pane.confirmDeletion();
  pane.cancelDeletion();
  pane.remove(0);
  pane.remove(5);  // no such row
  EXPECT_EQ(host.lib.asked, (std::vector<std::string>{"rename Office", "describe Work notes", "compact", "model gpt",
                                                      "check", "trash", "remove"}));
  EXPECT_FALSE(pane.deletionAsked());
  EXPECT_EQ(notices.error(), std::optional<std::string>("That folder holds your home folder."));
}

}  // namespace settings_state_tests
