/*
 * Records from the system's default input through Qt Multimedia. Opening starts a QAudioSource
 * that hands back a device to read from; each readyRead drains it, regroups the bytes into 16-bit
 * samples and passes them to the caller. A stop with an error goes to the other callback, while
 * close() silences the source before stopping it. The free functions tell whether an input exists
 * and when the list of inputs changes.
 */
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <cstring>
#include <utility>

#include "Voice/AudioSource.hpp"
#include "Voice/Engine/VoiceEngineParts.hpp"

namespace orvik::engine {

namespace {

class Microphone final : public MicrophoneInput {
 public:
  // Closing here stops the source while pending_, which its handler fills, still exists.
  ~Microphone() override { close(); }

  Opened open(OnSamples onSamples, std::function<void()> onStopped) override {
    close();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) return Opened::noDevice;
    QAudioFormat format;
    format.setSampleRate(AudioSource::sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) return Opened::unsupportedFormat;
    source_ = std::make_unique<QAudioSource>(device, format);
    QIODevice* input = source_->start();
    if (input == nullptr || source_->error() != QAudio::NoError) {
      source_.reset();
      return Opened::failed;
    }
    QObject::connect(input, &QIODevice::readyRead, source_.get(), [this, input, onSamples = std::move(onSamples)] {
      pending_.append(input->readAll());
      // Two bytes make a sample: with 641 bytes pending, 320 samples go out, 640 bytes are removed
      // and one stays.
      const qsizetype whole = pending_.size() / 2;
      if (whole == 0) return;
      std::vector<std::int16_t> samples(static_cast<std::size_t>(whole));
      std::memcpy(samples.data(), pending_.constData(), static_cast<std::size_t>(whole) * 2);
      // An odd byte waits for the other half of its sample.
      pending_.remove(0, whole * 2);
      onSamples(std::move(samples));
    });
    QObject::connect(source_.get(), &QAudioSource::stateChanged, source_.get(),
                     [this, onStopped = std::move(onStopped)](QAudio::State state) {
                       // Only a stop with an error is passed on; going active or idle, or stopping
                       // without one, is not.
                       if (state != QAudio::StoppedState || !source_ || source_->error() == QAudio::NoError) return;
                       onStopped();
                     });
    return Opened::yes;
  }

  void close() override {
    if (!source_) return;
    // Stopping reports a state change; the microphone is already closed for whoever hears it.
    std::unique_ptr<QAudioSource> source = std::move(source_);
    source->disconnect();
    source->stop();
    // A leftover half sample would shift every sample of the next recording by one byte.
    pending_.clear();
  }

 private:
  std::unique_ptr<QAudioSource> source_;
  QByteArray pending_;
};

}  // namespace

std::unique_ptr<MicrophoneInput> makeMicrophone() { return std::make_unique<Microphone>(); }

bool hasAudioInput() { return !QMediaDevices::audioInputs().isEmpty(); }

// The returned object is both sender and context of the connection, so the notices last as long as
// the caller keeps it.
std::unique_ptr<QObject> watchAudioInputs(std::function<void()> changed) {
  auto devices = std::make_unique<QMediaDevices>();
  QObject::connect(devices.get(), &QMediaDevices::audioInputsChanged, devices.get(), std::move(changed));
  return devices;
}

}  // namespace orvik::engine
