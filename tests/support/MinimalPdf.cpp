/*
 * Builds PDF files as strings: the page functions fill a list of object bodies, and assemble()
 * numbers them by position and adds the file structure around them. Objects refer to each other by
 * number, so the order of the push_back calls has to agree with the numbers written into the page
 * tree and the pages. scanOf() chains the two page builders, drawing the text pages and wrapping
 * the pictures in a new file.
 */
#include "support/MinimalPdf.hpp"

#include <cstdio>
#include <stdexcept>

namespace orvik::test::MinimalPdf {
namespace {

std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// Writes the objects in order (object n at index n - 1) with the cross-reference table and trailer.
// Object 1 is the catalog, object 2 the page tree.
std::string assemble(const std::vector<std::string>& objects) {
  // The comment line with bytes above 127 marks the file as binary for programs that would
  // otherwise treat it as text.
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is written, since the table must point at the first byte of "n 0
    // obj".
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // The count is one higher than the number of objects because entry 0, the head of the free list,
  // is part of the table.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const std::size_t offset : offsets) {
    char line[32];
    // Each entry must be exactly 20 bytes, including the space before the line break, because
    // readers find entry n by multiplication.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// /Length counts the data alone, without the line break before "endstream".
std::string stream(const std::string& dictionary, const std::string& data) {
  return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// kids(4, 3, 2) gives "4 0 R 6 0 R 8 0 R ".
std::string kids(std::size_t first, std::size_t count, std::size_t step) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += std::to_string(first + i * step) + " 0 R ";
  return out;
}

}  // namespace

std::string textPages(const std::vector<std::string>& pages, double fontSize, double width, double height) {
  // 1 catalog, 2 pages, 3 font, then per page: the page and its content.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids(4, pages.size(), 2) + "] /Count " + std::to_string(pages.size()) + " >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // At 12 points on a 792 point page the first baseline starts at (12, 768), and T* moves down
    // 15.6 points per line.
    std::string content = "BT /F1 " + number(fontSize) + " Tf " + number(fontSize * 1.3) + " TL " +
                          number(fontSize) + " " + number(height - 2 * fontSize) + " Td\n";
    std::size_t start = 0;
    // Runs at least once, so an empty page text still gives a valid content stream with one empty
    // line.
    for (;;) {
      const std::size_t end = pages[i].find('\n', start);
      std::string line = pages[i].substr(start, end == std::string::npos ? std::string::npos : end - start);
      std::string escaped;
      for (const char c : line) {
        // Parentheses and backslashes have a meaning inside a PDF string and need a backslash
        // before them.
        if (c == '(' || c == ')' || c == '\\') escaped += '\\';
        escaped += c;
      }
      content += "(" + escaped + ") Tj T*\n";
      if (end == std::string::npos) break;
      start = end + 1;
    }
    content += "ET";
    // The page itself becomes object size() + 1, its content the one after. For the first page,
    // with 3 objects present, these are 4 and 5, as kids() assumes.
    const std::size_t contentObject = objects.size() + 2;
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(width) + " " + number(height) +
                      "] /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(contentObject) +
                      " 0 R >>");
    objects.push_back(stream("", content));
  }
  return assemble(objects);
}

std::string imagePages(const std::vector<sundrelane::GrayImage>& pages) {
  // 1 catalog, 2 pages, then per page: the page, its content and its image.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids(3, pages.size(), 3) + "] /Count " + std::to_string(pages.size()) + " >>"};
  for (const sundrelane::GrayImage& image : pages) {
    // Points are 1/72 inch, so 1275 pixels at 150 per inch become 612 points.
    const double width = image.width * 72.0 / 150.0;
    const double height = image.height * 72.0 / 150.0;
    std::string pixels;
    pixels.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    // Rows are copied one by one to leave out padding when bytesPerRow exceeds the width; the PDF
    // image expects packed rows.
    for (int row = 0; row < image.height; ++row)
      pixels.append(reinterpret_cast<const char*>(image.pixels.data()) + static_cast<std::size_t>(row) * image.bytesPerRow,
                    static_cast<std::size_t>(image.width));
    // Page, content and image take three numbers in a row, 3, 4 and 5 for the first page, matching
    // the step of 3 in kids().
    const std::size_t page = objects.size() + 1;
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(width) + " " + number(height) +
                      "] /Resources << /XObject << /Im0 " + std::to_string(page + 2) + " 0 R >> >> /Contents " +
                      std::to_string(page + 1) + " 0 R >>");
    // An image fills the unit square, so the matrix stretches it to the page size.
    objects.push_back(stream("", "q " + number(width) + " 0 0 " + number(height) + " 0 0 cm /Im0 Do Q"));
    objects.push_back(stream("/Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
                                 std::to_string(image.height) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                             pixels));
  }
  return assemble(objects);
}

std::string scanOf(const std::vector<std::string>& pages, double fontSize, double width, double height) {
  const sundrelane::PdfFile source(textPages(pages, fontSize, width, height));
  std::vector<sundrelane::GrayImage> images;
  for (int i = 0; i < source.pageCount(); ++i) {
    auto image = source.renderPage(i, 150, 40'000'000);
    if (!image) throw std::runtime_error("a text page could not be drawn");
    images.push_back(std::move(*image));
  }
  return imagePages(images);
}

std::vector<std::string> numberedPages(int pages, int lines) {
  std::vector<std::string> texts;
  for (int page = 1; page <= pages; ++page) {
    std::string text;
    for (int line = 1; line <= lines; ++line) {
      // Breaks go between lines only, since a trailing one would add an empty line in textPages().
      if (line > 1) text += '\n';
      text += "Page " + std::to_string(page) + " line " + std::to_string(line) +
              ": the committee reviewed the budget and approved it.";
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace orvik::test::MinimalPdf
