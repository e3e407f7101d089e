#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// Where a note lives, stored by its raw value; the raw value is also its id.
enum class NoteStorage { encrypted, plainFile };

// Every storage in the order the settings and the editor list them.
inline constexpr std::array<NoteStorage, 2> allNoteStorages{NoteStorage::encrypted, NoteStorage::plainFile};

std::string_view rawValue(NoteStorage storage) noexcept;  // "encrypted", "plainFile"
// The storage of a raw value, matched exactly; nothing for any other text.
std::optional<NoteStorage> noteStorageFromRawValue(std::string_view text) noexcept;
// "Encrypted in Orvik", "Plain Markdown file".
std::string_view title(NoteStorage storage) noexcept;

// One note: Markdown text kept in the sealed notes file or as a plain file in the notes folder. A plain
// value identified by `id`; equal when all seven fields are (an absent `storage` is not `encrypted`).
struct Note {
  Uuid id;
  std::string body;
  Date created{};
  Date updated{};
  bool pinned = false;
  std::optional<NoteStorage> storage;   // absent means encrypted
  std::optional<std::string> fileName;  // the file in the notes folder, while a plain-file note

  // A new note with a fresh random id, `created` and `updated` both `now`, not pinned, no storage and no
  // file name. Throws Crypto::CryptoError(randomSourceFailed) only when the random source fails.
  static Note make(std::string body, Date now);

  // The first line that has text once blanks (tab and space separators) and leading "#" characters are
  // trimmed, cut to 80 characters; "New note" when there is none.
  std::string title() const;

  // The non-empty trimmed lines after the first one ("#" kept), joined by single spaces and cut to 140
  // characters; empty when there are none.
  std::string preview() const;

  // `storage`, or `encrypted` when absent.
  NoteStorage effectiveStorage() const noexcept { return storage.value_or(NoteStorage::encrypted); }

  // The copy kept in the sealed file: a plain-file note without its body (its text lives in its file),
  // any other note unchanged.
  Note forEncryptedFile() const;

  // The notes in display order: pinned first, then newest `updated` first; ties keep their given order.
  static std::vector<Note> ordered(std::vector<Note> notes);
  // The order of `ordered` for a stable sort of anything that leads to notes: a pinned before an unpinned
  // note, else the newer `updated` first.
  static bool comesBefore(const Note& a, const Note& b) noexcept;

  bool operator==(const Note&) const = default;
};

// Stored form: "id", "body", "created", "updated", "pinned" always (whole seconds); "storage" and
// "fileName" only when present. Reading requires the first five; a storage other than the two raw
// values, a wrong kind, bad date or identifier throws JsonError; unknown keys are ignored.
void to_json(nlohmann::json& j, const Note& note);
void from_json(const nlohmann::json& j, Note& note);

}  // namespace sundrelane
