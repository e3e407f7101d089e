#pragma once

#include <cstdint>
#include <string_view>

#include "Feeds/FeedState.hpp"
#include "Records/NewerFormatError.hpp"
#include "Records/SealedFile.hpp"

namespace sundrelane {

struct FeedStoreErrorTag {
  static constexpr const char* description = "the feeds file was written by a newer version";
};
// A feeds file of a newer format (the only case, `newerFormat`, with the version found).
using FeedStoreError = NewerFormatError<FeedStoreErrorTag>;

struct FeedFileFormat {
  using Document = FeedState;
  static constexpr std::string_view fileName = "feeds.sundrelane";
  static constexpr std::string_view context = "orvik.feed";  // ten characters
  static constexpr std::int64_t currentVersion = FeedState::currentVersion;
  static constexpr bool setsUnreadableFileAside = true;
  static FeedStoreError newerFormat(std::int64_t version) { return FeedStoreError::newerFormat(version); }
};

// The feed reader's sealed file "feeds.sundrelane" in the data folder, holding the FeedState itself.
// `load()` gives the stored state (a fresh one without a file); `save(state)` writes it with the version it
// holds. A newer file (FeedStoreError(newerFormat)) is never replaced; an unreadable one is moved aside
// ("feeds.sundrelane.unreadable-<time>") before the next write.
using FeedStore = SealedDocumentStore<FeedFileFormat>;

}  // namespace sundrelane
