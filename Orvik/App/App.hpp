#pragma once

#include <QPointer>

#include <memory>

#include "AppModel/AppModel.hpp"
#include "Calendar/CalendarState.hpp"
#include "Notes/NotesState.hpp"
#include "Palette/PaletteState.hpp"

class QQmlEngine;

namespace orvik {

// The application's top: makes each feature state from one context drawn from the app model's services,
// and connects what one feature's change does to another (a saved note reindexes the palette, a note goes
// to the Library review, ...), here and nowhere else. Made once on the main thread, after the model and
// before any QML engine loads.
class App {
 public:
  explicit App(AppModel& model);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  AppModel& model() noexcept { return model_; }
  NotesState& notes() noexcept { return *notes_; }
  PaletteState& palette() noexcept { return *palette_; }
  CalendarState& calendar() noexcept { return *calendar_; }

  // Makes the feature states the singletons of `engine`'s QML; before the engine loads anything.
  void expose(QQmlEngine& engine);

  // The context every feature state of `model` is made from.
  static AppContext contextOf(AppModel& model);

 private:
  void connectNotes();
  void connectPalette();
  // Runs the palette's fixed action `id`.
  void runPaletteAction(std::string_view id);
  void connectCalendar();

  AppModel& model_;
  QPointer<AppModel> guard_;  // a test may let the model go first
  std::unique_ptr<NotesState> notes_;
  std::unique_ptr<PaletteState> palette_;
  std::unique_ptr<CalendarState> calendar_;
};

}  // namespace orvik
