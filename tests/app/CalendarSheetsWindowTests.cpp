// The to-do panel, the review sheets of proposed to-dos and dates, and the event sheet with its date and
// time picker, worked in the real main window with the keyboard and the mouse.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "Calendar/CalendarEvent.hpp"
#include "Calendar/CalendarTexts.hpp"
#include "Calendar/LocalCalendar.hpp"
#include "ChatModelFixture.hpp"
#include "MainWindowFixture.hpp"

namespace calendar_sheets_window_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
using namespace std::chrono_literals;

namespace {

// A local model that answers every request with one reply.
class OneAnswer final : public LLMProvider {
 public:
  explicit OneAnswer(std::string reply) : reply_(std::move(reply)) {}
  // The same id under which the test registers the model name "m1", so the fake takes the place of
  // the local provider.
  std::string id() const override { return "ollama"; }
  std::string displayName() const override { return "Local"; }
  bool isLocal() const override { return true; }
  // Returns without throwing or looking at the stop token, so this fake raises no objection to any
  // request.
  void verifyPrivate(const std::string&, std::stop_token) const override {}
  // Hands over the whole reply in a single call before returning; the request and the stop token
  // play no part, so a test gets the same text whatever it asked.
  void stream(const ChatRequest&, const TextSink& onText, std::stop_token) const override { onText(reply_); }

 private:
  std::string reply_;
};


}  // namespace

// Drives the sheets through the real window: a test puts a review, a draft or to-dos into the
// calendar model, works the items found by name, then reads the outcome back from the model.
// Sheets open and close over several event loop turns, which is why most steps wait on a condition
// before the next input.
class CalendarSheetsWindowTest : public MainWindowTest {
 protected:
  // Gives null when the object found is not a QQuickItem, so a wait can poll for a part that has
  // not been made yet by comparing with null.
  QQuickItem* part(const QString& name) { return qobject_cast<QQuickItem*>(findIn(window, name)); }
  QQuickItem* part(const char* name) { return part(QString::fromUtf8(name)); }
  void click(QQuickItem* target) {
    // A fatal assertion in a helper leaves only the helper: the test is marked as failed but
    // carries on with its next line.
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(target));
  }
  void type(const QString& text) {
    // The keys go to the window and so to whatever holds the focus; the field must be focused
    // first. toLatin1() turns a character outside Latin-1 into a null character, so pass only
    // Latin-1 text.
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
  }
  bool opened(const char* sheet) { return sheetOpen(sheet); }
  // The texts of the to-do panel's rows on screen, in order.
  std::vector<std::string> shownTodos() {
    std::vector<std::string> out;
    QQuickItem* panel = part("todoPanel");
    // An empty list instead of a failure, so that a wait can call this before the panel exists.
    if (panel == nullptr) return out;
    QList<QQuickItem*> rows;
    // A to-do row is told from the panel's other children by having both a "panel" and a "key"
    // property; rows that a filter hides are left out by their visibility.
    for (QQuickItem* child : panel->childItems())
      if (child->isVisible() && child->property("panel").isValid() && child->property("key").isValid()) rows.append(child);
    // The order of childItems() need not follow the places on screen, so the rows are sorted from
    // top to bottom before their texts are read.
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    for (QQuickItem* row : rows) out.push_back(row->property("text").toString().toStdString());
    return out;
  }
  QQuickItem* rowOf(const TodoItem& item) {
    // The row's key is the to-do's id as text, so a row is still found after its text, person or
    // position has changed. A copy of the item taken before the change will do.
    const auto rows = itemsWith(part("todoPanel"), "key", QString::fromStdString(item.id.string()));
    return rows.isEmpty() ? nullptr : rows.first();
  }
  // Opens the menu of the row of `item` and chooses its entry `name`, as clicks on them would.
  void choose(const TodoItem& item, const char* name) {
    QQuickItem* row = rowOf(item);
    ASSERT_NE(row, nullptr);
    click(qobject_cast<QQuickItem*>(findIn(row, "todoActions")));
    QObject* entry = findIn(row, QString::fromUtf8(name));
    ASSERT_NE(entry, nullptr) << name;
    // Emits the entry's signal by name instead of clicking it, so the step does not depend on
    // where the menu is placed.
    QMetaObject::invokeMethod(entry, "triggered");
  }
  void showTodoTab() {
    model->setContextTab(ContextTab::todo);
    model->preferences().setShowContextPanel(true);
    // The panel's item may appear only after the event loop has run, so its presence is waited for
    // before the layout is left to settle.
    ASSERT_TRUE(waitFor([&] { return part("todoPanel") != nullptr; }));
    settle();
  }
};

TEST_F(CalendarSheetsWindowTest, TheToDoQuickButtonEndsInTheReviewWhichAddsTheTickedInTheReviewsOrder) {
  // Has to be in place before the quick button is clicked. Whatever kind is asked for, it makes a
  // new provider with the same three to-dos; the markup in the third text shows later that such
  // tags are kept as plain characters.
  providerFactory = [](ProviderKind, const std::optional<std::string>&) -> std::unique_ptr<LLMProvider> {
    return std::make_unique<OneAnswer>(
        R"({"todos":[{"text":"Book the room","who":"me"},{"text":"Send figures","who":"Vesna"},{"text":"Print <b>tickets</b>","who":"me"}]})");
  };
  // The model name and the list of local models must both say "m1".
  library().setKbModelNames({{"ollama", "m1"}});
  models().setLocalModels({"m1"});  // the local server said so
  Conversation chat = Conversation::make(Uuid::random(), "Planning", currentDate(), Sensitivity::normal,
                                         {ChatMessage{Role::user, "Vesna sends the figures, I book the room.", {}, {}}},
                                         std::nullopt, std::nullopt);
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  // A to-do already in the list makes it visible that the reviewed ones are put above it.
  calendar().setTodos({todo("Older")});
  // A click on a disabled button does nothing, so the wait covers being enabled as well as being
  // there.
  ASSERT_TRUE(waitFor([&] { return part("quick_To Do") && part("quick_To Do")->isEnabled(); }));
  click(part("quick_To Do"));
  ASSERT_TRUE(waitFor([&] { return opened("todoReviewSheet") && part("todoProposal2") != nullptr; }));
  settle();
  EXPECT_EQ(part("todoReviewAdd")->property("text").toString(), "Add 3 to my list");
  EXPECT_EQ(part("todoWho1")->property("text").toString(), "Vesna");
  EXPECT_EQ(part("todoProposal2")->property("text").toString(), "Print <b>tickets</b>");

  // Everything unticked: Add rests and Return adds nothing.
  for (const char* name : {"todoProposal0", "todoProposal1", "todoProposal2"}) click(part(name));
  EXPECT_EQ(part("todoReviewAdd")->property("text").toString(), "Add 0 to my list");
  EXPECT_FALSE(part("todoReviewAdd")->isEnabled());
  key(Qt::Key_Return);
  EXPECT_TRUE(calendar().todoReview().has_value());

  // Ticked third, then first; the first's person typed with stray spaces.
  click(part("todoProposal2"));
  // The second proposal stays unticked, which is why "Send figures" is missing from the list
  // below.
  click(part("todoProposal0"));
  // Puts the keys in the person's field, so the Return that follows also shows that the sheet can
  // be confirmed from there.
  click(part("todoWho0"));
  type("  Rosa ");
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !calendar().todoReview().has_value(); }));
  // The first proposal comes before the third although it was ticked later: the review's order
  // counts, not the order of the clicks.
  EXPECT_EQ(textsOf(calendar().todos()), (std::vector<std::string>{"Book the room", "Print <b>tickets</b>", "Older"}));
  EXPECT_EQ(calendar().todos()[0].assignee, "Rosa");
  // A "who" of "me" in the reply ends as no assignee at all, not as a person called "me".
  EXPECT_EQ(calendar().todos()[1].assignee, std::nullopt);
  EXPECT_EQ(calendar().todos()[0].conversationID, chat.id);
  // The review leaves the model before the sheet has finished closing, so the sheet's visibility
  // needs a wait of its own.
  ASSERT_TRUE(waitFor([&] { return !find("todoReviewSheet")->property("visible").toBool(); }));
}

TEST_F(CalendarSheetsWindowTest, TheDateReviewShowsEachStartAndAddsTheTickedOnesWhileEscapeAddsNothing) {
  const LocalCalendar local = calendar().appCalendar();
  LocalCalendar::Cursor cursor(local);
  const Date nine = *cursor.wallTime(2026, 5, 4, 9, 30);
  const Date day = *cursor.startOfDay(2026, 5, 6);
  // One proposal of each kind: a timed hour from 9:30 to 10:30, and an all-day one running 24
  // hours from the start of its day.
  const EventReview review{Uuid::random(), "Trip", {{"Dentist", nine, nine + 1h, false}, {"Fair", day, day + 24h, true}}};
  calendar().setEventReview(review);
  ASSERT_TRUE(waitFor([&] { return opened("eventReviewSheet") && part("dateProposal1") != nullptr; }));
  settle();
  // Both proposals come ticked, hence the 2 without any click.
  EXPECT_EQ(part("dateReviewAdd")->property("text").toString(), "Add 2 to my calendar");
  // The day in full, and the time in hours and minutes without seconds.
  EXPECT_EQ(part("dateWhen0")->property("text").toString().toStdString(),
            local.formatted(nine, "yMMMMEEEEd") + " " + local.formatted(nine, "jmm"));
  // With seconds the time would read 9:30:00 and contain "30:00"; this catches that in any
  // language that writes times with colons.
  EXPECT_FALSE(part("dateWhen0")->property("text").toString().contains(QStringLiteral("30:00")));
  // An all-day proposal shows its date alone, without a time.
  EXPECT_EQ(part("dateWhen1")->property("text").toString().toStdString(), local.formatted(day, "yMMMMEEEEd"));

  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !calendar().eventReview().has_value(); }));
  EXPECT_TRUE(calendar().calendarEvents().empty());
  EXPECT_EQ(model->notices().info(), std::nullopt);

  calendar().setEventReview(review);
  ASSERT_TRUE(waitFor([&] { return opened("eventReviewSheet") && part("dateProposal0") != nullptr; }));
  settle();
  // This click unticks the dentist, so only the fair is left to add.
  click(part("dateProposal0"));
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !calendar().eventReview().has_value(); }));
  ASSERT_EQ(calendar().calendarEvents().size(), 1u);
  EXPECT_EQ(calendar().calendarEvents()[0].title, "Fair");
  EXPECT_TRUE(calendar().calendarEvents()[0].allDay);
}

TEST_F(CalendarSheetsWindowTest, TheToDoPanelAddsFiltersGivesMovesAndClearsDone) {
  const TodoItem mine = todo("Water plants");
  const TodoItem ned = todo("Fix bike", "ned");
  const TodoItem done = todo("Old task", std::nullopt, true);
  calendar().setTodos({mine, ned, done});
  showTodoTab();
  EXPECT_EQ(shownTodos(), (std::vector<std::string>{"Water plants", "Fix bike", "Old task"}));
  // Showing the panel must not take the keys by itself; only the shortcut below does.
  EXPECT_FALSE(part("todoAddField")->hasActiveFocus());

  // Alt+Ctrl+T puts the keys in the add field; Return adds the trimmed text on top and empties the field.
  key(Qt::Key_T, Qt::AltModifier | Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return part("todoAddField")->hasActiveFocus(); }));
  type("  Call Rosa  ");
  key(Qt::Key_Return);
  EXPECT_EQ(textsOf(calendar().todos()), (std::vector<std::string>{"Call Rosa", "Water plants", "Fix bike", "Old task"}));
  EXPECT_EQ(part("todoAddField")->property("text").toString(), "");
  // Blanks alone add nothing, so the count stays at 4, yet the field is emptied all the same.
  type("   ");
  key(Qt::Key_Return);
  EXPECT_EQ(calendar().todos().size(), 4u);
  EXPECT_EQ(part("todoAddField")->property("text").toString(), "");

  // The picker: "Mine", then a name written in another case.
  QObject* panelView = find("todoPanelView");
  ASSERT_NE(panelView, nullptr);
  // Only people who have been given a to-do are listed; the other three items have no assignee.
  EXPECT_EQ(panelView->property("filterNames").toStringList(), QStringList{"ned"});
  // Index 1 keeps the to-dos given to nobody: "Fix bike" belongs to ned and drops out, while the
  // done "Old task" stays.
  panelView->setProperty("filterIndex", 1);
  EXPECT_EQ(calendar().todoFilter(), "");
  ASSERT_TRUE(waitFor([&] { return shownTodos() == std::vector<std::string>{"Call Rosa", "Water plants", "Old task"}; }));
  calendar().setTodoFilter("NED");
  ASSERT_TRUE(waitFor([&] { return shownTodos() == std::vector<std::string>{"Fix bike"}; }));
  EXPECT_FALSE(part("todoEmpty")->isVisible());
  calendar().setTodoFilter(std::nullopt);

  // "Someone else…" asks for a name in a dialog whose field has the keys.
  settle();
  choose(mine, "todoGiveSomeone");
  ASSERT_TRUE(waitFor([&] { return opened("giveDialog") && part("giveName")->hasActiveFocus(); }));
  type("Vesna");
  key(Qt::Key_Return);
  // Index 1 is "Water plants", because "Call Rosa" was added above it.
  ASSERT_TRUE(waitFor([&] { return calendar().todos()[1].assignee == "Vesna"; }));
  settle();
  EXPECT_EQ(findIn(rowOf(mine), "todoPerson")->property("text").toString(), "@Vesna");

  // "Clear done" takes the done item away at once.
  click(qobject_cast<QQuickItem*>(findIn(part("todoPanel"), "todoClearDone")));
  EXPECT_EQ(textsOf(calendar().todos()), (std::vector<std::string>{"Call Rosa", "Water plants", "Fix bike"}));

  // "Move to my calendar…" opens the event sheet on the to-do's event; saving it takes the to-do away.
  settle();
  choose(ned, "todoMove");
  ASSERT_TRUE(waitFor([&] { return opened("eventEditSheet"); }));
  settle();
  EXPECT_EQ(part("eventHeading")->property("text").toString(), "New event");
  EXPECT_FALSE(part("eventDelete")->isVisible());
  EXPECT_EQ(part("eventTitle")->property("text").toString(), "Fix bike");
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return calendar().todos().size() == 2u; }));
  ASSERT_EQ(calendar().calendarEvents().size(), 1u);
  EXPECT_EQ(calendar().calendarEvents()[0].title, "Fix bike");
  // An event has no assignee here, so the person's name is carried over into the notes.
  EXPECT_EQ(calendar().calendarEvents()[0].notes, "For ned");
  EXPECT_EQ(model->notices().info(), std::string(CalendarTexts::moved));
}

TEST_F(CalendarSheetsWindowTest, TheEventSheetSavesByItsRulesAndItsPickerWorksByKeyboard) {
  const LocalCalendar local = calendar().appCalendar();
  LocalCalendar::Cursor cursor(local);
  const Date start = *cursor.wallTime(2026, 3, 3, 10, 0);
  CalendarEvent saved = CalendarEvent::make("Retreat", start, start + 1h, false);
  calendar().setCalendarEvents({saved});
  calendar().setEventDraft(saved);
  ASSERT_TRUE(waitFor([&] { return opened("eventEditSheet"); }));
  settle();
  // An event the calendar already holds gets this heading and a Delete button, unlike the new
  // event made from a to-do.
  EXPECT_EQ(part("eventHeading")->property("text").toString(), "Event");
  EXPECT_TRUE(part("eventDelete")->isVisible());
  ASSERT_TRUE(part("eventTitle")->hasActiveFocus());

  // A blank title keeps Save resting; Return does nothing then.
  key(Qt::Key_A, Qt::ControlModifier);
  // The blanks replace the selected title. The later "Retreat " is typed after them, so the field
  // then holds blanks on both sides and the stored title shows that they are trimmed.
  type("  ");
  EXPECT_FALSE(part("eventSave")->isEnabled());
  key(Qt::Key_Return);
  EXPECT_TRUE(calendar().eventDraft().has_value());
  type("Retreat ");

  // All day; the Ends picker, by keyboard: two days on, and never before the start's day.
  click(part("eventAllDay"));
  EXPECT_FALSE(part("eventStartHour")->isVisible());
  part("eventEndDay")->forceActiveFocus();
  key(Qt::Key_Space);
  ASSERT_NE(openedSheet("eventEndMonth"), nullptr);
  // Four days back from 3 March would be 27 February, and two forward from there 1 March. The
  // picker stops at the start's day instead, so the two steps right lead to 5 March.
  for (int i = 0; i < 4; ++i) key(Qt::Key_Left);
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !find("eventEndMonth")->property("visible").toBool(); }));

  // Repeating weekly with a last day before the start is refused with a line saying why.
  QObject* editor = find("eventEditSheet")->property("editor").value<QObject*>();
  ASSERT_NE(editor, nullptr);
  // Index 2 is the weekly rule, as the stored event shows below.
  editor->setProperty("repeatIndex", 2);
  settle();
  click(part("eventStopRepeating"));
  // 1 March lies two days before the start on 3 March, so the last day is refused and Save rests
  // until it is changed.
  editor->setProperty("until", QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
  settle();
  EXPECT_TRUE(part("eventLastDayRefused")->isVisible());
  EXPECT_FALSE(part("eventSave")->isEnabled());
  part("eventLastDayDay")->forceActiveFocus();
  key(Qt::Key_Space);
  ASSERT_NE(openedSheet("eventLastDayMonth"), nullptr);
  // One month on: 1 March becomes 1 April, which is after the start and lets the refusal go.
  key(Qt::Key_PageDown);
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !part("eventLastDayRefused")->isVisible(); }));

  QTest::mouseClick(window, Qt::LeftButton, {}, centre(part("eventSave")));
  ASSERT_TRUE(waitFor([&] { return !calendar().eventDraft().has_value(); }));
  ASSERT_EQ(calendar().calendarEvents().size(), 1u);
  const CalendarEvent& stored = calendar().calendarEvents()[0];
  EXPECT_EQ(stored.title, "Retreat");
  EXPECT_TRUE(stored.allDay);
  EXPECT_EQ(stored.start, *cursor.startOfDay(2026, 3, 3));
  // The end of an all-day event is exclusive: it is stored as the start of the day after the last
  // one, so 5 March becomes 6 March.
  EXPECT_EQ(stored.end, *cursor.startOfDay(2026, 3, 6));  // last day 5 March
  EXPECT_EQ(stored.repeatRule, EventRepeat::weekly);
  EXPECT_EQ(stored.repeatUntil, *cursor.startOfDay(2026, 4, 1));

  // Opened again, Ends shows the last day; Escape closes without saving.
  calendar().setEventDraft(stored);
  ASSERT_TRUE(waitFor([&] { return opened("eventEditSheet"); }));
  // The sheet turns the exclusive end back into the last day, so 6 March in the store reads 5
  // March here. Without that step each saving would make the event a day longer.
  EXPECT_EQ(find("eventEnd")->property("value").toDateTime().date(), QDate(2026, 3, 5));
  EXPECT_TRUE(part("eventStopRepeating")->property("checked").toBool());
  part("eventTitle")->forceActiveFocus();
  type("x");
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !calendar().eventDraft().has_value(); }));
  EXPECT_EQ(calendar().calendarEvents()[0].title, "Retreat");
}

// Finding the dates of a text twice: an event the calendar holds already (same start, the title the same
// but for letter case and blanks) comes unticked and says so, so Return adds only the new ones; the user
// can still tick it.
TEST_F(CalendarSheetsWindowTest, TheDateReviewLeavesWhatTheCalendarHoldsUntickedAndSaysSo) {
  LocalCalendar::Cursor cursor(calendar().appCalendar());
  const Date nine = *cursor.wallTime(2026, 5, 4, 9, 30);
  calendar().setCalendarEvents({CalendarEvent::make("Dentist", nine, nine + 1h, false)});
  const struct {
    const char* title;
    Date start;
    bool already;
  } proposals[] = {{" dentist", nine, true}, {"Dentist", nine + 1h, false}, {"Dentist check", nine, false}};
  EventReview review{Uuid::random(), "Trip", {}};
  // One full match and two near misses: the same title and start but for case and a blank, the
  // same title an hour later, and another title at the same start. Only the first counts as
  // already held.
  for (const auto& p : proposals) review.items.push_back({p.title, p.start, p.start + 1h, false});
  calendar().setEventReview(review);
  ASSERT_TRUE(waitFor([&] { return opened("eventReviewSheet") && part("dateProposal2") != nullptr; }));
  settle();
  for (int i = 0; i < 3; ++i) {
    const std::string index = std::to_string(i);
    EXPECT_EQ(part(("dateProposal" + index).c_str())->property("checked").toBool(), !proposals[i].already) << i;
    QQuickItem* note = part(("dateAlready" + index).c_str());
    // The note exists in every row and is merely hidden where it does not apply, so it is checked
    // for visibility, not for presence.
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->isVisible(), proposals[i].already) << i;
    if (proposals[i].already) {
      EXPECT_EQ(note->property("text").toString(), "Already in your calendar");
    }
  }
  EXPECT_EQ(part("dateReviewAdd")->property("text").toString(), "Add 2 to my calendar");
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !calendar().eventReview().has_value(); }));
  // The one held before plus the two still ticked; the matching proposal is not added a second
  // time.
  EXPECT_EQ(calendar().calendarEvents().size(), 3u);

  calendar().setEventReview(review);
  ASSERT_TRUE(waitFor([&] { return opened("eventReviewSheet") && part("dateProposal0") != nullptr; }));
  settle();
  click(part("dateProposal0"));
  // By now the calendar holds all three proposals, since the first round added the other two. They
  // all come unticked, and the one click brings the count from 0 to 1.
  EXPECT_EQ(part("dateReviewAdd")->property("text").toString(), "Add 1 to my calendar");
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !calendar().eventReview().has_value(); }));
}

// The event sheet holds the longest dates its pickers show ("Wednesday, 16 December 2026" and a time)
// inside the window at the default size and the smallest, and Tab reaches each of its controls in sight.
TEST_F(CalendarSheetsWindowTest, TheEventSheetHoldsItsLongestDatesInsideTheWindowAtBothSizes) {
  LocalCalendar::Cursor cursor(calendar().appCalendar());
  const Date start = *cursor.wallTime(2026, 12, 16, 10, 0);
  CalendarEvent event = CalendarEvent::make("Winter market", start, start + 1h, false);
  // A repeat with a last day makes the sheet show its third date picker as well, so the sheet is
  // measured at its fullest.
  event.repeatRule = EventRepeat::weekly;
  event.repeatUntil = *cursor.wallTime(2026, 12, 30, 10, 0);
  for (const QSize size : {QSize(1100, 720), QSize(900, 580)}) {
    SCOPED_TRACE(size.width());
    resizeTo(size.width(), size.height());
    // Set again for each size, because the Escape at the end of the round drops the draft.
    calendar().setEventDraft(event);
    ASSERT_TRUE(waitFor([&] { return opened("eventEditSheet"); }));
    settle();
    QObject* sheet = find("eventEditSheet");
    // The parent of the content item is the popup's own frame, which includes the padding, so the
    // whole sheet is measured and not just what it contains.
    auto* frame = sheet->property("contentItem").value<QQuickItem*>()->parentItem();
    EXPECT_TRUE(QRectF(0, 0, size.width(), size.height())
                    .contains(frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()))));
    for (const char* picker : {"eventStartDay", "eventEndDay", "eventLastDayDay", "eventStartMinute"}) {
      QQuickItem* control = part(picker);
      ASSERT_NE(control, nullptr) << picker;
      EXPECT_TRUE(inSight(control)) << picker;
    }
    // The day's button shows its whole date.
    QQuickItem* day = part("eventStartDay");
    auto* label = day->property("contentItem").value<QQuickItem*>();
    // A label narrower than its implicit width would be cut short; the half pixel allows for
    // rounding.
    EXPECT_LE(label->implicitWidth(), label->width() + 0.5);
    const TabRound round = tabRound(sheet);
    EXPECT_TRUE(round.outOfSight.isEmpty()) << round.outOfSight.join(", ").toStdString();
    EXPECT_TRUE(round.unreached.isEmpty()) << round.unreached.join(", ").toStdString() << " of "
                                           << round.reached.join(", ").toStdString();
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !calendar().eventDraft().has_value(); }));
  }
}

// A click on a day of the picker's month picks that day and nothing else: the full calendar's day under
// it keeps its selection.
TEST_F(CalendarSheetsWindowTest, PickingADayInThePickerLeavesTheCalendarBehindAlone) {
  LocalCalendar::Cursor cursor(calendar().appCalendar());
  const Date start = *cursor.wallTime(2026, 3, 3, 10, 0);
  calendar().setCalendarMonth(start);
  // The selection starts on 3 March, a day the test never picks, so a click falling through to the
  // page would show as a change.
  calendar().setCalendarSelectedDay(start);
  model->setSidebarMode(SidebarMode::calendar);
  // The calendar page has to be there before the sheet opens over it, or there would be nothing
  // for a stray click to hit.
  ASSERT_TRUE(waitFor([&] { return part("calendarPage") != nullptr; }));
  calendar().setEventDraft(CalendarEvent::make("Retreat", start, start + 1h, false));
  ASSERT_TRUE(waitFor([&] { return opened("eventEditSheet"); }));
  settle();
  click(part("eventStartDay"));
  ASSERT_NE(openedSheet("eventStartMonth"), nullptr);
  settle();
  for (const char* dayName : {"eventStartCell20", "eventStartCell25"}) {
    SCOPED_TRACE(dayName);
    // Picking a day closes the picker. The first round finds it open from above; the second has to
    // open it again.
    if (!find("eventStartMonth")->property("opened").toBool()) {
      click(part("eventStartDay"));
      ASSERT_NE(openedSheet("eventStartMonth"), nullptr);
      settle();
    }
    QQuickItem* cell = part(dayName);
    ASSERT_NE(cell, nullptr);
    click(cell);
    ASSERT_TRUE(waitFor([&] { return !find("eventStartMonth")->property("visible").toBool(); }));
    settle();
    // The cell's name ends in its day: "eventStartCell" has 14 characters, so mid(14) of
    // "eventStartCell20" is "20".
    EXPECT_EQ(find("eventStart")->property("value").toDateTime().date().day(), QString(dayName).mid(14).toInt());
    EXPECT_EQ(calendar().calendarSelectedDay(), start);
    // Picking a day closes the picker alone; the sheet beneath it stays open with its draft.
    EXPECT_TRUE(opened("eventEditSheet"));
  }
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !calendar().eventDraft().has_value(); }));
}

}  // namespace calendar_sheets_window_tests
