/*
 * Reads one text at a time aloud through libspeechd and reports its end on the main thread. speak
 * opens the connection if needed, cancels what was being read and keeps the new message's number
 * in awaited; stop sets awaited to -1. The library's end notice travels through onEnd and Qt's
 * event queue to ended, which calls onEnded only while the number still matches.
 */
#include "Voice/SpeechDispatcherSpeaker.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <cstdlib>
#include <libspeechd.h>

namespace orvik {

namespace {

class SpeechDispatcherSpeaker;

// The one speaker and the message it waits for; read from the library's notification thread.
std::atomic<SpeechDispatcherSpeaker*> current{nullptr};
std::atomic<long long> awaited{-1};

class SpeechDispatcherSpeaker final : public Speaker {
 public:
  SpeechDispatcherSpeaker() { current = this; }
  ~SpeechDispatcherSpeaker() override {
    // Cleared before the connection closes, so an end notice still in the event queue finds no
    // speaker.
    current = nullptr;
    if (connection_ != nullptr) spd_close(connection_);
  }

  bool speak(const std::string& text) override {
    if (!connect()) return false;
    spd_cancel(connection_);
    const int id = spd_say(connection_, SPD_MESSAGE, text.c_str());
    if (id < 0) return false;
    // In time even for a very short text: onEnd only queues its notice, which the main thread
    // handles after speak has returned.
    awaited = id;
    return true;
  }

  void stop() override {
    awaited = -1;
    if (connection_ != nullptr) spd_cancel(connection_);
  }

  void ended(long long id) {
    if (id != awaited.load()) return;
    awaited = -1;
    if (onEnded) onEnded();
  }

 private:
  bool connect() {
    if (connection_ != nullptr) return true;
    char* error = nullptr;
    connection_ = spd_open2("Orvik", "read-aloud", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    std::free(error);
    if (connection_ == nullptr) return false;
    connection_->callback_end = &onEnd;
    spd_set_notification_on(connection_, SPD_END);
    return true;
  }

  // On the library's thread: hands the end over to the main thread.
  static void onEnd(size_t messageID, size_t, SPDNotificationType) {
    const auto id = static_cast<long long>(messageID);
    QMetaObject::invokeMethod(QCoreApplication::instance(), [id] {
      if (SpeechDispatcherSpeaker* speaker = current.load()) speaker->ended(id);
    }, Qt::QueuedConnection);
  }

  SPDConnection* connection_ = nullptr;
};

}  // namespace

std::unique_ptr<Speaker> makeSpeechDispatcherSpeaker() { return std::make_unique<SpeechDispatcherSpeaker>(); }

}  // namespace orvik
