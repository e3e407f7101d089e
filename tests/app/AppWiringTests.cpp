// What the App connects between the notes and the rest of the app: the place a new note shows, the
// palette finding a saved note's new text and opening the note, and the Library sections offered to a note;
// and between the calendar and the rest: the full calendar's place, a to-do's chat, the sentences it says,
// a locked chat's title, a sent message's offer, the week's first day and the people to give to-dos to;
// between the agent and the rest: its sheet's flag, the chat model's name, and what opens a run; between
// the Library and the rest: its sentences, what adding, removing and rewriting do elsewhere, a page opened
// from a link, the history setting, the palette's refresh, the Library's changes and job the model follows,
// the page matcher the local models choose and what the Library's jobs ask of the chats and providers; and
// between the documents and the rest: their sentences, the sections and chat the import sheet offers, and
// every way into the create-file and import sheets; and between the open chats and the rest: the lists
// following the open chat and the lock state, their sentences, and the changes the model follows;
// between the outbound guard and start-up; and between the voice and the notes and the chat page.
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QSignalSpy>

#include "App/App.hpp"
#include "AppModel/ContentView.hpp"
#include "Chat/ChatPage.hpp"
#include "Guard/HideListStore.hpp"
#include "Guard/SendLedger.hpp"
#include "Privacy/PrivacySheets.hpp"
#include "Records/SecretBox.hpp"
#include "support/FileText.hpp"
#include "Sending/SendRules.hpp"
#include "Calendar/CalendarTexts.hpp"
#include "Library/KnowledgeBase.hpp"
#include "ChatModelFixture.hpp"
#include "Agent/AgentSheets.hpp"
#include "Documents/DocumentsSheets.hpp"

namespace app_wiring_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;
// The state, not the core's record of the saved calendar.
using orvik::CalendarState;

namespace {

class AppWiringTest : public ChatModelTest {
 protected:
  App& app = top();
  NotesState& notes = app.notes();
  CalendarState& calendar = app.calendar();
  LibraryState& library() { return app.library(); }

  // Every store start-up opens, in `folder` and sealed with one new key, as it opens them.
  static StoreOpening::OpenedStores storesIn(const std::filesystem::path& folder) {
    const SecretBox box(SecretBox::generateKey());
    return {std::make_shared<TranscriptStore>(folder / "Transcripts", box), std::make_shared<HideListStore>(folder, box),
            std::make_shared<TodoStore>(folder, box),     std::make_shared<EventStore>(folder, box),
            std::make_shared<FeedStore>(folder, box),     std::make_shared<NoteStore>(folder, box),
            std::make_shared<FriendsStore>(folder, box),  std::make_shared<MailStore>(folder, box),
            std::make_shared<SendLedger>(folder, box)};
  }

  // Hands `stores` out as start-up does, and waits until what they hold is read.
  void handOut(const StoreOpening::OpenedStores& stores) {
    app.storeOpening().storesOpened(stores);
    ASSERT_TRUE(waitUntil([&] { return !app.storeOpening().isStarting(); }));
  }

  bool paletteShows(std::string_view query, const std::string& title) {
    for (const auto& item : app.palette().items(query))
      if (item.title == title) return true;
    return false;
  }
};

}  // namespace

TEST_F(AppWiringTest, ANewNoteShowsTheNotesPageAndItsSavedTextReachesThePalette) {
  palette().setShown(true);
  QCoro::waitFor(notes.newNote());
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
  const Uuid id = *notes.selectedNoteID();
  notes.updateNote(id, "Harbour visit\nbring the tide tables");
  EXPECT_FALSE(paletteShows("harbour", "Harbour visit"));  // not before the save
  clock->advance(800ms);
  ASSERT_TRUE(waitUntil([&] { return paletteShows("harbour", "Harbour visit"); }));

  // A row of the palette opens its note.
  model->setSidebarMode(SidebarMode::chats);
  notes.setSelectedNoteID(std::nullopt);
  for (const auto& item : app.palette().items("harbour"))
    if (item.title == "Harbour visit") app.palette().run(item);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
  EXPECT_EQ(notes.selectedNoteID(), id);
}

TEST_F(AppWiringTest, TheLibrarySectionsAndTheirFoldersReachTheNotes) {
  Workspace work;
  work.id = Uuid::random();
  work.name = "Work";
  library().setWorkspaces({work});
  library().setScopedURLs({{work.id, dir / "Work"}});
  EXPECT_EQ(notes.librarySections(), std::vector<Workspace>{work});
  library().setWorkspaces({});
  EXPECT_TRUE(notes.librarySections().empty());
}

TEST_F(AppWiringTest, TheFullCalendarTakesThePlaceOfThePageShownAndGivesItBack) {
  model->setSidebarMode(SidebarMode::notes);
  ContentView::run(*model, QStringLiteral("calendar"));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::calendar);
  ContentView::run(*model, QStringLiteral("calendar"));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::notes);
}

TEST_F(AppWiringTest, AToDosChatOpensOnTheChatPage) {
  Conversation chat = chatWith({user("Book the room")}, "Planning");
  model->chats().setConversations({chat});
  model->setSidebarMode(SidebarMode::notes);
  calendar.openConversation(chat.id);
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  EXPECT_EQ(model->selectedID(), chat.id);
  calendar.openConversation(Uuid::random());
  EXPECT_EQ(model->notices().info(), std::string(CalendarTexts::conversationGone));
}

TEST_F(AppWiringTest, TheCalendarsSentencesReachTheWindowsLines) {
  calendar.storageFailed();
  calendar.addTodo("Book the room");
  EXPECT_EQ(model->notices().error(), std::string(CalendarTexts::todosNotKept));
}

TEST_F(AppWiringTest, ALockedChatsTitleLeavesItsToDos) {
  const Uuid chat = Uuid::random();
  calendar.setTodos({TodoItem::make("Book the room", "Planning", chat, std::nullopt, currentDate()),
                     TodoItem::make("From a note", "A note", std::nullopt, std::nullopt, currentDate())});
  emit app.locks().chatLocked(chat);
  EXPECT_EQ(calendar.todos()[0].source, std::nullopt);
  EXPECT_EQ(calendar.todos()[1].source, std::string("A note"));
}

TEST_F(AppWiringTest, TheChatListsAndWritesFollowTheLocks) {
  LocksState& locks = app.locks();
  const Conversation shown = Conversation::started(false, false);
  const Conversation hidden = Conversation::started(false, false);
  model->chats().setConversations({shown, hidden});
  model->setSelectedID(shown.id);
  ASSERT_EQ(model->chats().visibleConversations().size(), 2u);

  // Each list of the locks reaches the model's lists, which were worked out before it changed.
  locks.setHiddenIDs({hidden.id});
  EXPECT_EQ(model->chats().visibleConversations().size(), 1u);
  locks.setHiddenRevealed({hidden.id});
  EXPECT_EQ(model->chats().visibleConversations().size(), 2u);
  ASSERT_EQ(model->chats().searchableConversations().size(), 1u);
  locks.setLockRecords({{shown.id, LockRecord{}}});
  EXPECT_TRUE(model->chats().searchableConversations().empty());
  const Uuid sealed = Uuid::random();
  locks.setLockedHeaders({{sealed, LockedChatHeader{sealed, currentDate(), false}}});
  ASSERT_EQ(model->chats().visibleLockedHeaders().size(), 1u);
  QCoro::waitFor(model->chats().deleteConversation(sealed));
  EXPECT_FALSE(locks.lockedHeaders().contains(sealed)) << "a deleted chat leaves the locks";
}

TEST_F(AppWiringTest, ALockedChatLeftIsSealedThroughTheModelsSaveQueue) {
  openStore();
  LocksState& locks = app.locks();
  const Conversation locked = Conversation::started(false, false);
  const Conversation other = Conversation::started(false, false);
  model->chats().setConversations({locked, other});
  model->setSelectedID(locked.id);
  ASSERT_TRUE(QCoro::waitFor(locks.lockChat(locked.id, "correct horse", false)));
  model->setSelectedID(other.id);
  ASSERT_TRUE(waitUntil([&] { return locks.lockedHeaders().contains(locked.id); }));
  EXPECT_EQ(model->chats().chatInMemory(locked.id), nullptr);
  waitForSaves();
  const auto listed = model->store()->listAll();
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const StoredChat& chat) {
    return std::holds_alternative<LockedChatHeader>(chat.value);
  })) << "the file on disk is sealed";
}

TEST_F(AppWiringTest, TheLockScreensFollowTheSheetTheSelectionAndTheChats) {
  LocksState& locks = app.locks();
  QSignalSpy sheet(&locks, &LocksState::sheetChanged);
  QSignalSpy chats(&locks, &LocksState::chatsChanged);
  model->setLockSheet(LockSheetKind::reveal());
  EXPECT_EQ(sheet.count(), 1);
  EXPECT_EQ(locks.host().lockSheet(), LockSheetKind::reveal());
  model->setSelectedID(Uuid::random());
  model->chats().setConversations({Conversation::started(false, false)});
  locks.setLockedHeaders({{*model->selectedID(), LockedChatHeader{*model->selectedID(), currentDate(), false}}});
  EXPECT_EQ(chats.count(), 3);
  EXPECT_EQ(locks.shownSealedChat(), model->selectedID());
}

TEST_F(AppWiringTest, TheLocksSentencesReachTheWindowsLines) {
  openStore();
  LocksState& locks = app.locks();
  const Conversation chat = Conversation::started(false, false);
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  ASSERT_TRUE(QCoro::waitFor(locks.lockChat(chat.id, "correct horse", false)));
  ASSERT_TRUE(QCoro::waitFor(locks.removeChatLock(chat.id, "correct horse")));
  EXPECT_EQ(model->notices().info(), std::string("The lock is off. This chat is saved like any other chat."));
}

TEST_F(AppWiringTest, TheSendPipelinesSentencesAndReviewReachTheWindow) {
  EXPECT_EQ(&model->sending(), &app.sending());
  // The review's sheet is up while a message is held.
  app.sending().setPendingReview(PendingSend{Uuid::random(), "Call Anna", {}, std::nullopt, Uuid::random(),
                                             ProviderKind::anthropic, {}, {}, {}});
  EXPECT_TRUE(model->sheets().isUp(PrivacySheets::review));
  app.sending().setPendingReview(std::nullopt);
  EXPECT_FALSE(model->sheets().isUp(PrivacySheets::review));
}

TEST_F(AppWiringTest, TheGuardTakesWhatStartUpOpens) {
  EXPECT_EQ(&model->guard(), &app.guard());
  const auto stores = storesIn(dir / "data");
  stores.hideList->save(HideList{.terms = {"Acme"}});
  handOut(stores);
  EXPECT_EQ(app.guard().hideStore(), stores.hideList);
  EXPECT_EQ(app.guard().ledger(), stores.ledger);
  EXPECT_EQ(app.guard().hideList().terms, std::vector<std::string>{"Acme"});
  EXPECT_FALSE(app.guard().hideListFailed());
  writeText(dir / "data" / "hide-list.sundrelane", "not sealed");
  handOut(storesIn(dir / "data"));
  EXPECT_TRUE(app.guard().hideListFailed());
}

TEST_F(AppWiringTest, TheModelsSentencesReachTheWindowsLines) {
  app.models().downloadModel("qwen3:8b");
  EXPECT_EQ(model->notices().error(), std::string("Ollama isn’t running. Open the Ollama app, then try again."));
}

// The chat's Library use follows the provider kind the models hold, and what the chat sends reads them.
TEST_F(AppWiringTest, TheModelsChoiceReachesTheModel) {
  QSignalSpy choice(&app.models(), &ModelsState::choiceChanged);
  QSignalSpy wikiMode(&model->sending(), &SendPipeline::currentWikiModeChanged);
  app.models().setProviderKind(ProviderKind::anthropic);
  EXPECT_EQ(choice.count(), 1);
  EXPECT_EQ(wikiMode.count(), 1);
  EXPECT_EQ(&model->models(), &app.models());
  app.models().setModelNames({{"anthropic", "c1"}});
  EXPECT_EQ(choice.count(), 2);
  EXPECT_EQ(model->models().currentModel(), "c1");
}

// The page matcher is chosen again once the local server has answered with its models.
TEST_F(AppWiringTest, TheLocalServersAnswerChoosesThePageMatcher) {
  const std::string keywords = library().pageMatchingName();
  app.models().setOllamaModels({"nomic-embed-text:latest", "qwen3:8b"});
  EXPECT_EQ(library().pageMatchingName(), keywords) << "only once the server has answered";
  emit app.models().refreshed();
  EXPECT_EQ(library().pageMatchingName(), "nomic-embed-text (Ollama)");
}

TEST_F(AppWiringTest, ASentMessageThatNamesAToDoWithTheCalendarOffersToMoveIt) {
  calendar.addTodo("Book the dentist");
  emit app.sending().messageSending("Put book the dentist in my calendar");
  ASSERT_TRUE(calendar.calendarMoveSuggestion().has_value());
  EXPECT_EQ(app.noticeBanner().host().todoToMove(), "Book the dentist");
  app.noticeBanner().host().dropMoveSuggestion();
  EXPECT_FALSE(calendar.calendarMoveSuggestion().has_value());
}

TEST_F(AppWiringTest, TheWeeksFirstDayAndThePeopleReachTheCalendar) {
  model->preferences().setWeekStart(2);
  EXPECT_EQ(calendar.weekStart(), 2);
  Mailbox mailbox;
  mailbox.personas.push_back(Persona{Uuid::random(), "Ana Berg", "", ""});
  app.mail().setMailbox(mailbox);
  FriendsBox friends = FriendsState::emptyBox();
  friends.friends.push_back(Persona{Uuid::random(), "Bo", "@b", ""});
  app.friends().setFriendsBox(friends);
  EXPECT_EQ(calendar.assignablePeople(), (std::vector<std::string>{"Ana", "Bo"}));
}

TEST_F(AppWiringTest, AFriendsChatGoesToTheToDoAndDateFinders) {
  app.friends().friendsRead(std::nullopt);
  const Uuid chat = app.friends().friendsBox().chats.front().id;
  for (const bool dates : {false, true}) {
    SCOPED_TRACE(dates ? "dates" : "to-dos");
    model->notices().clear(NoticeContext::Line::error);
    if (dates) app.friends().askDates(chat);
    else app.friends().askTodos(chat);
    // No Library model here: the finder says so, which it does only when the chat reached it.
    ASSERT_TRUE(waitUntil([&] { return !calendar.todoBusy() && model->notices().error().has_value(); }));
    EXPECT_EQ(model->notices().error(),
              CalendarTexts::refusal(CalendarTexts::Refusal::noModel,
                                     dates ? CalendarTexts::Finding::dates : CalendarTexts::Finding::todos));
  }
}

TEST_F(AppWiringTest, AStoreOpenedAtStartAndItsListsReachTheCalendar) {
  const auto stores = storesIn(dir / "data");
  // A whole second, as the file keeps it.
  const Date created{std::chrono::seconds(1'700'000'000)};
  const TodoItem item = TodoItem::make("Book the room", std::nullopt, std::nullopt, std::nullopt, created);
  stores.todos->save({item});
  writeText(dir / "data" / "calendar.sundrelane", "not sealed");
  handOut(stores);
  EXPECT_EQ(calendar.todoStore(), stores.todos);
  EXPECT_EQ(calendar.todos(), std::vector<TodoItem>{item});
  EXPECT_TRUE(calendar.calendarMessage().has_value());
}

TEST_F(AppWiringTest, TheAgentFollowsItsSheetsFlagAndTheChatModel) {
  AgentState& agent = app.agent();
  QSignalSpy shown(&agent, &AgentState::shownChanged);
  model->sheets().open(AgentSheets::agent);
  EXPECT_EQ(shown.count(), 1);
  EXPECT_TRUE(agent.shown());
  agent.setShown(false);
  EXPECT_FALSE(model->sheets().isUp(AgentSheets::agent));
  EXPECT_EQ(shown.count(), 2);

  QSignalSpy named(&agent, &AgentState::modelNameChanged);
  struct Case {
    const char* name;
    std::function<void()> change;
    std::string model;
  };
  const Case cases[] = {
      {"the model names", [&] { app.models().setModelNames({{"ollama", "m2"}, {"anthropic", "c1"}}); }, "m2"},
      {"the provider", [&] { app.models().setProviderKind(ProviderKind::anthropic); }, "c1"},
      {"the local chat models", [&] {
         app.models().setProviderKind(ProviderKind::ollama);
         named.clear();
         app.models().setChatModels({"m2", "m3"});
       }, "m2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    named.clear();
    c.change();
    EXPECT_GE(named.count(), 1);
    EXPECT_EQ(agent.modelName(), c.model);
  }
}

TEST_F(AppWiringTest, AnAgentMessageOpensTheAgentsRunWhileTheAppIsThere) {
  struct Case {
    const char* name;
    std::function<void()> open;
    std::string goal;
  };
  const Case cases[] = {
      {"a message", [&] { EXPECT_TRUE(model->sending().send("/agent Plan the week")); }, "Plan the week"},
      {"the palette or the chat's menu", [&] { model->openAgent(""); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.agent().stopAgent();
    model->sheets().close(AgentSheets::agent);
    c.open();
    ASSERT_NE(app.agent().agentRun(), nullptr);
    EXPECT_EQ(app.agent().agentRun()->goal(), c.goal);
    EXPECT_TRUE(model->sheets().isUp(AgentSheets::agent));
  }

  // A handler the services gave stays; once the App is gone, opening the agent only shows the sheet.
  std::vector<std::string> goals;
  Services services = testServices();
  services.openAgentHandler = [&goals](const std::string& goal) { goals.push_back(goal); };
  std::unique_ptr<AppModel> given = makeModel(std::move(services));
  std::unique_ptr<AppModel> plain = makeModel();
  {
    App withHandler(*given);
    App top(*plain);
    EXPECT_TRUE(given->sending().send("/agent Sort the mail"));
    EXPECT_EQ(goals, std::vector<std::string>{"Sort the mail"});
    EXPECT_EQ(withHandler.agent().agentRun(), nullptr);
  }
  plain->openAgent("Later");
  EXPECT_TRUE(plain->sheets().isUp(AgentSheets::agent));
  given->openAgent("Again");
  EXPECT_EQ(goals.size(), 2u);
}

TEST_F(AppWiringTest, WhatTheLibraryDoesReachesTheModel) {
  LibraryState& lib = library();
  const Uuid home = Uuid::random(), work = Uuid::random();
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<void()> act;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a section added shows in the sidebar", [] {}, [&] { emit lib.sectionAdded(); },
       [&] { EXPECT_EQ(model->libraryRevealToken(), 1); }},
      {"a page rewritten outside a save ends the undo",
       [&] { library().setLastApplied(std::vector<WikiApplied>{{home, {}}}); }, [&] { emit lib.pagesRewritten(); },
       [&] { EXPECT_EQ(library().lastApplied(), std::nullopt); }},
      {"a section removed takes the undo of a save that wrote it, and its page selector",
       [&] {
         library().setLastApplied(std::vector<WikiApplied>{{home, {}}, {work, {}}});
         lib.selector(work);
       },
       [&] { emit lib.sectionRemoved(work); },
       [&] {
         EXPECT_EQ(library().lastApplied(), std::nullopt);
         EXPECT_FALSE(library().pageSelectors().contains(work));
       }},
      {"a section removed keeps the undo of a save that did not write it",
       [&] { library().setLastApplied(std::vector<WikiApplied>{{home, {}}}); }, [&] { emit lib.sectionRemoved(work); },
       [&] { EXPECT_TRUE(library().lastApplied().has_value()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    c.act();
    c.check();
  }
}

TEST_F(AppWiringTest, APageOpenedFromALinkShowsInTheLibraryAndKeepsTheChatForTheWayBack) {
  LibraryState& lib = library();
  const Uuid section = Uuid::random();
  lib.setWorkspaces({Workspace{section, "Garden", {}, "Garden", "personal", std::nullopt}});
  lib.setKbs({{section, std::make_shared<KnowledgeBase>(dir / "Garden")}});
  const Conversation chat = chatWith({user("Compost?")}, "Soil");
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  model->setSidebarMode(SidebarMode::chats);

  lib.openSource(section.string() + "#garden/compost");
  EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);
  EXPECT_EQ(model->pageOpenedFromChat(), chat.id);
  EXPECT_EQ(lib.selectedPage(), (PageRef{section, PageID::fromPath("garden/compost")}));
  ASSERT_TRUE(model->canReturnToChat());

  // From the Library place itself no chat is kept.
  model->setPageOpenedFromChat(std::nullopt);
  lib.openSource(section.string() + "#garden/beds");
  EXPECT_EQ(model->pageOpenedFromChat(), std::nullopt);
}

// A chat read into memory for a lock that was cancelled, or kept there for a Library save, goes once they
// are done with it, as it is not the open chat and its file holds it.
TEST_F(AppWiringTest, AChatKeptForALockOrALibrarySaveGoesOnceTheyAreDone) {
  const auto store = openStore();
  const Conversation locked = chatWith({user("Compost?")}, "Soil"), saved = chatWith({user("Tulips?")}, "Bulbs"),
                     other = chatWith({user("Roses?")}, "Roses");
  for (const Conversation& chat : {locked, saved, other}) store->save(chat);
  std::vector<ChatSummary> summaries;
  for (const StoredChatSummary& chat : store->listSummaries()) summaries.push_back(*chat.summary());
  model->chats().listStored(std::move(summaries), store->load(other.id));
  model->setSelectedID(other.id);

  // Locked from the list, and cancelled once its keys are being made.
  LocksState& locks = app.locks();
  const auto cancelling = QObject::connect(&locks, &LocksState::lockBusyChanged, [&] {
    if (locks.lockBusy()) locks.cancelLock(locked.id);
  });
  EXPECT_FALSE(QCoro::waitFor(locks.lockChat(locked.id, "correct horse battery staple", false)));
  QObject::disconnect(cancelling);
  EXPECT_EQ(model->chats().chatInMemory(locked.id), nullptr);

  // Saved to the Library (which has no model, so the save ends early), and left as the save starts.
  const Uuid section = Uuid::random();
  library().setWorkspaces({Workspace{section, "Garden", {}, "Garden", "personal", std::nullopt}});
  library().setKbs({{section, std::make_shared<KnowledgeBase>(dir / "Garden")}});
  model->setSelectedID(saved.id);
  ASSERT_TRUE(waitUntil([&] { return model->selectedChat() != nullptr; }));
  ASSERT_TRUE(library().canSaveToKnowledgeBase());
  library().saveToKnowledgeBase();
  model->setSelectedID(other.id);
  ASSERT_TRUE(waitUntil([&] { return library().kbJob().isIdle(); }));
  EXPECT_EQ(model->chats().chatInMemory(saved.id), nullptr);
}

TEST_F(AppWiringTest, TheWayBackToAChatNotInMemoryShowsItOnceRead) {
  const auto store = openStore();
  const Conversation soil = chatWith({user("Compost?")}, "Soil"), other = chatWith({user("Tulips?")}, "Bulbs");
  store->save(soil);
  store->save(other);
  std::vector<ChatSummary> summaries;
  for (const StoredChatSummary& chat : store->listSummaries()) summaries.push_back(*chat.summary());
  model->chats().listStored(std::move(summaries), store->load(other.id));
  model->setSelectedID(other.id);
  model->setSidebarMode(SidebarMode::wiki);
  model->setPageOpenedFromChat(soil.id);
  ASSERT_EQ(model->chats().chatInMemory(soil.id), nullptr);
  // Whether the chat was there whole each time the selection changed.
  std::vector<bool> whole;
  QObject::connect(model.get(), &AppModel::selectedIDChanged, [&] { whole.push_back(model->selectedChat() != nullptr); });

  model->returnToChat();
  ASSERT_TRUE(waitUntil([&] { return model->selectedID() == soil.id; }));
  EXPECT_EQ(whole, std::vector<bool>{true});
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  EXPECT_EQ(model->pageOpenedFromChat(), std::nullopt);
}

TEST_F(AppWiringTest, TheLibraryPlaceReadsTheSectionsAndThePaletteRefreshesIt) {
  LibraryState& lib = library();
  // Each refresh that reads the sections ends by publishing their scans.
  QSignalSpy reads(&lib, &LibraryState::scansChanged);
  const auto readOnce = [&] {
    return waitUntil([&] { return reads.count() == 1 && lib.refreshesRunning() == 0; });
  };
  const Uuid section = Uuid::random();
  // With no section listed, entering the Library place has nothing to read.
  model->setSidebarMode(SidebarMode::wiki);
  EXPECT_EQ(lib.refreshesRunning(), 0);
  EXPECT_EQ(reads.count(), 0);
  model->setSidebarMode(SidebarMode::chats);

  // Every entry reads the sections again, also one into the place already shown.
  lib.setWorkspaces({Workspace{section, "Garden", {}, "Garden", "personal", std::nullopt}});
  lib.setAllWikiPages({{section, {PageSummary{PageID::fromPath("beds"), "Beds", {}}}}});
  for (int entry = 0; entry < 2; ++entry) {
    reads.clear();
    model->setSidebarMode(SidebarMode::wiki);
    ASSERT_TRUE(readOnce()) << entry;
  }

  // Opening the Library from the sidebar shows its home.
  lib.setSelectedPage(PageRef{section, PageID::fromPath("beds")});
  reads.clear();
  model->open(SidebarTab::library);
  EXPECT_EQ(lib.selectedPage(), std::nullopt);
  ASSERT_TRUE(readOnce());

  // Opening the palette reads the Library again.
  reads.clear();
  palette().setShown(true);
  ASSERT_TRUE(readOnce());
}

// The window's commands read the Library's save rule and the section deletion through the model's window
// host: each change of them reaches the host's signal, and the host reads and answers what the Library holds.
TEST_F(AppWiringTest, TheWindowsCommandsFollowTheLibrary) {
  LibraryState& lib = library();
  WindowHost& host = *model->windowHost();
  const Uuid section = Uuid::random();
  struct Case {
    const char* name;
    void (WindowHost::*relayed)();
    std::function<void()> act;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"the job", &WindowHost::saveRuleChanged, [&] { lib.setKbJob(KBJobState::working()); },
       [&] { EXPECT_EQ(host.canSave(), lib.canSaveToKnowledgeBase()); }},
      {"the sections", &WindowHost::saveRuleChanged,
       [&] { lib.setWorkspaces({Workspace{section, "Garden", {}, "Garden", "personal", std::nullopt}}); },
       [&] { EXPECT_EQ(host.canSave(), lib.canSaveToKnowledgeBase()); }},
      {"the deletion asked", &WindowHost::wikiDeletionChanged,
       [&] { lib.setPendingWikiDeletion(WikiDeletion{section, "Garden", "/tmp/Garden", 2, false}); },
       [&] { EXPECT_EQ(host.pendingWikiDeletion(), lib.pendingWikiDeletion()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QSignalSpy spy(&host, c.relayed);
    c.act();
    EXPECT_EQ(spy.count(), 1);
    c.check();
  }

  // What the host and the agent are asked goes to the Library.
  host.cancelWikiDeletion();
  EXPECT_EQ(lib.pendingWikiDeletion(), std::nullopt);
  lib.cancelKBJob();
  App::agentHostOf(*model, lib, calendar)->openLibraryReview(KBReview{Uuid::random(), "Chat", {}, true, false, {}});
  EXPECT_NE(lib.kbJob().reviewOrNull(), nullptr);
}

TEST_F(AppWiringTest, TheLibrarysPageSelectorsAndItsUndoReachTheChatAndThePalette) {
  const Uuid section = Uuid::random();
  const auto made = App::agentHostOf(*model, library(), calendar)->selector(section);
  EXPECT_EQ(made, library().pageSelectors().at(section));

  // The palette offers to undo the last save while it can be undone.
  const std::string undo = "Undo the last save to your Library";
  EXPECT_FALSE(paletteShows("", undo));
  library().setLastApplied(std::vector<WikiApplied>{{section, {AppliedChange{}}}});
  EXPECT_TRUE(paletteShows("", undo));
  library().setLastApplied(std::nullopt);
  EXPECT_FALSE(paletteShows("", undo));
}

// What the Library's jobs ask of the rest of the app reaches the model: the chat a command is noted in,
// the notices a save clears, and the Library's model with the provider's key.
TEST_F(AppWiringTest, TheLibrarysJobsReachTheChatsTheNoticesAndTheProviders) {
  Conversation c = chatWith({});
  model->chats().setConversations({c});
  model->setSelectedID(c.id);
  library().note("I need you to confirm.", "delete my Garden library");
  const Conversation& noted = model->chats().conversations().front();
  ASSERT_EQ(noted.messages.size(), 2u);
  EXPECT_EQ(noted.messages[0].content, "delete my Garden library");
  EXPECT_EQ(noted.messages[1].content, "I need you to confirm.");
  EXPECT_EQ(noted.title, "delete my Garden library");

  // A save that cannot start leaves the lines alone; a command without a Library section is not taken.
  model->notices().report("Earlier.");
  library().saveToKnowledgeBase();
  EXPECT_EQ(model->notices().error(), std::string("Earlier."));
  EXPECT_FALSE(library().runWikiCommand(WikiCommand{WikiCommand::Kind::deletion, "Garden", ""}, "delete my Garden library"));

  // The Library's model is its own setting, with the provider the model makes.
  library().setKBProvider(ProviderKind::ollama);
  library().setKBModel("m1");
  const auto host = App::agentHostOf(*model, library(), calendar);
  const AgentHost::ModelChoice made = QCoro::waitFor(host->libraryModel());
  EXPECT_EQ(made.model, "m1");
  EXPECT_NE(made.provider, nullptr);
}

TEST_F(AppWiringTest, TheHistorySettingReachesTheOpenSections) {
  LibraryState& lib = library();
  const Uuid section = Uuid::random();
  auto kb = std::make_shared<KnowledgeBase>(dir / "Garden");
  lib.setWorkspaces({Workspace{section, "Garden", {}, "Garden", "personal", std::nullopt}});
  lib.setKbs({{section, kb}});
  model->preferences().setHistoryLimit(3);
  ASSERT_TRUE(waitUntil([&] { return kb->historyLimit() == 3; }));
  // Zero keeps every version.
  model->preferences().setHistoryLimit(0);
  ASSERT_TRUE(waitUntil([&] { return kb->historyLimit() == std::nullopt; }));
}

TEST_F(AppWiringTest, TheDocumentsSentencesReachTheWindowsLines) {
  DocumentsState& documents = app.documents();
  documents.openImport(std::nullopt);  // no open section
  EXPECT_EQ(model->notices().error(), "Add a section first (the + next to Library), then import a document into it.");
  const Conversation chat = chatWith({user("Hi")}, "Oslo trip");
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  documents.copyConversationAsMarkdown();
  EXPECT_EQ(model->notices().info(), "Copied this conversation as Markdown.");
}

TEST_F(AppWiringTest, TheImportSheetFollowsTheSectionsTheirPagesAndTheOpenChat) {
  DocumentsState& documents = app.documents();
  QSignalSpy sections(&documents, &DocumentsState::sectionsChanged);
  QSignalSpy chat(&documents, &DocumentsState::chatChanged);
  Workspace work;
  work.id = Uuid::random();
  work.name = "Work";
  library().setWorkspaces({work});
  EXPECT_EQ(documents.sections(), std::vector<Workspace>{work});
  library().setAllWikiPages({{work.id, {PageSummary{PageID::fromPath("plans/q3"), "Q3", {}}}}});
  EXPECT_EQ(sections.count(), 2);
  EXPECT_EQ(documents.importFolders(work.id), std::vector<std::string>{"plans"});

  const Conversation open = chatWith({user("Hi")}, "Oslo trip");
  model->chats().setConversations({open});
  model->setSelectedID(open.id);
  EXPECT_EQ(chat.count(), 2);
  ASSERT_NE(documents.host().selectedChat(), nullptr);
  EXPECT_EQ(documents.host().selectedChat()->id, open.id);
}

TEST_F(AppWiringTest, TheSheetsTheChatsMenusTheNotesAndThePaletteReachTheDocuments) {
  DocumentsState& documents = app.documents();
  Sheets& sheets = model->sheets();
  QSignalSpy fileSheet(&documents, &DocumentsState::fileSheetChanged);
  QSignalSpy importSheet(&documents, &DocumentsState::importSeedChanged);
  ChatScreenHost& chatPage = app.chatScreen().host();
  const Conversation chat = chatWith({user("Hi")}, "Oslo trip");
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);

  // The create-file sheet: opened from the chat's menus and the palette, closed as the window closes it.
  struct Case {
    const char* name;
    std::function<void()> open;
    std::optional<DocumentDraft> draft;
  };
  const Case cases[] = {
      {"the chat's menu", [&] { chatPage.openCreateFile(); }, std::nullopt},
      {"an answer", [&] { chatPage.exportAnswer("Hello."); }, DocumentDraft{"Oslo trip", "Hello."}},
      {"the chat", [&] { chatPage.exportConversation(); }, DocumentDraft{"Oslo trip", "**You:** Hi"}},
      {"the palette", [&] { emit app.palette().actionAsked("createfile"); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fileSheet.clear();
    c.open();
    ASSERT_TRUE(documents.fileSheet().has_value());
    EXPECT_EQ(documents.fileSheet()->draft, c.draft);
    EXPECT_TRUE(sheets.isUp(DocumentsSheets::createFile));
    sheets.closeSheet(DocumentsSheets::createFile.key);
    EXPECT_FALSE(documents.fileSheet().has_value());
    EXPECT_EQ(fileSheet.count(), 2);
  }

  chatPage.copyConversationAsMarkdown();
  EXPECT_EQ(model->notices().info(), "Copied this conversation as Markdown.");

  // The import sheet: opened from the chat and the palette, closed as the window closes it.
  const Uuid section = Uuid::random();
  Workspace work;
  work.id = section;
  work.name = "Work";
  library().setWorkspaces({work});
  library().setKbs({{section, std::make_shared<KnowledgeBase>(dir / "Work")}});
  for (const auto& open : std::vector<std::function<void()>>{[&] { chatPage.openImport(); },
                                                             [&] { emit app.palette().actionAsked("importdoc"); }}) {
    importSheet.clear();
    open();
    EXPECT_TRUE(documents.importSeed().has_value());
    EXPECT_TRUE(sheets.isUp(DocumentsSheets::importToLibrary));
    sheets.closeSheet(DocumentsSheets::importToLibrary.key);
    EXPECT_FALSE(documents.importSeed().has_value());
    EXPECT_EQ(importSheet.count(), 2);
  }

  // A note sent to the Library becomes a review of new pages in its section's "notes" folder.
  emit notes.libraryImportAsked("Tide tables.", "Harbour", section);
  ASSERT_TRUE(waitUntil([&] { return library().kbJob().reviewOrNull() != nullptr; }));
  const KBReview& review = *library().kbJob().reviewOrNull();
  ASSERT_EQ(review.groups.size(), 1u);
  EXPECT_EQ(review.groups[0].workspaceID, section);
  EXPECT_EQ(review.groups[0].proposal.changes.at(0).pageID.components.front(), "notes");
  EXPECT_TRUE(library().kbSheetVisible());
}

TEST_F(AppWiringTest, TheChatListsFollowTheOpenChatAndTheLockState) {
  ChatsState& chats = app.chats();
  Conversation plain = Conversation::started(false, false), hidden = Conversation::started(false, false);
  plain.title = "Plain";
  hidden.title = "Hidden";
  chats.setConversations({plain, hidden});
  const auto visible = [&] {
    std::vector<std::string> titles;
    for (const ChatSummary* chat : chats.visibleConversations()) titles.push_back(chat->title);
    return titles;
  };
  EXPECT_EQ(visible(), (std::vector<std::string>{"Plain", "Hidden"}));
  app.locks().setHiddenIDs({hidden.id});
  EXPECT_EQ(visible(), std::vector<std::string>{"Plain"});
  model->setSelectedID(hidden.id);
  EXPECT_EQ(visible(), (std::vector<std::string>{"Plain", "Hidden"}));
  model->setSelectedID(plain.id);
  app.locks().setHiddenRevealed({hidden.id});
  EXPECT_EQ(visible(), (std::vector<std::string>{"Plain", "Hidden"}));

  EXPECT_EQ(chats.searchableConversations().size(), 1u);
  app.locks().setLockRecords({{plain.id, LockRecord{}}});
  EXPECT_TRUE(chats.searchableConversations().empty());

  const Uuid sealed = Uuid::random();
  app.locks().setLockedHeaders({{sealed, LockedChatHeader{sealed, Date{}, false}}});
  ASSERT_EQ(chats.visibleLockedHeaders().size(), 1u);
  EXPECT_EQ(chats.visibleLockedHeaders()[0].id, sealed);
}

TEST_F(AppWiringTest, WhatTheChatsSayReachesTheModelsLines) {
  ChatsState& chats = app.chats();
  openStore();
  model->chats().newConversation(false);
  QCoro::waitFor(chats.setIncognito(true));
  ASSERT_TRUE(model->notices().info().has_value());
  EXPECT_EQ(model->notices().info()->rfind("Incognito: ", 0), 0u);


  Conversation broken = Conversation::started(false, false);
  std::filesystem::create_directories(model->store()->fileOf(broken.id));
  chats.saveConversation(broken);
  waitForSaves();
  ASSERT_TRUE(model->notices().error().has_value());
  EXPECT_EQ(model->notices().error()->rfind("Couldn’t save your conversation: ", 0), 0u);
}

TEST_F(AppWiringTest, TheModelHearsOfTheChatsChanges) {
  ChatsState& chats = app.chats();
  const Conversation chat = Conversation::started(false, false);
  struct Case {
    const char* name;
    void (AppModel::*heard)();
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"the chats", &AppModel::conversationsChanged, [&] { chats.setConversations({chat}); }},
      {"a deletion asked", &AppModel::pendingChatDeletionChanged, [&] { chats.requestDelete(chat.id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QSignalSpy heard(model.get(), c.heard);
    c.change();
    EXPECT_EQ(heard.count(), 1);
  }
  EXPECT_EQ(model->chats().conversations().size(), 1u) << "the model reads the chats' list";
  EXPECT_EQ(model->chats().pendingChatDeletion()->id, chat.id);
}

TEST_F(AppWiringTest, TheViewsHearOfTheChatsChanges) {
  ChatsState& chats = app.chats();
  QSignalSpy previewed(&app.main(), &MainState::previewedAttachmentChanged);
  chats.setPreviewedAttachment(Attachment::make(Uuid::random(), "a.txt", "text", false));
  EXPECT_EQ(previewed.count(), 1);
  QSignalSpy related(&app.sidePanel(), &SidePanelState::changed);
  chats.setRelatedPages({RetrievedPage{}});
  EXPECT_EQ(related.count(), 1) << "the related pages";
  chats.setRelatedChats({ConversationRelator::Match{Uuid::random(), "Other", {}}});
  EXPECT_EQ(related.count(), 2) << "the related chats";
}

TEST_F(AppWiringTest, ANotesDictationAndTheVoiceReachTheChatPage) {
  // The app starts with one dictation session, which the notes dictate with.
  ASSERT_TRUE(app.voice().dictation());
  EXPECT_TRUE(notes.canDictate());
  EXPECT_FALSE(app.voice().wakeListener().isListening());
  ChatPage page;
  page.setModel(&app.chatScreen());
  VoiceState& voice = app.voice();
  QSignalSpy dictating(&page, &ChatPage::isDictatingChanged);
  emit notes.dictatingChanged(true);
  EXPECT_TRUE(voice.isDictating());
  EXPECT_TRUE(page.isDictating());
  EXPECT_EQ(dictating.count(), 1);
  emit notes.dictatingChanged(false);
  EXPECT_FALSE(page.isDictating());

  QSignalSpy talking(&page, &ChatPage::voiceChatActiveChanged);
  voice.setVoiceChatActive(true);
  EXPECT_TRUE(page.voiceChatActive());
  EXPECT_EQ(talking.count(), 1);

  // A hot key's requests reach the chat page.
  QSignalSpy dictationAsked(&app.chatScreen(), &ChatScreenState::dictationAsked);
  QSignalSpy voiceChatAsked(&app.chatScreen(), &ChatScreenState::voiceChatAsked);
  voice.raiseDictationRequestToken();
  voice.raiseVoiceChatRequestToken();
  EXPECT_EQ(dictationAsked.count(), 1);
  EXPECT_EQ(voiceChatAsked.count(), 1);

  // The voice list the speech service sends late reaches the settings' voice part.
  QSignalSpy voicesListed(&app.settings(), &SettingsState::voiceListChanged);
  emit voice.voiceOptionsChanged();
  EXPECT_EQ(voicesListed.count(), 1);
}

TEST_F(AppWiringTest, TheMailboxPeopleArePlayedByTheStoredChoiceTheLibrarysLocalModelOrTheFirstInstalled) {
  app.models().setOllamaModels({"first-installed", "second"});
  library().setKBModel("library-model");
  struct Case {
    const char* stored;
    ProviderKind library;
    std::string played;
  };
  for (const Case& c : std::vector<Case>{{"chosen", ProviderKind::anthropic, "chosen"},
                                         {"", ProviderKind::ollama, "library-model"},
                                         {"", ProviderKind::anthropic, "first-installed"}}) {
    SCOPED_TRACE(c.played);
    model->defaults->write("mailModel", std::string(c.stored));
    library().setKBProvider(c.library);
    EXPECT_EQ(app.mail().mailReplyModel(), c.played);
  }
}

}  // namespace app_wiring_tests
