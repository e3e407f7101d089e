// Every QML file of every module of the app loads and makes its object: a missing import, a type that
// moved to a module the file does not import, or a QML package that scripts/setup does not install fails
// here rather than when a user opens the screen.
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QRegularExpression>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainWindowFixture.hpp"

namespace qml_modules_tests {

using namespace ::orvik::test;
namespace {

// A module and the resource folder of its qmldir.
struct Module {
  const char* uri;
  const char* folder;
};

const Module kModules[] = {
    {"Orvik", ":/qt/qml/Orvik"},
    {"Orvik.Chat", ":/qt/qml/Orvik/Chat"},
    {"Orvik.SidePanel", ":/qt/qml/Orvik/SidePanel"},
    {"Orvik.Sidebar", ":/qt/qml/Orvik/Sidebar"},
    {"Orvik.Settings", ":/qt/qml/Orvik/Settings"},
    {"Orvik.Main", ":/qt/qml/Orvik/Main"},
};

// The QML files the module's qmldir names ("Type 1.0 Folder/Type.qml"), as resource paths.
QStringList filesOf(const Module& module) {
  QFile qmldir(QString::fromLatin1(module.folder) + "/qmldir");
  if (!qmldir.open(QIODevice::ReadOnly)) return {};
  QStringList files;
  const QRegularExpression type(QStringLiteral("^[A-Z]\\w* [0-9.]+ (\\S+\\.qml)$"));
  for (const QByteArray& line : qmldir.readAll().split('\n'))
    if (const auto match = type.match(QString::fromUtf8(line).trimmed()); match.hasMatch())
      files.append(QString::fromLatin1(module.folder) + "/" + match.captured(1));
  return files;
}

// The errors of `errors` other than a required property left unset: a component made bare has none of
// what its user gives it.
QStringList realErrors(const QList<QQmlError>& errors) {
  QStringList out;
  for (const QQmlError& error : errors)
    if (!error.description().contains(QLatin1String("Required property"))) out.append(error.toString());
  return out;
}

class QmlModuleTest : public MainWindowTest, public ::testing::WithParamInterface<Module> {};

TEST_P(QmlModuleTest, LoadsEveryFileAndMakesItsObject) {
  const QStringList files = filesOf(GetParam());
  ASSERT_FALSE(files.isEmpty()) << "no QML files listed for " << GetParam().uri;
  QStringList warnings;
  QObject::connect(engine.get(), &QQmlEngine::warnings, engine.get(), [&](const QList<QQmlError>& list) {
    for (const QQmlError& warning : list) warnings.append(warning.toString());
  });
  for (const QString& file : files) {
    SCOPED_TRACE(file.toStdString());
    QQmlComponent component(engine.get(), QUrl(QStringLiteral("qrc") + file));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    warnings.clear();
    std::unique_ptr<QObject> made(component.create());
    EXPECT_EQ(realErrors(component.errors()).join('\n').toStdString(), "");
    // A component with required properties is not made bare, and its bindings complain of what is unset;
    // one that is made must make no complaint.
    if (made) {
      EXPECT_EQ(warnings.join('\n').toStdString(), "");
    }
    made.reset();
    settle();
  }
}

// Every fixed word a file asks for ("SidePanelWords.noSources") is in its screen's table: an unknown key
// would show an empty label without a single complaint.
TEST_P(QmlModuleTest, EveryWordItAsksForIsInItsTable) {
  QString imports;
  for (const Module& module : kModules) imports += QStringLiteral("import %1\n").arg(QLatin1String(module.uri));
  const QRegularExpression asked(QStringLiteral("\\b([A-Z]\\w*Words)\\.(\\w+)"));
  for (const QString& file : filesOf(GetParam())) {
    SCOPED_TRACE(file.toStdString());
    QFile source(file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QStringList checks;
    for (const auto& match : asked.globalMatch(QString::fromUtf8(source.readAll())))
      checks.append(QStringLiteral("[\"%1\", %1]").arg(match.captured(0)));
    if (checks.isEmpty()) continue;
    QQmlComponent component(engine.get());
    component.setData((imports + QStringLiteral("import QtQml\nQtObject { property string missing: [%1]"
                                                ".filter(p => typeof p[1] !== \"string\" || p[1] === \"\")"
                                                ".map(p => p[0]).join(\", \") }"))
                          .arg(checks.join(',')).toUtf8(),
                      QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> made(component.create());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->property("missing").toString().toStdString(), "");
  }
}

// The sentences of a file that its words should hold instead: a string literal with a word in it that
// starts with a capital or holds a space, other than a comparison, a key sequence, an object name, a comment or markup.
QStringList sentencesIn(const QString& source) {
  static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
  static const QRegularExpression looksLikeWords(QStringLiteral(R"re(^[A-Z]|\s)re"));
  static const QRegularExpression hasAWord(QStringLiteral("[A-Za-z]{2}"));
  static const QRegularExpression markup(QStringLiteral(R"re([<>]|\w:\w)re"));
  static const QRegularExpression keySequence(QStringLiteral(R"re(^((Ctrl|Shift|Alt|Meta)\+)+\S+$)re"));
  static const QRegularExpression comment(QStringLiteral(R"re(^\s*//|\s//[^"]*$)re"));
  static const QRegularExpression skippedLine(QStringLiteral(R"re(^\s*(import|objectName|sequences?)\b)re"));
  static const QRegularExpression comparedBefore(QStringLiteral(R"re((===|!==|==|!=|\bcase)\s*$)re"));
  QStringList found;
  for (QString line : source.split('\n')) {
    if (skippedLine.match(line).hasMatch()) continue;
    if (const auto match = comment.match(line); match.hasMatch()) line.truncate(match.capturedStart());
    for (const auto& match : literal.globalMatch(line)) {
      const QString text = match.captured(1);
      if (!looksLikeWords.match(text).hasMatch() || !hasAWord.match(text).hasMatch() || markup.match(text).hasMatch() ||
          keySequence.match(text).hasMatch())
        continue;
      if (comparedBefore.match(line.left(match.capturedStart())).hasMatch()) continue;
      found.append(text);
    }
  }
  return found;
}

TEST_P(QmlModuleTest, WritesNoSentenceOfItsOwn) {
  for (const QString& file : filesOf(GetParam())) {
    SCOPED_TRACE(file.toStdString());
    QFile source(file);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(sentencesIn(QString::fromUtf8(source.readAll())).join(" | ").toStdString(), "");
  }
}

TEST(QmlSentences, AreFoundInValuesButNotInKeysComparisonsOrMarkup) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"(text: "Save")", "Save"},
      {R"(help: on ? "Stop reading" : "read")", "Stop reading"},
      {R"(ToolTip.text: "a sentence with spaces")", "a sentence with spaces"},
      {R"(name: "mic.fill")", ""},
      {R"(color: "transparent")", ""},
      {R"(visible: tab === "To-do")", ""},
      {R"(sequences: ["Ctrl+Return"])", ""},
      {R"(Command { text: MainWords.search; keys: "Shift+Ctrl+/" })", ""},
      {R"(objectName: "Send Button")", ""},
      {R"(text: (on ? "\u2713 " : "") + label)", ""},
      {R"(path: "M3.2 9.2 L16 9.2 Z")", ""},
      {R"(// "A comment"
text: x)", ""},
      {R"(text: "<p style=\"margin:0\">")", ""},
  };
  for (const auto& [source, expected] : cases)
    EXPECT_EQ(sentencesIn(QString::fromUtf8(source)).join(" | ").toStdString(), expected) << source;
}

INSTANTIATE_TEST_SUITE_P(Modules, QmlModuleTest, ::testing::ValuesIn(kModules), [](const auto& info) {
  std::string name = info.param.uri;
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
});

// The attachment button's file chooser: without a native one (as offscreen) Qt Quick draws its own, which
// needs the folder list module; a missing package crashes the app at the first press of the paperclip.
TEST_F(MainWindowTest, TheFileChooserOpensAndItsCancelAttachesNothing) {
  QObject* panel = find("filePanel");
  ASSERT_NE(panel, nullptr);
  model->newConversation(false);
  ASSERT_NE(model->selectedChat(), nullptr);
  model->attachFiles();
  ASSERT_TRUE(waitFor([&] { return panel->property("visible").toBool(); }));
  QMetaObject::invokeMethod(panel, "reject");
  ASSERT_TRUE(waitFor([&] { return !panel->property("visible").toBool(); }));
  QCoreApplication::processEvents();
  ASSERT_NE(model->selectedChat(), nullptr);
  EXPECT_TRUE(model->selectedChat()->attachments.value_or(std::vector<sundrelane::Attachment>{}).empty());
}

}  // namespace
}  // namespace qml_modules_tests
