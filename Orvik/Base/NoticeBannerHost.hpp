#pragma once

#include <optional>
#include <string>

#include "Base/KBReview.hpp"
#include "Base/Notices.hpp"
#include "Base/Preferences.hpp"

namespace orvik {

// What a window's notice banner reads and asks of the rest of the app: the notice lines, whether the
// sidebar shows (its job card stands in for the banner's job rows), the Library's save job and its undo,
// and the calendar's suggested move. The App gives one from the running app; a test gives its own.
// Main thread only.
class NoticeBannerHost {
 public:
  NoticeBannerHost() = default;
  NoticeBannerHost(const NoticeBannerHost&) = delete;
  NoticeBannerHost& operator=(const NoticeBannerHost&) = delete;
  virtual ~NoticeBannerHost() = default;

  virtual Notices& notices() const = 0;
  virtual Preferences& preferences() const = 0;
  virtual bool focusMode() const = 0;
  // The Library job, whether its review sheet is up, putting it up, and ending the job.
  virtual const KBJobState& kbJob() const = 0;
  virtual bool kbSheetVisible() const = 0;
  virtual void showKBSheet() = 0;
  virtual void cancelKBJob() = 0;
  // Whether the last save to the Library can be undone, and undoing it.
  virtual bool canUndoLastSave() const = 0;
  virtual void undoLastSave() = 0;
  // The to-do the calendar suggests moving to its day (its text), moving it, and dropping the suggestion.
  virtual std::optional<std::string> todoToMove() const = 0;
  virtual void moveSuggestedTodo() = 0;
  virtual void dropMoveSuggestion() = 0;
};

}  // namespace orvik
