// The guided tour: its steps, the moments it starts by itself on the App's real wiring with a fake clock,
// and the overlay over the real main window.

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "ChatModelFixture.hpp"
#include "Help/HelpSheets.hpp"
#include "MainWindowFixture.hpp"
#include "Platform/SettingsStore.hpp"
#include "Tour/TourView.hpp"

namespace tour_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;

namespace {

// ---- The tour's state on the running App ----

class TourStateTest : public ChatModelTest {
 public:
  // What a case's steps reach.
  using ChatModelTest::clock;
  using ChatModelTest::model;
  // The view belongs to the derived fixture, so it is destroyed before the model it points to.
  // relaunch() replaces that model and must hand the view the new one before a case uses it.
  ContentView view;

 protected:

  TourStateTest() { view.setModel(model.get()); }

  TourState& tour() { return top().tour(); }
  // Reads through a store of its own on the settings file, so it returns what was saved there, not
  // what the running model's preferences hold. Cases compare the two to catch a value that was
  // changed but never written.
  std::int64_t storedSeen() const {
    return SettingsStore(dir / "settings.json").readInteger("tourSeenVersion");
  }

  // Launches again on what is stored now, after writing `checklistDone` and `seen` when given.
  void relaunch(std::optional<bool> checklistDone = std::nullopt, std::optional<int> seen = std::nullopt) {
    // The old model goes before the file is touched, so it cannot write over the values set below.
    model.reset();
    {
      // The block closes this store before makeModel() opens the same file. An argument left out
      // keeps what the previous launch stored, which is what a plain restart needs.
      SettingsStore settings(dir / "settings.json");
      if (checklistDone) settings.write("onboardingDone", *checklistDone);
      if (seen) settings.write("tourSeenVersion", *seen);
    }
    model = makeModel();
    view.setModel(model.get());
  }
};

// Steps run from 0 to 7. Next on step 7 ends the tour and records version 1, while back on step 0
// stays there. A start at step 5 returns to 0 and records nothing, because only ending the tour
// counts as having seen it.
TEST_F(TourStateTest, StepsMoveOnBackAndEndAsSeen) {
  using Step = std::optional<std::size_t>;
  const struct {
    const char* name;
    // An empty step means that no tour is running.
    Step from;
    std::function<void(TourState&)> act;
    Step to;
    std::int64_t seen;
  } cases[] = {
      {"next with no tour", std::nullopt, &TourState::nextTourStep, std::nullopt, 0},
      {"next", 3, &TourState::nextTourStep, 4, 0},
      {"next on the last step", 7, &TourState::nextTourStep, std::nullopt, 1},
      {"back with no tour", std::nullopt, &TourState::previousTourStep, std::nullopt, 0},
      {"back on the first step", 0, &TourState::previousTourStep, 0, 0},
      {"back on the second step", 1, &TourState::previousTourStep, 0, 0},
      {"start while running", 5, &TourState::startTour, 0, 0},
      {"skip on the first step", 0, &TourState::skipTour, std::nullopt, 1},
      {"skip on a middle step", 4, &TourState::skipTour, std::nullopt, 1},
      {"skip on the last step", 7, &TourState::skipTour, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    relaunch(true, 0);
    // startTour() lands on step 0, so reaching `from` takes that many moves: 3 needs three calls,
    // and 0 needs none.
    if (c.from) {
      tour().startTour();
      for (std::size_t i = 0; i < *c.from; ++i) tour().nextTourStep();
    }
    // For the cases without a tour, this also shows that a launch with nothing seen starts none
    // until the window is reported as shown.
    ASSERT_EQ(tour().currentStep(), c.from);
    c.act(tour());
    EXPECT_EQ(tour().currentStep(), c.to);
    EXPECT_EQ(model->preferences().tourSeenVersion(), c.seen);
    EXPECT_EQ(storedSeen(), c.seen);
  }
}

TEST_F(TourStateTest, EveryWayInReadiesTheWindowAndStartsAtTheFirstStop) {
  // The tour counts as seen, so the one checked below comes from the way being tried and not from
  // a start by itself.
  relaunch(true, 1);
  const struct {
    const char* name;
    std::function<void()> start;
  } ways[] = {
      {"the Help menu", [&] { view.run("tour"); }},
      {"the palette", [&] { emit palette().actionAsked("tour"); }},
      {"the help sheet", [&] { top().help().startTour(); }},
      {"the Appearance pane", [&] { top().settings().startTour(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    // A tour already on its second stop starts again too.
    tour().startTour();
    tour().nextTourStep();
    // The window is put in the opposite of the state the tour needs. This is done for each way
    // anew, because the way tried before has already undone it.
    model->setFocusMode(true);
    model->preferences().setShowSidebar(false);
    model->preferences().setShowContextPanel(false);
    model->setSidebarMode(SidebarMode::wiki);
    palette().setShown(true);
    way.start();
    EXPECT_EQ(tour().currentStep(), std::optional<std::size_t>(0));
    EXPECT_FALSE(model->focusMode());
    EXPECT_TRUE(model->preferences().showSidebar());
    EXPECT_TRUE(model->preferences().showContextPanel());
    EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
    EXPECT_FALSE(palette().shown());
    tour().skipTour();
  }
}

// Calls the check directly, without the clock, so that only its conditions are tested. A running
// tour keeps its step 2 instead of going back to 0. Seen version 2 blocks the start just as
// version 1 does, so the comparison must not be a plain test for equality.
TEST_F(TourStateTest, StartsByItselfOnlyWhenNothingIsInTheWay) {
  const struct {
    const char* name;
    bool running;
    bool checklist;
    int seen;
    std::optional<std::size_t> after;
  } cases[] = {
      {"nothing in the way", false, false, 0, 0},
      {"a tour runs: it goes on where it is", true, false, 0, 2},
      {"the checklist shows", false, true, 0, std::nullopt},
      {"seen", false, false, 1, std::nullopt},
      {"a later version seen", false, false, 2, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The stored setting says the checklist is done, while the case says that it shows, hence the
    // negation.
    relaunch(!c.checklist, c.seen);
    if (c.running) {
      tour().startTour();
      tour().nextTourStep();
      tour().nextTourStep();
    }
    tour().startTourIfFirstTime();
    EXPECT_EQ(tour().currentStep(), c.after);
  }
}

// The three moments are the end of a wait after the window shows, the end of the intro and the
// closing of the checklist. Each case stops just short of its moment, checks that nothing runs,
// then lets the moment happen and expects the first step.
TEST_F(TourStateTest, StartsAtTheFirstOfItsThreeMoments) {
  const struct {
    const char* name;
    bool checklist;
    int seen;
    // The launch up to just before the moment that starts the tour (none when no moment does)...
    std::function<void(TourStateTest&)> before;
    // ... and that moment.
    std::function<void(TourStateTest&)> moment;
  } cases[] = {
      {"a moment after the window shows", false, 0,
       [](auto& t) {
         t.view.windowShown();
         // At 1499 ms the tour must still be waiting. The one millisecond that `moment` adds
         // brings the wait to 1500 ms and starts it.
         t.clock->advance(1499ms);
       },
       [](auto& t) { t.clock->advance(1ms); }},
      {"the intro plays: when it ends, not a moment after the window shows", false, 0,
       [](auto& t) {
         t.view.windowShown();
         t.view.setPlayingIntro(true);
         // Five seconds is far beyond the 1500 ms wait, so a tour that is still not running is
         // held back by the intro and not by the clock.
         t.clock->advance(5s);
       },
       [](auto& t) { t.view.setPlayingIntro(false); }},
      {"the checklist shows: when it closes", true, 0,
       [](auto& t) {
         t.view.windowShown();
         // The wait runs out here with the checklist still up. That moment passes without a tour,
         // and only closing the sheet brings it.
         t.clock->advance(5s);
       },
       [](auto& t) { t.model->sheets().close(HelpSheets::onboarding); }},
      {"the checklist closes while the intro plays: when the intro ends", true, 0,
       [](auto& t) {
         t.view.windowShown();
         t.view.setPlayingIntro(true);
         // Closing the checklist is normally enough, but the intro is still playing, so the start
         // moves on to the intro's end.
         t.model->sheets().close(HelpSheets::onboarding);
         t.clock->advance(5s);
       },
       [](auto& t) { t.view.setPlayingIntro(false); }},
      {"seen: no moment starts it", true, 1,
       [](auto& t) {
         // All three moments pass here one after the other, and none may start a tour that was
         // seen. There is nothing left to trigger afterwards, so `moment` stays empty.
         t.view.windowShown();
         t.view.setPlayingIntro(true);
         t.clock->advance(5s);
         t.view.setPlayingIntro(false);
         t.model->sheets().close(HelpSheets::onboarding);
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    relaunch(!c.checklist, c.seen);
    // The launch alone decides whether the checklist is up, before the window is reported as
    // shown.
    ASSERT_EQ(model->sheets().isUp(HelpSheets::onboarding), c.checklist);
    c.before(*this);
    EXPECT_FALSE(tour().running());
    // An empty std::function converts to false, and calling it would throw, so a case without a
    // moment ends with the check above.
    if (!c.moment) continue;
    c.moment(*this);
    EXPECT_EQ(tour().currentStep(), std::optional<std::size_t>(0));
  }
}

// Each case takes two launches. The first lets the tour start by itself and ends it in the case's
// way; the second shows what that left behind. Quitting in the middle records nothing, so the tour
// comes up again.
TEST_F(TourStateTest, OnceCompletedOrSkippedItNeverStartsByItselfAfterARestart) {
  const struct {
    const char* name;
    std::function<void(TourState&)> end;
    bool startsAgain;
  } cases[] = {
      {"skipped", &TourState::skipTour, false},
      {"completed",
       [](TourState& tour) {
         while (tour.running()) tour.nextTourStep();
       },
       false},
      {"quit during the tour", [](TourState&) {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    relaunch(true, 0);
    view.windowShown();
    clock->advance(TourState::startDelay);
    ASSERT_TRUE(tour().running());
    c.end(tour());
    // No values are passed, so this launch finds what the last one stored: version 1 after
    // skipping or completing, still 0 after quitting.
    relaunch();
    view.windowShown();
    clock->advance(TourState::startDelay);
    EXPECT_EQ(tour().running(), c.startsAgain);
    // The menu still takes it.
    view.run("tour");
    // After a quit the tour is already running by now, so there the menu starts it over; in the
    // other cases it starts a tour where none was running.
    EXPECT_EQ(tour().currentStep(), std::optional<std::size_t>(0));
  }
}

// ---- The overlay over the main window ----

// A user past the first run who has not seen the tour.
class TourWindowTest : public MainWindowTest {
 protected:
  // gtest runs the constructor before SetUp(), so the flag is in place by the time SetUp() runs.
  TourWindowTest() { tourSeen = false; }

  TourState& tour() { return app->tour(); }
  // Reads the view from the overlay's `placing` property. The overlay must exist already, so call
  // this only once a tour has started.
  TourView* tourView() const { return overlay()->property("placing").value<TourView*>(); }
  // The overlay, made as a tour first starts.
  QQuickItem* overlay() const { return item("tourOverlay"); }
  // False both before the overlay is made and while it is hidden, so a test can wait on this from
  // launch on.
  bool overlayShown() const { return overlay() != nullptr && overlay()->isVisible(); }
  // The item `name` anywhere in the window's visual tree, a list's rows included.
  QQuickItem* visual(const char* name) const {
    // Gives null when no item has that name or the match is not a QQuickItem.
    return qobject_cast<QQuickItem*>(findIn(window->contentItem(), QString::fromUtf8(name)));
  }
  QString cardText(const char* name) const { return find(name)->property("text").toString(); }
  std::int64_t storedSeen() const {
    return SettingsStore(dir / "settings.json").readInteger("tourSeenVersion");
  }
  // Starts over and walks forward, so it works from any state. `step` must be 0 to 7: a move past
  // the last step ends the tour, the current step then stays empty, and the loop would never
  // finish.
  void goTo(std::size_t step) {
    tour().startTour();
    while (tour().currentStep() != step) tour().nextTourStep();
    settle();
  }
  // The anchor `target`'s bounds in the overlay, grown by 6 on every side.
  QRectF expectedCutOut(QQuickItem* target) const {
    // The target's own rectangle is mapped into the overlay's coordinates before it grows. A
    // target at x 100 with width 50 gives x 94 and width 62.
    return target->mapRectToItem(overlay(), QRectF(0, 0, target->width(), target->height())).adjusted(-6, -6, 6, 6);
  }
  // Measures the target afresh on each call, so waitFor() can poll it while the layout is still
  // moving. Half a pixel of difference is allowed on each of the four values.
  bool cutOutAround(QQuickItem* target) const {
    const TourView* v = tourView();
    const QRectF want = expectedCutOut(target);
    const QRectF got = v->cutOut();
    return v->hasCutOut() && std::abs(got.x() - want.x()) < 0.5 && std::abs(got.y() - want.y()) < 0.5 &&
           std::abs(got.width() - want.width()) < 0.5 && std::abs(got.height() - want.height()) < 0.5;
  }
};

TEST_F(TourWindowTest, FromFirstLaunchToDone) {
  settle();
  // Settling the window does not move the fake clock, so the start delay has not begun to run out
  // and no overlay has been made.
  EXPECT_EQ(overlay(), nullptr);
  clock->advance(TourState::startDelay);
  ASSERT_TRUE(waitFor([&] { return overlayShown(); }));
  EXPECT_EQ(cardText("tourCounter"), "1 of 8");
  EXPECT_EQ(cardText("tourTitle"), "Welcome to Orvik");
  // The welcome card stands in the middle, with nothing cut out and no way back.
  EXPECT_FALSE(tourView()->hasCutOut());
  EXPECT_FALSE(item("tourRing")->isVisible());
  EXPECT_EQ(tourView()->cardCentre(), QPointF(overlay()->width() / 2, overlay()->height() / 2));
  EXPECT_FALSE(item("tourBack")->isVisible());
  EXPECT_EQ(cardText("tourNext"), "Next");
  // Seven presses lead from the first card to the last. The counter shows the step plus one, so
  // step 7 reads "8 of 8".
  for (int shown = 2; shown <= 8; ++shown) {
    key(Qt::Key_Return);
    EXPECT_EQ(cardText("tourCounter"), QString::number(shown) + " of 8");
    EXPECT_TRUE(item("tourBack")->isVisible());
  }
  EXPECT_EQ(cardText("tourTitle"), "You\u2019re ready");
  EXPECT_EQ(cardText("tourNext"), "Done");
  // Back, then on to the end again.
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("tourBack"));
  EXPECT_EQ(cardText("tourCounter"), "7 of 8");
  key(Qt::Key_Return);
  // The last card has been reached twice by now, yet nothing is stored: arriving there is not
  // enough, the tour has to be ended.
  EXPECT_EQ(storedSeen(), 0);
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("tourNext"));
  EXPECT_FALSE(tour().running());
  // The tour's state changes at once, while the overlay may take a little longer to go, so its
  // disappearance is waited for.
  ASSERT_TRUE(waitFor([&] { return !overlayShown(); }));
  EXPECT_EQ(storedSeen(), 1);
}

TEST_F(TourWindowTest, EscapeOrSkipEndsItOnAnyStep) {
  const struct {
    std::size_t step;
    bool byButton;
  } cases[] = {{0, false}, {3, false}, {7, false}, {0, true}, {5, true}, {7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.step) + (c.byButton ? " Skip tour" : " Escape"));
    // The case before left version 1 behind. Without this reset the check on the stored value
    // would pass even if nothing were written.
    model->preferences().setTourSeenVersion(0);
    goTo(c.step);
    // The click or key needs the card on screen, or it would go to the window beneath.
    ASSERT_TRUE(waitFor([&] { return overlayShown(); }));
    if (c.byButton) {
      QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("tourSkip"));
    } else {
      key(Qt::Key_Escape);
    }
    EXPECT_FALSE(tour().running());
    EXPECT_EQ(storedSeen(), 1);
  }
}

// Escape belongs to whatever was opened last. The first press closes the palette or sheet and
// leaves the tour on step 2; the second, once the card has the focus back, ends the tour.
TEST_F(TourWindowTest, APaletteOrSheetOpenedDuringTheTourKeepsItsOwnEscape) {
  const struct {
    const char* name;
    std::function<void()> open;
    std::function<bool()> up;
  } cases[] = {
      {"the palette", [&] { key(Qt::Key_K, Qt::ControlModifier); }, [&] { return palette().shown(); }},
      {"the shortcut sheet", [&] { key(Qt::Key_Slash, Qt::ControlModifier); },
       [&] { return model->sheets().isUp(HelpSheets::shortcuts); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    goTo(2);
    c.open();
    ASSERT_TRUE(waitFor(c.up));
    settle();
    key(Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !c.up(); }));
    EXPECT_EQ(tour().currentStep(), std::optional<std::size_t>(2));
    // Then the keys are the tour's again.
    EXPECT_TRUE(waitFor([&] { return find("tourNext")->property("activeFocus").toBool(); }));
    key(Qt::Key_Escape);
    EXPECT_FALSE(tour().running());
  }
}

// Both cases click the same tab. On step 1 it lies inside the cut-out and on step 3 under the
// dimming. A click that got through would change the sidebar away from the chats.
TEST_F(TourWindowTest, ClicksOnTheDimmingAndInTheCutOutDoNothing) {
  const struct {
    const char* name;
    std::size_t step;
  } cases[] = {{"in the cut-out around the places", 1}, {"on the dimming beside the composer's cut-out", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    goTo(c.step);
    ASSERT_TRUE(waitFor([&] { return tourView()->hasCutOut(); }));
    QQuickItem* notes = visual("tab-notes");
    ASSERT_NE(notes, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(notes));
    settle();
    EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
    EXPECT_EQ(tour().currentStep(), std::optional<std::size_t>(c.step));
  }
}

TEST_F(TourWindowTest, EachCutOutFollowsItsItemAcrossSizesAndResizes) {
  const struct {
    std::size_t step;
    const char* item;
  } anchored[] = {{1, "places"}, {2, "modelCapsule"}, {3, "composer"}, {5, "panelScroll"}, {6, "tab-search"}};
  // Both sizes are wide enough for all five items to be visible, which the assertion below relies
  // on.
  for (QSize size : {QSize(1400, 800), QSize(1100, 720)}) {
    resizeTo(size.width(), size.height());
    for (const auto& c : anchored) {
      SCOPED_TRACE(std::to_string(size.width()) + " wide, " + c.item);
      goTo(c.step);
      QQuickItem* target = visual(c.item);
      ASSERT_NE(target, nullptr);
      ASSERT_TRUE(target->isVisible());
      // On step 5 the cut-out goes round the parent of `panelScroll`, not round the item that is
      // looked up.
      EXPECT_TRUE(waitFor([&] { return cutOutAround(c.step == 5 ? target->parentItem() : target); }));
      EXPECT_TRUE(waitFor([&] { return item("tourRing")->isVisible(); }));
    }
  }
  // In a narrow window the model chooser waits in the header's overflow popup: the cut-out goes round the
  // button that opens it.
  resizeTo(900, 580);
  goTo(2);
  // The capsule still exists in the narrow window and is only invisible, so the choice of anchor
  // has to depend on visibility and not on whether the item is found.
  ASSERT_FALSE(visual("modelCapsule")->isVisible());
  EXPECT_TRUE(waitFor([&] { return cutOutAround(visual("headerOverflowButton")); }));
  resizeTo(1400, 800);
  // A wider sidebar moves the composer; the cut-out goes with it.
  goTo(3);
  const double before = tourView()->cutOut().x();
  model->preferences().setSidebarWidth(model->preferences().sidebarWidth() + 60);
  // The second condition matters: if the sidebar had not moved the composer, the old cut-out would
  // still match it and prove nothing.
  EXPECT_TRUE(waitFor([&] { return cutOutAround(visual("composer")) && tourView()->cutOut().x() > before; }));
  // A step whose element is not on screen shows its card in the middle: the quick buttons of a chat with
  // no messages, and the search place hidden from the sidebar.
  goTo(4);
  EXPECT_TRUE(waitFor([&] { return !tourView()->hasCutOut(); }));
  model->preferences().setHiddenTabs({SidebarTab::search});
  goTo(6);
  EXPECT_TRUE(waitFor([&] { return !tourView()->hasCutOut(); }));
  EXPECT_EQ(tourView()->cardCentre(), QPointF(overlay()->width() / 2, overlay()->height() / 2));
}

TEST_F(TourWindowTest, TakeTheTourFromTheHelpMenuInFocusModeAndFromTheHelpSheet) {
  // Marked as seen, so neither tour below can be one that started by itself.
  model->preferences().setTourSeenVersion(1);
  model->setFocusMode(true);
  settle();
  QMetaObject::invokeMethod(find("tourCommand"), "trigger");
  EXPECT_FALSE(model->focusMode());
  EXPECT_EQ(tour().currentStep(), std::optional<std::size_t>(0));
  ASSERT_TRUE(waitFor([&] { return overlayShown(); }));
  key(Qt::Key_Return);
  EXPECT_EQ(tour().currentStep(), std::optional<std::size_t>(1));
  key(Qt::Key_Escape);
  EXPECT_FALSE(tour().running());

  // The help sheet's button closes the sheet, then the tour comes up and takes the keys.
  key(Qt::Key_Slash, Qt::ShiftModifier | Qt::ControlModifier);
  QObject* sheet = openedSheet("helpSheet");
  ASSERT_NE(sheet, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("helpTakeTour"));
  // The click first has to close the sheet, so the tour is waited for instead of being checked at
  // once.
  ASSERT_TRUE(waitFor([&] { return tour().running(); }));
  EXPECT_FALSE(model->sheets().isUp(HelpSheets::help));
  // Escape is sent only after the card has taken the focus, since before that it might reach
  // another item.
  EXPECT_TRUE(waitFor([&] { return find("tourNext")->property("activeFocus").toBool(); }));
  key(Qt::Key_Escape);
  EXPECT_FALSE(tour().running());
}

}  // namespace

}  // namespace tour_tests
