#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <libspeechd.h>

#include "Voice/Engine/VoiceEngineParts.hpp"

namespace orvik::engine {

namespace {

class SpeechDispatcherSynthesiser;

// The one synthesiser; read from the library's notification thread.
std::atomic<SpeechDispatcherSynthesiser*> current{nullptr};

class SpeechDispatcherSynthesiser final : public Synthesiser {
 public:
  explicit SpeechDispatcherSynthesiser(std::function<bool(const std::string&)> plainName)
      : plainName_(std::move(plainName)) {
    current = this;
  }
  ~SpeechDispatcherSynthesiser() override {
    current = nullptr;
    disconnect();
  }

  std::optional<ID> say(const Utterance& utterance) override {
    // A service that went away (restarted, say) gets one new connection.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!connect()) return std::nullopt;
      // Voice and rate are the connection's: set only when they change, as each costs a round trip.
      // A name that is not plain text reads in the service's own voice.
      if (utterance.voice && utterance.voice != voice_ && !utterance.voice->empty() &&
          plainName_(*utterance.voice) &&
          spd_set_synthesis_voice(connection_, utterance.voice->c_str()) == 0)
        voice_ = utterance.voice;
      if (utterance.rate != rate_ && spd_set_voice_rate(connection_, utterance.rate) == 0) rate_ = utterance.rate;
      const int id = spd_say(connection_, SPD_MESSAGE, utterance.text.c_str());
      if (id >= 0) return static_cast<ID>(id);
      disconnect();
    }
    return std::nullopt;
  }

  void cancel() override {
    if (connection_ != nullptr) spd_cancel(connection_);
  }

  const std::vector<SystemVoice>& voices() override {
    // Asked before anything was read (the settings opened first): the list is sent for now.
    if (listing_ == Listing::never) listVoices();
    return voices_;
  }

  void askForVoicesAgain() override {
    if (listing_ == Listing::failed) listVoices();
  }

 private:
  bool connect() {
    if (connection_ != nullptr) return true;
    char* error = nullptr;
    connection_ = spd_open2("Orvik", "read-aloud", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    std::free(error);
    if (connection_ == nullptr) return false;
    connection_->callback_end = &onEnd;
    connection_->callback_cancel = &onEnd;
    spd_set_notification_on(connection_, SPD_END);
    spd_set_notification_on(connection_, SPD_CANCEL);
    if (listing_ != Listing::asking) listVoices();
    return true;
  }

  // A new connection starts from the service's own voice and rate.
  void disconnect() {
    if (connection_ == nullptr) return;
    spd_close(connection_);
    connection_ = nullptr;
    voice_.reset();
    rate_ = 0;
  }

  // Fetches the voice list off the main thread, on a connection of its own: every language in each of its
  // variants takes the service a second or more to send. Until it is in, voices() is empty; voicesChanged
  // tells its arrival.
  void listVoices() {
    listing_ = Listing::asking;
    std::thread([plainName = plainName_] {
      std::vector<SystemVoice> voices;
      bool listed = false;
      char* error = nullptr;
      if (SPDConnection* connection = spd_open2("Orvik", "voices", nullptr, SPD_MODE_SINGLE, nullptr, 1, &error)) {
        if (SPDVoice** list = spd_list_synthesis_voices(connection)) {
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
      std::free(error);
      if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [voices = std::move(voices), listed]() mutable {
          SpeechDispatcherSynthesiser* synthesiser = current.load();
          if (synthesiser == nullptr) return;
          synthesiser->listing_ = listed ? Listing::listed : Listing::failed;
          if (synthesiser->voices_ == voices) return;
          synthesiser->voices_ = std::move(voices);
          if (synthesiser->voicesChanged) synthesiser->voicesChanged();
        }, Qt::QueuedConnection);
    }).detach();
  }

  // On the library's thread: hands the end over to the main thread.
  static void onEnd(size_t messageID, size_t, SPDNotificationType) {
    const auto id = static_cast<ID>(messageID);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [id] {
      if (SpeechDispatcherSynthesiser* synthesiser = current.load(); synthesiser && synthesiser->ended)
        synthesiser->ended(id);
    }, Qt::QueuedConnection);
  }

  const std::function<bool(const std::string&)> plainName_;
  SPDConnection* connection_ = nullptr;
  std::optional<std::string> voice_;
  int rate_ = 0;
  std::vector<SystemVoice> voices_;
  // Whether the list was sent for, is on its way, came, or could not be had (then it is sent for again
  // when the settings show it, or with a new connection).
  enum class Listing { never, asking, listed, failed };
  Listing listing_ = Listing::never;
};

}  // namespace

std::unique_ptr<Synthesiser> makeSynthesiser(std::function<bool(const std::string&)> plainName) {
  return std::make_unique<SpeechDispatcherSynthesiser>(std::move(plainName));
}

}  // namespace orvik::engine
