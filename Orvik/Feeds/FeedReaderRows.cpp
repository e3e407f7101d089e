/*
 * Answers a QML view's requests for one row's values in the feed and article lists, turning stored
 * text into Qt text and handing counts and marks over as they are. roleNames gives the names under
 * which QML reads the roles that data answers, so a new role needs an entry in both.
 */
#include "FeedReaderRows.hpp"

#include "AppModel/QmlValue.hpp"

namespace orvik {

QVariant FeedRows::data(const QModelIndex& index, int role) const {
  const FeedRow* row = rowAt(index);
  if (row == nullptr) return {};
  switch (role) {
    case KeyRole: return qmlvalue::text(row->key);
    case Qt::DisplayRole:
    // A view that asks only for the display role gets the title as well.
    case TitleRole: return qmlvalue::text(row->title);
    case StopLabelRole: return qmlvalue::text(row->stopLabel);
    case UnreadRole: return row->unread;
    case ChosenRole: return row->chosen;
    default: return {};
  }
}

QHash<int, QByteArray> FeedRows::roleNames() const {
  return {{KeyRole, "key"}, {TitleRole, "title"}, {StopLabelRole, "stopLabel"}, {UnreadRole, "unread"},
          {ChosenRole, "chosen"}};
}

QVariant ArticleRows::data(const QModelIndex& index, int role) const {
  const ArticleRow* row = rowAt(index);
  if (row == nullptr) return {};
  switch (role) {
    case KeyRole: return qmlvalue::text(row->key);
    case Qt::DisplayRole:
    // The texts are shared between rows and read without a check, which relies on the pointer
    // never being null.
    case TitleRole: return qmlvalue::text(row->texts->title);
    case FeedTitleRole: return qmlvalue::text(row->texts->feedTitle);
    case DateRole: return qmlvalue::text(row->texts->date);
    case UnreadRole: return row->unread;
    case ReadLaterRole: return row->readLater;
    case SelectedRole: return row->selected;
    default: return {};
  }
}

QHash<int, QByteArray> ArticleRows::roleNames() const {
  return {{KeyRole, "key"},       {TitleRole, "title"},         {FeedTitleRole, "feedTitle"}, {DateRole, "date"},
          {UnreadRole, "unread"}, {ReadLaterRole, "readLater"}, {SelectedRole, "selected"}};
}

}  // namespace orvik
