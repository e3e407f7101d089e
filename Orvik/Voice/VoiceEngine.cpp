#include "Voice/VoiceEngine.hpp"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <atomic>
#include <cstdio>

#include "Platform/Modules.hpp"

namespace orvik {

namespace {

std::atomic<bool> failed{false};

VoiceEngine* loadEngine() {
  const std::filesystem::path path =
      sundrelane::Modules::libraryPath(sundrelane::Modules::programFolder(), voiceEngineFileName);
  // Loaded for good: the engine's objects live as long as the program.
  const QString file = QFile::decodeName(path.c_str());
  QLibrary library(file);
  // No path when the program's folder is unknown: nothing is looked for elsewhere.
  const auto entry =
      path.empty() ? nullptr : reinterpret_cast<VoiceEngineEntry>(library.resolve(voiceEngineEntry));
  VoiceEngine* engine = entry != nullptr ? entry(voiceEngineVersion) : nullptr;
  if (engine == nullptr) {
    // QLibrary names the last of the file names it tried, which for a missing file is none of ours.
    const QString why = !QFileInfo::exists(file) ? QStringLiteral("no such file")
                        : entry == nullptr       ? library.errorString()
                                                 : QStringLiteral("built for another version");
    std::fprintf(stderr, "Orvik cannot load its voice library %s: %s\n", path.c_str(), qPrintable(why));
    failed = true;
  }
  return engine;
}

}  // namespace

VoiceEngine* voiceEngine() {
  static VoiceEngine* const loaded = loadEngine();
  return loaded;
}

bool voiceEngineFailed() noexcept { return failed; }

}  // namespace orvik
