#include "Chat/ChatsState.hpp"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "Base/StateSingleton.hpp"
#include "Documents/DocumentCancelled.hpp"
#include "Documents/DocumentError.hpp"
#include "Documents/DocumentReader.hpp"
#include "Guard/PIIDetector.hpp"
#include "Models/ProviderError.hpp"
#include "Platform/Bytes.hpp"
#include "Platform/UntrustedMarker.hpp"
#include "Records/AttachmentContext.hpp"
#include "Records/ChatList.hpp"
#include "Retrieval/KBUpdateError.hpp"
#include "Retrieval/KnowledgeRetriever.hpp"
#include "Sending/ChatTexts.hpp"

namespace orvik {

using namespace std::chrono_literals;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// Resumes the waiting coroutine with the outcome of one write, given to the waiter that `attach` hands on.
struct WriteEnded {
  std::function<void(std::function<void(const JobResult<void>&)>)> attach;
  std::optional<JobResult<void>> outcome;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    attach([this, waiting](const JobResult<void>& ended) {
      outcome = ended;
      waiting.resume();
    });
  }
  JobResult<void> await_resume() { return std::move(*outcome); }
};

// The limits of the related-pages search.
constexpr RetrievalLimits kRelatedLimits{5, 14000, 5000, 3};
constexpr std::size_t kRelatedChats = 4;

// A document longer than this is read in parts by the local model.
constexpr std::size_t kLocalModelCharacters = 24'000;

// A print of all of `chat` that its file keeps, but for what the store stamps on every write: a chat in
// memory with the print of its file holds nothing the file does not.
std::uint64_t storedPrint(const Conversation& chat) {
  nlohmann::json kept = chat;
  kept.erase("updatedAt");
  kept.erase("formatVersion");
  return std::hash<std::string>{}(kept.dump());
}

// The threads that read the chats' words at start beside the job's own: half the processor's threads in
// all, so the window's thread and the rest of the start keep theirs.
QThreadPool& wordReaders() {
  static QThreadPool* pool = [] {
    auto* made = new QThreadPool();
    made->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2 - 1));
    return made;
  }();
  return *pool;
}

// `count` with the digit grouping of the user's locale.
std::string grouped(std::size_t count) { return QLocale().toString(static_cast<qulonglong>(count)).toStdString(); }

}  // namespace

ChatsState::ChatsState(AppContext context, ChatsHost& host, QObject* parent)
    : QObject(parent), context_(std::move(context)), host_(host), rows_(this) {}

ChatsState::~ChatsState() {
  for (auto& run : attachRuns_) run.request_stop();
}

// ---- The open chats ----

void ChatsState::setConversations(ConversationList conversations) {
  if (conversations == conversations_ && listed_.size() == conversations_.size()) return;
  conversations_ = std::move(conversations);
  listed_.clear();
  listed_.reserve(conversations_.size());
  for (const Conversation& chat : conversations_) listed_.push_back(ChatSummary::of(chat));
  publish();
  // A list loaded at start gets its words made on the thread pool before any chat is related.
  updateChatWords();
}

void ChatsState::listStored(std::vector<ChatSummary> stored, std::optional<Conversation> open) {
  listed_ = std::move(stored);
  conversations_.clear();
  storedPrints_.clear();
  publish();
  if (open) {
    storedPrints_[open->id] = storedPrint(*open);
    keepInMemory(std::move(*open));
  }
  updateChatWords();
}

void ChatsState::modifyConversations(const std::function<void(ConversationList&)>& edit) {
  std::vector<Uuid> before;
  before.reserve(conversations_.size());
  for (const Conversation& chat : conversations_) before.push_back(chat.id);
  edit(conversations_);
  relist(before);
  publish();
}

void ChatsState::relist(const std::vector<Uuid>& before) {
  std::unordered_map<Uuid, std::size_t> inMemory;
  for (std::size_t i = 0; i < conversations_.size(); ++i) inMemory.emplace(conversations_[i].id, i);
  const std::unordered_set<Uuid> earlier(before.begin(), before.end());
  // The chats in memory keep the list's order among themselves: each listed one stays where it was, and
  // one the edit added follows the chat before it in memory (the first goes to the top).
  std::vector<ChatSummary> next;
  next.reserve(listed_.size() + conversations_.size());
  std::size_t placed = 0;
  const auto placeAdded = [&] {
    for (; placed < conversations_.size() && !earlier.contains(conversations_[placed].id); ++placed)
      next.push_back(ChatSummary::of(conversations_[placed]));
  };
  placeAdded();
  for (ChatSummary& chat : listed_) {
    const auto kept = inMemory.find(chat.id);
    if (kept == inMemory.end()) {
      // Removed from memory by the edit: no longer listed.
      if (!earlier.contains(chat.id)) next.push_back(std::move(chat));
      continue;
    }
    if (kept->second < placed) continue;
    for (; placed <= kept->second; ++placed) next.push_back(ChatSummary::of(conversations_[placed]));
    placeAdded();
  }
  for (; placed < conversations_.size(); ++placed) next.push_back(ChatSummary::of(conversations_[placed]));
  listed_ = std::move(next);
}

void ChatsState::letGo(const Uuid& id) {
  const auto position = positionOf(id);
  if (!position || host_.selectedID() == id || saveQueues_.contains(id) || busy_.contains(id) || host_.answering(id))
    return;
  const Conversation& chat = conversations_[*position];
  const ChatLocks& locks = host_.locks();
  if (chat.isIncognito == true || locks.lockRecords().contains(id) || locks.lockedHeaders().contains(id) ||
      locks.worksOn(id))
    return;
  const auto print = storedPrints_.find(id);
  if (print == storedPrints_.end() || print->second != storedPrint(chat)) return;
  // Its words are all that is kept of it, so they are brought up to date first.
  const ChatWordIndex::Entry* words = chatWords_.entry(id);
  if (!words || words->fingerprint != ChatWordIndex::fingerprint(chat)) chatWords_.put(ChatWordIndex::made(chat));
  // Still listed as it was: only the chats in memory change.
  conversations_.erase(conversations_.begin() + static_cast<std::ptrdiff_t>(*position));
  storedPrints_.erase(print);
}

void ChatsState::publish() {
  dropLists();
  rows_.update(listed_);
  emit conversationsChanged();
}

const ChatSummary* ChatsState::listedChat(const Uuid& id) const {
  const auto found = std::find_if(listed_.begin(), listed_.end(), [&](const ChatSummary& chat) { return chat.id == id; });
  return found == listed_.end() ? nullptr : &*found;
}

void ChatsState::keepInMemory(Conversation chat) {
  // Its place among the chats in memory is that of the listed chats before it that are in memory.
  std::unordered_set<Uuid> inMemory;
  for (const Conversation& kept : conversations_) inMemory.insert(kept.id);
  std::size_t position = 0;
  for (const ChatSummary& listed : listed_) {
    if (listed.id == chat.id) break;
    if (inMemory.contains(listed.id)) ++position;
  }
  const Uuid id = chat.id;
  conversations_.insert(conversations_.begin() + static_cast<std::ptrdiff_t>(position), std::move(chat));
  for (ChatSummary& listed : listed_)
    if (listed.id == id) listed = ChatSummary::of(conversations_[position]);
  publish();
}

std::optional<std::size_t> ChatsState::positionOf(const Uuid& id) const {
  const auto found = std::find_if(conversations_.begin(), conversations_.end(),
                                  [&](const Conversation& chat) { return chat.id == id; });
  if (found == conversations_.end()) return std::nullopt;
  return static_cast<std::size_t>(found - conversations_.begin());
}

std::optional<std::size_t> ChatsState::selectedIndex() const {
  const auto selected = host_.selectedID();
  return selected ? positionOf(*selected) : std::nullopt;
}

const Conversation* ChatsState::chatInMemory(const Uuid& id) const {
  const auto position = positionOf(id);
  return position ? &conversations_[*position] : nullptr;
}

QCoro::Task<std::optional<Conversation>> ChatsState::loadedChat(Uuid id) {
  auto reading = readChat(id);
  auto read = co_await reading;
  co_return std::move(read).valueOrNothing().value_or(std::nullopt);
}

QCoro::Task<JobResult<std::optional<Conversation>>> ChatsState::readChat(Uuid id) {
  using Read = std::optional<Conversation>;
  if (const Conversation* chat = chatInMemory(id)) co_return Read(*chat);
  const auto store = host_.store();
  if (!store || !listedChat(id)) co_return Read();
  QPointer<ChatsState> self(this);
  auto reading = onPool([store, id] {
    Conversation chat = store->load(id);
    const std::uint64_t print = storedPrint(chat);
    return std::pair(std::move(chat), print);
  });
  auto read = co_await reading;
  if (!self) co_return Read();
  if (!read) co_return read.error();
  // Read twice at once, or made meanwhile: the chat in memory is the newer. A chat deleted meanwhile stays gone.
  if (const Conversation* chat = chatInMemory(id)) co_return Read(*chat);
  if (!listedChat(id) || deleted_.contains(id)) co_return Read();
  auto [chat, print] = std::move(read).value();
  storedPrints_[id] = print;
  keepInMemory(std::move(chat));
  co_return Read(*chatInMemory(id));
}

QCoro::Task<> ChatsState::openChat(Uuid id) { return open(id, true); }

QCoro::Task<> ChatsState::selectChat(std::optional<Uuid> id) { return open(id, false); }

QCoro::Task<> ChatsState::open(std::optional<Uuid> id, bool showChats) {
  const std::uint64_t opening = ++openings_;
  if (id && !chatInMemory(*id) && listedChat(*id)) {
    QPointer<ChatsState> self(this);
    auto reading = readChat(*id);
    const auto read = co_await reading;
    if (!self) co_return;
    if (openings_ != opening) {
      // Read for nothing: it goes again, unless something else has come to keep it meanwhile.
      letGo(*id);
      co_return;
    }
    if (!read) {
      context_.report("Couldn’t open the chat: " + read.error().sentence());
      co_return;
    }
    if (!read.value()) co_return;
  }
  if (showChats) host_.showChats();
  host_.select(id);
}

QCoro::Task<std::optional<Conversation>> ChatsState::changeChat(Uuid id, std::function<bool(Conversation&)> change) {
  QPointer<ChatsState> self(this);
  if (!chatInMemory(id)) {
    auto loading = loadedChat(id);
    const auto loaded = co_await loading;
    if (!self || !loaded) co_return std::nullopt;
  }
  const auto position = positionOf(id);
  if (!position) co_return std::nullopt;
  // Changed on a copy, so a change that gives up halfway leaves the chat as it was.
  Conversation changed = conversations_[*position];
  if (!change(changed)) co_return std::nullopt;
  modifyConversations([&](ConversationList& list) { list[*position] = changed; });
  co_return changed;
}

QCoro::Task<> ChatsState::changeAndPersist(Uuid id, std::function<bool(Conversation&)> change) {
  QPointer<ChatsState> self(this);
  auto changing = changeChat(id, std::move(change));
  const auto changed = co_await changing;
  if (self && changed) persist(*changed);
}

const Conversation* ChatsState::selectedChat() const {
  const auto index = selectedIndex();
  return index ? &conversations_[*index] : nullptr;
}

std::optional<Conversation> ChatsState::selectedConversation() const {
  const Conversation* chat = selectedChat();
  if (chat == nullptr) return std::nullopt;
  return *chat;
}

void ChatsState::mutateSelected(const std::function<void(Conversation&)>& change) {
  const auto found = selectedIndex();
  if (!found) return;
  modifyConversations([&](ConversationList& list) { change(list[*found]); });
}

// ---- The save queue ----

void ChatsState::saveConversation(Conversation conversation) {
  queueSave(ChatSave{std::move(conversation), "Couldn’t save your conversation: ", {}});
}

void ChatsState::queueSave(ChatSave save) {
  if (!host_.store()) {
    const JobResult<void> refused(JobError(std::make_exception_ptr(std::runtime_error("no conversation store"))));
    for (const auto& waiter : save.waiters) waiter(refused);
    return;
  }
  const Uuid id = save.conversation.id;
  if (deleted_.contains(id)) {
    const JobResult<void> refused(JobError(std::make_exception_ptr(std::runtime_error("the chat was deleted"))));
    for (const auto& waiter : save.waiters) waiter(refused);
    return;
  }
  auto [entry, isNew] = saveQueues_.try_emplace(id);
  if (entry->second) {
    // The newer copy is written in place of the waiting one, for both callers.
    auto& earlier = entry->second->waiters;
    save.waiters.insert(save.waiters.begin(), std::make_move_iterator(earlier.begin()),
                        std::make_move_iterator(earlier.end()));
  }
  entry->second = std::move(save);
  if (isNew) runSaves(id);
}

QCoro::Task<JobResult<void>> ChatsState::saveAndWait(Conversation conversation) {
  // Named, not a temporary of the co_await: GCC 12 destroys such a temporary twice.
  WriteEnded ended{[this, chat = std::move(conversation)](auto waiter) mutable {
                     queueSave(ChatSave{std::move(chat), {}, {std::move(waiter)}});
                   },
                   {}};
  co_return co_await ended;
}

bool ChatsState::saveWaiting(const Uuid& id) const {
  const auto queued = saveQueues_.find(id);
  return queued != saveQueues_.end() && queued->second.has_value();
}

std::function<void()> ChatsState::chatWrite(ChatSave save, std::shared_ptr<std::optional<std::uint64_t>> print) const {
  // Decided now, so a lock taken or dropped since the save was asked is what the file gets: an unlocked
  // locked chat never reaches the disk in the clear, and a chat whose lock came off is not sealed again.
  const Uuid id = save.conversation.id;
  ChatLocks::Writing writing = host_.locks().writingOf(id);
  const bool unseal = writing.unseal;
  std::optional<ChatLocks::Writing::Seal> seal = std::move(writing.seal);
  // Any thread: the write gets its own copy of the chat and its lock.
  return [store = host_.store(), conversation = std::move(save.conversation), seal = std::move(seal), unseal, print] {
    if (unseal) store->removeLock(conversation);
    else if (seal) store->saveLocked(conversation, seal->record, seal->key, seal->hidden);
    else store->save(conversation);
    if (!seal) *print = storedPrint(conversation);
  };
}

QCoro::Task<> ChatsState::runSaves(Uuid id) {
  QPointer<ChatsState> self(this);
  while (true) {
    const auto entry = saveQueues_.find(id);
    if (entry == saveQueues_.end()) co_return;
    if (!entry->second) {
      saveQueues_.erase(entry);
      letGo(id);
      co_return;
    }
    // Taken out first: the write below takes the save itself.
    const std::vector<std::function<void(const JobResult<void>&)>> waiters = std::move(entry->second->waiters);
    const std::string failurePrefix = entry->second->failurePrefix;
    const auto print = std::make_shared<std::optional<std::uint64_t>>();
    auto saving = onPool(chatWrite(std::move(*entry->second), print));
    entry->second.reset();
    const auto saved = co_await saving;
    // Waiters are told even when the state is gone: they find that out themselves.
    for (const auto& waiter : waiters) waiter(saved);
    if (!self) co_return;
    // Only a chat read from the store is ever let go: one made here, or given whole, stays.
    if (const auto kept = storedPrints_.find(id); saved && *print && kept != storedPrints_.end()) kept->second = **print;
    if (waiters.empty() && !saved) context_.report(failurePrefix + saved.error().sentence());
  }
}

void ChatsState::persist(const Conversation& conversation) {
  if (conversation.isIncognito == true) return;
  saveConversation(conversation);
}

// ---- Chat operations ----

void ChatsState::newConversation(bool incognito) {
  host_.showChats();
  if (!incognito) {
    if (const auto reusable = ChatList::reusableEmptyChat(listed_)) {
      host_.select(*reusable);
      host_.focusComposer();
      return;
    }
  }
  Conversation chat = Conversation::started(host_.newChatsPrivate(), incognito);
  const Uuid id = chat.id;
  modifyConversations([&](ConversationList& list) { list.insert(list.begin(), std::move(chat)); });
  host_.select(id);
  host_.focusComposer();
}

void ChatsState::requestDelete(const Uuid& id) {
  if (const ChatSummary* chat = listedChat(id)) {
    setPendingChatDeletion(ChatDeletion{id, chat->title, false});
  } else if (host_.locks().lockedHeaders().contains(id)) {
    // A locked chat's title is sealed.
    setPendingChatDeletion(ChatDeletion{id, {}, true});
  }
}

void ChatsState::setPendingChatDeletion(std::optional<ChatDeletion> request) {
  if (request == pendingChatDeletion_) return;
  pendingChatDeletion_ = std::move(request);
  emit pendingChatDeletionChanged();
}

QCoro::Task<std::optional<std::string>> ChatsState::removeChatFile(std::shared_ptr<TranscriptStore> store, Uuid id) {
  // A save still waiting is dropped and one running is let finish, so neither can write the file back.
  QPointer<ChatsState> self(this);
  if (const auto queued = saveQueues_.find(id); queued != saveQueues_.end()) queued->second.reset();
  while (self && saveQueues_.contains(id)) {
    QCoro::Task<> pause = QCoro::sleepFor(5ms);
    co_await pause;
  }
  auto removal = onPool([store, id] { store->remove(id); });
  const auto removed = co_await removal;
  co_return removed ? std::nullopt : std::optional(removed.error().sentence());
}

QCoro::Task<> ChatsState::deleteConversation(Uuid id) {
  QPointer<ChatsState> self(this);
  // A save asked for while the file is being removed (a document read in, a reply ending) would write the
  // chat back after it and bring it back at the next start.
  deleted_.insert(id);
  if (const auto store = host_.store()) {
    // The file goes first: a chat whose file is still on disk stays listed.
    QCoro::Task<std::optional<std::string>> removal = removeChatFile(store, id);
    std::optional<std::string> failure;
    failure = co_await removal;
    if (!self) co_return;
    if (failure) {
      deleted_.erase(id);
      context_.report("Couldn’t delete the chat: " + *failure);
      co_return;
    }
  }
  if (chatInMemory(id)) {
    modifyConversations([&](ConversationList& list) {
      std::erase_if(list, [&](const Conversation& c) { return c.id == id; });
    });
  } else if (std::erase_if(listed_, [&](const ChatSummary& c) { return c.id == id; }) > 0) {
    publish();
  }
  ChatLocks& locks = host_.locks();
  locks.forget(id);
  if (host_.selectedID() == id) {
    QCoro::Task<> opening = selectChat(
        ChatList::selectionAfterDeletion(listed_, locks.hiddenIDs(), locks.hiddenRevealed(), locks.lockedHeaders()));
    co_await opening;
    if (!self) co_return;
    // The next chat could not be read: none is open rather than the one deleted.
    if (host_.selectedID() == id) host_.select(std::nullopt);
  }
  if (listed_.empty() && host_.locks().lockedHeaders().empty()) newConversation(false);
}

QCoro::Task<> ChatsState::setIncognito(bool on) {
  const auto chat = selectedConversation();
  if (!chat) co_return;
  const Uuid id = chat->id;
  mutateSelected([on](Conversation& c) { c.isIncognito = on ? std::optional<bool>(true) : std::nullopt; });
  if (!on) {
    if (const auto selected = selectedConversation()) persist(*selected);
    co_return;
  }
  const std::string notice =
      "Incognito: this chat is not saved and disappears when you quit Orvik. It can’t be saved to your Library.";
  context_.report(notice, NoticeContext::info());
  const auto store = host_.store();
  if (!store) co_return;
  QPointer<ChatsState> self(this);
  QCoro::Task<std::optional<std::string>> removal = removeChatFile(store, id);
  std::optional<std::string> failure;
  failure = co_await removal;
  if (!self || !failure) co_return;
  // The saved copy is still there, so the chat is not incognito: it stays a normal chat and is saved again.
  changeAndPersist(id, [](Conversation& c) {
    c.isIncognito.reset();
    return true;
  });
  context_.withdraw(NoticeContext::Line::info, notice);
  context_.report("Couldn’t make this chat incognito: its saved copy couldn’t be removed (" + *failure + ").");
}

void ChatsState::setSensitivity(Sensitivity sensitivity) {
  mutateSelected([sensitivity](Conversation& c) { c.sensitivity = sensitivity; });
  if (const auto selected = selectedConversation()) persist(*selected);
}

void ChatsState::setWikiMode(WikiMode mode) {
  mutateSelected([mode](Conversation& c) {
    c.wikiMode = mode;
    c.useWiki.reset();
  });
  if (const auto selected = selectedConversation()) persist(*selected);
}

void ChatsState::renameConversation(const Uuid& id, const std::string& title) {
  const auto renamed = ChatTexts::renamedTitle(title);
  if (!renamed) return;
  changeAndPersist(id, [title = *renamed](Conversation& c) {
    c.title = title;
    return true;
  });
}

void ChatsState::promptRename() {
  const auto chat = selectedConversation();
  if (!chat) return;
  QPointer<ChatsState> self(this);
  // The chat is named by its id: the answer renames the chat that was asked about, wherever it is now.
  host_.promptTitle(chat->title, [self, id = chat->id](std::optional<std::string> typed) {
    if (self && typed) self->renameConversation(id, *typed);
  });
}

void ChatsState::suggestTitle(const Uuid& id) {
  // Only a model on this computer is asked: a title request is not reviewed before it goes.
  ChatsHost::ModelChoice made = host_.titleModel();
  if (!made.provider || made.model.empty() || !made.provider->isLocal()) return;
  const Conversation* chat = chatInMemory(id);
  if (chat == nullptr || chat->messages.size() < 2) return;
  std::string expected = ChatTexts::provisionalTitle(chat->messages[0].content);
  if (chat->title != expected) return;
  busy_.insert(id);
  askTitle(id, std::move(made.provider), std::move(made.model), chat->sensitivity == Sensitivity::sensitive,
           chat->messages[0].content, chat->messages[1].content, std::move(expected));
}

QCoro::Task<> ChatsState::askTitle(Uuid id, std::shared_ptr<LLMProvider> provider, std::string model, bool sensitive,
                                   std::string first, std::string second, std::string expected) {
  QPointer<ChatsState> self(this);
  auto asking = onPool([provider, model, sensitive, first, second] {
    if (sensitive) provider->verifyPrivate(model, {});
    return ChatTexts::titleFromReply(
        provider->complete(ChatTexts::titleRequest(model, first, second, UntrustedMarker::make())));
  });
  // Every failure is silent, as the chat's title is only a suggestion: the provisional title stays.
  auto asked = co_await asking;
  const std::optional<std::string> title = std::move(asked).valueOrNothing().value_or(std::nullopt);
  if (!self) co_return;
  busy_.erase(busy_.find(id));
  // Looked up again by id: the user may have renamed or deleted the chat meanwhile.
  if (title) {
    changeAndPersist(id, [title = *title, expected = std::move(expected)](Conversation& c) {
      if (c.title != expected) return false;
      c.title = title;
      return true;
    });
  }
  letGo(id);
}

// ---- The chat lists ----

void ChatsState::dropLists() {
  ++listChanges_;
  visiblePositions_.reset();
  visibleHeaders_.reset();
  searchablePositions_.reset();
}

void ChatsState::selectionChanged() {
  ++openings_;
  visiblePositions_.reset();
  const auto selected = host_.selectedID();
  if (openID_ && openID_ != selected) letGo(*openID_);
  openID_ = selected;
  if (selected && !chatInMemory(*selected) && listedChat(*selected)) readOpened(*selected);
}

QCoro::Task<> ChatsState::readOpened(Uuid id) {
  QPointer<ChatsState> self(this);
  auto reading = readChat(id);
  co_await reading;
  // Left before it was read: it goes again (letGo keeps the open chat).
  if (self) letGo(id);
}

void ChatsState::lockStateChanged() { dropLists(); }

std::vector<const ChatSummary*> ChatsState::chatsAt(const std::vector<std::size_t>& positions) const {
  std::vector<const ChatSummary*> out;
  out.reserve(positions.size());
  for (const std::size_t i : positions)
    if (i < listed_.size()) out.push_back(&listed_[i]);
  return out;
}

bool ChatsState::isHiddenFromList(const Uuid& id) const {
  const ChatLocks& locks = host_.locks();
  return ChatList::isHiddenFromList(id, locks.hiddenIDs(), locks.hiddenRevealed(), host_.selectedID());
}

std::vector<const ChatSummary*> ChatsState::visibleConversations() const {
  if (!visiblePositions_) {
    const ChatLocks& locks = host_.locks();
    visiblePositions_ =
        ChatList::visibleConversations(listed_, locks.hiddenIDs(), locks.hiddenRevealed(), host_.selectedID());
  }
  return chatsAt(*visiblePositions_);
}

const std::vector<LockedChatHeader>& ChatsState::visibleLockedHeaders() const {
  if (!visibleHeaders_) visibleHeaders_ = ChatList::visibleLockedHeaders(host_.locks().lockedHeaders(), conversations_);
  return *visibleHeaders_;
}

std::vector<const ChatSummary*> ChatsState::searchableConversations() const {
  if (!searchablePositions_) {
    const ChatLocks& locks = host_.locks();
    searchablePositions_ =
        ChatList::searchableConversations(listed_, locks.lockRecords(), locks.lockedHeaders(), locks.hiddenIDs());
  }
  return chatsAt(*searchablePositions_);
}

// ---- Related chats and pages, ratings and e-mail drafts ----

void ChatsState::setRelatedPages(std::vector<RetrievedPage> pages) {
  if (pages == relatedPages_) return;
  relatedPages_ = std::move(pages);
  emit relatedPagesChanged();
}

void ChatsState::setRelatedChats(std::vector<ConversationRelator::Match> chats) {
  if (chats == relatedChats_) return;
  relatedChats_ = std::move(chats);
  emit relatedChatsChanged();
}

void ChatsState::refreshRelated() {
  const auto chat = selectedConversation();
  const auto query = chat ? ChatList::relatedQuery(*chat) : std::nullopt;
  if (!query) {
    // A search still running finds relatedFor changed and drops its answer.
    setRelatedPages({});
    setRelatedChats({});
    relatedFor_.clear();
    relatedQuery_.reset();
    return;
  }
  if (relatedFor_ == query->key) return;
  relatedFor_ = query->key;
  relatedQuery_.emplace(query->query, chat->id);
  relateChats();

  std::vector<RetrievalSource> sources = host_.librarySources();
  const std::stop_token stop = relatedTask_.restart();
  if (sources.empty()) {
    setRelatedPages({});
    return;
  }
  retrieveRelatedPages(query->key, query->query, std::move(sources), stop);
}

void ChatsState::relateChats() {
  if (!relatedQuery_) return;
  // Until the words are made no other chat's related chats stay shown.
  if (!updateChatWords()) return setRelatedChats({});
  const auto& [query, id] = *relatedQuery_;
  if (const auto words = chatWords_.entries(searchableConversations())) {
    setRelatedChats(ConversationRelator::relatedByWords(query, *words, id, kRelatedChats));
  } else {
    setRelatedChats({});
  }
}

std::shared_ptr<const std::string> ChatsState::paletteWords(const Uuid& id) const {
  const ChatWordIndex::Entry* entry = chatWords_.entry(id);
  return entry ? entry->paletteWords : nullptr;
}

std::vector<PaletteSearch::ConversationEntry> ChatsState::paletteEntries() const {
  std::vector<PaletteSearch::ConversationEntry> entries;
  for (const ChatSummary* chat : searchableConversations()) {
    const Conversation* loaded = chatInMemory(chat->id);
    entries.push_back({chat->id, chat->title, chat->incognito,
                       loaded ? std::make_shared<const std::string>(ChatWordIndex::messagesText(*loaded))
                              : paletteWords(chat->id)});
  }
  return entries;
}

bool ChatsState::updateChatWords() {
  // Breaking this many chats into words takes no noticeable time.
  constexpr std::size_t kWordsHere = 32;
  if (wordsAt_ == listChanges_) return true;
  if (makingWords_) return false;
  // Only the chats in memory can have changed since their words were made.
  const std::vector<std::size_t> stale = chatWords_.stale(conversations_, listed_);
  std::vector<Uuid> unread;
  for (const Uuid& id : chatWords_.unmade(listed_))
    if (!chatInMemory(id)) unread.push_back(id);
  if (stale.size() > kWordsHere || !unread.empty()) {
    std::vector<Conversation> chats;
    chats.reserve(stale.size());
    for (const std::size_t i : stale) chats.push_back(conversations_[i]);
    makeChatWords(std::move(chats), std::move(unread));
    return false;
  }
  for (const std::size_t i : stale) chatWords_.put(ChatWordIndex::made(conversations_[i]));
  wordsAt_ = listChanges_;
  return true;
}

QCoro::Task<> ChatsState::makeChatWords(std::vector<Conversation> chats, std::vector<Uuid> unread) {
  makingWords_ = true;
  QPointer<ChatsState> self(this);
  auto making = onPool([chats = std::move(chats), unread = std::move(unread), store = host_.store()] {
    std::vector<ChatWordIndex::Entry> made;
    made.reserve(chats.size() + unread.size());
    for (const Conversation& chat : chats) made.push_back(ChatWordIndex::made(chat));
    const auto wordsOf = [store](const Uuid& id) {
      std::optional<Conversation> stored;
      try {
        // The words kept beside the chat's summary, made when it was saved; a chat without them is read
        // and its words made and kept by the store. Read here only from a store that keeps no words.
        if (store) {
          if (const std::optional<nlohmann::json> kept = store->words(id)) return ChatWordIndex::keptEntry(*kept, id);
          stored = store->load(id);
        }
      } catch (const std::bad_alloc&) {
        throw;
      } catch (...) {
      }
      // A chat that cannot be read has no words but its title: it is still listed, and found by it.
      if (!stored) {
        stored.emplace();
        stored->id = id;
      }
      return ChatWordIndex::made(*stored);
    };
    // The words of the chats not in memory are read side by side (reads of the store do not wait for each
    // other), a batch at a time. The words are kept as copies made here: what the readers made goes back to
    // their threads' heaps, to be used again by the next batch, and no kept word holds a page of those heaps
    // once they are done.
    constexpr std::size_t kBatch = 256;
    for (std::size_t from = 0; from < unread.size(); from += kBatch) {
      const std::vector<Uuid> batch(unread.begin() + static_cast<std::ptrdiff_t>(from),
                                    unread.begin() + static_cast<std::ptrdiff_t>(std::min(unread.size(), from + kBatch)));
      for (const ChatWordIndex::Entry& entry :
           QtConcurrent::blockingMapped<std::vector<ChatWordIndex::Entry>>(&wordReaders(), batch, wordsOf))
        made.push_back({entry.fingerprint, entry.words, std::make_shared<const std::string>(*entry.paletteWords)});
    }
    return made;
  });
  auto made = co_await making;
  if (!self) co_return;
  makingWords_ = false;
  // Only want of memory fails here: no chats are shown as related until the next selection tries again.
  if (!made) co_return;
  for (ChatWordIndex::Entry& entry : made.value()) {
    // A chat let go meanwhile got newer words then.
    if (!chatInMemory(entry.words.id) && chatWords_.entry(entry.words.id)) continue;
    chatWords_.put(std::move(entry));
  }
  emit chatWordsMade();
  // Chats changed meanwhile are found out of date and made again.
  relateChats();
}

QCoro::Task<> ChatsState::retrieveRelatedPages(std::string key, std::string query, std::vector<RetrievalSource> sources,
                                               std::stop_token stop) {
  QPointer<ChatsState> self(this);
  auto retrieving = onPool([query, sources = std::move(sources), stop] {
    return KnowledgeRetriever(kRelatedLimits).retrieve({ChatMessage{Role::user, query, {}, {}}}, sources, stop);
  });
  const auto retrieved = co_await retrieving;
  // Until then the earlier pages stay; an answer for another chat or message is never shown.
  if (!self || stop.stop_requested() || self->relatedFor_ != key) co_return;
  // The search leaves out what it cannot read, so only want of memory ends up here.
  if (!retrieved) {
    context_.report(retrieved.error().sentence());
    co_return;
  }
  setRelatedPages(retrieved.value().pages);
}

void ChatsState::rateMessage(const Uuid& conversationID, std::int64_t index, std::int64_t rating) {
  changeAndPersist(conversationID, [index, rating](Conversation& c) { return ChatList::rate(c, index, rating); });
}

QCoro::Task<EmailDraft> ChatsState::draftEmail(Uuid conversationID, std::string instruction) {
  QPointer<ChatsState> self(this);
  auto loading = loadedChat(conversationID);
  const std::optional<Conversation> chat = co_await loading;  // a copy: the list may change meanwhile
  if (!self || !chat) throw KBUpdateError::noUsableResponse();
  letGo(conversationID);
  QCoro::Task<ChatsHost::ModelChoice> making = host_.chatModel();
  auto [made, model] = co_await making;
  if (!self) throw KBUpdateError::noUsableResponse();
  if (!made) throw ProviderError::missingAPIKey();
  // Nothing goes to a cloud model while the hide list cannot be read.
  if (host_.hideListFailed() && !made->isLocal()) throw KBUpdateError::hideListUnreadable();
  const bool local = made->isLocal();
  const HideList hideList = host_.hideList();
  EmailDrafter drafter{std::move(made), model, PrivacyGate(PIIDetector(hideList.findNames, hideList)),
                       local ? std::optional<std::string>("none") : std::nullopt};
  auto drafting = onPool([drafter = std::move(drafter), conversation = *chat, instruction] {
    return drafter.draft(conversation, instruction);
  });
  auto drafted = co_await drafting;
  if (!drafted) drafted.error().rethrow();
  co_return std::move(drafted).value();
}

// ---- Attaching documents to chats ----

QString ChatsState::attachStatusForQml() const {
  return attachStatus_ ? QString::fromStdString(*attachStatus_) : QString();
}

void ChatsState::setAttachStatus(std::optional<std::string> status) {
  if (status == attachStatus_) return;
  attachStatus_ = std::move(status);
  emit attachStatusChanged();
}

void ChatsState::attachFiles() {
  if (selectedChat() == nullptr) return;
  FilePanelRequest request{"Choose PDF, Word, RTF or text files to ask about. They are read on this computer.\n" +
                               std::string(AttachmentContext::limitsDescription),
                           "Attach"};
  QPointer<ChatsState> self(this);
  host_.chooseFiles(std::move(request), [self](std::vector<fs::path> files) {
    if (!self || files.empty()) return;
    self->context_.clearChatNotices();
    const auto target = self->host_.selectedID();
    if (!target) return;
    // A run still going is not stopped: it goes on beside this one, and stopAttaching reaches the newest.
    std::stop_source stop;
    self->attachRuns_.push_back(stop);
    self->attachTask_ = stop;
    self->runAttach(*target, std::move(files), stop);
  });
}

void ChatsState::stopAttaching() {
  if (attachTask_) attachTask_->request_stop();
}

QCoro::Task<> ChatsState::runAttach(Uuid target, std::vector<fs::path> files, std::stop_source stop) {
  QPointer<ChatsState> self(this);
  busy_.insert(target);
  // The reader's progress arrives on a worker thread; it is shown on the main thread while the run lasts.
  const auto running = std::make_shared<bool>(true);
  const DocumentReader::Progress progress = [self, running](const std::string& sentence) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, running, sentence] {
          if (self && *running) self->setAttachStatus(sentence);
        },
        Qt::QueuedConnection);
  };

  for (const fs::path& file : files) {
    if (stop.stop_requested()) break;
    const std::string fileName = file.filename().string();
    setAttachStatus("Reading " + fileName + "…");
    auto reading = onPool([file, progress, token = stop.get_token()] {
      return DocumentReader::readAllowingScans(file, DocumentReader::maxCharacters, progress, token);
    });
    auto read = co_await reading;
    if (!self) co_return;
    if (!read) {
      if (read.error().is<DocumentCancelled>()) break;
      context_.report(fileName + ": " + read.error().sentenceOr(DocumentError::unreadable().what()));
      continue;
    }

    if (listedChat(target) == nullptr) break;  // the chat was deleted: nothing to attach to
    Attachment attachment = std::move(read).value();
    std::error_code ignored;
    const fs::path location = fs::absolute(file, ignored);
    if (!location.empty()) attachment.bookmark = bytesOf(location.string());
    // A document read while a message is on its way joins its chat once that message has gone: it was not
    // part of what was sent, so it must not look as if it were.
    if (host_.sendUnderWay()) {
      heldAttachments_.emplace_back(target, std::move(attachment));
      continue;
    }
    addAttachment(target, std::move(attachment));
  }

  *running = false;
  if (!self) co_return;
  busy_.erase(busy_.find(target));
  letGo(target);
  std::erase(attachRuns_, stop);
  // A run going on beside this one keeps the progress line, and stopAttaching then reaches it.
  if (attachRuns_.empty()) setAttachStatus(std::nullopt);
  if (attachTask_ == stop) attachTask_ = attachRuns_.empty() ? std::nullopt : std::optional(attachRuns_.back());
}

QCoro::Task<> ChatsState::addAttachment(Uuid target, Attachment attachment) {
  QPointer<ChatsState> self(this);
  bool found = false;
  std::size_t held = 0;
  const std::size_t added = attachment.characterCount();
  // The frame outlives the change, which may wait for the chat to be read.
  auto changing = changeChat(target, [&](Conversation& chat) {
    found = true;
    for (const Attachment& kept : AttachmentContext::listOf(chat.attachments)) held += kept.characterCount();
    if (held + added > AttachmentContext::maxStoredCharacters) return false;
    if (!chat.attachments) chat.attachments.emplace();
    chat.attachments->push_back(attachment);
    return true;
  });
  const std::optional<Conversation> changed = co_await changing;
  if (!self || !found) co_return;
  if (!changed) {
    context_.report("“" + attachment.name + "” would take this conversation past the document limit. It holds " +
                       grouped(held) + " of " + grouped(AttachmentContext::maxStoredCharacters) +
                       " characters. Remove a document first, or start a new conversation.");
    co_return;
  }
  persist(*changed);
  if (attachment.wasTruncated) {
    context_.report("“" + attachment.name + "” is long, so Orvik kept only the first part (about " +
                        grouped(added) + " characters).", NoticeContext::info());
  } else if (host_.providerKind() == ProviderKind::ollama && added > kLocalModelCharacters) {
    context_.report("“" + attachment.name +
                        "” is longer than your local model can read at once. When you send a message, Orvik will "
                        "read it in parts and use a summary of it.", NoticeContext::info());
  }
}

void ChatsState::addHeldAttachments() {
  if (host_.sendUnderWay()) return;
  auto held = std::move(heldAttachments_);
  heldAttachments_.clear();
  for (auto& [target, attachment] : held) addAttachment(target, std::move(attachment));
}

void ChatsState::removeAttachment(const Uuid& id) {
  mutateSelected([&](Conversation& chat) {
    if (chat.attachments) std::erase_if(*chat.attachments, [&](const Attachment& a) { return a.id == id; });
  });
  if (const auto selected = selectedConversation()) persist(*selected);
}

void ChatsState::removeAttachment(const QString& id) {
  if (const auto parsed = Uuid::parse(id.toStdString())) {
    removeAttachment(*parsed);
  } else if (const auto selected = selectedConversation()) {
    persist(*selected);
  }
}

void ChatsState::openAttachmentPreview(const QString& id) {
  const auto parsed = Uuid::parse(id.toStdString());
  const auto selected = selectedConversation();
  if (!parsed || !selected) return;
  for (const Attachment& attachment : AttachmentContext::listOf(selected->attachments)) {
    if (attachment.id != *parsed) continue;
    setPreviewedAttachment(attachment);
    return;
  }
}

void ChatsState::setPreviewedAttachment(std::optional<Attachment> attachment) {
  if (attachment == previewedAttachment_) return;
  previewedAttachment_ = std::move(attachment);
  emit previewedAttachmentChanged();
}

}  // namespace orvik
