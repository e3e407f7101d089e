#pragma once

#include <exception>
#include <string>

namespace sundrelane {

// Why a draft could not be turned into a file's bytes. `what()` is the sentence shown to the user
// unchanged. Two errors are equal when their sentences are.
class DocumentWriteError : public std::exception {
 public:
  enum class Case {
    failed,          // the file's library failed; `detail()` says how
    nothingToWrite,  // the body is empty or blank
    noTable,         // a spreadsheet file was asked for a body without a table
    tooManyPages,    // a PDF would pass maxPdfPages
    cannotFit,       // a line of a PDF is taller than a page's text area
    noFont,          // no installed font has a glyph for a character of a PDF; `detail()` names it ("U+20000")
  };

  static DocumentWriteError failed(std::string detail) { return DocumentWriteError(Case::failed, std::move(detail)); }
  static DocumentWriteError nothingToWrite() { return DocumentWriteError(Case::nothingToWrite); }
  static DocumentWriteError noTable() { return DocumentWriteError(Case::noTable); }
  static DocumentWriteError tooManyPages() { return DocumentWriteError(Case::tooManyPages); }
  static DocumentWriteError cannotFit() { return DocumentWriteError(Case::cannotFit); }
  static DocumentWriteError noFont(char32_t character);

  Case kind() const noexcept { return kind_; }
  // What went wrong, for `failed`; the character, for `noFont`; empty for the other cases.
  const std::string& detail() const noexcept { return detail_; }
  const char* what() const noexcept override { return sentence_.c_str(); }

  bool operator==(const DocumentWriteError& other) const noexcept { return sentence_ == other.sentence_; }

 private:
  explicit DocumentWriteError(Case kind, std::string detail = {});

  Case kind_;
  std::string detail_;
  std::string sentence_;
};

}  // namespace sundrelane
