#include "Notes/Note.hpp"

#include <algorithm>
#include <utility>

#include "Platform/Json.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {
namespace {

constexpr std::size_t kTitleCharacters = 80;
constexpr std::size_t kPreviewCharacters = 140;

// Calls visit(line) for each piece of the body between line breaks, in order and without empty pieces,
// until it returns false. Views into `body`. Every line break is a control character, which no other
// joins into one character (CR LF is one character, and two breaks in a row make no piece), so looking
// at scalars cuts where looking at characters would.
template <typename Visit>
void forEachLine(std::string_view body, Visit&& visit) {
  std::size_t start = 0;
  std::size_t offset = 0;
  while (offset < body.size()) {
    const std::size_t at = offset;
    if (static_cast<unsigned char>(body[at]) >= 0x0E && static_cast<unsigned char>(body[at]) < 0x80) {
      ++offset;  // the common case, an ASCII character that breaks no line
      continue;
    }
    if (!Text::isNewline(Text::nextScalar(body, offset))) continue;
    if (at > start && !visit(body.substr(start, at - start))) return;
    start = offset;
  }
  if (body.size() > start) visit(body.substr(start));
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
  std::string title = "New note";
  forEachLine(body, [&](std::string_view line) {
    const std::string trimmed = Text::trimWhitespace(line);
    const std::size_t afterHashes = std::min(trimmed.find_first_not_of('#'), trimmed.size());
    const std::string text = Text::trimWhitespace(std::string_view(trimmed).substr(afterHashes));
    if (text.empty()) return true;
    title = Text::prefixCharacters(text, kTitleCharacters);
    return false;
  });
  return title;
}

std::string Note::preview() const {
  std::string joined;
  bool first = true;
  std::size_t countFrom = kPreviewCharacters + 1;  // bytes before the characters are counted (again)
  forEachLine(body, [&](std::string_view line) {
    const std::string text = Text::trimWhitespace(line);
    if (text.empty()) return true;
    if (first) {
      first = false;
      return true;
    }
    if (!joined.empty()) joined += ' ';
    joined += text;
    // Once there are more characters than the preview shows, what follows cannot change those it shows:
    // text added at the end moves no character boundary but the last one. A character takes at least a
    // byte, so counting waits for enough bytes, and for twice as many after a count that fell short; and
    // only the characters the preview shows are counted, however long the line just added.
    if (joined.size() < countFrom) return true;
    if (Text::prefixCharacters(joined, kPreviewCharacters).size() < joined.size()) return false;
    countFrom = 2 * joined.size();
    return true;
  });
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
