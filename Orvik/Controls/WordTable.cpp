#include "Controls/WordTable.hpp"

namespace orvik {

QString WordTable::text(const QString& key) const { return value(key).toString(); }

void WordTable::fill(std::span<const sundrelane::Word> words) {
  add(words);
  freeze();
}

void WordTable::add(std::span<const sundrelane::Word> words) {
  for (const auto& word : words) {
    Q_ASSERT_X(!contains(QString::fromUtf8(word.key.data(), qsizetype(word.key.size()))), "WordTable",
               "a key appears twice in a screen's table");
    insert(QString::fromUtf8(word.key.data(), qsizetype(word.key.size())),
           QString::fromUtf8(word.text.data(), qsizetype(word.text.size())));
  }
}

QVariant WordTable::updateValue(const QString& key, const QVariant& /*input*/) { return value(key); }

}  // namespace orvik
