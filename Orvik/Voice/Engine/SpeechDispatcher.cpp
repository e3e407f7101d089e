#include <QCoreApplication>
#include <QMetaObject>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <libspeechd.h>

#include "Voice/Engine/VoiceEngineParts.hpp"

namespace orvik::engine {

namespace {

using ID = Synthesiser::ID;
using PlainName = std::function<bool(const std::string&)>;

class SpeechDispatcherSynthesiser;
// How the other threads reach the synthesiser: on the main thread, and only while it lives.
using Owner = std::weak_ptr<SpeechDispatcherSynthesiser*>;

// Runs `call` with the synthesiser on the main thread, unless it is gone by then.
template <typename Call>
void onMain(const Owner& owner, Call call) {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [owner, call = std::move(call)]() mutable {
      if (const auto alive = owner.lock()) call(**alive);
    }, Qt::QueuedConnection);
}

void tellEnded(const Owner& owner, ID id) {
  onMain(owner, [id](auto& synthesiser) {
    if (synthesiser.ended) synthesiser.ended(id);
  });
}

// Opens a connection, starting the service when it is installed but not running. That start can take
// seconds, and as long as any program the app starts meanwhile runs (the start's pipe is inherited): never
// on the main thread.
SPDConnection* open(const char* name, SPDConnectionMode mode) {
  char* error = nullptr;
  SPDConnection* connection = spd_open2("Orvik", name, nullptr, mode, nullptr, 1, &error);
  std::free(error);
  return connection;
}

// The voice lists' connections, which the synthesiser's end cuts short: a read waiting on one of them ends
// at once, so that the end need not wait out a list many seconds long.
class Cuts {
 public:
  // Watches `connection` until unwatch(); false once the cut came, when the connection is not to be used.
  bool watch(const SPDConnection& connection) {
    std::lock_guard lock(mutex_);
    if (cut_) return false;
    // A descriptor of our own for the connection's socket: the library closes its own when the service goes,
    // after which that number may name another file.
    sockets_.emplace(&connection, ::fcntl(connection.socket, F_DUPFD_CLOEXEC, 0));
    return true;
  }

  void unwatch(const SPDConnection& connection) {
    std::lock_guard lock(mutex_);
    if (const auto found = sockets_.find(&connection); found != sockets_.end()) {
      if (found->second >= 0) ::close(found->second);
      sockets_.erase(found);
    }
  }

  // Only reading is cut: the service gets no broken pipe.
  void cut() {
    std::lock_guard lock(mutex_);
    cut_ = true;
    for (const auto& [connection, socket] : sockets_)
      if (socket >= 0) ::shutdown(socket, SHUT_RD);
  }

 private:
  std::mutex mutex_;
  std::map<const SPDConnection*, int> sockets_;
  bool cut_ = false;
};

// What the thread that owns the read-aloud connection runs: opens it, says, cancels, in the order the main
// thread asked.
class Reader {
 public:
  struct Job {
    enum class Kind { say, cancel, connect } kind;
    ID id = 0;
    Utterance utterance;
  };

  Reader(PlainName plainName, Owner owner) : plainName_(std::move(plainName)), owner_(std::move(owner)) {}

  // Until stop(), then the job in hand is finished and the connection closed.
  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) break;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      switch (job.kind) {
        case Job::Kind::say: say(job.id, job.utterance); break;
        case Job::Kind::cancel:
          if (connection_ != nullptr) spd_cancel(connection_);
          break;
        case Job::Kind::connect: connect(); break;
      }
    }
    disconnect();
  }

  void post(Job job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

  // Drops the utterances not yet handed to the service and cancels the rest; gives those dropped.
  std::vector<ID> cancel() {
    std::vector<ID> dropped;
    {
      std::lock_guard lock(mutex_);
      std::erase_if(jobs_, [&dropped](const Job& job) {
        if (job.kind != Job::Kind::say) return false;
        dropped.push_back(job.id);
        return true;
      });
      jobs_.push_back({Job::Kind::cancel, 0, {}});
    }
    wake_.notify_one();
    return dropped;
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
  }

  // Whether the last attempt to reach the service failed.
  std::atomic<bool> unreachable{false};

 private:
  void say(ID id, const Utterance& utterance) {
    // A service that went away (restarted, say) gets one new connection.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!connect()) break;
      // Voice and rate are the connection's: set only when they change, as each costs a round trip.
      // A name that is not plain text reads in the service's own voice.
      if (utterance.voice && utterance.voice != voice_ && !utterance.voice->empty() &&
          plainName_(*utterance.voice) && spd_set_synthesis_voice(connection_, utterance.voice->c_str()) == 0)
        voice_ = utterance.voice;
      if (utterance.rate != rate_ && spd_set_voice_rate(connection_, utterance.rate) == 0) rate_ = utterance.rate;
      if (const int message = spd_say(connection_, SPD_MESSAGE, utterance.text.c_str()); message >= 0) {
        said(message, id);
        return;
      }
      disconnect();
    }
    // Not read: it ends at once, and an unreachable service is told, as say() could not know it.
    if (unreachable)
      onMain(owner_, [](auto& synthesiser) {
        if (synthesiser.unreachable) synthesiser.unreachable();
      });
    tellEnded(owner_, id);
  }

  bool connect() {
    if (connection_ != nullptr) return true;
    connection_ = open("read-aloud", SPD_MODE_THREADED);
    unreachable = connection_ == nullptr;
    if (connection_ == nullptr) return false;
    connection_->callback_end = &onEnd;
    connection_->callback_cancel = &onEnd;
    {
      std::lock_guard lock(listenerMutex);
      listener = this;
    }
    spd_set_notification_on(connection_, SPD_END);
    spd_set_notification_on(connection_, SPD_CANCEL);
    onMain(owner_, [](auto& synthesiser) { synthesiser.connected(); });
    return true;
  }

  // A new connection starts from the service's own voice and rate. What the closed connection was still
  // reading gets no notice any more (a service that went away sends none): it ends now, before anything said
  // on the next connection, else the speaker would wait for it for ever.
  void disconnect() {
    if (connection_ == nullptr) return;
    {
      // Before closing: the close waits for the library's thread, which may be waiting for this lock.
      std::lock_guard lock(listenerMutex);
      if (listener == this) listener = nullptr;
    }
    spd_close(connection_);
    connection_ = nullptr;
    voice_.reset();
    rate_ = 0;
    std::map<int, ID> unended;
    {
      std::lock_guard lock(messagesMutex_);
      unended.swap(messages_);
      endedEarly_.clear();
    }
    for (const auto& [message, id] : unended) tellEnded(owner_, id);
  }

  // The service's message `message` is the utterance `id`. Its end may have come already.
  void said(int message, ID id) {
    {
      std::lock_guard lock(messagesMutex_);
      if (endedEarly_.erase(message) == 0) {
        messages_.emplace(message, id);
        return;
      }
    }
    tellEnded(owner_, id);
  }

  // On the library's thread.
  static void onEnd(size_t messageID, size_t, SPDNotificationType) {
    std::lock_guard lock(listenerMutex);
    if (listener == nullptr) return;
    const int message = static_cast<int>(messageID);
    std::optional<ID> id;
    {
      std::lock_guard messagesLock(listener->messagesMutex_);
      if (const auto found = listener->messages_.find(message); found != listener->messages_.end()) {
        id = found->second;
        listener->messages_.erase(found);
      } else {
        listener->endedEarly_.insert(message);
      }
    }
    if (id) tellEnded(listener->owner_, *id);
  }

  // The reader whose connection's notices arrive (the library's notices carry no context).
  static inline std::mutex listenerMutex;
  static inline Reader* listener = nullptr;

  const PlainName plainName_;
  const Owner owner_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;

  // The reader's thread only.
  SPDConnection* connection_ = nullptr;
  std::optional<std::string> voice_;
  int rate_ = 0;

  // The service's messages said and not ended yet, and ends that came before their say returned.
  std::mutex messagesMutex_;
  std::map<int, ID> messages_;
  std::set<int> endedEarly_;
};

class SpeechDispatcherSynthesiser final : public Synthesiser {
 public:
  explicit SpeechDispatcherSynthesiser(PlainName plainName) : plainName_(std::move(plainName)) {}
  // The reader's thread ends first, once its job in hand is done: no reader outlives its synthesiser, to
  // connect after a newer one did and take the library's notices from it, or to post to an application
  // that is going at exit. Its job is a moment's work on a service that answers. The voice lists on their
  // way are cut short and end too. A thread still held by a service that does not answer (its start waiting
  // for another program to end, say) is left to end by itself after a bound, so that quitting never hangs.
  ~SpeechDispatcherSynthesiser() override {
    reader_->stop();
    cuts_->cut();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    finish(readerThread_, until);
    for (Worker& list : listThreads_) finish(list, until);
  }

  std::optional<ID> say(const Utterance& utterance) override {
    // A service found unreachable is told at once, and looked for again for the next time.
    if (reader_->unreachable.exchange(false)) {
      reader_->post({Reader::Job::Kind::connect, 0, {}});
      return std::nullopt;
    }
    const ID id = ++lastID_;
    reader_->post({Reader::Job::Kind::say, id, utterance});
    return id;
  }

  void cancel() override {
    for (const ID id : reader_->cancel()) tellEnded(self_, id);
  }

  const std::vector<SystemVoice>& voices() override {
    // Asked before anything was read (the settings opened first): the list is sent for now.
    if (listing_ == Listing::never) listVoices();
    return voices_;
  }

  void askForVoicesAgain() override {
    if (listing_ == Listing::failed || (listing_ == Listing::asking && !awaiting())) listVoices();
  }

  // A new read-aloud connection: the list is sent for again, as the service may have changed.
  void connected() {
    if (!awaiting()) listVoices();
  }

 private:
  // Fetches the voice list off the main thread, on a connection of its own: every language in each of its
  // variants takes the service a second or more to send. Until it is in, voices() is empty; voicesChanged
  // tells its arrival.
  void listVoices() {
    listing_ = Listing::asking;
    asked_ = std::chrono::steady_clock::now();
    // The lists that ended are joined now; the others when the synthesiser goes.
    std::erase_if(listThreads_, [](Worker& list) {
      if (!*list.ended) return false;
      list.thread.join();
      return true;
    });
    Worker list;
    const auto work = [plainName = plainName_, owner = Owner(self_), request = ++requests_, cuts = cuts_,
                       ended = list.ended] {
      std::vector<SystemVoice> voices;
      bool listed = false;
      if (SPDConnection* connection = open("voices", SPD_MODE_SINGLE)) {
        SPDVoice** list = cuts->watch(*connection) ? spd_list_synthesis_voices(connection) : nullptr;
        cuts->unwatch(*connection);
        if (list != nullptr) {
          listed = true;
          const auto text = [](const char* value) { return std::string(value ? value : ""); };
          for (SPDVoice** voice = list; *voice != nullptr; ++voice) {
            SystemVoice found{text((*voice)->name), text((*voice)->language), text((*voice)->variant)};
            // The service's words are shown and handed back to it: a voice named otherwise is left out.
            if (!found.name.empty() && plainName(found.name) && plainName(found.language) && plainName(found.variant))
              voices.push_back(std::move(found));
          }
          free_spd_voices(list);
        }
        spd_close(connection);
      }
      onMain(owner, [voices = std::move(voices), listed, request](auto& synthesiser) mutable {
        synthesiser.listedVoices(request, listed, std::move(voices));
      });
      *ended = true;
    };
    list.thread = std::thread(work);
    listThreads_.push_back(std::move(list));
  }

  // An answer that comes late is still taken, unless a newer one came first.
  void listedVoices(std::uint64_t request, bool listed, std::vector<SystemVoice> voices) {
    if (request <= answered_) return;
    answered_ = request;
    if (request == requests_) listing_ = listed ? Listing::listed : Listing::failed;
    else if (listed) listing_ = Listing::listed;
    else return;  // a newer request may still succeed
    if (voices_ == voices) return;
    voices_ = std::move(voices);
    if (voicesChanged) voicesChanged();
  }

  // Whether a request for the list is out and may still answer. One held up past the bound (the service's
  // start waiting for another program to end, say) no longer stops asking anew.
  bool awaiting() const {
    static constexpr auto bound = std::chrono::minutes(1);
    return listing_ == Listing::asking && std::chrono::steady_clock::now() - asked_ < bound;
  }

  const PlainName plainName_;
  const std::shared_ptr<SpeechDispatcherSynthesiser*> self_ = std::make_shared<SpeechDispatcherSynthesiser*>(this);
  // A thread of the synthesiser's, and whether it has ended. What a thread uses it shares, so that one left
  // to end by itself never reaches a synthesiser that is gone.
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
  };
  static void finish(Worker& worker, std::chrono::steady_clock::time_point until) {
    while (!*worker.ended && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (*worker.ended) worker.thread.join();
    else worker.thread.detach();
  }
  const std::shared_ptr<Reader> reader_ = std::make_shared<Reader>(plainName_, self_);
  Worker readerThread_ = [this] {
    Worker worker;
    worker.thread = std::thread([reader = reader_, ended = worker.ended] {
      reader->run();
      *ended = true;
    });
    return worker;
  }();
  const std::shared_ptr<Cuts> cuts_ = std::make_shared<Cuts>();
  // The threads of the voice lists sent for.
  std::vector<Worker> listThreads_;
  ID lastID_ = 0;
  std::vector<SystemVoice> voices_;
  // Whether the list was sent for, is on its way, came, or could not be had (then it is sent for again
  // when the settings show it, or with a new connection).
  enum class Listing { never, asking, listed, failed };
  Listing listing_ = Listing::never;
  std::chrono::steady_clock::time_point asked_;
  // The requests for the list sent, and the newest of them answered.
  std::uint64_t requests_ = 0;
  std::uint64_t answered_ = 0;
};

}  // namespace

std::unique_ptr<Synthesiser> makeSynthesiser(std::function<bool(const std::string&)> plainName) {
  return std::make_unique<SpeechDispatcherSynthesiser>(std::move(plainName));
}

}  // namespace orvik::engine
