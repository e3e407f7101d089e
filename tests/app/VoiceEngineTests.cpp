#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Platform/Modules.hpp"
#include "Voice/VoiceEngine.hpp"

namespace voice_engine_tests {

using namespace orvik;
namespace Modules = sundrelane::Modules;

// The voice library is opened by its full path, beside the build tree's programs while they run from there,
// else where it is installed; the tests' program finds and loads the one built with it.
TEST(VoiceEngineLibrary, IsFoundInTheProgramsOwnFoldersAndLoads) {
  const std::filesystem::path fromBuildTree = Modules::libraryPath(Modules::programFolder(), voiceEngineFileName);
  const std::string installed = Modules::libraryPath("/opt/orvik/bin", voiceEngineFileName).string();
  EXPECT_TRUE(fromBuildTree.string().ends_with("/lib/orvik/libOrvikVoiceEngine.so")) << fromBuildTree;
  EXPECT_TRUE(installed.starts_with("/opt/orvik/")) << installed;
  EXPECT_TRUE(installed.ends_with("/orvik/libOrvikVoiceEngine.so")) << installed;
  EXPECT_NE(voiceEngine(), nullptr);
  EXPECT_FALSE(voiceEngineFailed());
}

}  // namespace voice_engine_tests
