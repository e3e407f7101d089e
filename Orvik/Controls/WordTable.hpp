#pragma once

#include <initializer_list>
#include <span>

#include <QQmlPropertyMap>

#include "Platform/Words.hpp"

namespace orvik {

// A screen's fixed words for its QML, one read-only property per key ("SidePanelWords.noSources").
// Each feature module has one such singleton, made from its core texts table:
//
//   class SidePanelWords : public WordTable {
//     Q_OBJECT
//     QML_ELEMENT
//     QML_SINGLETON
//    public:
//     SidePanelWords() : WordTable(this, sundrelane::SidePanelTexts::words()) {}
//   };
class WordTable : public QQmlPropertyMap {
  Q_OBJECT

 public:
  // The text of `key`; empty for an unknown key.
  QString text(const QString& key) const;

 protected:
  template <class Derived>
  WordTable(Derived* self, std::span<const sundrelane::Word> words) : QQmlPropertyMap(self, nullptr) {
    fill(words);
  }
  // A screen whose words come from several core tables; a key may appear in one of them only.
  template <class Derived>
  WordTable(Derived* self, std::initializer_list<std::span<const sundrelane::Word>> tables)
      : QQmlPropertyMap(self, nullptr) {
    for (const auto& words : tables) add(words);
    freeze();
  }

 private:
  // QML may read the words but never change them.
  QVariant updateValue(const QString& key, const QVariant& input) override;
  void fill(std::span<const sundrelane::Word> words);
  void add(std::span<const sundrelane::Word> words);
};

}  // namespace orvik
