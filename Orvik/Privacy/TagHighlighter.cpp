#include "TagHighlighter.hpp"

#include <QTextCharFormat>
#include <QTextDocument>

#include "Guard/PrivacyReview.hpp"

namespace orvik {

class TagHighlighter::Marks : public QSyntaxHighlighter {
 public:
  Marks(QTextDocument* document, const TagHighlighter& owner) : QSyntaxHighlighter(document), owner_(owner) {}

 protected:
  // A tag never spans lines, so each line (block) is marked on its own.
  void highlightBlock(const QString& text) override {
    QTextCharFormat format;
    format.setBackground(owner_.background_);
    QFont font(owner_.fontFamily_);
    font.setPixelSize(owner_.pixelSize_);
    font.setBold(true);
    format.setFont(font);
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
    for (const auto& range : sundrelane::PrivacyReview::tagRanges(units))
      setFormat(static_cast<int>(range.start), static_cast<int>(range.length), format);
  }

 private:
  const TagHighlighter& owner_;
};

TagHighlighter::TagHighlighter(QObject* parent) : QObject(parent) {}

TagHighlighter::~TagHighlighter() { delete marks_; }

void TagHighlighter::setDocument(QQuickTextDocument* document) {
  if (document == document_) return;
  delete marks_;
  document_ = document;
  if (document_ && document_->textDocument()) marks_ = new Marks(document_->textDocument(), *this);
  emit changed();
}

void TagHighlighter::rehighlight() {
  if (marks_) marks_->rehighlight();
}

void TagHighlighter::setBackground(const QColor& colour) {
  if (colour == background_) return;
  background_ = colour;
  rehighlight();
  emit changed();
}

void TagHighlighter::setFontFamily(const QString& family) {
  if (family == fontFamily_) return;
  fontFamily_ = family;
  rehighlight();
  emit changed();
}

void TagHighlighter::setPixelSize(int size) {
  if (size == pixelSize_) return;
  pixelSize_ = size;
  rehighlight();
  emit changed();
}

}  // namespace orvik
