#pragma once

#include <QObject>

#include <QCoroTask>

#include <memory>
#include <string>
#include <vector>

#include "App/Startup.hpp"
#include "Calendar/EventStore.hpp"
#include "Calendar/TodoStore.hpp"
#include "Feeds/FeedStore.hpp"
#include "Friends/FriendsStore.hpp"
#include "Guard/HideListStore.hpp"
#include "Guard/SendLedger.hpp"
#include "Mail/MailStore.hpp"
#include "Notes/NoteStore.hpp"
#include "Records/KeychainStore.hpp"
#include "Records/TranscriptStore.hpp"

namespace orvik {

class App;

// The start-up steps that follow the model's own (its settings, the network gate, the launch place and the
// seeded shortcut, all done by its constructor): reads the machine profile, registers the two hot keys,
// reopens the Library sections, opens the secure stores (StoreOpening), then asks the local model server
// for its models. The sections, stores and models open and load in the background. Reports nothing; each
// step tells the user of its own failures. Main thread; once per run.
void startApp(App& app, StartupServices services);

// The App's opening of the sealed stores at start, which hands each feature state its store and what it
// holds. Main thread only.
class StoreOpening final : public QObject {
 public:
  explicit StoreOpening(App& app);

  // Every sealed store, made with copies of one secret box, in the order they are made.
  struct OpenedStores {
    std::shared_ptr<sundrelane::TranscriptStore> conversations;
    std::shared_ptr<sundrelane::HideListStore> hideList;
    std::shared_ptr<sundrelane::TodoStore> todos;
    std::shared_ptr<sundrelane::EventStore> calendar;
    std::shared_ptr<sundrelane::FeedStore> feeds;
    std::shared_ptr<sundrelane::NoteStore> notes;
    std::shared_ptr<sundrelane::FriendsStore> friends;
    std::shared_ptr<sundrelane::MailStore> mail;
    std::shared_ptr<sundrelane::SendLedger> ledger;
  };

  // Opens the sealed stores in the background: the data folder, then the master key from `keychain` (a
  // new key only when the keychain answers that it holds none), then the conversation store in the folder
  // "Transcripts" and the other stores beside it, all with the same secret box; then hands them out
  // (storesOpened). When the folder, the key or the conversation store fails, no store is set, a new
  // unsaved conversation is selected and an error notice says that conversations won't be saved. The
  // model's keychain becomes `keychain`. Called once, at start.
  void openStore(sundrelane::KeychainStore keychain, DataFolderSource dataFolder);

  // Hands each feature its store opened, then loads each store into its feature and chooses the
  // conversation shown at launch. A store whose file cannot be read says so in its own line.
  void storesOpened(OpenedStores stores);

  // True while start-up work runs in the background: the stores being opened and the loading tasks that
  // have not set their results yet (the Library counts its own: LibraryState::isRestoring).
  bool isStarting() const noexcept { return work_ > 0; }

 private:
  // The data folder, the master key and the conversation store, in that order, then the other stores.
  static OpenedStores openStores(sundrelane::KeychainStore keychain, DataFolderSource dataFolder);
  void storageFailed(const std::string& sentence);
  // Runs `load` on the thread pool (onPool), then, on the main thread and only while this and the model
  // exist, `apply` with its value, or `failed` with its error when it threw. Counted by isStarting().
  template <class Load, class Apply, class Failed>
  QCoro::Task<> runStartupTask(Load load, Apply apply, Failed failed);
  // The stored chats as start-up reads them: listed from their summaries, the newest open one read whole.
  struct StoredChats {
    std::vector<sundrelane::StoredChatSummary> listed;
    std::optional<sundrelane::Conversation> newest;

    static StoredChats read(sundrelane::TranscriptStore& store);
  };
  void showStoredChats(StoredChats stored);

  App& app_;
  int work_ = 0;  // start-up steps and loading tasks still running in the background
};

}  // namespace orvik
