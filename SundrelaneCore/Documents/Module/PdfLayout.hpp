#pragma once

#include <string>

#include "Documents/DocumentLibrary.hpp"

namespace sundrelane {

// The documents library's PDF writer: DocumentLibrary::writePdf. Laid out by Pango, drawn by cairo.
PdfWriteResult layOutPdf(const StyledDocument& document, const std::string& title, int maxPages);

}  // namespace sundrelane
