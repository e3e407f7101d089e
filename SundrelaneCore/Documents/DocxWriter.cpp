/*
 * Turns styled text into the bytes of a small Word package, wholly in memory. Each paragraph
 * becomes an XML string holding its properties and then its runs; the strings are joined into the
 * main part, which is zipped with two constant parts that tell a reader where it is and what type
 * it has. Span text reaches the XML through xmlEscaped, while the rest of the markup is built from
 * constants and numbers. The functions share no mutable state, and a libzip failure leaves as a
 * DocumentWriteError.
 */
#include "Documents/DocxWriter.hpp"

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Documents/DocumentWriteError.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::DocxWriter {

namespace {

// Every part's time stamp, so that a document always packs to the same bytes (2000-01-01 12:00 UTC).
constexpr time_t kPartTime = 946728000;

// Fonts are referred to by name and not embedded, so the reading machine supplies them. The same
// names head the font families in PdfLayout.cpp; change both together or the two formats will
// differ.
constexpr const char* kSerifName = "Noto Serif";
constexpr const char* kMonoName = "JetBrains Mono";

// Word measures spacing and indents in twentieths of a point: 12.5 points gives 250.
std::string twips(double points) { return std::to_string(std::lround(points * 20)); }
// Font sizes are in half points, so 10.5 becomes 21 and finer fractions are rounded.
std::string halfPoints(double points) { return std::to_string(std::lround(points * 2)); }

// Gives a grey as six hex digits, clamping levels outside 0 to 1: 0.35 * 255 rounds to 89, which
// gives "595959".
std::string colour(double whiteLevel) {
  const long level = std::lround(std::clamp(whiteLevel, 0.0, 1.0) * 255);
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02lX%02lX%02lX", level, level, level);
  return hex;
}

// The schema fixes the order of these elements: fonts, bold, italic, colour, size. The name is
// repeated for the four script classes because Word picks a font for each separately; the "Cs"
// elements do the same for complex scripts.
std::string runProperties(FontFace face, double size, bool bold, bool italic, double whiteLevel) {
  const std::string name = face == FontFace::mono ? kMonoName : kSerifName;
  std::string xml = "<w:rPr><w:rFonts w:ascii=\"" + name + "\" w:hAnsi=\"" + name + "\" w:eastAsia=\"" + name +
                    "\" w:cs=\"" + name + "\"/>";
  if (bold) xml += "<w:b/><w:bCs/>";
  if (italic) xml += "<w:i/><w:iCs/>";
  xml += "<w:color w:val=\"" + colour(whiteLevel) + "\"/>";
  xml += "<w:sz w:val=\"" + halfPoints(size) + "\"/><w:szCs w:val=\"" + halfPoints(size) + "\"/></w:rPr>";
  return xml;
}

// The run's text: tabs and line breaks become their own elements between text elements.
std::string runContent(std::string_view text) {
  std::string xml;
  std::size_t start = 0;
  while (start <= text.size()) {
    // With no separator left, find_first_of gives npos, which min turns into the text's end. A
    // trailing tab still gets its element, and the next round then finds nothing and stops.
    const std::size_t end = std::min(text.find_first_of("\t\n", start), text.size());
    // Without "preserve", a reader may strip spaces at the ends of a span, joining words across
    // runs.
    if (end > start) xml += "<w:t xml:space=\"preserve\">" + xmlEscaped(text.substr(start, end - start)) + "</w:t>";
    if (end == text.size()) break;
    xml += text[end] == '\t' ? "<w:tab/>" : "<w:br/>";
    start = end + 1;
  }
  return xml;
}

std::string paragraphXml(const StyledParagraph& paragraph) {
  const ParagraphStyle& style = paragraph.style;
  std::string xml = "<w:p><w:pPr>";
  // The list is left out when empty, since the schema wants at least one tab inside it.
  if (!style.tabStops.empty()) {
    xml += "<w:tabs>";
    for (const double stop : style.tabStops) xml += "<w:tab w:val=\"left\" w:pos=\"" + twips(stop) + "\"/>";
    xml += "</w:tabs>";
  }
  // With the "auto" rule, line height counts in 240ths of a single line: 1.15 gives 276.
  xml += "<w:spacing w:before=\"" + twips(style.spaceBefore) + "\" w:after=\"" + twips(style.spaceAfter) +
         "\" w:line=\"" + std::to_string(std::lround(style.lineHeightMultiple * 240)) + "\" w:lineRule=\"auto\"/>";
  xml += "<w:ind w:left=\"" + twips(style.indent) + "\"";
  // Word counts the first line's indent from the left indent. An indent of 36 with a first line at
  // 18 gives -18, written as hanging 360; equal values need neither attribute.
  const double first = style.firstLineIndent - style.indent;
  if (first < 0) xml += " w:hanging=\"" + twips(-first) + "\"";
  if (first > 0) xml += " w:firstLine=\"" + twips(first) + "\"";
  xml += "/><w:jc w:val=\"left\"/>";
  // These properties style the paragraph mark, which gives a paragraph without text its height.
  // They must come after the other paragraph properties.
  xml += runProperties(paragraph.markFace, paragraph.markSize, false, false, 0) + "</w:pPr>";
  for (const StyledSpan& span : paragraph.spans)
    xml += "<w:r>" + runProperties(span.face, span.size, span.bold, span.italic, span.whiteLevel) +
           runContent(span.text) + "</w:r>";
  return xml + "</w:p>";
}

// The part name here, the target in kPackageRelationships and the entry name in write must all
// agree, or readers won't find the text.
constexpr const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

constexpr const char* kPackageRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/></Relationships>";

struct SourceFree {
  void operator()(zip_source_t* source) const noexcept { zip_source_free(source); }
};

// Copies the message before zip_error_fini, which may release the string it points to.
[[noreturn]] void fail(zip_error_t* error) {
  std::string detail = zip_error_strerror(error);
  zip_error_fini(error);
  throw DocumentWriteError::failed(detail);
}

// A zip archive in memory of `parts` (name, bytes), in order, deflated.
std::string zipped(const std::vector<std::pair<std::string, std::string>>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) fail(&error);
  zip_source_keep(buffer.get());  // the archive's close would free it; its bytes are read afterwards
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
  if (!archive) {
    zip_source_free(buffer.get());  // drop the extra reference taken for the archive
    fail(&error);
  }
  for (const auto& [name, bytes] : parts) {
    // The final 0 leaves ownership of the bytes with `parts`: libzip reads them during zip_close,
    // so they must stay alive and unchanged until then.
    zip_source_t* part = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = part ? zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // A successful zip_file_add takes over the source; after a failed one it still belongs to
      // the caller.
      if (part) zip_source_free(part);
      std::string detail = zip_strerror(archive);
      zip_discard(archive);
      zip_error_fini(&error);
      throw DocumentWriteError::failed(detail);
    }
    zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kPartTime, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  // Compression and writing into the buffer happen here. Success frees the archive, but failure
  // leaves it open, so it must be discarded once its message is copied.
  if (zip_close(archive) != 0) {
    std::string detail = zip_strerror(archive);
    zip_discard(archive);
    zip_error_fini(&error);
    throw DocumentWriteError::failed(detail);
  }
  zip_error_fini(&error);

  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_source_stat(buffer.get(), &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
      zip_source_open(buffer.get()) != 0)
    throw DocumentWriteError::failed("couldn't read the packed document");
  std::string bytes(stat.size, '\0');
  const zip_int64_t read = zip_source_read(buffer.get(), bytes.data(), bytes.size());
  zip_source_close(buffer.get());
  // A short read counts as failure, so a truncated package is never returned.
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size)
    throw DocumentWriteError::failed("couldn't read the packed document");
  return bytes;
}

}  // namespace

// Works in one pass over the input, so the ampersands it adds aren't escaped again. Apostrophes
// stay as they are, so attribute values must be in double quotes.
std::string xmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Text::forEachScalar(text, [&](char32_t scalar) {
    switch (scalar) {
      case U'&': out += "&amp;"; return;
      case U'<': out += "&lt;"; return;
      case U'>': out += "&gt;"; return;
      case U'"': out += "&quot;"; return;
      default: break;
    }
    const bool allowed = scalar == 0x9 || scalar == 0xA || scalar == 0xD || (scalar >= 0x20 && scalar <= 0xD7FF) ||
                         (scalar >= 0xE000 && scalar <= 0xFFFD) || scalar >= 0x10000;
    if (allowed) Text::appendScalar(out, scalar);
  });
  return out;
}

std::string write(const StyledDocument& document) {
  std::string body =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
  for (const StyledParagraph& paragraph : document.paragraphs) body += paragraphXml(paragraph);
  body += "</w:body></w:document>";
  return zipped({{"[Content_Types].xml", kContentTypes},
                 {"_rels/.rels", kPackageRelationships},
                 {"word/document.xml", std::move(body)}});
}

}  // namespace sundrelane::DocxWriter
