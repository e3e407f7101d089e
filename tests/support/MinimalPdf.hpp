#pragma once

#include <string>
#include <vector>

#include "Documents/PdfFile.hpp"

// Small PDF files written from scratch, for tests and benchmarks of the document reader.
namespace orvik::test::MinimalPdf {

// A PDF whose pages hold the given texts in Helvetica at `fontSize` points, one line per "\n", on pages of
// `width` × `height` points. Texts must be printable ASCII.
std::string textPages(const std::vector<std::string>& pages, double fontSize = 12, double width = 612,
                      double height = 792);

// A PDF of picture-only pages, as a scanner makes them: each page is one grey image shown at 150 dots
// per inch, with no text layer.
std::string imagePages(const std::vector<sundrelane::GrayImage>& pages);

// The text pages drawn as pictures and written as a scan: `textPages` rendered at 150 dots per inch.
std::string scanOf(const std::vector<std::string>& pages, double fontSize, double width, double height);

// `pages` page texts of `lines` numbered lines each, about 55 characters a line, for long documents.
std::vector<std::string> numberedPages(int pages, int lines);

}  // namespace orvik::test::MinimalPdf
