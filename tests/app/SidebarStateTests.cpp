/*
 * Runs the sidebar's state against a fake host, without a window or an application. A test changes
 * a field of the host, emits the matching signal of SidebarState by hand, and reads what
 * SidebarRows or SidebarStatus then show. Requests travel the other way: a call on the rows or the
 * status ends up as text in the host's `asked` list, or as an id in the chats' `deleteAsked`.
 * Settings need no emit, since the real Preferences object announces its own changes.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

#include "Base/NoChats.hpp"
#include "Navigation/TabOrder.hpp"
#include "Platform/RawValues.hpp"
#include "Sidebar/SidebarRows.hpp"
#include "Sidebar/SidebarState.hpp"
#include "Sidebar/SidebarStatus.hpp"
#include "support/TempDir.hpp"

namespace sidebar_state_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

// Chats that list what the test puts in them.
class ListedChats final : public NoChats {
 public:
  std::vector<ChatSummary> list;
  std::vector<Uuid> deleteAsked;

  // The pointers lead into `list`, so they hold only until the test assigns a new list; whoever
  // reads the chats has to ask again after that.
  std::vector<const ChatSummary*> visibleConversations() const override {
    std::vector<const ChatSummary*> out;
    for (const auto& chat : list) out.push_back(&chat);
    return out;
  }
  void requestDelete(const Uuid& id) override { deleteAsked.push_back(id); }
};

// A host with its own settings, chats and places; it records what the sidebar asked of it.
class FakeSidebarHost final : public SidebarHost {
 public:
  // The settings live in the file the test names, inside its own temporary directory, so what one
  // test stores is not found by the next.
  explicit FakeSidebarHost(const std::filesystem::path& settings)
      : preferences_(std::make_shared<SettingsStore>(settings), Preferences::Hooks{}) {}

  std::vector<SidebarTab> tabs{SidebarTab::orvikAI, SidebarTab::notes, SidebarTab::library};
  SidebarMode mode = SidebarMode::chats;
  std::optional<Uuid> selected;
  ListedChats listed;
  // Requests are kept as text in the order of the calls, so a single comparison checks which were
  // made, with what argument and in what order.
  std::vector<std::string> asked;
  KBJobState job;
  std::string progress;
  bool jobSheet = false;
  VPNStatus vpn = VPNStatus::unknown;

  Preferences& preferences() const override { return preferences_; }
  std::vector<SidebarTab> visibleTabs() const override { return tabs; }
  SidebarMode sidebarMode() const override { return mode; }
  void open(SidebarTab tab) override { asked.push_back("open " + std::string(rawValue(tab))); }
  void moveTab(const std::string& moving, SidebarTab target) override {
    asked.push_back("move " + moving + " onto " + std::string(rawValue(target)));
  }
  void addSection() override { asked.push_back("add section"); }
  void openSettings() override { asked.push_back("settings"); }
  // The interface hands out changeable chats from a const method. The cast is defined behaviour
  // because the tests create the host as a non-const object.
  Chats& chats() const override { return const_cast<ListedChats&>(listed); }
  ChatLocks& locks() const override { return ChatLocks::none(); }
  std::optional<Uuid> selectedID() const override { return selected; }
  void showChat(const Uuid& id) override { asked.push_back("show " + id.string()); }
  const std::vector<Workspace>& workspaces() const override { return workspaces_; }
  bool hasOpenSection() const override { return false; }
  bool isUnavailable(const Uuid&) const override { return false; }
  const std::map<Uuid, std::vector<PageSummary>>& allWikiPages() const override { return pages_; }
  const std::map<Uuid, std::vector<std::string>>& hiddenFiles() const override { return files_; }
  const std::optional<PageRef>& selectedPage() const override { return page_; }
  void selectPage(PageRef) override { asked.push_back("select page"); }
  const KBJobState& kbJob() const override { return job; }
  std::string kbProgress() const override { return progress; }
  bool kbSheetVisible() const override { return jobSheet; }
  void showKBSheet() override { asked.push_back("job sheet"); }
  void cancelKBJob() override { asked.push_back("cancel job"); }
  VPNStatus vpnStatus() const override { return vpn; }

 private:
  // Mutable because the const accessor returns a reference that callers may change through.
  mutable Preferences preferences_;
  std::vector<Workspace> workspaces_;
  std::map<Uuid, std::vector<PageSummary>> pages_;
  std::map<Uuid, std::vector<std::string>> files_;
  std::optional<PageRef> page_;
};

// The id is random, so expected row keys have to be built from the returned chat.
Conversation chat(std::string title) {
  Conversation c;
  c.id = Uuid::random();
  c.title = std::move(title);
  return c;
}

// An active row gets a star after its key, for example "place:notes*", so comparing one list
// checks the rows, their order and the highlight together.
std::vector<std::string> keys(const SidebarRows& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows.rows()) out.push_back(row.key + (row.active ? "*" : ""));
  return out;
}

}  // namespace

TEST(SidebarState, TheRowsFollowTheHostsPlacesAndChatsThroughTheStatesSignals) {
  test::TempDir dir;
  FakeSidebarHost host(dir / "settings.json");
  SidebarState state(host, nullptr);
  SidebarRows rows;
  // The tester is attached before the model is set, so the first filling of the rows is checked as
  // well.
  QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
  rows.setModel(&state);
  EXPECT_EQ(keys(rows), (std::vector<std::string>{"place:orvikAI*", "place:notes", "place:library"}));

  host.mode = SidebarMode::notes;
  emit state.placeChanged();
  EXPECT_EQ(keys(rows), (std::vector<std::string>{"place:orvikAI", "place:notes*", "place:library"}));

  const Conversation first = chat("First"), second = chat("Second");
  // No signal follows this change: unfolding the place has to read the chats from the host by
  // itself.
  host.listed.list = {ChatSummary::of(first)};
  rows.toggleExpanded(QStringLiteral("orvikAI"));
  EXPECT_EQ(keys(rows), (std::vector<std::string>{"place:orvikAI", "chat:" + first.id.string(), "place:notes*",
                                                  "place:library"}));
  host.listed.list = {ChatSummary::of(first), ChatSummary::of(second)};
  // The mode is still notes, so the selected chat and the notes place are both starred: a chat's
  // highlight follows the selected id, not the place that is open.
  host.selected = second.id;
  emit state.chatsChanged();
  EXPECT_EQ(keys(rows), (std::vector<std::string>{"place:orvikAI", "chat:" + first.id.string(),
                                                  "chat:" + second.id.string() + "*", "place:notes*",
                                                  "place:library"}));

  // What the rows ask goes to the host.
  rows.openChat(QString::fromStdString(first.id.string()));
  rows.requestDelete(QString::fromStdString(second.id.string()));
  rows.openPlace(QStringLiteral("notes"));
  EXPECT_TRUE(rows.dropOnPlace(QString::fromStdString(TabDrag::ofPlace("library").payload()), QStringLiteral("notes")));
  rows.addSection();
  EXPECT_EQ(host.asked, (std::vector<std::string>{"show " + first.id.string(), "open notes",
                                                  "move library onto notes", "add section"}));
  // The deletion request goes to the chats and not to the host, which is why it is missing from
  // `asked`.
  EXPECT_EQ(host.listed.deleteAsked, std::vector<Uuid>{second.id});

  // Hiding a place stores it in the host's settings; the rows follow the settings' change.
  rows.hidePlace(QStringLiteral("notes"));
  EXPECT_TRUE(host.preferences().hiddenTabs().contains(SidebarTab::notes));
}

TEST(SidebarState, TheFooterFollowsTheJobAndTheVPNAndAsksTheHost) {
  const struct {
    KBJobState job;
    const char* shown;
  } jobs[] = {{KBJobState::idle(), "idle"}, {KBJobState::working(), "working"}, {KBJobState::review({}), "review"}};
  test::TempDir dir;
  FakeSidebarHost host(dir / "settings.json");
  SidebarState state(host, nullptr);
  SidebarStatus status;
  // Before a model is set the status answers with defaults: no job and an empty VPN text.
  EXPECT_EQ(status.kbJob(), "idle");
  EXPECT_EQ(status.vpnHelp(), "");
  status.setModel(&state);
  // The spies start after setModel, so signals sent while attaching are not counted.
  QSignalSpy jobChanged(&status, &SidebarStatus::kbJobChanged);
  QSignalSpy vpnChanged(&status, &SidebarStatus::vpnHelpChanged);
  for (const auto& c : jobs) {
    host.job = c.job;
    emit state.kbJobChanged();
    EXPECT_EQ(status.kbJob(), c.shown);
  }
  // The first job is idle, which the status showed already, and it still counts: three emits give
  // three signals.
  EXPECT_EQ(jobChanged.count(), 3);
  host.progress = "Reading 2 of 5 pages";
  host.jobSheet = true;
  emit state.kbJobChanged();
  EXPECT_EQ(status.kbProgress(), "Reading 2 of 5 pages");
  EXPECT_TRUE(status.kbSheetVisible());

  EXPECT_FALSE(status.vpnConnected());
  const QString unknown = status.vpnHelp();
  host.vpn = VPNStatus::connected;
  emit state.vpnStatusChanged();
  EXPECT_TRUE(status.vpnConnected());
  // Only a difference from the earlier text is required, so the wording can change without
  // breaking the test.
  EXPECT_NE(status.vpnHelp(), unknown);
  host.preferences().setVpnServiceName("Work VPN");
  // One signal comes from the status change emitted above, the other from storing the service
  // name, for which the test emits nothing.
  EXPECT_EQ(vpnChanged.count(), 2);

  status.openSettings();
  status.cancelKBJob();
  status.showKBSheet();
  EXPECT_EQ(host.asked, (std::vector<std::string>{"settings", "cancel job", "job sheet"}));
}

}  // namespace sidebar_state_tests
