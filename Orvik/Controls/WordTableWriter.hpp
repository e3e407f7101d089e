#pragma once

// Writes the class of a screen's word table (orvik::WordTable) from its core texts tables at build time: one
// constant string property per key, so that qmllint and the QML compiler see every key. Run by
// orvik_word_table() in Orvik/CMakeLists.txt; the program's list of tables is generated there too.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Words.hpp"

namespace orvik::word_tables {

// One word table's class: the core headers that declare its tables, and the tables in order, each with the
// function that returns it ("sundrelane::NotesTexts::words").
struct Table {
  std::string_view className;
  std::vector<std::string_view> headers;
  std::vector<std::string_view> functions;
  std::vector<std::span<const sundrelane::Word>> words;
};

// Why the keys of `table` cannot be the properties of its class: a key that is not a QML property name
// (ASCII, a lower-case letter first, then letters, digits or "_"), one that appears twice, or one that is
// already a member every QObject has. Empty when they can. Never throws but std::bad_alloc.
std::string problemWith(const Table& table);

// The header that declares `table`'s class, with `description` as its comment.
std::string header(const Table& table, std::string_view description);

// The program: `<program> <class name> <folder> <description>` writes <folder>/<class name>.hpp for the table
// of that name among `tables`. A file whose text would not change is left as it is, so that nothing built
// from it is built again. Returns the exit status; a problem is told on the standard error.
int run(std::span<const Table> tables, std::span<char*> arguments);

}  // namespace orvik::word_tables
