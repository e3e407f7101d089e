// Writes the main window in every theme family, light and dark, a chat with every kind of Markdown block in
// the standard family, light and dark, and the document preview sheet on a PDF and on its read text, as PNG
// files into the folder given as the first argument. Runs offscreen on a settings file of its own, so the
// user's settings are never touched.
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

Q_IMPORT_QML_PLUGIN(OrvikPlugin)
Q_IMPORT_QML_PLUGIN(Orvik_ChatPlugin)

namespace {

using namespace sundrelane;

bool write(QQuickWindow& window, const QString& folder, const QString& name) {
  QTest::qWait(150);
  if (window.grabWindow().save(folder + "/" + name)) return true;
  std::fprintf(stderr, "could not write %s\n", qPrintable(name));
  return false;
}

void setLook(orvik::AppModel& model, ThemeFamily family, bool dark) {
  model.setThemeFamily(family);
  model.setAppearance(dark ? AppearanceChoice::darkMinimal : AppearanceChoice::lightEditorial);
}

// A conversation about a garden whose answer uses every kind of block, with its reasoning and sources.
Conversation gardenChat() {
  Conversation chat = Conversation::started(false, false);
  chat.title = "Spring garden";
  chat.messages.push_back({Role::user, "How should I plan the **spring beds**? Keep it short.", {}, {}});
  chat.messages.push_back(
      {Role::assistant,
       "# Spring beds\n\nStart with what you wrote in [[Garden Plan]] and keep the *north bed* for greens. "
       "The seed shop at https://example.org/seeds has the list.\n\n"
       "## What goes where\n\n- North bed: lettuce and spinach\n  - sow every two weeks\n- South bed: tomatoes\n"
       "1. Dig in compost\n2. Sow after the last frost\n\n"
       "```python\nbeds = {\"north\": [\"lettuce\", \"spinach\"], \"south\": [\"tomato\"]}\nfor bed, crops in beds.items(): print(bed, crops)\n```\n\n"
       "> Water in the morning, never at noon.\n\n"
       "| Bed | Crop | Sow |\n|---|---|---|\n| North | Lettuce | March |\n| South | Tomato | May |\n\n---\n\n"
       "### Next step\n\nMark the beds with `stakes` this weekend.",
       std::vector<std::string>{"projects/garden-plan", "notes/seed-list"},
       1});
  chat.messages.push_back({Role::user, "And the herbs?", {}, {}});
  return chat;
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

  orvik::AppModel model(std::make_shared<SettingsStore>((data.path() + "/settings.json").toStdString()),
                        orvik::makeQtTimers());
  model.setShowOnboarding(false);
  qml_register_types_Orvik();
  qmlRegisterSingletonInstance("Orvik", 1, 0, "AppModel", &model);
  QQmlApplicationEngine engine;
  QQuickWindow* window = orvik::loadMainWindow(engine);
  if (window == nullptr) return 1;
  window->resize(1280, 800);
  if (!QTest::qWaitForWindowExposed(window)) return 1;

  for (ThemeFamily family : allCases<ThemeFamily>()) {
    for (bool dark : {false, true}) {
      setLook(model, family, dark);
      const std::string_view raw = rawValue(family);
      const QString name = QStringLiteral("main-%1-%2.png")
                               .arg(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())),
                                    dark ? QStringLiteral("dark") : QStringLiteral("light"));
      if (!write(*window, folder, name)) return 1;
    }
  }

  // The chat, its last question being answered: the live reply shows its thinking row.
  const Conversation chat = gardenChat();
  model.setConversations({chat});
  model.setSelectedID(chat.id);
  model.setThoughts({{chat.id.string() + "#1", orvik::Thought{"The user wants a short plan.", 4}}});
  model.setStreamStartedAt(currentDate());
  model.setStreamingConvoID(chat.id);
  model.setIsStreaming(true);
  model.setStreamingThinking("Herbs like sun; basil needs warmth, parsley is hardy…");
  window->resize(1280, 1120);
  for (bool dark : {false, true}) {
    setLook(model, ThemeFamily::standard, dark);
    if (!write(*window, folder, dark ? QStringLiteral("chat-dark.png") : QStringLiteral("chat-light.png"))) return 1;
  }
  model.setIsStreaming(false);
  model.setStreamingConvoID(std::nullopt);
  window->resize(1280, 800);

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
