/*
 * Builds the app's features over one AppModel and joins them to each other. A feature asks for
 * what it needs through a host interface, and the nested host classes answer by forwarding to the
 * model or to other features. The constructor makes hosts and features in dependency order, then
 * the connect functions link them to the model and tie one feature's signals to another's slots. A
 * change therefore travels as a signal, and the listener reads the new value back through its host
 * or a stored callback. The destructor takes these links off the model again if the model is still
 * there. Two timers also give memory freed during start-up back to the system.
 */
#include "App.hpp"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QThreadPool>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "Agent/AgentSheets.hpp"
#include "Agent/AgentToolbox.hpp"
#include "Base/BackgroundJob.hpp"
#include "Base/OutsideApps.hpp"
#include "Base/StateSingleton.hpp"
#include "Browser/WebController.hpp"
#include "Calendar/CalendarSheets.hpp"
#include "Chat/ChatSheets.hpp"
#include "Documents/DocumentsSheets.hpp"
#include "Help/HelpSheets.hpp"
#include "Library/LibrarySheets.hpp"
#include "Platform/Files.hpp"
#include "Platform/NetworkGate.hpp"
#include "Rules/EasyListBundle.hpp"
#include "Privacy/PrivacySheets.hpp"
#include "Records/ChatList.hpp"

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// The model's folder chooser, while the model and a chooser are there. The request is held by the frame,
// as the model's own ask reads it after it waited.
QCoro::Task<std::optional<fs::path>> askModelForFolder(QPointer<AppModel> model, FolderPanelRequest request) {
  // A model that is gone and a model that cannot ask give the same empty answer, so a caller
  // cannot tell the two apart from the result.
  if (!model || !model->canAskForFolder()) co_return std::nullopt;
  co_return co_await model->askForFolder(request);
}

// The Library's provider and model for one job, as a feature's own pair, while the Library is there.
template <class Choice>
QCoro::Task<Choice> libraryModelOf(QPointer<LibraryState> library) {
  // With the Library gone the answer is a value-initialised Choice, so callers must be ready for a
  // choice without a provider. The pointer is read only before the wait; afterwards the result
  // held in this frame is all that is used.
  if (!library) co_return Choice{};
  QCoro::Task<LibraryHost::ModelChoice> making = library->libraryModel();
  LibraryHost::ModelChoice made = co_await making;
  // The hosts each have a ModelChoice type of their own, so the two parts are moved across one by
  // one. The order is provider first, then model name, and a Choice type used with this template
  // must take them in that order.
  co_return Choice{std::move(made.provider), std::move(made.model)};
}

}  // namespace

// The agent's host on the running app's model, which may go before it: then the tools fail, and the rest
// reads as empty and changes nothing.
class App::ModelAgentHost final : public AgentHost {
 public:
  // Takes references but keeps QPointers, which turn null by themselves when the object is
  // destroyed. The methods therefore test the pointers at each call instead of relying on what was
  // there at construction.
  ModelAgentHost(AppModel& model, LibraryState& library, CalendarState& calendar)
      : model_(&model), library_(&library), calendar_(&calendar) {}

  bool sheetShown() const override { return model_ && model_->sheets().isUp(AgentSheets::agent); }
  void showSheet(bool shown) override {
    if (!model_) return;
    if (shown) model_->sheets().open(AgentSheets::agent);
    else model_->sheets().close(AgentSheets::agent);
  }
  std::string modelName() const override { return model_ ? model_->models().currentModel() : std::string(); }
  std::optional<Conversation> selectedChat() const override {
    return model_ ? model_->selectedConversation() : std::nullopt;
  }
  // A coroutine, so when live() throws, the exception is kept in the task and comes out where the
  // caller awaits it, not at the call. The references to the model and its models are used only to
  // start the wait and not after it, since the model may go in the meantime.
  QCoro::Task<ModelChoice> chatModel() override {
    AppModel& model = live();
    ModelSource& models = model.models();
    ModelSource::ModelProvider made = co_await models.modelProvider(models.providerKind());
    co_return ModelChoice{std::move(made.provider), std::move(made.model)};
  }
  bool hideListFailed() const override { return model_ && model_->guard().hideListFailed(); }
  // Throws once the model is gone, where hideListFailed() just above answers false. The documents'
  // and feed reader's hosts give a null pointer in the same case, so their callers have a null to
  // handle and this one's have an exception.
  std::shared_ptr<const OutboundPrivacy> libraryPrivacy() const override { return live().guard().libraryPrivacy(); }
  void reportError(const std::string& sentence) override {
    if (model_) model_->notices().report(sentence);
  }

  bool libraryBusy() const override { return model_ && library_ && !library_->kbJob().isIdle(); }
  void openLibraryReview(KBReview review) override {
    if (model_ && library_) library_->openReview(std::move(review), false);
  }
  // False means that nothing was added: the model is gone or the chat is not in memory. True means
  // only that the message was put on the chat and the chat was handed over for saving, not that
  // the save has succeeded.
  bool addAnswerToChat(const Uuid& chatID, const std::string& text) override {
    if (!model_) return false;
    Chats& chats = model_->chats();
    if (!chats.chatInMemory(chatID)) return false;
    // The text is captured by copy, so the edit does not lean on the caller's string however the
    // chats come to run it.
    chats.changeChat(chatID, [text](Conversation& chat) {
      chat.messages.push_back(ChatMessage{Role::assistant, text, {}, {}});
      return true;
    });
    // The chat is looked up again after the change, so what is persisted includes the new message.
    // A pointer found before the change is not reused, as the change may have replaced the entry
    // it pointed at.
    if (const Conversation* answered = chats.chatInMemory(chatID)) chats.persist(*answered);
    return true;
  }
  bool openUrl(const std::string& url) override { return model_ && model_->openUrl(url); }

  std::vector<RetrievalSource> librarySources() override { return library().librarySources(); }
  std::vector<Workspace> sections() const override { return library().workspaces(); }
  // A section without an open store gives null, while a model or Library that is gone throws
  // through library(). The returned pointer shares ownership, so a tool that holds it keeps the
  // store alive even if the Library drops its own.
  std::shared_ptr<KnowledgeBase> openStore(const Uuid& id) const override {
    const auto& kbs = library().kbs();
    const auto found = kbs.find(id);
    return found == kbs.end() ? nullptr : found->second;
  }
  // Gives a copy, not a pointer into the open chats, so the agent can keep it across waits while
  // the chat itself changes. The copy does not follow those later changes.
  std::optional<Conversation> chat(const Uuid& id) const override {
    const Conversation* found = live().chats().chatInMemory(id);
    return found ? std::optional(*found) : std::nullopt;
  }
  std::vector<TodoItem> todos() const override { return calendar().todos(); }
  void setTodos(std::vector<TodoItem> todos) override { calendar().setTodos(std::move(todos)); }
  bool canSaveTodos() const override { return calendar().todoStore() != nullptr; }
  std::optional<QFuture<std::optional<JobError>>> saveTodos() override { return calendar().persistTodos(); }
  // A plain function that hands on the chats' own task, unlike the coroutines chatModel() and
  // libraryModel(). With the model gone it therefore throws at the call itself, before there is a
  // task to await.
  QCoro::Task<EmailDraft> draftEmail(Uuid chatID, std::string instruction) override {
    return live().chats().draftEmail(chatID, std::move(instruction));
  }
  // As in chatModel(), a Library that is gone fails the task when it is awaited. The Library's own
  // ModelChoice is a different type from the agent's, hence the move of its two parts.
  QCoro::Task<ModelChoice> libraryModel() override {
    LibraryHost::ModelChoice made = co_await library().libraryModel();
    co_return ModelChoice{std::move(made.provider), std::move(made.model)};
  }
  std::shared_ptr<HybridPageSelector> selector(const Uuid& section) override { return library().selector(section); }
  HideList hideList() const override { return live().guard().hideList(); }

 private:
  // The model; throws the tools' failure when it is gone.
  AppModel& live() const {
    // The one place where a model that is gone becomes the tools' failure. library() and
    // calendar() come through here first, so the three cases give the same error.
    if (!model_) throw AgentToolbox::closedError();
    return *model_;
  }
  // The Library, while the model is there; throws the tools' failure when either is gone.
  LibraryState& library() const {
    // Called only for its throw; the model it returns is not needed. Without this line a Library
    // that outlived the model would still be handed out.
    live();
    if (!library_) throw AgentToolbox::closedError();
    return *library_;
  }
  // The calendar, likewise.
  CalendarState& calendar() const {
    live();
    if (!calendar_) throw AgentToolbox::closedError();
    return *calendar_;
  }

  // Weak pointers: the host neither owns these objects nor keeps them alive. A method must test
  // the one it uses, directly or through live(), library() or calendar().
  QPointer<AppModel> model_;
  QPointer<LibraryState> library_;
  QPointer<CalendarState> calendar_;
};

// The caller becomes the sole owner of the host. The host refers back to the three objects only
// weakly, so owning it does not prolong their lives.
std::unique_ptr<AgentHost> App::agentHostOf(AppModel& model, LibraryState& library, CalendarState& calendar) {
  return std::make_unique<ModelAgentHost>(model, library, calendar);
}

// The documents' host on the running app's model, which may go before it.
class App::ModelDocumentsHost final : public DocumentsHost {
 public:
  ModelDocumentsHost(AppModel& model, LibraryState& library) : model_(&model), library_(&library) {}

  // Gives the model's own chat and not a copy, so the pointer is for use at once and must not be
  // kept across a wait or a change of the chats. Null stands both for no open chat and for no
  // model.
  const Conversation* selectedChat() const override { return model_ ? model_->selectedChat() : nullptr; }
  std::string modelName() const override { return model_ ? model_->models().currentModel() : std::string(); }
  ProviderKind providerKind() const override { return model_ ? model_->models().providerKind() : ProviderKind::ollama; }
  QCoro::Task<ModelChoice> chatModel(ProviderKind kind) override {
    // Copied into the coroutine's frame, so the wait does not depend on this host's member. A
    // model that is gone gives an empty choice here, where the agent's host throws, so the caller
    // has to check the provider.
    QPointer<AppModel> model = model_;
    if (!model) co_return ModelChoice{};
    ModelSource::ModelProvider made = co_await model->models().modelProvider(kind);
    co_return ModelChoice{std::move(made.provider), std::move(made.model)};
  }
  bool hideListFailed() const override { return model_ && model_->guard().hideListFailed(); }
  std::shared_ptr<const OutboundPrivacy> libraryPrivacy() const override {
    return model_ ? model_->guard().libraryPrivacy() : nullptr;
  }

  std::vector<Workspace> sections() const override { return live() ? library_->workspaces() : std::vector<Workspace>{}; }
  // An empty list has three possible causes: the Library or model is gone, the section is not
  // listed, or it has no pages. The pages are copied out, so the result does not change when the
  // Library reads its sections again.
  std::vector<PageSummary> sectionPages(const Uuid& id) const override {
    if (!live()) return {};
    const auto found = library_->allWikiPages().find(id);
    return found == library_->allWikiPages().end() ? std::vector<PageSummary>{} : found->second;
  }
  // Null covers a gone model or Library as well as a section without an open store. Nothing here
  // throws for it, unlike the agent's openStore().
  std::shared_ptr<KnowledgeBase> openStore(const Uuid& id) const override {
    if (!live()) return nullptr;
    const auto found = library_->kbs().find(id);
    return found == library_->kbs().end() ? nullptr : found->second;
  }
  bool hasOpenStore() const override { return live() && !library_->kbs().empty(); }
  bool libraryBusy() const override { return live() && !library_->kbJob().isIdle(); }
  void openLibraryReview(KBReview review) override {
    if (live()) library_->openReview(std::move(review), true);
  }

  void revealFile(const fs::path& file) override {
    // Revealing needs both the model and a callback set on it. With either missing the request is
    // dropped without a notice.
    if (model_ && model_->revealFile) model_->revealFile(file);
  }
  std::string filePortal() const override { return model_ ? model_->filePortal : std::string(); }

 private:
  // Whether the model and the Library are both there.
  bool live() const { return model_ && library_; }

  QPointer<AppModel> model_;
  QPointer<LibraryState> library_;
};

// The feed reader's host on the running app's model, the Library and its import review, any of which may
// go before it (then nothing opens and nothing is imported).
class App::ModelFeedsHost final : public FeedsHost {
 public:
  // The documents feature is needed only for reviewImport(), which opens its import review. The
  // App makes this host in connectFeeds() and not in its member list, because the feed reader is
  // made before the documents are.
  ModelFeedsHost(AppModel& model, LibraryState& library, DocumentsState& documents)
      : model_(&model), library_(&library), documents_(&documents) {}

  FeedFetcher feedFetcher() const override { return FeedFetcher(); }
  void openUrl(const std::string& url) override {
    if (model_ && model_->openUrl) model_->openUrl(url);
  }

  std::vector<Workspace> sections() const override { return library_ ? library_->workspaces() : std::vector<Workspace>{}; }
  // The shared helper takes the QPointer by value, so the task watches the Library by itself and
  // does not read this host again.
  QCoro::Task<ModelChoice> libraryModel() override { return libraryModelOf<ModelChoice>(library_); }
  bool hideListFailed() const override { return model_ && model_->guard().hideListFailed(); }
  std::shared_ptr<const OutboundPrivacy> libraryPrivacy() const override {
    return model_ ? model_->guard().libraryPrivacy() : nullptr;
  }
  void reviewImport(std::string text, std::string title, Uuid section, std::string folder) override {
    if (!documents_) return;
    // The article's title serves both as the source and as the title of the import. It is copied
    // first because the call below moves from `title`; passing `title` and `std::move(title)` in
    // one call would leave the outcome to the order in which the arguments are built.
    std::string source = title;
    documents_->reviewImport(std::move(text), std::move(source), std::move(title), section, std::move(folder));
  }
  void reportError(std::string sentence) override {
    if (model_) model_->notices().report(sentence);
  }

 private:
  QPointer<AppModel> model_;
  QPointer<LibraryState> library_;
  QPointer<DocumentsState> documents_;
};

// The browser's host: the web engine for its page, and the feed reader's way into the Library (which
// goes with the App, as the browser does).
class App::ModelBrowserHost final : public BrowserHost {
 public:
  ModelBrowserHost(FeedsState& feeds, AppModel& model) : feeds_(feeds), model_(&model) {}

  std::unique_ptr<BrowserPage> makePage(const sundrelane::web::BrowserSettings& settings, bool themeDark) override {
    // Without the engine no page ever shows, so nothing is converted for one either.
    if (!webEngineReady()) return std::make_unique<WebController>(settings, nullptr);
    // The shade is worked out from the page appearance setting and the theme at this moment. It is
    // set each time a page is made, so a page made after a change of either gets the new one.
    showPagesDark(pagesDark(settings.pageAppearance, themeDark));
    // With the engine ready the controller gets a function that makes its profile; the early
    // return above passes null in its place. Both ways the caller receives a controller and never
    // a null page.
    auto controller = std::make_unique<WebController>(settings, &makeEngineProfile);
    try {
      // Both folders are worked out before useEasyList() is entered. When dataFolder() throws, the
      // call is skipped as a whole, so the packaged folder is not handed over either, and the
      // controller is still returned.
      controller->useEasyList({sundrelane::web::EasyListBundle::packagedFolder(),
                               sundrelane::Files::dataFolder() / "BrowserRules"});
    } catch (const std::exception&) {
      // without a data folder the built-in list blocks alone
    }
    return controller;
  }
  void saveToLibrary(std::string title, std::string text) override {
    feeds_.saveToLibraryAuto(std::move(title), std::move(text));
  }
  void clearLibraryNotice() override { feeds_.setFeedMessage(std::nullopt); }
  void openOutside(const std::string& url) override {
    // QUrl gives the scheme in lower case, so an address typed with HTTPS passes the comparison
    // below. An address without a scheme gives an empty string and is dropped, as are mailto and
    // file addresses; no notice is shown for them.
    const QString scheme = QUrl(QString::fromStdString(url)).scheme();
    // Only web pages leave for the default browser.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return;
    if (model_ && model_->openUrl) model_->openUrl(url);
  }
  QCoro::Task<bool> forgetSignIns() override {
    // Without the engine (tests) nothing of the browser's is on disk to forget.
    if (!webEngineReady()) co_return true;
    co_return co_await forgetStoredProfile();
  }

 private:
  FeedsState& feeds_;
  QPointer<AppModel> model_;
};

// The locks' host on the running app's model, which may go before it (then there is no store), and on the
// open chats, which go with the App.
class App::ModelLocksHost final : public LocksHost {
 public:
  // The two are held differently on purpose of lifetime: the model may go first and is watched,
  // while the chats are owned by the App that also owns this host, so a plain reference is enough.
  ModelLocksHost(AppModel& model, ChatsState& chats) : model_(&model), chats_(chats) {}

  std::shared_ptr<TranscriptStore> store() const override { return model_ ? model_->store() : nullptr; }
  // Gives a pointer and not a copy. It should not be kept across addOpened(), dropOpened() or a
  // wait, since these can change the list of open chats.
  const Conversation* openChat(const Uuid& id) const override {
    return chats_.chatInMemory(id);
  }
  // Awaits the chat's loading and drops what it gives. The caller learns that the reading has
  // ended, not whether a chat was found.
  QCoro::Task<> readChat(Uuid id) override {
    QCoro::Task<std::optional<Conversation>> reading = chats_.loadedChat(id);
    co_await reading;
  }
  void addOpened(Conversation chat) override {
    // Keeps a chat from being listed twice. When the id is already in memory, that chat stays as
    // it is and the one passed in is discarded, even if the two differ.
    if (openChat(chat.id)) return;
    // The chat goes to the front of the list. It is captured by reference and moved from inside
    // the edit, so the edit must run during this call and only once.
    chats_.modifyConversations([&](auto& list) { list.insert(list.begin(), std::move(chat)); });
  }
  void dropOpened(const Uuid& id) override {
    // An id that is not in the list erases nothing, so dropping a chat twice does no harm to the
    // list. The chat's entry goes here; what the send pipeline keeps of its thoughts is dropped
    // separately below.
    chats_.modifyConversations([&](std::vector<Conversation>& list) {
      std::erase_if(list, [&](const Conversation& chat) { return chat.id == id; });
    });
    if (model_) model_->sending().dropThoughts(id);
  }

  QCoro::Task<JobResult<void>> saveAndWait(Conversation chat) override {
    QCoro::Task<JobResult<void>> writing = chats_.saveAndWait(std::move(chat));
    co_return co_await writing;
  }
  bool saveWaiting(const Uuid& id) const override { return chats_.saveWaiting(id); }

  bool isAnswering(const Uuid& id) const override { return model_ && model_->sending().isAnswering(id); }
  bool replyStreaming(const Uuid& id) const override {
    return model_ && model_->sending().reply().streamingConvoID() == id;
  }
  bool libraryRetrieving() const override { return model_ && model_->sending().isRetrieving(); }
  // Covers the three stages in which a send can belong to a chat: waiting, retrieving from the
  // Library, and streaming the reply. replyStreaming() asks about the last stage alone, and
  // libraryRetrieving() does not ask for which chat. Another chat's send does not make this true.
  bool sendUnderWay(const Uuid& id) const override {
    if (!model_) return false;
    const SendPipeline& sending = model_->sending();
    return sending.reply().streamingConvoID() == id || sending.retrievingConvoID() == id ||
           sending.waitingConvoID() == id;
  }
  void stopSend() override {
    if (model_) model_->sending().stop();
  }

  std::optional<Uuid> selectedID() const override { return model_ ? model_->selectedID() : std::nullopt; }
  void select(std::optional<Uuid> id) override {
    if (model_) model_->setSelectedID(id);
  }
  // Chooses from what the sidebar shows, the visible chats and the visible locked headers, so a
  // hidden entry is not picked as the next selection.
  std::optional<Uuid> selectionAfterLocking(const Uuid& id) const override {
    return ChatList::selectionAfterLocking(chats_.visibleConversations(), chats_.visibleLockedHeaders(), id);
  }
  void showChats() override {
    if (model_) model_->setSidebarMode(SidebarMode::chats);
  }
  // False makes an ordinary chat; the palette's "incognito" action passes true to the same call.
  void newChat() override { chats_.newConversation(false); }
  void requestDelete(const Uuid& id) override { chats_.requestDelete(id); }

  std::optional<LockSheetKind> lockSheet() const override { return model_ ? model_->lockSheet() : std::nullopt; }
  void setLockSheet(std::optional<LockSheetKind> sheet) override {
    if (model_) model_->setLockSheet(std::move(sheet));
  }

 private:
  QPointer<AppModel> model_;
  ChatsState& chats_;
};

// The settings window's host on the running app's model, which outlives every settings window.
class App::ModelSettingsHost final : public SettingsHost {
 public:
  // Everything is held by plain reference, without the null tests of the hosts above. That holds
  // only while the settings host goes before the model and the features, so the constructor can
  // make it only after all of them.
  ModelSettingsHost(AppModel& model, ModelSource& models, LibraryState& library, FeedsState& feeds, NotesState& notes,
                    MailHost& mailHost, MailState& mail, FriendsState& friends, VoiceState& voice,
                    BrowserState& browser)
      : model_(model), models_(models), library_(library), feeds_(feeds), notes_(notes), mailHost_(mailHost), mail_(mail),
        friends_(friends), voice_(voice), browser_(browser) {}

  Preferences& preferences() const override { return model_.preferences(); }
  ModelSource& models() const override { return models_; }
  const SystemProfile& systemProfile() const override { return model_.systemProfile; }
  VPNStatus vpnStatus() const override { return model_.vpnStatus(); }
  std::optional<std::string> globalShortcutRefusal() const override { return model_.globalShortcutRefusal(); }
  std::optional<std::string> voiceShortcutRefusal() const override { return model_.voiceShortcutRefusal(); }
  void moveTab(const std::string& moving, SidebarTab target) override { model_.moveTab(moving, target); }
  void openAddSection() override { model_.openAddSection(); }
  void startTour() override {
    // The model has a window host from the end of the App's constructor until its destructor sets
    // it back to null. Outside that span the tour is not started.
    if (WindowHost* host = model_.windowHost()) host->startTour();
  }
  SettingsLibrary& library() const override { return library_; }

  FeedSort feedSort() const override { return feeds_.feedSort(); }
  void setFeedSort(FeedSort sort) override { feeds_.setFeedSort(sort); }
  std::size_t feedCount() const override { return feeds_.feedState().feeds.size(); }
  std::size_t noteCount() const override { return notes_.notes().size(); }
  NoteStorage defaultNoteStorage() const override { return notes_.defaultNoteStorage(); }
  void setDefaultNoteStorage(NoteStorage storage) override { notes_.setDefaultNoteStorage(storage); }
  std::optional<std::filesystem::path> notesFolder() const override {
    // No folder chosen is a normal state and gives nullopt; root() is read only when there is a
    // folder.
    if (!notes_.plainNoteFolder()) return std::nullopt;
    return notes_.plainNoteFolder()->root();
  }
  QCoro::Task<bool> chooseNotesFolder() override { return notes_.chooseNotesFolder(); }
  std::optional<std::string> notesFolderRefusal() const override { return notes_.folderRefusal(); }
  std::string mailModel() const override { return mailHost_.mailModel(); }
  void setMailModel(const std::string& name) override {
    // The key must stay the same as the one ModelMailHost::mailModel() reads, as the two meet only
    // in the settings store. The write goes through a context made for this call, which carries
    // the model's settings store and its report of a failed write.
    contextOf(model_).writeSetting([&](SettingsStore& settings) { settings.write("mailModel", name); });
    // Comes after the write, so whoever answers the signal by reading the mail model again gets
    // the new name.
    mailModelChanged();
  }
  const std::vector<Persona>& people() const override { return mail_.mailbox().personas; }
  void addPerson() override { mail_.addPerson(); }
  void renamePerson(const Uuid& id, const std::string& name) override { mail_.renamePerson(id, name); }
  void describePerson(const Uuid& id, const std::string& about) override { mail_.describePerson(id, about); }
  void startMailOver() override { mail_.startOver(); }
  const FriendsBox& friendsBox() const override { return friends_.friendsBox(); }
  bool setMyHandle(const std::string& handle) override { return friends_.setMyHandle(handle); }
  void addFriend() override { friends_.addFriend(); }
  void renameFriend(const Uuid& id, const std::string& name) override { friends_.renameFriend(id, name); }
  void describeFriend(const Uuid& id, const std::string& about) override { friends_.describeFriend(id, about); }
  void startFriendsOver() override { friends_.startOver(); }
  std::vector<VoiceSettings::Voice> voices() const override {
    // The settings show the list: a request for it that failed is sent again.
    voice_.speaker().askForVoicesAgain();
    // Built from the voices known at this moment; the request above is not waited for. When more
    // voices come in, voiceOptionsChanged reaches the settings through connectSettings(), and the
    // list is then asked for again.
    std::vector<VoiceSettings::Voice> out;
    for (const VoiceOption& option : voice_.speaker().voiceOptions())
      out.push_back({option.id, option.name, option.descriptiveName()});
    return out;
  }
  std::optional<std::string> spokenVoiceID() const override { return voice_.spokenVoiceID(); }
  void setSpokenVoiceID(std::optional<std::string> id) override { voice_.setSpokenVoiceID(std::move(id)); }
  double spokenRate() const override { return voice_.spokenRate(); }
  void setSpokenRate(double rate) override { voice_.setSpokenRate(rate); }
  const VoiceSettings::Labels& voiceLabels() const override { return voice_.voiceLabels(); }
  void setVoiceLabel(const std::string& name, const std::string& id) override { voice_.setVoiceLabel(name, id); }
  void speak(const std::string& phrase) override { voice_.speaker().speak(phrase); }
  web::BrowserSettings browserSettings() const override { return browser_.browserSettings(); }
  void setBrowserSettings(const web::BrowserSettings& settings) override { browser_.setBrowserSettings(settings); }
  QCoro::Task<bool> clearBrowsingData() override { return browser_.clearBrowsingData(); }

  // Called after the mail model is stored (the settings state relays it).
  std::function<void()> mailModelChanged = [] {};

 private:
  // The Library pane's reach of the running Library.
  class Library final : public SettingsLibrary {
   public:
    // A thin second interface over LibraryState: the settings' Library pane works with this object
    // instead of the whole host. It keeps no state of its own, so it cannot disagree with the
    // running Library.
    explicit Library(LibraryState& state) : state_(state) {}

    const std::vector<Workspace>& workspaces() const override { return state_.workspaces(); }
    void renameWorkspace(const Uuid& id, const std::string& name) override { state_.renameWorkspace(id, name); }
    void setWorkspaceDescription(const Uuid& id, const std::string& description) override {
      state_.setWorkspaceDescription(id, description);
    }
    void removeWorkspace(const Uuid& id) override { state_.removeWorkspace(id); }
    QCoro::Task<std::optional<std::string>> prepareWikiDeletion(Uuid id) override {
      return state_.prepareWikiDeletion(id);
    }
    const std::optional<WikiDeletion>& pendingWikiDeletion() const override { return state_.pendingWikiDeletion(); }
    // Setting nullopt withdraws the request. The deletion sheet in addSheets() is up exactly while
    // a request is pending, so this call also decides whether that sheet shows.
    void setPendingWikiDeletion(std::optional<WikiDeletion> request) override {
      state_.setPendingWikiDeletion(std::move(request));
    }
    QCoro::Task<> confirmWikiDeletion(WikiDeletion request) override {
      return state_.confirmWikiDeletion(std::move(request));
    }
    void compactAllHistory() override { state_.compactAllHistory(); }
    std::string pageMatchingName() const override { return state_.pageMatchingName(); }
    ProviderKind kbProviderKind() const override { return state_.kbProviderKind(); }
    std::string currentKBModel() const override { return state_.currentKBModel(); }
    void setKBProvider(ProviderKind kind) override { state_.setKBProvider(kind); }
    void setKBModel(const std::string& name) override { state_.setKBModel(name); }

   private:
    LibraryState& state_;
  };

  AppModel& model_;
  ModelSource& models_;
  // Mutable because library() is a const method that hands out a non-const SettingsLibrary. The
  // wrapper is a member, so the reference it gives is good for as long as the host lives.
  mutable Library library_;
  FeedsState& feeds_;
  NotesState& notes_;
  MailHost& mailHost_;
  MailState& mail_;
  FriendsState& friends_;
  VoiceState& voice_;
  BrowserState& browser_;
};

// The open chats' host on the running app's model, which may go before it: then there is no store, no
// selection and no model.
class App::ModelChatsHost final : public ChatsHost {
 public:
  ModelChatsHost(AppModel& model, LibraryState& library, AgentState& agent)
      : model_(&model), library_(&library), agent_(&agent) {}

  std::shared_ptr<TranscriptStore> store() const override { return model_ ? model_->store() : nullptr; }
  // The method returns a reference, so there must be an object to refer to even without a model;
  // ChatLocks::none() fills that place.
  ChatLocks& locks() const override { return model_ ? model_->locks() : ChatLocks::none(); }

  std::optional<Uuid> selectedID() const override { return model_ ? model_->selectedID() : std::nullopt; }
  void select(std::optional<Uuid> id) override {
    if (model_) model_->setSelectedID(id);
  }
  void showChats() override {
    if (model_) model_->setSidebarMode(SidebarMode::chats);
  }
  void focusComposer() override {
    if (model_) model_->raiseComposerFocusToken();
  }
  bool newChatsPrivate() const override { return model_ && model_->preferences().newChatsPrivate(); }

  bool promptTitle(const std::string& current, std::function<void(std::optional<std::string>)> answer) override {
    // False tells the caller that no prompt was shown and that `answer` will not be called, so the
    // caller has to go on without it. True says only that the prompt was asked for; the title
    // comes later through `answer`.
    if (!model_ || !model_->renamePrompt) return false;
    model_->renamePrompt(current, std::move(answer));
    return true;
  }
  bool chooseFiles(FilePanelRequest request, std::function<void(std::vector<fs::path>)> answer) override {
    // The same rule as for promptTitle(): on false the request and the callback were not handed
    // over to a file panel.
    if (!model_ || !model_->filePanel) return false;
    model_->filePanel(std::move(request), std::move(answer));
    return true;
  }
  bool sendUnderWay() const override { return model_ && model_->sending().sendUnderWay(); }
  bool answering(const Uuid& id) const override {
    if (!model_) return false;
    const SendPipeline& sending = model_->sending();
    // The first test ignores the id: while a send is under way, this answers true for each chat
    // and not only for the one being answered. The second catches a reply that still streams to
    // this chat when no send counts as under way.
    if (sending.sendUnderWay() || sending.reply().streamingConvoID() == id) return true;
    // The agent reads its chat's privacy and attachments and adds its answer to it until its run is gone.
    const AgentRun* run = agent_ ? agent_->agentRun() : nullptr;
    if (run && run->conversationID() == id) return true;
    // A Library save digests the chat's documents onto it and then reads it again.
    return library_ && library_->worksOnChat(id);
  }

  ProviderKind providerKind() const override { return model_ ? model_->models().providerKind() : ProviderKind::ollama; }
  ModelChoice titleModel() const override {
    // A title model exists only for the Ollama kind. With another provider chosen the choice is
    // empty, so a chat's text is not passed to that provider merely to name the chat.
    if (!model_ || model_->models().providerKind() != ProviderKind::ollama) return {};
    std::string model = model_->models().currentModel();
    if (model.empty()) return {};
    // The provider is made while `model` still holds the name; the return below moves the name
    // away. Swapping the two would make a provider for an empty name.
    auto provider = model_->models().makeProvider(ProviderKind::ollama, std::nullopt, model);
    return ModelChoice{std::move(provider), std::move(model)};
  }
  QCoro::Task<ModelChoice> chatModel() override {
    // The watched pointer is copied into the frame before the wait, and an absent model gives an
    // empty choice instead of an exception.
    QPointer<AppModel> model = model_;
    if (!model) co_return ModelChoice{};
    AppModel::ModelProvider made = co_await model->models().modelProvider(model->models().providerKind());
    co_return ModelChoice{std::move(made.provider), std::move(made.model)};
  }
  HideList hideList() const override { return model_ ? model_->guard().hideList() : HideList{}; }
  bool hideListFailed() const override { return model_ && model_->guard().hideListFailed(); }
  std::vector<RetrievalSource> librarySources() override {
    return model_ && library_ ? library_->librarySources() : std::vector<RetrievalSource>{};
  }

 private:
  QPointer<AppModel> model_;
  QPointer<LibraryState> library_;
  QPointer<AgentState> agent_;
};

// The Library's host on the running app's model, which may go before it: then there is no chat, no model
// and nothing to digest.
class App::ModelLibraryHost final : public LibraryHost {
 public:
  ModelLibraryHost(AppModel& model, SendState& sending) : model_(&model), sending_(sending) {}

  const Conversation* selectedChat() const override { return model_ ? model_->selectedChat() : nullptr; }
  std::optional<Uuid> selectedChatID() const override { return model_ ? model_->selectedID() : std::nullopt; }
  // Copies the chat, so a Library job can go on reading it while the open chat changes. Nullopt
  // means that the model is gone or that the chat is not in memory.
  std::optional<Conversation> chat(const Uuid& id) const override {
    if (!model_) return std::nullopt;
    const Conversation* found = model_->chats().chatInMemory(id);
    return found ? std::optional(*found) : std::nullopt;
  }
  // Reads the send feature directly and needs no model, as do giveBack() and restoreDraft(). The
  // send feature is therefore a plain reference that must outlive this host.
  bool isStreaming(const Uuid& id) const override { return sending_.reply().streamingConvoID() == id; }
  bool onFeedReader() const override { return model_ && model_->sidebarMode() == SidebarMode::rss; }
  void editSelectedChat(const std::function<void(Conversation&)>& edit) override {
    if (!model_ || !model_->selectedChat()) return;
    // The edit is applied to the selected chat first, and the chat is then fetched anew for
    // saving, so the saved copy has the edit in it. With no chat selected the edit is not run at
    // all.
    model_->mutateSelected(edit);
    if (const auto chat = model_->selectedConversation()) model_->chats().persist(*chat);
  }
  void giveBack(const std::string& typed, std::string sentence) override { sending_.giveBack(typed, std::move(sentence)); }
  void restoreDraft(const std::string& typed) override { sending_.setDraftToRestore(typed); }
  QCoro::Task<> digestDocuments(Uuid id, std::shared_ptr<LLMProvider> provider, std::string model,
                                std::size_t budget, std::function<void(const std::string&)> progress,
                                std::stop_token stop) override {
    QPointer<SendState> live(&sending_);
    // The arguments are moved into the task before the wait, and nothing of this host is read
    // after it. The stop token is passed along, so a cancelled Library job can reach the digesting
    // it started.
    QCoro::Task<> digesting =
        live->ensureDigests(id, std::move(provider), std::move(model), budget, std::move(progress), stop);
    co_await digesting;
  }
  QCoro::Task<ModelChoice> provider(ProviderKind kind, std::function<std::string()> name) override {
    QPointer<AppModel> live = model_;
    if (!live) co_return ModelChoice{};
    // `name` is handed on as a function and is not called here, so the name is not fixed before
    // choose() asks for it.
    QCoro::Task<AppModel::ModelProvider> making = live->models().choose(kind, std::move(name));
    AppModel::ModelProvider made = co_await making;
    co_return ModelChoice{std::move(made.provider), std::move(made.model)};
  }
  std::vector<std::string> localModels() const override {
    return model_ ? model_->models().ollamaModels() : std::vector<std::string>{};
  }
  bool onDeviceEmbeddings() const override { return model_ && model_->hasOnDeviceEmbeddings(); }
  bool hideListFailed() const override { return model_ && model_->guard().hideListFailed(); }
  std::shared_ptr<const OutboundPrivacy> libraryPrivacy() const override {
    return model_ ? model_->guard().libraryPrivacy() : nullptr;
  }
  fs::path homeFolder() const override { return model_ ? model_->homeFolder : fs::path(); }

 private:
  QPointer<AppModel> model_;
  SendState& sending_;
};

// Needs the send feature but not the Library it will serve. The App can thus make this host before
// LibraryState and join the two later, in connectLibrary().
std::unique_ptr<LibraryHost> App::libraryHostOf(AppModel& model, SendState& sending) {
  return std::make_unique<ModelLibraryHost>(model, sending);
}

// The send pipeline's host on the running app's model, which may go before it (then there is no open chat,
// no Library and no hide list), and on the App's chats, models and voice.
class App::ModelSendHost final : public SendHost {
 public:
  // Made before the chats, the Library and the send feature exist, so it keeps the App itself and
  // reaches for a member only when a method is called. Nothing may call those methods while the
  // constructor's member list is still running, or a null pointer would be dereferenced.
  ModelSendHost(AppModel& model, App& app) : model_(&model), app_(app) {}

  std::optional<Uuid> selectedID() const override { return model_ ? model_->selectedID() : std::nullopt; }
  Chats& chats() const override { return *app_.chats_; }
  ModelSource& models() const override { return *app_.models_; }
  void lockWhenLeft(const Uuid& id) override {
    if (model_) model_->locks().lockWhenLeft(id);
  }

  void openAgent(const std::string& goal) override {
    if (model_) model_->openAgent(goal);
  }
  bool takesLibraryCommands() const override {
    // Three conditions: the model is there, no Library job is running, and a handler for the
    // commands is set. connectLibrary() sets a handler unless the model already has one.
    return model_ && app_.library_->kbJob().isIdle() && model_->wikiCommandHandler;
  }
  std::vector<std::string> sectionNames() const override {
    std::vector<std::string> names;
    if (model_)
      for (const Workspace& workspace : app_.library_->workspaces()) names.push_back(workspace.name);
    return names;
  }
  bool runLibraryCommand(const WikiCommand& command, const std::string& message) override {
    // False when there is no handler, otherwise the handler's own answer. A caller cannot tell a
    // missing handler from one that declined the command.
    return model_ && model_->wikiCommandHandler && model_->wikiCommandHandler(command, message);
  }
  std::vector<RetrievalSource> librarySources() override {
    return model_ ? app_.library_->librarySources() : std::vector<RetrievalSource>{};
  }

  // Taken from the App's guard and not through the model, so the hide list, its failure flag and
  // the record of sends stay reachable after the model has gone.
  const HideList& hideList() const override { return app_.guard().hideList(); }
  bool hideListFailed() const override { return app_.guard().hideListFailed(); }
  void saveHideList(HideList list) override { app_.guard().saveHideList(std::move(list)); }
  void recordSend(LedgerEntry entry) override { app_.guard().recordSend(std::move(entry)); }

  void answerGrew(const std::string& answer) override { app_.voice_->answerGrew(answer); }
  void answerStored(const std::string& answer) override { app_.voice_->answerStored(answer); }

 private:
  QPointer<AppModel> model_;
  App& app_;
};

// The main window's commands' host on the App's Library, palette, documents and feed reader, which outlive it.
class App::FeaturesWindowHost final : public WindowHost {
 public:
  FeaturesWindowHost(LibraryState& library, PaletteState& palette, DocumentsState& documents, FeedsState& feeds,
                     TourState& tour)
      : library_(library), palette_(palette), documents_(documents), tour_(tour) {
    // Whether the window can save depends on the Library's job and sections and on the article
    // open in the feed reader. Each of these changes is relayed as saveRuleChanged. The feeds
    // serve only these connections and are not kept as a member.
    for (auto changed : {&LibraryState::kbJobChanged, &LibraryState::sectionsChanged})
      QObject::connect(&library, changed, this, &WindowHost::saveRuleChanged);
    for (auto changed : {&FeedsState::selectedFeedItemIDChanged, &FeedsState::feedStateChanged})
      QObject::connect(&feeds, changed, this, &WindowHost::saveRuleChanged);
    QObject::connect(&library, &LibraryState::pendingWikiDeletionChanged, this, &WindowHost::wikiDeletionChanged);
  }

  bool canSave() const override { return library_.canSaveToKnowledgeBase(); }
  void save() override { library_.saveToKnowledgeBase(); }
  const std::optional<WikiDeletion>& pendingWikiDeletion() const override { return library_.pendingWikiDeletion(); }
  void confirmWikiDeletion() override {
    // With no request pending there is nothing to confirm, so a second confirmation does nothing
    // once the first has cleared the request. The returned task is not awaited; the method may
    // return before the deletion is over.
    if (library_.pendingWikiDeletion()) library_.confirmWikiDeletion(*library_.pendingWikiDeletion());
  }
  void cancelWikiDeletion() override { library_.setPendingWikiDeletion(std::nullopt); }
  bool paletteShown() const override { return palette_.shown(); }
  void showPalette(bool shown) override { palette_.setShown(shown); }
  void importAttachment(const Attachment& attachment) override { documents_.openImport(attachment); }
  void startTour() override { tour_.startTour(); }
  void windowShown() override { tour_.windowShown(); }
  void introPlaying(bool playing) override { tour_.setIntroPlaying(playing); }

 private:
  LibraryState& library_;
  PaletteState& palette_;
  DocumentsState& documents_;
  TourState& tour_;
};

// The tour's host on the running app: the model's settings, focus mode and page, the setup checklist's
// sheet and the command palette.
class App::ModelTourHost final : public TourHost {
 public:
  ModelTourHost(AppModel& model, PaletteState& palette) : model_(model), palette_(palette) {}

  Preferences& preferences() const override { return model_.preferences(); }
  bool checklistShown() const override { return model_.sheets().isUp(HelpSheets::onboarding); }
  // Brings the window to one known state whatever the user had open: focus mode off, the chats
  // page shown, the palette closed. The tour can then count on what is on the screen.
  void readyWindow() override {
    model_.setFocusMode(false);
    model_.setSidebarMode(SidebarMode::chats);
    palette_.setShown(false);
  }

 private:
  AppModel& model_;
  PaletteState& palette_;
};

// The practice mailbox's host on the running app's models and Library: the stored choice of the model that
// plays the people, the Library's model and the local models the server listed; the calendar's finders and
// to-do list, and the open chat, for the e-mail draft.
class App::ModelMailHost final : public MailHost {
 public:
  // The models and the Library are taken as references right here, so both must exist before this
  // host is made. The calendar and the chats are instead reached through `app_` at each call,
  // which is needed for the chats, as they are made later.
  ModelMailHost(AppModel& model, App& app)
      : model_(model), app_(app), settings_(model.defaults), models_(app.models()), library_(app.library()) {}

  void extractTodos(const std::string& text, const std::string& title) override {
    app_.calendar().extractTodos(text, title);
  }
  void extractEvents(const std::string& text, const std::string& title) override {
    app_.calendar().extractEvents(text, title);
  }
  std::optional<OpenChat> openChat() const override {
    const Conversation* chat = model_.selectedChat();
    if (!chat) return std::nullopt;
    return OpenChat{chat->id, chat->title};
  }
  std::string chatModel() const override { return models_.currentModel(); }
  QCoro::Task<EmailDraft> draftEmail(Uuid chat, std::string instruction) override {
    return app_.chats().draftEmail(chat, std::move(instruction));
  }
  void addTodo(TodoItem item) override { app_.calendar().addTodo(std::move(item)); }
  bool openMailLink(const std::string& url) override {
    // The opener passed along answers false when the model has no openUrl callback, so a link that
    // nothing took is not reported as opened by it.
    return OutsideApps::openMailLink(url, OutsideApps::XdgDirs::fromEnvironment(),
                                     [this](const std::string& link) { return model_.openUrl && model_.openUrl(link); });
  }

  std::string mailModel() const override {
    // An empty name stands both for no settings store and for no stored choice. The key is the one
    // the settings host writes in setMailModel().
    return settings_ ? settings_->readString("mailModel").value_or("") : std::string();
  }
  ProviderKind libraryKind() const override { return library_.kbProviderKind(); }
  std::string libraryModel() const override { return library_.currentKBModel(); }
  std::vector<std::string> localModels() const override { return models_.ollamaModels(); }
  std::shared_ptr<LLMProvider> localProvider(const std::string& model) const override {
    // Fixed to the Ollama kind whatever provider the chats use, so the practice people are played
    // by a local model.
    return models_.makeProvider(ProviderKind::ollama, std::nullopt, model);
  }

 private:
  AppModel& model_;
  App& app_;
  std::shared_ptr<SettingsStore> settings_;
  ModelsState& models_;
  LibraryState& library_;
};

// The practice friends' host on the practice mailbox, whose model plays the friends too.
class App::ModelFriendsHost final : public FriendsHost {
 public:
  // Has no model or settings of its own. The reply model comes from the mail feature and the
  // provider from the mail's host, so a change of the mail model changes the friends' model too.
  ModelFriendsHost(MailState& mail, MailHost& mailHost) : mail_(mail), mailHost_(mailHost) {}

  std::string replyModel() const override { return mail_.mailReplyModel(); }
  std::shared_ptr<LLMProvider> localProvider(const std::string& model) const override {
    return mailHost_.localProvider(model);
  }

 private:
  MailState& mail_;
  MailHost& mailHost_;
};

std::unique_ptr<SendHost> App::sendHostOf(AppModel& model, App& app) { return std::make_unique<ModelSendHost>(model, app); }

std::unique_ptr<DocumentsHost> App::documentsHostOf(AppModel& model, LibraryState& library) {
  return std::make_unique<ModelDocumentsHost>(model, library);
}

std::unique_ptr<LocksHost> App::locksHostOf(AppModel& model, ChatsState& chats) {
  return std::make_unique<ModelLocksHost>(model, chats);
}

std::unique_ptr<ChatsHost> App::chatsHostOf(AppModel& model, LibraryState& library, AgentState& agent) {
  return std::make_unique<ModelChatsHost>(model, library, agent);
}

// Made anew for each feature. The settings store, the timers, the dictation and the notices are
// taken once, as they stand at this call; a different one set on the model later does not reach
// contexts already given out. The callbacks, in contrast, read the model each time they run.
AppContext App::contextOf(AppModel& model) {
  AppContext context;
  context.settings = model.defaults;
  context.timers = model.timers();
  // The callbacks can live on in a feature after the model has gone, so they capture this watched
  // pointer and not the reference. Each then does nothing or gives an empty answer.
  QPointer<AppModel> self(&model);
  context.settingsFailed = [self](const std::exception& error) {
    if (self) self->reportSettingsFailure(error);
  };
  context.askForFolder = [self](FolderPanelRequest request) { return askModelForFolder(self, std::move(request)); };
  context.documentsFolder = [self] { return self ? self->documentsFolder() : fs::path(); };
  context.dictation = model.dictation();
  context.notices = &model.notices();
  return context;
}

AppContext App::dictatingContextOf(AppModel& model, VoiceState& voice) {
  AppContext context = contextOf(model);
  // Replaces the model's dictation with the voice feature's own. VoiceState must therefore exist
  // before a context of this kind is made, which is why the notes come after the voice in the
  // App's member list.
  context.dictation = voice.dictation();
  return context;
}

ModelsState::Reach App::modelsReachOf(AppModel& model) {
  QPointer<AppModel> self(&model);
  // The factory, the server address and the resolver are read from the model once, so they must be
  // set on it before the App is made. The keychain is read through a function at each use, so one
  // set later is still found.
  return ModelsState::Reach{
      .providerFactory = model.providerFactory,
      .localServerURL = model.localServerURL,
      .hostResolver = model.hostResolver,
      .keychain = [self] { return self ? self->keychain : std::nullopt; },
  };
}

// A feature or host that takes `*x_` needs x_ to be made already: sending_ before libraryHost_,
// library_ and calendar_ before agentHost_, agent_ before chatsHost_, chats_ before locksHost_.
// C++ initialises members in the order the class declares them and not in the order of this list,
// so a move here needs the same move in the declaration. Features that would need each other get
// one side later, as the feed reader gets its host in connectFeeds().
App::App(AppModel& model)
    : model_(model),
      guard_(&model),
      guardState_(std::make_unique<GuardState>(contextOf(model), nullptr)),
      voiceHost_(voiceHostOf(*this)),
      voice_(std::make_unique<VoiceState>(contextOf(model), voiceReachOf(model, *voiceHost_), nullptr)),
      models_(std::make_unique<ModelsState>(contextOf(model), modelsReachOf(model))),
      sendHost_(sendHostOf(model, *this)),
      sending_(std::make_unique<SendState>(contextOf(model), *sendHost_)),
      libraryHost_(libraryHostOf(model, *sending_)),
      library_(std::make_unique<LibraryState>(contextOf(model))),
      notes_(std::make_unique<NotesState>(dictatingContextOf(model, *voice_))),
      calendar_(std::make_unique<CalendarState>(contextOf(model))),
      feeds_(std::make_unique<FeedsState>(nullptr)),
      mailHost_(std::make_unique<ModelMailHost>(model, *this)),
      mail_(std::make_unique<MailState>(*mailHost_, nullptr)),
      browserHost_(std::make_unique<ModelBrowserHost>(*feeds_, model)),
      browser_(std::make_unique<BrowserState>(*browserHost_, nullptr)),
      friendsHost_(std::make_unique<ModelFriendsHost>(*mail_, *mailHost_)),
      friends_(std::make_unique<FriendsState>(*friendsHost_, nullptr)),
      agentHost_(agentHostOf(model, *library_, *calendar_)),
      agent_(std::make_unique<AgentState>(*agentHost_)),
      documentsHost_(documentsHostOf(model, *library_)),
      documents_(std::make_unique<DocumentsState>(contextOf(model), *documentsHost_)),
      chatsHost_(chatsHostOf(model, *library_, *agent_)),
      chats_(std::make_unique<ChatsState>(contextOf(model), *chatsHost_)),
      locksHost_(locksHostOf(model, *chats_)),
      locks_(std::make_unique<LocksState>(contextOf(model), *locksHost_, model.lockCost())),
      settingsHost_(std::make_unique<ModelSettingsHost>(model, *models_, *library_, *feeds_, *notes_, *mailHost_, *mail_,
                                                        *friends_, *voice_, *browser_)),
      settings_(std::make_unique<SettingsState>(contextOf(model), *settingsHost_, nullptr)) {
  // From here on all members of the list exist, so the connect functions may use them freely. The
  // palette, the tour, the window host and the feed reader's host are still missing, which limits
  // the order of the calls below.
  connectGuard();
  connectSettings();
  connectModels();
  connectChats();
  connectSending();
  connectVoice();
  connectDocuments();
  connectLocks();
  connectNotes();
  connectCalendar();
  connectFeeds();
  connectBrowser();
  // Makes palette_, not just its connections. connectLibrary(), the tour's host and the window
  // host all dereference it, so they have to come after this call.
  connectPalette();
  connectAgent();
  connectLibrary();
  // The tour's host needs the palette, connectTour() needs the tour, and the window host needs
  // both. These steps therefore cannot trade places.
  tourHost_ = std::make_unique<ModelTourHost>(model_, *palette_);
  tour_ = std::make_unique<TourState>(*tourHost_, model_.timers(), nullptr);
  connectTour();
  windowHost_ = std::make_unique<FeaturesWindowHost>(*library_, *palette_, *documents_, *feeds_, *tour_);
  // Only now can the model reach the window's commands, when each feature behind them exists. The
  // model gets a plain pointer; the App keeps ownership and takes the pointer back in its
  // destructor.
  model_.setWindowHost(windowHost_.get());
  addSheets();
  storeOpening_ = std::make_unique<StoreOpening>(*this);
  trimAfterStartupLoads();
  // Last: the views hear each change after the features that it changes in turn.
  views_ = std::make_unique<ViewStates>(*this);
}

// The model may be destroyed before the App. `guard_` watches it, and once it is null the
// reference model_ must not be used, so the whole unlinking is skipped.
App::~App() {
  // The model must not reach a palette, a calendar or an agent that is gone.
  if (!guard_) return;
  model_.setWindowHost(nullptr);
  model_.linkLocks(nullptr);
  model_.linkModels(nullptr);
  model_.linkChats(nullptr);
  model_.linkSending(nullptr);
  model_.linkGuard(nullptr);
  // Only handlers that the App itself installed are cleared; one that was already on the model is
  // left alone. The App's own handlers capture features by reference and must not stay behind
  // after these are destroyed.
  if (ownsAgentHandler_) model_.openAgentHandler = {};
  if (ownsWikiCommandHandler_) model_.wikiCommandHandler = {};
  // The sheets' state and close functions capture the Library, the chats and other members by
  // reference. They are dropped while those members still exist, since members are destroyed only
  // after this body ends.
  model_.sheets().clear();
}

// Gives the QML side its way to the model and to each feature. It needs views_, which the
// constructor makes last, so it can be called only on a finished App.
void App::expose(QQmlEngine& engine) {
  exposeState(engine, "orvikAppModel", model_);
  ModelSource::expose(engine, *models_);
  LibraryState::expose(engine, *library_);
  exposeState(engine, "orvikSheets", model_.sheets());
  Preferences::expose(engine, model_.preferences());
  NotesState::expose(engine, *notes_);
  CalendarState::expose(engine, *calendar_);
  FeedsState::expose(engine, *feeds_);
  BrowserState::expose(engine, *browser_);
  MailState::expose(engine, *mail_);
  FriendsState::expose(engine, *friends_);
  PaletteState::expose(engine, *palette_);
  AgentState::expose(engine, *agent_);
  DocumentsState::expose(engine, *documents_);
  LocksState::expose(engine, *locks_);
  ChatsState::expose(engine, *chats_);
  SendState::expose(engine, *sending_);
  GuardState::expose(engine, *guardState_);
  SettingsState::expose(engine, *settings_);
  VoiceState::expose(engine, *voice_);
  // The engine is passed as the card's parent and so deletes it. The card goes with the engine,
  // not with the App.
  voiceCard_ = new VoiceCard(engine, *voice_, &engine);
  TourState::expose(engine, *tour_);
  views_->expose(engine);
}

// Collects the changes that the settings window shows but does not own. The signals carry the news
// only; the settings then read the values through ModelSettingsHost, so a new value offered by
// that host needs its signal joined here as well.
void App::connectSettings() {
  SettingsState& settings = *settings_;
  AppModel& model = model_;
  QObject::connect(&model, &AppModel::vpnStatusChanged, &settings, &SettingsState::vpnStatusChanged);
  // The braced list must have a single element type, so it can hold only signals of one class with
  // the same parameters. A signal of another class or with other parameters needs a connect or a
  // loop of its own.
  for (auto changed : {&AppModel::globalShortcutRefusalChanged, &AppModel::voiceShortcutRefusalChanged})
    QObject::connect(&model, changed, &settings, &SettingsState::shortcutRefusalsChanged);
  LibraryState& library = *library_;
  QObject::connect(&library, &LibraryState::sectionsChanged, &settings, &SettingsState::librarySectionsChanged);
  QObject::connect(&library, &LibraryState::pageMatchingChanged, &settings, &SettingsState::pageMatchingChanged);
  QObject::connect(&library, &LibraryState::kbModelChanged, &settings, &SettingsState::libraryModelChanged);
  QObject::connect(&library, &LibraryState::pendingWikiDeletionChanged, &settings,
                   &SettingsState::wikiDeletionChanged);
  for (auto changed : {&FeedsState::feedStateChanged, &FeedsState::feedSortChanged})
    QObject::connect(feeds_.get(), changed, &settings, &SettingsState::feedsChanged);
  QObject::connect(notes_.get(), &NotesState::notesChanged, &settings, &SettingsState::notesChanged);
  QObject::connect(mail_.get(), &MailState::mailboxChanged, &settings, &SettingsState::mailChanged);
  QObject::connect(friends_.get(), &FriendsState::friendsBoxChanged, &settings, &SettingsState::friendsChanged);
  for (auto changed : {&VoiceState::spokenVoiceIDChanged, &VoiceState::spokenRateChanged, &VoiceState::voiceLabelsChanged})
    QObject::connect(voice_.get(), changed, &settings, &SettingsState::voiceChanged);
  QObject::connect(voice_.get(), &VoiceState::voiceOptionsChanged, &settings, &SettingsState::voiceListChanged);
  QObject::connect(browser_.get(), &BrowserState::browserSettingsChanged, &settings, &SettingsState::browserChanged);
  // The cast is right only because the constructor fills settingsHost_ with a ModelSettingsHost.
  // The callback starts out as an empty function, so a mail model stored before this line would be
  // saved without a signal.
  static_cast<ModelSettingsHost&>(*settingsHost_).mailModelChanged = [&settings] { emit settings.mailChanged(); };
}

void App::connectGuard() {
  GuardState& outbound = *guardState_;
  AppModel& model = model_;
  // Gives the model a plain pointer to the App's guard. The destructor takes it back with
  // linkGuard(nullptr); the other link calls work in the same pair.
  model.linkGuard(&outbound);
}

void App::connectNotes() {
  NotesState& notes = *notes_;
  AppModel& model = model_;
  // The model, as the third argument, is the connection's context: Qt drops the connection when
  // either it or the sender is destroyed. The reference captured by the lambda is therefore not
  // used after the model has gone. The lambdas below rely on the same rule.
  QObject::connect(&notes, &NotesState::pageWanted, &model, [&model] { model.setSidebarMode(SidebarMode::notes); });
  DocumentsState& documents = *documents_;
  QObject::connect(&notes, &NotesState::libraryImportAsked, &documents,
                   [&documents](const std::string& text, const std::string& title, const Uuid& section) {
                     // A note has no source apart from itself, so its title is passed as both
                     // source and title. The last argument puts the imported page in the folder
                     // "notes".
                     documents.reviewImport(text, title, title, section, std::string("notes"));
                   });
  CalendarState& calendar = *calendar_;
  QObject::connect(&notes, &NotesState::todosAsked, &calendar,
                   [&calendar](const std::string& text, const std::string& title) {
                     calendar.extractTodos(text, title);
                   });
  QObject::connect(&notes, &NotesState::datesAsked, &calendar,
                   [&calendar](const std::string& text, const std::string& title) {
                     calendar.extractEvents(text, title);
                   });
  QObject::connect(&notes, &NotesState::dictatingChanged, voice_.get(), &VoiceState::setIsDictating);
  LibraryState& library = *library_;
  // Sends the notes the whole picture, the sections and their folders, and not just the
  // difference. Running it again with nothing changed gives the same result.
  const auto sections = [&notes, &library] {
    std::vector<fs::path> folders;
    for (const auto& [id, path] : library.scopedURLs()) folders.push_back(path);
    notes.setLibrary(library.workspaces(), std::move(folders));
  };
  QObject::connect(&library, &LibraryState::sectionsChanged, &notes, sections);
  // The signal tells only of later changes, so the state of this moment is passed on by hand. The
  // same first run by hand follows the connections of the week's start, the people, the browser's
  // notice and the history limit.
  sections();
}

void App::connectPalette() {
  AppModel& model = model_;
  NotesState& notes = *notes_;
  // The palette gets functions and not data, and reads the lists as they are when it asks. The
  // functions capture features by reference, so these must outlive the palette. Since it is not
  // told what changed, each list also needs a signal joined to sourcesChanged further down.
  PaletteSources sources;
  sources.chats = [&chats = *chats_] { return chats.paletteEntries(); };
  sources.chatIDs = [&model] {
    std::vector<Uuid> ids;
    for (const ChatSummary* chat : model.chats().searchableConversations()) ids.push_back(chat->id);
    return ids;
  };
  LibraryState& library = *library_;
  // The written reference return type matters: without it the lambda would return a copy of the
  // whole list at each call. The same goes for listedPages and notes.
  sources.sections = [&library]() -> const std::vector<Workspace>& { return library.workspaces(); };
  sources.scannedPages = [&library] {
    std::vector<PaletteSearch::SectionPages> sections;
    for (const Workspace& workspace : library.workspaces()) {
      const auto scan = library.libraryScans().find(workspace.id);
      // A section that has no scan yet is left out. One with a scan but no open store stays in
      // with an empty body reader: of three sections, two scanned and one of those without a
      // store, two are returned and one of them offers no page texts.
      if (scan == library.libraryScans().end()) continue;
      // The reader holds the store, which the index's build may outlive.
      PageBodyReader bodies;
      if (const auto store = library.kbs().find(workspace.id); store != library.kbs().end())
        bodies = [store = store->second, read = store->second->bodyReader()](const PageID& id) { return read(id); };
      sections.push_back({workspace.id, workspace.name, scan->second.pages, std::move(bodies)});
    }
    return sections;
  };
  sources.listedPages = [&library]() -> const LibraryState::PageMap& { return library.allWikiPages(); };
  sources.notes = [&notes]() -> const std::vector<Note>& { return notes.notes(); };
  // Two flags decide about conditional rows: whether there is a last applied save, and whether
  // hidden chats are revealed at the moment. Their signals, lastAppliedChanged and
  // hiddenRevealedChanged, are among the ones below, so the rows come and go with them.
  sources.actions = [&model, &library] {
    return PaletteTexts::actions(library.lastApplied().has_value(), !model.locks().hiddenRevealed().empty());
  };
  palette_ = std::make_unique<PaletteState>(std::move(sources));
  PaletteState& palette = *palette_;

  // The rows follow the chats and their locks, the Library's lists, the notes and the conditional actions.
  for (auto changed : {&AppModel::conversationsChanged, &AppModel::lockedHeadersChanged})
    QObject::connect(&model, changed, &palette, &PaletteState::sourcesChanged);
  for (auto changed : {&LocksState::lockRecordsChanged, &LocksState::hiddenIDsChanged, &LocksState::hiddenRevealedChanged})
    QObject::connect(locks_.get(), changed, &palette, &PaletteState::sourcesChanged);
  for (auto changed : {&LibraryState::pagesChanged, &LibraryState::sectionsChanged, &LibraryState::lastAppliedChanged})
    QObject::connect(&library, changed, &palette, &PaletteState::sourcesChanged);
  QObject::connect(&notes, &NotesState::notesChanged, &palette, &PaletteState::sourcesChanged);
  // So the palette finds the notes' new text.
  QObject::connect(&notes, &NotesState::saved, &palette, [&palette] { palette.rebuildIndex(); });
  // So the palette finds the chats that are not in memory by their words once these are made.
  QObject::connect(chats_.get(), &ChatsState::chatWordsMade, &palette, [&palette] { palette.rebuildIndex(); });
  // Every opening of the palette refreshes the Library, which ends by rebuilding the index.
  QObject::connect(&palette, &PaletteState::shownChanged, &library, [&library, &palette] {
    // shownChanged is sent for closing as well; only an opening starts a refresh.
    if (palette.shown()) library.refreshWiki();
  });

  QObject::connect(&palette, &PaletteState::actionAsked, &model, [this](const std::string& id) { runPaletteAction(id); });
  QObject::connect(&palette, &PaletteState::chatAsked, &model, [&model](const Uuid& id) {
    // The rows may be older than the list of chats. An id that is no longer listed, because the
    // chat has gone in the meantime, opens nothing.
    if (model.chats().listedChat(id)) model.chats().openChat(id);
  });
  QObject::connect(&palette, &PaletteState::pageAsked, &library, [&model, &library](const Uuid& section, const PageID& page) {
    model.setSidebarMode(SidebarMode::wiki);
    library.setSelectedPage(PageRef{section, page});
  });
  QObject::connect(&palette, &PaletteState::noteAsked, &notes, [&model, &notes](const Uuid& id) {
    model.setSidebarMode(SidebarMode::notes);
    notes.setSelectedNoteID(id);
  });
  QObject::connect(&palette, &PaletteState::indexHealthAsked, &model,
                   [&model] { model.sheets().open(LibrarySheets::indexHealth); });
}

// Turns the id of a chosen palette row into the action. The ids are plain strings that must match
// those of the rows word for word; an unknown id falls through all the tests and does nothing.
// Actions that work on the chat page or the Library page bring up that page first, so that the
// user sees the result.
void App::runPaletteAction(std::string_view id) {
  AppModel& model = model_;
  if (id == "new") {
    model.setSidebarMode(SidebarMode::chats);
    model.chats().newConversation(false);
  } else if (id == "incognito") {
    model.setSidebarMode(SidebarMode::chats);
    model.chats().newConversation(true);
  } else if (id == "kb") {
    model.setSidebarMode(SidebarMode::wiki);
  } else if (id == "chats") {
    model.setSidebarMode(SidebarMode::chats);
  } else if (id == "fullcalendar") {
    calendar_->toggleFullCalendar();
  } else if (id == "notes") {
    model.setSidebarMode(SidebarMode::notes);
  } else if (id == "newnote") {
    notes_->newNote();
  } else if (id == "save") {
    library_->saveToKnowledgeBase();
  } else if (id == "undo") {
    library_->undoLastSave();
  } else if (id == "attach") {
    model.setSidebarMode(SidebarMode::chats);
    model.chats().attachFiles();
  } else if (id == "importdoc") {
    documents_->openImport(std::nullopt);
  } else if (id == "addwiki") {
    model.sheets().open(LibrarySheets::addSection);
  } else if (id == "obsidian") {
    model.setSidebarMode(SidebarMode::wiki);
    library_->openShownPageInObsidian();
  } else if (id == "query") {
    cycleLibraryUse();
  } else if (id == "private") {
    // Without an open chat nothing changes. Otherwise this is a switch between two states: a
    // sensitive chat becomes normal, and one with any other value becomes sensitive.
    if (const Conversation* chat = model.selectedChat())
      model.chats().setSensitivity(chat->sensitivity == Sensitivity::sensitive ? Sensitivity::normal : Sensitivity::sensitive);
  } else if (id == "ghost") {
    const Conversation* chat = model.selectedChat();
    // The comparison with true also handles a value that is not set: unset counts as not
    // incognito, so the call gets true, and a chat already incognito gets false. With no open chat
    // the call is still made, with true.
    model.chats().setIncognito(!(chat != nullptr && chat->isIncognito == true));
  } else if (id == "todo") {
    // The tab is chosen and the panel opened before the field is asked to take the focus, since
    // the field sits inside them and could not take it while hidden.
    model.setContextTab(ContextTab::todo);
    model.preferences().setShowContextPanel(true);
    calendar_->focusTodoField();
  } else if (id == "createfile") {
    documents_->openCreateFile(std::string(), std::nullopt);
  } else if (id == "agent") {
    model.openAgent(std::string());
  } else if (id == "focus") {
    model.setFocusMode(!model.focusMode());
  } else if (id == "context") {
    model.preferences().setShowContextPanel(!model.preferences().showContextPanel());
  } else if (id == "help") {
    model.sheets().open(HelpSheets::help);
  } else if (id == "shortcuts") {
    model.sheets().open(HelpSheets::shortcuts);
  } else if (id == "indexhealth") {
    model.sheets().open(LibrarySheets::indexHealth);
  } else if (id == "tour") {
    tour_->startTour();
  } else if (id == "setup") {
    model.sheets().open(HelpSheets::onboarding);
  } else if (id == "settings") {
    model.openSettings();
  } else if (id == "reveal") {
    // Sets the request and does not open a sheet by name. The reveal sheet from addSheets()
    // follows the request and comes up when lockSheetChanged refreshes the sheets.
    model.setLockSheet(LockSheetKind::reveal());
  } else if (id == "hideagain") {
    locks_->hideRevealedAgain();
  }
}

void App::connectTour() {
  Sheets& sheets = model_.sheets();
  QObject::connect(&sheets, &Sheets::upChanged, tour_.get(),
                   [&sheets, tour = tour_.get(), wasUp = sheets.isUp(HelpSheets::onboarding)]() mutable {
                     // upChanged comes for each sheet, so the lambda remembers in `wasUp` whether
                     // the checklist was up the last time. Only the step from up to down counts:
                     // false, true, true, false calls checklistClosed() once, at the end, and
                     // another sheet closing gives false after false and calls nothing.
                     const bool up = sheets.isUp(HelpSheets::onboarding);
                     if (wasUp && !up) tour->checklistClosed();
                     wasUp = up;
                   });
}

void App::cycleLibraryUse() {
  SendState& sending = *sending_;
  // Goes to the next mode and starts again after the last. In a list of A, B, C, the mode B leads
  // to C and C leads back to A; a mode that is not in the list also leads to A. The test for the
  // end comes before `current + 1`, which must not be formed from the end. The list must not be
  // empty, since `*next` is read.
  const auto current = std::find(allWikiModes.begin(), allWikiModes.end(), sending.currentWikiMode());
  const auto next = current == allWikiModes.end() || current + 1 == allWikiModes.end() ? allWikiModes.begin()
                                                                                         : current + 1;
  chats_->setWikiMode(*next);
  // The mode is read again for the notice instead of using `*next`, so the user is told what is in
  // force for the chat after the change.
  model_.notices().report(PaletteTexts::libraryUseNotice(sending.currentWikiMode()), NoticeContext::info());
}

// Gives the calendar its view of the rest of the app as a set of callbacks, then pushes the
// settings and people it needs and joins the signals both ways. The callbacks are read on demand,
// so a change in what they show has to be told through chatsChanged.
void App::connectCalendar() {
  CalendarState& calendar = *calendar_;
  AppModel& model = model_;
  QPointer<AppModel> guard(&model);
  CalendarState::Surroundings around;
  around.selectedChat = [&model] { return model.selectedChat(); };
  around.findChat = [&model](const Uuid& id) { return model.chats().chatInMemory(id); };
  // Says whether a to-do may show a chat's name. It uses the lock records, the locked headers and
  // the hidden ids, and the connections below report changes of all three.
  around.chatNameable = [&model](const Uuid& id) {
    return ChatList::isSearchable(id, model.locks().lockRecords(), model.locks().lockedHeaders(), model.locks().hiddenIDs());
  };
  // A watched pointer and not a reference, because it goes into a coroutine that can still be
  // waiting when the Library is destroyed. The callbacks around it run to their end at once and
  // make do with references.
  around.libraryModel = [library = QPointer<LibraryState>(library_.get())] {
    return libraryModelOf<CalendarState::LibraryModel>(library);
  };
  GuardState& outbound = *guardState_;
  // Gives the address of the guard's own list, so the calendar reads the list in force and not a
  // copy from the time of this setup.
  around.hideList = [&outbound] { return &outbound.hideList(); };
  around.hideListFailed = [&outbound] { return outbound.hideListFailed(); };
  around.place = [&model] { return model.sidebarMode(); };
  calendar.setSurroundings(std::move(around));

  // The week's first day is a setting.
  const auto weekStart = [&calendar, &model] { calendar.setWeekStart(model.preferences().weekStart()); };
  QObject::connect(&model.preferences(), &Preferences::weekStartChanged, &calendar, weekStart);
  weekStart();
  // The people a to-do can be given to: the practice mail's and the practice friends.
  const auto people = [&calendar, &mailbox = *mail_, &box = *friends_] {
    // Both lists are rebuilt whichever of the two changed, as setPeople() takes them together; a
    // person removed from the mailbox thus leaves the choice as well.
    std::vector<std::string> mail;
    for (const Persona& person : mailbox.mailbox().personas) mail.push_back(person.name);
    calendar.setPeople(std::move(mail), box.friendNames());
  };
  QObject::connect(mail_.get(), &MailState::mailboxChanged, &calendar, people);
  QObject::connect(friends_.get(), &FriendsState::friendsBoxChanged, &calendar, people);
  people();
  // A practice friends chat read for to-dos or dates.
  QObject::connect(friends_.get(), &FriendsState::todosAsked, &calendar,
                   [&calendar](const std::string& text, const std::string& title) { calendar.extractTodos(text, title); });
  QObject::connect(friends_.get(), &FriendsState::datesAsked, &calendar,
                   [&calendar](const std::string& text, const std::string& title) { calendar.extractEvents(text, title); });
  // The chats a to-do names and the chat an extraction reads; a locked chat's title leaves its to-dos.
  for (auto changed : {&AppModel::selectedIDChanged, &AppModel::conversationsChanged, &AppModel::lockedHeadersChanged})
    QObject::connect(&model, changed, &calendar, &CalendarState::chatsChanged);
  for (auto changed : {&LocksState::lockRecordsChanged, &LocksState::hiddenIDsChanged})
    QObject::connect(locks_.get(), changed, &calendar, &CalendarState::chatsChanged);
  QObject::connect(locks_.get(), &LocksState::chatLocked, &calendar, &CalendarState::forgetChatTitleOnTodos);
  QObject::connect(sending_.get(), &SendState::messageSending, &calendar, &CalendarState::messageSent);

  // What the calendar does elsewhere.
  QObject::connect(&calendar, &CalendarState::placeWanted, &model, &AppModel::setSidebarMode);
  QObject::connect(&calendar, &CalendarState::conversationWanted, &model,
                   [&model](const Uuid& id) { model.chats().openChat(id); });
  QObject::connect(&calendar, &CalendarState::todoPanelWanted, &model, [&model] {
    if (model.contextTab() != ContextTab::todo) model.setContextTab(ContextTab::todo);
    model.preferences().setShowContextPanel(true);
  });

  // The window's commands, and the window that shows the calendar's sheets.
  QObject::connect(&model, &AppModel::fullCalendarAsked, &calendar, &CalendarState::toggleFullCalendar);
  QObject::connect(&model, &AppModel::todoFieldAsked, &calendar, &CalendarState::focusTodoField);
  // Passes the signal on under the model's name, so that listeners who know only the model hear of
  // the calendar's request for focus.
  QObject::connect(&calendar, &CalendarState::todoFocusTokenChanged, &model, &AppModel::todoFocusTokenChanged);
  // The flag is only ever raised here and not taken back: once a window has said that it shows the
  // calendar's sheets, this stays so for the calendar's life.
  QObject::connect(&model, &AppModel::calendarSheetsShown, &calendar, [&calendar] { calendar.calendarSheetsShown = true; });
}

void App::connectFeeds() {
  FeedsState& feeds = *feeds_;
  AppModel& model = model_;
  // FeedsState is made with little more than itself, since the browser's host needs it early while
  // its own host needs the documents, which are made late. Its place, host, sort store and
  // preferences are filled in by the calls here.
  feeds.setPlace([&model] { return model.sidebarMode(); });
  feedsHost_ = std::make_unique<ModelFeedsHost>(model, *library_, *documents_);
  feeds.setHost(feedsHost_.get());
  feeds.keepSortIn(contextOf(model));
  feeds.setPreferences(&model.preferences());
  QObject::connect(library_.get(), &LibraryState::sectionsChanged, &feeds, &FeedsState::librarySectionsChanged);
}

void App::connectBrowser() {
  BrowserState& browser = *browser_;
  AppModel& model = model_;
  browser.keepSettingsIn(contextOf(model));
  // Queued: the gate is configured from the same changes first. Every request of a page already asks the
  // gate; this also stops the load under way.
  const auto stopWhenBlocked = [&browser] {
    // Asks the gate and not the setting, so a change that leaves the network open does not stop a
    // page. Turning the kill switch on while the gate still lets traffic through, for example,
    // stops nothing.
    if (NetworkGate::shared().blocksOutbound()) browser.networkBlocked();
  };
  QObject::connect(&model.preferences(), &Preferences::vpnKillSwitchChanged, &browser, stopWhenBlocked, Qt::QueuedConnection);
  QObject::connect(&model, &AppModel::vpnStatusChanged, &browser, stopWhenBlocked, Qt::QueuedConnection);
  // The page's banner shows the Library save's notice; its save button waits for sections and a free sort.
  FeedsState& feeds = *feeds_;
  LibraryState& library = *library_;
  // Sends the three values together whichever signal came, so the browser does not end up with a
  // notice from one moment and a busy state from another.
  const auto follow = [&browser, &feeds, &library] {
    browser.setLibraryNotice(feeds.feedMessage());
    browser.setLibraryBusy(feeds.feedsBusy());
    browser.setHasLibrarySections(!library.workspaces().empty());
  };
  follow();
  QObject::connect(&feeds, &FeedsState::feedMessageChanged, &browser, follow);
  QObject::connect(&feeds, &FeedsState::feedsBusyChanged, &browser, follow);
  QObject::connect(&library, &LibraryState::sectionsChanged, &browser, follow);
}

void App::connectLibrary() {
  LibraryState& library = *library_;
  AppModel& model = model_;
  PaletteState& palette = *palette_;
  // LibraryState is made without a host because the two are joined only here. What needs the host,
  // such as the chat or a model for a job, cannot be asked of the Library before this line.
  library.setHost(libraryHost_.get());
  LibraryState::Surroundings around;
  around.rebuildSearch = [&palette] { return palette.rebuildIndex(); };
  around.revealFile = [&model](const fs::path& file) {
    if (model.revealFile) model.revealFile(file);
  };
  around.openUrl = [&model](const std::string& url) { return model.openUrl && model.openUrl(url); };
  around.canReturnToChat = [&model] { return model.canReturnToChat(); };
  around.returnToChat = [&model] { model.returnToChat(); };
  around.chatCounts = [&model] {
    // Two counts, the searchable chats and all listed ones, which differ when some listed chats
    // may not be searched, as with locked ones. They are counted at each call and not stored.
    return LibraryState::ChatCounts{model.chats().searchableConversations().size(), model.chats().listedChats().size()};
  };
  around.searchIndexBuiltAt = [&palette] { return palette.indexBuiltAt(); };
  FeedsState& feeds = *feeds_;
  around.articleOpen = [&feeds] { return feeds.currentFeedItem().has_value(); };
  around.saveArticle = [&feeds] {
    // The open article is fetched again and tested here, without relying on an earlier answer of
    // articleOpen(). When the reader has moved off the article, nothing is saved.
    if (const auto article = feeds.currentFeedItem()) feeds.saveToLibraryAuto(article->title, feeds.importText(*article));
  };
  library.setSurroundings(std::move(around));
  // These connections mirror the callbacks above: the way back to a chat, the chat counts and the
  // time of the index. A callback that gains a new input needs that input's signal added here, or
  // the Library's page keeps showing the old value.
  for (auto changed : {&AppModel::pageOpenedFromChatChanged, &AppModel::conversationsChanged,
                       &AppModel::lockedHeadersChanged})
    QObject::connect(&model, changed, &library, &LibraryState::surroundingsChanged);
  for (auto changed : {&LocksState::lockRecordsChanged, &LocksState::hiddenIDsChanged})
    QObject::connect(locks_.get(), changed, &library, &LibraryState::surroundingsChanged);
  QObject::connect(&palette, &PaletteState::indexChanged, &library, &LibraryState::surroundingsChanged);

  // The versions a page keeps are a setting.
  const auto historyLimit = [&library, &model] { library.setHistoryLimit(model.preferences().historyLimit()); };
  QObject::connect(&model.preferences(), &Preferences::historyLimitChanged, &library, historyLimit);
  historyLimit();

  // What the Library does elsewhere.
  QObject::connect(&library, &LibraryState::sectionsOpened, &library, [&library] { library.settleInterruptedSaves(); });
  QObject::connect(&library, &LibraryState::sectionAdded, &model, [&model] { model.raiseLibraryRevealToken(); });
  QObject::connect(&library, &LibraryState::sectionRemoved, &library, &LibraryState::forgetSection);
  // After the pages were rewritten in another way, the last save is no longer something to go back
  // to. Clearing it also takes the undo row out of the palette, which asks for lastApplied().
  QObject::connect(&library, &LibraryState::pagesRewritten, &library, [&library] { library.setLastApplied(std::nullopt); });
  // A page opened from a link shows in the Library place; from the chat page, the chat is kept for the way
  // back.
  QObject::connect(&library, &LibraryState::pageWanted, &model, [&model] {
    // Must come before the change of page below, as it tests the page that is being left. When the
    // user comes from another page than the chats, the remembered chat is left as it was.
    if (model.sidebarMode() == SidebarMode::chats) model.setPageOpenedFromChat(model.selectedID());
    model.setSidebarMode(SidebarMode::wiki);
  });

  // Every entry into the Library place reads the sections again, so pages changed by other programs show
  // up; with no section listed there is nothing to read (restoring reads them).
  QObject::connect(&model, &AppModel::libraryEntered, &library, [&library] {
    if (!library.workspaces().empty()) library.refreshWiki();
  });
  QObject::connect(&model, &AppModel::libraryHomeAsked, &library, [&library] { library.setSelectedPage(std::nullopt); });
  // Library commands typed in the chat; a handler given by the services stays.
  if (model.wikiCommandHandler) return;
  // Reached only when the model had no handler, because of the return above. Whatever is added
  // after that return would be skipped whenever a handler was given beforehand, so new connections
  // belong before it.
  model.wikiCommandHandler = [&library](const WikiCommand& command, const std::string& text) {
    return library.runWikiCommand(command, text);
  };
  // Tells the destructor to clear the handler, which captures the Library by reference and would
  // otherwise outlive it on the model.
  ownsWikiCommandHandler_ = true;
}

void App::connectModels() {
  ModelsState& models = *models_;
  AppModel& model = model_;
  model.linkModels(&models);
  // The page matcher follows the installed models, once the local server has answered.
  LibraryState& library = *library_;
  // Passes on the names the server listed; the Library picks its page matching from them. It hangs
  // on `refreshed`, so the choice is made again after each refresh and a model installed or
  // removed since then is taken into account.
  QObject::connect(&models, &ModelsState::refreshed, &library,
                   [&library, &models] { library.updatePageMatching(models.ollamaModels()); });
}

void App::connectAgent() {
  AgentState& agent = *agent_;
  AppModel& model = model_;
  // upChanged does not say which sheet it is about, so the agent is told each time and reads its
  // own state again through sheetShown().
  QObject::connect(&model.sheets(), &Sheets::upChanged, &agent, &AgentState::shownChanged);
  for (auto change : {&ModelSource::choiceChanged, &ModelSource::localModelsChanged})
    QObject::connect(models_.get(), change, &agent, &AgentState::modelNameChanged);
  // "/agent ...", the palette and the chat's menu open the agent; a handler given by the services stays.
  if (model.openAgentHandler) return;
  // As with the Library's commands, the return above makes this the last step of the function, and
  // the flag below records that the handler is the App's to clear.
  model.openAgentHandler = [&agent](const std::string& goal) { agent.openAgent(goal); };
  ownsAgentHandler_ = true;
}

void App::connectDocuments() {
  DocumentsState& documents = *documents_;
  AppModel& model = model_;
  // The import sheet offers the sections with their folders, and the open chat's documents.
  for (auto changed : {&LibraryState::sectionsChanged, &LibraryState::pagesChanged})
    QObject::connect(library_.get(), changed, &documents, &DocumentsState::sectionsChanged);
  for (auto changed : {&AppModel::selectedIDChanged, &AppModel::conversationsChanged})
    QObject::connect(&model, changed, &documents, &DocumentsState::chatChanged);
}

void App::connectLocks() {
  LocksState& locks = *locks_;
  AppModel& model = model_;
  model.linkLocks(&locks);
  // The window's page follows the sealed chats.
  QObject::connect(&locks, &LocksState::lockedHeadersChanged, &model, &AppModel::lockedHeadersChanged);
  // The lock screens follow the lock sheet, the selection and the open chats.
  QObject::connect(&model, &AppModel::lockSheetChanged, &locks, &LocksState::sheetChanged);
  // The locked headers go in a circle: the locks' signal becomes the model's above, and the
  // model's comes back here as chatsChanged. The answer to chatsChanged must therefore not report
  // the locked headers as changed again, or the two would call each other without end.
  for (auto changed : {&AppModel::selectedIDChanged, &AppModel::conversationsChanged, &AppModel::lockedHeadersChanged})
    QObject::connect(&model, changed, &locks, &LocksState::chatsChanged);
}

// Registers the sheets under their names. Many of them come with two functions, one that says
// whether the sheet is up and one that closes it by dropping the request behind it. The request is
// thus the single source of truth, and setting or clearing it anywhere in the app shows or hides
// the sheet.
void App::addSheets() {
  AppModel& model = model_;
  Sheets& sheets = model.sheets();
  HelpSheets::addTo(sheets);
  AgentSheets::addTo(sheets);
  LibrarySheets::addTo(sheets);
  CalendarSheets::addTo(sheets, *calendar_);
  // The sheets over requests the model holds, up while the request stands.
  const auto lockSheetIs = [&model](LockSheetKind::Case kind) {
    // Three sheets share the one lock request and differ only by its kind. The request has a
    // single kind at a time, so at most one of them is up.
    return [&model, kind] { return model.lockSheet() && model.lockSheet()->kind == kind; };
  };
  // Closing any of the three clears the shared request, whichever kind it has.
  const auto dropLockSheet = [&model] { model.setLockSheet(std::nullopt); };
  sheets.add(PrivacySheets::lockChat, PrivacySheets::lockChatSource, {lockSheetIs(LockSheetKind::Case::lock), dropLockSheet});
  sheets.add(PrivacySheets::removeLock, PrivacySheets::removeLockSource,
             {lockSheetIs(LockSheetKind::Case::removeLock), dropLockSheet});
  sheets.add(PrivacySheets::revealHidden, PrivacySheets::revealHiddenSource,
             {lockSheetIs(LockSheetKind::Case::reveal), dropLockSheet});
  // The review answers for itself.
  SendState& sending = *sending_;
  sheets.add(PrivacySheets::review, PrivacySheets::reviewSource,
             {[&sending] { return sending.pendingReview().has_value(); }, {}});
  // The up function is only a question; a sheet appears or goes when the sheets ask it again. Each
  // signal that can change an answer is therefore joined to refresh, here and below.
  QObject::connect(&sending, &SendState::pendingReviewChanged, &sheets, &Sheets::refresh);
  LibraryState& library = *library_;
  // Added without a page source, so what is given here is only its state and how to close it.
  // Closing withdraws the request and deletes nothing.
  sheets.add(LibrarySheets::sectionDeletion, {},
             {[&library] { return library.pendingWikiDeletion().has_value(); },
              [&library] { library.setPendingWikiDeletion(std::nullopt); }});
  // Closing the job's sheet cancels the job.
  sheets.add(LibrarySheets::job, LibrarySheets::jobSource,
             {[&library] { return !library.kbJob().isIdle() && library.kbSheetVisible(); },
              [&library] { library.cancelKBJob(); }});
  DocumentsState& documents = *documents_;
  sheets.add(DocumentsSheets::importToLibrary, DocumentsSheets::importSource,
             {[&documents] { return documents.importSeed().has_value(); },
              [&documents] { documents.setImportSeed(std::nullopt); }});
  sheets.add(DocumentsSheets::createFile, DocumentsSheets::createFileSource,
             {[&documents] { return documents.fileSheet().has_value(); },
              [&documents] { documents.setFileSheet(std::nullopt); }});
  for (auto changed : {&DocumentsState::importSeedChanged, &DocumentsState::fileSheetChanged})
    QObject::connect(&documents, changed, &sheets, &Sheets::refresh);
  ChatsState& chats = *chats_;
  // Like the section's deletion, without a page source; closing drops the request and the chat
  // stays.
  sheets.add(ChatSheets::deletion, {},
             {[&chats] { return chats.pendingChatDeletion().has_value(); },
              [&chats] { chats.setPendingChatDeletion(std::nullopt); }});
  sheets.add(ChatSheets::attachmentPreview, ChatSheets::attachmentPreviewSource,
             {[&chats] { return chats.previewedAttachment().has_value(); },
              [&chats] { chats.setPreviewedAttachment(std::nullopt); }});
  for (auto changed : {&ChatsState::pendingChatDeletionChanged, &ChatsState::previewedAttachmentChanged})
    QObject::connect(&chats, changed, &sheets, &Sheets::refresh);
  // Added with its page alone and no state functions, as there is no request for it to follow.
  sheets.add(ChatSheets::emailDraft, {"Mail/EmailDraftSheet.qml"});
  QObject::connect(&model, &AppModel::lockSheetChanged, &sheets, &Sheets::refresh);
  // The job's sheet depends on two conditions, a job that is not idle and a sheet that is marked
  // visible, so both signals are needed. A running job with a hidden sheet counts as not up, and
  // so does a visible mark without a job.
  for (auto changed : {&LibraryState::pendingWikiDeletionChanged, &LibraryState::kbJobChanged, &LibraryState::kbSheetChanged})
    QObject::connect(&library, changed, &sheets, &Sheets::refresh);
}

void App::trimAfterStartupLoads() {
  // The start-up loads (the chats, the notes, the Library's scans and graph, the palette's index) free much
  // of what they allocate once their results are kept, and the allocator keeps those pages for the process.
  // A moment after each burst of them, once the thread pool has finished what they started there (retrieval's
  // word indexes, the graph's layout), the pages go back to the system. Which load comes last varies from
  // one start to the next, so this goes on through the start-up's first minute; later loads are left to the
  // allocator.
  startupBegan_ = std::chrono::steady_clock::now();
  // Starting a running QTimer starts its interval afresh, so a burst of loads leads to a single
  // trim. Loads at 0, 200 and 600 ms push the end to 500, then 700, then 1100 ms, where the timer
  // fires once.
  startupTrim_.setSingleShot(true);
  startupTrim_.setInterval(std::chrono::milliseconds(500));
  const auto loaded = [this] { startupTrim_.start(); };
  QObject::connect(chats_.get(), &ChatsState::conversationsChanged, &startupTrim_, loaded);
  QObject::connect(notes_.get(), &NotesState::notesChanged, &startupTrim_, loaded);
  QObject::connect(library_.get(), &LibraryState::scansChanged, &startupTrim_, loaded);
  QObject::connect(library_.get(), &LibraryState::graphChanged, &startupTrim_, loaded);
  QObject::connect(palette_.get(), &PaletteState::indexChanged, &startupTrim_, loaded);
  QObject::connect(&startupTrim_, &QTimer::timeout, &startupTrim_, [this] { trimStartupMemory(); });
}

void App::trimStartupMemory() {
  // Measured on the steady clock, so a change of the system's time does not stretch or cut the
  // minute. A call at 59 seconds trims and keeps listening; the first trim after 60 seconds is the
  // last and goes on to the disconnects below. After the minute a busy pool is no longer waited
  // for.
  const bool early = std::chrono::steady_clock::now() - startupBegan_ < std::chrono::minutes(1);
  // The pool's work ends with no signal of its own: while it runs, it is looked at again shortly.
  if (early && QThreadPool::globalInstance()->activeThreadCount() > 0) {
    // Looks again after another 500 ms, and repeats this until the pool is idle or the minute is
    // over, so the retries cannot go on for ever.
    startupTrim_.start();
    return;
  }
  // Off the window's thread: the allocator walks every free block, some milliseconds in a large heap.
  QThreadPool::globalInstance()->start([] { malloc_trim(0); });
  if (early) return;
  // With null for the signal and for the slot, this removes every connection from the sender to
  // this timer and leaves the sender's other listeners in place. The timer itself stays, but later
  // loads no longer start it.
  QObject::disconnect(chats_.get(), nullptr, &startupTrim_, nullptr);
  QObject::disconnect(notes_.get(), nullptr, &startupTrim_, nullptr);
  QObject::disconnect(library_.get(), nullptr, &startupTrim_, nullptr);
  QObject::disconnect(palette_.get(), nullptr, &startupTrim_, nullptr);
  // The window may never have been set, hence the test. Without this line the frame counter would
  // go on trimming for as long as the window lives.
  if (mainWindow_) QObject::disconnect(mainWindow_, nullptr, &framesSettled_, nullptr);
}

void App::setMainWindow(QWindow* window) {
  // Kept for any kind of window; the frame counting below applies only to a Qt Quick window, and
  // for others the function ends there.
  mainWindow_ = window;
  // The first frames' textures and glyph caches are replaced by larger ones as the window fills, and the
  // render thread frees the old ones once the launch's animations end, after the loads may all have come in:
  // on a software-rendered display some twenty to forty megabytes that the allocator would keep. So the end
  // of a run of frames trims too, when the pool is idle (else the loads' own trim is still to come); a
  // blinking caret's lone frames do not.
  auto* quick = qobject_cast<QQuickWindow*>(window);
  if (quick == nullptr) return;
  framesSettled_.setSingleShot(true);
  // Frames that follow each other within 400 ms count as one run, since each one restarts the
  // timer. The run ends when no frame has come for that long.
  framesSettled_.setInterval(std::chrono::milliseconds(400));
  // Qt sends frameSwapped from the render thread when it uses one. The timer as context makes Qt
  // queue the call to the timer's own thread, so the counter is changed on the same thread that
  // reads it in the timeout below, and no lock is needed.
  QObject::connect(quick, &QQuickWindow::frameSwapped, &framesSettled_, [this] {
    ++framesInRun_;
    framesSettled_.start();
  });
  QObject::connect(&framesSettled_, &QTimer::timeout, &framesSettled_, [this] {
    // The count is taken and set to zero first, also when the pool turns out to be busy, so each
    // run is judged by itself. Runs of one or two frames are ignored; three or more trim. Frames
    // that come more than 400 ms apart each make a run of one and never add up.
    if (std::exchange(framesInRun_, 0) > 2 && QThreadPool::globalInstance()->activeThreadCount() == 0)
      trimStartupMemory();
  });
}

// Joins the open chats to the model, the locks, the Library and the send feature. The relay of
// conversationsChanged at the end matters beyond the model: the palette, the calendar, the
// Library, the documents, the locks and the send feature listen to the model's signal and not to
// the chats' own, so without it they would miss the changes.
void App::connectChats() {
  ChatsState& chats = *chats_;
  AppModel& model = model_;
  model.linkChats(&chats);
  // The lists follow the open chat and the lock state.
  QObject::connect(&model, &AppModel::selectedIDChanged, &chats, &ChatsState::selectionChanged);
  QObject::connect(&model, &AppModel::lockedHeadersChanged, &chats, &ChatsState::lockStateChanged);
  for (auto changed : {&LocksState::lockRecordsChanged, &LocksState::hiddenIDsChanged, &LocksState::hiddenRevealedChanged})
    QObject::connect(locks_.get(), changed, &chats, &ChatsState::lockStateChanged);
  // A chat a Library save or a lock kept in memory goes once they are done with it, unless it is open.
  QObject::connect(library_.get(), &LibraryState::doneWithChat, &chats, &ChatsState::letGo);
  QObject::connect(locks_.get(), &LocksState::doneWithChat, &chats, &ChatsState::letGo);
  // Queued, so a document held back joins its chat after the step that ended the send has run to its end.
  QObject::connect(sending_.get(), &SendState::sendUnderWayChanged, &chats, &ChatsState::addHeldAttachments,
                   Qt::QueuedConnection);
  // The features still in the model that follow the chats.
  QObject::connect(&chats, &ChatsState::conversationsChanged, &model, &AppModel::conversationsChanged);
  QObject::connect(&chats, &ChatsState::pendingChatDeletionChanged, &model, &AppModel::pendingChatDeletionChanged);
}

void App::connectSending() {
  SendState& sending = *sending_;
  AppModel& model = model_;
  // Lets the model reach the send feature, which the hosts above use through model_->sending().
  // The link is taken back in the destructor.
  model.linkSending(&sending);
  // The open chat's Library use follows the chat, its settings and the provider kind.
  for (auto changed : {&AppModel::selectedIDChanged, &AppModel::conversationsChanged})
    QObject::connect(&model, changed, &sending, &SendState::currentWikiModeChanged);
  QObject::connect(models_.get(), &ModelsState::choiceChanged, &sending, &SendState::currentWikiModeChanged);
}

}  // namespace orvik
