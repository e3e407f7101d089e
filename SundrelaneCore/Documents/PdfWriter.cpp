#include "Documents/PdfWriter.hpp"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <memory>

#include "Documents/DocumentWriteError.hpp"
#include "Documents/DocumentWriter.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::PdfWriter {

namespace {

constexpr double kPageWidth = 612;
constexpr double kPageHeight = 792;
constexpr double kMargin = 72;
constexpr double kTextWidth = kPageWidth - 2 * kMargin;
constexpr double kTextHeight = kPageHeight - 2 * kMargin;
constexpr double kPageNumberBaseline = 40;  // above the bottom edge
constexpr double kPageNumberSize = 9;
constexpr double kPageNumberWhite = 0.35;

constexpr const char* kSerifFamily = "Noto Serif,serif";
constexpr const char* kMonoFamily = "JetBrains Mono,monospace";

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

// One paragraph laid out in its share of the text area: `left` is where its layout starts, left of the
// text area's edge.
struct LaidOut {
  Layout layout;
  double left = 0;
};

LaidOut layOut(PangoContext* context, const StyledParagraph& paragraph) {
  const ParagraphStyle& style = paragraph.style;
  LaidOut laid{Layout(pango_layout_new(context)), std::min(style.firstLineIndent, style.indent)};
  PangoLayout* layout = laid.layout.get();
  pango_layout_set_width(layout, pangoUnits(kTextWidth - laid.left));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
  pango_layout_set_auto_dir(layout, FALSE);
  // A negative indent hangs: the first line starts at the layout's edge and the others further in.
  pango_layout_set_indent(layout, pangoUnits(style.firstLineIndent - style.indent));
  pango_layout_set_line_spacing(layout, static_cast<float>(style.lineHeightMultiple));
  const FontDescription mark = font(paragraph.markFace, paragraph.markSize, false, false);
  pango_layout_set_font_description(layout, mark.get());
  if (!style.tabStops.empty()) {
    const TabArray tabs(pango_tab_array_new(static_cast<gint>(style.tabStops.size()), FALSE));
    for (std::size_t i = 0; i < style.tabStops.size(); ++i)
      pango_tab_array_set_tab(tabs.get(), static_cast<gint>(i), PANGO_TAB_LEFT, pangoUnits(style.tabStops[i] - laid.left));
    pango_layout_set_tabs(layout, tabs.get());
  }
  std::string text;
  const AttributeList attributes(pango_attr_list_new());
  for (const StyledSpan& span : paragraph.spans) {
    const auto start = static_cast<guint>(text.size());
    text += span.text;
    const auto end = static_cast<guint>(text.size());
    const FontDescription description = font(span.face, span.size, span.bold, span.italic);
    PangoAttribute* fontAttribute = pango_attr_font_desc_new(description.get());
    fontAttribute->start_index = start;
    fontAttribute->end_index = end;
    pango_attr_list_insert(attributes.get(), fontAttribute);
    const guint16 grey = channel(span.whiteLevel);
    PangoAttribute* colourAttribute = pango_attr_foreground_new(grey, grey, grey);
    colourAttribute->start_index = start;
    colourAttribute->end_index = end;
    pango_attr_list_insert(attributes.get(), colourAttribute);
  }
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  pango_layout_set_attributes(layout, attributes.get());
  return laid;
}

// Draws the pages and keeps the place on the current one.
class Pages {
 public:
  Pages(cairo_t* cairo, PangoContext* context) : cairo_(cairo), context_(context) {}

  // Draws `paragraph` from the current place, starting new pages as its lines need.
  void draw(const StyledParagraph& paragraph) {
    if (used_ > 0) used_ += paragraph.style.spaceBefore;
    const LaidOut laid = layOut(context_, paragraph);
    const LayoutIter iter(pango_layout_get_iter(laid.layout.get()));
    do {
      int top = 0, bottom = 0;
      pango_layout_iter_get_line_yrange(iter.get(), &top, &bottom);
      const double height = points(bottom - top);
      if (height > kTextHeight) throw DocumentWriteError::cannotFit();
      if (used_ > 0 && used_ + height > kTextHeight) nextPage();
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(iter.get(), nullptr, &logical);
      const double baseline = points(pango_layout_iter_get_baseline(iter.get()) - top);
      cairo_move_to(cairo_, kMargin + laid.left + points(logical.x), kMargin + used_ + baseline);
      pango_cairo_show_layout_line(cairo_, pango_layout_iter_get_line_readonly(iter.get()));
      used_ += height;
    } while (pango_layout_iter_next_line(iter.get()));
    used_ += paragraph.style.spaceAfter;
  }

  // Ends the last page.
  void finish() { endPage(); }

 private:
  void nextPage() {
    if (page_ >= DocumentWriter::maxPdfPages) throw DocumentWriteError::tooManyPages();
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
  int page_ = 1;
  double used_ = 0;  // points of the text area's height filled on this page
};

}  // namespace

std::string write(const StyledDocument& document, std::string_view title) {
  std::string bytes;
  const Surface surface(cairo_pdf_surface_create_for_stream(appendBytes, &bytes, kPageWidth, kPageHeight));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw DocumentWriteError::failed("couldn't start the PDF");
  const std::string safeTitle = Text::decodeUTF8Lossy(title);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, safeTitle.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Orvik");
  const Cairo cairo(cairo_create(surface.get()));
  if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS) throw DocumentWriteError::failed("couldn't start the PDF");

  // Layout in points, unhinted, so that lines break the same whatever the screen.
  const Context context(pango_font_map_create_context(pango_cairo_font_map_get_default()));
  pango_cairo_context_set_resolution(context.get(), 72);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context.get(), options);
  cairo_font_options_destroy(options);
  pango_cairo_update_context(cairo.get(), context.get());

  Pages pages(cairo.get(), context.get());
  for (const StyledParagraph& paragraph : document.paragraphs) pages.draw(paragraph);
  pages.finish();
  cairo_surface_finish(surface.get());
  if (const cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
    throw DocumentWriteError::failed(cairo_status_to_string(status));
  return bytes;
}

}  // namespace sundrelane::PdfWriter
