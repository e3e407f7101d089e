#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <memory>
#include <optional>

#include "Base/StateSingleton.hpp"
#include "Base/Timers.hpp"
#include "Tour/TourHost.hpp"

class QQmlEngine;
class QJSEngine;

namespace orvik {

// The guided tour: the stop on screen (none while no tour runs; not stored, so quitting mid-tour lets it
// start again at the next launch), the operations that start, move and end it, and the three moments at
// which it starts by itself until it has once been completed or skipped: a moment after the window is
// first shown, when the launch intro ends, and when the setup checklist closes. Main thread only.
class TourState final : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  // The index of the stop on screen; -1 while no tour runs.
  Q_PROPERTY(int step READ step NOTIFY stepChanged)
  Q_PROPERTY(bool running READ running NOTIFY stepChanged)
  // The card of the stop on screen; "" while no tour runs.
  Q_PROPERTY(QString counter READ counter NOTIFY stepChanged)
  Q_PROPERTY(QString title READ title NOTIFY stepChanged)
  Q_PROPERTY(QString text READ text NOTIFY stepChanged)
  // The name of the element the stop points at; "" for a centred card.
  Q_PROPERTY(QString anchor READ anchor NOTIFY stepChanged)
  Q_PROPERTY(bool lastStep READ lastStep NOTIFY stepChanged)

 public:
  // How long after the window's first showing the tour may start by itself.
  static constexpr std::chrono::milliseconds startDelay{1500};

  // No default parent: the engine would make its own singleton rather than ask create() for this one.
  TourState(TourHost& host, std::shared_ptr<Timers> timers, QObject* parent);

  ORVIK_STATE_SINGLETON(TourState, "orvikTourState")

  std::optional<std::size_t> currentStep() const noexcept { return step_; }
  int step() const noexcept { return step_ ? static_cast<int>(*step_) : -1; }
  bool running() const noexcept { return step_.has_value(); }
  QString counter() const;
  QString title() const;
  QString text() const;
  QString anchor() const;
  bool lastStep() const;

  // Readies the window (focus mode off, both columns shown, the chats page, the palette closed) and shows
  // the first stop; a running tour starts again.
  Q_INVOKABLE void startTour();
  // Starts the tour when none runs, the setup checklist is not up and it was never completed or skipped.
  Q_INVOKABLE void startTourIfFirstTime();
  // On to the next stop; after the last, the tour ends as seen. Nothing while no tour runs.
  Q_INVOKABLE void nextTourStep();
  // Back one stop; nothing on the first or while no tour runs.
  Q_INVOKABLE void previousTourStep();
  // Ends the tour from any stop as seen.
  Q_INVOKABLE void skipTour();

  // The window's moments: its first showing (later ones do nothing), the launch intro playing or not, and
  // the setup checklist going down.
  void windowShown();
  void setIntroPlaying(bool playing);
  void checklistClosed();

  Q_SIGNAL void stepChanged();

 private:
  void setStep(std::optional<std::size_t> step);
  void endAsSeen();

  TourHost& host_;
  std::shared_ptr<Timers> timers_;
  std::optional<std::size_t> step_;
  bool introPlaying_ = false;
  bool shown_ = false;
  std::unique_ptr<TimerHandle> startWait_;
};

}  // namespace orvik
