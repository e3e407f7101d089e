/*
 * Checks that two DocumentError values are equal when their case matches and, for an unsupported
 * type, the file extension too, and that the sentence for a file without readable text is exact to
 * the letter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Documents/DocumentError.hpp"

using namespace sundrelane;

namespace {

TEST(DocumentError, EqualityComparesCasesAndTheUnsupportedExtension) {
  struct Case {
    const char* name;
    DocumentError a;
    DocumentError b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"same case", DocumentError::tooLarge(), DocumentError::tooLarge(), true},
      {"different cases", DocumentError::unreadable(), DocumentError::passwordProtected(), false},
      {"same extension", DocumentError::unsupportedType("pages"), DocumentError::unsupportedType("pages"), true},
      {"other extension", DocumentError::unsupportedType("pages"), DocumentError::unsupportedType("key"), false},
      {"no text", DocumentError::noReadableText(), DocumentError::noReadableText(), true},
  };
  // The row's name is streamed so that a failure tells which pair broke, and EXPECT lets the
  // remaining rows run.
  for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.name;
  EXPECT_EQ(DocumentError::unsupportedType("pages").fileExtension(), "pages");
  // noReadableText names both a factory function and an enumerator of Case; kind() gives the
  // enumerator.
  EXPECT_EQ(DocumentError::noReadableText().kind(), DocumentError::Case::noReadableText);
}

TEST(DocumentError, NoReadableTextTellsTheUserWhy) {
  EXPECT_STREQ(DocumentError::noReadableText().what(),
               "There's no readable text in that file, even after trying to read it as a picture of text. It may be "
               "blank, handwritten, or a very poor scan.");
}

}  // namespace
