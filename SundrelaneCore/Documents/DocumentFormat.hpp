#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace sundrelane {

// The kinds of file a drafted document can be written as, in the order they are offered.
enum class DocumentFormat { pdf, docx, rtf, markdown, text, csv };

inline constexpr std::array<DocumentFormat, 6> allDocumentFormats = {
    DocumentFormat::pdf,      DocumentFormat::docx, DocumentFormat::rtf,
    DocumentFormat::markdown, DocumentFormat::text, DocumentFormat::csv};

// The stored name of a format ("pdf", "docx", "rtf", "markdown", "text", "csv"), also its identifier.
std::string_view rawValue(DocumentFormat format) noexcept;
// The format whose stored name is exactly `text` (case-sensitive); nothing for any other text.
std::optional<DocumentFormat> documentFormatFromRawValue(std::string_view text) noexcept;
// The name the user picks the format by, such as "Word document (.docx)".
std::string_view displayName(DocumentFormat format) noexcept;
// The file name's extension without the dot ("md" for Markdown, "txt" for plain text).
std::string_view fileExtension(DocumentFormat format) noexcept;

}  // namespace sundrelane
