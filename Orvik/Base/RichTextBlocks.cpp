#include "Base/RichTextBlocks.hpp"

#include <QVariantMap>

#include <algorithm>
#include <type_traits>

#include "Library/MarkdownBlocks.hpp"
#include "Library/Typographer.hpp"
#include "Records/SafeMarkdown.hpp"

namespace orvik::RichTextBlocks {

using namespace sundrelane;

namespace {

QString text(std::string_view value) {
  return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

bool isPageLink(const std::string& address) {
  return address.starts_with(std::string(SafeMarkdown::pageLinkScheme) + ":");
}

// Escaped text with runs of spaces kept and line breaks as <br>.
QString escaped(std::string_view piece) {
  QString out = text(piece).toHtmlEscaped();
  out.replace(QLatin1Char('\t'), QLatin1Char(' '));
  out.replace(QStringLiteral("  "), QStringLiteral(" &nbsp;"));
  out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  return out;
}

}  // namespace

QString html(const StyledText& styled, const QColor& linkColour) {
  QString out;
  for (const StyledRun& run : styled.runs) {
    const TextAttributes& a = run.attributes;
    QString piece = escaped(styled.slice(run));
    if (a.code) piece = QStringLiteral("<code>") + piece + QStringLiteral("</code>");
    if (a.strikethrough) piece = QStringLiteral("<s>") + piece + QStringLiteral("</s>");
    if (a.emphasis) piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
    if (a.strong) piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
    if (a.link && isPageLink(*a.link)) {
      piece = QStringLiteral("<a href=\"%1\" style=\"color:%2\">%3</a>")
                  .arg(text(*a.link).toHtmlEscaped(), linkColour.name(), piece);
    }
    out += piece;
  }
  return out;
}

QString inlineHtml(std::string_view markdown, const QColor& linkColour) {
  return html(SafeMarkdown::renderWithPageLinks(Typographer::refine(markdown)), linkColour);
}

namespace {

// One block as QML lays it out (see blocks).
QVariantMap rendered(const MarkdownBlock& block, const QColor& linkColour) {
  QVariantMap map;
  std::visit(
      [&](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, MarkdownBlock::Paragraph>) {
          map = {{"kind", "paragraph"}, {"html", inlineHtml(value.text, linkColour)}};
        } else if constexpr (std::is_same_v<T, MarkdownBlock::Heading>) {
          map = {{"kind", "heading"}, {"level", value.level}, {"html", inlineHtml(value.text, linkColour)}};
        } else if constexpr (std::is_same_v<T, MarkdownBlock::Quote>) {
          map = {{"kind", "quote"}, {"html", inlineHtml(value.text, linkColour)}};
        } else if constexpr (std::is_same_v<T, MarkdownBlock::List>) {
          QList<RichPart> items;
          for (const auto& item : value.items) {
            RichPart part;
            part.html = inlineHtml(item.text, linkColour);
            part.level = item.level;
            part.marker =
                item.number ? QString::number(static_cast<qlonglong>(*item.number)) + QLatin1Char('.') : QStringLiteral("•");
            items.append(part);
          }
          map = {{"kind", "list"}, {"items", QVariant::fromValue(items)}};
        } else if constexpr (std::is_same_v<T, MarkdownBlock::Code>) {
          map = {{"kind", "code"}, {"code", text(value.text)}};
        } else if constexpr (std::is_same_v<T, MarkdownBlock::Table>) {
          // Every cell with its place in the grid: the header on row 0, the divider on row 1, the body
          // rows from row 2 on.
          QList<RichPart> cells;
          const auto cell = [&](int row, std::size_t column, const std::string& markdown) {
            const auto align = column < value.alignments.size() ? value.alignments[column] : MarkdownBlock::Alignment::none;
            RichPart part;
            part.html = inlineHtml(markdown, linkColour);
            part.row = row;
            part.column = static_cast<int>(column);
            part.header = row == 0;
            part.align = align == MarkdownBlock::Alignment::centre  ? QStringLiteral("center")
                         : align == MarkdownBlock::Alignment::right ? QStringLiteral("right")
                                                                    : QStringLiteral("left");
            cells.append(part);
          };
          std::size_t columns = value.header.size();
          for (std::size_t c = 0; c < value.header.size(); ++c) cell(0, c, value.header[c]);
          for (std::size_t r = 0; r < value.rows.size(); ++r) {
            columns = std::max(columns, value.rows[r].size());
            for (std::size_t c = 0; c < value.rows[r].size(); ++c) cell(static_cast<int>(r) + 2, c, value.rows[r][c]);
          }
          map = {{"kind", "table"}, {"cells", QVariant::fromValue(cells)}, {"columns", static_cast<int>(columns)}};
        } else {
          map = {{"kind", "rule"}};
        }
      },
      block.value);
  return map;
}

}  // namespace

QVariantList blocks(std::string_view markdown, const QColor& linkColour) {
  QVariantList out;
  for (const MarkdownBlock& block : MarkdownBlocks::parse(markdown)) out.append(rendered(block, linkColour));
  return out;
}

Growing::Update Growing::update(std::string_view markdown) {
  if (!markdown.starts_with(settledText_)) {
    settledText_.clear();
    settledBlocks_ = 0;
  }
  const std::string_view open = markdown.substr(settledText_.size());
  const MarkdownBlocks::Growing parsed = MarkdownBlocks::parseGrowing(open);
  Update update{settledBlocks_, {}};
  update.blocks.reserve(static_cast<qsizetype>(parsed.blocks.size()));
  for (const MarkdownBlock& block : parsed.blocks) update.blocks.append(rendered(block, linkColour_));
  settledText_ += open.substr(0, parsed.settledBytes);
  settledBlocks_ += static_cast<qsizetype>(parsed.settledBlocks);
  return update;
}

}  // namespace orvik::RichTextBlocks
