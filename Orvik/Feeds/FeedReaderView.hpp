#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <unordered_map>

#include "Base/SectionChoices.hpp"
#include "Base/StateLink.hpp"
#include "FeedReaderRows.hpp"
#include "FeedsState.hpp"

namespace orvik {

// What the feed reader page shows and does: the feed column (the fixed lists with their counts, the
// followed feeds, whether the column and its feeds section are open), the article list of the chosen list
// in the chosen order, the selected article in the reader pane, and the feed operations of the feeds state
// by the keys QML holds. Main thread only.
class FeedReaderView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::FeedsState* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(orvik::FeedRows* feeds READ feeds CONSTANT)
  Q_PROPERTY(orvik::ArticleRows* articles READ articles CONSTANT)
  Q_PROPERTY(orvik::SectionChoices* sections READ sections CONSTANT)

  // The feed column and its feeds section are shown; stored settings, both open until changed.
  Q_PROPERTY(bool columnOpen READ columnOpen WRITE setColumnOpen NOTIFY columnsChanged)
  Q_PROPERTY(bool feedsOpen READ feedsOpen WRITE setFeedsOpen NOTIFY columnsChanged)

  // The chosen list: "all", "unread", "readLater", or the feed's id text.
  Q_PROPERTY(QString filterKey READ filterKey NOTIFY listsChanged)
  Q_PROPERTY(int allCount READ allCount NOTIFY listsChanged)
  Q_PROPERTY(int readLaterCount READ readLaterCount NOTIFY listsChanged)
  Q_PROPERTY(int feedCount READ feedCount NOTIFY listsChanged)
  Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY listsChanged)
  // The words' key of the line over an empty article list ("addFeedToStart" or "nothingHere"), "" while
  // articles are listed.
  Q_PROPERTY(QString emptyLine READ emptyLine NOTIFY listsChanged)

  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString message READ message NOTIFY messageChanged)

  // The orders' names in the sort menu, and the chosen one's place among them.
  Q_PROPERTY(QStringList sortTitles READ sortTitles CONSTANT)
  Q_PROPERTY(int sortIndex READ sortIndex WRITE setSortIndex NOTIFY sortChanged)
  Q_PROPERTY(QString sortHelp READ sortHelp NOTIFY sortChanged)

  // The article of the reader pane (all empty or false without one).
  Q_PROPERTY(bool hasArticle READ hasArticle NOTIFY articleChanged)
  Q_PROPERTY(QString articleKey READ articleKey NOTIFY articleChanged)
  Q_PROPERTY(QString articleTitle READ articleTitle NOTIFY articleChanged)
  Q_PROPERTY(QString articleMeta READ articleMeta NOTIFY articleChanged)
  Q_PROPERTY(QString articleText READ articleText NOTIFY articleChanged)
  Q_PROPERTY(bool articleRead READ articleRead NOTIFY articleChanged)
  Q_PROPERTY(bool articleReadLater READ articleReadLater NOTIFY articleChanged)

 public:
  explicit FeedReaderView(QObject* parent = nullptr);

  FeedsState* model() const { return model_.get(); }
  void setModel(FeedsState* model);
  FeedRows* feeds() { return &feeds_; }
  ArticleRows* articles() { return &articles_; }
  SectionChoices* sections() { return &sections_; }

  bool columnOpen() const;
  void setColumnOpen(bool open);
  bool feedsOpen() const;
  void setFeedsOpen(bool open);

  QString filterKey() const;
  int allCount() const;
  int readLaterCount() const;
  int feedCount() const;
  QString headerTitle() const;
  QString emptyLine() const;
  bool busy() const;
  QString message() const;
  QStringList sortTitles() const;
  int sortIndex() const;
  void setSortIndex(int index);
  QString sortHelp() const;

  bool hasArticle() const;
  QString articleKey() const;
  QString articleTitle() const;
  QString articleMeta() const;
  QString articleText() const;
  bool articleRead() const;
  bool articleReadLater() const;

  // ---- The feed column ----

  Q_INVOKABLE void chooseFilter(const QString& key);
  // Steps the chosen list `delta` rows through the rows on screen, stopping at either end.
  Q_INVOKABLE void moveFilter(int delta);
  // The keyboard went from the feed column to the article list: the first article is selected, and
  // marked read, unless one of the list is selected already.
  Q_INVOKABLE void enterArticles();
  // Whether the Add button may start for the typed address.
  Q_INVOKABLE bool canAdd(const QString& typed) const;
  // Follows the feed at `typed` as it is; addressTaken follows when it was followed without a word.
  Q_INVOKABLE void add(const QString& typed);
  Q_INVOKABLE void refreshFeed(const QString& key);
  Q_INVOKABLE void stopFollowing(const QString& key);
  // The row of the chosen feed in feeds, or -1 when a fixed list is chosen.
  Q_INVOKABLE int chosenFeedRow() const;

  // ---- The article list ----

  // Selects the article `key` and marks it read.
  Q_INVOKABLE void select(const QString& key);
  // Steps the selection `delta` articles through the shown list, stopping at either end, and marks the
  // article reached read.
  Q_INVOKABLE void moveArticle(int delta);
  Q_INVOKABLE void refreshAll();
  Q_INVOKABLE void markShownRead();
  Q_INVOKABLE void closeMessage();
  // The row of the selected article in the list, or -1.
  Q_INVOKABLE int selectedRow() const;

  // ---- One article's operations (the article menu and the reader pane) ----

  Q_INVOKABLE void toggleRead(const QString& key);
  Q_INVOKABLE void toggleReadLater(const QString& key);
  // Selects the article without marking it read, and saves it where the Library's model puts it.
  Q_INVOKABLE void saveAuto(const QString& key);
  Q_INVOKABLE void saveTo(const QString& key, const QString& sectionKey);
  Q_INVOKABLE void openInBrowser(const QString& key);
  Q_INVOKABLE void copyLink(const QString& key);
  // Puts the article's title on the clipboard with the tracking parameters of any link in it removed.
  Q_INVOKABLE void copyTitle(const QString& key);

 signals:
  void modelChanged();
  void columnsChanged();
  void listsChanged();
  void busyChanged();
  void messageChanged();
  void sortChanged();
  void articleChanged();
  // The selection moved to the article at `row` of the list, which should come into sight.
  void selectionMoved(int row);
  // A feed was followed from the typed address, which can go.
  void addressTaken();

 private:
  // The open article, or nothing.
  const sundrelane::FeedItem* article() const;
  // A cached row text and the article values it was made from.
  struct Kept {
    std::shared_ptr<const ArticleTexts> texts;
    std::optional<sundrelane::Date> published;
  };

  void stateChanged();
  void filterChanged();
  void selectionChanged();
  void showFeeds();
  void showArticles();
  void showSections();
  std::shared_ptr<const ArticleTexts> textsOf(const sundrelane::FeedItem& item, const std::string& feedTitle);
  const sundrelane::FeedItem* item(const QString& key) const;
  Preferences* preferences() const { return model_ ? model_->preferences() : nullptr; }
  QCoro::Task<> adding(std::string typed);

  StateLink<FeedsState> model_;
  FeedRows feeds_;
  ArticleRows articles_;
  SectionChoices sections_;
  std::unordered_map<std::string, Kept> kept_;
};

}  // namespace orvik
