/*
 * Checks the keys of a word table and generates the C++ header of its class. run() picks the table
 * by class name, has problemWith() look for unusable keys, builds the text with header() and
 * writes it if it differs from what is on disk. The check has to come before header(), which
 * pastes the keys into the code as they are.
 */
#include "Controls/WordTableWriter.hpp"

#include <QMetaMethod>
#include <QObject>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>

namespace orvik::word_tables {

namespace {

// Letters are tested as ASCII ranges, so the result does not depend on the locale. "noSources"
// passes, while "NoSources", "2nd" and an empty key do not.
bool isPropertyName(std::string_view key) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  // QML reads a name that starts with a capital after a type's name as an enumeration's value.
  return !key.empty() && key.front() >= 'a' && key.front() <= 'z' &&
         std::ranges::all_of(key, [&](char c) { return letter(c) || digit(c) || c == '_'; });
}

// A name QObject's meta-object already has: the key would hide it, or it the key.
bool isQObjectMember(std::string_view key) {
  // Signals and slots count among the methods, so "deleteLater" is found by the loop and
  // "objectName" by the property lookup.
  const QMetaObject& meta = QObject::staticMetaObject;
  const std::string name(key);
  if (meta.indexOfProperty(name.c_str()) >= 0) return true;
  for (int i = 0; i < meta.methodCount(); ++i)
    if (meta.method(i).name() == QByteArrayView(name)) return true;
  return false;
}

std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string problemWith(const Table& table) {
  // One set serves all the tables, since their words become members of one class; a key shared by
  // two tables is refused like one repeated within a table.
  std::set<std::string_view> seen;
  for (std::size_t t = 0; t < table.words.size(); ++t) {
    // The function's name is added where the table has one at this position, which keeps the
    // lookup in range if there are fewer functions than word lists.
    const std::string from = t < table.functions.size() ? " (in " + std::string(table.functions[t]) + "())" : "";
    for (const sundrelane::Word& word : table.words[t]) {
      if (!isPropertyName(word.key))
        return "the key " + quoted(word.key) + from +
               " is not a QML property name: it must start with a lower-case letter a-z and hold only letters "
               "a-z or A-Z, digits and \"_\"";
      if (isQObjectMember(word.key))
        return "the key " + quoted(word.key) + from + " is already the name of a member of every QObject";
      if (!seen.insert(word.key).second) return "the key " + quoted(word.key) + from + " appears twice";
    }
  }
  return {};
}

std::string header(const Table& table, std::string_view description) {
  std::string functions;
  for (std::string_view function : table.functions)
    functions += std::string(functions.empty() ? "" : ", ") + std::string(function) + "()";
  std::string out = "// Written by the build from " + functions +
                    " (Controls/WordTableWriter); change the core's table, not this file.\n"
                    "#pragma once\n\n"
                    "#include <QtQml/qqmlregistration.h>\n\n"
                    "#include \"Controls/WordTable.hpp\"\n";
  for (std::string_view include : table.headers) out += "#include \"" + std::string(include) + "\"\n";
  const std::string name(table.className);
  out += "\nnamespace orvik {\n\n// " + std::string(description) + "\nclass " + name +
         " : public orvik::WordTable {\n"
         "  Q_OBJECT\n"
         "  QML_ELEMENT\n"
         "  QML_SINGLETON\n";
  for (const auto& words : table.words)
    for (const sundrelane::Word& word : words) {
      const std::string key(word.key);
      out += "  Q_PROPERTY(QString " + key + " READ " + key + "Word CONSTANT)\n";
    }
  out += "\n public:\n  " + name + "() : WordTable({";
  // The functions must be listed in the same order as table.words, because the class joins its
  // tables in this order and the indexes below are counted through table.words.
  for (std::size_t t = 0; t < table.functions.size(); ++t)
    out += std::string(t == 0 ? "" : ", ") + std::string(table.functions[t]) + "()";
  out += "}) {}\n\n";
  // The index runs on from one table to the next: after a first table of three words, the second
  // table's first word is read with word(3).
  std::size_t index = 0;
  for (const auto& words : table.words)
    for (const sundrelane::Word& word : words)
      out += "  QString " + std::string(word.key) + "Word() const { return word(" + std::to_string(index++) + "); }\n";
  out += "};\n\n}  // namespace orvik\n";
  return out;
}

int run(std::span<const Table> tables, std::span<char*> arguments) {
  // The program's own name is the first argument, so the three named in the usage line make four.
  // Status 2 means a wrong call or an unknown table, 1 a bad key or a failed write.
  if (arguments.size() != 4) {
    std::cerr << "usage: " << (arguments.empty() ? "WordTableWriter" : arguments[0])
              << " <class name> <folder> <description>\n";
    return 2;
  }
  const std::string_view name = arguments[1];
  const auto table = std::ranges::find(tables, name, &Table::className);
  if (table == tables.end()) {
    std::cerr << "word table " << name << ": no such table; add it with orvik_word_table()\n";
    return 2;
  }
  if (const std::string problem = problemWith(*table); !problem.empty()) {
    std::cerr << "word table " << name << ": " << problem << "\n";
    return 1;
  }
  const std::filesystem::path path = std::filesystem::path(arguments[2]) / (std::string(name) + ".hpp");
  const std::string text = header(*table, arguments[3]);
  if (std::filesystem::exists(path) && readFile(path) == text) return 0;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes what is still buffered, so the test after it also catches an error that shows
  // up with the last bytes, such as a full disk.
  out.close();
  if (!out) {
    std::cerr << "word table " << name << ": could not write " << path << "\n";
    return 1;
  }
  return 0;
}

}  // namespace orvik::word_tables
