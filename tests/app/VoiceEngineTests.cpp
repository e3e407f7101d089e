#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Modules.hpp"
#include "Voice/VoiceEngine.hpp"

namespace voice_engine_tests {

using namespace orvik;
namespace Modules = sundrelane::Modules;

// Whether this process has a file whose name holds `name` mapped.
bool mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(name) != std::string::npos) return true;
  return false;
}

// The voice's libraries are opened by their full paths, beside the build tree's programs while they run from
// there, else where they are installed; the tests' program finds and loads the ones built with it.
TEST(VoiceEngineLibrary, IsFoundInTheProgramsOwnFoldersAndLoads) {
  for (const std::string fileName : {voiceEngineFileName, speechDecodersFileName}) {
    const std::filesystem::path fromBuildTree = Modules::libraryPath(Modules::programFolder(), fileName);
    const std::string installed = Modules::libraryPath("/opt/orvik/bin", fileName).string();
    EXPECT_TRUE(fromBuildTree.string().ends_with("/lib/orvik/" + fileName)) << fromBuildTree;
    EXPECT_TRUE(installed.starts_with("/opt/orvik/")) << installed;
    EXPECT_TRUE(installed.ends_with("/orvik/" + fileName)) << installed;
  }
  EXPECT_NE(voiceEngine(), nullptr);
  EXPECT_FALSE(voiceEngineFailed());
  EXPECT_NE(speechDecoders(), nullptr);
}

// Asking whether there is a microphone (the setup checklist on a first run) loads the audio library only:
// the recogniser, with the numeric libraries it needs, waits for the first recognition.
TEST(VoiceEngineLibrary, TheAudioLibraryMapsNoRecogniser) {
  if (mapped("libpocketsphinx")) GTEST_SKIP() << "an earlier test of this process started a recognition";
  ASSERT_NE(voiceEngine(), nullptr);
  EXPECT_FALSE(mapped("libpocketsphinx"));
  ASSERT_NE(speechDecoders(), nullptr);
  EXPECT_TRUE(mapped("libpocketsphinx"));
}

}  // namespace voice_engine_tests
