#pragma once

#include <QtQml/qqmlregistration.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/KeyedRows.hpp"

namespace orvik {

// One followed feed of the feed column.
struct FeedRow {
  std::string key;    // the feed's id text
  std::string title;
  std::string stopLabel;  // the menu's "Stop following “…”"
  int unread = 0;
  bool chosen = false;  // its list is the one shown

  bool operator==(const FeedRow&) const = default;
};

// The followed feeds in stored order. Main thread.
class FeedRows : public orvik::KeyedRows<FeedRow> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by FeedReaderView")

 public:
  enum Role { KeyRole = Qt::UserRole + 1, TitleRole, StopLabelRole, UnreadRole, ChosenRole };

  using KeyedRows::KeyedRows;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void show(std::vector<FeedRow> rows) { replaceRows(std::move(rows)); }
};

// What a row of the article list shows of its article that does not change with its marks. Made once per
// article and shared by every list that shows it, so a new list of thousands of rows copies no text.
struct ArticleTexts {
  std::string key;  // the article's id
  std::string title;
  std::string feedTitle;
  std::string date;  // the abbreviated date as the locale writes it; "" without one

  bool operator==(const ArticleTexts&) const = default;
};

// One article of the list.
struct ArticleRow {
  std::string key;
  std::shared_ptr<const ArticleTexts> texts;  // never null
  bool unread = false;
  bool readLater = false;
  bool selected = false;

  bool operator==(const ArticleRow& other) const {
    return key == other.key && unread == other.unread && readLater == other.readLater && selected == other.selected &&
           (texts == other.texts || *texts == *other.texts);
  }
};

// The articles of the shown list in its order. Main thread.
class ArticleRows : public orvik::KeyedRows<ArticleRow> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by FeedReaderView")

 public:
  enum Role { KeyRole = Qt::UserRole + 1, TitleRole, FeedTitleRole, DateRole, UnreadRole, ReadLaterRole, SelectedRole };

  using KeyedRows::KeyedRows;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void show(std::vector<ArticleRow> rows) { replaceRows(std::move(rows)); }
};

}  // namespace orvik
