#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <QAccessible>
#include <QRegularExpression>
#include <QTextDocument>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <optional>
#include <set>

#include "ChatModelFixture.hpp"
#include "Controls/ModalFocus.hpp"
#include "Library/KnowledgeBase.hpp"
#include "MainWindowFixture.hpp"
#include "Settings/SettingsWindow.hpp"
#include "Theme/ThemePalette.hpp"

namespace accessibility_tests {

using orvik::ModalFocus;
using orvik::test::MainWindowTest;
using orvik::test::assistant;
using orvik::test::chatWith;
using orvik::test::user;
using orvik::test::waitFor;

namespace {

bool inside(const QQuickItem* container, const QQuickItem* item) {
  return item && (item == container || container->isAncestorOf(item));
}

// What Tab did round the whole of a window: where it started, the controls it stopped at, those that did
// not show that they had the keyboard, and whether it came round to the start.
struct TabMarks {
  QQuickItem* start = nullptr;
  QStringList met;
  QStringList unmarked;
  bool cameRound = false;
};

class KeyboardTest : public MainWindowTest {
 protected:
  // Tabs round the whole of `shown` from the control that has the keyboard. A control shows that it has the
  // keyboard when what is drawn on and just around it changes as Tab moves on; a field shows it with its
  // cursor.
  static TabMarks tabMarks(QQuickWindow& shown);
  // Each stop showed it, there were a few, and Tab came round.
  static void expectEveryStopMarked(const TabMarks& marks);
  QQuickItem* focus() const { return window->activeFocusItem(); }
  QQuickItem* composer() const { return item("composerField"); }
  void focusComposer() {
    ASSERT_NE(composer(), nullptr);
    composer()->forceActiveFocus();
    ASSERT_TRUE(waitFor([&] { return composer()->hasActiveFocus(); }));
  }
};

// Each way a sheet or dialog is opened from the window, with focus in the composer beforehand.
TEST_F(KeyboardTest, EverySheetTakesTheKeyboardKeepsItAndGivesItBackOnEscape) {
  struct Case {
    const char* what;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"help", [&] { view->run("help"); }},
      {"shortcuts", [&] { view->run("shortcuts"); }},
      {"checklist", [&] { view->run("checklist"); }},
      {"agent", [&] { model->openAgent(std::string()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    focusComposer();
    c.open();
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = ModalFocus::topModal(window)) != nullptr; }));
    // The keyboard is in the sheet, not in the field behind its dimmer.
    ASSERT_TRUE(waitFor([&] { return inside(sheet, focus()); }));
    // Typing reaches nothing behind it.
    for (const char typed : {'a', 'b', 'c'}) QTest::keyClick(window, typed);
    EXPECT_EQ(composer()->property("text").toString(), QString());
    // Tab and Shift+Tab go round the sheet's controls and never leave it.
    for (int i = 0; i < 12; ++i) {
      key(Qt::Key_Tab);
      EXPECT_TRUE(inside(sheet, focus())) << "Tab " << i;
    }
    for (int i = 0; i < 12; ++i) {
      key(Qt::Key_Backtab, Qt::ShiftModifier);
      EXPECT_TRUE(inside(sheet, focus())) << "Shift+Tab " << i;
    }
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return ModalFocus::topModal(window) == nullptr; }));
    EXPECT_TRUE(waitFor([&] { return composer()->hasActiveFocus(); }));
  }
}

TEST_F(KeyboardTest, FocusTakenBackBehindAnOpenSheetReturnsToTheSheet) {
  view->run("help");
  QQuickItem* sheet = nullptr;
  ASSERT_TRUE(waitFor([&] { return (sheet = ModalFocus::topModal(window)) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return inside(sheet, focus()); }));
  // Something behind the dimmer asks for the keyboard, as a chat that finishes loading does.
  composer()->forceActiveFocus();
  EXPECT_TRUE(waitFor([&] { return inside(sheet, focus()); }));
  model->sheets().closeSheet("help");
  EXPECT_TRUE(waitFor([&] { return ModalFocus::topModal(window) == nullptr; }));
}

TEST_F(KeyboardTest, TabLeavesTheComposerInsteadOfTypingATab) {
  focusComposer();
  key(Qt::Key_Tab);
  EXPECT_TRUE(waitFor([&] { return focus() && focus() != composer(); }));
  EXPECT_FALSE(composer()->property("text").toString().contains('\t'));
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(waitFor([&] { return composer()->hasActiveFocus(); }));
}

TEST_F(KeyboardTest, ReturnPressesAButtonReachedWithTheKeyboard) {
  // The rename prompt opens in its field, where Return renames; a button reached from there with Tab
  // answers on Return as it does on Space.
  key(Qt::Key_N, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return model->selectedConversation().has_value(); }));
  for (const Qt::Key pressed : {Qt::Key_Return, Qt::Key_Space}) {
    SCOPED_TRACE(pressed == Qt::Key_Return ? "Return" : "Space");
    model->chats().promptRename();
    QQuickItem* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = ModalFocus::topModal(window)) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return inside(dialog, focus()); }));
    QQuickItem* button = nullptr;
    for (int i = 0; i < 8 && !button; ++i) {
      key(Qt::Key_Tab);
      if (focus()->inherits("QQuickAbstractButton")) button = focus();
    }
    ASSERT_NE(button, nullptr);
    QSignalSpy clicked(button, SIGNAL(clicked()));
    key(pressed);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(waitFor([&] { return ModalFocus::topModal(window) == nullptr; }));
  }
}

TEST_F(KeyboardTest, ThePaletteGivesTheKeyboardBackWhenItCloses) {
  focusComposer();
  key(Qt::Key_K, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return focus() && focus() != composer(); }));
  key(Qt::Key_Escape);
  EXPECT_TRUE(waitFor([&] { return composer()->hasActiveFocus(); }));
}

// A button disabled while it has the keyboard (at work after a press, as the to-do panel's) drops it to the
// view around it; once it works again it has it back.
TEST_F(KeyboardTest, AControlDisabledWhileItHasTheKeyboardTakesItBack) {
  QQuickItem* mounted = mount(R"(
      FocusScope {
          Button { objectName: "worker"; text: "Work" }
          Button { objectName: "other"; x: 100; text: "Other" }
      })",
                              QRectF(0, 0, 200, 40));
  ASSERT_NE(mounted, nullptr);
  auto* worker = qobject_cast<QQuickItem*>(findIn(mounted, "worker"));
  ASSERT_NE(worker, nullptr);
  worker->forceActiveFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitFor([&] { return worker->hasActiveFocus(); }));
  worker->setEnabled(false);
  ASSERT_TRUE(waitFor([&] { return !worker->hasActiveFocus(); }));
  worker->setEnabled(true);
  EXPECT_TRUE(waitFor([&] { return worker->hasActiveFocus(); }));
}

TabMarks KeyboardTest::tabMarks(QQuickWindow& shown) {
  TabMarks marks;
  marks.start = shown.activeFocusItem();
  if (marks.start == nullptr) return marks;
  struct Stop {
    QQuickItem* item;
    QRect area;
    QImage drawn;
  };
  std::optional<Stop> last;
  QList<QQuickItem*> met;
  for (int press = 0; press < 200; ++press) {
    QTest::keyClick(&shown, Qt::Key_Tab);
    settle();
    QQuickItem* stop = shown.activeFocusItem();
    const QImage drawn = shown.grabWindow();
    if (last && last->drawn.copy(last->area) == drawn.copy(last->area)) marks.unmarked << nameOf(last->item);
    last.reset();
    if (stop == nullptr || stop == marks.start || met.contains(stop)) break;
    met.append(stop);
    marks.met << nameOf(stop);
    if (stop->inherits("QQuickTextEdit") || stop->inherits("QQuickTextInput")) continue;
    const qreal ratio = qreal(drawn.width()) / shown.width();
    const QRectF around = stop->mapRectToScene(QRectF(-4, -4, stop->width() + 8, stop->height() + 8));
    last = Stop{stop, QRectF(around.topLeft() * ratio, around.size() * ratio).toAlignedRect().intersected(drawn.rect()),
                drawn};
  }
  marks.cameRound = shown.activeFocusItem() == marks.start;
  return marks;
}

void KeyboardTest::expectEveryStopMarked(const TabMarks& marks) {
  ASSERT_NE(marks.start, nullptr);
  EXPECT_TRUE(marks.cameRound) << "Tab did not come round to " << nameOf(marks.start).toStdString()
                               << ": " << marks.met.join(", ").toStdString();
  EXPECT_GE(marks.met.size(), 3);
  EXPECT_TRUE(marks.unmarked.isEmpty()) << marks.unmarked.join(", ").toStdString();
}

// On each page, the places not built yet among them, each control Tab stops at round the whole window shows
// that it has the keyboard.
TEST_F(KeyboardTest, EveryTabStopOfEachPageShowsThatItHasTheKeyboard) {
  const struct {
    const char* page;
    const char* command;  // what opens it, after the page before
  } pages[] = {{"chats", nullptr},     {"notes", "notes"}, {"wiki", "library"}, {"calendar", "calendar"},
               {"browser", "browser"}, {"rss", "rss"},     {"mail", "mail"},    {"friends", "friends"}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.page);
    if (page.command == nullptr) {
      focusComposer();
    } else {
      view->run(QString::fromLatin1(page.command));
      settle();
      if (focus() == nullptr || !focus()->activeFocusOnTab()) key(Qt::Key_Tab);
    }
    ASSERT_EQ(view->page(), QLatin1String(page.page));
    expectEveryStopMarked(tabMarks(*window));
  }
}

// In the settings window, on each pane, each control Tab stops at shows that it has the keyboard; the round
// starts on the pane's tab, where the window puts the keyboard.
TEST_F(KeyboardTest, EveryTabStopOfEachSettingsPaneShowsThatItHasTheKeyboard) {
  std::unique_ptr<QQuickWindow> settings(orvik::loadSettingsWindow(*engine));
  ASSERT_NE(settings, nullptr);
  settings->show();
  settings->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(settings.get()));
  const QVariantList panes = settings->property("panes").toList();
  ASSERT_FALSE(panes.isEmpty());
  for (const QVariant& pane : panes) {
    const QString title = pane.toMap().value("title").toString();
    SCOPED_TRACE(title.toStdString());
    QMetaObject::invokeMethod(settings.get(), "showPane", Q_ARG(QVariant, title));
    settle();
    auto* tab = qobject_cast<QQuickItem*>(findIn(settings.get(), "tab-" + title));
    ASSERT_NE(tab, nullptr);
    tab->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return tab->hasActiveFocus(); }));
    expectEveryStopMarked(tabMarks(*settings));
  }
}

// With a Library open, the side panel's save card and its Library modes work, and Tab reaches each of them
// (while they cannot be used, Tab passes them by, as it does every disabled control).
TEST_F(KeyboardTest, TabReachesTheSaveCardAndTheLibraryModesWhenTheyWork) {
  const auto chat = chatWith({user("Hi"), assistant("Hello")});
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  auto kbs = library().kbs();
  kbs[sundrelane::Uuid::random()] = std::make_shared<sundrelane::KnowledgeBase>(dir / "library");
  library().setKbs(kbs);
  settle();
  focusComposer();
  std::set<QString> reached;
  for (int i = 0; i < 200; ++i) {
    key(Qt::Key_Tab);
    if (focus() == composer()) break;
    if (focus()) reached.insert(focus()->objectName());
  }
  for (const char* name : {"saveCard", "wikiModeOff", "wikiModeAuto", "wikiModeAlways"}) {
    const QList<QQuickItem*> shown = itemsWith(window->contentItem(), "objectName", QString::fromUtf8(name));
    ASSERT_EQ(shown.size(), 1) << name;
    EXPECT_TRUE(shown[0]->isEnabled()) << name;
    EXPECT_TRUE(reached.count(QString::fromUtf8(name))) << name << " is not reached by Tab";
  }
}

// What a screen reader is given: the visible objects of the window's accessibility tree, in reading order.
struct Node {
  QAccessible::Role role;
  QString name;
  QAccessible::State state;
  bool pressable;
  QObject* object;  // what the node stands for
};

void walk(QAccessibleInterface* at, std::vector<Node>& out) {
  if (!at || !at->isValid() || at->state().invisible) return;
  const QAccessibleActionInterface* actions = at->actionInterface();
  out.push_back({at->role(), at->text(QAccessible::Name), at->state(),
                 actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction()), at->object()});
  for (int i = 0; i < at->childCount(); ++i) walk(at->child(i), out);
}

// The platform's accessibility, which the offscreen platform never turns on by itself.
QPlatformAccessibility* platformAccessibility() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }

// Accessibility is on before the window is made, as when a screen reader runs: the platform says a reader
// listens, so that what is made later (a control, a row) enters the tree as it would for a reader, and Qt
// sends its events.
class AccessibleTreeTest : public MainWindowTest {
 protected:
  AccessibleTreeTest() { platformAccessibility()->setActive(true); }
  ~AccessibleTreeTest() override { platformAccessibility()->setActive(false); }

  std::vector<Node> tree() const {
    std::vector<Node> nodes;
    walk(QAccessible::queryAccessibleInterface(window), nodes);
    return nodes;
  }
  // The tree with each menu of the window open in turn, as a reader that starts after the window is up meets
  // it: every control is in it, the menus' items among them.
  std::vector<Node> treeWithMenus() const {
    QAccessible::setActive(true);
    std::vector<Node> nodes = tree();
    for (QObject* menu : menus()) {
      // A menu whose button is not on screen cannot open.
      auto* button = menu->property("parent").value<QQuickItem*>();
      if (button == nullptr || !button->isVisible()) continue;
      QMetaObject::invokeMethod(menu, "open");
      EXPECT_TRUE(waitFor([&] { return menu->property("opened").toBool(); })) << menu->property("title").toString().toStdString();
      settle();
      const std::vector<Node> open = tree();
      nodes.insert(nodes.end(), open.begin(), open.end());
      QMetaObject::invokeMethod(menu, "close");
      EXPECT_TRUE(waitFor([&] { return !menu->property("visible").toBool(); }));
    }
    return nodes;
  }
  void show(const sundrelane::Conversation& chat) {
    model->chats().setConversations({chat});
    model->setSelectedID(chat.id);
    ASSERT_TRUE(waitFor([&] { return !itemsWith(window->contentItem(), "objectName", "userBubble").isEmpty(); }));
    settle();
  }
};

TEST_F(AccessibleTreeTest, AChatIsReadMessageByMessageWithItsStructure) {
  show(chatWith({user("What is the capital of Norway?"),
                 assistant("# Oslo\n\nIt is **Oslo**.\n\n- one\n- two\n\n```\nprint(1)\n```\n\n| City | People |\n|---|---|\n| Oslo | 700k |")},
                "Norway"));
  using R = QAccessible::Role;
  const std::vector<std::pair<R, QString>> expected = {
      {R::Heading, "Norway"},
      {R::Grouping, "You"},        {R::StaticText, "What is the capital of Norway?"},
      {R::Grouping, "Orvik"},      {R::Heading, "Oslo"},
      {R::StaticText, "It is Oslo."},
      {R::List, ""},               {R::ListItem, "one"}, {R::ListItem, "two"},
      {R::StaticText, "print(1)"},
      {R::Table, ""},              {R::ColumnHeader, "City"}, {R::ColumnHeader, "People"},
      {R::Cell, "Oslo"},           {R::Cell, "700k"},
  };
  // Each expected item is found after the one before it, so a reader meets them in this order.
  const std::vector<Node> nodes = tree();
  auto at = nodes.begin();
  for (const auto& [role, name] : expected) {
    at = std::find_if(at, nodes.end(), [&](const Node& n) { return n.role == role && (name.isEmpty() || n.name == name); });
    ASSERT_NE(at, nodes.end()) << "missing or out of order: role " << int(role) << " " << name.toStdString();
    ++at;
  }
}

TEST_F(AccessibleTreeTest, EveryControlSaysWhatItIsAndTheTextAroundItIsRead) {
  show(chatWith({user("Hi"), assistant("Hello")}));
  const std::vector<Node> nodes = tree();
  for (const Node& n : nodes) {
    if (n.role == QAccessible::ScrollBar) continue;  // named by what it scrolls, which the reader already says
    if (n.pressable || n.role == QAccessible::Button || n.role == QAccessible::ComboBox ||
        n.role == QAccessible::EditableText || n.role == QAccessible::PageTab) {
      EXPECT_FALSE(n.name.trimmed().isEmpty()) << "a control of role " << int(n.role) << " has no name";
    }
  }
  // The tip under the header and the side panel's help are read, not only the controls beside them.
  const auto hasText = [&](const QString& part) {
    return std::any_of(nodes.begin(), nodes.end(), [&](const Node& n) {
      return (n.role == QAccessible::StaticText || n.role == QAccessible::Heading) && n.name.contains(part);
    });
  };
  EXPECT_TRUE(hasText("Orvik reads your Library only when"));
  EXPECT_TRUE(hasText("Related pages"));
}

// With no Library, nothing can be saved: File > Save and the side panel's save card are greyed, and so is what
// only works with a Library. A reader hears each of them as unavailable, and every control that works as
// available; a control's keys are its shortcut, never part of its name.
TEST_F(AccessibleTreeTest, EachItemIsToldEnabledOrNotAsItIsAndNoNameHoldsKeys) {
  // Wide enough for the header to hold every control, so each menu's button shows.
  window->resize(1800, 1000);
  show(chatWith({user("Hi"), assistant("Hello")}));
  const std::vector<Node> nodes = treeWithMenus();
  static const QRegularExpression keys(QStringLiteral(R"((Ctrl|Meta|Alt|Shift)\+\S)"));
  std::set<QString> metDisabled;
  for (const Node& n : nodes) {
    const auto* item = qobject_cast<const QQuickItem*>(n.object);
    if (item == nullptr) continue;
    const std::string what = "role " + std::to_string(int(n.role)) + " \"" + n.name.toStdString() + "\" (" +
                             item->objectName().toStdString() + ")";
    EXPECT_EQ(bool(n.state.disabled), !item->isEnabled()) << what;
    if (!item->isEnabled()) {
      EXPECT_FALSE(n.state.focusable) << what;
      metDisabled.insert(item->objectName());
      if (const auto* action = item->property("action").value<QObject*>()) metDisabled.insert(action->objectName());
    }
    EXPECT_FALSE(n.name.contains(keys)) << what;
  }
  EXPECT_TRUE(metDisabled.count("saveCard")) << "the save card was not met";
  EXPECT_TRUE(metDisabled.count("saveCommand")) << "File > Save was not met";
}

TEST_F(AccessibleTreeTest, AControlWithKeysTellsThemAsItsShortcut) {
  struct Case {
    const char* objectName;
    const char* name;
    const char* keys;
  };
  const Case cases[] = {
      {"hideSidebar", "Hide the sidebar", "Meta+Ctrl+S"},
      {"hidePanel", "Hide the side panel", "Alt+Ctrl+0"},
      {"showPanelButton", "Show the side panel", "Alt+Ctrl+0"},
      {"leaveFocusMode", "Leave focus mode", "Shift+Ctrl+F"},
      {"calendarFullSize", "Open the calendar full size", "Ctrl+Y"},
      {"calendarPageClose", "Close the full calendar", "Ctrl+Y"},
  };
  // The full calendar's close button is made with its page.
  view->run("calendar");
  ASSERT_TRUE(waitFor([&] { return findIn(window, "calendarPageClose") != nullptr; }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objectName);
    QObject* control = findIn(window, QString::fromUtf8(c.objectName));
    ASSERT_NE(control, nullptr);
    QAccessibleInterface* at = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->text(QAccessible::Name).toStdString(), c.name);
    EXPECT_EQ(at->text(QAccessible::Accelerator).toStdString(), c.keys);
  }
  // A menu item tells its command's keys, and an item with an action that has a shortcut tells the shortcut,
  // given as keys or as a standard key.
  QQuickItem* mounted = mount(R"(
      Column {
          MenuItem { objectName: "printItem"; Accessible.name: text; action: Action { text: "p"; shortcut: "Ctrl+P" } }
          MenuItem { objectName: "copyItem"; Accessible.name: text; action: Action { text: "c"; shortcut: StandardKey.Copy } }
      })",
                              QRectF(0, 0, 200, 80));
  ASSERT_NE(mounted, nullptr);
  QAccessible::setActive(true);
  QObject* save = nullptr;
  QList<QObject*> objects = window->findChildren<QObject*>();
  objects += window->contentItem()->findChildren<QObject*>();
  for (QObject* object : objects) {
    const auto* action = object->inherits("QQuickMenuItem") ? object->property("action").value<QObject*>() : nullptr;
    if (action && action->objectName() == QLatin1String("saveCommand")) save = object;
  }
  for (const auto& [menuItem, keys] : {std::pair{save, "Ctrl+S"}, std::pair{findIn(mounted, "printItem"), "Ctrl+P"},
                                       std::pair{findIn(mounted, "copyItem"), "Ctrl+C"}}) {
    ASSERT_NE(menuItem, nullptr) << keys;
    QAccessibleInterface* at = QAccessible::queryAccessibleInterface(menuItem);
    ASSERT_NE(at, nullptr) << keys;
    EXPECT_EQ(at->text(QAccessible::Accelerator).toStdString(), keys);
  }
}

// Qt sends a screen reader an object's appearance itself (an alert or a notification is spoken when it shows);
// what is checked here is that the right objects appear, with their role and words, as often as they should.
TEST_F(AccessibleTreeTest, ANoticeIsAnAlertAndAFinishedReplyIsToldOnce) {
  const auto chat = chatWith({user("Name a fjord.")});
  show(chat);
  const auto has = [&](QAccessible::Role role, const QString& name) {
    const std::vector<Node> nodes = tree();
    return std::any_of(nodes.begin(), nodes.end(), [&](const Node& n) { return n.role == role && n.name == name; });
  };
  model->notices().report("The model server stopped.");
  EXPECT_TRUE(waitFor([&] { return has(QAccessible::AlertMessage, "The model server stopped."); }));

  // A streamed reply is told once, when it is stored, in plain words; its pieces are not told.
  QQuickItem* announcement = item("answerAnnouncement");
  ASSERT_NE(announcement, nullptr);
  std::vector<QString> told;
  QObject listening;  // ends the connection with the test, before the window goes
  QObject::connect(announcement, &QQuickItem::visibleChanged, &listening, [&] {
    if (announcement->isVisible()) told.push_back(announcement->property("words").toString());
  });
  model->sending().reply().begin(chat.id);
  model->sending().reply().open([](std::string_view piece) { return std::string(piece); }, sundrelane::currentDate());
  model->sending().reply().apply({sundrelane::StreamEvent::thinking("Fjords of the west.")});
  settle();
  EXPECT_TRUE(has(QAccessible::StatusBar, "Thinking…"));
  for (const char* piece : {"The ", "**Geiranger", "fjord**."}) {
    model->sending().reply().apply({sundrelane::StreamEvent::text(piece)});
    settle();
  }
  EXPECT_TRUE(told.empty());
  model->mutateSelected([](sundrelane::Conversation& c) { c.messages.push_back(assistant("The **Geirangerfjord**.")); });
  model->sending().reply().end();
  ASSERT_TRUE(waitFor([&] { return !told.empty(); }));
  EXPECT_EQ(told, std::vector<QString>{"The Geirangerfjord."});
  EXPECT_TRUE(has(QAccessible::Notification, "The Geirangerfjord."));
  // Choosing the chat again, or a message the user sends, tells nothing more.
  model->mutateSelected([](sundrelane::Conversation& c) { c.messages.push_back(user("And another?")); });
  settle();
  EXPECT_EQ(told.size(), 1u);
}

// What a screen reader says without the keyboard moving, as the platform's bridge would be sent it: each
// node of one role (a notification, which every reader says as it shows, or an alert, which some do) that
// appears, with its name then.
std::vector<QString>* toldLog = nullptr;
QAccessible::Role toldRole = QAccessible::Notification;

void recordTold(QAccessibleEvent* event) {
  if (toldLog == nullptr || event->type() != QAccessible::ObjectShow) return;
  QAccessibleInterface* at = event->accessibleInterface();
  if (at == nullptr) return;
  if (at->role() == toldRole) toldLog->push_back(at->text(QAccessible::Name));
}

// Takes the events Qt would give the platform's bridge while it lives (while the platform says a reader
// listens), of the nodes of `role`.
class ToldEvents {
 public:
  explicit ToldEvents(QAccessible::Role role = QAccessible::Notification)
      : previous_(QAccessible::installUpdateHandler(&recordTold)) {
    toldLog = &told_;
    toldRole = role;
  }
  ~ToldEvents() {
    toldLog = nullptr;
    QAccessible::installUpdateHandler(previous_);
  }
  // How often each of `words` was told, in the order asked.
  std::vector<int> counts(const std::vector<QString>& words) const {
    std::vector<int> out;
    for (const QString& w : words)
      out.push_back(int(std::count(told_.begin(), told_.end(), w)));
    return out;
  }
  const std::vector<QString>& all() const { return told_; }

 private:
  std::vector<QString> told_;
  QAccessible::UpdateHandler previous_;
};

// A reader learns of a notice and of a finished reply from the node that appears for it, without the keyboard
// moving: each is told once when it comes, a notice that stays is not told again when another joins it, and
// the pieces of a streamed reply are not told.
TEST_F(AccessibleTreeTest, EachNoticeAndEachFinishedReplyIsToldOnceAsItComes) {
  const auto chat = chatWith({user("Name a fjord.")});
  show(chat);
  settle();
  ToldEvents events;
  const QString stopped = QStringLiteral("The model server stopped.");
  const QString saved = QStringLiteral("Saved 2 pages to your Library.");
  model->notices().report(stopped.toStdString());
  ASSERT_TRUE(waitFor([&] { return events.counts({stopped}) == std::vector<int>{1}; }));
  model->notices().report(saved.toStdString(), orvik::NoticeContext::library());
  ASSERT_TRUE(waitFor([&] { return events.counts({saved}) == std::vector<int>{1}; }));
  settle();
  EXPECT_EQ(events.counts({stopped, saved}), (std::vector<int>{1, 1}));

  model->sending().reply().begin(chat.id);
  model->sending().reply().open([](std::string_view piece) { return std::string(piece); }, sundrelane::currentDate());
  for (const char* piece : {"The ", "**Geiranger", "fjord**."}) {
    model->sending().reply().apply({sundrelane::StreamEvent::text(piece)});
    settle();
  }
  model->mutateSelected([](sundrelane::Conversation& c) { c.messages.push_back(assistant("The **Geirangerfjord**.")); });
  model->sending().reply().end();
  const QString reply = QStringLiteral("The Geirangerfjord.");
  ASSERT_TRUE(waitFor([&] { return events.counts({reply}) == std::vector<int>{1}; }));
  settle();
  EXPECT_EQ(events.counts({stopped, saved, reply}), (std::vector<int>{1, 1, 1}));
  // Nothing else was told: no piece of the reply, no empty node.
  EXPECT_EQ(events.all().size(), 3u);
  // The same notice again after it went is new again.
  model->notices().clear(orvik::NoticeContext::Line::error);
  settle();
  model->notices().report(stopped.toStdString());
  EXPECT_TRUE(waitFor([&] { return events.counts({stopped}) == std::vector<int>{2}; }));
}

// A notice's row is an alert, which a reader may say when it shows: a row that stays when the notices change
// shows once, so only the notice that came is said, and a notice that went and came again is new.
TEST_F(AccessibleTreeTest, ANoticeRowShowsOnceWhileItStaysAsOthersComeAndGo) {
  show(chatWith({user("Name a fjord.")}));
  settle();
  ToldEvents alerts(QAccessible::AlertMessage);
  const QString stopped = QStringLiteral("The model server stopped.");
  const QString saved = QStringLiteral("Saved 2 pages to your Library.");
  const QString moved = QStringLiteral("Moved to the Library.");
  const struct {
    const char* step;
    std::function<void()> change;
    std::vector<int> shown;  // how often each of stopped, saved and moved has shown so far
  } steps[] = {
      {"an error comes", [&] { model->notices().report(stopped.toStdString()); }, {1, 0, 0}},
      {"a Library notice joins above it", [&] { model->notices().report(saved.toStdString(), orvik::NoticeContext::library()); }, {1, 1, 0}},
      {"an information notice joins between", [&] { model->notices().report(moved.toStdString(), orvik::NoticeContext::info()); }, {1, 1, 1}},
      {"the Library notice goes", [&] { model->notices().clear(orvik::NoticeContext::Line::library); }, {1, 1, 1}},
      {"the error goes", [&] { model->notices().clear(orvik::NoticeContext::Line::error); }, {1, 1, 1}},
      {"the error comes again", [&] { model->notices().report(stopped.toStdString()); }, {2, 1, 1}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.change();
    EXPECT_TRUE(waitFor([&] { return alerts.counts({stopped, saved, moved}) == s.shown; }));
    settle();
    EXPECT_EQ(alerts.counts({stopped, saved, moved}), s.shown);
  }
}

// The words a reader can be given at or below `at`: each node's name, description, value and shortcut, and
// the text of a node that has a text interface.
void toldWords(QAccessibleInterface* at, QStringList& out, int depth = 0) {
  if (at == nullptr || !at->isValid() || at->state().invisible || depth > 128) return;
  for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Accelerator})
    if (const QString words = at->text(kind).simplified(); !words.isEmpty()) out << words;
  if (QAccessibleTextInterface* text = at->textInterface(); text && text->characterCount() > 0)
    out << text->text(0, text->characterCount()).simplified();
  for (int i = 0; i < at->childCount(); ++i) toldWords(at->child(i), out, depth + 1);
}

// Whether any part of `item` can be seen: it and its parents show and are not see-through, and some of it lies
// inside the window and every view that clips it.
bool seen(const QQuickWindow& window, const QQuickItem* item) {
  QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                    .intersected(QRectF(0, 0, window.width(), window.height()));
  for (const QQuickItem* at = item; at != nullptr; at = at->parentItem()) {
    if (!at->isVisible() || at->opacity() <= 0) return false;
    if (at != item && at->clip()) area = area.intersected(at->mapRectToScene(QRectF(0, 0, at->width(), at->height())));
  }
  return area.width() > 0 && area.height() > 0;
}

// The words a text item shows, without the markup of rich text.
QString plainWords(const QQuickItem& item) {
  const QString text = item.property("text").toString();
  QVariant format = item.property("textFormat");
  if (!format.convert(QMetaType::fromType<int>()) || format.toInt() == Qt::PlainText) return text;
  QTextDocument document;
  document.setHtml(text);
  return document.toPlainText();
}

// Each text item at or below `root` that shows words a user can see (not a separator or a bullet, such as
// ":" or "•", which only mark); with `usableOnly`, none of a control that cannot be used.
void shownTexts(const QQuickWindow& window, QQuickItem* root, QList<QQuickItem*>& out, bool usableOnly = false) {
  if (!root->isVisible() || (usableOnly && !root->isEnabled())) return;
  static const QRegularExpression word(QStringLiteral(R"([\p{L}\p{N}])"));
  if ((root->inherits("QQuickText") || root->inherits("QQuickTextEdit") || root->inherits("QQuickTextInput")) &&
      plainWords(*root).contains(word) && seen(window, root))
    out << root;
  for (QQuickItem* child : root->childItems()) shownTexts(window, child, out, usableOnly);
}

// Every line a sighted user reads on a screen is in the accessibility tree, in a node's words or its text:
// the palette with its rows, the event sheet and a chat page. Each screen is named by the item that holds it.
TEST_F(AccessibleTreeTest, EveryLineAScreenShowsIsInTheTree) {
  show(chatWith({user("Plan a trip to **Bergen**."), assistant("## Day one\n\nTake the *Fløibanen* up.\n\n1. Fish market\n2. Bryggen")},
                "Bergen"));
  model->notices().report("Saved 2 pages to your Library.", orvik::NoticeContext::info());
  struct Case {
    const char* screen;
    std::function<void()> open;
    std::function<void()> close;
    const char* holder;
  };
  const Case cases[] = {
      {"chat page", [] {}, [] {}, "chatView"},
      {"palette", [&] { palette().setShown(true); }, [&] { palette().setShown(false); }, "palette"},
      {"palette with a query", [&] { palette().setShown(true); for (const char c : {'b', 'e', 'r', 'g'}) QTest::keyClick(window, c); },
       [&] { palette().setShown(false); }, "palette"},
      {"event sheet",
       [&] {
         QQuickItem* add = item("calendarNewEvent");
         ASSERT_NE(add, nullptr);
         add->forceActiveFocus(Qt::TabFocusReason);
         key(Qt::Key_Space);
       },
       [&] { key(Qt::Key_Escape); }, "eventEditSheet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    c.open();
    QQuickItem* holder = nullptr;
    ASSERT_TRUE(waitFor([&] {
      QObject* found = find(c.holder);
      holder = qobject_cast<QQuickItem*>(found);
      if (holder == nullptr && found != nullptr) holder = found->property("contentItem").value<QQuickItem*>();
      return holder != nullptr && seen(*window, holder);
    }));
    settle();
    QList<QQuickItem*> texts;
    shownTexts(*window, holder, texts);
    QStringList shown;
    for (const QQuickItem* text : texts) shown << plainWords(*text).simplified();
    EXPECT_FALSE(shown.isEmpty());
    QStringList told;
    toldWords(QAccessible::queryAccessibleInterface(window), told);
    QStringList missing;
    for (const QString& line : shown)
      if (std::none_of(told.begin(), told.end(), [&](const QString& words) { return words.contains(line); })) missing << line;
    EXPECT_TRUE(missing.isEmpty()) << "shown but not in the tree: " << missing.join(QStringLiteral(" | ")).toStdString();
    c.close();
    settle();
  }
}

// `top` drawn over the opaque `ground`.
QColor over(const QColor& top, const QColor& ground) {
  const double a = top.alphaF();
  return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)), float(top.greenF() * a + ground.greenF() * (1 - a)),
                          float(top.blueF() * a + ground.blueF() * (1 - a)));
}

// The WCAG contrast of two opaque colours.
double contrastOf(const QColor& a, const QColor& b) {
  return sundrelane::ThemePalette::contrast(a.rgb() & 0xFFFFFF, b.rgb() & 0xFFFFFF);
}

// What `item` is drawn on: the rectangles behind it (each filled rectangle it lies in, and the background of
// each control it is part of), laid over one another from the window's ground up.
QColor groundOf(const QQuickItem* item, const QColor& windowGround) {
  std::vector<QColor> layers;
  for (const QQuickItem* at = item->parentItem(); at != nullptr; at = at->parentItem()) {
    if (at->inherits("QQuickRectangle")) layers.push_back(at->property("color").value<QColor>());
    if (const auto* background = at->property("background").value<QQuickItem*>();
        background && background != item && background->isVisible() && !background->isAncestorOf(item) &&
        background->inherits("QQuickRectangle"))
      layers.push_back(background->property("color").value<QColor>());
  }
  QColor ground = windowGround;
  for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) ground = over(*layer, ground);
  return ground;
}

// The opacity `item` is drawn with, its own and its parents'.
double opacityOf(const QQuickItem* item) {
  double opacity = 1;
  for (; item != nullptr; item = item->parentItem()) opacity *= item->opacity();
  return opacity;
}

// Each line of text of a screen in the default light theme reaches 4.5:1 on what it is drawn on (3:1 when
// large). A control that cannot be used is left out, as it asks nothing of the user.
using ContrastTest = AccessibleTreeTest;

TEST_F(ContrastTest, EveryLineOfTheChatPageAndThePaletteCanBeReadInTheDefaultLightTheme) {
  model->preferences().setThemeFamily(sundrelane::ThemeFamily::standard);
  model->preferences().setAppearance(sundrelane::AppearanceChoice::lightEditorial);
  const auto chat = chatWith({user("Plan a trip to **Bergen**."), assistant("## Day one\n\nTake the *Fløibanen* up.\n\n> Bring a coat.\n\n`umbrella`\n\n1. Fish market\n2. Bryggen")},
                             "Bergen");
  show(chat);
  model->notices().report("Saved 2 pages to your Library.", orvik::NoticeContext::info());
  model->notices().report("The model server stopped.");
  const QColor windowGround = window->color();
  struct Case {
    const char* screen;
    std::function<void()> open;
    const char* holder;
  };
  const Case cases[] = {
      {"chat page", [] {}, "chatView"},
      {"palette", [&] { palette().setShown(true); }, "palette"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    c.open();
    QQuickItem* holder = nullptr;
    // Once it has faded in.
    ASSERT_TRUE(waitFor([&] { return (holder = item(c.holder)) != nullptr && holder->isVisible() && opacityOf(holder) == 1; }));
    settle();
    QList<QQuickItem*> texts;
    shownTexts(*window, holder, texts, true);
    for (QQuickItem* text : texts) {
      const QColor ground = groundOf(text, windowGround);
      QColor colour = text->property("color").value<QColor>();
      colour.setAlphaF(float(colour.alphaF() * opacityOf(text)));
      const QFont font = text->property("font").value<QFont>();
      const bool large = font.pixelSize() >= 24 || (font.pixelSize() >= 19 && font.weight() >= QFont::Bold);
      const double ratio = contrastOf(over(colour, ground), ground);
      EXPECT_GE(ratio, large ? 3.0 : 4.5) << "\"" << plainWords(*text).left(40).toStdString() << "\" ("
                                          << nameOf(text).toStdString() << ") " << colour.name(QColor::HexArgb).toStdString()
                                          << " on " << ground.name().toStdString();
    }
    EXPECT_GT(texts.size(), 3);
  }
}

// A reader meets each sheet as a modal dialog named by its title, and nothing of the window behind its
// dimmer until it closes. The sheets draw their titles in three ways: a popup's title (a confirmation), a
// heading of their own (help, the checklist) and the shared sheet's title line.
TEST_F(AccessibleTreeTest, ASheetIsAModalDialogNamedByItsTitleAndHidesTheWindowBehindIt) {
  show(chatWith({user("Hi"), assistant("Hello")}, "Greetings"));
  struct Case {
    const char* what;
    std::function<void()> open;
    std::function<void()> close;
    const char* name;
  };
  const Case cases[] = {
      {"help", [&] { view->run("help"); }, [&] { model->sheets().closeSheet("help"); }, "Help"},
      {"shortcuts", [&] { view->run("shortcuts"); }, [&] { model->sheets().closeSheet("shortcuts"); }, "Keyboard shortcuts"},
      {"rename", [&] { model->chats().promptRename(); }, [&] { view->cancelRename(); }, "Rename this chat"},
  };
  const auto named = [&](QAccessible::Role role, const QString& name) {
    const std::vector<Node> nodes = tree();
    return std::count_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.role == role && n.name == name; });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(named(QAccessible::Heading, "Greetings"), 1);
    c.open();
    QQuickItem* sheet = nullptr;
    ASSERT_TRUE(waitFor([&] { return (sheet = ModalFocus::topModal(window)) != nullptr; }));
    settle();
    QAccessibleInterface* at = QAccessible::queryAccessibleInterface(sheet);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->role(), QAccessible::Dialog);
    EXPECT_EQ(at->text(QAccessible::Name).toStdString(), c.name);
    EXPECT_TRUE(at->state().modal);
    EXPECT_EQ(named(QAccessible::Dialog, QString::fromUtf8(c.name)), 1);
    // The chat's title behind the dimmer is out of reach, as the composer is.
    EXPECT_EQ(named(QAccessible::Heading, "Greetings"), 0);
    QAccessibleInterface* composer = QAccessible::queryAccessibleInterface(item("composerField"));
    ASSERT_NE(composer, nullptr);
    EXPECT_TRUE(composer->state().invisible);
    c.close();
    ASSERT_TRUE(waitFor([&] { return ModalFocus::topModal(window) == nullptr; }));
    EXPECT_FALSE(composer->state().invisible);
  }
  // A menu is no dialog and leaves the window in reach.
  QObject* menu = menus().value(0);
  ASSERT_NE(menu, nullptr);
  QMetaObject::invokeMethod(menu, "open");
  ASSERT_TRUE(waitFor([&] { return menu->property("opened").toBool(); }));
  EXPECT_EQ(named(QAccessible::Heading, "Greetings"), 1);
  QMetaObject::invokeMethod(menu, "close");
}

}  // namespace

}  // namespace accessibility_tests
