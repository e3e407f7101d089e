// The main window as a screen reader meets it from a process of its own, over the accessibility bus: a sheet
// is a modal dialog named by its title, the palette's rows can be read, and a notice is heard as it comes.
// Runs on a virtual X server inside a private session bus, which starts the accessibility bus on demand.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "App/AccessibleItem.hpp"
#include "ChatModelFixture.hpp"
#include "Controls/ModalFocus.hpp"
#include "MainWindowFixture.hpp"
#include "Help/HelpSheets.hpp"

namespace outside_reader_tests {

using orvik::test::MainWindowTest;

// tests/app/atspi/outside-reader.py, run by the system's Python, whose GObject bindings reach AT-SPI.
class OutsideReader {
 public:
  // Starts the reader and gives its first answer: {"ready": true} once it listens, {"skip": why} when no
  // accessibility bus runs, or nothing when it failed.
  QJsonObject start() {
    process_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORVIK_OUTSIDE_READER)});
    return process_.waitForStarted(10000) ? next() : QJsonObject();
  }
  QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }
  ~OutsideReader() {
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) process_.kill();
  }

  // The shown nodes of this process's application, depth first.
  QJsonArray tree() { return ask("tree " + QByteArray::number(QCoreApplication::applicationPid()))["nodes"].toArray(); }
  // From now on, each notification and alert that shows is noted.
  void listen() { ask("listen"); }
  // The notifications and alerts noted since the last time asked.
  QJsonArray events() { return ask("events")["events"].toArray(); }

 private:
  QJsonObject ask(const QByteArray& request) {
    process_.write(request + '\n');
    return next();
  }
  // The reader's next answer; the window's event loop runs meanwhile, so the application answers the
  // reader's own questions.
  QJsonObject next() {
    // An event loop of its own rather than QTest::qWaitFor, which sleeps between rounds: the reader asks
    // the application a question per node, each answered within a round.
    QEventLoop loop;
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
    QObject::connect(&process_, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    QDeadlineTimer deadline(20000);
    while (!process_.canReadLine() && process_.state() != QProcess::NotRunning && !deadline.hasExpired()) loop.exec();
    return process_.canReadLine() ? QJsonDocument::fromJson(process_.readLine()).object() : QJsonObject();
  }

  QProcess process_;
};

QStringList statesOf(const QJsonObject& node) {
  QStringList out;
  for (const QJsonValue& state : node["states"].toArray()) out << state.toString();
  return out;
}

QList<QJsonObject> nodesOf(const QJsonArray& nodes, const QString& role) {
  QList<QJsonObject> out;
  for (const QJsonValue& node : nodes)
    if (node["role"].toString() == role) out << node.toObject();
  return out;
}

class OutsideReaderTest : public MainWindowTest {
 protected:
  void SetUp() override {
    // The reader listens before the window is made, so the application knows from the start that events
    // are wanted.
    const QJsonObject started = reader.start();
    if (started.contains("skip")) GTEST_SKIP() << started["skip"].toString().toStdString();
    ASSERT_TRUE(started["ready"].toBool()) << "the reader did not start: " << reader.errors().toStdString();
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    // As the application does before its window goes.
    const QAccessible::UpdateHandler previous = orvik::stopTellingReaders();
    MainWindowTest::TearDown();
    QAccessible::installUpdateHandler(previous);
  }

  // Each notification and alert heard to show, as "role: name", until `until` holds of them or ten seconds
  // have passed, and then what else comes while the window settles; sorted.
  QStringList heardShowing(const std::function<bool(const QStringList&)>& until) {
    QStringList heard;
    const auto listen = [&] {
      for (const QJsonValue& event : reader.events()) heard << event["role"].toString() + ": " + event["name"].toString();
    };
    static_cast<void>(QTest::qWaitFor([&] { listen(); return until(heard); }, 10000));
    settle();
    listen();
    heard.sort();
    return heard;
  }

  OutsideReader reader;
};

TEST_F(OutsideReaderTest, ASheetIsAModalDialogNamedByItsTitle) {
  const struct {
    const char* title;
    std::function<void(bool)> show;
  } cases[] = {{"Help", [&](bool up) { model->sheets().setUp(orvik::HelpSheets::help, up); }},
               {"Keyboard shortcuts", [&](bool up) { model->sheets().setUp(orvik::HelpSheets::shortcuts, up); }},
               {"Welcome to Orvik", [&](bool up) { model->sheets().setUp(orvik::HelpSheets::onboarding, up); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    c.show(true);
    ASSERT_TRUE(orvik::test::waitFor([&] { return orvik::ModalFocus::topModal(window) != nullptr; }));
    settle();
    const QList<QJsonObject> dialogs = nodesOf(reader.tree(), "dialog");
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0]["name"].toString().toStdString(), c.title);
    EXPECT_TRUE(statesOf(dialogs[0]).contains("modal")) << statesOf(dialogs[0]).join(' ').toStdString();
    c.show(false);
    ASSERT_TRUE(orvik::test::waitFor([&] { return orvik::ModalFocus::topModal(window) == nullptr; }));
  }
}

TEST_F(OutsideReaderTest, EveryRowOfThePaletteCanBeRead) {
  for (const char* title : {"Garden plan", "Trip to Bergen", "Tax return 2026"}) {
    sundrelane::Conversation chat = sundrelane::Conversation::started(false, false);
    chat.title = title;
    chat.messages = {orvik::test::user(std::string("about ") + title)};
    model->chats().modifyConversations([&](auto& list) { list.push_back(chat); });
  }
  key(Qt::Key_K, Qt::ControlModifier);
  ASSERT_TRUE(orvik::test::waitFor([&] { return palette().shown() && palette().indexBuiltAt().has_value(); }));
  // Searching brings the chats up among the commands.
  for (const char c : {'t', 'r', 'i'}) key(Qt::Key(Qt::Key_A + (c - 'a')));
  // The rows a sighted user sees: each inside the list's view. The index open at the first key may be
  // the one built before the chats came; the rows follow when the new one is in.
  QStringList shown;
  const auto readRows = [&] {
    settle();
    shown.clear();
    for (QQuickItem* row : itemsWith(window->contentItem(), "objectName", QStringLiteral("paletteRow"))) {
      QQuickItem* list = row;
      while (list != nullptr && !list->inherits("QQuickListView")) list = list->parentItem();
      if (list != nullptr &&
          list->mapRectToScene(list->boundingRect()).intersects(row->mapRectToScene(row->boundingRect())))
        shown << row->parentItem()->property("title").toString();
    }
    return shown.contains("Trip to Bergen");
  };
  ASSERT_TRUE(orvik::test::waitFor(readRows)) << shown.join(", ").toStdString();
  QStringList read;
  for (const QJsonValue& node : reader.tree()) read << node["name"].toString() << node["text"].toString();
  for (const QString& title : shown)
    EXPECT_TRUE(std::any_of(read.begin(), read.end(), [&](const QString& words) { return words.contains(title); }))
        << title.toStdString();
}

// A notice is heard as it comes, as a notification and as its alert row, and a notice that stays is not heard
// again when another joins it.
TEST_F(OutsideReaderTest, ANoticeIsHeardOnceAsItComes) {
  model->chats().setConversations({orvik::test::chatWith({orvik::test::user("Name a fjord.")})});
  model->setSelectedID(model->chats().conversations().front().id);
  settle();
  const QString stopped = QStringLiteral("The model server stopped.");
  const QString saved = QStringLiteral("Saved 2 pages to your Library.");
  reader.listen();
  model->notices().report(stopped.toStdString());
  const auto twoHeard = [](const QStringList& heard) { return heard.size() >= 2; };
  EXPECT_EQ(heardShowing(twoHeard).join(" | ").toStdString(),
            ("alert: " + stopped + " | notification: " + stopped).toStdString());
  model->notices().report(saved.toStdString(), orvik::NoticeContext::library());
  EXPECT_EQ(heardShowing(twoHeard).join(" | ").toStdString(),
            ("alert: " + saved + " | notification: " + saved).toStdString());
}

}  // namespace outside_reader_tests
