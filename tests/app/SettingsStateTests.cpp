// The settings window's state on a fake host, with no App and no window: what it reads and asks of its host,
// and the panes' view models following its changes.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Platform/SettingsStore.hpp"
#include "Settings/KillSwitchLine.hpp"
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

  mutable Preferences prefs;
  mutable FakeLibrary lib;
  mutable ModelSource modelSource{nullptr};
  SystemProfile profile;
  VPNStatus vpn = VPNStatus::unknown;
  std::optional<std::string> globalRefusal, voiceRefusal;
  std::vector<std::pair<std::string, SidebarTab>> moves;
  int addSectionOpened = 0;
  int toursStarted = 0;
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
