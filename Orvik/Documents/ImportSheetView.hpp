#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "Base/StateLink.hpp"
#include "DocumentsState.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Attachment.hpp"

namespace orvik {

// A document of the chat the sheet offers: its attachment id and its button's label.
struct ChatDocumentValue {
  Q_GADGET
  QML_VALUE_TYPE(chatDocument)

  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString label MEMBER label)

 public:
  QString id;
  QString label;

  bool operator==(const ChatDocumentValue&) const = default;
};

// A Library section the pages can go to.
struct SectionValue {
  Q_GADGET
  QML_VALUE_TYPE(librarySection)

  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString name MEMBER name)

 public:
  QString id;
  QString name;

  bool operator==(const SectionValue&) const = default;
};

// The import sheet's state and rules for its QML: the document chosen (a file read here or a document of
// the chat, never cleared once chosen), the pages' title, section and folder, the page estimate, and the
// hand-off to the Library review. Each start() begins afresh with the documents state's importSeed. Reads go on
// after the sheet closes and apply their outcome only to the showing that started them. Main thread only.
class ImportSheetView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::DocumentsState* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(bool hasDocument READ hasDocument NOTIFY documentChanged)
  // "<name> · <grouped count> characters" of the chosen document.
  Q_PROPERTY(QString documentLine READ documentLine NOTIFY documentChanged)
  Q_PROPERTY(bool wasTruncated READ wasTruncated NOTIFY documentChanged)
  Q_PROPERTY(QString estimateLine READ estimateLine NOTIFY documentChanged)
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
  Q_PROPERTY(bool canReview READ canReview NOTIFY titleChanged)
  // The selected chat's documents, offered while no document is chosen.
  Q_PROPERTY(QList<orvik::ChatDocumentValue> chatDocuments READ chatDocuments NOTIFY chatDocumentsChanged)
  // The Library sections, in the list's order, and the index of the effective one (-1 for none).
  Q_PROPERTY(QList<orvik::SectionValue> sections READ sections NOTIFY sectionsChanged)
  Q_PROPERTY(int sectionIndex READ sectionIndex NOTIFY sectionsChanged)
  // The folder names offered for the effective section (the top level not included) and the chosen one
  // ("" for the top level).
  Q_PROPERTY(QStringList folders READ folders NOTIFY sectionsChanged)
  Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
  Q_PROPERTY(bool reading READ reading NOTIFY readingChanged)
  // The progress sentence of the read under way; empty until the reader says one.
  Q_PROPERTY(QString status READ status NOTIFY readingChanged)
  // The last read failure as shown; empty when none.
  Q_PROPERTY(QString problem READ problem NOTIFY readingChanged)

 public:
  explicit ImportSheetView(QObject* parent = nullptr);

  DocumentsState* model() const { return state_.get(); }
  // Follows `state` (or none) from now on.
  void setModel(DocumentsState* state);

  bool hasDocument() const noexcept { return document_.has_value(); }
  QString documentLine() const;
  bool wasTruncated() const noexcept { return document_ && document_->wasTruncated; }
  QString estimateLine() const;
  QString title() const { return title_; }
  void setTitle(const QString& title);
  bool canReview() const;
  QList<ChatDocumentValue> chatDocuments() const;
  QList<SectionValue> sections() const;
  int sectionIndex() const;
  QStringList folders() const;
  QString folder() const { return folder_; }
  void setFolder(const QString& folder);
  bool reading() const noexcept { return reads_ > 0; }
  QString status() const;
  QString problem() const { return problem_; }

  // The sheet shows: everything starts afresh, the first section is chosen and the seed's document, if
  // any, is taken with its suggested title.
  Q_INVOKABLE void start();
  // Chooses the section `id` and sets the folder back to the top level.
  Q_INVOKABLE void chooseSection(const QString& id);
  // Takes the chat's document `id` with its suggested title; any problem line stays.
  Q_INVOKABLE void useChatDocument(const QString& id);
  // Reads the local `file` (at most DocumentSheetTexts::importReadLimit characters, scans recognised) on
  // the thread pool; a success takes the document with its suggested title, a failure shows the file's
  // name and the reason and keeps what was chosen.
  Q_INVOKABLE void read(const QUrl& file);
  // "Review the pages…": hands the document to the state's reviewImport with the title as typed, the
  // effective section and the folder. Nothing without a document, a section or a title.
  Q_INVOKABLE void review();

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void documentChanged();
  Q_SIGNAL void titleChanged();
  Q_SIGNAL void chatDocumentsChanged();
  Q_SIGNAL void sectionsChanged();
  Q_SIGNAL void folderChanged();
  Q_SIGNAL void readingChanged();

 private:
  void take(sundrelane::Attachment document);
  std::optional<sundrelane::Uuid> effectiveSection() const;

  StateLink<DocumentsState> state_;
  std::optional<sundrelane::Attachment> document_;
  QString title_;
  std::optional<sundrelane::Uuid> sectionID_;
  QString folder_;
  int reads_ = 0;
  std::optional<QString> status_;
  QString problem_;
  // Counts the sheet's showings, so that a read started in an earlier one is dropped.
  int showing_ = 0;
};

}  // namespace orvik
