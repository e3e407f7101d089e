#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QtQml/qqmlregistration.h>

namespace orvik {

// Marks the privacy gate's tags ("[EMAIL_1]") in a text item's document: a tinted background and a bold
// monospaced face, set as format ranges, so the text itself stays plain. Main thread only.
class TagHighlighter : public QObject {
  Q_OBJECT
  QML_ELEMENT

  // The document of the TextEdit to mark (its textDocument).
  Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY changed)
  Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY changed)
  Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY changed)
  Q_PROPERTY(int pixelSize READ pixelSize WRITE setPixelSize NOTIFY changed)

 public:
  explicit TagHighlighter(QObject* parent = nullptr);
  ~TagHighlighter() override;

  QQuickTextDocument* document() const { return document_; }
  void setDocument(QQuickTextDocument* document);
  QColor background() const { return background_; }
  void setBackground(const QColor& colour);
  QString fontFamily() const { return fontFamily_; }
  void setFontFamily(const QString& family);
  int pixelSize() const noexcept { return pixelSize_; }
  void setPixelSize(int size);

 signals:
  void changed();

 private:
  class Marks;
  void rehighlight();

  QPointer<QQuickTextDocument> document_;
  QPointer<QSyntaxHighlighter> marks_;  // a Marks, owned by the document it marks
  QColor background_;
  QString fontFamily_;
  int pixelSize_ = 12;
};

}  // namespace orvik
