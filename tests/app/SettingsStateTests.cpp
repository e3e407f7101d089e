// The settings window's state on a fake host, with no App and no window: what it reads and asks of its host,
// and the panes' view models following its changes.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Platform/SettingsStore.hpp"
#include "Settings/KillSwitchLine.hpp"
#include "Settings/PlaceRows.hpp"
#include "Settings/SettingsState.hpp"
#include "Settings/ShortcutRecorder.hpp"
#include "support/TempDir.hpp"

namespace settings_state_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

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

  mutable Preferences prefs;
  mutable ModelSource modelSource{nullptr};
  SystemProfile profile;
  VPNStatus vpn = VPNStatus::unknown;
  std::optional<std::string> globalRefusal, voiceRefusal;
  std::vector<std::pair<std::string, SidebarTab>> moves;
  int addSectionOpened = 0;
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

}  // namespace settings_state_tests
