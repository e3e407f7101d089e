/*
 * Keeps all names of a format in one table, which the lookups in both directions scan. The views
 * returned point at string literals and stay valid for the whole run.
 */
#include "Documents/DocumentFormat.hpp"

namespace sundrelane {

namespace {

struct FormatNames {
  DocumentFormat format;
  std::string_view raw;
  std::string_view display;
  std::string_view extension;
};

// The stored name and the extension differ for two formats: "markdown" has "md" and "text" has
// "txt", so looking up "md" as a stored name finds nothing.
constexpr FormatNames kNames[] = {
    {DocumentFormat::pdf, "pdf", "PDF", "pdf"},
    {DocumentFormat::docx, "docx", "Word document (.docx)", "docx"},
    {DocumentFormat::rtf, "rtf", "Rich Text (.rtf)", "rtf"},
    {DocumentFormat::markdown, "markdown", "Markdown (.md)", "md"},
    {DocumentFormat::text, "text", "Plain text (.txt)", "txt"},
    {DocumentFormat::csv, "csv", "Spreadsheet table (.csv)", "csv"},
};

const FormatNames& namesOf(DocumentFormat format) noexcept {
  for (const FormatNames& names : kNames)
    if (names.format == format) return names;
  // Reached only for a value without a row in the table; it gives the PDF names.
  return kNames[0];
}

}  // namespace

std::string_view rawValue(DocumentFormat format) noexcept { return namesOf(format).raw; }
std::string_view displayName(DocumentFormat format) noexcept { return namesOf(format).display; }
std::string_view fileExtension(DocumentFormat format) noexcept { return namesOf(format).extension; }

std::optional<DocumentFormat> documentFormatFromRawValue(std::string_view text) noexcept {
  for (const FormatNames& names : kNames)
    if (names.raw == text) return names.format;
  return std::nullopt;
}

}  // namespace sundrelane
