#include "Documents/PDFOCR.hpp"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "Documents/DocumentCancelled.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::PDFOCR {
namespace {

// One recogniser for one call of recognize: starting it loads the language model, which is worth doing
// once per document, not per page.
class Recognizer {
 public:
  Recognizer() {
    // The recogniser's OpenMP teams spin while they wait; on a busy machine they make a page many times
    // slower than one thread does. Pages are read one at a time on the caller's thread instead.
    static std::once_flag serial;
    std::call_once(serial, [] { omp_set_max_active_levels(0); });
    // Tesseract's progress and warning chatter means nothing to the user.
    api_.SetVariable("debug_file", "/dev/null");
    if (api_.Init(nullptr, "eng", tesseract::OEM_DEFAULT) != 0) throw TextRecognitionError();
  }
  ~Recognizer() { api_.End(); }
  Recognizer(const Recognizer&) = delete;
  Recognizer& operator=(const Recognizer&) = delete;

  // The lines found on `image`, in the recogniser's reading order, joined by one line feed.
  std::string text(const GrayImage& image) {
    api_.SetImage(image.pixels.data(), image.width, image.height, 1, image.bytesPerRow);
    api_.SetSourceResolution(static_cast<int>(dotsPerInch));
    if (api_.Recognize(nullptr) != 0) throw TextRecognitionError();
    std::string joined;
    const std::unique_ptr<tesseract::ResultIterator> lines(api_.GetIterator());
    if (lines && !lines->Empty(tesseract::RIL_TEXTLINE)) {
      do {
        const std::unique_ptr<char[]> found(lines->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!found) continue;
        const std::string line = Text::trimWhitespaceAndNewlines(Text::decodeUTF8Lossy(found.get()));
        if (line.empty()) continue;
        if (!joined.empty()) joined += '\n';
        joined += line;
      } while (lines->Next(tesseract::RIL_TEXTLINE));
    }
    api_.Clear();
    return joined;
  }

 private:
  tesseract::TessBaseAPI api_;
};

}  // namespace

std::string recognize(const PdfFile& document, std::size_t maxCharacters, const PageProgress& progress,
                      std::stop_token stop) {
  const int pages = std::min(document.pageCount(), maxPages);
  std::string result;
  std::size_t characters = 0;
  std::optional<Recognizer> recognizer;
  for (int index = 0; index < pages; ++index) {
    if (stop.stop_requested()) throw DocumentCancelled();
    if (progress) progress(index + 1, pages);
    const std::optional<GrayImage> image = document.renderPage(index, dotsPerInch, maxPagePixels);
    if (!image) continue;
    if (!recognizer) recognizer.emplace();
    const std::string text = recognizer->text(*image);
    if (text.empty()) continue;
    if (!result.empty()) {
      result += "\n\n";
      characters += 2;
    }
    result += text;
    characters += Text::characterCount(text);
    if (characters >= maxCharacters) return result;
  }
  return result;
}

}  // namespace sundrelane::PDFOCR
