// Every QML file of every module of the app loads and makes its object: a missing import, a type that
// moved to a module the file does not import, or a QML package that scripts/setup does not install fails
// here rather than when a user opens the screen.
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlError>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainWindowFixture.hpp"
#include "support/TestHttpServer.hpp"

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
    {"Orvik.Privacy", ":/qt/qml/Orvik/Privacy"},
    {"Orvik.Palette", ":/qt/qml/Orvik/Palette"},
    {"Orvik.Library", ":/qt/qml/Orvik/Library"},
    {"Orvik.Help", ":/qt/qml/Orvik/Help"},
    {"Orvik.Tour", ":/qt/qml/Orvik/Tour"},
    {"Orvik.Documents", ":/qt/qml/Orvik/Documents"},
    {"Orvik.Agent", ":/qt/qml/Orvik/Agent"},
    {"Orvik.Calendar", ":/qt/qml/Orvik/Calendar"},
    {"Orvik.Notes", ":/qt/qml/Orvik/Notes"},
    {"Orvik.Feeds", ":/qt/qml/Orvik/Feeds"},
    {"Orvik.Friends", ":/qt/qml/Orvik/Friends"},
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

// The text of a QML file of a module; nothing when it cannot be read.
std::optional<QString> sourceOf(const QString& file) {
  QFile source(file);
  if (!source.open(QIODevice::ReadOnly)) return std::nullopt;
  return QString::fromUtf8(source.readAll());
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
    const auto source = sourceOf(file);
    ASSERT_TRUE(source.has_value());
    QStringList checks;
    for (const auto& match : asked.globalMatch(*source))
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
  static const QRegularExpression qmlFile(QStringLiteral(R"re(^\w+\.qml$)re"));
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
          keySequence.match(text).hasMatch() || qmlFile.match(text).hasMatch())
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
    const auto source = sourceOf(file);
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(sentencesIn(*source).join(" | ").toStdString(), "");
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
      {R"(source: on ? "KeysSettings.qml" : "Keys settings.qml")", "Keys settings.qml"},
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

// The files that draw the safe Markdown renderer's own HTML, which it has already cleaned: the only rich
// text of the app.
const QStringList kSafeRendererFiles = {QStringLiteral(":/qt/qml/Orvik/Base/InlineText.qml")};

// `source` with its comments blanked and the inside of each string literal blanked, line breaks kept, so that
// neither a brace nor a type name in them counts; a literal keeps its quotes.
QString blankedCode(const QString& source) {
  QString code = source;
  const auto blank = [&](qsizetype at) {
    if (code[at] != u'\n') code[at] = u' ';
  };
  for (qsizetype i = 0; i < code.size();) {
    const QStringView rest = QStringView(code).mid(i);
    if (rest.startsWith(u"//")) {
      while (i < code.size() && code[i] != u'\n') blank(i++);
    } else if (rest.startsWith(u"/*")) {
      const qsizetype end = code.indexOf(QLatin1String("*/"), i + 2);
      for (const qsizetype stop = end < 0 ? code.size() : end + 2; i < stop; ++i) blank(i);
    } else if (code[i] == u'"' || code[i] == u'\'' || code[i] == u'`') {
      const QChar quote = code[i++];
      for (; i < code.size() && code[i] != quote; ++i) {
        if (code[i] == u'\\' && i + 1 < code.size()) blank(i++);
        blank(i);
      }
      ++i;
    } else {
      ++i;
    }
  }
  return code;
}

// The Text, Label, TextEdit and TextArea elements of `source` that would read markup in their text: one
// with no `textFormat` of its own (a Text's default guesses) or with any format but plain text, as
// "line N: Type ...". Comments and string literals are blanked first, so that neither a brace nor a type
// name in them counts, and a `textFormat` counts only directly in the element, not in an item inside it.
QStringList richTextsIn(const QString& source) {
  const QString code = blankedCode(source);
  static const QRegularExpression element(QStringLiteral(R"re((?<![\w.])(Text|Label|TextEdit|TextArea)\s*\{)re"));
  static const QRegularExpression format(QStringLiteral(R"re(^textFormat\s*:\s*([^;\n}]*))re"));
  const auto partOfAName = [&](qsizetype at) {
    return at >= 0 && (code[at].isLetterOrNumber() || code[at] == u'_' || code[at] == u'.');
  };
  QStringList found;
  for (const auto& match : element.globalMatch(code)) {
    std::optional<QString> value;
    int depth = 0;
    for (qsizetype j = match.capturedEnd() - 1; j < code.size(); ++j) {
      if (code[j] == u'{') {
        ++depth;
      } else if (code[j] == u'}') {
        if (--depth == 0) break;
      } else if (depth == 1 && code[j] == u't' && !partOfAName(j - 1)) {
        if (const auto set = format.match(QStringView(code).mid(j)); set.hasMatch()) value = set.captured(1).trimmed();
      }
    }
    const QString where = QStringLiteral("line %1: %2").arg(code.left(match.capturedStart()).count(u'\n') + 1).arg(match.captured(1));
    if (!value)
      found.append(where + QStringLiteral(" without textFormat"));
    else if (*value != QLatin1String("Text.PlainText") && *value != QLatin1String("TextEdit.PlainText"))
      found.append(where + QStringLiteral(" with textFormat ") + *value);
  }
  return found;
}

// Text from outside (a title, a name, a server's message) is drawn as it is: a tag in it shows as a tag
// and never pulls in a file or an image.
TEST_P(QmlModuleTest, DrawsEveryTextAsPlainTextBesidesTheSafeRenderer) {
  for (const QString& file : filesOf(GetParam())) {
    if (kSafeRendererFiles.contains(file)) continue;
    SCOPED_TRACE(file.toStdString());
    const auto source = sourceOf(file);
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(richTextsIn(*source).join(" | ").toStdString(), "");
  }
}

TEST(QmlRichTexts, AreTextElementsWithoutPlainTextOfTheirOwn) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"Text { text: title }", "line 1: Text without textFormat"},
      {"Text { text: title; textFormat: Text.PlainText }", ""},
      {"Label {\n  text: name\n  textFormat: Text.RichText\n}", "line 1: Label with textFormat Text.RichText"},
      {"Item {\n  TextEdit { textFormat: TextEdit.AutoText }\n}", "line 2: TextEdit with textFormat TextEdit.AutoText"},
      {"TextArea { textFormat: on ? TextEdit.PlainText : TextEdit.RichText }",
       "line 1: TextArea with textFormat on ? TextEdit.PlainText : TextEdit.RichText"},
      {"Text { textFormat: Text.StyledText }", "line 1: Text with textFormat Text.StyledText"},
      // Only the element's own format counts, not one of an item inside it or around it.
      {"Text { Item { textFormat: Text.PlainText } }", "line 1: Text without textFormat"},
      {"Item { textFormat: Text.PlainText; Text {} }", "line 1: Text without textFormat"},
      {"Text { font { bold: true } textFormat: Text.PlainText }", ""},
      {"Text { readonly property int otherTextFormat: 1 }", "line 1: Text without textFormat"},
      {"contentItem: Text {\n  text: on ? \"{\" : \"}\"\n  textFormat: Text.PlainText\n}", ""},
      {"component Caption: Text {\n}\nCaption { text: x }", "line 1: Text without textFormat"},
      // Types that merely end in Text, and names in comments and strings, are not text elements.
      {"PlainTextArea {} TextField {} RichText {} StripText {} Theme.Text {}", ""},
      {"// Text { }\nobjectName: \"Label { }\"\n/* TextEdit {\n} */", ""},
      {"Text { text: \"textFormat: Text.PlainText\" }", "line 1: Text without textFormat"},
  };
  for (const auto& [source, expected] : cases)
    EXPECT_EQ(richTextsIn(QString::fromUtf8(source)).join(" | ").toStdString(), expected) << source;
}

// ---- Controls that draw a text through the style ----

// How a control of Qt Quick Controls draws a text through its style, whose label reads markup in it (an
// image tag makes some controls fetch the image and others crash): the property drawn, and the one through
// which an element draws it itself instead ("" when there is none).
struct StyleDrawing {
  QString drawn;
  QString ownDrawing;
};
using Drawings = std::map<QString, StyleDrawing>;

const Drawings& styleDrawings() {
  static const Drawings table = [] {
    Drawings made;
    for (const char* type : {"Button", "ToolButton", "RoundButton", "DelayButton", "TabButton", "MenuItem",
                             "MenuBarItem", "ItemDelegate", "SwipeDelegate", "CheckDelegate", "RadioDelegate",
                             "SwitchDelegate", "CheckBox", "RadioButton", "Switch", "ToolTip"})
      made[QString::fromLatin1(type)] = {QStringLiteral("text"), QStringLiteral("contentItem")};
    made[QStringLiteral("Dialog")] = {QStringLiteral("title"), QStringLiteral("header")};
    made[QStringLiteral("Page")] = {QStringLiteral("title"), QStringLiteral("header")};
    made[QStringLiteral("GroupBox")] = {QStringLiteral("title"), QStringLiteral("label")};
    // A submenu's title is drawn by an item of the menu it opens from; the app's menus draw theirs
    // through a delegate of their own, so a menu with one counts as drawing its title itself.
    made[QStringLiteral("Menu")] = {QStringLiteral("title"), QStringLiteral("delegate")};
    made[QStringLiteral("ComboBox")] = {QStringLiteral("model"), QStringLiteral("delegate")};
    return made;
  }();
  return table;
}

// One element "Type { ... }" of blanked code: where its type name starts, its opening and closing brace.
struct Element {
  QString type;
  qsizetype start;
  qsizetype open;
  qsizetype close;
};

std::vector<Element> elementsOf(const QString& code) {
  static const QRegularExpression opening(QStringLiteral(R"re((?<![\w.])([A-Z]\w*)\s*\{)re"));
  std::vector<Element> out;
  for (const auto& match : opening.globalMatch(code)) {
    const qsizetype open = match.capturedEnd() - 1;
    qsizetype close = code.size();
    int depth = 0;
    for (qsizetype j = open; j < code.size(); ++j) {
      if (code[j] == u'{') {
        ++depth;
      } else if (code[j] == u'}' && --depth == 0) {
        close = j;
        break;
      }
    }
    out.push_back({match.captured(1), match.capturedStart(1), open, close});
  }
  return out;
}

bool opens(QChar c) { return c == u'{' || c == u'(' || c == u'['; }
bool closes(QChar c) { return c == u'}' || c == u')' || c == u']'; }

// The bindings written directly in `element` of blanked `code`, not those of an element or a function inside
// it: name to value. A value runs to the end of its line (or a ";") outside brackets, and on over a line
// break that an operator continues.
std::map<QString, QString> bindingsOf(const QString& code, const Element& element) {
  static const QRegularExpression binding(QStringLiteral(
      R"re(\s*(?:(?:readonly|required|default)\s+)*(?:property\s+[\w<>.]+\s+)?([A-Za-z_][\w.]*)\s*:(?!:))re"));
  static const QRegularExpression goesOn(QStringLiteral(R"re(\n\s*(\?|:|\+|&&|\|\||\.))re"));
  std::map<QString, QString> out;
  int depth = 0;
  bool statementStart = true;
  for (qsizetype j = element.open + 1; j < element.close; ++j) {
    if (depth == 0 && statementStart) {
      const auto match =
          binding.match(code, j, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
      if (match.hasMatch()) {
        qsizetype end = match.capturedEnd();
        for (int nested = 0; end < element.close; ++end) {
          const QChar c = code[end];
          if (opens(c)) {
            ++nested;
          } else if (closes(c)) {
            --nested;
          } else if (nested == 0 && (c == u';' || c == u'\n')) {
            if (c == u'\n' && goesOn.match(code, end, QRegularExpression::NormalMatch,
                                           QRegularExpression::AnchorAtOffsetMatchOption).hasMatch())
              continue;
            break;
          }
        }
        out[match.captured(1)] = code.mid(match.capturedEnd(), end - match.capturedEnd()).trimmed();
        j = end;
        statementStart = true;
        continue;
      }
    }
    const QChar c = code[j];
    if (opens(c)) ++depth;
    else if (closes(c)) --depth;
    if (c == u'\n' || c == u';' || opens(c) || closes(c)) statementStart = true;
    else if (!c.isSpace()) statementStart = false;
  }
  return out;
}

// Whether a blanked value can only give fixed words: string literals, numbers and the entries of the words
// tables ("ChatWords.send"), joined by "+" and chosen between by conditions of any kind.
bool isFixedWords(QString value) {
  value = value.trimmed();
  const auto topLevel = [](const QString& text, const std::function<bool(qsizetype)>& at) {
    int depth = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (opens(text[i])) ++depth;
      else if (closes(text[i])) --depth;
      else if (depth == 0 && at(i)) return i;
    }
    return qsizetype(-1);
  };
  // Parentheses around the whole are dropped.
  while (value.startsWith(u'(')) {
    int depth = 0;
    qsizetype match = -1;
    for (qsizetype i = 0; i < value.size(); ++i) {
      if (opens(value[i])) ++depth;
      else if (closes(value[i]) && --depth == 0) {
        match = i;
        break;
      }
    }
    if (match != value.size() - 1) break;
    value = value.mid(1, value.size() - 2).trimmed();
  }
  // "a ? b : c": only the two choices are shown.
  const qsizetype question = topLevel(value, [&](qsizetype i) { return value[i] == u'?'; });
  if (question >= 0) {
    if (question + 1 < value.size() && (value[question + 1] == u'?' || value[question + 1] == u'.')) return false;
    int pending = 0;
    const qsizetype colon = topLevel(value, [&](qsizetype i) {
      if (i <= question) return false;
      if (value[i] == u'?') ++pending;
      else if (value[i] == u':' && pending-- == 0) return true;
      return false;
    });
    if (colon < 0) return false;
    return isFixedWords(value.mid(question + 1, colon - question - 1)) && isFixedWords(value.mid(colon + 1));
  }
  static const QRegularExpression fixedTerm(
      QStringLiteral(R"re(^("\s*"|'\s*'|\d+(\.\d+)?|[A-Z]\w*Words\.\w+)$)re"));
  qsizetype from = 0;
  while (true) {
    const QString rest = value.mid(from);
    const qsizetype plus = topLevel(rest, [&](qsizetype i) { return rest[i] == u'+'; });
    const QString term = (plus < 0 ? rest : rest.left(plus)).trimmed();
    if (!fixedTerm.match(term).hasMatch()) return false;
    if (plus < 0) return true;
    from += plus + 1;
  }
}

// The types of `files` (resource paths) that draw a text through the style as the type they are made of
// does: a file whose root is such a type and draws nothing itself, and so on.
Drawings withTypesOf(const QStringList& files, Drawings drawings) {
  for (bool grew = true; grew;) {
    grew = false;
    for (const QString& file : files) {
      const auto source = sourceOf(file);
      if (!source) continue;
      const QString code = blankedCode(*source);
      const std::vector<Element> elements = elementsOf(code);
      if (elements.empty()) continue;
      const QString name = QFileInfo(file).baseName();
      const auto made = drawings.find(elements.front().type);
      if (drawings.contains(name) || made == drawings.end()) continue;
      if (!made->second.ownDrawing.isEmpty() && bindingsOf(code, elements.front()).contains(made->second.ownDrawing))
        continue;
      drawings[name] = made->second;
      grew = true;
    }
  }
  return drawings;
}

// The elements of `source` that draw a text bound to data through the style, as "line N: Type draws its
// property through the style": `drawings` and the file's inline components made of them.
QStringList styleDrawnIn(const QString& source, Drawings drawings) {
  const QString code = blankedCode(source);
  const std::vector<Element> elements = elementsOf(code);
  static const QRegularExpression component(QStringLiteral(R"re(\bcomponent\s+(\w+)\s*:\s*([A-Z]\w*)\s*\{)re"));
  for (const auto& match : component.globalMatch(code)) {
    const auto made = drawings.find(match.captured(2));
    if (made == drawings.end()) continue;
    const auto root = std::find_if(elements.begin(), elements.end(),
                                   [&](const Element& e) { return e.start == match.capturedStart(2); });
    if (root == elements.end()) continue;
    if (made->second.ownDrawing.isEmpty() || !bindingsOf(code, *root).contains(made->second.ownDrawing))
      drawings[match.captured(1)] = made->second;
  }
  QStringList found;
  for (const Element& element : elements) {
    const auto drawing = drawings.find(element.type);
    if (drawing == drawings.end()) continue;
    const auto bindings = bindingsOf(code, element);
    const auto drawn = bindings.find(drawing->second.drawn);
    if (drawn == bindings.end() || isFixedWords(drawn->second)) continue;
    if (!drawing->second.ownDrawing.isEmpty() && bindings.contains(drawing->second.ownDrawing)) continue;
    found.append(QStringLiteral("line %1: %2 draws its %3 through the style")
                     .arg(code.left(element.start).count(u'\n') + 1)
                     .arg(element.type, drawing->second.drawn));
  }
  return found;
}

// Every QML file of the app.
QStringList allFiles() {
  QStringList files;
  for (const Module& module : kModules) files += filesOf(module);
  return files;
}

// The style-drawing types of Qt Quick Controls and of the app.
const Drawings& appDrawings() {
  static const Drawings drawings = withTypesOf(allFiles(), styleDrawings());
  return drawings;
}

// A title, a name or a server's message shown on a control is drawn as it is, as on a Text.
TEST_P(QmlModuleTest, DrawsNoControlsTextFromOutsideThroughTheStyle) {
  for (const QString& file : filesOf(GetParam())) {
    SCOPED_TRACE(file.toStdString());
    const auto source = sourceOf(file);
    ASSERT_TRUE(source.has_value());
    EXPECT_EQ(styleDrawnIn(*source, appDrawings()).join(" | ").toStdString(), "");
  }
}

// The shared controls draw their own text, so that a screen may bind any text to them.
TEST(QmlSharedControls, DrawTheirTextThemselves) {
  QStringList drawnByTheStyle;
  for (const QString& file : filesOf(kModules[0]))
    if (file.contains(QLatin1String("/Controls/")) && appDrawings().contains(QFileInfo(file).baseName()))
      drawnByTheStyle.append(QFileInfo(file).baseName());
  EXPECT_EQ(drawnByTheStyle.join(", ").toStdString(), "");
}

TEST(QmlStyleDrawnTexts, AreControlsBoundToDataThatDrawNothingThemselves) {
  const Drawings drawings = [] {
    Drawings made = styleDrawings();
    made[QStringLiteral("SymbolItem")] = made[QStringLiteral("MenuItem")];
    return made;
  }();
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"Button { text: modelData.title }", "line 1: Button draws its text through the style"},
      {"Button { text: ChatWords.send }", ""},
      {"Button { text: \"OK\" }", ""},
      {"Button { text: on ? ChatWords.stop : (busy ? \"\" : ChatWords.send) }", ""},
      {"Button { text: ChatWords.fromSource.arg(title) }", "line 1: Button draws its text through the style"},
      {"Button { text: ChatWords.count + count }", "line 1: Button draws its text through the style"},
      {"Button { text: name ?? ChatWords.none }", "line 1: Button draws its text through the style"},
      {"Button {\n  text: title\n  contentItem: Text { text: parent.text; textFormat: Text.PlainText }\n}", ""},
      {"Item {\n  CheckBox { text: name }\n}", "line 2: CheckBox draws its text through the style"},
      {"Dialog { title: chat.title }", "line 1: Dialog draws its title through the style"},
      {"Dialog { title: chat.title; header: Item {} }", ""},
      {"Menu { title: place.name }", "line 1: Menu draws its title through the style"},
      {"Menu { title: place.name; delegate: PlainMenuItem {} }", ""},
      {"ComboBox { model: people }", "line 1: ComboBox draws its model through the style"},
      {"ComboBox { model: people; delegate: PlainMenuItem {} }", ""},
      {"ToolTip { text: help }", "line 1: ToolTip draws its text through the style"},
      {"SymbolItem { text: page.title }", "line 1: SymbolItem draws its text through the style"},
      {"component Row: MenuItem {}\nRow { text: page.title }", "line 2: Row draws its text through the style"},
      {"component Row: MenuItem { contentItem: Text {} }\nRow { text: page.title }", ""},
      // Only the element's own binding counts, wherever its value runs.
      {"Button { Text { text: title } }", ""},
      {"Button {\n  onClicked: { const text = title }\n}", ""},
      {"Button {\n  text: on\n      ? title\n      : ChatWords.none\n}", "line 1: Button draws its text through the style"},
      {"Button { property string text: title }", "line 1: Button draws its text through the style"},
      {"Button { ToolTip.text: title; Accessible.name: title }", ""},
      {"// Button { text: title }\nobjectName: \"Button { text: title }\"", ""},
  };
  for (const auto& [source, expected] : cases)
    EXPECT_EQ(styleDrawnIn(QString::fromUtf8(source), drawings).join(" | ").toStdString(), expected) << source;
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
  model->chats().newConversation(false);
  ASSERT_NE(model->selectedChat(), nullptr);
  model->chats().attachFiles();
  // The chooser is made the first time it is asked for.
  QObject* panel = nullptr;
  ASSERT_TRUE(waitFor([&] { return (panel = find("filePanel")) && panel->property("visible").toBool(); }));
  QMetaObject::invokeMethod(panel, "reject");
  ASSERT_TRUE(waitFor([&] { return !panel->property("visible").toBool(); }));
  QCoreApplication::processEvents();
  ASSERT_NE(model->selectedChat(), nullptr);
  EXPECT_TRUE(model->selectedChat()->attachments.value_or(std::vector<sundrelane::Attachment>{}).empty());
}

// Every visible item at or below `root` whose text holds `part`.
QList<QQuickItem*> itemsShowing(QQuickItem* root, const QString& part) {
  QList<QQuickItem*> out;
  if (root == nullptr || !root->isVisible()) return out;
  if (root->property("text").toString().contains(part)) out.append(root);
  for (QQuickItem* child : root->childItems()) out.append(itemsShowing(child, part));
  return out;
}

// A chat title, a local model's name and a server's message full of tags, in the real window: each shows
// its tags as text, and the image they name is neither drawn nor given its width.
TEST_F(MainWindowTest, TagsInTitlesNamesAndServerMessagesShowAsText) {
  const QString title = QStringLiteral(R"(<b>Bold</b><img src="file:///etc/hostname" width=3000>)");
  const std::string modelName = R"(<i>tagged</i><img src="m.png" width=3000>)";
  const QString serverMessage = QStringLiteral(R"(<h1>Server</h1><img src="file:///etc/hostname" width=3000>)");
  models().setProviderKind(sundrelane::ProviderKind::ollama);
  models().setOllamaRunning(true);
  models().setOllamaModels({modelName});
  models().setChatModels({modelName});
  models().setModel(modelName);
  sundrelane::Conversation chat = sundrelane::Conversation::started(false, false);
  chat.title = title.toStdString();
  chat.messages.push_back({sundrelane::Role::user, "Hello", {}, {}});
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  model->notices().report(serverMessage.toStdString());
  settle();

  QQuickItem* titleItem = item("chatTitle");
  ASSERT_NE(titleItem, nullptr);
  EXPECT_EQ(titleItem->property("text").toString(), title);
  EXPECT_EQ(titleItem->property("textFormat").toInt(), Qt::PlainText);

  makeOnDemand(window);
  QList<QQuickItem*> modelItems = find("localModels")->findChildren<QQuickItem*>("localModel");
  ASSERT_EQ(modelItems.size(), 1);
  EXPECT_EQ(modelItems[0]->property("text").toString().toStdString(), models().modelDisplayName(modelName));
  auto* modelLabel = modelItems[0]->property("contentItem").value<QQuickItem*>();
  ASSERT_NE(modelLabel, nullptr);
  EXPECT_EQ(modelLabel->property("textFormat").toInt(), Qt::PlainText);
  EXPECT_LT(modelItems[0]->implicitWidth(), 3000);
  // Its tooltip names it too, as does any tooltip of the window that shows an outside name.
  QObject* modelHelp = find("localModelHelp");
  ASSERT_NE(modelHelp, nullptr);
  EXPECT_TRUE(modelHelp->property("text").toString().contains(QStringLiteral("<i>tagged</i>")));
  EXPECT_EQ(modelHelp->property("contentItem").value<QQuickItem*>()->property("textFormat").toInt(), Qt::PlainText);
  QQuickItem* sharedTip = mount("Item { readonly property int format: ToolTip.toolTip.contentItem.textFormat }", {});
  ASSERT_NE(sharedTip, nullptr);
  EXPECT_EQ(sharedTip->property("format").toInt(), Qt::PlainText);

  QObject* notice = findIn(findIn(window->contentItem(), QStringLiteral("notice_error")), QStringLiteral("noticeText"));
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->property("text").toString().contains(QStringLiteral("<h1>Server</h1><img src=")));
  EXPECT_EQ(notice->property("textFormat").toInt(), Qt::PlainText);

  // Wherever they show (the header, the chat list, the notice), no text is drawn as markup and
  // none is as wide as the image would be.
  QList<QQuickItem*> shown = itemsShowing(window->contentItem(), QStringLiteral("width=3000"));
  EXPECT_GE(shown.size(), 3);
  for (QQuickItem* at : shown) {
    SCOPED_TRACE(at->property("text").toString().toStdString());
    if (const QVariant format = at->property("textFormat"); format.isValid()) {
      EXPECT_EQ(format.toInt(), Qt::PlainText);
    }
    EXPECT_LT(at->implicitWidth(), 3000);
  }
}

// The shared controls that show a text, given one full of tags and an image on a server: each draws it as
// it is, so the image is neither fetched nor given its width (a control the style draws would fetch it, or
// crash on it).
TEST_F(MainWindowTest, SharedControlsDrawATaggedTextAsItIs) {
  TestHttpServer images;
  const QString tagged = QStringLiteral(R"(<b>Bold</b><img src="%1/i.png" width=3000 height=50>)").arg(
      QString::fromStdString(images.baseURL()));
  QQuickItem* shown = mount(R"(
Column {
    id: shown
    property string tagged
    property alias menu: menu
    property alias box: box
    PlainButton { text: shown.tagged }
    DialogButton { text: shown.tagged }
    PlainComboBox { id: box; model: [shown.tagged] }
    FittedMenu {
        id: menu
        SymbolMenuItem { symbol: "star"; text: shown.tagged }
        PlainMenuItem { text: shown.tagged }
        FittedMenu { title: shown.tagged; PlainMenuItem { text: "x" } }
    }
})", QRectF(0, 0, 400, 300));
  ASSERT_NE(shown, nullptr);
  shown->setProperty("tagged", tagged);
  QMetaObject::invokeMethod(shown->property("menu").value<QObject*>(), "open");
  QMetaObject::invokeMethod(shown->property("box").value<QObject*>()->property("popup").value<QObject*>(), "open");
  settle();

  QList<QQuickItem*> drawn;
  for (QQuickItem* at : itemsShowing(window->contentItem(), QStringLiteral("width=3000")))
    if (at->property("textFormat").isValid()) drawn.append(at);
  // Two buttons, the box's row, the menu's two items and the submenu's title.
  EXPECT_GE(drawn.size(), 6);
  for (QQuickItem* at : drawn) {
    SCOPED_TRACE(at->parentItem() ? at->parentItem()->metaObject()->className() : "");
    EXPECT_EQ(at->property("textFormat").toInt(), Qt::PlainText);
    EXPECT_LT(at->implicitWidth(), 3000);
  }
  settle();
  EXPECT_TRUE(images.requests().empty());
}

}  // namespace
}  // namespace qml_modules_tests
