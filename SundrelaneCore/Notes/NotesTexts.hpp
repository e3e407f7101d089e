#pragma once

// The notes page's words and the sentences of the notes operations: what the page and the editor show,
// what the notes line says when something fails, and the text dictation adds to a note. Pure functions;
// any thread. Never throw but std::bad_alloc.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Words.hpp"

namespace sundrelane::NotesTexts {

// The page's and the editor's fixed words, by the keys their QML reads.
std::span<const Word> words();

// The notes line's sentences.
inline constexpr std::string_view unreadable =
    "Couldn\u2019t read your saved notes, so none are shown. The file was left as it is.";
inline constexpr std::string_view folderMissing =
    "The notes folder isn\u2019t available, so plain-file notes are empty. To choose it again, pick \u201CPlain "
    "Markdown file\u201D in a note\u2019s storage menu.";
inline constexpr std::string_view sectionFolder = "That folder is a Library section. Choose a separate folder for notes.";
inline constexpr std::string_view nestedSectionFolder =
    "That folder is inside, or contains, a Library section. Choose a separate folder for notes.";
// "A plain-file note’s file is missing from the notes folder: <name>." (nothing for a note without one).
std::string fileMissing(const std::optional<std::string>& fileName);
// "Couldn’t save your notes: <reason>".
std::string saveFailed(std::string_view reason);
// "Couldn’t write “<title>” to the notes folder: <reason>".
std::string writeFailed(std::string_view title, std::string_view reason);

// The folder chooser of the notes folder.
inline constexpr std::string_view folderPanelMessage =
    "Choose or create a folder for notes kept as plain Markdown files. Any app can read them there.";
inline constexpr std::string_view folderPanelButton = "Use for notes";

// ---- Dictation ----

// The note's body once a recording starts at `time` (the time as the user's locale writes it): an empty
// body becomes "Meeting notes, <time>" and an empty line; any other gets an empty line, "[Listening from
// <time>]" and a line break.
std::string recordingStarted(std::string_view body, std::string_view time);

// The body after one listening session ended while the recording goes on: one space added unless the body
// ends with a space or a line feed (or is empty).
std::string sessionEnded(std::string_view body);

// What one listening session has put into a note, so that each recognised update replaces the session's
// earlier words and keeps what the user typed meanwhile. The recogniser hands over the whole text heard in
// the session each time.
class DictationInsert {
 public:
  // A session whose words follow `base`, the note's body when it started.
  explicit DictationInsert(std::string base) : base_(std::move(base)) {}

  // The note's new body for `heard`, given its body `current` now. While `current` is what the session last
  // made, the session's words replace its earlier ones after the base. When the user changed the note
  // since, their text becomes the new base (with a space after it unless it ends with a space or a line
  // feed) and only the words not yet in the note follow it, so nothing typed is lost.
  std::string update(const std::string& current, const std::string& heard);

 private:
  std::string base_;
  std::string taken_;    // the session's words already kept in the base
  std::string written_;  // the session's words that follow the base now
};

}  // namespace sundrelane::NotesTexts
