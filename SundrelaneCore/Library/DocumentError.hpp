#pragma once

#include <exception>
#include <string>
#include <utility>

namespace sundrelane {

// Why a document gave no text to use. `what()` is the sentence shown to the user unchanged; for
// `unsupportedType` it names the file's extension, so it is built once with the error.
// Two errors are equal when their sentences are: the same case and, for `unsupportedType`, the same
// extension, for `noReadableText` whether recognition was tried.
class DocumentError : public std::exception {
 public:
  enum class Case {
    unsupportedType,    // `fileExtension()` tells which
    tooLarge,           // more than 15,000,000 bytes
    unreadable,         // missing, unreadable, damaged or hostile (a zip or XML bomb, say)
    passwordProtected,  // a PDF that opens only with a password
    noReadableText,     // the file, or the text to import, holds nothing but white space
  };

  static DocumentError unsupportedType(std::string fileExtension) {
    return DocumentError(Case::unsupportedType, std::move(fileExtension));
  }
  static DocumentError tooLarge() { return DocumentError(Case::tooLarge); }
  static DocumentError unreadable() { return DocumentError(Case::unreadable); }
  static DocumentError passwordProtected() { return DocumentError(Case::passwordProtected); }
  // No text, and no attempt to read the file as a picture of text (a Word, RTF or plain file, an
  // import).
  static DocumentError noReadableText() { return DocumentError(Case::noReadableText); }
  // No text even after text recognition read the file's pages as pictures.
  static DocumentError noReadableTextAfterRecognition() { return DocumentError(Case::noReadableText, {}, true); }

  Case kind() const noexcept { return kind_; }
  // The extension of an unsupported file as given (lower-cased, without the dot); empty for the other cases.
  const std::string& fileExtension() const noexcept { return fileExtension_; }
  const char* what() const noexcept override { return sentence_.c_str(); }

  // Whether the file was read as a picture of text before it was found to hold none.
  bool recognitionTried() const noexcept { return recognitionTried_; }

  bool operator==(const DocumentError& other) const noexcept {
    return kind_ == other.kind_ && (kind_ != Case::unsupportedType || fileExtension_ == other.fileExtension_) &&
           recognitionTried_ == other.recognitionTried_;
  }

 private:
  explicit DocumentError(Case kind, std::string fileExtension = {}, bool recognitionTried = false);

  Case kind_;
  std::string fileExtension_;
  bool recognitionTried_;
  std::string sentence_;
};

}  // namespace sundrelane
