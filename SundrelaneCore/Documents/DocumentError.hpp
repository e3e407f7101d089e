#pragma once

#include <exception>
#include <string>
#include <utility>

namespace sundrelane {

// Why a document gave no text to use. `noReadableText` carries its user sentence as `what()`; the other
// cases, raised by the document reader, carry their data and a short plain description for now.
// Two errors are equal when their cases are equal and, for `unsupportedType`, their extensions too.
class DocumentError : public std::exception {
 public:
  enum class Case {
    unsupportedType,    // `fileExtension()` tells which
    tooLarge,
    unreadable,
    passwordProtected,
    noReadableText,     // the file, or the text to import, holds nothing but white space
  };

  static DocumentError unsupportedType(std::string fileExtension) {
    return DocumentError(Case::unsupportedType, std::move(fileExtension));
  }
  static DocumentError tooLarge() { return DocumentError(Case::tooLarge); }
  static DocumentError unreadable() { return DocumentError(Case::unreadable); }
  static DocumentError passwordProtected() { return DocumentError(Case::passwordProtected); }
  static DocumentError noReadableText() { return DocumentError(Case::noReadableText); }

  Case kind() const noexcept { return kind_; }
  // The extension of an unsupported file as given (without the dot); empty for the other cases.
  const std::string& fileExtension() const noexcept { return fileExtension_; }
  const char* what() const noexcept override;

  bool operator==(const DocumentError& other) const noexcept {
    return kind_ == other.kind_ && (kind_ != Case::unsupportedType || fileExtension_ == other.fileExtension_);
  }

 private:
  explicit DocumentError(Case kind, std::string fileExtension = {})
      : kind_(kind), fileExtension_(std::move(fileExtension)) {}

  Case kind_;
  std::string fileExtension_;
};

}  // namespace sundrelane
