/*
 * Loads the documents library at run time and hands out its single interface object.
 * `loadDocumentLibrary` does the loading and checking, and `documentLibrary` keeps its result,
 * good or bad, for the rest of the run.
 */
#include "Documents/DocumentLibrary.hpp"

#include <dlfcn.h>

#include <cstdio>

#include "Platform/Modules.hpp"

namespace sundrelane {

const DocumentLibrary* loadDocumentLibrary(const std::filesystem::path& file, std::string& why) {
  // dlopen takes an empty name for the program itself.
  if (file.empty()) {
    why = "the program's folder is unknown";
    return nullptr;
  }
  // Loaded for good: its objects may live as long as the program.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    why = reason != nullptr ? reason : file.string() + ": cannot be loaded";
    return nullptr;
  }
  const auto entry = reinterpret_cast<DocumentLibraryEntry>(dlsym(handle, documentLibraryEntry));
  // The library itself judges the version it is given and answers null when it does not match. The
  // handle is closed only on failure, as the object returned lives in the loaded library.
  const DocumentLibrary* library = entry != nullptr ? entry(documentLibraryVersion) : nullptr;
  if (library == nullptr) {
    why = file.string() + (entry == nullptr ? ": not a documents library" : ": built for another version");
    dlclose(handle);
  }
  return library;
}

const DocumentLibrary& documentLibrary() {
  // A static local is initialised once even when several threads arrive together, so the reason is
  // printed once. A null result is kept too, and each later call throws.
  static const DocumentLibrary* const loaded = [] {
    std::string why;
    const DocumentLibrary* library =
        loadDocumentLibrary(Modules::libraryPath(Modules::programFolder(), documentLibraryFileName), why);
    if (library == nullptr) std::fprintf(stderr, "Orvik cannot load its documents library: %s\n", why.c_str());
    return library;
  }();
  if (loaded == nullptr) throw DocumentLibraryError();
  return *loaded;
}

}  // namespace sundrelane
