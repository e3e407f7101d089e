#include "LineSpacing.hpp"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace orvik {

void LineSpacing::setDocument(QQuickTextDocument* document) {
  if (document_ == document) return;
  QObject::disconnect(contents_);
  document_ = document;
  if (document_ && document_->textDocument())
    contents_ = connect(document_->textDocument(), &QTextDocument::contentsChanged, this, &LineSpacing::apply);
  emit documentChanged();
  apply();
}

void LineSpacing::setSpacing(qreal spacing) {
  if (qFuzzyCompare(spacing_, spacing)) return;
  spacing_ = spacing;
  emit spacingChanged();
  apply();
}

void LineSpacing::apply() {
  // Setting the format changes the document, which would call this again.
  if (applying_ || !document_ || !document_->textDocument()) return;
  applying_ = true;
  QTextCursor cursor(document_->textDocument());
  cursor.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setLineHeight(spacing_, QTextBlockFormat::LineDistanceHeight);
  cursor.mergeBlockFormat(format);
  applying_ = false;
}

}  // namespace orvik
