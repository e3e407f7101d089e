#include "Notes/Note.hpp"

#include <algorithm>
#include <utility>

#include "Platform/Json.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {
namespace {

constexpr std::size_t kTitleCharacters = 80;
constexpr std::size_t kPreviewCharacters = 140;

// The body cut at line breaks (a character whose first scalar is a line break, so CR LF is one), without
// empty pieces. Views into `body`.
std::vector<std::string_view> linesOf(std::string_view body) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t offset = 0;
  for (std::string_view character : Text::characters(body)) {
    if (Text::isNewline(Text::firstScalar(character))) {
      if (offset > start) lines.push_back(body.substr(start, offset - start));
      start = offset + character.size();
    }
    offset += character.size();
  }
  if (body.size() > start) lines.push_back(body.substr(start));
  return lines;
}

}  // namespace

std::string_view rawValue(NoteStorage storage) noexcept {
  return storage == NoteStorage::plainFile ? "plainFile" : "encrypted";
}

std::optional<NoteStorage> noteStorageFromRawValue(std::string_view text) noexcept {
  for (NoteStorage storage : allNoteStorages)
    if (rawValue(storage) == text) return storage;
  return std::nullopt;
}

std::string_view title(NoteStorage storage) noexcept {
  return storage == NoteStorage::plainFile ? "Plain Markdown file" : "Encrypted in Orvik";
}

Note Note::make(std::string body, Date now) {
  return Note{Uuid::random(), std::move(body), now, now, false, std::nullopt, std::nullopt};
}

std::string Note::title() const {
  for (std::string_view line : linesOf(body)) {
    const std::string trimmed = Text::trimWhitespace(line);
    const std::size_t afterHashes = std::min(trimmed.find_first_not_of('#'), trimmed.size());
    const std::string text = Text::trimWhitespace(std::string_view(trimmed).substr(afterHashes));
    if (!text.empty()) return Text::prefixCharacters(text, kTitleCharacters);
  }
  return "New note";
}

std::string Note::preview() const {
  std::string joined;
  bool first = true;
  for (std::string_view line : linesOf(body)) {
    const std::string text = Text::trimWhitespace(line);
    if (text.empty()) continue;
    if (first) {
      first = false;
      continue;
    }
    if (!joined.empty()) joined += ' ';
    joined += text;
  }
  return Text::prefixCharacters(joined, kPreviewCharacters);
}

Note Note::forEncryptedFile() const {
  Note copy = *this;
  if (storage == NoteStorage::plainFile) copy.body.clear();
  return copy;
}

std::vector<Note> Note::ordered(std::vector<Note> notes) {
  std::stable_sort(notes.begin(), notes.end(), &Note::comesBefore);
  return notes;
}

bool Note::comesBefore(const Note& a, const Note& b) noexcept {
  if (a.pinned != b.pinned) return a.pinned;
  return a.updated > b.updated;
}

void to_json(nlohmann::json& j, const Note& note) {
  j = nlohmann::json{{"id", note.id},
                     {"body", note.body},
                     {"created", note.created},
                     {"updated", note.updated},
                     {"pinned", note.pinned}};
  if (note.storage) j["storage"] = rawValue(*note.storage);
  Json::putOptional(j, "fileName", note.fileName);
}

void from_json(const nlohmann::json& j, Note& note) {
  Note read;
  read.id = Json::require<Uuid>(j, "id");
  read.body = Json::require<std::string>(j, "body");
  read.created = Json::require<Date>(j, "created");
  read.updated = Json::require<Date>(j, "updated");
  read.pinned = Json::require<bool>(j, "pinned");
  if (Json::optional<std::string>(j, "storage"))
    read.storage = Json::requireRawValue<NoteStorage>(j, "storage", &noteStorageFromRawValue);
  read.fileName = Json::optional<std::string>(j, "fileName");
  note = std::move(read);
}

}  // namespace sundrelane
