#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "Base/StateLink.hpp"
#include "LibraryState.hpp"

namespace orvik {

// The lines of the search index sheet below its explanation, in reading order: per section its heading
// and either the sentence that it was not read or its page count and the files left out (one row per
// file, with the reason); then the conversations' heading and counts, and when the search index was last
// built, once it has been. Main thread only.
class IndexHealthRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by IndexHealthView")

 public:
  // What a row shows; the sheet picks its delegate by it.
  enum Kind {
    SectionHeading,
    NotRead,
    Pages,
    NoneLeftOut,
    LeftOut,
    SkippedFile,
    ConversationsHeading,
    Conversations,
    LastRebuilt,
  };
  Q_ENUM(Kind)
  enum Role {
    KindRole = Qt::UserRole + 1,
    TextRole,    // the line; a skipped file's path
    DetailRole,  // a skipped file's reason
  };

  struct Row {
    Kind kind = SectionHeading;
    QString text;
    QString detail;
    bool operator==(const Row&) const = default;
  };

  explicit IndexHealthRows(QObject* parent = nullptr);

  // Shows `rows`; nothing changes when they are the rows shown.
  void show(std::vector<Row> rows);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<Row> rows_;
};

// The search index sheet's rules: its rows follow the Library's scans, the sections and the conversations;
// `lookAgain` reads the Library again. Main thread only.
class IndexHealthView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(QObject* rows READ rows CONSTANT)

 public:
  explicit IndexHealthView(QObject* parent = nullptr);

  QObject* model() const;
  void setModel(QObject* model);
  QObject* rows() const { return rows_; }

  // Reads every section again; each call starts its own refresh.
  Q_INVOKABLE void lookAgain();

  Q_SIGNAL void modelChanged();

 private:
  void update();

  StateLink<LibraryState> library_;
  IndexHealthRows* rows_;
};

}  // namespace orvik
