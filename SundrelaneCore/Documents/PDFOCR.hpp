#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <stop_token>
#include <string>

#include "Documents/PdfFile.hpp"

namespace sundrelane {

// The text recogniser could not run at all (its language data missing, say). Its what() is a short
// description; the reader's callers show it as they show any other failure.
class TextRecognitionError : public std::exception {
 public:
  const char* what() const noexcept override { return "The text reader could not start."; }
};

// Reads the text of a PDF whose pages are pictures, by drawing each page and running on-device text
// recognition over it. Nothing leaves the machine.
namespace PDFOCR {

// Most pages read from one document; later pages are never drawn.
inline constexpr int maxPages = 80;
// Pages are drawn at 150 image dots for every inch of the page.
inline constexpr double dotsPerInch = 150.0;
// A page that claims a huge size is drawn smaller, so that one page picture stays under about 40 MB.
inline constexpr std::size_t maxPagePixels = 40'000'000;

// Receives the page number counted from 1 and the number of pages that will be read.
using PageProgress = std::function<void(int page, int total)>;

// The recognised text of the first `maxPages` pages of `document`, in page order: lines of a page joined by
// one line feed, pages with text by a blank line, pages without text adding nothing. Stops after the first
// page that brings the text to `maxCharacters` characters (the text is returned uncut; the caller cuts).
// Empty for a document without pages (no progress then) or without recognisable text. A page that cannot
// be drawn is skipped but counted. `progress` is called on the calling thread before each page; the stop
// token is checked before each page (the page under way finishes first).
// Throws DocumentCancelled on a stop (the text so far is dropped), TextRecognitionError when the
// recogniser cannot start and DocumentLibraryError when it cannot be loaded. Blocks for seconds per page: call it on a worker thread.
std::string recognize(const PdfFile& document, std::size_t maxCharacters, const PageProgress& progress,
                      std::stop_token stop = {});

}  // namespace PDFOCR
}  // namespace sundrelane
