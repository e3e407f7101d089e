/*
 * Builds the user's sentence once, in the constructor, from the case and its detail; what() and
 * equality then rely on that stored string.
 */
#include "Documents/DocumentWriteError.hpp"

#include <cstdio>

namespace sundrelane {

namespace {

std::string sentenceFor(DocumentWriteError::Case kind, const std::string& detail) {
  switch (kind) {
    case DocumentWriteError::Case::failed: return "Couldn't make the file: " + detail;
    case DocumentWriteError::Case::nothingToWrite: return "There's nothing to put in the file yet.";
    case DocumentWriteError::Case::noTable:
      return "A spreadsheet file needs a table in the text. Add one, or choose another format.";
    case DocumentWriteError::Case::tooManyPages:
      return "The PDF would be longer than 500 pages. Shorten the text, or choose another format.";
    case DocumentWriteError::Case::cannotFit:
      return "A line of the text is too tall to fit on a PDF page. Shorten it, or choose another format.";
    case DocumentWriteError::Case::noFont:
      return "No font on this computer can show the character " + detail +
             " in a PDF. Remove it, or choose another format.";
  }
  return "Couldn't make the file: " + detail;
}

}  // namespace

// Pads to at least four hex digits: 'A' gives U+0041, while longer values keep all their digits.
// Eight digits, the prefix and the terminator need 11 of the 16 bytes.
DocumentWriteError DocumentWriteError::noFont(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return DocumentWriteError(Case::noFont, name);
}

// Members are initialised in declaration order, so kind_ and detail_ must stay declared before
// sentence_, which is built from them.
DocumentWriteError::DocumentWriteError(Case kind, std::string detail)
    : kind_(kind), detail_(std::move(detail)), sentence_(sentenceFor(kind_, detail_)) {}

}  // namespace sundrelane
