// Writes the main window in every theme family, light and dark, then the side panel on each tab beside a
// small chat, the chat header with its strips and notices, an empty chat's greeting, and the document
// preview sheet on a PDF and on its read text, as PNG files into the folder given as the first argument.
// Runs offscreen on a settings file of its own, so the user's settings are never touched.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQml/qqml.h>

#include <cstdio>
#include <filesystem>

#include "App/Startup.hpp"
#include "AppModel/AppModel.hpp"
#include "Library/KnowledgeBase.hpp"
#include "Main/ContentView.hpp"
#include "Main/QmlTypes.hpp"
#include "Platform/Bytes.hpp"
#include "Platform/RawValues.hpp"

Q_IMPORT_QML_PLUGIN(OrvikPlugin)

namespace {

using namespace sundrelane;

bool save(QQuickWindow& window, const QString& folder, const QString& name) {
  QTest::qWait(150);
  if (window.grabWindow().save(folder + "/" + name)) return true;
  std::fprintf(stderr, "could not write %s\n", qPrintable(name));
  return false;
}

// A small fixture: two Library sections, a chat with an answer that used pages and two documents, and
// related pages and chats.
void fillChat(orvik::AppModel& model, const QString& dataFolder) {
  auto kbs = model.kbs();
  std::vector<Workspace> sections;
  for (const char* name : {"Garden", "Work"}) {
    const Uuid id = Uuid::random();
    const std::filesystem::path folder = (dataFolder + "/" + name).toStdString();
    std::filesystem::create_directories(folder);
    kbs[id] = std::make_shared<KnowledgeBase>(folder);
    sections.push_back(Workspace{id, name, {}, name, "personal", std::nullopt});
  }
  model.setKbs(kbs);
  model.setWorkspaces(sections);

  Conversation other = Conversation::started(false, false);
  other.title = "Seed catalogue order";
  Conversation chat = Conversation::started(false, false);
  chat.title = "Tomato seedlings";
  chat.messages = {{Role::user, "When should I move the seedlings outside?", {}, {}},
                   {Role::assistant, "After the last frost, once nights stay above 10 \u00B0C.",
                    std::vector<std::string>{sections[0].id.string() + "#garden/tomatoes",
                                             sections[0].id.string() + "#garden/frost-dates"},
                    {}}};
  chat.attachments = std::vector{Attachment::make(Uuid::random(), "planting-plan.pdf", "x", false),
                                 Attachment::make(Uuid::random(), "greenhouse notes.txt", "y", false)};
  chat.wikiMode = WikiMode::automatic;
  model.setConversations({chat, other});
  model.setSelectedID(chat.id);
  RetrievedPage tomatoes;
  tomatoes.pageID = PageID::fromPath("garden/tomatoes");
  tomatoes.title = "Tomatoes";
  tomatoes.wikiName = "Garden";
  RetrievedPage frost = tomatoes;
  frost.pageID = PageID::fromPath("garden/frost-dates");
  frost.title = "Frost dates";
  model.setRelatedPages({tomatoes, frost});
  model.setRelatedChats({ConversationRelator::Match{other.id, other.title, {"seedlings", "tomato"}}});
}

QQuickItem* mount(QQmlEngine& engine, QQuickWindow& window, const QByteArray& source, const QRectF& at) {
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Orvik\n" + source, QUrl("qrc:/qt/qml/Orvik/qml/Piece.qml"));
  // The window's own ContentView serves the pieces as `contentView`.
  auto* context = new QQmlContext(engine.rootContext(), &window);
  context->setContextProperty("contentView", window.findChild<orvik::ContentView*>("contentState"));
  auto* item = qobject_cast<QQuickItem*>(component.create(context));
  if (item == nullptr) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return nullptr;
  }
  item->setParent(window.contentItem());
  item->setParentItem(window.contentItem());
  item->setZ(500);
  item->setPosition(at.topLeft());
  item->setSize(at.size());
  return item;
}

bool showChatPieces(orvik::AppModel& model, QQmlEngine& engine, QQuickWindow& window, const QString& folder) {
  QTemporaryDir sections;
  fillChat(model, sections.path());
  for (ContextTab tab : allCases<ContextTab>()) {
    model.setContextTab(tab);
    const std::string_view raw = rawValue(tab);
    if (!save(window, folder, QStringLiteral("panel-%1.png").arg(QString::fromUtf8(raw.data(), raw.size()).toLower())))
      return false;
  }
  model.setContextTab(ContextTab::context);

  // The chat page's pieces, stacked over the page as the page will place them.
  auto* placeholder = window.findChild<QQuickItem*>("page");
  if (placeholder == nullptr) return false;
  const QRectF area = placeholder->mapRectToScene(QRectF(0, 0, placeholder->width(), placeholder->height()));
  const double left = area.x();
  const double width = area.width();
  QQuickItem* page = mount(engine, window, R"(
    Rectangle {
      color: Theme.background
      Column {
        width: parent.width
        ChatHeader { width: parent.width - 24; x: 12; view: contentView }
        Rectangle { width: parent.width; height: 1; color: Theme.hairline }
        ChatStrips { width: parent.width }
      }
      NoticeStack { width: parent.width; anchors.bottom: parent.bottom; anchors.bottomMargin: 60 }
    })",
                           QRectF(left, area.y() - window.contentItem()->y(), width, area.height()));
  if (page == nullptr) return false;
  model.setInfoNotice("Moved \"Tomato seedlings\" to the top.");
  model.setErrorMessage("Couldn\u2019t reach Ollama. Is it running?");
  if (!save(window, folder, "chat-header.png")) return false;
  delete page;

  Conversation empty = Conversation::started(false, false);
  model.modifyConversations([&](auto& list) { list.insert(list.begin(), empty); });
  model.setSelectedID(empty.id);
  QQuickItem* emptyState = mount(engine, window, R"(
    Rectangle {
      color: Theme.background
      EmptyState { width: parent.width - 48; x: 24; y: 60 }
    })",
                                 QRectF(left, area.y() - window.contentItem()->y(), width, area.height()));
  if (emptyState == nullptr) return false;
  const bool saved = save(window, folder, "empty-state.png");
  delete emptyState;
  return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: OrvikScreenshots <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  QTemporaryDir data;
  if (!data.isValid()) return 1;

  orvik::AppModel model(std::make_shared<sundrelane::SettingsStore>((data.path() + "/settings.json").toStdString()),
                        orvik::makeQtTimers());
  model.setShowOnboarding(false);
  qml_register_types_Orvik();
  qmlRegisterSingletonInstance("Orvik", 1, 0, "AppModel", &model);
  QQmlApplicationEngine engine;
  QQuickWindow* window = orvik::loadMainWindow(engine);
  if (window == nullptr) return 1;
  window->resize(1280, 800);
  if (!QTest::qWaitForWindowExposed(window)) return 1;

  for (sundrelane::ThemeFamily family : sundrelane::allCases<sundrelane::ThemeFamily>()) {
    for (bool dark : {false, true}) {
      model.setThemeFamily(family);
      model.setAppearance(dark ? sundrelane::AppearanceChoice::darkMinimal : sundrelane::AppearanceChoice::lightEditorial);
      QTest::qWait(100);
      const std::string_view raw = sundrelane::rawValue(family);
      const QString name = QStringLiteral("main-%1-%2.png")
                               .arg(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())),
                                    dark ? QStringLiteral("dark") : QStringLiteral("light"));
      if (!window->grabWindow().save(folder + "/" + name)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(name));
        return 1;
      }
    }
  }
  model.setThemeFamily(sundrelane::ThemeFamily::standard);
  model.setAppearance(sundrelane::AppearanceChoice::lightEditorial);
  // The side panel beside a chat on each tab, and the chat page's own pieces over the page.
  if (!showChatPieces(model, engine, *window, folder)) return 1;
  // The preview sheet of an attached letter, first on the PDF itself, then on the text Orvik read.
  model.newConversation(false);
  const std::string pdf = ORVIK_SCREENSHOT_PDF;
  sundrelane::Attachment letter = sundrelane::Attachment::make(
      sundrelane::Uuid::random(), "letter.pdf",
      "Dear Ada,\nThe meeting moved to Thursday at 10:30.\nBring the budget for 2027.", false);
  letter.bookmark = sundrelane::bytesOf(pdf);
  model.mutateSelected([&](sundrelane::Conversation& chat) { chat.attachments = std::vector{letter}; });
  model.openAttachmentPreview(QString::fromStdString(letter.id.string()));
  const auto shown = [&](const char* name) {
    auto* item = window->findChild<QQuickItem*>(QString::fromLatin1(name));
    // The PDF view draws its pages on a thread of its own: it shows once the page is drawn.
    const QVariant drawn = item != nullptr ? item->property("currentPageRenderingStatus") : QVariant();
    return item != nullptr && item->isVisible() && (!drawn.isValid() || drawn.toInt() == 1);
  };
  const auto grab = [&](const char* name, const char* shownItem) {
    if (!QTest::qWaitFor([&] { return shown(shownItem); }, 5000)) {
      std::fprintf(stderr, "%s did not show\n", shownItem);
      return false;
    }
    QTest::qWait(300);
    if (window->grabWindow().save(folder + "/" + QLatin1String(name))) return true;
    std::fprintf(stderr, "could not write %s\n", name);
    return false;
  };
  if (!grab("attachment-preview-pdf.png", "attachmentPreviewPdf")) return 1;
  auto* readText = window->findChild<QQuickItem*>(QStringLiteral("attachmentPreviewReadText"));
  if (readText == nullptr) return 1;
  QMetaObject::invokeMethod(readText, "clicked");
  if (!grab("attachment-preview-text.png", "attachmentPreviewText")) return 1;
  return 0;
}
