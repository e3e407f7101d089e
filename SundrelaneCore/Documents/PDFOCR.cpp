#include "Documents/PDFOCR.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include "Documents/DocumentCancelled.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::PDFOCR {
namespace {

// One recogniser for one call of recognize: starting it loads the language model, which is worth doing
// once per document, not per page.
class Recognizer {
 public:
  Recognizer() : recognizer_(documentLibrary().startRecognizer()) {
    if (!recognizer_) throw TextRecognitionError();
  }

  // The lines found on `image`, in the recogniser's reading order, joined by one line feed.
  std::string text(const GrayImage& image) {
    const std::optional<std::vector<std::string>> lines =
        recognizer_->lines(image, static_cast<int>(dotsPerInch));
    if (!lines) throw TextRecognitionError();
    std::string joined;
    for (const std::string& found : *lines) {
      const std::string line = Text::trimWhitespaceAndNewlines(Text::decodeUTF8Lossy(found));
      if (line.empty()) continue;
      if (!joined.empty()) joined += '\n';
      joined += line;
    }
    return joined;
  }

 private:
  std::unique_ptr<PageRecognizer> recognizer_;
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
