#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "Documents/DocumentLibrary.hpp"
#include "Platform/Modules.hpp"

namespace document_library_tests {

using namespace sundrelane;

// The library is opened by its full path, so no folder the environment or the current folder names is
// searched: the build tree's library folder for a program built there, else where it is installed.
TEST(DocumentLibrary, IsLoadedOnlyFromTheProgramsOwnFolders) {
  const std::filesystem::path fromBuildTree = Modules::libraryPath(Modules::programFolder(), documentLibraryFileName);
  const std::string installed = Modules::libraryPath("/opt/orvik/bin", documentLibraryFileName).string();
  EXPECT_TRUE(fromBuildTree.is_absolute());
  EXPECT_EQ(fromBuildTree, Modules::libraryPath(Modules::programFolder() / "somewhere", documentLibraryFileName));
  EXPECT_TRUE(fromBuildTree.string().ends_with("/lib/orvik/libSundrelaneDocuments.so")) << fromBuildTree;
  EXPECT_TRUE(std::filesystem::exists(fromBuildTree)) << fromBuildTree;
  EXPECT_TRUE(installed.starts_with("/opt/orvik/")) << installed;
  EXPECT_TRUE(installed.ends_with("/orvik/libSundrelaneDocuments.so")) << installed;
}

// Without the program's folder in full (the system did not say) the library would be looked for from the
// current folder, where anyone may have put a file of that name: nothing is loaded instead.
TEST(DocumentLibrary, IsNotLookedForWhenTheProgramsFolderIsUnknown) {
  for (const std::filesystem::path folder : {"", "bin", "./bin"})
    EXPECT_EQ(Modules::libraryPath(folder, documentLibraryFileName), std::filesystem::path()) << folder;
  std::string why;
  EXPECT_EQ(loadDocumentLibrary(Modules::libraryPath("", documentLibraryFileName), why), nullptr);
  EXPECT_FALSE(why.empty());
}

// A file that is missing, is some other library or was built against another seam is refused with its reason,
// and nothing of it is called.
TEST(DocumentLibrary, RefusesAMissingForeignOrMismatchedLibrary) {
  std::string why;
  EXPECT_EQ(loadDocumentLibrary("/nonexistent/libSundrelaneDocuments.so", why), nullptr);
  EXPECT_NE(why.find("/nonexistent/libSundrelaneDocuments.so"), std::string::npos) << why;
  EXPECT_EQ(loadDocumentLibrary("libm.so.6", why), nullptr);
  EXPECT_EQ(why, "libm.so.6: not a documents library");

  const std::filesystem::path built = Modules::libraryPath(Modules::programFolder(), documentLibraryFileName);
  EXPECT_NE(loadDocumentLibrary(built, why), nullptr) << why;
  void* handle = dlopen(built.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr);
  const auto entry = reinterpret_cast<DocumentLibraryEntry>(dlsym(handle, documentLibraryEntry));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(documentLibraryVersion + 1), nullptr);
  EXPECT_EQ(entry(documentLibraryVersion), &documentLibrary());
  dlclose(handle);
}

}  // namespace document_library_tests
