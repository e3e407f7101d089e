#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <cstring>
#include <utility>

#include "Voice/AudioSource.hpp"
#include "Voice/DictationError.hpp"

namespace orvik {

namespace {

using sundrelane::DictationError;

class Microphone final : public AudioSource {
 public:
  ~Microphone() override { close(); }

  void open(OnSamples onSamples, OnFailure onFailure) override {
    close();
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) throw DictationError(DictationError::Case::noMicrophone);
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
      throw DictationError(DictationError::Case::failed,
                           "the microphone can't record sound the way speech recognition needs it (16 kHz, mono).");
    source_ = std::make_unique<QAudioSource>(device, format);
    QIODevice* input = source_->start();
    if (input == nullptr || source_->error() != QAudio::NoError) {
      source_.reset();
      throw DictationError(DictationError::Case::failed, "the microphone could not be opened.");
    }
    QObject::connect(input, &QIODevice::readyRead, source_.get(), [this, input, onSamples = std::move(onSamples)] {
      pending_.append(input->readAll());
      const qsizetype whole = pending_.size() / 2;
      if (whole == 0) return;
      std::vector<std::int16_t> samples(static_cast<std::size_t>(whole));
      std::memcpy(samples.data(), pending_.constData(), static_cast<std::size_t>(whole) * 2);
      // An odd byte waits for the other half of its sample.
      pending_.remove(0, whole * 2);
      onSamples(std::move(samples));
    });
    QObject::connect(source_.get(), &QAudioSource::stateChanged, source_.get(),
                     [this, onFailure = std::move(onFailure)](QAudio::State state) {
                       if (state != QAudio::StoppedState || !source_ || source_->error() == QAudio::NoError) return;
                       onFailure("the microphone stopped sending sound.");
                     });
  }

  void close() override {
    if (!source_) return;
    // Stopping reports a state change; the microphone is already closed for whoever hears it.
    std::unique_ptr<QAudioSource> source = std::move(source_);
    source->disconnect();
    source->stop();
    pending_.clear();
  }

 private:
  std::unique_ptr<QAudioSource> source_;
  QByteArray pending_;
};

}  // namespace

std::unique_ptr<AudioSource> makeMicrophone() { return std::make_unique<Microphone>(); }

}  // namespace orvik
