#include "MainWindowFixture.hpp"

#include <QQmlComponent>
#include <QQmlContext>
#include <QtQml/qqml.h>

#include <filesystem>

#include "App/AccessibleItem.hpp"
#include "App/QmlTypes.hpp"

namespace orvik::test {

void MainWindowTest::SetUp() {
  // The Trash of these tests is the one in the temporary folder.
  std::filesystem::create_directories(dir / "data");
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString((dir / "data").string()));
  Services services;
  services.providerFactory = [this](sundrelane::ProviderKind kind, const std::optional<std::string>& key) {
    return providerFactory(kind, key);
  };
  services.timers = std::make_unique<FakeTimers>(clock);
  // Never the machine's own model server: nothing listens on the discard port, so the window sees none.
  services.localServerURL = "http://127.0.0.1:9";
  // Never the machine's own VPN state either: the window starts the VPN watch when it is first shown.
  services.vpnStatus = [] { return sundrelane::VPNStatus::unknown; };
  services.lockCost = lockCost;
  services.dictation = dictation;
  // Nothing reaches the desktop: links and files handed to it are only noted.
  services.openUrl = [this](const std::string& url) {
    openedUrls.push_back(url);
    return true;
  };
  services.revealFile = [this](const std::filesystem::path& file) { revealedFiles.push_back(file); };
  // Never the desktop's own portal: the window shows its own save dialog and folder chooser.
  services.filePortal = "org.orvik.test.NoPortal";
  auto fake = std::make_unique<FakeSynthesiser>();
  synthesiser = fake.get();
  services.synthesiser = std::move(fake);
  auto settings = std::make_shared<sundrelane::SettingsStore>(dir / "settings.json");
  if (!firstRun) {
    // A user past the first run: the setup checklist, the launch intro and the guided tour, which would
    // cover the window at launch, are tested on their own.
    settings->write("onboardingDone", true);
    settings->write("showIntro", false);
    if (tourSeen) settings->write("tourSeenVersion", 1);
  }
  model = std::make_unique<AppModel>(std::move(settings), std::move(services));
  app = std::make_unique<App>(*model);
  // Our accessible interface for items, installed before the window is made, as main() does.
  installAccessibleItems();
  engine = std::make_unique<QQmlApplicationEngine>();
  app->expose(*engine);
  if (beforeWindow) beforeWindow();
  window = loadMainWindow(*engine);
  ASSERT_NE(window, nullptr);
  window->resize(1400, 800);
  view = window->findChild<ContentView*>("contentState");
  ASSERT_NE(view, nullptr);
  window->requestActivate();
  if (!waitForFirstFrame) return;
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_TRUE(waitFor([&] { return madeAfterFirstFrame(); }));
}

bool MainWindowTest::madeAfterFirstFrame() const {
  if (!view->firstFrameDrawn()) return false;
  for (QObject* root : {static_cast<QObject*>(window), static_cast<QObject*>(window->contentItem())})
    for (QObject* object : root->findChildren<QObject*>())
      if (object->inherits("QQuickLoader") && object->property("status").toInt() == 2 /* Loader.Loading */)
        return false;
  return true;
}

void MainWindowTest::TearDown() {
  engine.reset();
  app.reset();
  model.reset();
}

QObject* MainWindowTest::find(const char* name) const {
  const QString wanted = QString::fromUtf8(name);
  if (QObject* found = window->findChild<QObject*>(wanted)) return found;
  return window->contentItem()->findChild<QObject*>(wanted);
}

QObject* MainWindowTest::findIn(QObject* root, const QString& name) {
  if (root == nullptr) return nullptr;
  if (root->objectName() == name) return root;
  for (QObject* child : root->children())
    if (QObject* found = findIn(child, name)) return found;
  if (auto* item = qobject_cast<QQuickItem*>(root))
    for (QQuickItem* child : item->childItems())
      if (QObject* found = findIn(child, name)) return found;
  return nullptr;
}

QList<QQuickItem*> MainWindowTest::itemsWith(QQuickItem* root, const char* property, const QVariant& value) {
  QList<QQuickItem*> out;
  if (root == nullptr || !root->isVisible()) return out;
  if (root->property(property) == value) out.append(root);
  for (QQuickItem* child : root->childItems()) out.append(itemsWith(child, property, value));
  return out;
}

namespace {

// Every object at or below `root`, through both the object tree and the visual tree (a list's rows).
void collect(QObject* root, QSet<QObject*>& found) {
  if (root == nullptr || found.contains(root)) return;
  found.insert(root);
  for (QObject* child : root->children()) collect(child, found);
  if (auto* item = qobject_cast<QQuickItem*>(root))
    for (QQuickItem* child : item->childItems()) collect(child, found);
}

}  // namespace

void MainWindowTest::makeOnDemand(QObject* root) {
  for (bool madeOne = true; madeOne;) {
    madeOne = false;
    QSet<QObject*> all;
    collect(root, all);
    if (auto* window = qobject_cast<QQuickWindow*>(root)) collect(window->contentItem(), all);
    for (QObject* object : std::as_const(all)) {
      if (object->metaObject()->indexOfMethod("make()") < 0 || object->property("made").value<QObject*>()) continue;
      QMetaObject::invokeMethod(object, "make");
      madeOne = madeOne || object->property("made").value<QObject*>() != nullptr;
    }
  }
}

QList<QObject*> MainWindowTest::menus() const {
  makeOnDemand(window);
  QList<QObject*> found;
  for (QObject* object : window->findChildren<QObject*>())
    if (object->inherits("QQuickMenu")) found.append(object);
  for (QObject* object : window->contentItem()->findChildren<QObject*>())
    if (object->inherits("QQuickMenu") && !found.contains(object)) found.append(object);
  return found;
}

QPoint MainWindowTest::centre(QQuickItem* target) {
  settle();
  return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
}

std::shared_ptr<QStringList> MainWindowTest::bindingLoops() const {
  auto loops = std::make_shared<QStringList>();
  QObject::connect(engine.get(), &QQmlEngine::warnings, engine.get(), [loops](const QList<QQmlError>& warnings) {
    for (const QQmlError& warning : warnings)
      if (warning.description().contains(QLatin1String("Binding loop"))) loops->append(warning.toString());
  });
  return loops;
}

void MainWindowTest::settle() {
  QTest::qWait(40);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QQuickItem* MainWindowTest::mount(const QByteArray& source, const QRectF& geometry) const {
  QQmlComponent component(engine.get());
  // Every module is imported, so a test mounts any module's view by its name.
  component.setData("import QtQuick\nimport QtQuick.Controls\nimport Orvik\nimport Orvik.Chat\nimport Orvik.SidePanel\n"
                    "import Orvik.Sidebar\nimport Orvik.Main\n" + source,
                    QUrl("qrc:/qt/qml/Orvik/Mounted.qml"));
  // The window's ContentView is there as `testView`.
  auto* context = new QQmlContext(engine->rootContext(), window);
  context->setContextProperty("testView", view);
  auto* made = qobject_cast<QQuickItem*>(component.create(context));
  if (made == nullptr) {
    ADD_FAILURE() << component.errorString().toStdString();
    return nullptr;
  }
  made->setParent(window->contentItem());
  made->setParentItem(window->contentItem());
  made->setZ(1000);
  made->setPosition(geometry.topLeft());
  made->setSize(geometry.size());
  return made;
}

QPoint MainWindowTest::centreOf(const char* name) const {
  QQuickItem* found = item(name);
  if (found == nullptr) return {};
  return found->mapToScene(QPointF(found->width() / 2, found->height() / 2)).toPoint();
}

QString MainWindowTest::nameOf(const QQuickItem* item) {
  if (!item->objectName().isEmpty()) return item->objectName();
  const QString text = item->property("text").toString();
  if (!text.isEmpty()) return text;
  return QString::fromUtf8(item->metaObject()->className());
}

bool MainWindowTest::inSight(QQuickItem* item) const {
  const QRectF whole = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  QRectF seen = whole.intersected(QRectF(0, 0, window->width(), window->height()));
  for (QQuickItem* view = item->parentItem(); view; view = view->parentItem())
    if (view->clip()) seen = seen.intersected(view->mapRectToScene(QRectF(0, 0, view->width(), view->height())));
  constexpr qreal slack = 1;
  if (seen.width() < whole.width() - slack) return false;
  if (seen.height() >= whole.height() - slack) return true;
  // Taller than what shows it: its top fills the view.
  return seen.top() <= whole.top() + slack && seen.height() >= 40;
}

void MainWindowTest::resizeTo(int width, int height) {
  window->resize(width, height);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->width() == width && window->height() == height; }, 3000));
  settle();
}

namespace {

// The controls at or below `root` that Tab stops at.
void tabStops(QQuickItem* root, QList<QQuickItem*>& out) {
  if (!root->isVisible() || !root->isEnabled()) return;
  if (root->activeFocusOnTab()) out.append(root);
  for (QQuickItem* child : root->childItems()) tabStops(child, out);
}

}  // namespace

MainWindowTest::TabRound MainWindowTest::tabRound(QObject* popup) {
  TabRound round;
  auto* content = popup->property("contentItem").value<QQuickItem*>();
  if (content == nullptr || content->parentItem() == nullptr) return round;
  QQuickItem* frame = content->parentItem();
  QList<QQuickItem*> stops;
  tabStops(frame, stops);
  QList<QQuickItem*> reached;
  for (int press = 0; press <= stops.size() + 2; ++press) {
    key(Qt::Key_Tab);
    settle();
    QQuickItem* focus = window->activeFocusItem();
    // A control's inner field (a spin box's text) stands for the control.
    for (QQuickItem* outer = focus ? focus->parentItem() : nullptr; outer && outer != frame; outer = outer->parentItem())
      if (stops.contains(outer) && outer->inherits("QQuickControl")) focus = outer;
    if (focus == nullptr || reached.contains(focus)) break;
    reached.append(focus);
    round.reached.append(nameOf(focus));
    if (!inSight(focus)) round.outOfSight.append(nameOf(focus));
  }
  for (QQuickItem* stop : stops) {
    // An inner field counts with its control, and a list with the row of it that took the keys.
    bool within = false;
    for (QQuickItem* control : reached) within = within || control->isAncestorOf(stop) || stop->isAncestorOf(control);
    if (!reached.contains(stop) && !within) round.unreached.append(nameOf(stop));
  }
  return round;
}

}  // namespace orvik::test
