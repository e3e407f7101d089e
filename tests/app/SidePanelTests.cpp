/*
 * Drives the side panel of a main window with clicks, drops and model changes, and checks what the
 * panel shows against the model and its preferences. Tests put state in through the preferences,
 * the chats and the Library, then read it back from the panel's items, found by name, and from
 * their properties. User actions go the other way: a click or a drop on the panel has to arrive in
 * the model. Some items exist only while their tab is shown or after a first opening, so tests
 * wait for them or have them made before use.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QQuickItem>
#include <QTest>

#include "Library/KnowledgeBase.hpp"
#include "MainWindowFixture.hpp"
#include "Navigation/TabOrder.hpp"
#include "Platform/SettingsStore.hpp"
#include "SidePanel/SidePanelView.hpp"

namespace side_panel_tests {

using namespace orvik;
using namespace sundrelane;
using orvik::test::MainWindowTest;

namespace {

// Keeps the event loop running until the condition holds or three seconds pass. It returns false
// on a timeout, so callers assert on it before they use what they waited for.
bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 3000); }

// Every Text below `root` that is visible, joined with line breaks.
void collectTexts(QQuickItem* root, QStringList& out) {
  // A hidden item ends the walk for everything below it, so a text inside a hidden group is not
  // collected.
  if (!root->isVisible()) return;
  const QVariant text = root->property("text");
  // Controls such as buttons also have a `text` property; asking for `wrapMode` as well leaves
  // them out and keeps the items that draw text.
  if (text.isValid() && root->metaObject()->indexOfProperty("wrapMode") >= 0) out.append(text.toString());
  // Each text stays an entry of its own, a parent's before its children's, so callers compare
  // whole texts and not parts of them.
  for (QQuickItem* child : root->childItems()) collectTexts(child, out);
}

class SidePanelTest : public MainWindowTest {
 protected:
  // The search starts at the panel, so an item of the same name elsewhere in the window is not
  // found. The result is null while the item does not exist, and an item that exists may still be
  // hidden.
  QQuickItem* panelItem(const char* name) const {
    return qobject_cast<QQuickItem*>(findIn(item("sidePanel"), QString::fromUtf8(name)));
  }
  // An item that does not exist gives an empty list, the same as one that shows no text.
  QStringList shownTexts(const char* name) const {
    QStringList out;
    if (QQuickItem* root = panelItem(name)) collectTexts(root, out);
    return out;
  }
  // Reads the order from where the buttons stand in the scene, not from the preference, so it
  // shows that the layout followed. The window settles first because positions are only right once
  // layout is done.
  std::vector<ContextTab> tabsLeftToRight() const {
    settle();
    std::vector<std::pair<double, ContextTab>> found;
    for (const auto tab : allCases<ContextTab>()) {
      // The name is "panelTab" and the tab's raw value, as in "panelTabCitations". The joined
      // string lives until the call ends, which is long enough for the pointer passed to it.
      QQuickItem* button = panelItem(("panelTab" + std::string(rawValue(tab))).c_str());
      if (button != nullptr) found.push_back({button->mapToScene({0, 0}).x(), tab});
    }
    // Pairs sort by their x first, which gives left to right.
    std::sort(found.begin(), found.end());
    std::vector<ContextTab> out;
    for (const auto& [x, tab] : found) out.push_back(tab);
    return out;
  }
  // Adds a section to those already there. The same id keys the knowledge base and names the
  // workspace, which is what ties the two together; both collections are copied, extended and set
  // back whole.
  void openSection(const char* folder) {
    auto kbs = library().kbs();
    const Uuid id = Uuid::random();
    kbs[id] = std::make_shared<KnowledgeBase>(dir / folder);
    library().setKbs(kbs);
    auto list = library().workspaces();
    list.push_back(Workspace{id, folder, {}, folder, "personal", std::nullopt});
    library().setWorkspaces(list);
  }
};

TEST_F(SidePanelTest, TabsShowInTheStoredOrderAndAClickShowsThatTab) {
  EXPECT_EQ(tabsLeftToRight(), (std::vector{ContextTab::context, ContextTab::todo, ContextTab::citations}));
  EXPECT_NE(panelItem("saveCard"), nullptr);

  QTest::mouseClick(window, Qt::LeftButton, {}, centre(panelItem("panelTabCitations")));
  EXPECT_EQ(model->contextTab(), ContextTab::citations);
  ASSERT_TRUE(waitFor([&] { return panelItem("sourcesUsed") != nullptr; }));
  // The Context tab's content is gone, not just hidden, once another tab is shown.
  EXPECT_EQ(panelItem("saveCard"), nullptr);

  // Only the preference changes here; the buttons have to move without a click or a drop.
  model->preferences().setContextTabOrder({ContextTab::citations, ContextTab::context, ContextTab::todo});
  EXPECT_EQ(tabsLeftToRight(), (std::vector{ContextTab::citations, ContextTab::context, ContextTab::todo}));
}

TEST_F(SidePanelTest, ATabDraggedOntoAnotherMovesThereAndTheOrderIsStored) {
  auto* panel = item("sidePanel")->findChild<SidePanelView*>();
  ASSERT_NE(panel, nullptr);
  // What a drag of the Context tab carries, dropped on the Citations tab.
  EXPECT_TRUE(panel->dropOnTab(panel->dragPayload("Context"), "Citations"));
  // A tab moved to the right lands after its target: Context, To-do, Citations becomes To-do,
  // Citations, Context.
  EXPECT_EQ(model->preferences().contextTabOrder(), (std::vector{ContextTab::todo, ContextTab::citations, ContextTab::context}));
  EXPECT_EQ(tabsLeftToRight(), (std::vector{ContextTab::todo, ContextTab::citations, ContextTab::context}));
  // The settings hold the tabs' raw values, so the order is stored under "To-do" and not under the
  // enumerator's name.
  EXPECT_EQ(model->defaults->readStringArray("contextTabOrder"),
            (std::optional<std::vector<std::string>>{{"To-do", "Citations", "Context"}}));
  // A drop is not a click: the shown tab stays.
  EXPECT_EQ(model->contextTab(), ContextTab::context);
}

TEST_F(SidePanelTest, OnlyADropOfAPanelTabIsAccepted) {
  auto* panel = item("sidePanel")->findChild<SidePanelView*>();
  ASSERT_NE(panel, nullptr);
  const auto start = model->preferences().contextTabOrder();
  // `accepted` is what the drop returns and `order` is the whole order afterwards. The two are
  // separate: a drop of a tab on itself, or of a name that is no panel tab, is accepted and moves
  // nothing.
  struct Case {
    QString payload;
    QString target;
    bool accepted;
    std::vector<ContextTab> order;
  };
  // The cases share one set of preferences, so each starts from the order the one before it left.
  // The last begins with To-do, Context, Citations; Citations dropped on To-do moves left and
  // takes its place in front, giving Citations, To-do, Context. The first case carries a valid tab
  // name but comes from another strip, and is refused for that.
  const Case cases[] = {
      {QString::fromStdString(TabDrag{"sidebar", "Context"}.payload()), "Citations", false, start},
      {"not json", "Citations", false, start},
      {"", "Citations", false, start},
      {QString::fromStdString(TabDrag{"context", "Context"}.payload()), "Context", true, start},
      {QString::fromStdString(TabDrag{"context", "Mail"}.payload()), "Context", true, start},
      {QString::fromStdString(TabDrag{"context", "To-do"}.payload()), "Context", true,
       {ContextTab::todo, ContextTab::context, ContextTab::citations}},
      {QString::fromStdString(TabDrag{"context", "Citations"}.payload()), "To-do", true,
       {ContextTab::citations, ContextTab::todo, ContextTab::context}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(panel->dropOnTab(c.payload, c.target), c.accepted) << c.payload.toStdString();
    EXPECT_EQ(model->preferences().contextTabOrder(), c.order) << c.payload.toStdString();
  }
}

TEST_F(SidePanelTest, TheTabMenuMakesADefaultTabThatTheNextLaunchOpens) {
  // The item of the tab's menu, made as its first opening makes it.
  auto menuItemOf = [&](const char* tab) -> QObject* {
    QObject* button = panelItem((std::string("panelTab") + tab).c_str());
    // The menu does not exist before its first opening, so it has to be made before its item can
    // be looked up.
    if (button != nullptr) makeOnDemand(button);
    return button == nullptr ? nullptr : findIn(button, "tabMenuItem");
  };
  ASSERT_NE(menuItemOf("Context"), nullptr);
  EXPECT_EQ(menuItemOf("Context")->property("text").toString(), "Context is your default tab");
  EXPECT_FALSE(menuItemOf("Context")->property("enabled").toBool());
  EXPECT_EQ(menuItemOf("Citations")->property("text").toString(), "Make Citations my default tab");
  EXPECT_TRUE(menuItemOf("Citations")->property("enabled").toBool());

  QTest::mouseClick(window, Qt::RightButton, {}, centre(panelItem("panelTabCitations")));
  QObject* menu = findIn(panelItem("panelTabCitations"), "tabMenu");
  // `opened` turns true only when the menu is fully open, after any opening transition, hence the
  // wait.
  ASSERT_TRUE(waitFor([&] { return menu->property("opened").toBool(); }));
  // Emits the item's signal directly, so the choice does not depend on where the menu was placed.
  QMetaObject::invokeMethod(menuItemOf("Citations"), "triggered");
  EXPECT_EQ(model->preferences().defaultContextTab(), ContextTab::citations);
  EXPECT_EQ(model->contextTab(), ContextTab::context);  // the tab shown now stays
  EXPECT_EQ(menuItemOf("Citations")->property("text").toString(), "Citations is your default tab");
  EXPECT_EQ(menuItemOf("Context")->property("text").toString(), "Make Context my default tab");

  // Stands in for the next launch: a second model with its own store on the settings file. It can
  // only learn the new default from what was stored, as it shares no state with the first model.
  // Its clock is never advanced.
  Services services;
  services.timers = std::make_unique<test::FakeTimers>(std::make_shared<test::FakeTimers::Clock>());
  AppModel next(std::make_shared<SettingsStore>(dir / "settings.json"), std::move(services));
  next.restoreSettings();
  EXPECT_EQ(next.contextTab(), ContextTab::citations);
  EXPECT_EQ(next.preferences().defaultContextTab(), ContextTab::citations);
}

TEST_F(SidePanelTest, TheHideButtonHidesTheDockedPanel) {
  QQuickItem* hide = panelItem("hidePanel");
  ASSERT_NE(hide, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(hide));
  EXPECT_FALSE(model->preferences().showContextPanel());
  // Hiding the panel changes its own preference and must not turn on focus mode.
  EXPECT_FALSE(model->focusMode());
}

TEST_F(SidePanelTest, TheContextTabFollowsTheOpenChat) {
  // No chat, no section: the control is off and disabled, the lists say how they fill.
  EXPECT_FALSE(panelItem("wikiModes")->isEnabled());
  EXPECT_TRUE(panelItem("wikiModeOff")->property("chosen").toBool());
  // The documents' list is not made before it has something to list.
  QQuickItem* documents = panelItem("chatDocuments");
  // Both states count as not shown: not made yet, or made and hidden.
  EXPECT_TRUE(documents == nullptr || !documents->isVisible());
  EXPECT_FALSE(panelItem("cloudNote")->isVisible());
  EXPECT_TRUE(shownTexts("relatedPages").contains(
      "When something in your Library relates to this conversation, it appears here. Nothing is sent anywhere to "
      "find it."));
  EXPECT_TRUE(shownTexts("relatedChats").contains("Earlier chats about the same topic appear here."));
  // With neither a section nor a chat, the hint names the missing section first; once there is
  // one, it asks for a conversation.
  EXPECT_EQ(panelItem("saveHint")->property("text").toString(), "Add a section first (the + next to Library).");
  EXPECT_EQ(panelItem("saveCard")->opacity(), 0.55);

  openSection("one");
  EXPECT_TRUE(panelItem("wikiModes")->isEnabled());
  EXPECT_EQ(panelItem("saveHint")->property("text").toString(), "Have a conversation first.");
  // With no chat open, choosing a mode changes nothing.
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(panelItem("wikiModeAlways")));
  // The mode belongs to a chat, so without one there is nowhere to keep the choice, and Off stays
  // chosen although the control is now enabled.
  EXPECT_TRUE(panelItem("wikiModeOff")->property("chosen").toBool());

  Conversation chat = Conversation::started(false, false);
  chat.messages.push_back({Role::user, "Hello", {}, {}});
  chat.attachments = std::vector{Attachment::make(Uuid::random(), "plan.pdf", "x", false),
                                 Attachment::make(Uuid::random(), "notes.txt", "y", false)};
  // The chat goes into the list before it is selected, so that the selected id names a chat the
  // model holds.
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  EXPECT_TRUE(panelItem("chatDocuments")->isVisible());
  EXPECT_TRUE(shownTexts("chatDocuments").contains("plan.pdf"));
  EXPECT_TRUE(shownTexts("chatDocuments").contains("notes.txt"));
  // The chat can be saved.
  EXPECT_TRUE(panelItem("saveCard")->isEnabled());
  // A local provider reads the Library on its own: auto, with no cloud note.
  EXPECT_TRUE(panelItem("wikiModeAuto")->property("chosen").toBool());
  EXPECT_FALSE(panelItem("cloudNote")->isVisible());

  models().setProviderKind(ProviderKind::openai);
  // The note needs both a cloud provider and a mode that reads the Library, so the mode is set on
  // the chat itself. Choosing Off below hides the note while the provider stays the same.
  model->chats().modifyConversations([](auto& list) { list[0].wikiMode = WikiMode::automatic; });
  EXPECT_TRUE(panelItem("cloudNote")->isVisible());
  EXPECT_EQ(panelItem("cloudNote")->property("text").toString(),
            "This chat uses a cloud model, so pages that are used are sent to OpenAI, with personal details hidden "
            "first.");
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(panelItem("wikiModeOff")));
  EXPECT_EQ(model->selectedConversation()->wikiMode, WikiMode::off);
  EXPECT_FALSE(panelItem("cloudNote")->isVisible());
  EXPECT_EQ(panelItem("wikiModeExplanation")->property("text").toString(),
            "The model answers alone. Your Library is not read.");

  // The chat still has a message and there is still a section, so the incognito flag alone is what
  // blocks saving here.
  model->chats().modifyConversations([](auto& list) { list[0].isIncognito = true; });
  EXPECT_EQ(panelItem("saveHint")->property("text").toString(), "Incognito chats can\u2019t be saved.");
  EXPECT_EQ(panelItem("saveCard")->opacity(), 0.55);
}

TEST_F(SidePanelTest, RelatedPagesNameTheirSectionOnlyWithTwoSectionsAndRelatedChatsOpen) {
  openSection("one");
  Conversation other = Conversation::started(false, false);
  other.title = "Bread";
  Conversation open = Conversation::started(false, false);
  model->chats().setConversations({open, other});
  model->setSelectedID(open.id);
  RetrievedPage page;
  page.pageID = PageID::fromPath("garden/tomatoes");
  page.title = "Tomatoes";
  page.wikiName = "one";
  // The matches are put in by hand after the chat is selected, so the test does not depend on what
  // a search would find.
  model->chats().setRelatedPages({page});
  model->chats().setRelatedChats({ConversationRelator::Match{other.id, "Bread", {"flour", "yeast"}}});
  EXPECT_TRUE(shownTexts("relatedPages").contains("Tomatoes"));
  openSection("two");
  // The related pages were not set again: adding a second section is enough to make the row name
  // its section.
  EXPECT_TRUE(shownTexts("relatedPages").contains("Tomatoes \u00B7 one"));

  QQuickItem* chats = panelItem("relatedChats");
  QStringList labels;
  collectTexts(chats, labels);
  EXPECT_TRUE(labels.contains("Bread"));

  // Leaves the chats first, so that the click has to bring the sidebar back to them as well as
  // select the chat.
  model->setSidebarMode(SidebarMode::wiki);
  // The row is found by its help text, which joins the words the two chats share with commas.
  const auto rows = itemsWith(chats, "help", QString("Shares: flour, yeast"));
  ASSERT_EQ(rows.size(), 1);
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(rows.front()));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  EXPECT_EQ(model->selectedID(), other.id);
}

TEST_F(SidePanelTest, AnotherChatOrANewMessageAsksForRelatedContentButATabSwitchDoesNot) {
  auto chatWith = [](const std::string& text) {
    Conversation chat = Conversation::started(false, false);
    chat.messages.push_back({Role::user, text, {}, {}});
    return chat;
  };
  const Conversation first = chatWith("sourdough starter feeding");
  const Conversation second = chatWith("tomato seedlings watering");
  model->chats().setConversations({first, second});
  model->setSelectedID(first.id);
  // The key is the chat's id, "#" and the text of its last message, so it changes with the chat
  // and with a new message.
  EXPECT_EQ(chats().relatedFor(), first.id.string() + "#sourdough starter feeding");
  model->setSelectedID(second.id);
  EXPECT_EQ(chats().relatedFor(), second.id.string() + "#tomato seedlings watering");

  model->chats().modifyConversations([](auto& list) { list[1].messages.push_back({Role::user, "and pruning", {}, {}}); });
  // Only the newest message counts: "and pruning" replaces the earlier text in the key and is not
  // added to it.
  EXPECT_EQ(chats().relatedFor(), second.id.string() + "#and pruning");

  // A change that keeps the chat and its count asks for nothing.
  chats().setRelatedFor("marker");
  model->chats().modifyConversations([](auto& list) { list[1].title = "Garden"; });
  model->setContextTab(ContextTab::citations);
  // A new request would have overwritten the marker, so finding it intact shows that neither the
  // new title nor the tab switch asked for anything.
  EXPECT_EQ(chats().relatedFor(), "marker");

  // A hidden panel asks for nothing; showing it again asks at once.
  model->preferences().setShowContextPanel(false);
  model->setSelectedID(first.id);
  EXPECT_EQ(chats().relatedFor(), "marker");
  model->preferences().setShowContextPanel(true);
  // The chat was switched while the panel was hidden, so the request made on showing it is for the
  // chat selected now, not the one last seen.
  EXPECT_EQ(chats().relatedFor(), first.id.string() + "#sourdough starter feeding");
}

TEST_F(SidePanelTest, TheCitationsTabListsTheNewestSourcesAndEveryAttachment) {
  model->setContextTab(ContextTab::citations);
  ASSERT_TRUE(waitFor([&] { return panelItem("sourcesUsed") != nullptr; }));
  EXPECT_TRUE(shownTexts("sourcesUsed").contains("None in the last answer."));
  EXPECT_TRUE(shownTexts("documentsAttached").contains("None."));

  // The cited page is on disk, so that no refresh of the section drops it once it is selected.
  std::filesystem::create_directories(dir / "one" / "garden");
  std::ofstream(dir / "one" / "garden" / "tomatoes.md") << "# Tomatoes\n\nSow in March.\n";
  openSection("one");
  const Uuid section = library().workspaces().front().id;
  Conversation chat = Conversation::started(false, false);
  // The last answer carries no sources, so the list comes from the answer before it. One source
  // has its section's id before "#" and the other is a bare page path; both are shown by path
  // alone.
  chat.messages = {{Role::user, "q", {}, {}},
                   {Role::assistant, "a", std::vector<std::string>{section.string() + "#garden/tomatoes", "basil"}, {}},
                   {Role::user, "q2", {}, {}},
                   {Role::assistant, "b", std::nullopt, {}}};
  chat.attachments = std::vector{Attachment::make(Uuid::random(), "plan.pdf", "x", false)};
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  const QStringList sources = shownTexts("sourcesUsed");
  EXPECT_TRUE(sources.contains("garden/tomatoes"));
  EXPECT_TRUE(sources.contains("basil"));
  EXPECT_FALSE(sources.contains("None in the last answer."));
  EXPECT_TRUE(shownTexts("documentsAttached").contains("plan.pdf"));

  // A source opens its page in the Library's reader. The refresh the new section started ends first: it drops a
  // selected page the section does not hold.
  ASSERT_TRUE(waitFor([&] { return library().refreshesRunning() == 0; }));
  const auto rows = itemsWith(panelItem("sourcesUsed"), "label", QString("garden/tomatoes"));
  ASSERT_EQ(rows.size(), 1);
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(rows.front()));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);
  ASSERT_TRUE(library().selectedPage().has_value());
  // The section's id in the source decides which section the page is opened in.
  EXPECT_EQ(library().selectedPage()->workspaceID, section);
  EXPECT_EQ(library().selectedPage()->pageID.path(), "garden/tomatoes");
}

}  // namespace

}  // namespace side_panel_tests
