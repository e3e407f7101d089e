#include "Voice/VoiceEngine.hpp"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <atomic>
#include <cstdio>

#include "Platform/Modules.hpp"

namespace orvik {

namespace {

std::atomic<bool> engineFailed{false};

// The side that library `fileName` hands out from its function `entryName`, the library loaded for good
// (its objects live as long as the program); nothing when it cannot be loaded, which is said on standard
// error.
template <class Side>
Side* load(const char* fileName, const char* entryName) {
  const std::filesystem::path path = sundrelane::Modules::libraryPath(sundrelane::Modules::programFolder(), fileName);
  const QString file = QFile::decodeName(path.c_str());
  QLibrary library(file);
  // No path when the program's folder is unknown: nothing is looked for elsewhere.
  const auto entry = path.empty() ? nullptr : reinterpret_cast<Side* (*)(int)>(library.resolve(entryName));
  Side* side = entry != nullptr ? entry(voiceEngineVersion) : nullptr;
  if (side == nullptr) {
    // QLibrary names the last of the file names it tried, which for a missing file is none of ours.
    const QString why = !QFileInfo::exists(file) ? QStringLiteral("no such file")
                        : entry == nullptr       ? library.errorString()
                                                 : QStringLiteral("built for another version");
    std::fprintf(stderr, "Orvik cannot load its voice library %s: %s\n", path.c_str(), qPrintable(why));
  }
  return side;
}

}  // namespace

VoiceEngine* voiceEngine() {
  static VoiceEngine* const loaded = [] {
    VoiceEngine* engine = load<VoiceEngine>(voiceEngineFileName, voiceEngineEntry);
    engineFailed = engine == nullptr;
    return engine;
  }();
  return loaded;
}

bool voiceEngineFailed() noexcept { return engineFailed; }

SpeechDecoders* speechDecoders() {
  static SpeechDecoders* const loaded = load<SpeechDecoders>(speechDecodersFileName, speechDecodersEntry);
  return loaded;
}

}  // namespace orvik
