// Writes the main window in every theme family, light and dark, the sidebar alone with its chat list and
// Library tree unfolded, and the document preview sheet on a PDF and on its read text, as PNG files into
// the folder given as the first argument. Runs offscreen on a settings file of its own, so the user's
// settings are never touched.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQml/qqml.h>

#include <cstdio>

#include "App/Startup.hpp"
#include "AppModel/AppModel.hpp"
#include "Main/QmlTypes.hpp"
#include "Platform/Bytes.hpp"
#include "Platform/RawValues.hpp"
#include "Sidebar/SidebarRows.hpp"

Q_IMPORT_QML_PLUGIN(OrvikPlugin)

namespace {

using namespace sundrelane;

// A few chats (one Private, one incognito, one sealed locked chat) and a Library of two sections, one of
// which holds files it cannot show.
void addFixture(orvik::AppModel& model) {
  const auto chat = [](const char* title, bool isPrivate, bool incognito) {
    Conversation c = Conversation::started(isPrivate, incognito);
    c.title = title;
    return c;
  };
  std::vector<Conversation> chats{chat("Plan the spring garden", false, false),
                                  chat("Tax questions for this year", true, false),
                                  chat("Birthday present ideas", false, true),
                                  chat("Summarise the quarterly report", false, false)};
  const Uuid locked = Uuid::random();
  model.setConversations(chats);
  model.setSelectedID(chats.front().id);
  model.setLockedHeaders({{locked, LockedChatHeader{locked, Date{std::chrono::sys_days{std::chrono::year{2026} / 3 / 14}}, false}}});

  Workspace notes, work;
  notes.id = Uuid::random();
  notes.name = "Personal notes";
  work.id = Uuid::random();
  work.name = "Work";
  const auto page = [](const char* path, const char* title) { return PageSummary{PageID::fromPath(path), title, {}}; };
  model.setWorkspaces({notes, work});
  model.setAllWikiPages({{notes.id,
                          {page("garden/spring-planting", "Spring planting"), page("garden/compost", "Compost"),
                           page("recipes/bread", "Sourdough bread"), page("reading-list", "Reading list")}},
                         {work.id, {page("projects/atlas/launch", "Atlas launch"), page("meetings", "Meetings")}}});
  model.setHiddenFiles({{notes.id, {"Old Notes/Draft 1.md", "Scan 2.pdf"}}});
  model.setSelectedPage(orvik::PageRef{notes.id, PageID::fromPath("garden/compost")});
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
  addFixture(model);
  auto* sidebar = window->findChild<QQuickItem*>(QStringLiteral("sidebar"));
  auto* rows = sidebar ? sidebar->findChild<orvik::SidebarRows*>(QStringLiteral("sidebarRows")) : nullptr;
  if (rows == nullptr) {
    std::fprintf(stderr, "the window has no sidebar\n");
    return 1;
  }
  rows->toggleExpanded(QStringLiteral("orvikAI"));
  rows->toggleExpanded(QStringLiteral("library"));

  for (sundrelane::ThemeFamily family : sundrelane::allCases<sundrelane::ThemeFamily>()) {
    for (bool dark : {false, true}) {
      model.setThemeFamily(family);
      model.setAppearance(dark ? sundrelane::AppearanceChoice::darkMinimal : sundrelane::AppearanceChoice::lightEditorial);
      QTest::qWait(100);
      const std::string_view raw = sundrelane::rawValue(family);
      const QString suffix = QStringLiteral("%1-%2.png")
                                 .arg(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())),
                                      dark ? QStringLiteral("dark") : QStringLiteral("light"));
      const QImage picture = window->grabWindow();
      const QRectF side = sidebar->mapRectToScene(QRectF(0, 0, sidebar->width(), sidebar->height()));
      const qreal ratio = picture.devicePixelRatio();
      const QRect crop(QPointF(side.topLeft() * ratio).toPoint(), QSizeF(side.size() * ratio).toSize());
      for (const auto& [name, image] : {std::pair{"main-" + suffix, picture}, std::pair{"sidebar-" + suffix, picture.copy(crop)}}) {
        if (!image.save(folder + "/" + name)) {
          std::fprintf(stderr, "could not write %s\n", qPrintable(name));
          return 1;
        }
      }
    }
  }
  // The preview sheet of an attached letter, first on the PDF itself, then on the text Orvik read.
  model.setThemeFamily(sundrelane::ThemeFamily::standard);
  model.setAppearance(sundrelane::AppearanceChoice::lightEditorial);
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
