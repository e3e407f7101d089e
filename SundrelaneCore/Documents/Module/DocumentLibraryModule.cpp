// The documents library (see Documents/DocumentLibrary.hpp): every call into poppler, tesseract, Pango and
// cairo, built as a library of its own that the core loads the first time a document needs one. Linked to
// those libraries and to nothing of the core's.
#include <omp.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Documents/DocumentLibrary.hpp"
#include "Documents/Module/PdfLayout.hpp"

namespace sundrelane {

namespace {

class PopplerPages final : public PdfPages {
 public:
  // The document reads from the bytes kept here for its whole life.
  explicit PopplerPages(std::string bytes)
      : bytes_(std::move(bytes)),
        document_(poppler::document::load_from_raw_data(bytes_.data(), static_cast<int>(bytes_.size()))) {}

  bool opened() const { return document_ != nullptr; }

  bool isLocked() const override { return document_->is_locked(); }

  int pageCount() const override { return isLocked() ? 0 : document_->pages(); }

  std::string pageText(int index) const override {
    if (index < 0 || index >= pageCount()) return {};
    const std::unique_ptr<poppler::page> page(document_->create_page(index));
    if (!page) return {};
    const poppler::byte_array utf8 = page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    return std::string(utf8.begin(), utf8.end());
  }

  std::optional<GrayImage> renderPage(int index, double dotsPerInch, std::size_t maxPixels) const override {
    if (index < 0 || index >= pageCount()) return std::nullopt;
    const std::unique_ptr<poppler::page> page(document_->create_page(index));
    if (!page) return std::nullopt;
    const poppler::rectf box = page->page_rect(poppler::media_box);
    const double widthPoints = std::abs(box.width());
    const double heightPoints = std::abs(box.height());
    if (!(widthPoints >= 1.0) || !(heightPoints >= 1.0)) return std::nullopt;
    // A page may claim any size; its picture is bounded, not refused.
    double dpi = dotsPerInch;
    const double pixels = (widthPoints * dpi / 72.0) * (heightPoints * dpi / 72.0);
    if (pixels > static_cast<double>(maxPixels)) dpi *= std::sqrt(static_cast<double>(maxPixels) / pixels);
    if (widthPoints * dpi / 72.0 < 1.0 || heightPoints * dpi / 72.0 < 1.0) return std::nullopt;

    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_gray8);
    const poppler::image picture = renderer.render_page(page.get(), dpi, dpi);
    if (!picture.is_valid() || picture.format() != poppler::image::format_gray8 || picture.width() <= 0 ||
        picture.height() <= 0)
      return std::nullopt;
    GrayImage image{picture.width(), picture.height(), picture.bytes_per_row(), {}};
    const std::size_t size = static_cast<std::size_t>(image.bytesPerRow) * static_cast<std::size_t>(image.height);
    image.pixels.resize(size);
    std::memcpy(image.pixels.data(), picture.const_data(), size);
    return image;
  }

 private:
  std::string bytes_;
  std::unique_ptr<poppler::document> document_;
};

class TesseractRecognizer final : public PageRecognizer {
 public:
  // False when the language model cannot be loaded.
  bool start() {
    // The recogniser's OpenMP teams spin while they wait; on a busy machine they make a page many times
    // slower than one thread does. Pages are read one at a time on the caller's thread instead.
    static std::once_flag serial;
    std::call_once(serial, [] { omp_set_max_active_levels(0); });
    // Tesseract's progress and warning chatter means nothing to the user.
    api_.SetVariable("debug_file", "/dev/null");
    return api_.Init(nullptr, "eng", tesseract::OEM_DEFAULT) == 0;
  }

  std::optional<std::vector<std::string>> lines(const GrayImage& image, int dotsPerInch) override {
    api_.SetImage(image.pixels.data(), image.width, image.height, 1, image.bytesPerRow);
    api_.SetSourceResolution(dotsPerInch);
    if (api_.Recognize(nullptr) != 0) return std::nullopt;
    std::vector<std::string> found;
    const std::unique_ptr<tesseract::ResultIterator> line(api_.GetIterator());
    if (line && !line->Empty(tesseract::RIL_TEXTLINE)) {
      do {
        const std::unique_ptr<char[]> text(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (text) found.emplace_back(text.get());
      } while (line->Next(tesseract::RIL_TEXTLINE));
    }
    api_.Clear();
    return found;
  }

 private:
  tesseract::TessBaseAPI api_;  // ends itself when destroyed
};

class Library final : public DocumentLibrary {
 public:
  std::unique_ptr<PdfPages> openPdf(std::string bytes) const override {
    // Poppler reports every flaw of a damaged file on stderr; those reports mean nothing to the user, who
    // gets one sentence instead.
    static std::once_flag silenced;
    std::call_once(silenced, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    auto pages = std::make_unique<PopplerPages>(std::move(bytes));
    if (!pages->opened()) return nullptr;
    return pages;
  }

  std::unique_ptr<PageRecognizer> startRecognizer() const override {
    auto recognizer = std::make_unique<TesseractRecognizer>();
    if (!recognizer->start()) return nullptr;
    return recognizer;
  }

  PdfWriteResult writePdf(const StyledDocument& document, const std::string& title, int maxPages) const override {
    return layOutPdf(document, title, maxPages);
  }
};

}  // namespace

}  // namespace sundrelane

extern "C" __attribute__((visibility("default"))) const sundrelane::DocumentLibrary* sundrelaneDocumentLibrary(
    int version) {
  static const sundrelane::Library library;
  return version == sundrelane::documentLibraryVersion ? &library : nullptr;
}
