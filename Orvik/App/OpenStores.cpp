#include "App/OpenStores.hpp"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>
#include <variant>

#include "App/App.hpp"
#include "Base/BackgroundJob.hpp"
#include "Records/SecretBox.hpp"
#include "Retrieval/ChatWordIndex.hpp"
#include "Voice/SessionWatch.hpp"

namespace orvik {

using namespace sundrelane;

void startApp(App& app, StartupServices services) {
  AppModel& model = app.model();
  model.systemProfile = SystemProfile::current();
  model.installHotkeys(std::move(services.registerHotkey));
  // The wake word as stored; the wake listener is wired once start-up has returned, and from then on
  // pauses while the computer sleeps, is locked or another user is in front.
  VoiceState& voice = app.voice();
  voice.updateWakeListening();
  QTimer::singleShot(0, &voice, [&voice] {
    auto* watch = new SessionWatch(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), &voice);
    QObject::connect(watch, &SessionWatch::pausedChanged, &voice, &VoiceState::setMachineAsleep);
    voice.setUpWakeWord();
  });
  app.library().restoreWorkspaces(services.dataFolder);
  app.storeOpening().openStore(std::move(services.keychain), std::move(services.dataFolder));
  // Until the local server answers, the chat header says it is not running and no local model is chosen.
  model.models().refreshOllama();
}

StoreOpening::StoreOpening(App& app) : app_(app) {}

template <class Load, class Apply, class Failed>
QCoro::Task<> StoreOpening::runStartupTask(Load load, Apply apply, Failed failed) {
  QPointer<StoreOpening> self(this);
  QPointer<AppModel> model(&app_.model());
  ++work_;
  auto loading = onPool(std::move(load));
  auto loaded = co_await loading;
  if (!self || !model) co_return;
  --work_;
  if (loaded) apply(std::move(loaded).value());
  else failed(loaded.error());
}

// Throws the error of the first step that failed. Blocks (the keychain may ask to be unlocked); never on
// the GUI thread.
StoreOpening::OpenedStores StoreOpening::openStores(KeychainStore keychain, DataFolderSource dataFolder) {
  const std::filesystem::path folder = dataFolder();
  // Only a keychain that answers "no item" gets a new key: an error or an unusable key throws.
  SecretBox box(keychain.loadOrCreateMasterKey(KeychainStore::masterKeyAccount));
  OpenedStores stores;
  // Each chat's words are kept beside its summary, so the chats need not be read at start to find them.
  stores.conversations =
      std::make_shared<TranscriptStore>(folder / "Transcripts", box, TranscriptStore::Clock(), ChatWordIndex::keptWords());
  stores.hideList = std::make_shared<HideListStore>(folder, box);
  stores.todos = std::make_shared<TodoStore>(folder, box);
  stores.calendar = std::make_shared<EventStore>(folder, box);
  stores.feeds = std::make_shared<FeedStore>(folder, box);
  stores.notes = std::make_shared<NoteStore>(folder, box);
  stores.friends = std::make_shared<FriendsStore>(folder, box);
  stores.mail = std::make_shared<MailStore>(folder, box);
  stores.ledger = std::make_shared<SendLedger>(folder, box);
  return stores;
}

void StoreOpening::openStore(KeychainStore keychainStore, DataFolderSource dataFolder) {
  app_.model().keychain = keychainStore;
  runStartupTask([keychainStore, dataFolder] { return openStores(keychainStore, dataFolder); },
                 [this](OpenedStores opened) { storesOpened(std::move(opened)); },
                 [this](const JobError& error) { storageFailed(error.sentence()); });
}

void StoreOpening::storageFailed(const std::string& sentence) {
  app_.calendar().storageFailed();
  // The new conversation's selection clears the error line, so the sentence comes after it.
  AppModel& model = app_.model();
  model.chats().newConversation(false);
  model.notices().report("Couldn’t open secure storage: " + sentence + ". Conversations won’t be saved.");
}

void StoreOpening::storesOpened(OpenedStores stores) {
  // A store whose file cannot be read says so in its own line (the reason itself is not shown); the
  // calendar and feed stores stay and set such a file aside when they next save, the others are dropped
  // or refuse to write over it, so nothing stored is lost.
  AppModel& model = app_.model();
  GuardState& guard = app_.guard();
  CalendarState& calendar = app_.calendar();
  FeedsState& feeds = app_.feeds();
  FriendsState& friends = app_.friends();
  MailState& mail = app_.mail();
  model.setStore(stores.conversations);
  guard.setHideStore(stores.hideList);
  calendar.openTodos(stores.todos);
  runStartupTask([s = stores.todos] { return s->load(); },
                 [&calendar](auto loaded) { calendar.todosRead(std::move(loaded)); },
                 [&calendar, &model](const JobError&) {
                   calendar.todosRead({});
                   // The store refuses to save over the file it could not read, so the list is not lost.
                   model.notices().report(
                       "Couldn’t read your saved to-dos, so none are shown. The file was left as it is.");
                 });
  calendar.openCalendar(stores.calendar);
  runStartupTask([s = stores.calendar] { return s->load(); },
                 [&calendar](auto loaded) { calendar.calendarRead(std::move(loaded.events)); },
                 [&calendar](const JobError&) { calendar.calendarRead(std::nullopt); });
  feeds.open(stores.feeds);
  runStartupTask([s = stores.feeds] { return s->load(); },
                 [&feeds](auto loaded) { feeds.feedsRead(std::move(loaded)); },
                 [&feeds](const JobError&) { feeds.feedsUnreadable(); });
  app_.notes().open(stores.notes);
  friends.open(stores.friends);
  runStartupTask([s = stores.friends] { return s->load(); },
                 [&friends](auto loaded) { friends.friendsRead(std::move(loaded)); },
                 [&friends](const JobError&) { friends.friendsUnreadable(); });
  mail.open(stores.mail);
  runStartupTask([s = stores.mail] { return s->load(); },
                 [&mail](auto loaded) { mail.mailboxRead(std::move(loaded)); },
                 [&mail](const JobError&) { mail.mailboxUnreadable(); });
  guard.setLedger(stores.ledger);  // the ledger reads its file when it is first used
  runStartupTask([s = stores.hideList] { return s->load(); },
                 [&guard](auto loaded) { guard.setHideList(std::move(loaded)); },
                 [&guard, &model](const JobError&) {
                   guard.setHideListFailed(true);
                   model.notices().report(
                       "Couldn’t read your hide list, so sends to cloud models are paused. Local models still work. "
                       "Open Settings → Privacy to reset it.");
                 });
  // Listing never fails but for want of memory; then no chat is shown and the error line says so.
  // The chats are listed from their summaries; only the newest, which opens, is read whole.
  runStartupTask([s = stores.conversations] { return StoredChats::read(*s); },
                 [this](auto listed) { showStoredChats(std::move(listed)); },
                 [this, &model](const JobError& error) {
                   showStoredChats({});
                   model.notices().report(error.sentence());
                 });
}

StoreOpening::StoredChats StoreOpening::StoredChats::read(TranscriptStore& store) {
  StoredChats out;
  out.listed = store.listSummaries();
  for (const StoredChatSummary& chat : out.listed) {
    const ChatSummary* summary = chat.summary();
    if (summary == nullptr) continue;
    // One that cannot be read now is read again when it is opened.
    try {
      out.newest = store.load(summary->id);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (...) {
    }
    break;
  }
  return out;
}

void StoreOpening::showStoredChats(StoredChats stored) {
  AppModel& model = app_.model();
  Notices& notices = model.notices();
  std::vector<ChatSummary> open;
  std::vector<LockedChatHeader> sealed;
  for (auto& chat : stored.listed) {
    if (const ChatSummary* summary = chat.summary()) open.push_back(*summary);
    else sealed.push_back(*chat.lockedHeader());
  }
  model.locks().addSealed(sealed);
  model.chats().listStored(std::move(open), std::move(stored.newest));

  // Choosing the launch conversation is no change of the user's: what start-up has said so far stays.
  const std::optional<std::string> error = notices.error();
  const std::optional<std::string> errorActionURL = notices.errorActionURL();
  const std::optional<std::string> info = notices.info();
  const auto& headers = model.locks().lockedHeaders();
  const auto shownLocked = std::find_if(headers.begin(), headers.end(),
                                        [](const auto& entry) { return !entry.second.hidden; });
  std::optional<Uuid> launch;
  if (!model.chats().listedChats().empty())
    launch = model.chats().listedChats().front().id;
  else if (shownLocked != headers.end())
    launch = shownLocked->first;
  model.chats().selectChat(launch);
  // The assistant page opens on a conversation without messages, not on the newest one.
  if (model.preferences().openingPage() == OpeningPage::orvikAI) model.chats().newConversation(false);
  if (model.chats().listedChats().empty() && shownLocked == headers.end()) model.chats().newConversation(false);
  if (error) notices.report(*error, NoticeContext::error(errorActionURL));
  if (info) notices.report(*info, NoticeContext::info());
}

}  // namespace orvik
