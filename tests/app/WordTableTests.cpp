// The word tables the build writes: each QML singleton's properties are its core tables' keys, in order, and
// read their texts; a table whose keys cannot be properties is refused with the key and the reason.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Calendar/CalendarSheetTexts.hpp"
#include "Controls/WordTable.hpp"
#include "Controls/WordTableWriter.hpp"
#include "Guard/PrivacyReview.hpp"
#include "Navigation/CommonTexts.hpp"
#include "Notes/NotesTexts.hpp"
#include "Records/LockSheets.hpp"
#include "Settings/SettingsTexts.hpp"

namespace word_table_tests {

using sundrelane::Word;
namespace word_tables = orvik::word_tables;

namespace {

QString fromCore(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The singleton `type` of the QML module `module`, made by `engine` as a QML file that imports it would.
QObject* singleton(QQmlEngine& engine, std::unique_ptr<QObject>& holder, const QString& module, const QString& type) {
  QQmlComponent component(&engine);
  // For Orvik.Notes and NotesWords this compiles an object whose `words` property is bound to
  // NotesWords, so the import and the type name are resolved as in any QML file. An unknown module
  // or type leaves the component not ready, and the test fails with the engine's message.
  component.setData(QStringLiteral("import QtQml\nimport %1\nQtObject { property QtObject words: %2 }")
                        .arg(module, type)
                        .toUtf8(),
                    QUrl());
  if (!component.isReady()) {
    ADD_FAILURE() << component.errorString().toStdString();
    return nullptr;
  }
  // The caller's holder owns the small wrapper object only; the singleton read from it belongs to
  // the engine, so the returned pointer must not outlive that.
  holder.reset(component.create());
  return holder ? holder->property("words").value<QObject*>() : nullptr;
}

}  // namespace

TEST(WordTable, PropertiesAreTheCoreTablesKeysInOrderAndReadTheirTexts) {
  struct Case {
    const char* module;
    const char* type;
    std::vector<std::span<const Word>> tables;
  };
  // PrivacyWords joins two tables, so its properties must be the first table's keys followed by
  // the second's.
  const Case cases[] = {
      {"Orvik", "CommonWords", {sundrelane::CommonTexts::words()}},
      {"Orvik.Notes", "NotesWords", {sundrelane::NotesTexts::words()}},
      {"Orvik.Calendar", "CalendarWords", {sundrelane::CalendarSheetTexts::words()}},
      {"Orvik.Settings", "SettingsWords", {sundrelane::SettingsTexts::words()}},
      {"Orvik.Privacy", "PrivacyWords", {sundrelane::PrivacyReview::words(), sundrelane::LockSheets::words()}},
  };
  // One engine serves every case and is declared before the holders, so it is destroyed after the
  // objects it made.
  QQmlEngine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    std::unique_ptr<QObject> holder;
    QObject* object = singleton(engine, holder, QLatin1String(c.module), QLatin1String(c.type));
    const auto* table = qobject_cast<const orvik::WordTable*>(object);
    ASSERT_NE(table, nullptr);
    QStringList expectedKeys, keys;
    for (const auto& words : c.tables)
      for (const Word& word : words) {
        expectedKeys << fromCore(word.key);
        // QObject::property looks the key up by name and gives an invalid value, read as an empty
        // text, when there is none.
        EXPECT_EQ(table->property(std::string(word.key).c_str()).toString(), fromCore(word.text)) << word.key;
        EXPECT_EQ(table->text(fromCore(word.key)), fromCore(word.text)) << word.key;
      }
    const QMetaObject* meta = table->metaObject();
    // Property indexes run on from the base classes, so starting at WordTable's own count skips
    // inherited ones such as objectName and leaves those the singleton's type adds.
    for (int i = orvik::WordTable::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
      EXPECT_TRUE(meta->property(i).isConstant()) << meta->property(i).name();
      EXPECT_FALSE(meta->property(i).isWritable()) << meta->property(i).name();
      keys << QString::fromLatin1(meta->property(i).name());
    }
    EXPECT_EQ(keys, expectedKeys);
    EXPECT_EQ(table->text(QStringLiteral("noSuchKey")), QString());
  }
}

TEST(WordTableWriter, RefusesKeysThatCannotBeQmlPropertiesNamingTheKeyAndItsTable) {
  struct Case {
    std::vector<std::vector<Word>> tables;
    std::string problem;
  };
  // An empty problem marks tables that must be accepted: `delete` is a reserved word in
  // JavaScript, yet may name a QML property. Keys must be unique across both tables, so a second
  // `title` is refused even with another text.
  const Case cases[] = {
      {{{{"title", "Title"}, {"delete", "Delete"}, {"event", "Event"}, {"item_2", "Item"}}}, ""},
      {{{{"title", "Title"}}, {{"close", "Close"}}}, ""},
      {{{{"title", "Title"}}, {{"sign-in", "Sign in"}}}, "the key \"sign-in\" (in second()) is not a QML property name"},
      {{{{"Title", "Title"}}}, "the key \"Title\" (in first()) is not a QML property name"},
      {{{{"2fa", "Code"}}}, "the key \"2fa\" (in first()) is not a QML property name"},
      {{{{"", "Empty"}}}, "the key \"\" (in first()) is not a QML property name"},
      {{{{"caf\xC3\xA9", "Caf\xC3\xA9"}}}, "the key \"caf\xC3\xA9\" (in first()) is not a QML property name"},
      {{{{"with space", "x"}}}, "the key \"with space\" (in first()) is not a QML property name"},
      {{{{"title", "Title"}}, {{"title", "Heading"}}}, "the key \"title\" (in second()) appears twice"},
      {{{{"objectName", "Name"}}}, "the key \"objectName\" (in first()) is already the name of a member"},
      {{{{"deleteLater", "Later"}}}, "the key \"deleteLater\" (in first()) is already the name of a member"},
  };
  for (const Case& c : cases) {
    word_tables::Table table{.className = "TestWords", .headers = {"Test/TestTexts.hpp"}, .functions = {}, .words = {}};
    const char* functions[] = {"first", "second"};
    // The two lists run in parallel: function t names the table at entry t, which lets a message
    // say `second()`. With two names here, a case may hold at most two tables.
    for (std::size_t t = 0; t < c.tables.size(); ++t) {
      table.functions.push_back(functions[t]);
      table.words.push_back(c.tables[t]);
    }
    const std::string problem = word_tables::problemWith(table);
    SCOPED_TRACE(problem);
    // Every text starts with an empty one, so acceptance needs an exact comparison; a refusal need
    // only begin with the expected words.
    if (c.problem.empty())
      EXPECT_EQ(problem, "");
    else
      EXPECT_TRUE(problem.starts_with(c.problem));
  }
}

}  // namespace word_table_tests
