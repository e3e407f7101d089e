#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Notes/Note.hpp"
#include "Notes/NoteError.hpp"
#include "Records/SealedEnvelope.hpp"

namespace sundrelane {

struct NoteFileFormat {
  using Payload = std::vector<Note>;
  using Document = SealedEnvelope<NoteFileFormat>;
  static constexpr std::string_view payloadKey = "notes";
  static constexpr std::string_view fileName = "notes.sundrelane";
  static constexpr std::string_view context = "orvik.notes";
  static constexpr std::int64_t currentVersion = 1;
  static constexpr bool setsUnreadableFileAside = false;
  static NoteError newerFormat(std::int64_t version) { return NoteError::newerFormat(version); }
  static Payload whenMissing() { return {}; }
};

// The sealed notes file "notes.sundrelane" in the data folder: {"version": 1, "notes": [...]}, every
// encrypted note and every plain-file note without its text (callers save each note's
// `forEncryptedFile()`). `load()` gives the notes in stored order (none without a file); `save(notes)`
// replaces them. A newer or unreadable file is never replaced.
using NoteStore = SealedEnvelopeStore<NoteFileFormat>;

}  // namespace sundrelane
