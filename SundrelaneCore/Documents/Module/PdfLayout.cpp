#include "Documents/Module/PdfLayout.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace sundrelane {

namespace {

// Why the layout stopped, thrown inside this file and handed over as a PdfWriteResult.
struct Stopped {
  PdfWriteResult::Failure failure;
  char32_t character = 0;
};

constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kMargin = 72;
constexpr double kTextWidth = kPageWidth - 2 * kMargin;
constexpr double kTextHeight = kPageHeight - 2 * kMargin;
constexpr double kPageNumberBaseline = 40;  // above the bottom edge
constexpr double kPageNumberSize = 9;
constexpr double kPageNumberWhite = 0.35;

// The document's faces, then the Noto faces of Chinese, Japanese and Korean in the same style (fontconfig
// would pick the sans-serif ones), then the generic families; fontconfig finds the Noto face of any other
// script, and of emoji, itself. Naming the emoji face here would have Pango take digits and spaces from it.
constexpr const char* kSerifFamily = "Noto Serif,Noto Serif CJK SC,serif";
constexpr const char* kMonoFamily = "JetBrains Mono,Noto Sans Mono CJK SC,monospace";

template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* object) const noexcept { Free(object); }
};
void unrefObject(void* object) { g_object_unref(object); }
using Surface = std::unique_ptr<cairo_surface_t, Freer<cairo_surface_t, cairo_surface_destroy>>;
using Cairo = std::unique_ptr<cairo_t, Freer<cairo_t, cairo_destroy>>;
using Context = std::unique_ptr<PangoContext, Freer<void, unrefObject>>;
using Layout = std::unique_ptr<PangoLayout, Freer<void, unrefObject>>;
using FontDescription = std::unique_ptr<PangoFontDescription, Freer<PangoFontDescription, pango_font_description_free>>;
using AttributeList = std::unique_ptr<PangoAttrList, Freer<PangoAttrList, pango_attr_list_unref>>;
using TabArray = std::unique_ptr<PangoTabArray, Freer<PangoTabArray, pango_tab_array_free>>;
using LayoutIter = std::unique_ptr<PangoLayoutIter, Freer<PangoLayoutIter, pango_layout_iter_free>>;

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

int pangoUnits(double points) { return static_cast<int>(points * PANGO_SCALE + (points >= 0 ? 0.5 : -0.5)); }
double points(int units) { return static_cast<double>(units) / PANGO_SCALE; }

FontDescription font(FontFace face, double size, bool bold, bool italic) {
  FontDescription description(pango_font_description_new());
  pango_font_description_set_family(description.get(), face == FontFace::mono ? kMonoFamily : kSerifFamily);
  pango_font_description_set_size(description.get(), pangoUnits(size));
  pango_font_description_set_weight(description.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description.get(), italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

guint16 channel(double whiteLevel) {
  return static_cast<guint16>(std::clamp(whiteLevel, 0.0, 1.0) * 65535 + 0.5);
}

// A paragraph is laid out a piece of at most this many bytes at a time (more only when one line needs more).
// Pango breaks a stretch of text that offers no break within a line (an address, a hash, base64) by looking
// through all that is left of the stretch again for every line it makes, which costs time with the square of
// the stretch's length; in pieces, the cost grows in step with the text.
constexpr std::size_t kPieceBytes = 384;

// The end of the piece of `text` that starts at `from` and is at most `bytes` long, at the start of a scalar.
std::size_t pieceEnd(std::string_view text, std::size_t from, std::size_t bytes) {
  if (text.size() - from <= bytes) return text.size();
  std::size_t end = from + bytes;
  while (end > from + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

// A stretch of a paragraph laid out in its share of the text area: `left` is where its layout starts, left
// of the text area's edge.
struct LaidOut {
  Layout layout;
  double left = 0;
};

// Lays out the bytes `from` to `to` of `text`, the characters of `paragraph`. A piece that continues the
// paragraph (`from` above 0) starts a line that is not the paragraph's first, so all of its lines take the
// indent of the lines after the first.
LaidOut layOut(PangoContext* context, const StyledParagraph& paragraph, std::string_view text, std::size_t from,
               std::size_t to) {
  const ParagraphStyle& style = paragraph.style;
  const bool continues = from > 0;
  LaidOut laid{Layout(pango_layout_new(context)), continues ? style.indent : std::min(style.firstLineIndent, style.indent)};
  PangoLayout* layout = laid.layout.get();
  pango_layout_set_width(layout, pangoUnits(kTextWidth - laid.left));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
  pango_layout_set_auto_dir(layout, FALSE);
  // A negative indent hangs: the first line starts at the layout's edge and the others further in.
  if (!continues) pango_layout_set_indent(layout, pangoUnits(style.firstLineIndent - style.indent));
  pango_layout_set_line_spacing(layout, static_cast<float>(style.lineHeightMultiple));
  const FontDescription mark = font(paragraph.markFace, paragraph.markSize, false, false);
  pango_layout_set_font_description(layout, mark.get());
  if (!style.tabStops.empty()) {
    // Pango measures tab stops from the layout's edge, whatever the line's indent.
    const TabArray tabs(pango_tab_array_new(static_cast<gint>(style.tabStops.size()), FALSE));
    for (std::size_t i = 0; i < style.tabStops.size(); ++i)
      pango_tab_array_set_tab(tabs.get(), static_cast<gint>(i), PANGO_TAB_LEFT, pangoUnits(style.tabStops[i] - laid.left));
    pango_layout_set_tabs(layout, tabs.get());
  }
  const AttributeList attributes(pango_attr_list_new());
  std::size_t spanStart = 0;
  for (const StyledSpan& span : paragraph.spans) {
    const std::size_t spanEnd = spanStart + span.text.size();
    const std::size_t start = std::max(spanStart, from), end = std::min(spanEnd, to);
    spanStart = spanEnd;
    if (start >= end) continue;
    const FontDescription description = font(span.face, span.size, span.bold, span.italic);
    PangoAttribute* fontAttribute = pango_attr_font_desc_new(description.get());
    fontAttribute->start_index = static_cast<guint>(start - from);
    fontAttribute->end_index = static_cast<guint>(end - from);
    pango_attr_list_insert(attributes.get(), fontAttribute);
    const guint16 grey = channel(span.whiteLevel);
    PangoAttribute* colourAttribute = pango_attr_foreground_new(grey, grey, grey);
    colourAttribute->start_index = static_cast<guint>(start - from);
    colourAttribute->end_index = static_cast<guint>(end - from);
    pango_attr_list_insert(attributes.get(), colourAttribute);
  }
  pango_layout_set_text(layout, text.data() + from, static_cast<int>(to - from));
  pango_layout_set_attributes(layout, attributes.get());
  return laid;
}

// Throws noFont for the first character of `line` that no font could give a glyph (Pango would draw a box
// with its code in place of it).
void requireGlyphs(PangoLayoutLine* line) {
  for (GSList* run = line->runs; run != nullptr; run = run->next) {
    const PangoGlyphString* glyphs = static_cast<PangoGlyphItem*>(run->data)->glyphs;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
      const PangoGlyph glyph = glyphs->glyphs[i].glyph;
      if (glyph == PANGO_GLYPH_INVALID_INPUT) throw Stopped{PdfWriteResult::Failure::noFont, U'\uFFFD'};
      if (glyph & PANGO_GLYPH_UNKNOWN_FLAG) throw Stopped{PdfWriteResult::Failure::noFont, glyph & ~PANGO_GLYPH_UNKNOWN_FLAG};
    }
  }
}

// Draws the pages and keeps the place on the current one.
class Pages {
 public:
  Pages(cairo_t* cairo, PangoContext* context, int maxPages) : cairo_(cairo), context_(context), maxPages_(maxPages) {}

  // Draws `paragraph` from the current place, starting new pages as its lines need. Each piece's lines
  // are drawn but its last, where the next piece starts, so the lines break where they would in one layout.
  void draw(const StyledParagraph& paragraph) {
    if (used_ > 0) used_ += paragraph.style.spaceBefore;
    std::string text;
    for (const StyledSpan& span : paragraph.spans) text += span.text;
    std::size_t from = 0;
    std::size_t bytes = kPieceBytes;
    for (;;) {
      const std::size_t to = pieceEnd(text, from, bytes);
      const LaidOut laid = layOut(context_, paragraph, text, from, to);
      const bool whole = to == text.size();
      if (!whole && pango_layout_get_line_count(laid.layout.get()) < 2) {
        bytes *= 2;  // one line holds more than the piece
        continue;
      }
      const bool missing = pango_layout_get_unknown_glyphs_count(laid.layout.get()) > 0;
      const LayoutIter iter(pango_layout_get_iter(laid.layout.get()));
      for (;;) {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter.get());
        const bool lastOfPiece = pango_layout_iter_at_last_line(iter.get());
        if (lastOfPiece && !whole) {
          from += static_cast<std::size_t>(line->start_index);
          break;
        }
        if (missing) requireGlyphs(line);
        drawLine(iter.get(), laid.left);
        if (lastOfPiece) break;
        pango_layout_iter_next_line(iter.get());
      }
      if (whole) break;
      bytes = kPieceBytes;
    }
    used_ += paragraph.style.spaceAfter;
  }

  // Ends the last page.
  void finish() { endPage(); }

 private:
  void drawLine(PangoLayoutIter* iter, double left) {
    int top = 0, bottom = 0;
    pango_layout_iter_get_line_yrange(iter, &top, &bottom);
    const double height = points(bottom - top);
    if (height > kTextHeight) throw Stopped{PdfWriteResult::Failure::cannotFit};
    if (used_ > 0 && used_ + height > kTextHeight) nextPage();
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter, nullptr, &logical);
    const double baseline = points(pango_layout_iter_get_baseline(iter) - top);
    cairo_move_to(cairo_, kMargin + left + points(logical.x), kMargin + used_ + baseline);
    pango_cairo_show_layout_line(cairo_, pango_layout_iter_get_line_readonly(iter));
    used_ += height;
  }

  void nextPage() {
    if (page_ >= maxPages_) throw Stopped{PdfWriteResult::Failure::tooManyPages};
    endPage();
    ++page_;
    used_ = 0;
  }

  void endPage() {
    const Layout number(pango_layout_new(context_));
    const FontDescription description = font(FontFace::serif, kPageNumberSize, false, false);
    pango_layout_set_font_description(number.get(), description.get());
    const std::string text = std::to_string(page_);
    pango_layout_set_text(number.get(), text.data(), static_cast<int>(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(number.get(), nullptr, &logical);
    cairo_set_source_rgb(cairo_, kPageNumberWhite, kPageNumberWhite, kPageNumberWhite);
    cairo_move_to(cairo_, kPageWidth / 2 - points(logical.width) / 2, kPageHeight - kPageNumberBaseline);
    pango_cairo_show_layout_line(cairo_, pango_layout_get_line_readonly(number.get(), 0));
    cairo_show_page(cairo_);
  }

  cairo_t* cairo_;
  PangoContext* context_;
  int maxPages_;
  int page_ = 1;
  double used_ = 0;  // points of the text area's height filled on this page
};

}  // namespace

PdfWriteResult layOutPdf(const StyledDocument& document, const std::string& title, int maxPages) {
  std::string bytes;
  PdfWriteResult result;
  const auto failed = [&result](std::string detail) {
    result.failure = PdfWriteResult::Failure::failed;
    result.detail = std::move(detail);
    return result;
  };
  const Surface surface(cairo_pdf_surface_create_for_stream(appendBytes, &bytes, kPageWidth, kPageHeight));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return failed("couldn't start the PDF");
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Orvik");
  const Cairo cairo(cairo_create(surface.get()));
  if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) return failed("couldn't start the PDF");

  // Layout in points, unhinted, so that lines break the same whatever the screen.
  const Context context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
  pango_cairo_context_set_resolution(context.get(), 72);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context.get(), options);
  cairo_font_options_destroy(options);
  pango_cairo_update_context(cairo.get(), context.get());

  try {
    Pages pages(cairo.get(), context.get(), maxPages);
    for (const StyledParagraph& paragraph : document.paragraphs) pages.draw(paragraph);
    pages.finish();
  } catch (const Stopped& stopped) {
    result.failure = stopped.failure;
    result.character = stopped.character;
    return result;
  }
  // cairo stops drawing at its first error and keeps it on the context, not on the surface.
  if (const cairo_status_t status = cairo_status(cairo.get()); status != CAIRO_STATUS_SUCCESS)
    return failed(cairo_status_to_string(status));
  cairo_surface_finish(surface.get());
  if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
    return failed(cairo_status_to_string(status));
  result.bytes = std::move(bytes);
  return result;
}

}  // namespace sundrelane
