#pragma once

// The seam between the core and the libraries that read, draw and write PDF files (poppler, tesseract,
// Pango and cairo). Those live in a library of their own (Module/, built as libSundrelaneDocuments.so) that
// is loaded the first time a document needs one, so a program that never opens a PDF never maps them. Only
// plain values and virtual calls cross the seam; the library holds none of the core's code.

#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Documents/StyledDocument.hpp"

namespace sundrelane {

// One page drawn as 8-bit grey, one byte per pixel, rows `bytesPerRow` apart.
struct GrayImage {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  std::vector<unsigned char> pixels;

  bool operator==(const GrayImage&) const = default;
};

// An opened PDF; see PdfFile, which wraps it. One thread at a time.
class PdfPages {
 public:
  virtual ~PdfPages() = default;
  virtual bool isLocked() const = 0;
  virtual int pageCount() const = 0;
  // The page's text in reading order, UTF-8; empty for a page that cannot be read.
  virtual std::string pageText(int index) const = 0;
  virtual std::optional<GrayImage> renderPage(int index, double dotsPerInch, std::size_t maxPixels) const = 0;
};

// A started text recogniser, its language model loaded. One thread at a time.
class PageRecognizer {
 public:
  virtual ~PageRecognizer() = default;
  // The lines found on `image`, drawn at `dotsPerInch`, in reading order and as the recogniser gives them;
  // nothing when recognition failed.
  virtual std::optional<std::vector<std::string>> lines(const GrayImage& image, int dotsPerInch) = 0;
};

// A written PDF, or why it could not be written (the cases of DocumentWriteError that the layout finds).
struct PdfWriteResult {
  enum class Failure { none, failed, tooManyPages, cannotFit, noFont };
  Failure failure = Failure::none;
  std::string bytes;
  std::string detail;       // for failed
  char32_t character = 0;  // for noFont
};

// The library's side. Any thread; each call works on its own objects.
class DocumentLibrary {
 public:
  // The document of `bytes`; nothing when they are not a PDF the reader can open.
  virtual std::unique_ptr<PdfPages> openPdf(std::string bytes) const = 0;
  // A recogniser of English text; nothing when it cannot start (its language data missing, say).
  virtual std::unique_ptr<PageRecognizer> startRecognizer() const = 0;
  // `document` laid out as PdfWriter::write says, `title` already printable, at most `maxPages` pages.
  virtual PdfWriteResult writePdf(const StyledDocument& document, const std::string& title, int maxPages) const = 0;

 protected:
  ~DocumentLibrary() = default;
};

// The library's one exported function, with C linkage: its DocumentLibrary when it was built against the
// same `documentLibraryVersion` as the caller, else nothing. Raise the version with any change above.
inline constexpr const char* documentLibraryEntry = "sundrelaneDocumentLibrary";
inline constexpr int documentLibraryVersion = 1;
using DocumentLibraryEntry = const DocumentLibrary* (*)(int version);
inline constexpr const char* documentLibraryFileName = "libSundrelaneDocuments.so";

// The documents library could not be loaded (missing, damaged, or of another build). `what()` is the
// sentence shown to the user; the loader's own reason goes to standard error once.
class DocumentLibraryError : public std::exception {
 public:
  const char* what() const noexcept override {
    return "Orvik can't open or make PDF files because a part of it is missing or damaged. Reinstalling Orvik "
           "should repair it.";
  }
};

// The library, loaded on the first call from Modules::libraryPath. Throws DocumentLibraryError when it
// cannot be loaded (on every call: a failed load is not retried). Any thread.
const DocumentLibrary& documentLibrary();

// The library in `file`, loaded and checked; nothing, with the reason in `why`, when that fails. What
// documentLibrary() does once; a test gives it a missing or foreign file.
const DocumentLibrary* loadDocumentLibrary(const std::filesystem::path& file, std::string& why);

}  // namespace sundrelane
