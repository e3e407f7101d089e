// Locked and hidden chats in the app model: the sidebar's and search's lists over 5,000 chats of which 200
// are locked, worked out after an input changed and read again unchanged; and revealing hidden chats with
// the real key-derivation counts, per hidden chat (run it under `taskset -c 2-3` for two cores: the
// derivations share the cores the process may use).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>

#include <memory>
#include <string>

#include "App/App.hpp"
#include "AppModel/AppModel.hpp"
#include "Records/ChatLock.hpp"
#include "Records/SecretBox.hpp"
#include "support/TempDir.hpp"

using namespace orvik;
using namespace sundrelane;

namespace {

constexpr int kChats = 5000;
constexpr int kLocked = 200;  // of them: half sealed (a quarter of those hidden), half open with their lock
constexpr int kHidden = 4;    // hidden chats a reveal tries

Conversation chatNumber(int n) {
  Conversation c = Conversation::started(false, false);
  c.title = "Conversation about topic " + std::to_string(n);
  for (int m = 0; m < 10; ++m)
    c.messages.push_back(ChatMessage{m % 2 == 0 ? Role::user : Role::assistant,
                                     "A message of a few words about topic " + std::to_string(n), {}, {}});
  return c;
}

struct Lists {
  test::TempDir dir;
  std::unique_ptr<AppModel> model = std::make_unique<AppModel>(std::make_shared<SettingsStore>(dir / "settings.json"));
  App app{*model};
  std::vector<Uuid> ids;

  Lists() {
    types::ConversationList open;
    types::LockedHeaderMap headers;
    types::LockRecordMap records;
    types::UuidSet hidden;
    for (int n = 0; n < kChats; ++n) {
      const Conversation chat = chatNumber(n);
      ids.push_back(chat.id);
      if (n % (kChats / kLocked) != 0) {
        open.push_back(chat);
        continue;
      }
      records[chat.id] = LockRecord{};
      if ((n / (kChats / kLocked)) % 2 == 0) {
        open.push_back(chat);  // unlocked now
        continue;
      }
      const bool isHidden = (n / (kChats / kLocked)) % 8 == 1;
      headers[chat.id] = LockedChatHeader{chat.id, Date{std::chrono::seconds{1772357400 + n}}, isHidden};
      if (isHidden) hidden.insert(chat.id);
    }
    model->chats().setConversations(std::move(open));
    app.locks().setLockedHeaders(std::move(headers));
    app.locks().setLockRecords(std::move(records));
    app.locks().setHiddenIDs(std::move(hidden));
  }

  void readAll() const {
    benchmark::DoNotOptimize(model->chats().visibleConversations());
    benchmark::DoNotOptimize(model->chats().visibleLockedHeaders());
    benchmark::DoNotOptimize(model->chats().searchableConversations());
  }
};

// A selection change (the most frequent input) and the three lists read once after it, as the sidebar and
// the related chats do.
void BM_ListsAfterASelectionChange(benchmark::State& state) {
  Lists lists;
  std::size_t i = 0;
  for (auto _ : state) {
    lists.model->setSelectedID(lists.ids[(i++ * 7919) % lists.ids.size()]);
    lists.readAll();
  }
}
BENCHMARK(BM_ListsAfterASelectionChange)->Unit(benchmark::kMicrosecond);

// The three lists read again with nothing changed, as a redraw does.
void BM_ListsReadAgain(benchmark::State& state) {
  Lists lists;
  lists.readAll();
  for (auto _ : state) lists.readAll();
}
BENCHMARK(BM_ListsReadAgain)->Unit(benchmark::kMicrosecond);

// kHidden sealed hidden chats locked with the real counts, all opened by one reveal; the time is counted per
// hidden chat.
struct HiddenChats {
  test::TempDir dir;
  std::shared_ptr<TranscriptStore> store =
      std::make_shared<TranscriptStore>(dir / "Transcripts", SecretBox(SecretBox::generateKey()));
  types::LockedHeaderMap headers;
  types::UuidSet hidden;

  HiddenChats() {
    for (int n = 0; n < kHidden; ++n) {
      const Conversation chat = chatNumber(n);
      const ChatLock::Created created =
          ChatLock::create("correct horse", ChatLock::passwordIterations, ChatLock::recoveryIterations);
      store->saveLocked(chat, created.record, created.chatKey, true);
      headers[chat.id] = LockedChatHeader{chat.id, currentDate(), true};
      hidden.insert(chat.id);
    }
  }

  // A model holding the sealed chats, and its App, where the locks live; the App goes first.
  struct Sealed {
    std::unique_ptr<AppModel> model;
    std::unique_ptr<App> app;
  };
  Sealed sealedModel() const {
    Sealed sealed;
    sealed.model = std::make_unique<AppModel>(std::make_shared<SettingsStore>(dir / "settings.json"));
    sealed.model->setStore(store);
    sealed.app = std::make_unique<App>(*sealed.model);
    sealed.app->locks().setLockedHeaders(headers);
    sealed.app->locks().setHiddenIDs(hidden);
    return sealed;
  }
};

void BM_RevealHiddenPerChat(benchmark::State& state) {
  static HiddenChats chats;
  for (auto _ : state) {
    state.PauseTiming();
    auto sealed = chats.sealedModel();
    state.ResumeTiming();
    if (!QCoro::waitFor(sealed.app->locks().revealHidden("correct horse"))) std::abort();
    state.PauseTiming();
    sealed.app.reset();
    sealed.model.reset();
    state.ResumeTiming();
  }
  // Hidden chats tried per second of wall time: the derivations run off the calling thread.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kHidden);
}
BENCHMARK(BM_RevealHiddenPerChat)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
