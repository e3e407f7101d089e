/*
 * Runs application start-up against a temporary folder, an in-memory keychain and fake timers,
 * then checks what the models show and what was left on disk. A test first arranges its world by
 * planting a key, writing files and queueing settings, because these are read while the model is
 * built and started. It then calls construct() for the settings steps alone, or launch() for the
 * whole of start-up with the event loop turned until loading ends. The later tests skip the
 * start-up path: they feed hot-key presses straight to their handler, or watch real Qt Quick
 * windows for their first frame.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qwindowsysteminterface.h>

#include "App/App.hpp"
#include "App/FirstFrameMark.hpp"
#include "App/Hotkeys.hpp"
#include "App/Startup.hpp"
#include "AppModel/AppModel.hpp"
#include "ChatModelFixture.hpp"
#include "FakeRecogniser.hpp"
#include "FakeTimers.hpp"
#include "Platform/Base64.hpp"
#include "Platform/Files.hpp"
#include "Platform/NetworkGate.hpp"
#include "Records/InMemoryKeychain.hpp"
#include "Records/SecretBox.hpp"
#include "Voice/RecognisingDictation.hpp"
#include "support/FileText.hpp"
#include "support/TempDir.hpp"
#include "Help/HelpSheets.hpp"

namespace startup_tests {

using namespace orvik;
using orvik::test::readText;
using orvik::test::writeText;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// The shortcut a first launch is expected to seed. The refusal sentence in launch() spells out the
// same label, so the two change together.
const ShortcutKey kSeeded{16, 0x1800, "Meta+Alt+Y"};

// Gives only the value part of a settings entry; store() puts the key before it. The shortcut is
// turned into JSON and then Base64, because a "bytes" entry holds its content as Base64 text.
std::string storedShortcut(const ShortcutKey& key) {
  const std::string json = nlohmann::json(key).dump();
  return R"({"kind":"bytes","value":")" + Base64::encode(Bytes(json.begin(), json.end())) + R"("})";
}

// Holds everything that outlives a single model. Two launches in one test therefore share the
// folder, the keychain and the clock, as two runs of the program on one machine would, while
// GoogleTest gives each test a new fixture and so a new folder.
class StartupTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path settingsFile = dir / "settings.json";
  fs::path data = dir / "share" / "Sundrelane";
  std::shared_ptr<InMemoryKeychain> keychain = std::make_shared<InMemoryKeychain>();
  std::shared_ptr<test::FakeTimers::Clock> clock = std::make_shared<test::FakeTimers::Clock>();
  // Every registration asked of the hot-key registry, and the ids it refuses.
  std::vector<std::pair<std::uint32_t, std::optional<ShortcutKey>>> registrations;
  // Read by the registrar in launch() at the moment of each registration, through the fixture and
  // not from a copy, so a test may change it while a model is running.
  std::set<std::uint32_t> heldElsewhere;
  std::vector<std::string> settings;  // entries ("\"key\":{...}") stored before start
  std::string localServer = "http://127.0.0.1:9";  // where the local model server is asked; nothing listens
  // The recogniser every dictation of the next model listens with.
  std::shared_ptr<test::FakeRecogniser> recogniser = std::make_shared<test::FakeRecogniser>();
  // Null unless a test sets it. construct() hands it over when it builds the services, so it has
  // to be set before that call.
  std::shared_ptr<DictationSession> dictation;

  // The App of each model made, as main() makes one beside it: the notes live in their own state.
  std::map<const AppModel*, std::unique_ptr<App>> apps;
  // A model goes after its App, as in main(): the App's background work may still reach it until then.
  struct AppFirst {
    // The deleter reaches back into the fixture, so a ModelPtr has to go before the fixture does.
    // Models kept as locals of a test body meet this.
    StartupTest* test;
    void operator()(AppModel* model) const {
      test->apps.erase(model);
      delete model;
    }
  };
  using ModelPtr = std::unique_ptr<AppModel, AppFirst>;

  // The gate is one object for the whole process. Without this reset, the test that shuts it would
  // leave it shut for whichever test runs next.
  void TearDown() override { NetworkGate::shared().configure(false, VPNStatus::unknown); }

  // construct() files an App under each model's address, so the lookup succeeds for a model made
  // there; at() throws for any other, a null one included. The references these accessors return
  // last only as long as the ModelPtr.
  App& appOf(const ModelPtr& model) { return *apps.at(model.get()); }
  NotesState& notesOf(const ModelPtr& model) { return apps.at(model.get())->notes(); }
  LibraryState& libraryOf(const ModelPtr& model) { return apps.at(model.get())->library(); }
  orvik::CalendarState& calendarOf(const ModelPtr& model) { return apps.at(model.get())->calendar(); }
  GuardState& guardOf(const ModelPtr& model) { return apps.at(model.get())->guard(); }
  FeedsState& feedsOf(const ModelPtr& model) { return apps.at(model.get())->feeds(); }
  MailState& mailOf(const ModelPtr& model) { return apps.at(model.get())->mail(); }
  FriendsState& friendsOf(const ModelPtr& model) { return apps.at(model.get())->friends(); }

  // Only queues the entry; nothing reaches the disk before construct(). The entry must already be
  // complete JSON, and the key is not escaped. A key stored twice ends up twice in the file, so
  // loops clear the list first.
  void store(const std::string& key, const std::string& entry) { settings.push_back("\"" + key + "\":" + entry); }

  // A valid master key already in the keychain, and a box over it for the test's own files.
  SecretBox plantKey() {
    // 32 bytes is the length a master key needs: the test with a 16-byte key expects it to be
    // refused. The keychain holds the key as Base64 text, not as raw bytes. The box returned uses
    // the same key, so what a test seals with it can be opened by the launched app.
    const Bytes key(32, 0x42);
    const std::string text = Base64::encode(key);
    keychain->plant(KeychainStore::applicationService, KeychainStore::masterKeyAccount,
                    Bytes(text.begin(), text.end()));
    return SecretBox(Crypto::SecureBytes(key));
  }

  // The model as its constructor leaves it: the settings steps of start-up only. Writes the settings
  // stored so far first, when there are any.
  ModelPtr construct() {
    // An empty list leaves the settings file alone, which lets a second launch read what the first
    // one wrote. A list that is not empty replaces the whole file, including anything an earlier
    // model saved.
    if (!settings.empty()) {
      std::string values;
      for (const auto& entry : settings) values += (values.empty() ? "" : ",") + entry;
      // Two queued entries a and b become {"version":1,"values":{a,b}}; the comma goes in only
      // once there is something before it.
      writeText(settingsFile, R"({"version":1,"values":{)" + values + "}}");
    }
    Services services;
    services.timers = std::make_unique<test::FakeTimers>(clock);
    services.localServerURL = localServer;
    services.dictation = dictation;
    // The deleter is in place before the App exists. Should the App's constructor throw, the model
    // is still deleted, since erasing a key that is not in the map does nothing.
    ModelPtr model(new AppModel(std::make_shared<SettingsStore>(settingsFile), std::move(services)), AppFirst{this});
    apps[model.get()] = std::make_unique<App>(*model);
    return model;
  }

  // Builds the model as main() does, runs start-up and waits for every loading task.
  ModelPtr launch() {
    auto model = construct();
    StartupServices services{
        KeychainStore(std::string(KeychainStore::applicationService), keychain),
        [folder = data] {
          // Makes the folder when start-up asks for it and not earlier, so a test can put its own
          // files there first or check that no conversation folder appeared.
          Files::makeFolders(folder);
          return folder;
        },
        [this](std::uint32_t id, const std::optional<ShortcutKey>& shortcut) -> std::optional<std::string> {
          // Recorded before the decision, so refused requests are in the list too. An empty
          // shortcut is a request as well: it stands for an id that has no shortcut.
          registrations.emplace_back(id, shortcut);
          // Only a real shortcut can be refused; clearing a held id succeeds. The returned text is
          // the reason for a refusal, and nullopt means the registration was accepted.
          if (shortcut && heldElsewhere.contains(id)) return "Another program already uses Meta+Alt+Y.";
          return std::nullopt;
        }};
    startApp(*apps.at(model.get()), std::move(services));
    // Loading finishes through the event loop, so sleeping here would never let it end. Each pass
    // handles events for at most 20 ms, and after ten seconds the loop gives up; the check below
    // then fails the test but still returns the model.
    QElapsedTimer waited;
    waited.start();
    const auto busy = [&] {
      return apps.at(model.get())->storeOpening().isStarting() || libraryOf(model).isRestoring() ||
             notesOf(model).isLoading();
    };
    while (busy() && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(busy());
    return model;
  }

  // True only when all nine stores are null, so a single one left open fails the caller. A store
  // added to the app belongs here and in the matching list of the first-launch test.
  bool noStoreIsOpen(const ModelPtr& model) {
    const AppModel& m = *model;
    const orvik::CalendarState& calendar = calendarOf(model);
    const GuardState& guard = guardOf(model);
    return !m.store() && !guard.hideStore() && !calendar.todoStore() && !calendar.calendarStore() &&
           !feedsOf(model).feedStore() && !notesOf(model).store() && !friendsOf(model).friendsStore() &&
           !mailOf(model).mailStore() && !guard.ledger();
  }
};

// ---- Asking the local model server ----

TEST_F(StartupTest, StartUpAsksTheLocalServerAndChoosesAModelThatCanChat) {
  test::TestHttpServer server;
  server.route("GET", "/api/tags",
               test::Response::text(R"({"models":[{"name":"nomic-embed-text:latest"},{"name":"qwen3:8b"}]})",
                                    "application/json"));
  server.route("POST", "/api/show", test::capabilitiesByName);
  // Has to come before launch(), because construct() copies the address into the services.
  localServer = server.baseURL();
  auto model = launch();
  const ModelsState& models = apps.at(model.get())->models();
  // launch() waits for the stores, the library and the notes, but not for the answer of the model
  // server, so that needs its own wait.
  ASSERT_TRUE(test::waitUntil([&] { return models.ollamaRunning(); }));
  EXPECT_EQ(models.ollamaModels(), (std::vector<std::string>{"nomic-embed-text:latest", "qwen3:8b"}));
  // Both models are listed, but only one can chat, so the embedder may neither appear here nor
  // become the current model, although the server names it first.
  EXPECT_EQ(models.chatModels(), std::vector<std::string>{"qwen3:8b"});
  EXPECT_EQ(models.currentModel(), "qwen3:8b");
  EXPECT_EQ(libraryOf(model).pageMatchingName(), "nomic-embed-text (Ollama)");  // the embedder is where pages are matched
}

// ---- Opening the secure stores ----

TEST_F(StartupTest, FirstLaunchMakesTheKeyAndFoldersAndStartsOneConversation) {
  auto model = launch();
  // Exactly one write: the new master key. A second would mean the key was made twice or something
  // else was put in the keychain.
  EXPECT_EQ(keychain->storeCount(), 1u);
  EXPECT_TRUE(keychain->contains(KeychainStore::applicationService, KeychainStore::masterKeyAccount));
  EXPECT_TRUE(fs::is_directory(data / "Transcripts"));
  // The mask keeps the nine permission bits and drops set-group-id and the like, which a parent
  // folder may pass on. What remains must be 0700: everything for the owner, nothing for group or
  // others.
  EXPECT_EQ(fs::status(data / "Transcripts").permissions() & fs::perms::all, fs::perms::owner_all);

  EXPECT_EQ(model->notices().error(), std::nullopt);
  for (const auto& line : {calendarOf(model).calendarMessage(), feedsOf(model).feedMessage(), notesOf(model).message(),
                           friendsOf(model).friendsMessage(), mailOf(model).mailMessage()})
    EXPECT_EQ(line, std::nullopt);
  EXPECT_TRUE(model->store() && guardOf(model).hideStore() && calendarOf(model).todoStore() && calendarOf(model).calendarStore() &&
              feedsOf(model).feedStore() && notesOf(model).store() && friendsOf(model).friendsStore() &&
              mailOf(model).mailStore() &&
              guardOf(model).ledger());
  EXPECT_EQ(guardOf(model).hideList(), HideList{});
  EXPECT_FALSE(guardOf(model).hideListFailed());
  EXPECT_FALSE(friendsOf(model).friendsBox().friends.empty());  // the starter friends
  EXPECT_FALSE(mailOf(model).mailbox().messages.empty());        // the starter mailbox
  ASSERT_EQ(model->chats().conversations().size(), 1u);
  EXPECT_TRUE(model->chats().conversations().front().messages.empty());
  EXPECT_EQ(model->selectedID(), model->chats().conversations().front().id);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  // Nothing is written for the new conversation, and the ledger reads nothing at start.
  EXPECT_TRUE(fs::is_empty(data / "Transcripts"));
  EXPECT_FALSE(fs::exists(data / "send-ledger.sundrelane"));
}

TEST_F(StartupTest, AKeychainThatFailsOrHoldsAnUnusableKeyNeverGetsANewKey) {
  struct Case {
    const char* name;
    std::function<void(InMemoryKeychain&)> arrange;
    KeychainError::Case error;
  };
  // The first two cases fail the lookup itself; the last two find an item that is no key. The
  // third is proper Base64 but decodes to 16 bytes, and the fourth contains '%', which is outside
  // the Base64 alphabet. In none of them may start-up store a replacement, since files sealed
  // under the old key could not be opened with a new one.
  const std::vector<Case> cases = {
      {"lookup refused (locked)",
       [](InMemoryKeychain& k) {
         k.setFailure(InMemoryKeychain::Operation::lookup, KeychainError(KeychainError::Case::locked));
       },
       KeychainError::Case::locked},
      {"no keychain service",
       [](InMemoryKeychain& k) {
         k.setFailure(InMemoryKeychain::Operation::lookup, KeychainError(KeychainError::Case::unavailable));
       },
       KeychainError::Case::unavailable},
      {"a key of 16 bytes",
       [](InMemoryKeychain& k) {
         const std::string shortKey = Base64::encode(Bytes(16, 1));
         k.plant(KeychainStore::applicationService, KeychainStore::masterKeyAccount,
                 Bytes(shortKey.begin(), shortKey.end()));
       },
       KeychainError::Case::invalidMasterKey},
      {"not Base64",
       [](InMemoryKeychain& k) {
         k.plant(KeychainStore::applicationService, KeychainStore::masterKeyAccount, Bytes{'%', '%', 0xff});
       },
       KeychainError::Case::invalidMasterKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new keychain for each case keeps a failure or item of the case before out of this one. The
    // data folder is shared, which works because no case may create the conversation folder.
    keychain = std::make_shared<InMemoryKeychain>();
    c.arrange(*keychain);
    const std::size_t itemsBefore = keychain->itemCount();
    auto model = launch();
    EXPECT_EQ(keychain->storeCount(), 0u);
    EXPECT_EQ(keychain->itemCount(), itemsBefore);
    // The sentence carries the keychain error's own text, so the expected line is built from the
    // same error instead of being spelled out for each case.
    EXPECT_EQ(model->notices().error(), "Couldn’t open secure storage: " + std::string(KeychainError(c.error).what()) +
                                         ". Conversations won’t be saved.");
    EXPECT_TRUE(noStoreIsOpen(model));
    ASSERT_EQ(model->chats().conversations().size(), 1u);
    EXPECT_EQ(model->selectedID(), model->chats().conversations().front().id);
    EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
    EXPECT_EQ(guardOf(model).hideList(), HideList{});
    EXPECT_FALSE(guardOf(model).hideListFailed());
    EXPECT_FALSE(fs::exists(data / "Transcripts"));
  }
  // The last unusable key is still there, untouched.
  EXPECT_EQ(keychain->lookup(KeychainStore::applicationService, KeychainStore::masterKeyAccount)->size(), 3u);
}

TEST_F(StartupTest, AConversationFolderThatCannotBeMadeStopsEveryStore) {
  plantKey();
  fs::create_directories(data);
  // A plain file in the folder's place makes creating the folder fail whatever rights the tests
  // run with, which removing write permission would not do for root.
  writeText(data / "Transcripts", "a file where the folder belongs");
  auto model = launch();
  // The fallback to an empty string lets a missing error fail the checks below with a message
  // instead of throwing.
  const std::string line = model->notices().error().value_or("");
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  EXPECT_EQ(line.rfind("Couldn’t open secure storage: ", 0), 0u) << line;
  EXPECT_TRUE(line.ends_with(". Conversations won’t be saved.")) << line;
  EXPECT_EQ(line.find((data / "Transcripts").string()), std::string::npos) << "no path in the sentence";
  EXPECT_TRUE(noStoreIsOpen(model));
  EXPECT_EQ(model->chats().conversations().size(), 1u);
}

TEST_F(StartupTest, UnreadableFilesGiveTheirSentencesAndAreLeftAsTheyAre) {
  plantKey();
  const std::vector<std::string> files = {"todos.sundrelane",         "calendar.sundrelane",
                                          "feeds.sundrelane",         "notes.sundrelane",
                                          "friends-test.sundrelane",  "mail-test.sundrelane",
                                          "hide-list.sundrelane"};
  fs::create_directories(data);
  // Each file names itself in its content, so the comparison at the end notices a file that was
  // rewritten and also one that was swapped with another.
  for (const auto& name : files) writeText(data / name, "not sealed: " + name);
  auto model = launch();

  EXPECT_TRUE(calendarOf(model).todos().empty());
  EXPECT_EQ(calendarOf(model).calendarMessage(),
            "Couldn’t read your saved calendar, so it starts empty. The file was left as it is.");
  EXPECT_EQ(feedsOf(model).feedMessage(),
            "Couldn’t read your saved feeds, so the RSS Reader starts empty. The file was left as it is.");
  EXPECT_EQ(notesOf(model).message(), "Couldn’t read your saved notes, so none are shown. The file was left as it is.");
  EXPECT_EQ(friendsOf(model).friendsMessage(),
            "Couldn’t read the saved test friends, so they start fresh. The file was left as it is.");
  EXPECT_EQ(mailOf(model).mailMessage(),
            "Couldn’t read the saved test mailbox, so it starts fresh. The file was left as it is.");
  EXPECT_TRUE(guardOf(model).hideListFailed());
  EXPECT_TRUE(notesOf(model).notes().empty());
  EXPECT_FALSE(friendsOf(model).friendsBox().friends.empty());
  EXPECT_FALSE(mailOf(model).mailbox().messages.empty());
  // The note, friends and mailbox stores are dropped; the others stay and keep or set aside their files.
  EXPECT_FALSE(notesOf(model).store());
  EXPECT_FALSE(friendsOf(model).friendsStore());
  EXPECT_FALSE(mailOf(model).mailStore());
  EXPECT_TRUE(calendarOf(model).todoStore() && calendarOf(model).calendarStore() && feedsOf(model).feedStore() &&
              guardOf(model).hideStore());
  // An empty list in memory here means "not read", not "no to-dos". Saving it would wipe the file,
  // so the store that stays open has to refuse.
  EXPECT_THROW(calendarOf(model).todoStore()->save({}), std::exception);  // the unread list is never replaced
  for (const auto& name : files) EXPECT_EQ(readText(data / name), "not sealed: " + name) << name;
}

TEST_F(StartupTest, AStepThatFailsWithoutALineOfItsOwnSaysSoOnTheErrorLine) {
  plantKey();
  fs::create_directories(data);
  // The other files are absent, which is no failure, so the error line can come only from the
  // to-dos step.
  writeText(data / "todos.sundrelane", "not sealed");
  auto model = launch();
  EXPECT_TRUE(calendarOf(model).todos().empty());
  EXPECT_EQ(model->notices().error(), "Couldn’t read your saved to-dos, so none are shown. The file was left as it is.");
  EXPECT_EQ(readText(data / "todos.sundrelane"), "not sealed");
}

TEST_F(StartupTest, TheHideListSentenceNamesThePausedCloudSends) {
  plantKey();
  fs::create_directories(data);
  // Valid JSON, but not sealed with the key, so it counts as unreadable just as random text would.
  writeText(data / "hide-list.sundrelane", "{}");
  auto model = launch();
  // The launch selection, which may come after, does not clear it.
  ASSERT_EQ(model->chats().conversations().size(), 1u);
  EXPECT_TRUE(guardOf(model).hideListFailed());
  EXPECT_EQ(model->notices().error(),
            "Couldn’t read your hide list, so sends to cloud models are paused. Local models still work. Open "
            "Settings → Privacy to reset it.");
}

// ---- The conversation shown at launch ----

class LaunchChoiceTest : public StartupTest {
 protected:
  std::unique_ptr<TranscriptStore> transcripts;
  int clockSeconds = 0;

  void SetUp() override {
    // The key goes into the keychain before launch, so start-up finds it instead of making one and
    // can open what this store writes to the same folder.
    const SecretBox box = plantKey();
    transcripts = std::make_unique<TranscriptStore>(data / "Transcripts", box, [this] {
      // Each reading is one second after the last: 1,700,000,000, then 1,700,000,001, and so on.
      // Conversations saved in quick succession thus get distinct times, and the order of the
      // calls decides which is newest.
      return Date{std::chrono::seconds(1'700'000'000 + clockSeconds++)};
    });
  }

  // Returns the conversation so a test can compare its id with the selection. Without a message it
  // is the kind of empty conversation that a launch may pick up again.
  Conversation saved(const std::string& title, bool withMessage = true) {
    Conversation c = Conversation::started(false, false);
    c.title = title;
    if (withMessage) c.messages.push_back(ChatMessage{Role::user, "hello", {}, {}});
    transcripts->save(c);
    return c;
  }

  // The record is filled with placeholder bytes and the key is not kept, so tests can look at such
  // a chat only from outside: that it is listed, hidden or selected.
  Uuid locked(bool hidden) {
    Conversation c = Conversation::started(false, false);
    transcripts->saveLocked(c, LockRecord{1, 1000, Bytes(16, 0x11), Bytes(60, 0x22), 1000, Bytes(16, 0x33),
                                          Bytes(60, 0x44)},
                            SecretBox::generateKey(), hidden);
    return c.id;
  }
};

TEST_F(LaunchChoiceTest, TheLibraryLaunchShowsTheNewestConversationAndStartsNone) {
  saved("older");
  const Conversation newest = saved("newest");
  store("openingPage", R"({"kind":"string","value":"knowledgeBase"})");
  auto model = launch();
  // Still two: with another opening page, an existing conversation is selected and no empty one is
  // added.
  ASSERT_EQ(model->chats().listedChats().size(), 2u);
  EXPECT_EQ(model->selectedID(), newest.id);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);
}

TEST_F(LaunchChoiceTest, TheAssistantLaunchOpensOnAConversationWithoutMessages) {
  saved("older");
  saved("newest");
  auto model = launch();
  // The two saved ones plus the new empty one, which is listed first.
  ASSERT_EQ(model->chats().listedChats().size(), 3u);
  EXPECT_EQ(model->chats().listedChats().front().messageCount, 0u);
  EXPECT_EQ(model->selectedID(), model->chats().listedChats().front().id);

  // An empty stored conversation is chosen again rather than a second one made.
  const Conversation empty = saved("empty", false);
  // The count stays at three because the first launch never wrote its own empty conversation: the
  // folder holds "older", "newest" and "empty". Had a second one been made, there would be four.
  auto again = launch();
  EXPECT_EQ(again->chats().listedChats().size(), 3u);
  EXPECT_EQ(again->selectedID(), empty.id);
}

TEST_F(LaunchChoiceTest, OnlyLockedChatsSelectOneThatIsNotHidden) {
  locked(true);
  const Uuid shown = locked(false);
  store("openingPage", R"({"kind":"string","value":"friends"})");
  auto model = launch();
  EXPECT_TRUE(model->chats().conversations().empty());
  EXPECT_EQ(model->selectedID(), shown);
  EXPECT_EQ(model->locks().lockedHeaders().size(), 2u);
  EXPECT_EQ(model->locks().hiddenIDs().size(), 1u);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::friends);
}

TEST_F(LaunchChoiceTest, OnlyHiddenLockedChatsStartANewConversation) {
  const Uuid hidden = locked(true);
  // Asks for the library, yet the test ends in the chats: when a conversation has to be started
  // because only hidden ones exist, the sidebar goes to it instead of the opening page.
  store("openingPage", R"({"kind":"string","value":"knowledgeBase"})");
  auto model = launch();
  EXPECT_EQ(model->locks().hiddenIDs(), (std::set<Uuid>{hidden}));
  ASSERT_EQ(model->chats().conversations().size(), 1u);
  EXPECT_EQ(model->selectedID(), model->chats().conversations().front().id);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
}

// ---- Settings steps: the launch place and the seeded shortcut ----

TEST_F(StartupTest, TheLaunchPlaceFallsBackToChatsWhenItsPlaceIsHidden) {
  struct Case {
    const char* openingPage;
    const char* hiddenTabs;
    SidebarMode expected;
  };
  // The second row hides a different tab, to show that only hiding the opening page itself causes
  // the fallback.
  const std::vector<Case> cases = {
      {"friends", R"(["friends"])", SidebarMode::chats},
      {"friends", R"(["rss"])", SidebarMode::friends},
      {"knowledgeBase", R"([])", SidebarMode::wiki},
      {"browser", R"(["browser","library"])", SidebarMode::chats},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.openingPage) + " hiding " + c.hiddenTabs);
    settings.clear();
    store("openingPage", std::string(R"({"kind":"string","value":")") + c.openingPage + "\"}");
    store("hiddenTabs", std::string(R"({"kind":"array","value":)") + c.hiddenTabs + "}");
    // The constructor already chooses the launch place, so these rows need no stores and no full
    // launch.
    auto model = construct();
    EXPECT_EQ(model->sidebarMode(), c.expected);
    EXPECT_EQ(model->contextTab(), model->preferences().defaultContextTab());
  }
}

TEST_F(StartupTest, TheFirstLaunchSeedsTheGlobalShortcutOnceAndRegistersIt) {
  auto model = launch();
  EXPECT_EQ(model->preferences().globalShortcut(), kSeeded);
  EXPECT_EQ(model->preferences().globalShortcutAction(), GlobalShortcutAction::dictate);
  // Both ids are asked for, in this order, even though the voice shortcut has none yet.
  EXPECT_EQ(registrations,
            (decltype(registrations){{AppModel::globalHotkeyID, kSeeded}, {AppModel::voiceHotkeyID, std::nullopt}}));
  // A new store reads the file again, which proves the values reached the disk and not just the
  // model's memory.
  SettingsStore written(settingsFile);
  EXPECT_TRUE(written.readBool("shortcutsSeeded"));
  EXPECT_TRUE(written.readBytes("globalShortcut").has_value());
  EXPECT_TRUE(model->sheets().isUp(HelpSheets::onboarding));  // a first launch greets with the setup checklist

  // Removed by the user: it stays removed at the next launch, and hot key 1 is not registered.
  model->preferences().setGlobalShortcut(std::nullopt);
  // Ends the first run before the next begins. The seeding flag it saved, not the presence of a
  // shortcut, is what keeps the second run from seeding again.
  model.reset();
  settings.clear();
  registrations.clear();
  auto next = launch();
  EXPECT_EQ(next->preferences().globalShortcut(), std::nullopt);
  EXPECT_EQ(registrations.front(), (std::pair<std::uint32_t, std::optional<ShortcutKey>>{1, std::nullopt}));
}

TEST_F(StartupTest, AStoredShortcutIsKeptWhenTheSeedingFlagIsMissing) {
  const ShortcutKey own{0, 0x1100, "Meta+Ctrl+A"};
  // Only the shortcut is stored, without the seeding flag. Start-up has to keep it, and still
  // write the flag.
  store("globalShortcut", storedShortcut(own));
  store("globalShortcutAction", R"({"kind":"string","value":"front"})");
  auto model = launch();
  EXPECT_EQ(model->preferences().globalShortcut(), own);
  EXPECT_EQ(model->preferences().globalShortcutAction(), GlobalShortcutAction::front);
  EXPECT_TRUE(SettingsStore(settingsFile).readBool("shortcutsSeeded"));
}

TEST_F(StartupTest, AShortcutHeldByAnotherProgramIsNeverShownAsSet) {
  heldElsewhere = {AppModel::globalHotkeyID};
  store("onboardingDone", R"({"kind":"boolean","value":true})");
  auto model = launch();
  EXPECT_EQ(model->preferences().globalShortcut(), std::nullopt);
  EXPECT_EQ(model->globalShortcutRefusal(), "Another program already uses Meta+Alt+Y.");
  // The choice itself is kept, so the next launch tries it again.
  EXPECT_TRUE(SettingsStore(settingsFile).readBytes("globalShortcut").has_value());

  // Set again by the user: refused the same way; once the other program lets go, it is set.
  model->preferences().setGlobalShortcut(kSeeded);
  EXPECT_EQ(model->preferences().globalShortcut(), std::nullopt);
  // Takes effect without a relaunch, since the registrar looks at this set on each request.
  heldElsewhere.clear();
  model->preferences().setGlobalShortcut(kSeeded);
  EXPECT_EQ(model->preferences().globalShortcut(), kSeeded);
  EXPECT_EQ(model->globalShortcutRefusal(), std::nullopt);
}

TEST_F(StartupTest, TheKillSwitchShutsTheGateAtLaunchWhateverTheVPNWasBefore) {
  // Leaves a connected VPN in the shared gate on purpose. Launch must not rely on that old state,
  // so the gate has to end up shut.
  NetworkGate::shared().configure(false, VPNStatus::connected);
  store("vpnKillSwitch", R"({"kind":"boolean","value":true})");
  auto model = launch();  // the launch selection keeps the line
  EXPECT_TRUE(NetworkGate::shared().blocksOutbound());
  EXPECT_EQ(model->notices().error(), std::string(NetworkGate::explanation));
}

TEST_F(StartupTest, ThePlainNotesFolderReopensFromItsBookmark) {
  fs::create_directories(dir / "My notes");
  const std::string path = (dir / "My notes").string();
  // The bookmark is simply the folder's path as bytes.
  store("notesFolderBookmark", R"({"kind":"bytes","value":")" + Base64::encode(Bytes(path.begin(), path.end())) + "\"}");
  auto model = launch();
  ASSERT_TRUE(notesOf(model).plainNoteFolder().has_value());
  EXPECT_EQ(notesOf(model).plainNoteFolder()->root(), dir / "My notes");

  // Removes the folder only because it is empty; if the first launch had put a file in it, this
  // call would throw. The next launch writes the same bookmark again, now pointing at nothing.
  fs::remove(dir / "My notes");
  auto gone = launch();
  EXPECT_FALSE(notesOf(gone).plainNoteFolder().has_value());
}

}  // namespace

// ---- Library sections ----

namespace {

std::string bytesEntry(const std::string& text) {
  return R"({"kind":"bytes","value":")" + Base64::encode(Bytes(text.begin(), text.end())) + "\"}";
}

Workspace section(const std::string& name, const fs::path& folder) {
  const std::string path = folder.string();
  // The folder name is wrong on purpose, so a test can see that opening the section takes the name
  // from the folder itself. Making the folder is left to the caller.
  return Workspace{Uuid::random(), name, Bytes(path.begin(), path.end()), "old name", "research", std::nullopt};
}

// Reads from disk with a new store, for comparison with the sections in memory. A missing key
// gives an empty list; content that does not parse throws and fails the test.
std::vector<Workspace> storedSections(const fs::path& settingsFile) {
  const auto bytes = SettingsStore(settingsFile).readBytes("workspaces");
  if (!bytes) return {};
  return nlohmann::json::parse(stringOf(*bytes)).get<std::vector<Workspace>>();
}

}  // namespace

TEST_F(StartupTest, SectionsReopenFromTheirFoldersAndMissingOnesStayListedUnavailable) {
  fs::create_directories(dir / "Work");
  const Workspace work = section("Work", dir / "Work");
  const Workspace gone = section("Travel", dir / "Travel");
  const Workspace alsoGone = section("Recipes", dir / "Recipes");
  // The section that exists sits between two missing ones, so dropping or reordering any of them
  // would change what is found at index 1.
  store("workspaces", bytesEntry(nlohmann::json(std::vector<Workspace>{gone, work, alsoGone}).dump()));
  auto model = launch();

  // A folder that is missing (a drive not mounted yet) keeps its section, unavailable, in its place.
  ASSERT_EQ(libraryOf(model).workspaces().size(), 3u);
  EXPECT_EQ(libraryOf(model).workspaces()[1].id, work.id);
  EXPECT_EQ(libraryOf(model).workspaces()[1].folderName, "Work");
  EXPECT_EQ(libraryOf(model).kbs().size(), 1u);
  EXPECT_TRUE(libraryOf(model).kbs().contains(work.id));
  EXPECT_TRUE(libraryOf(model).isUnavailable(gone.id));
  EXPECT_EQ(libraryOf(model).scopedURLs().at(work.id), dir / "Work");
  // The corrected folder name must be saved too, not just shown.
  EXPECT_EQ(storedSections(settingsFile), libraryOf(model).workspaces());
  EXPECT_EQ(model->notices().info(),
            "The folder for “Travel”, “Recipes” isn’t where it was, so those sections are unavailable for now. Your "
            "files are untouched. When the folder is back, they open again.");
}

TEST_F(StartupTest, TheOlderSingleFolderBecomesThePersonalSection) {
  fs::create_directories(dir / "Wiki");
  store("workspaces", bytesEntry("[{\"id\":1}]"));  // does not decode: the older key is read
  store("kbBookmark", bytesEntry((dir / "Wiki").string()));
  auto model = launch();
  ASSERT_EQ(libraryOf(model).workspaces().size(), 1u);
  EXPECT_EQ(libraryOf(model).workspaces().front().name, "Personal");
  EXPECT_EQ(libraryOf(model).workspaces().front().templateID, "personal");
  EXPECT_EQ(libraryOf(model).workspaces().front().folderName, "Wiki");
  EXPECT_EQ(libraryOf(model).kbs().size(), 1u);
  EXPECT_EQ(storedSections(settingsFile), libraryOf(model).workspaces());
  EXPECT_EQ(model->notices().info(), std::nullopt);
  // The older key is never written or removed.
  EXPECT_TRUE(SettingsStore(settingsFile).readBytes("kbBookmark").has_value());
}

TEST_F(StartupTest, OneMissingSectionIsNamedAlone) {
  store("workspaces", bytesEntry(nlohmann::json(std::vector<Workspace>{section("Travel", dir / "Travel")}).dump()));
  auto model = launch();
  EXPECT_EQ(libraryOf(model).workspaces().size(), 1u);
  EXPECT_TRUE(libraryOf(model).kbs().empty());
  EXPECT_EQ(model->notices().info(),
            "The folder for “Travel” isn’t where it was, so that section is unavailable for now. Your files are "
            "untouched. When the folder is back, it opens again.");
}

// ---- Hot-key presses ----

namespace {

// Puts the application in `state`, as the desktop does when another program or this one takes the focus,
// after whatever the window system has queued: a window an earlier test showed in this program may have
// left it active.
void putApplication(Qt::ApplicationState state) {
  // Must come before the state is set: a focus change still in the queue would otherwise be
  // handled later and overwrite it.
  QWindowSystemInterface::flushWindowSystemEvents();
  // Sets the state through Qt's private API, because a test cannot count on the desktop to give or
  // take the focus.
  QGuiApplicationPrivate::setApplicationState(state);
}

}  // namespace

// The global shortcut brings the window forward while another program is in front, asking for dictation when
// that is its action, and hides every window while the app is.
TEST_F(StartupTest, TheGlobalShortcutBringsTheWindowForwardAndAsksForDictation) {
  auto model = construct();  // first run: the seeded shortcut dictates
  App& app = appOf(model);
  QWindow window;
  putApplication(Qt::ApplicationInactive);
  answerHotkey(app, &window, AppModel::globalHotkeyID);
  EXPECT_TRUE(window.isVisible());
  // The token counts requests. The first press raises it from 0 to 1; hiding the window, and the
  // press after the action is changed to "front", leave it at 1.
  EXPECT_EQ(app.voice().dictationRequestToken(), 1);

  putApplication(Qt::ApplicationActive);
  answerHotkey(app, &window, AppModel::globalHotkeyID);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(app.voice().dictationRequestToken(), 1);

  model->preferences().setGlobalShortcutAction(GlobalShortcutAction::front);
  putApplication(Qt::ApplicationInactive);
  answerHotkey(app, &window, AppModel::globalHotkeyID);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(app.voice().dictationRequestToken(), 1);
}

// The voice shortcut ends a running conversation; otherwise it starts one in the voice card, leaving the
// focus where it is, or asks the chat page for one in the main window.
TEST_F(StartupTest, TheVoiceShortcutStartsOrStopsAConversationWhereTheVoiceSurfaceSays) {
  struct Case {
    VoiceSurface surface;
    bool running;
    bool windowShown;
    qint64 chatRequests;
    bool runningAfter;
    bool headless;
  };
  // In the widget row that starts, the conversation runs at once without a window. In the window
  // row that starts, the press only shows the window and raises the request count to 1; nothing
  // runs yet, because the chat page has to take up the request. Both running rows just stop, and
  // no window appears.
  const Case cases[] = {
      {VoiceSurface::widget, false, false, 0, true, true},
      {VoiceSurface::widget, true, false, 0, false, false},
      {VoiceSurface::window, false, true, 1, false, false},
      {VoiceSurface::window, true, false, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.surface)) + (c.running ? ", running" : ""));
    // Each pass gets its own recogniser and session, so no listening carries over from the row
    // before. Both are made before construct(), which takes the session.
    recogniser = std::make_shared<test::FakeRecogniser>();
    dictation = std::make_shared<RecognisingDictation>(recogniser, std::make_shared<test::FakeTimers>(clock));
    auto model = construct();
    App& app = appOf(model);
    model->preferences().setVoiceSurface(c.surface);
    if (c.running) app.voice().startVoiceChat(false, false);
    ASSERT_EQ(app.voice().voiceChatActive(), c.running);
    QWindow window;
    answerHotkey(app, &window, AppModel::voiceHotkeyID);
    EXPECT_EQ(window.isVisible(), c.windowShown);
    EXPECT_EQ(app.voice().voiceChatRequestToken(), c.chatRequests);
    EXPECT_EQ(app.voice().voiceChatActive(), c.runningAfter);
    EXPECT_EQ(app.voice().voiceHeadless(), c.headless);
    EXPECT_EQ(app.voice().dictationRequestToken(), 0);
    answerHotkey(app, &window, 7);  // an id nobody registered
    EXPECT_EQ(app.voice().voiceChatRequestToken(), c.chatRequests);
    EXPECT_EQ(app.voice().voiceChatActive(), c.runningAfter);
    app.voice().stopVoiceChat();
    clock->advance(std::chrono::seconds(2));  // the stopped turn's session closes
  }
}

// ---- The first frame ----

// Start-up reads nothing before the window has shown a frame, then runs once however many frames follow;
// a window that shows none still starts after the longest wait.
TEST_F(StartupTest, StartUpWaitsForTheFirstFrameAndRunsOnce) {
  QQuickWindow shown;
  shown.resize(200, 100);
  int started = 0;
  // The long limit keeps the fallback out of the way, so a start seen soon after show() was caused
  // by a frame.
  afterFirstFrame(shown, [&] { ++started; }, std::chrono::minutes(1));
  QCoreApplication::processEvents();
  EXPECT_EQ(started, 0);
  int frames = 0;
  // Qt Quick may emit frameSwapped on its render thread. The queued connection moves the counting
  // to this thread, so a plain int is enough.
  QObject::connect(&shown, &QQuickWindow::frameSwapped, &shown, [&] { ++frames; }, Qt::QueuedConnection);
  shown.show();
  ASSERT_TRUE(test::waitUntil([&] { return started == 1; }));
  for (int more = 0; more < 3; ++more) {
    // Waits for each frame before asking for another, since several update() calls in a row can be
    // merged into one frame.
    const int before = frames;
    shown.update();
    ASSERT_TRUE(test::waitUntil([&] { return frames > before; }));
  }
  EXPECT_EQ(started, 1);

  QQuickWindow hidden;
  // Never shown, so no frame can come and only the 50 ms limit can start it. The count is shared
  // with the first window, hence 2.
  afterFirstFrame(hidden, [&] { ++started; }, std::chrono::milliseconds(50));
  ASSERT_TRUE(test::waitUntil([&] { return started == 2; }));
}

// The mark the start-up benchmark times is written once, from the first frame on, and only when asked for.
TEST_F(StartupTest, TheFirstFrameIsMarkedOnceWhenAsked) {
  for (const bool asked : {true, false}) {
    SCOPED_TRACE(asked);
    if (asked)
      qputenv("ORVIK_FIRST_FRAME_MARK", "1");
    else
      qunsetenv("ORVIK_FIRST_FRAME_MARK");
    // Declared before the window, so it is closed after the window is gone and the mark never
    // meets a closed file. tmpfile() can return null, which is checked before use.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> told(std::tmpfile(), &std::fclose);
    ASSERT_TRUE(told);
    QQuickWindow window;
    window.resize(200, 100);
    markFirstFrame(window, told.get());
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { ++frames; }, Qt::QueuedConnection);
    window.show();
    // Three frames give a mark that repeats the chance to show up. The comparison is "at least",
    // because the window may draw more often than asked.
    for (int shown = 1; shown <= 3; ++shown) {
      ASSERT_TRUE(test::waitUntil([&] { return frames >= shown; }));
      window.update();
    }
    // C requires a repositioning call between writing to a stream and reading from it; this also
    // goes back to the start of the text.
    std::rewind(told.get());
    std::string text;
    // The character is kept as an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(told.get())) != EOF;) text += char(c);
    EXPECT_EQ(text, asked ? std::string(kFirstFrameMark) + "\n" : "");
  }
  qunsetenv("ORVIK_FIRST_FRAME_MARK");
}

}  // namespace startup_tests
