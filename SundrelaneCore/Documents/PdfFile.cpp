#include "Documents/PdfFile.hpp"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "Library/DocumentError.hpp"

namespace sundrelane {
namespace {

// Poppler reports every flaw of a damaged file on stderr; those reports mean nothing to the user, who gets
// one sentence instead.
void silencePoppler() {
  static std::once_flag once;
  std::call_once(once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

}  // namespace

struct PdfFile::State {
  std::string bytes;
  std::unique_ptr<poppler::document> document;
};

PdfFile::PdfFile(std::string bytes) : state_(std::make_unique<State>()) {
  silencePoppler();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw DocumentError::unreadable();
  state_->bytes = std::move(bytes);
  state_->document.reset(
      poppler::document::load_from_raw_data(state_->bytes.data(), static_cast<int>(state_->bytes.size())));
  if (!state_->document) throw DocumentError::unreadable();
}

PdfFile::~PdfFile() = default;

bool PdfFile::isLocked() const { return state_->document->is_locked(); }

int PdfFile::pageCount() const { return isLocked() ? 0 : state_->document->pages(); }

std::string PdfFile::pageText(int index) const {
  if (index < 0 || index >= pageCount()) return {};
  const std::unique_ptr<poppler::page> page(state_->document->create_page(index));
  if (!page) return {};
  const poppler::byte_array utf8 =
      page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
  return std::string(utf8.begin(), utf8.end());
}

std::optional<GrayImage> PdfFile::renderPage(int index, double dotsPerInch, std::size_t maxPixels) const {
  if (index < 0 || index >= pageCount()) return std::nullopt;
  const std::unique_ptr<poppler::page> page(state_->document->create_page(index));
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

}  // namespace sundrelane
