#include "Notes/NotesTexts.hpp"

#include <algorithm>

#include "Platform/Text.hpp"

namespace sundrelane::NotesTexts {

namespace {

constexpr Word kWords[] = {
    {"notes", "Notes"},
    {"newNote", "New note"},
    {"searchNotes", "Search notes"},
    {"noNotesYet", "No notes yet. Press the pencil to write one."},
    {"noMatch", "No note matches."},
    {"legend", "Padlock: encrypted in Orvik. Page: plain file in your notes folder."},
    {"plainFileHelp", "Plain Markdown file in your notes folder"},
    {"encryptedHelp", "Encrypted in Orvik"},
    {"pin", "Pin"},
    {"unpin", "Unpin"},
    {"delete", "Delete"},
    {"cancel", "Cancel"},
    {"deleteQuestion", "Delete \u201C%1\u201D? This cannot be undone."},
    {"encrypted", "Encrypted"},
    {"plainFile", "Plain file"},
    {"storageHelp",
     "Where this note is kept: encrypted in Orvik, or as a plain Markdown file in your notes folder that any app "
     "can read. Switching a note to encrypted moves its file to the Trash."},
    {"pinHelp", "Pin to the top"},
    {"unpinHelp", "Unpin"},
    {"saveToLibrary", "Save to Library"},
    {"saveToLibraryLead", "Save a plain Markdown copy as a page in:"},
    {"saveToLibraryHelp",
     "Opens the review window with this note as a page. Nothing is written until you approve. The note stays "
     "here too."},
    {"dictate", "Dictate"},
    {"stop", "Stop"},
    {"dictateHelp",
     "Speak into this note, or record a meeting: Orvik keeps listening and writing until you press Stop. It hears "
     "what your microphone hears, on this computer; nothing is recorded to a file or sent."},
    {"todosHelp",
     "Find the action items in this note, and who each is for (for example meeting notes). You approve them "
     "first."},
    {"datesHelp", "Find the dates in this note for your calendar. You approve them first."},
    {"copyHelp", "Copy the note"},
    {"deleteHelp", "Delete this note"},
    {"emptyText",
     "Write anything. The first line becomes the title. Notes are kept encrypted on this computer, or as plain "
     "Markdown files in your notes folder, and found by Ctrl+K."},
    {"editedAt", "Edited %1"},
    {"editorName", "Note text"},
    {"listName", "Notes list"},
};

bool endsWithBreakOrSpace(std::string_view text) { return text.ends_with(' ') || text.ends_with('\n'); }

// The length of the longest common prefix of `a` and `b` that ends on a character boundary of both.
std::size_t commonPrefix(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  const std::size_t most = std::min(a.size(), b.size());
  while (n < most && a[n] == b[n]) ++n;
  // Back off to the start of a UTF-8 sequence unless the prefix ends exactly at one.
  while (n > 0 && n < a.size() && (static_cast<unsigned char>(a[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace

std::span<const Word> words() { return kWords; }

std::string fileMissing(const std::optional<std::string>& fileName) {
  return "A plain-file note\u2019s file is missing from the notes folder: " + fileName.value_or("") + ".";
}

std::string saveFailed(std::string_view reason) { return "Couldn\u2019t save your notes: " + std::string(reason); }

std::string writeFailed(std::string_view title, std::string_view reason) {
  return "Couldn\u2019t write \u201C" + std::string(title) + "\u201D to the notes folder: " + std::string(reason);
}

std::string recordingStarted(std::string_view body, std::string_view time) {
  if (body.empty()) return "Meeting notes, " + std::string(time) + "\n\n";
  return std::string(body) + "\n\n[Listening from " + std::string(time) + "]\n";
}

std::string sessionEnded(std::string_view body) {
  if (body.empty() || endsWithBreakOrSpace(body)) return std::string(body);
  return std::string(body) + " ";
}

std::string DictationInsert::update(const std::string& current, const std::string& heard) {
  if (current.size() != base_.size() + written_.size() || !current.starts_with(base_) ||
      !std::string_view(current).substr(base_.size()).starts_with(written_)) {
    // The user changed the note: keep it as it is now, with the words it already holds.
    taken_ += written_;
    written_.clear();
    base_ = sessionEnded(current);
  }
  // Words the recogniser corrects after they were kept stay as kept; what follows them is new.
  written_ = heard.substr(commonPrefix(heard, taken_));
  // The base already ends in a space or a line break once the user typed; the words need no second one.
  if (!taken_.empty() && endsWithBreakOrSpace(base_)) written_.erase(0, written_.find_first_not_of(' '));
  return base_ + written_;
}

}  // namespace sundrelane::NotesTexts
