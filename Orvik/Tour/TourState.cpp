/*
 * Runs the tour as an optional step index, where empty means that no tour is shown, and the text
 * getters look up the current step from it. Moves go through setStep(), which signals only a real
 * change. The end of the wait after the window is shown, the end of the intro and the closing of
 * the checklist each try startTourIfFirstTime().
 */
#include "Tour/TourState.hpp"

#include "AppModel/QmlValue.hpp"
#include "Onboarding/Tour.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

const TourStep* stepAt(std::optional<std::size_t> index) {
  // No step, or an index past the last one, gives null, which the getters turn into empty strings.
  return index && *index < Tour::steps().size() ? &Tour::steps()[*index] : nullptr;
}

}  // namespace

TourState::TourState(TourHost& host, std::shared_ptr<Timers> timers, QObject* parent)
    : QObject(parent), host_(host), timers_(std::move(timers)) {}

QString TourState::counter() const { return step_ ? qmlvalue::text(Tour::counter(*step_)) : QString(); }

QString TourState::title() const {
  const TourStep* shown = stepAt(step_);
  return shown ? qmlvalue::text(shown->title) : QString();
}

QString TourState::text() const {
  const TourStep* shown = stepAt(step_);
  return shown ? qmlvalue::text(shown->text) : QString();
}

QString TourState::anchor() const {
  const TourStep* shown = stepAt(step_);
  return shown && shown->anchor ? qmlvalue::text(*shown->anchor) : QString();
}

bool TourState::lastStep() const { return step_ && !Tour::next(step_); }

void TourState::startTour() {
  // The window and both columns are made ready before the step is set, so they are in place when
  // stepChanged is emitted.
  host_.readyWindow();
  host_.preferences().setShowSidebar(true);
  host_.preferences().setShowContextPanel(true);
  setStep(0);
}

void TourState::startTourIfFirstTime() {
  // Several events can lead here, so a tour already running is left at its step.
  if (step_ || host_.checklistShown() || !Tour::shouldStart(host_.preferences().tourSeenVersion())) return;
  startTour();
}

void TourState::nextTourStep() {
  if (!step_) return;
  if (const auto next = Tour::next(step_)) {
    setStep(next);
  } else {
    endAsSeen();
  }
}

void TourState::previousTourStep() { setStep(Tour::previous(step_)); }

void TourState::skipTour() {
  if (step_) endAsSeen();
}

void TourState::windowShown() {
  if (shown_) return;
  shown_ = true;
  startWait_ = timers_->start(startDelay, [this] {
    // If the intro is still playing when the wait ends, the start is left to
    // setIntroPlaying(false).
    if (!introPlaying_) startTourIfFirstTime();
  });
}

void TourState::setIntroPlaying(bool playing) {
  if (playing == introPlaying_) return;
  introPlaying_ = playing;
  if (!playing) startTourIfFirstTime();
}

void TourState::checklistClosed() {
  if (!introPlaying_) startTourIfFirstTime();
}

void TourState::setStep(std::optional<std::size_t> step) {
  if (step == step_) return;
  step_ = step;
  emit stepChanged();
}

void TourState::endAsSeen() {
  setStep(std::nullopt);
  // Stored after the last step and after a skip alike; startTourIfFirstTime() passes this version
  // to Tour::shouldStart().
  host_.preferences().setTourSeenVersion(Tour::version);
}

}  // namespace orvik
