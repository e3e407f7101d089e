#pragma once

// The notices shown above a chat's composer: which rows show, in which order, with which symbol, colour,
// text and buttons. Pure functions; any thread.

#include <optional>
#include <string>
#include <vector>

namespace sundrelane {

// One notice row.
struct NoticeRow {
  enum class Kind { saveReady, saveRunning, library, info, calendar, error };
  enum class Tint { green, blue, accent, warning };

  Kind kind = Kind::info;
  std::string symbol;                // the symbol's name
  Tint tint = Tint::blue;
  std::string text;                  // shown as given
  std::vector<std::string> actions;  // the texts of the buttons before the close button

  bool operator==(const NoticeRow&) const = default;
};

// What the rows depend on.
struct NoticeState {
  enum class Job { idle, working, review };

  Job job = Job::idle;
  bool jobSheetVisible = true;        // the job's sheet is up: no job row here
  bool sidebarShown = true;           // the sidebar is on and focus mode off: it shows the job itself
  std::optional<std::string> libraryNotice = std::nullopt;
  bool canUndo = false;               // the last save left changes to undo
  std::optional<std::string> infoNotice = std::nullopt;
  std::optional<std::string> todoToMove = std::nullopt;  // the text of the to-do suggested for the calendar
  std::optional<std::string> errorMessage = std::nullopt;
  bool errorHasAction = false;        // the error offers its system settings location

  bool operator==(const NoticeState&) const = default;
};

// The rows that show, top to bottom: the Library job (ready or running, only while neither its sheet nor
// the sidebar shows it), the Library notice (with "Undo" while there is something to undo), the
// information line, the to-do to move to the calendar, and the error line (with "Open the system settings"
// when it has a location). Notice texts are given their typographic finish. Throws only std::bad_alloc.
std::vector<NoticeRow> noticeRows(const NoticeState& state);

}  // namespace sundrelane
