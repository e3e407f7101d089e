/*
 * Makes the title printable, has the documents library write the PDF under the page limit, and
 * turns a reported failure into the matching DocumentWriteError.
 */
#include "Documents/PdfWriter.hpp"

#include "Documents/DocumentLibrary.hpp"
#include "Documents/DocumentWriteError.hpp"
#include "Documents/DocumentWriter.hpp"

namespace sundrelane::PdfWriter {

std::string write(const StyledDocument& document, std::string_view title) {
  PdfWriteResult written =
      documentLibrary().writePdf(document, StyledDocument::printable(title), DocumentWriter::maxPdfPages);
  switch (written.failure) {
    case PdfWriteResult::Failure::none: return std::move(written.bytes);
    case PdfWriteResult::Failure::tooManyPages: throw DocumentWriteError::tooManyPages();
    case PdfWriteResult::Failure::cannotFit: throw DocumentWriteError::cannotFit();
    case PdfWriteResult::Failure::noFont: throw DocumentWriteError::noFont(written.character);
    // Shares the throw after the switch, which passes on the library's own description.
    case PdfWriteResult::Failure::failed: break;
  }
  throw DocumentWriteError::failed(std::move(written.detail));
}

}  // namespace sundrelane::PdfWriter
