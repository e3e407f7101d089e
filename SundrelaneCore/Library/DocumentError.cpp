/*
 * Turns the case of a document error into its user-facing sentence. The constructor builds the
 * sentence once and stores it, so what() only hands out a pointer, valid as long as the error
 * object is alive and not assigned to.
 */
#include "Library/DocumentError.hpp"

namespace sundrelane {
namespace {

std::string sentenceFor(DocumentError::Case kind, const std::string& fileExtension, bool recognitionTried) {
  switch (kind) {
    case DocumentError::Case::unsupportedType:
      return "Orvik can read PDF, Word (.docx, .doc), RTF and plain text files. \u201C." + fileExtension +
             "\u201D isn't one of them.";
    case DocumentError::Case::tooLarge:
      return "That file is larger than 15 MB. Try a smaller one or split it.";
    case DocumentError::Case::unreadable:
      return "Orvik couldn't open that file.";
    case DocumentError::Case::passwordProtected:
      return "That PDF is password protected. Unlock it first, then attach it again.";
    case DocumentError::Case::noReadableText:
      if (!recognitionTried) return "There's no readable text in that file. It may be blank.";
      return "There's no readable text in that file, even after trying to read it as a picture of text. It may be "
             "blank, handwritten, or a very poor scan.";
  }
  return "Orvik couldn't open that file.";
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here.
// `sentence_` reads the three others, with the extension already moved into `fileExtension_`, so
// it must stay declared last.
DocumentError::DocumentError(Case kind, std::string fileExtension, bool recognitionTried)
    : kind_(kind),
      fileExtension_(std::move(fileExtension)),
      recognitionTried_(recognitionTried),
      sentence_(sentenceFor(kind_, fileExtension_, recognitionTried_)) {}

}  // namespace sundrelane
