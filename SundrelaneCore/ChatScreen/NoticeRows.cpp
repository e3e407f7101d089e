/*
 * Builds the notices above the composer from one snapshot of state. The checks run in a fixed
 * order and each appends at most one row, so push order is screen order and up to five rows can
 * show together. Texts taken from the state pass through Typographer::refine, while the job
 * sentences are used as written.
 */
#include "ChatScreen/NoticeRows.hpp"

#include "Library/Typographer.hpp"

namespace sundrelane {

std::vector<NoticeRow> noticeRows(const NoticeState& s) {
  using Kind = NoticeRow::Kind;
  using Tint = NoticeRow::Tint;
  std::vector<NoticeRow> rows;
  // Both flags default to true, so a default NoticeState gives no job row; an idle job matches
  // neither branch.
  if (!s.jobSheetVisible && !s.sidebarShown) {
    if (s.job == NoticeState::Job::review)
      rows.push_back({Kind::saveReady, "checkmark.circle.fill", Tint::green,
                      "Your save is ready to review. Nothing is saved until you approve it.", {"Review\u2026"}});
    else if (s.job == NoticeState::Job::working)
      rows.push_back({Kind::saveRunning, "tray.and.arrow.down", Tint::blue,
                      "Saving to your Library in the background\u2026", {}});
  }
  // Tests presence, not content: an empty string still gives a row. Without a notice, canUndo has
  // no effect.
  if (s.libraryNotice) {
    std::vector<std::string> actions;
    if (s.canUndo) actions.push_back("Undo");
    rows.push_back({Kind::library, "checkmark.circle.fill", Tint::green, Typographer::refine(*s.libraryNotice),
                    std::move(actions)});
  }
  if (s.infoNotice)
    rows.push_back({Kind::info, "info.circle.fill", Tint::blue, Typographer::refine(*s.infoNotice), {}});
  if (s.todoToMove)
    rows.push_back({Kind::calendar, "calendar.badge.plus", Tint::accent,
                    Typographer::refine("Move \u201C" + *s.todoToMove + "\u201D from your to-do list to your calendar?"),
                    {"Move\u2026"}});
  if (s.errorMessage) {
    std::vector<std::string> actions;
    if (s.errorHasAction) actions.push_back("Open the system settings");
    rows.push_back({Kind::error, "exclamationmark.triangle.fill", Tint::warning, Typographer::refine(*s.errorMessage),
                    std::move(actions)});
  }
  return rows;
}

}  // namespace sundrelane
