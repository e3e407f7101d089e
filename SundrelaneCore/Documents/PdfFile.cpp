/*
 * Forwards its calls to the page object that the documents library opens in the constructor. The
 * constructor throws when that object is null, so the other methods use pages_ without testing it.
 */
#include "Documents/PdfFile.hpp"

#include "Library/DocumentError.hpp"

namespace sundrelane {

PdfFile::PdfFile(std::string bytes) : pages_(documentLibrary().openPdf(std::move(bytes))) {
  if (!pages_) throw DocumentError::unreadable();
}

PdfFile::~PdfFile() = default;

bool PdfFile::isLocked() const { return pages_->isLocked(); }

int PdfFile::pageCount() const { return pages_->pageCount(); }

std::string PdfFile::pageText(int index) const { return pages_->pageText(index); }

std::optional<GrayImage> PdfFile::renderPage(int index, double dotsPerInch, std::size_t maxPixels) const {
  return pages_->renderPage(index, dotsPerInch, maxPixels);
}

}  // namespace sundrelane
