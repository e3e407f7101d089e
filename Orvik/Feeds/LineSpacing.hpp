#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace orvik {

// Extra space between the lines of a TextEdit's text, which Qt Quick's TextEdit has no property for: set as
// the line distance of every block of its document, again whenever the text or the spacing changes.
// Main thread.
class LineSpacing : public QObject {
  Q_OBJECT
  QML_ELEMENT

  // The TextEdit's textDocument.
  Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
  // Points added below each line.
  Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

 public:
  using QObject::QObject;

  QQuickTextDocument* document() const { return document_; }
  void setDocument(QQuickTextDocument* document);
  qreal spacing() const { return spacing_; }
  void setSpacing(qreal spacing);

 signals:
  void documentChanged();
  void spacingChanged();

 private:
  void apply();

  QPointer<QQuickTextDocument> document_;
  QMetaObject::Connection contents_;
  qreal spacing_ = 0;
  bool applying_ = false;
};

}  // namespace orvik
