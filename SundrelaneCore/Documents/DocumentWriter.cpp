/*
 * Turns a draft into the bytes of a chosen format and suggests a file name for it. Control enters
 * at data, which refuses a blank body and then picks a path. Markdown passes through almost
 * untouched, plain text and CSV are built here from the parsed blocks, and Word, RTF and PDF go
 * through StyledDocument to their own writers. The plain-text and CSV paths share the step that
 * resolves inline Markdown, which runs before any prefix, separator or quoting is added.
 */
#include "Documents/DocumentWriter.hpp"

#include <variant>
#include <vector>

#include "Documents/DocxWriter.hpp"
#include "Documents/PdfWriter.hpp"
#include "Documents/RtfWriter.hpp"
#include "Documents/StyledDocument.hpp"
#include "Library/MarkdownBlocks.hpp"
#include "Platform/Text.hpp"
#include "Records/SafeMarkdown.hpp"

namespace sundrelane::DocumentWriter {

namespace {

std::string visible(std::string_view markdown) { return SafeMarkdown::render(markdown).text; }

// Puts the separator between cells only, so an empty list gives an empty line. The field function
// decides the escaping: csvField for CSV, visibleCell for plain text.
std::string joined(const std::vector<std::string>& cells, std::string_view separator,
                   std::string (*field)(std::string_view)) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += separator;
    line += field(cells[i]);
  }
  return line;
}

std::string visibleCell(std::string_view cell) { return visible(cell); }

// An optional sign, digits and at most one decimal point among them: a value a spreadsheet reads as a
// number, never as a formula.
bool isPlainNumber(std::string_view field) {
  // "-12.5" passes. "+" and "." fail for lack of a digit, "1.2.3" at its second point, and "-2+3"
  // at the inner sign.
  std::size_t at = 0;
  if (at < field.size() && (field[at] == '+' || field[at] == '-')) ++at;
  bool digits = false, point = false;
  for (; at < field.size(); ++at) {
    const char c = field[at];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

std::string csvField(std::string_view cell) {
  std::string field = visible(cell);
  // Checked on the visible text, since that is what the spreadsheet receives, and before quoting,
  // so that the apostrophe lands inside the quotes: =SUM(A1,B1) ends as "'=SUM(A1,B1)". A plain -5
  // stays a number.
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos &&
      !isPlainNumber(field))
    field.insert(0, 1, '\'');
  if (field.find_first_of(",\"\n\r") == std::string::npos) return field;
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// Visitor that collects output for plainText, with one overload per block kind. An entry may
// itself hold line feeds. Each overload ends by pushing an empty entry, which becomes the blank
// line between blocks.
struct PlainLines {
  std::vector<std::string> lines;

  void operator()(const MarkdownBlock::Heading& heading) { add(visible(heading.text)); }
  void operator()(const MarkdownBlock::Paragraph& paragraph) { add(visible(paragraph.text)); }
  void operator()(const MarkdownBlock::List& list) {
    for (const auto& item : list.items) {
      // Level 0 gives no indent and level 2 gives four spaces. The level must not be negative,
      // because the cast would turn it into a huge length.
      std::string line(2 * static_cast<std::size_t>(item.level), ' ');
      line += item.number ? std::to_string(*item.number) + ". " : "- ";
      lines.push_back(line + visible(item.text));
    }
    lines.emplace_back();
  }
  void operator()(const MarkdownBlock::Code& code) { add(code.text); }
  // Prefixes each line that holds text and drops empty ones, so "a", an empty line and "b" become
  // "> a" and "> b". The lines form a single entry, so one blank line follows the whole quote.
  void operator()(const MarkdownBlock::Quote& quote) {
    const std::string text = visible(quote.text);
    std::string entry;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      if (end > start) {
        if (!entry.empty()) entry += '\n';
        entry += "> " + text.substr(start, end - start);
      }
      start = end + 1;
    }
    add(std::move(entry));
  }
  void operator()(const MarkdownBlock::Table& table) {
    lines.push_back(joined(table.header, " | ", visibleCell));
    for (const auto& row : table.rows) lines.push_back(joined(row, " | ", visibleCell));
    lines.emplace_back();
  }
  void operator()(const MarkdownBlock::Rule&) { add("----"); }

  // An entry and the blank line after it.
  void add(std::string entry) {
    lines.push_back(std::move(entry));
    lines.emplace_back();
  }
};

}  // namespace

std::string fileName(std::string_view title, DocumentFormat format) {
  std::string spaced;
  Text::forEachScalar(title, [&](char32_t scalar) {
    if (Text::isAlphanumeric(scalar) || scalar == U' ' || scalar == U'-' || scalar == U'_')
      Text::appendScalar(spaced, scalar);
    else
      spaced += ' ';
  });
  // Splitting on the space alone is enough, since the pass above has turned other separators into
  // spaces: "Q3: plan/review" becomes "Q3 plan review".
  std::string collapsed;
  std::size_t start = 0;
  while (start < spaced.size()) {
    std::size_t end = spaced.find(' ', start);
    if (end == std::string::npos) end = spaced.size();
    if (end > start) {
      if (!collapsed.empty()) collapsed += ' ';
      collapsed.append(spaced, start, end - start);
    }
    start = end + 1;
  }
  std::string name = Text::trimWhitespace(collapsed);
  if (name.empty()) name = "Document";
  // The limit counts characters, not bytes, and leaves out the extension, so the full name can be
  // longer than the limit.
  return Text::prefixCharacters(name, maxFileNameCharacters) + "." + std::string(fileExtension(format));
}

std::string plainText(const DocumentDraft& draft) {
  PlainLines plain;
  if (!draft.title.empty()) {
    plain.lines.push_back(draft.title);
    plain.lines.emplace_back(std::min(Text::characterCount(draft.title), maxFileNameCharacters), '=');
    plain.lines.emplace_back();
  }
  // The same visitor object serves every block, so the lines gather in document order after the
  // title.
  for (const MarkdownBlock& block : MarkdownBlocks::parse(draft.markdown)) std::visit(plain, block.value);
  std::string text;
  for (std::size_t i = 0; i < plain.lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += plain.lines[i];
  }
  // Trimming removes the blank line the last block left behind, so the file ends in exactly one
  // line feed.
  return Text::trimWhitespaceAndNewlines(text) + "\n";
}

// Returns at the first table, so later tables and surrounding text are left out. A row of Tea and
// 4,50 becomes Tea,"4,50" with CR LF.
std::string csv(const DocumentDraft& draft) {
  for (const MarkdownBlock& block : MarkdownBlocks::parse(draft.markdown)) {
    const auto* table = std::get_if<MarkdownBlock::Table>(&block.value);
    if (!table) continue;
    std::string text = joined(table->header, ",", csvField) + "\r\n";
    for (const auto& row : table->rows) text += joined(row, ",", csvField) + "\r\n";
    return text;
  }
  throw DocumentWriteError::noTable();
}

std::string data(const DocumentDraft& draft, DocumentFormat format) {
  // Comes before the switch so that it holds for every format. The trimmed copy serves this test
  // only; the body is written from the untrimmed draft.
  if (Text::trimWhitespaceAndNewlines(draft.markdown).empty()) throw DocumentWriteError::nothingToWrite();
  switch (format) {
    case DocumentFormat::markdown:
      return draft.title.empty() ? draft.markdown : "# " + draft.title + "\n\n" + draft.markdown;
    case DocumentFormat::text: return plainText(draft);
    case DocumentFormat::csv: return csv(draft);
    case DocumentFormat::docx: return DocxWriter::write(StyledDocument::of(draft));
    case DocumentFormat::rtf: return RtfWriter::write(StyledDocument::of(draft));
    case DocumentFormat::pdf: return PdfWriter::write(StyledDocument::of(draft), draft.title);
  }
  throw DocumentWriteError::failed("unknown format");
}

}  // namespace sundrelane::DocumentWriter
