/*
 * Runs the chat views against a hand-written host, without a window. A test sets plain fields on
 * the host (the open chat, focus, busy, tips) and emits the matching signal of ChatScreenState
 * itself, since the host announces nothing; then it reads the view. In the other direction, what a
 * view asks for lands as a string or a sheet in the host's records, which are compared in call
 * order. The settings are a real store on a file in a temporary directory.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/NoChats.hpp"
#include "Chat/ChatActionsView.hpp"
#include "Chat/ChatHeaderView.hpp"
#include "Chat/ChatPage.hpp"
#include "Chat/ChatScreenState.hpp"
#include "Chat/ChatStripsView.hpp"
#include "Chat/EmptyStateView.hpp"
#include "Records/SafeMarkdown.hpp"
#include "support/TempDir.hpp"

namespace chat_screen_state_tests {

using namespace orvik;
using namespace sundrelane;

namespace {

// Chats that record the operations the views ask of them.
class RecordingChats final : public NoChats {
 public:
  std::vector<std::string> asked;

  void promptRename() override { asked.push_back("rename"); }
  void setSensitivity(Sensitivity sensitivity) override {
    // Every value other than `sensitive` is recorded as "normal", so the log tells two outcomes
    // apart. Nothing is changed on the chat itself.
    asked.push_back(sensitivity == Sensitivity::sensitive ? "private" : "normal");
  }
};

// A send pipeline whose Library use the test sets.
class ModeSending final : public SendPipeline {
 public:
  // The base gets a null pointer, so what the views learn from this pipeline in these tests comes
  // from the override of currentWikiMode.
  ModeSending() : SendPipeline(nullptr) {}
  WikiMode mode = WikiMode::off;
  WikiMode currentWikiMode() const override { return mode; }
};

// A host with its own settings, one open chat at most, and a record of what the views asked of it.
class FakeChatScreenHost final : public ChatScreenHost {
 public:
  // The path is the test's own, inside its TempDir, so settings written by one test don't reach
  // another. The hooks stay empty.
  explicit FakeChatScreenHost(const std::filesystem::path& settings)
      : preferences_(std::make_shared<SettingsStore>(settings), Preferences::Hooks{}) {}

  // Tests write these fields directly and nothing is signalled. After a change, emit the state's
  // matching signal before expecting a view to announce it.
  std::optional<Conversation> open;
  bool focus = false;
  bool busy = false;
  bool sections = false;
  std::set<std::string> tips;
  std::vector<std::string> asked;
  std::vector<LockSheetKind> sheetsShown;
  RecordingChats recorded;
  ModeSending mode;

  Preferences& preferences() const override { return preferences_; }
  Sheets& sheets() const override { return sheets_; }
  // The interface hands out a mutable reference from a const getter, while `recorded` is an
  // ordinary member that tests read. Casting const away is defined here because the tests create
  // the host as a non-const object; a const host would make a write through it undefined. The same
  // goes for `mode` below.
  Chats& chats() const override { return const_cast<RecordingChats&>(recorded); }
  ChatLocks& locks() const override { return ChatLocks::none(); }
  ModelSource& models() const override { return models_; }
  SendPipeline& sending() const override { return const_cast<ModeSending&>(mode); }

  // Derived from `open`, so the selected id and the selected chat cannot disagree; with no chat
  // open there is no id either.
  std::optional<Uuid> selectedID() const override { return open ? std::optional(open->id) : std::nullopt; }
  // Points into `open` itself, so the pointer must be asked for again once a test replaces or
  // resets the chat.
  const Conversation* selectedChat() const override { return open ? &*open : nullptr; }
  bool focusMode() const override { return focus; }
  void showLockSheet(LockSheetKind sheet) override { sheetsShown.push_back(sheet); }
  const std::set<std::string>& dismissedTips() const override { return tips; }
  void setDismissedTips(std::set<std::string> next) override { tips = std::move(next); }
  void showPalette() override { asked.push_back("palette"); }

  bool hasOpenSection() const override { return sections; }
  bool canSave() const override { return false; }
  QString saveHint() const override { return QStringLiteral("Have a conversation first."); }
  void save() override { asked.push_back("save"); }
  // The prefix makes the host's answer recognisable, so a test can see that a view passed the
  // source through unchanged.
  std::string sourceLabel(const std::string& source) const override { return "label of " + source; }
  void openSource(const std::string& source) override { asked.push_back("source " + source); }
  void openPage(const std::string& name) override { asked.push_back("page " + name); }

  bool todoBusy() const override { return busy; }
  void extractTodos() override { asked.push_back("todos"); }
  void extractEvents() override { asked.push_back("events"); }
  void addTodo() override { asked.push_back("add todo"); }
  void openImport() override { asked.push_back("import"); }
  void openCreateFile() override { asked.push_back("create file"); }
  void exportConversation() override { asked.push_back("export"); }
  void exportAnswer(const std::string& text) override { asked.push_back("export " + text); }
  void copyConversationAsMarkdown() override { asked.push_back("copy"); }
  void openAgent() override { asked.push_back("agent"); }

  const std::optional<std::string>& speakingText() const override { return speaking_; }
  void toggleSpeak(const std::string& text) override { asked.push_back("speak " + text); }
  bool voiceChatActive() const override { return false; }
  void startVoiceChat() override {}
  void stopVoiceChat() override {}
  const std::string& voiceStatus() const override { return voiceStatus_; }
  bool wakeMuted() const override { return false; }
  void setWakeMuted(bool) override {}
  bool machineAsleep() const override { return false; }
  bool wakeListening() const override { return false; }
  bool isDictating() const override { return false; }
  bool canDictate() const override { return false; }
  void toggleDictation(const std::string&, std::function<void(const std::string&)>) override {}

 private:
  // Mutable because the const getters above return non-const references to these members.
  mutable Preferences preferences_;
  mutable Sheets sheets_{nullptr};
  mutable ModelSource models_{nullptr};
  std::optional<std::string> speaking_;
  std::string voiceStatus_;
};

// Each chat gets a random id, so two of them are told apart even with the same title. The messages
// are default-made, as the tests here need their number and not their text.
Conversation chat(std::string title, int messages) {
  Conversation c;
  c.id = Uuid::random();
  c.title = std::move(title);
  for (int i = 0; i < messages; ++i) c.messages.push_back(ChatMessage{});
  return c;
}

}  // namespace

TEST(ChatScreenState, TheHeaderFollowsTheOpenChatAndTheColumnsThroughTheState) {
  // Declaration order matters: the directory outlives the host whose settings file it holds, the
  // host outlives the state that refers to it, and the state outlives the views.
  test::TempDir dir;
  FakeChatScreenHost host(dir / "settings.json");
  ChatScreenState state(host, nullptr);
  ChatHeaderView header;
  header.setModel(&state);
  EXPECT_EQ(header.title(), "Orvik");
  EXPECT_FALSE(header.hasChat());

  QSignalSpy chatChanged(&header, &ChatHeaderView::chatChanged);
  host.open = chat("Tomatoes", 2);
  // Setting `host.open` is silent. This signal makes the header read the host again, and one
  // signal must give exactly one chatChanged.
  emit state.selectedIDChanged();
  EXPECT_EQ(chatChanged.count(), 1);
  EXPECT_EQ(header.title(), "Tomatoes");
  EXPECT_TRUE(header.hasMessages());

  // The columns' buttons follow the settings and the focus mode.
  host.preferences().setShowSidebar(false);
  // The button appears when the setting hides the sidebar, and the test emits no state signal for
  // it.
  EXPECT_TRUE(header.showSidebarButton());
  QSignalSpy columnsChanged(&header, &ChatHeaderView::columnsChanged);
  host.focus = true;
  emit state.focusModeChanged();
  EXPECT_EQ(columnsChanged.count(), 1);
  // Focus mode takes the button away although the setting still hides the sidebar.
  EXPECT_FALSE(header.showSidebarButton());
  // Writes the setting even while focus mode is on, so the sidebar's choice is kept for
  // afterwards.
  header.showSidebar();
  EXPECT_TRUE(host.preferences().showSidebar());

  // The chips and the lock menu ask the host.
  header.togglePrivate();
  EXPECT_EQ(host.recorded.asked, std::vector<std::string>{"private"});
  EXPECT_FALSE(header.locked());
  header.runLockItem(QStringLiteral("lock"));
  header.runLockItem(QStringLiteral("reveal"));
  header.runLockItem(QStringLiteral("lockNow"));  // not in an unlocked chat's menu
  // Three items were run and two sheets are expected: `lockNow` leaves no trace. The lock sheet
  // carries the id of the open chat, the reveal sheet carries none.
  EXPECT_EQ(host.sheetsShown, (std::vector<LockSheetKind>{LockSheetKind::lock(host.open->id), LockSheetKind::reveal()}));

  const WhereItRuns where = header.whereItRuns();
  // The wording depends on the model source, so the test asks just for some label.
  EXPECT_FALSE(where.label.isEmpty());
}

TEST(ChatScreenState, TheStripsEmptyStateAndMenuReadAndAskTheHost) {
  test::TempDir dir;
  FakeChatScreenHost host(dir / "settings.json");
  ChatScreenState state(host, nullptr);
  host.open = chat("Plans", 2);
  // Set before the strips get their model, so that the mode strip has a mode with a tip to show.
  host.mode.mode = WikiMode::automatic;

  ChatStripsView strips;
  strips.setModel(&state);
  ASSERT_FALSE(strips.modeStrip().tip.isEmpty());
  strips.hideTip();
  // Hiding the tip hands the host a new set with one entry. The strip is checked after the signal,
  // as the host's setter doesn't emit it.
  EXPECT_EQ(host.tips.size(), 1u);
  emit state.dismissedTipsChanged();
  EXPECT_TRUE(strips.modeStrip().tip.isEmpty());

  EmptyStateView empty;
  empty.setModel(&state);
  EXPECT_TRUE(empty.quickEnabled());
  QSignalSpy quickChanged(&empty, &EmptyStateView::quickChanged);
  host.busy = true;
  emit state.todoBusyChanged();
  EXPECT_EQ(quickChanged.count(), 1);
  EXPECT_FALSE(empty.quickEnabled());
  empty.openSearch();

  ChatActionsView actions;
  actions.setModel(&state);
  // Clears the busy flag the previous view needed, so that the menu is run from an idle host with
  // an open section.
  host.busy = false;
  host.sections = true;
  for (const char* id : {"palette", "rename", "import", "agent"}) actions.run(QString::fromLatin1(id));
  // The first "palette" comes from openSearch above, the second from the menu. "rename" is missing
  // here because it goes to Chats and is recorded there.
  EXPECT_EQ(host.asked, (std::vector<std::string>{"palette", "palette", "import", "agent"}));
  EXPECT_EQ(host.recorded.asked, std::vector<std::string>{"rename"});
  EXPECT_EQ(actions.saveHint(), "Have a conversation first.");

  ChatPage page;
  page.setModel(&state);
  page.exportAnswer(QStringLiteral("An answer."));
  EXPECT_EQ(page.sourceLabel(QStringLiteral("Garden#Tomatoes")), "label of Garden#Tomatoes");
  // A link in the page scheme is accepted and its remainder, "Tomatoes", becomes the page name.
  // The web link below returns false and asks the host for nothing.
  EXPECT_TRUE(page.openLink(QString::fromStdString(std::string(SafeMarkdown::pageLinkScheme) + ":Tomatoes")));
  EXPECT_FALSE(page.openLink(QStringLiteral("https://example.com/Tomatoes")));
  // Skips the four entries already compared above, leaving the export and the opened page. Another
  // entry in the earlier list would shift this offset.
  EXPECT_EQ(std::vector<std::string>(host.asked.begin() + 4, host.asked.end()),
            (std::vector<std::string>{"export An answer.", "page Tomatoes"}));
}

}  // namespace chat_screen_state_tests
