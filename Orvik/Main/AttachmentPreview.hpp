#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include <filesystem>
#include <optional>

#include "Base/StateLink.hpp"
#include "Main/MainState.hpp"
#include "Records/Attachment.hpp"

namespace orvik {

// The state of the preview sheet: the document the main state's previewedAttachment holds (each new one starts
// afresh, on the PDF; clearing it keeps the last one), its read text, and, for a PDF whose file is still in
// place and opens, the file to show instead, chosen with showText. It reads the attachment only and never changes it
// or its chat. Main thread only.
class AttachmentPreview : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  Q_PROPERTY(QString name READ name NOTIFY attachmentChanged)
  Q_PROPERTY(QString text READ text NOTIFY attachmentChanged)
  Q_PROPERTY(bool wasTruncated READ wasTruncated NOTIFY attachmentChanged)
  // The PDF file to show, empty until it is known to open (and for every other document).
  Q_PROPERTY(QUrl pdfSource READ pdfSource NOTIFY pdfChanged)
  Q_PROPERTY(bool pdfLoaded READ pdfLoaded NOTIFY pdfChanged)
  // Whether the read text is shown instead of the PDF; starts false.
  Q_PROPERTY(bool showText READ showText WRITE setShowText NOTIFY showTextChanged)
  // True while the PDF file is being looked at.
  Q_PROPERTY(bool loading READ loading NOTIFY pdfChanged)

 public:
  explicit AttachmentPreview(QObject* parent = nullptr);

  QObject* model() const;
  // Follows the documents the model (a MainState) previews; for each it starts looking for its PDF file on
  // the thread pool.
  void setModel(QObject* model);

  QString name() const;
  QString text() const;
  bool wasTruncated() const;
  QUrl pdfSource() const { return pdfSource_; }
  bool pdfLoaded() const { return !pdfSource_.isEmpty(); }
  bool showText() const noexcept { return showText_; }
  void setShowText(bool shown);
  bool loading() const noexcept { return loading_; }

  // "Done": closes the sheet.
  Q_INVOKABLE void done();
  // "Save to your Library as pages…": closes the sheet, then on the next turn of the event loop asks the
  // model to import the document.
  Q_INVOKABLE void saveToLibrary();

  // The attachment's PDF file when it can be shown: a name ending in ".pdf" in any case, a bookmark naming a
  // regular file of at most DocumentReader::maxFileBytes that opens as a PDF without a password and has
  // pages. Nothing otherwise; never throws. Reads the file: call it on a worker thread.
  static std::optional<std::filesystem::path> pdfFile(const sundrelane::Attachment& attachment);

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void attachmentChanged();
  Q_SIGNAL void pdfChanged();
  Q_SIGNAL void showTextChanged();

 private:
  void takeDocument();
  QCoro::Task<> loadPdf(sundrelane::Attachment attachment);

  StateLink<MainState> model_;
  std::optional<sundrelane::Attachment> attachment_;
  QUrl pdfSource_;
  bool showText_ = false;
  bool loading_ = false;
};

}  // namespace orvik
