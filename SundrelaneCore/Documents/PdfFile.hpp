#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "Documents/DocumentLibrary.hpp"

namespace sundrelane {

// A PDF opened from its bytes, for its text layer and its page images. Owns a copy of the bytes for its
// whole life. One instance belongs to one thread at a time; separate instances may be used at once.
class PdfFile {
 public:
  // Throws DocumentError(unreadable) when the bytes are not a PDF the reader can open, and
  // DocumentLibraryError when the reader cannot be loaded. A file that needs a password opens locked
  // (isLocked).
  explicit PdfFile(std::string bytes);
  ~PdfFile();
  PdfFile(const PdfFile&) = delete;
  PdfFile& operator=(const PdfFile&) = delete;

  bool isLocked() const;
  // 0 for a locked file.
  int pageCount() const;

  // The text of the page at `index` (from 0) in reading order, UTF-8; empty for a page without a text layer
  // or an index out of range.
  std::string pageText(int index) const;

  // The page's media box drawn at `dotsPerInch` (lowered as far as needed so the image has at most
  // `maxPixels` pixels); nothing when the page is missing or cannot be drawn.
  std::optional<GrayImage> renderPage(int index, double dotsPerInch, std::size_t maxPixels) const;

 private:
  std::unique_ptr<PdfPages> pages_;
};

}  // namespace sundrelane
