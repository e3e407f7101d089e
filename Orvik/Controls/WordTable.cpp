#include "Controls/WordTable.hpp"

namespace orvik {

QString WordTable::text(const QString& key) const { return value(key).toString(); }

void WordTable::fill(std::span<const sundrelane::Word> words) {
  add(words);
  freeze();
}

void WordTable::add(std::span<const sundrelane::Word> words) {
  // All at once: the map makes its QML type once for the whole table rather than again for every key.
  QVariantHash table;
  table.reserve(qsizetype(words.size()));
  for (const auto& word : words) {
    const QString key = QString::fromUtf8(word.key.data(), qsizetype(word.key.size()));
    Q_ASSERT_X(!contains(key) && !table.contains(key), "WordTable", "a key appears twice in a screen's table");
    table.insert(key, QString::fromUtf8(word.text.data(), qsizetype(word.text.size())));
  }
  insert(table);
}

QVariant WordTable::updateValue(const QString& key, const QVariant& /*input*/) { return value(key); }

}  // namespace orvik
