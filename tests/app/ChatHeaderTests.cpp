/*
 * Mounts the ChatHeader QML item in the main-window fixture and checks that the header and the
 * shared model stay in step, in both directions. The tests change state through model setters, or
 * through clicks, key presses and invoked menu signals, then read QML properties by object name or
 * read the model back. The menus and popovers must be built in SetUp before their items can be
 * found by name. Where a popup or a background task is involved the tests wait with a time limit;
 * elsewhere they expect the new state as soon as the call returns.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include "Chat/ChatHeaderView.hpp"
#include "ChatScreen/HeaderTexts.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Records/ChatLock.hpp"
#include "Records/SecretBox.hpp"
#include "MainWindowFixture.hpp"
#include "Chat/ChatSheets.hpp"

namespace chat_header_tests {

using namespace orvik;
using namespace sundrelane;
using namespace std::chrono_literals;
using orvik::test::MainWindowTest;

namespace {

// Keeps the Qt event loop running until the condition holds or 3000 ms have passed. A timeout only
// gives false, so a caller that depends on the result has to assert it.
bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 3000); }

// Looks everything up by object name below `header`, so a renamed QML object shows up here as a
// null lookup rather than as a build error.
class ChatHeaderTest : public MainWindowTest {
 protected:
  // Null until SetUp has mounted the item; nothing in this class deletes it.
  QQuickItem* header = nullptr;

  void SetUp() override {
    MainWindowTest::SetUp();
    header = mount("ChatHeader {}", QRectF(0, 0, 1300, 40));
    // A fatal failure returns from SetUp before the menus are built on a null header, and
    // GoogleTest then skips the test body.
    ASSERT_NE(header, nullptr);
    // Its menus and popovers, made as their first opening makes them, so a test reads their items.
    makeOnDemand(header);
  }
  // Gives null for a missing name and also for an object that is not a visual item, such as a
  // menu. Those are read through object() instead.
  QQuickItem* at(const char* name) const { return qobject_cast<QQuickItem*>(findIn(header, name)); }
  QObject* object(const char* name) const { return findIn(header, name); }
  // True only if the item exists and is effectively visible, which in Qt Quick includes its
  // parents. A missing item and a hidden one both give false.
  bool shown(const char* name) const {
    QQuickItem* found = at(name);
    return found != nullptr && found->isVisible();
  }
  // Sends a real mouse press and release to the window at the item's centre, so the item must be
  // laid out and not covered for the click to reach it.
  void click(const char* name) const { QTest::mouseClick(window, Qt::LeftButton, {}, centre(at(name))); }
  // Replaces the whole list with one chat and selects it, so list[0] is that chat in the tests.
  // The returned value is a copy: its id stays useful, but later changes in the model do not
  // appear in it.
  Conversation open(bool withMessage) {
    Conversation chat = Conversation::started(false, false);
    chat.title = "Tomato plans";
    if (withMessage) chat.messages.push_back({Role::user, "Hello", {}, {}});
    // The list goes in before the selection so that the selected id already names a chat in it.
    model->chats().setConversations({chat});
    model->setSelectedID(chat.id);
    return chat;
  }
  // Runs the menu item `name` of menu `menu` as a click on it would.
  void trigger(const char* name) const {
    QObject* item = object(name);
    // The assertions here leave only trigger(), not the test that called it, so callers check the
    // outcome themselves.
    ASSERT_NE(item, nullptr) << name;
    // Invoking the signal directly would fire even on a disabled item, which a user could not
    // click, so the enabled state is checked first.
    ASSERT_TRUE(item->property("enabled").toBool()) << name;
    QMetaObject::invokeMethod(item, "triggered");
  }
};

// Walks through three states: no chat, an empty chat and a chat with a message. The chips need
// only a chat, while quickButtons also needs a message.
TEST_F(ChatHeaderTest, WithoutAChatOnlyTheTitleCapsuleWhereItRunsAndActionsShow) {
  EXPECT_EQ(object("chatTitle")->property("text").toString(), "Orvik");
  for (const char* name : {"privateChip", "lockMenuButton", "incognitoChip", "quickButtons"}) EXPECT_FALSE(shown(name)) << name;
  for (const char* name : {"modelCapsule", "whereItRuns", "actionsMenuButton"}) EXPECT_TRUE(shown(name)) << name;

  open(false);
  EXPECT_EQ(object("chatTitle")->property("text").toString(), "Tomato plans");
  for (const char* name : {"privateChip", "lockMenuButton", "incognitoChip"}) EXPECT_TRUE(shown(name)) << name;
  EXPECT_FALSE(shown("quickButtons"));
  // Changes the chat in place without selecting it again, so the header has to notice the new
  // message by itself.
  model->chats().modifyConversations([](auto& list) { list[0].messages.push_back({Role::user, "Hi", {}, {}}); });
  EXPECT_TRUE(shown("quickButtons"));
}

TEST_F(ChatHeaderTest, TheChipsSwitchTheOpenChatsPrivacy) {
  open(true);
  EXPECT_FALSE(object("privateChip")->property("on").toBool());
  // Two clicks make a round trip, normal to sensitive and back to normal, and the model has
  // changed by the time each click returns.
  click("privateChip");
  EXPECT_EQ(model->selectedConversation()->sensitivity, Sensitivity::sensitive);
  EXPECT_TRUE(object("privateChip")->property("on").toBool());
  click("privateChip");
  EXPECT_EQ(model->selectedConversation()->sensitivity, Sensitivity::normal);

  EXPECT_FALSE(object("incognitoChip")->property("on").toBool());  // absent counts as off
  click("incognitoChip");
  // isIncognito is optional, so comparing with true is false both for an absent value and for
  // false. The change is waited for, unlike that of the private chip.
  ASSERT_TRUE(waitFor([&] { return model->selectedConversation()->isIncognito == true; }));
  EXPECT_TRUE(object("incognitoChip")->property("on").toBool());
}

TEST_F(ChatHeaderTest, HiddenColumnsGetAButtonBackExceptInFocusMode) {
  EXPECT_FALSE(shown("showSidebarButton"));
  EXPECT_FALSE(shown("showPanelButton"));
  model->preferences().setShowSidebar(false);
  model->preferences().setShowContextPanel(false);
  EXPECT_TRUE(shown("showSidebarButton"));
  EXPECT_TRUE(shown("showPanelButton"));
  // Focus mode hides the buttons without touching the two preferences. Both columns are therefore
  // still switched off when it ends, and the clicks below have something to bring back.
  model->setFocusMode(true);
  EXPECT_FALSE(shown("showSidebarButton"));
  EXPECT_FALSE(shown("showPanelButton"));
  model->setFocusMode(false);
  click("showPanelButton");
  EXPECT_TRUE(model->preferences().showContextPanel());
  click("showSidebarButton");
  EXPECT_TRUE(model->preferences().showSidebar());
}

TEST_F(ChatHeaderTest, WhereItRunsFollowsOnlyTheProviderAndItsPopoverToggles) {
  open(true);
  // Fixes the sensitivity so that the provider is the only thing that varies in what follows.
  model->chats().modifyConversations([](auto& list) { list[0].sensitivity = Sensitivity::normal; });
  EXPECT_EQ(object("whereItRuns")->property("text").toString(), "On this computer");
  click("whereItRuns");
  QObject* popover = object("whereItRunsPopover");
  // A popup reports opened only once its enter transition has finished, hence the wait.
  ASSERT_TRUE(waitFor([&] { return popover->property("opened").toBool(); }));
  EXPECT_EQ(object("whereHeading")->property("text").toString(), "On this computer");
  EXPECT_TRUE(header->property("showWhereItRuns").toBool());

  // The provider changes while the popover is open, so the label and the heading inside it must
  // both update in place. Only the heading names the service.
  models().setProviderKind(ProviderKind::openrouter);
  EXPECT_EQ(object("whereItRuns")->property("text").toString(), "Cloud");
  EXPECT_EQ(object("whereHeading")->property("text").toString(), "Cloud: OpenRouter");
  QMetaObject::invokeMethod(popover, "close");
  // Visible turns false after the exit transition. The popover was closed directly and not through
  // its button, so the header's flag must follow the popover's own state.
  ASSERT_TRUE(waitFor([&] { return !popover->property("visible").toBool(); }));
  EXPECT_FALSE(header->property("showWhereItRuns").toBool());
}

TEST_F(ChatHeaderTest, ChoosingACloudProviderShowsTheTypedModelWrittenOnceTypingPauses) {
  QObject* picker = object("providerPicker");
  // A combo box emits activated for a user's choice and not when its index is set from code, so
  // the signal is invoked with the index. Index 2 is expected to be OpenAI.
  QMetaObject::invokeMethod(picker, "activated", Q_ARG(int, 2));
  EXPECT_EQ(models().providerKind(), ProviderKind::openai);
  // The provider is stored at once, whereas the model name below is stored only after a pause.
  EXPECT_EQ(model->defaults->readString("provider"), "openai");
  ASSERT_TRUE(shown("modelNameField"));
  EXPECT_FALSE(shown("localModelMenu"));
  EXPECT_EQ(object("modelNameField")->property("placeholderText").toString(), "Model name");

  at("modelNameField")->forceActiveFocus();
  for (const char c : std::string("gpt")) QTest::keyClick(window, c);
  // The model in memory follows each key; only the stored copy lags behind.
  EXPECT_EQ(models().currentModel(), "gpt");
  EXPECT_EQ(model->defaults->readDictionary("models"), std::nullopt);  // not yet: typing may go on
  // The test clock moves by hand. At 400 ms after "gpt" nothing is stored, and the '5' starts the
  // delay again. Another 400 ms makes 800 since "gpt" but only 400 since the '5', so still nothing
  // is stored. The last 100 ms brings it to 500 and "gpt5" is written.
  clock->advance(400ms);
  QTest::keyClick(window, '5');
  clock->advance(400ms);
  EXPECT_EQ(model->defaults->readDictionary("models"), std::nullopt);
  clock->advance(100ms);
  EXPECT_EQ(model->defaults->readDictionary("models"), (std::map<std::string, std::string>{{"openai", "gpt5"}}));

  // The picker follows the model: another kind shows its own model.
  models().setProvider(ProviderKind::anthropic);
  // The provider was changed from code here, so the picker's text and the name field have to
  // follow the model instead of keeping what was chosen and typed.
  EXPECT_EQ(object("providerPicker")->property("currentText").toString(), "Anthropic");
  EXPECT_EQ(object("modelNameField")->property("text").toString(), QString::fromStdString(models().currentModel()));
}

TEST_F(ChatHeaderTest, RetryPressedByKeyboardLeavesTheKeysInTheCapsuleWhenTheServerAnswers) {
  models().setProviderKind(ProviderKind::ollama);
  models().setOllamaModels({});
  // An empty model list together with a stopped server is the state in which the Retry button
  // appears.
  models().setOllamaRunning(false);
  ASSERT_TRUE(shown("retryLocal"));
  auto* retry = qobject_cast<QQuickItem*>(object("retryLocal"));
  // The button is focused and pressed by keyboard, as heldKeys is expected to be set by the press
  // and matters when the button goes away.
  retry->forceActiveFocus(Qt::TabFocusReason);
  ASSERT_TRUE(retry->hasActiveFocus());
  QTest::keyClick(window, Qt::Key_Space);
  ASSERT_TRUE(retry->property("heldKeys").toBool());
  // The server answers with models: the status row and its Retry go.
  models().setOllamaRunning(true);
  models().setOllamaModels({"qwen3:8b"});
  models().setChatModels({"qwen3:8b"});
  models().setModel("qwen3:8b");
  ASSERT_FALSE(shown("retryLocal"));
  // The item that had the focus is no longer shown. The provider picker beside it must have taken
  // the focus over, or the next key press would be lost to a keyboard user.
  EXPECT_TRUE(qobject_cast<QQuickItem*>(object("providerPicker"))->hasActiveFocus());
}

TEST_F(ChatHeaderTest, TheLocalServerShowsItsStatusOrItsModels) {
  models().setProviderKind(ProviderKind::ollama);
  models().setOllamaModels({});
  models().setOllamaRunning(false);
  ASSERT_TRUE(shown("localStatus"));
  EXPECT_EQ(object("localStatus")->property("text").toString(), "Ollama not running");
  EXPECT_TRUE(shown("retryLocal"));
  // With the model list still empty, the running flag alone decides between the two status
  // sentences.
  models().setOllamaRunning(true);
  EXPECT_EQ(object("localStatus")->property("text").toString(), "No models installed");

  // Only the models that can chat are offered; an embedding model is not.
  models().setOllamaModels({"llama3:8b", "nomic-embed-text:latest", "qwen3:8b"});
  models().setChatModels({"llama3:8b", "qwen3:8b"});
  models().setModel("qwen3:8b");
  EXPECT_FALSE(shown("localStatus"));
  ASSERT_TRUE(shown("localModelMenu"));
  // Found by type and not by name: the object behind the header's texts is a descendant of the
  // header item.
  auto* rules = header->findChild<ChatHeaderView*>();
  ASSERT_NE(rules, nullptr);
  const auto descriptor = models().modelDescriptor("qwen3:8b");
  const LocalModelLabel label = rules->modelLabel();
  // The expected texts are worked out from the model's descriptor, so the test holds whatever
  // ratings that model has. Zero accuracy stars means not rated.
  EXPECT_EQ(label.rated, descriptor.accuracyStars > 0);
  EXPECT_EQ(label.accuracy.toStdString(), HeaderTexts::ratingWord(descriptor.accuracyStars) + " accuracy");
  EXPECT_EQ(label.speed.toStdString(), HeaderTexts::ratingWord(descriptor.speedStars) + " speed");
  EXPECT_EQ(rules->modelHelp().toStdString(),
            HeaderTexts::modelMenuHelp(models().modelDisplayName("qwen3:8b"), models().modelNote("qwen3:8b")));
  settle();
  std::vector<std::pair<QString, bool>> items;
  // Each entry pairs an item's text with whether it is bold, since bold marks the current model.
  // The order counts too: llama3 comes first and is plain, qwen3 second and bold.
  for (QQuickItem* item : findIn(header, "localModels")->findChildren<QQuickItem*>("localModel"))
    items.push_back({item->property("text").toString(), item->property("font").value<QFont>().bold()});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], std::make_pair(QString::fromStdString(models().modelDisplayName("llama3:8b")), false));
  EXPECT_EQ(items[1], std::make_pair(QString::fromStdString(models().modelDisplayName("qwen3:8b")), true));

  settle();
  for (QQuickItem* item : findIn(header, "localModels")->findChildren<QQuickItem*>("localModel"))
    if (item->property("text").toString().contains("llama")) QMetaObject::invokeMethod(item, "triggered");
  // Triggering the llama item switches the model away from qwen3, which was set above, so the
  // choice really came from the menu.
  EXPECT_EQ(models().currentModel(), "llama3:8b");
}

// An empty text is how the menu marks an item that is not offered, which differs from an offered
// item that is disabled.
TEST_F(ChatHeaderTest, TheLockMenuOffersWhatTheChatAllowsAndOpensTheLockSheets) {
  const Conversation chat = open(false);
  // The chat has no message yet, so the lock item is offered but disabled. Adding one message
  // below enables it.
  EXPECT_FALSE(object("lockItem_lock")->property("enabled").toBool());
  EXPECT_EQ(object("lockItem_lockNow")->property("text").toString(), "");  // not offered
  EXPECT_EQ(object("lockItem_reveal")->property("text").toString(), "Show hidden chats\u2026");
  trigger("lockItem_reveal");
  EXPECT_EQ(model->lockSheet(), LockSheetKind::reveal());
  // Cleared so that the next expectation cannot be met by the sheet left from this step.
  model->setLockSheet(std::nullopt);

  model->chats().modifyConversations([](auto& list) { list[0].messages.push_back({Role::user, "Hi", {}, {}}); });
  trigger("lockItem_lock");
  EXPECT_EQ(model->lockSheet(), LockSheetKind::lock(chat.id));
  model->setLockSheet(std::nullopt);

  // Incognito disables locking even though the chat now has a message. It is reset to absent
  // afterwards, the state the chat started in.
  model->chats().modifyConversations([](auto& list) { list[0].isIncognito = true; });
  EXPECT_FALSE(object("lockItem_lock")->property("enabled").toBool());
  model->chats().modifyConversations([](auto& list) { list[0].isIncognito.reset(); });

  // A default record is enough to turn the menu over from "lock" to "lock now" and "remove the
  // lock"; no key is held here.
  locks().setLockRecords({{chat.id, LockRecord{}}});
  EXPECT_EQ(object("lockItem_lockNow")->property("text").toString(), "Lock now");
  EXPECT_EQ(object("lockItem_lock")->property("text").toString(), "");
  EXPECT_EQ(object("lockItem_removeLock")->property("text").toString(), "Remove the lock\u2026");
  trigger("lockItem_removeLock");
  EXPECT_EQ(model->lockSheet(), LockSheetKind::removeLock(chat.id));
}

TEST_F(ChatHeaderTest, LockNowSealsTheChatAndSelectsTheNextListedChat) {
  // Sealing writes the chat to disk, so the model needs a store. This one lives in the test's
  // directory under a freshly generated key.
  model->setStore(std::make_shared<TranscriptStore>(dir / "Transcripts", SecretBox(SecretBox::generateKey())));
  Conversation other = Conversation::started(false, false);
  other.title = "Garden";
  const Conversation chat = open(true);
  // open() has just replaced the list with its single chat, so the second chat can only be added
  // afterwards. The selection stays on the first.
  model->chats().setConversations({chat, other});
  const ChatLock::Created created = ChatLock::create("correct horse", 1, 1);
  // The record and the key come from the same create() call and are both registered, as sealing
  // needs the two together.
  locks().setLockRecords({{chat.id, created.record}});
  locks().holdChatKey(chat.id, created.chatKey);
  ASSERT_EQ(object("lockItem_lockNow")->property("text").toString(), "Lock now");

  trigger("lockItem_lockNow");
  ASSERT_TRUE(waitFor([&] { return model->selectedID() == other.id; }));
  EXPECT_TRUE(model->locks().lockedHeaders().contains(chat.id));
  // The sealed chat leaves the list of open conversations and is known only by its locked header,
  // so one of the two remains.
  EXPECT_EQ(model->chats().conversations().size(), 1u);
  EXPECT_EQ(object("chatTitle")->property("text").toString(), "Garden");
  EXPECT_EQ(object("lockItem_lockNow")->property("text").toString(), "") << "the chat shown now has no lock";
  // A failed write would appear as a notice, so the saves are given time to end before the error
  // is checked.
  waitFor([&] { return !model->chats().isSavingConversations(); });
  EXPECT_EQ(model->notices().error(), std::nullopt);
}

TEST_F(ChatHeaderTest, TheActionsMenuEnablesEachItemByItsRule) {
  // The Library mode is a submenu with its own object name, while the other actions share the
  // "action_" prefix.
  auto enabled = [&](const std::string& action) {
    if (action == "wikiMode") return object("wikiModeMenu")->property("enabled").toBool();
    return object(("action_" + action).c_str())->property("enabled").toBool();
  };
  // Takes a copy of the section map, adds one under a random id and sets the whole map back, so
  // existing sections are kept.
  auto addSection = [&] {
    auto kbs = library().kbs();
    kbs[Uuid::random()] = std::make_shared<KnowledgeBase>(dir / "library");
    library().setKbs(kbs);
  };
  // Enabled with no chat and no section / an empty chat and a section / a chat with a message and a section.
  struct Case {
    const char* item;
    bool noChat, emptyChat, chatWithMessage;
  };
  // Three groups: createFile, newTodo, agent and palette are enabled throughout; import and
  // wikiMode turn on in the second state, when the empty chat and the section arrive together; the
  // remaining items wait for a message.
  const Case cases[] = {
      {"save", false, false, true},        {"import", false, true, true},    {"wikiMode", false, true, true},
      {"summarize", false, false, true},   {"keyPoints", false, false, true}, {"shorter", false, false, true},
      {"simpler", false, false, true},     {"followUps", false, false, true}, {"createFile", true, true, true},
      {"exportFile", false, false, true},  {"email", false, false, true},    {"todos", false, false, true},
      {"newTodo", true, true, true},       {"agent", true, true, true},      {"rename", false, false, true},
      {"copy", false, false, true},        {"palette", true, true, true},
  };
  for (const Case& c : cases) EXPECT_EQ(enabled(c.item), c.noChat) << "no chat: " << c.item;
  // With no chat open the title reads Off. A chat whose mode has not been chosen reads Auto below,
  // once a section exists.
  EXPECT_EQ(object("wikiModeMenu")->property("title").toString(), "Use my Library: Off");
  open(false);
  addSection();
  for (const Case& c : cases) EXPECT_EQ(enabled(c.item), c.emptyChat) << "empty chat: " << c.item;
  model->chats().modifyConversations([](auto& list) { list[0].messages.push_back({Role::user, "Hello", {}, {}}); });
  for (const Case& c : cases) EXPECT_EQ(enabled(c.item), c.chatWithMessage) << "chat: " << c.item;
  EXPECT_EQ(object("wikiModeMenu")->property("title").toString(), "Use my Library: Auto");

  settle();
  auto items = findIn(header, "wikiModeMenu")->findChildren<QQuickItem*>("wikiModeItem");
  ASSERT_EQ(items.size(), 3);
  for (QQuickItem* item : items)
    if (item->property("text").toString().startsWith("Always")) QMetaObject::invokeMethod(item, "triggered");
  EXPECT_EQ(model->selectedConversation()->wikiMode, WikiMode::always);
  EXPECT_EQ(object("wikiModeMenu")->property("title").toString(), "Use my Library: Always");

  trigger("action_email");
  EXPECT_TRUE(model->sheets().isUp(ChatSheets::emailDraft));
  model->sheets().close(ChatSheets::emailDraft);
  trigger("action_palette");
  EXPECT_TRUE(palette().shown());
  palette().setShown(false);

  // A follow-up item sends its text through the one entrance of sending; with no model chosen it is
  // refused with the sending sentence.
  EXPECT_TRUE(enabled("summarize"));
  models().setModelNames({{"ollama", ""}});
  // Removes any earlier error, so the wait below can end only on one raised by this send.
  model->notices().clear(orvik::NoticeContext::Line::error);
  trigger("action_summarize");
  // The local server is asked first, as it has not answered yet.
  ASSERT_TRUE(waitFor([&] { return model->notices().error().has_value(); }));
  EXPECT_EQ(*model->notices().error(), "Choose a model for Local (Ollama) first.");
}

TEST_F(ChatHeaderTest, TheTitleTakesTheRoomTheControlsLeaveAndIsCutOnlyWhenItDoesNotFit) {
  open(true);
  model->chats().modifyConversations([](auto& list) { list[0].title = "Plan the spring garden beds and the greenhouse"; });
  QQuickItem* title = at("chatTitle");
  // The narrow width comes last on purpose: the check after the loop still sees the row at 900,
  // where the long title must be cut.
  for (const double width : {1300.0, 900.0}) {
    SCOPED_TRACE(width);
    header->setWidth(width);
    settle();
    // Every control keeps its own width; the last one ends at the row's end.
    for (const char* name : {"privateChip", "lockMenuButton", "incognitoChip", "modelCapsule", "whereItRuns",
                             "quickButtons", "actionsMenuButton"})
      EXPECT_NEAR(at(name)->width(), at(name)->implicitWidth(), 1) << name;
    EXPECT_DOUBLE_EQ(at("actionsMenuButton")->x() + at("actionsMenuButton")->width(), width);
    // The title reaches to 12 points before the first control.
    EXPECT_DOUBLE_EQ(title->x() + title->width() + 12, at("privateChip")->mapToItem(header, QPointF()).x());
    // Ties the cut to need at both widths: truncated exactly when the natural width exceeds the
    // given one.
    EXPECT_EQ(title->property("truncated").toBool(), title->implicitWidth() > title->width());
  }
  EXPECT_TRUE(title->property("truncated").toBool());
}

TEST_F(ChatHeaderTest, AShortRowShowsWhereTheModelRunsByItsSymbolSoNoControlLeavesThePage) {
  open(true);
  // At 1300 the label fits; at 680 it gives way, which leaves the last button ending at the row's
  // edge and the title at least 40 wide.
  for (const auto& [width, labelShown] : {std::pair{1300.0, true}, std::pair{680.0, false}}) {
    SCOPED_TRACE(width);
    header->setWidth(width);
    settle();
    EXPECT_EQ(at("whereItRunsLabel")->isVisible(), labelShown);
    EXPECT_DOUBLE_EQ(at("actionsMenuButton")->x() + at("actionsMenuButton")->width(), width);
    EXPECT_GE(at("chatTitle")->width(), 40);
  }
}

TEST_F(ChatHeaderTest, TheFileItemsOpenTheCreateFileSheetAndImportOpensTheImportSheet) {
  const Conversation chat = open(true);
  // Import is enabled only when the Library has a section, and trigger() refuses disabled items.
  auto kbs = library().kbs();
  kbs[Uuid::random()] = std::make_shared<KnowledgeBase>(dir / "library");
  library().setKbs(kbs);

  trigger("action_import");
  // The request is set in the model at once and the sheet opens from it. Closing the sheet with
  // Escape must clear the request again, which is what the waits between the steps check.
  ASSERT_TRUE(documents().importSeed().has_value());
  EXPECT_FALSE(documents().importSeed()->attachment.has_value());
  QObject* importSheet = openedSheet("importToWikiSheet");
  ASSERT_NE(importSheet, nullptr);
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !documents().importSeed().has_value(); }));

  trigger("action_createFile");
  ASSERT_TRUE(documents().fileSheet().has_value());
  // An empty instruction and no draft mark a file started from nothing; exporting opens the same
  // sheet with a draft already filled in.
  EXPECT_EQ(documents().fileSheet()->instruction, "");
  EXPECT_FALSE(documents().fileSheet()->draft.has_value());
  ASSERT_NE(openedSheet("createFileSheet"), nullptr);
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !documents().fileSheet().has_value(); }));

  trigger("action_exportFile");
  ASSERT_TRUE(documents().fileSheet().has_value());
  // The title travels in its own field, so the body holds only the messages. Copying, by contrast,
  // puts the title into the text as a heading.
  EXPECT_EQ(documents().fileSheet()->draft, (DocumentDraft{"Tomato plans", "**You:** Hello"}));
  ASSERT_NE(openedSheet("createFileSheet"), nullptr);
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !documents().fileSheet().has_value(); }));
}

TEST_F(ChatHeaderTest, CopyPutsTheChatOnTheClipboardAndSaysSo) {
  open(true);
  // Emptied first so that text left by something else cannot satisfy the check.
  QGuiApplication::clipboard()->clear();
  trigger("action_copy");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "# Tomato plans\n\n**You:** Hello");
  EXPECT_EQ(model->notices().info(), "Copied this conversation as Markdown.");
}

TEST_F(ChatHeaderTest, TheRenameDialogOpensOnTheTitleAndOnlyRenameRenames) {
  open(true);
  // The dialog is made the first time it is asked for.
  QObject* dialog = nullptr;
  QQuickItem* field = nullptr;
  auto title = [&] { return model->selectedConversation()->title; };
  // The assertions inside leave only this lambda, so the test checks `field` again after the first
  // call.
  auto ask = [&] {
    trigger("action_rename");
    // The lookup is repeated within the wait because the dialog does not exist until it is first
    // asked for. Once found, the pointer is kept for closed(), which must not be called before
    // ask().
    ASSERT_TRUE(waitFor([&] { return (dialog = find("renameChat")) && dialog->property("opened").toBool(); }));
    field = qobject_cast<QQuickItem*>(find("renameChatField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(dialog->property("title").toString(), "Rename this chat");
    EXPECT_EQ(field->property("text").toString().toStdString(), title());
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(field->property("width").toReal(), 300);
  };
  auto closed = [&] { return waitFor([&] { return !dialog->property("visible").toBool(); }); };

  ask();
  ASSERT_NE(field, nullptr);
  // Changes the field without renaming, so Cancel has something to throw away.
  field->setProperty("text", "Something else");
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("renameChatCancel"));
  ASSERT_TRUE(closed());
  EXPECT_EQ(title(), "Tomato plans");

  ask();
  key(Qt::Key_Escape);
  ASSERT_TRUE(closed());
  EXPECT_EQ(title(), "Tomato plans");

  ask();
  // A name of spaces only counts as no name: Rename closes the dialog and the old title stays.
  field->setProperty("text", "   ");
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("renameChatRename"));
  ASSERT_TRUE(closed());
  EXPECT_EQ(title(), "Tomato plans");

  // The field opens with its text selected, so typing replaces it; Enter is Rename.
  ask();
  // The spaces around the name are typed on purpose: "  Potato plans " must be stored as "Potato
  // plans".
  for (const char c : std::string("  Potato plans ")) QTest::keyClick(window, c);
  key(Qt::Key_Return);
  ASSERT_TRUE(closed());
  EXPECT_EQ(title(), "Potato plans");
}

}  // namespace

}  // namespace chat_header_tests
