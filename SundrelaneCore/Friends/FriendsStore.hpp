#pragma once

#include <cstdint>
#include <string_view>

#include "Friends/FriendsBox.hpp"
#include "Mail/MailTestError.hpp"
#include "Records/SealedEnvelope.hpp"

namespace sundrelane {

struct FriendsFileFormat {
  using Payload = FriendsBox;
  using Document = SealedEnvelope<FriendsFileFormat>;
  static constexpr std::string_view payloadKey = "box";
  static constexpr std::string_view fileName = "friends-test.sundrelane";
  static constexpr std::string_view context = "orvik.friends-test";
  static constexpr std::int64_t currentVersion = 1;
  static constexpr bool setsUnreadableFileAside = false;
  static MailTestError newerFormat(std::int64_t version) { return MailTestError::newerFormat(version); }
};

// The practice friends' sealed file "friends-test.sundrelane" in the data folder:
// {"version": 1, "box": {...}}. `load()` gives the box, or nothing without a file; `save(box)` replaces
// it. A newer file (MailTestError(newerFormat)) or an unreadable one is never replaced.
using FriendsStore = SealedEnvelopeStore<FriendsFileFormat>;

}  // namespace sundrelane
