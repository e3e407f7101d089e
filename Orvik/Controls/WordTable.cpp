/*
 * Joins a screen's word tables into one list, read by position for the generated properties and by
 * key through text().
 */
#include "Controls/WordTable.hpp"

#include <algorithm>

namespace orvik {

namespace {

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

WordTable::WordTable(std::initializer_list<std::span<const sundrelane::Word>> tables) : QObject(nullptr) {
  for (const auto& words : tables) words_.insert(words_.end(), words.begin(), words.end());
}

QString WordTable::word(std::size_t index) const { return toQString(words_[index].text); }

QString WordTable::text(const QString& key) const {
  const QByteArray utf8 = key.toUtf8();
  const std::string_view wanted(utf8.constData(), std::size_t(utf8.size()));
  // The search compares UTF-8 bytes from the first word on; utf8 has to stay alive meanwhile, as
  // wanted merely views it.
  const auto found = std::ranges::find(words_, wanted, &sundrelane::Word::key);
  return found == words_.end() ? QString() : toQString(found->text);
}

}  // namespace orvik
