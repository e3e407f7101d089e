#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include <QObject>
#include <QString>

#include "Platform/Words.hpp"

namespace orvik {

// A screen's fixed words for its QML, one constant string property per key ("SidePanelWords.noSources").
// Each feature module has one such singleton, made from its core texts table. Its class is written by the
// build (orvik_word_table() in Orvik/CMakeLists.txt) from the same table, so that every key is a declared
// property that qmllint and the QML compiler can check, while the core keeps every sentence:
//
//   class SidePanelWords : public orvik::WordTable {
//     Q_OBJECT
//     QML_ELEMENT
//     QML_SINGLETON
//     Q_PROPERTY(QString noSources READ noSourcesWord CONSTANT)
//    public:
//     SidePanelWords() : WordTable({sundrelane::SidePanelTexts::words()}) {}
//     QString noSourcesWord() const { return word(0); }
//   };
class WordTable : public QObject {
  Q_OBJECT

 public:
  // The text of `key`; empty for an unknown key.
  QString text(const QString& key) const;

 protected:
  // The words of `tables` in order, the property at index i reading word(i); a key appears in one table only.
  explicit WordTable(std::initializer_list<std::span<const sundrelane::Word>> tables);
  QString word(std::size_t index) const;

 private:
  std::vector<sundrelane::Word> words_;
};

}  // namespace orvik
