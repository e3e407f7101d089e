/*
 * Turns a file into an attachment of tidied, size-limited text. `read` picks a parser by the
 * file's extension, and `attachment` then cleans and cuts whatever text came out.
 * `readAllowingScans` tries `read` first and turns to recognition only for a PDF that gave no
 * readable text, sending the result through the same `attachment`. Failures travel as
 * DocumentError and a stop as DocumentCancelled.
 */
#include "Documents/DocumentReader.hpp"

#include <array>
#include <algorithm>
#include <cerrno>
#include <optional>

#include "Documents/DocumentCancelled.hpp"
#include "Documents/DocxText.hpp"
#include "Documents/PDFOCR.hpp"
#include "Documents/PdfFile.hpp"
#include "Documents/RtfText.hpp"
#include "Documents/WordBinaryText.hpp"
#include "Library/DocumentError.hpp"
#include "Platform/Files.hpp"
#include "Platform/Text.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane::DocumentReader {
namespace {

constexpr std::array<std::string_view, 7> kPlainText = {"txt", "text", "md", "markdown", "csv", "tsv", "log"};

// Lowers ASCII letters only, whatever the locale, so "Report.PDF" gives "pdf". A name without an
// extension gives an empty text, which `read` refuses as an unsupported type.
std::string lowerExtension(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  if (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return extension;
}

// Rebuilds the name with the lowered extension: "Report.PDF" is shown as "Report.pdf".
std::string displayName(const std::filesystem::path& file, const std::string& extension) {
  std::string name = file.filename().string();
  if (!extension.empty()) {
    name = file.stem().string() + "." + extension;
  }
  return name;
}

std::string loadBytes(const std::filesystem::path& file) {
  try {
    std::optional<std::string> bytes = Files::readFile(file, static_cast<std::size_t>(maxFileBytes));
    if (!bytes) throw DocumentError::unreadable();
    return std::move(*bytes);
  } catch (const FileReadError& error) {
    // A file that grew past the limit after its size was checked.
    if (error.errorNumber() == EFBIG) throw DocumentError::tooLarge();
    throw DocumentError::unreadable();
  }
}

void checkStop(const std::stop_token& stop) {
  if (stop.stop_requested()) throw DocumentCancelled();
}

std::string pdfText(std::string bytes, const std::stop_token& stop) {
  const PdfFile pdf(std::move(bytes));
  if (pdf.isLocked()) throw DocumentError::passwordProtected();
  std::string text;
  for (int page = 0; page < pdf.pageCount(); ++page) {
    checkStop(stop);
    // Poppler ends each page with a form feed; pages are joined by one line break instead.
    std::string pageText = pdf.pageText(page);
    while (!pageText.empty() && (pageText.back() == '\f' || pageText.back() == '\n')) pageText.pop_back();
    // The break is added even for a page without text, so an empty page between "A" and "B" gives
    // "A\n\nB".
    if (page > 0) text += '\n';
    text += pageText;
  }
  return text;
}

// Parsers meet damaged input in many ways; whatever they throw, the user hears only that the file could
// not be opened.
template <typename Parse>
std::string parsed(Parse&& parse) {
  // The order of the handlers matters: DocumentCancelled derives from std::exception, so without
  // its own handler a stop would be reported as an unreadable file. DocumentError passes unchanged
  // to keep its kind, such as a password-protected PDF.
  try {
    return parse();
  } catch (const DocumentError&) {
    throw;
  } catch (const DocumentCancelled&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw DocumentError::unreadable();
  } catch (const std::exception&) {
    throw DocumentError::unreadable();
  }
}

// Refuses an odd number of bytes and any surrogate without its partner, so that other data is not
// taken for UTF-16. The bytes 41 00 read little-endian give 0x0041, the letter A.
std::optional<std::u16string> strictUTF16(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  }
  // A high surrogate must be followed directly by a low one, and the pair is stepped over
  // together: D83D DE00 passes, while either half alone fails.
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    }
  }
  return units;
}

}  // namespace

// Tries the strictest reading first. Bytes FF and FE never occur in valid UTF-8, so a text with a
// UTF-16 mark cannot be taken by the first test. The last resort maps each byte to the code point
// of the same number and cannot fail: E9 becomes é.
std::string decodePlainText(std::string_view bytes) {
  const bool utf8Mark = bytes.starts_with("\xEF\xBB\xBF");
  const std::string_view body = utf8Mark ? bytes.substr(3) : bytes;
  if (Text::isValidUTF8(body)) return std::string(body);
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    if (const auto units = strictUTF16(bytes.substr(2), bytes[0] == '\xFE')) return Text::fromUTF16(*units);
  }
  std::string latin1;
  // A code point up to U+00FF takes at most two bytes in UTF-8.
  latin1.reserve(bytes.size() * 2);
  for (const char byte : bytes) Text::appendScalar(latin1, static_cast<unsigned char>(byte));
  return latin1;
}

Attachment read(const std::filesystem::path& file, std::size_t limit, std::stop_token stop) {
  checkStop(stop);
  const std::string extension = lowerExtension(file);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // Refuses a large file before any of it is loaded. When the size cannot be found, the decision
  // is left to `loadBytes`.
  if (!error && size > maxFileBytes) throw DocumentError::tooLarge();

  std::string text;
  if (std::find(kPlainText.begin(), kPlainText.end(), extension) != kPlainText.end()) {
    text = decodePlainText(loadBytes(file));
  } else if (extension == "pdf") {
    text = parsed([&] { return pdfText(loadBytes(file), stop); });
  } else if (extension == "docx") {
    text = parsed([&] { return DocxText::plainText(loadBytes(file)); });
  } else if (extension == "doc") {
    text = parsed([&] { return WordBinaryText::plainText(loadBytes(file)); });
  } else if (extension == "rtf") {
    text = parsed([&] { return RtfText::plainText(loadBytes(file)); });
  } else {
    throw DocumentError::unsupportedType(extension);
  }
  // The Word and RTF parsers get no stop token, so a stop asked for while one of them runs is
  // noticed here.
  checkStop(stop);
  return attachment(displayName(file, extension), text, limit);
}

Attachment readAllowingScans(const std::filesystem::path& file, std::size_t limit, const Progress& progress,
                             std::stop_token stop) {
  try {
    return read(file, limit, stop);
  } catch (const DocumentError& error) {
    // Only a PDF that opened but gave no text goes on to recognition; every other failure leaves
    // unchanged.
    if (error.kind() != DocumentError::Case::noReadableText || lowerExtension(file) != "pdf") throw;
  }
  // `read` kept nothing of the file, so it is loaded and opened again. A DocumentError or a lock
  // met this time is reported as the first read's outcome, no readable text.
  std::optional<PdfFile> pdf;
  try {
    pdf.emplace(loadBytes(file));
  } catch (const DocumentError&) {
    throw DocumentError::noReadableText();
  }
  if (pdf->isLocked()) throw DocumentError::noReadableText();

  if (progress) progress("This looks like a scan, so Orvik is reading the pages\u2026");
  const std::string text = PDFOCR::recognize(
      *pdf, limit,
      [&](int page, int total) {
        // Calling an empty std::function throws, so a missing `progress` is checked here as well
        // as above.
        if (!progress) return;
        std::string sentence =
            "Reading scanned pages: " + std::to_string(page) + " of " + std::to_string(total) + "\u2026";
        if (page == 1)
          sentence += " The first scan on this computer can take a minute while the system prepares its text reader.";
        progress(sentence);
      },
      stop);
  // Text that is blank after cleaning gets an error of its own here, which tells the caller that
  // recognition was already tried.
  try {
    return attachment(file.stem().string() + ".pdf", text, limit);
  } catch (const DocumentError& error) {
    if (error.kind() != DocumentError::Case::noReadableText) throw;
    throw DocumentError::noReadableTextAfterRecognition();
  }
}

Attachment attachment(std::string_view name, std::string_view text, std::size_t limit) {
  // NUL bytes go first, so a CR and LF with a NUL between them still count as one line break
  // below.
  std::string withoutNul;
  withoutNul.reserve(text.size());
  for (const char c : text)
    if (c != '\0') withoutNul += c;
  std::string clean;
  clean.reserve(withoutNul.size());
  std::size_t lineFeeds = 0;
  for (std::size_t i = 0; i < withoutNul.size(); ++i) {
    char c = withoutNul[i];
    if (c == '\r') {
      if (i + 1 < withoutNul.size() && withoutNul[i + 1] == '\n') continue;  // the LF that follows stands for the pair
      c = '\n';
    }
    if (c == '\n') {
      // Two line feeds in a row make one blank line and further ones are dropped: "a\r\n\r\n\r\nb"
      // becomes "a\n\nb". Any other character, even a space, starts the count again.
      if (++lineFeeds > 2) continue;  // any run of blank lines becomes exactly one
    } else {
      lineFeeds = 0;
    }
    clean += c;
  }
  std::string trimmed = Text::trimWhitespaceAndNewlines(clean);
  if (trimmed.empty()) throw DocumentError::noReadableText();

  bool wasTruncated = false;
  if (limit < trimmed.size()) {  // a text of at most `limit` bytes has at most `limit` characters
    std::string kept = Text::prefixCharacters(trimmed, limit);
    // The limit counts characters while size() counts bytes, so passing the test above does not
    // prove the text too long. Ten letters é take 20 bytes, yet with a limit of 10 they are all
    // kept and not marked as truncated.
    if (kept.size() < trimmed.size()) {
      wasTruncated = true;
      // Drops the last, possibly broken line. With a limit of 10, "line one\nline two" is first
      // cut to "line one\nl" and then to "line one". A text without a line break keeps the plain
      // cut.
      const std::size_t lastBreak = kept.rfind('\n');
      if (lastBreak != std::string::npos) kept.resize(lastBreak);
      trimmed = std::move(kept);
    }
  }
  return Attachment::make(Uuid::random(), name, std::move(trimmed), wasTruncated);
}

}  // namespace sundrelane::DocumentReader
