#pragma once

#include <cstdint>
#include <string_view>

#include "Mail/MailTestError.hpp"
#include "Mail/Mailbox.hpp"
#include "Records/SealedEnvelope.hpp"

namespace sundrelane {

struct MailFileFormat {
  using Payload = Mailbox;
  using Document = SealedEnvelope<MailFileFormat>;
  static constexpr std::string_view payloadKey = "mailbox";
  static constexpr std::string_view fileName = "mail-test.sundrelane";
  static constexpr std::string_view context = "orvik.mail-test";
  static constexpr std::int64_t currentVersion = 1;
  static constexpr bool setsUnreadableFileAside = false;
  static MailTestError newerFormat(std::int64_t version) { return MailTestError::newerFormat(version); }
};

// The practice mailbox's sealed file "mail-test.sundrelane" in the data folder:
// {"version": 1, "mailbox": {...}}. `load()` gives the mailbox, or nothing without a file; `save(mailbox)`
// replaces it. A newer file (MailTestError(newerFormat)) or an unreadable one is never replaced.
using MailStore = SealedEnvelopeStore<MailFileFormat>;

}  // namespace sundrelane
