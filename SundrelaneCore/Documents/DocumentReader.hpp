#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

#include "Records/Attachment.hpp"

namespace sundrelane {

// Turns a file the user picked (PDF, Word .docx and .doc, RTF, plain text, Markdown, CSV) into an
// Attachment: clean, bounded text with a display name. The one place that decides which files can be
// read, how large they may be, how raw text is normalised and where a long text is cut.
// Every function is stateless and may run on any thread, several at once; reading blocks, so callers
// run it on a worker thread.
namespace DocumentReader {

// Largest file read, in bytes: a file of exactly this size is read, one byte more is refused.
inline constexpr std::uintmax_t maxFileBytes = 15'000'000;
// Characters kept of a document attached to a chat; the reader itself uses only the limit it is given.
inline constexpr std::size_t maxCharacters = 60'000;

// Receives a sentence to show while a scan is read.
using Progress = std::function<void(const std::string& sentence)>;

// The attachment for `file`, its text cut to `limit` characters. The kind of file comes from its
// extension, compared lower-cased: "txt", "text", "md", "markdown", "csv", "tsv", "log" (UTF-8, UTF-16
// with a byte-order mark, else ISO Latin-1), "pdf" (its text layer), "docx", "doc", "rtf".
// Throws DocumentError: tooLarge for a file over maxFileBytes (checked before the kind),
// unsupportedType(extension) for another extension, passwordProtected for a locked PDF, unreadable for
// a file that cannot be read or parsed, noReadableText when the text is empty. Throws DocumentCancelled
// when `stop` is requested (checked before the work and between PDF pages).
Attachment read(const std::filesystem::path& file, std::size_t limit, std::stop_token stop = {});

// Like read, but a PDF without a text layer is read by text recognition, page by page. `progress` gets
// "This looks like a scan, so Orvik is reading the pages…" and then "Reading scanned pages: 3 of 12…"
// before each page (the first with a note that the first scan may take a while); it is called on the
// calling thread and not kept. Throws what read throws (locked, too large, unreadable and unsupported
// files never reach recognition; noReadableTextAfterRecognition when recognition finds nothing either),
// DocumentCancelled on a stop between pages, and TextRecognitionError when the recogniser cannot start.
Attachment readAllowingScans(const std::filesystem::path& file, std::size_t limit, const Progress& progress,
                             std::stop_token stop = {});

// The attachment for a raw `text` under the display name `name`: NULs removed, CR LF and CR made LF,
// runs of blank lines made one, white space and line breaks trimmed at both ends; then, when longer than
// `limit` characters, cut to `limit` and back to before its last line break, with wasTruncated set. The
// name is made safe (Attachment::safeName). Throws DocumentError(noReadableText) when nothing is left
// after trimming.
Attachment attachment(std::string_view name, std::string_view text, std::size_t limit);

// `bytes` as UTF-8 text: UTF-8 (a byte-order mark dropped), else UTF-16 with a byte-order mark, else ISO
// Latin-1. Never fails.
std::string decodePlainText(std::string_view bytes);

}  // namespace DocumentReader
}  // namespace sundrelane
