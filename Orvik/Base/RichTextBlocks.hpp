#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <string>
#include <string_view>

#include "Records/StyledText.hpp"

// The chat's Markdown, drawn by us: the core's block parser cuts the text into blocks and its safe inline
// renderer styles each block's text, and this turns the result into the pieces QML lays out. Inline text
// becomes a small HTML fragment that we write ourselves, with every character of the source escaped: no
// tag, image or address of the source can reach Qt's rich-text import, and the only links are in-app page
// links ("orvik-page:").
//
// Pure functions; main thread or any other. They never fail on any input (std::bad_alloc aside).
namespace orvik {

// An item of a list block or a cell of a table block (RichTextBlocks::blocks); the fields of the other
// kind keep their defaults.
struct RichPart {
  Q_GADGET
  QML_VALUE_TYPE(richPart)

  Q_PROPERTY(QString html MEMBER html)
  Q_PROPERTY(int level MEMBER level)
  Q_PROPERTY(QString marker MEMBER marker)
  Q_PROPERTY(int row MEMBER row)
  Q_PROPERTY(int column MEMBER column)
  Q_PROPERTY(bool header MEMBER header)
  Q_PROPERTY(QString align MEMBER align)

 public:
  QString html;
  // An item's.
  int level = 0;
  QString marker;
  // A cell's.
  int row = 0;
  int column = 0;
  bool header = false;
  QString align;

  bool operator==(const RichPart&) const = default;
};

}  // namespace orvik

namespace orvik::RichTextBlocks {

// One map per block, in order, with "kind" and the fields of that kind:
// - "paragraph", "quote": "html";
// - "heading": "level" (1 to 6) and "html";
// - "list": "items", a QList<RichPart> of "level", "marker" ("•" or the written number and ".") and
//   "html";
// - "code": "code", the verbatim text (shown as plain text, never as markup);
// - "table": "cells", a QList<RichPart> of "row" (0 for the header, 2 and on for the body: row 1 is the
//   divider), "column", "header", "align" ("left", "center" or "right": the column's, left when it names
//   none) and "html"; "columns", the widest row's count;
// - "rule": nothing more.
// Links are drawn in `linkColour`.
QVariantList blocks(std::string_view markdown, const QColor& linkColour);

// The blocks of a text that grows at its end, as a streamed reply does. What no appended text can change
// (MarkdownBlocks::parseGrowing) is parsed and rendered once; each update parses and renders again only
// the text after it, so its cost follows the open end of the text, not its length.
class Growing {
 public:
  explicit Growing(const QColor& linkColour) : linkColour_(linkColour) {}

  // The blocks of `markdown` from index `from` on; the blocks before `from` are those an earlier update
  // gave. A text that does not continue the settled part of the last one is taken from the start.
  struct Update {
    qsizetype from = 0;
    QVariantList blocks;
  };
  Update update(std::string_view markdown);

 private:
  QColor linkColour_;
  std::string settledText_;  // the text of the settled blocks
  qsizetype settledBlocks_ = 0;
};

// The HTML fragment of one block's inline Markdown: typographic refinement, then the safe renderer with
// page links.
QString inlineHtml(std::string_view markdown, const QColor& linkColour);

// `styled` as an HTML fragment: text escaped, spaces kept, line breaks as <br>, emphasis, strong, code and
// strikethrough as tags; a link only for an "orvik-page:" address (any other address stays plain text).
QString html(const sundrelane::StyledText& styled, const QColor& linkColour);

}  // namespace orvik::RichTextBlocks
