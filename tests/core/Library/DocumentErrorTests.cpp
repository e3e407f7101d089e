/*
 * Checks how document errors compare and the exact sentence each one gives the user. Errors are
 * built through the named factory functions, then compared in pairs or read through what(), so
 * changing a sentence means changing its row here as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/DocumentError.hpp"

namespace document_error_tests {

using namespace sundrelane;

namespace {

TEST(DocumentError, EqualityComparesCasesAndTheUnsupportedExtension) {
  // This row type is separate from DocumentError::Case, the type kind() is compared with below.
  struct Case {
    const char* name;
    DocumentError a;
    DocumentError b;
    bool equal;
  };
  // The extension takes part in equality, so "pages" and "key" differ although both are
  // unsupported types. The two errors for missing text are different cases, which lets a caller
  // tell whether recognition was tried.
  const std::vector<Case> cases = {
      {"same case", DocumentError::tooLarge(), DocumentError::tooLarge(), true},
      {"different cases", DocumentError::unreadable(), DocumentError::passwordProtected(), false},
      {"same extension", DocumentError::unsupportedType("pages"), DocumentError::unsupportedType("pages"), true},
      {"other extension", DocumentError::unsupportedType("pages"), DocumentError::unsupportedType("key"), false},
      {"no text", DocumentError::noReadableText(), DocumentError::noReadableText(), true},
      {"no text, recognition tried or not", DocumentError::noReadableText(),
       DocumentError::noReadableTextAfterRecognition(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.name;
  EXPECT_EQ(DocumentError::unsupportedType("pages").fileExtension(), "pages");
  EXPECT_EQ(DocumentError::noReadableText().kind(), DocumentError::Case::noReadableText);
}

TEST(DocumentError, EachCaseTellsTheUserWhatHappened) {
  // The sentence supplies the dot itself, so the extension is passed without one: "xyz" becomes
  // “.xyz”, and an empty extension leaves a lone dot between the quotes.
  const std::vector<std::pair<DocumentError, std::string>> cases = {
      {DocumentError::unsupportedType("xyz"),
       "Orvik can read PDF, Word (.docx, .doc), RTF and plain text files. \u201C.xyz\u201D isn't one of them."},
      {DocumentError::unsupportedType(""),
       "Orvik can read PDF, Word (.docx, .doc), RTF and plain text files. \u201C.\u201D isn't one of them."},
      {DocumentError::tooLarge(), "That file is larger than 15 MB. Try a smaller one or split it."},
      {DocumentError::unreadable(), "Orvik couldn't open that file."},
      {DocumentError::passwordProtected(), "That PDF is password protected. Unlock it first, then attach it again."},
      // Only a file that was read as a picture of text may say so.
      {DocumentError::noReadableText(), "There's no readable text in that file. It may be blank."},
      {DocumentError::noReadableTextAfterRecognition(),
       "There's no readable text in that file, even after trying to read it as a picture of text. It may be "
       "blank, handwritten, or a very poor scan."},
  };
  // The expected side is a std::string, so the characters are compared and not pointers.
  for (const auto& [error, sentence] : cases) EXPECT_EQ(error.what(), sentence);
}

}  // namespace

}  // namespace document_error_tests
