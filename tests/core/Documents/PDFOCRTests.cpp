/*
 * Checks reading scanned PDFs at two levels. DocumentReader::readAllowingScans takes a file, tries
 * its ordinary text first, and turns to recognition for a PDF that has none, telling the user so
 * in sentences. PDFOCR::recognize works below it on an open PdfFile and reports page numbers
 * instead. Finding no text is an empty string at the lower level but a DocumentError at the upper
 * one. The PDFs are built in memory or taken from the fixtures folder, and the callbacks record
 * progress so that its order can be compared.
 */
#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "Documents/DocumentCancelled.hpp"
#include "Documents/DocumentReader.hpp"
#include "Documents/PDFOCR.hpp"
#include "Library/DocumentError.hpp"
#include "support/ErrorOf.hpp"
#include "support/FileText.hpp"
#include "support/MinimalPdf.hpp"
#include "support/TempDir.hpp"

namespace pdfocr_tests {

using namespace sundrelane;
using orvik::test::errorOf;
using orvik::test::TempDir;
using orvik::test::writeText;
namespace MinimalPdf = orvik::test::MinimalPdf;

namespace {

constexpr const char* kScanStarts = "This looks like a scan, so Orvik is reading the pages\u2026";
// Begins with a space because it is joined to the sentence for page 1; later pages go without it.
constexpr const char* kFirstPageNote =
    " The first scan on this computer can take a minute while the system prepares its text reader.";

// Pages of white, small enough that recognising them costs next to nothing.
std::string blankScan(int pages) {
  // One byte per pixel: 16 by 16 needs exactly 256 values, so the size and the vector have to
  // change together.
  GrayImage white{16, 16, 16, std::vector<unsigned char>(256, 0xFF)};
  return MinimalPdf::imagePages(std::vector<GrayImage>(static_cast<std::size_t>(pages), white));
}

TEST(PDFOCR, ReadsAScannedPageAndTellsTheUserWhatItDoes) {
  const TempDir folder;
  const std::filesystem::path file = folder / "Minutes.PDF";
  writeText(file, MinimalPdf::scanOf({"Quarterly budget approved\nMeeting on Thursday"}, 20, 360, 110));

  std::vector<std::string> sentences;
  const Attachment attachment = DocumentReader::readAllowingScans(
      file, DocumentReader::maxCharacters, [&](const std::string& sentence) { sentences.push_back(sentence); });
  // The extension comes back in lower case, though the file was written as "Minutes.PDF".
  EXPECT_EQ(attachment.name, "Minutes.pdf");
  // Looks for single words, so the spacing the recogniser chooses between them does not matter;
  // only the line break is checked exactly, below.
  for (const char* word : {"Quarterly", "budget", "approved", "Meeting", "Thursday"})
    EXPECT_NE(attachment.text.find(word), std::string::npos) << word << " in " << attachment.text;
  EXPECT_NE(attachment.text.find("approved\nMeeting"), std::string::npos) << "lines end with one line feed";
  EXPECT_EQ(sentences, (std::vector<std::string>{kScanStarts,
                                                 std::string("Reading scanned pages: 1 of 1\u2026") + kFirstPageNote}));
}

TEST(PDFOCR, ReadsAtMostEightyPagesAndReportsEachBeforeReadingIt) {
  // One page more than the limit, so that the cut shows.
  const PdfFile pdf(blankScan(81));
  std::vector<std::pair<int, int>> seen;
  EXPECT_EQ(PDFOCR::recognize(pdf, 1000, [&](int page, int total) { seen.emplace_back(page, total); }), "");
  ASSERT_EQ(seen.size(), 80u);
  // The total is the number of pages that will be read, 80, and not the 81 in the file, so
  // progress ends at 80 of 80.
  EXPECT_EQ(seen.front(), std::make_pair(1, 80));
  EXPECT_EQ(seen.back(), std::make_pair(80, 80));
}

TEST(PDFOCR, AScanWithoutTextIsNoReadableTextAfterEveryPageWasTried) {
  const TempDir folder;
  const std::filesystem::path file = folder / "blank.pdf";
  writeText(file, blankScan(3));
  std::vector<std::string> sentences;
  const auto error = errorOf<DocumentError>([&] {
    DocumentReader::readAllowingScans(file, 100, [&](const std::string& sentence) { sentences.push_back(sentence); });
  });
  ASSERT_TRUE(error);
  // A different error from the plain noReadableText, because here recognition did run and found
  // nothing.
  EXPECT_EQ(*error, DocumentError::noReadableTextAfterRecognition());
  EXPECT_EQ(sentences, (std::vector<std::string>{kScanStarts,
                                                 std::string("Reading scanned pages: 1 of 3\u2026") + kFirstPageNote,
                                                 "Reading scanned pages: 2 of 3\u2026",
                                                 "Reading scanned pages: 3 of 3\u2026"}));
}

TEST(PDFOCR, StopsBetweenPagesWhenAskedTo) {
  const PdfFile pdf(blankScan(3));
  std::stop_source stop;
  std::vector<int> pages;
  EXPECT_THROW(PDFOCR::recognize(pdf, 1000,
                                 [&](int page, int) {
                                   pages.push_back(page);
                                   // The stop is requested while page 1 is being reported. The
                                   // token is looked at again before page 2 is announced, so the
                                   // list holds just 1, and the call throws instead of returning
                                   // partial text.
                                   stop.request_stop();
                                 },
                                 stop.get_token()),
               DocumentCancelled);
  EXPECT_EQ(pages, std::vector<int>{1});
}

TEST(PDFOCR, ADocumentWithoutPagesGivesNothingAndNoProgress) {
  // A valid PDF with no pages: the result is empty text, not an error.
  const PdfFile pdf(MinimalPdf::imagePages({}));
  bool called = false;
  EXPECT_EQ(PDFOCR::recognize(pdf, 10, [&](int, int) { called = true; }), "");
  EXPECT_FALSE(called);
}

TEST(PDFOCR, LockedFilesAndFilesWithTextNeverReachRecognition) {
  const std::filesystem::path fixtures = std::filesystem::path(ORVIK_FIXTURES_DIR) / "documents";
  // Shared by the three reads below, so a single progress sentence from one of them fails the last
  // check.
  bool called = false;
  const auto progress = [&](const std::string&) { called = true; };
  const auto locked =
      errorOf<DocumentError>([&] { DocumentReader::readAllowingScans(fixtures / "locked.pdf", 100, progress); });
  ASSERT_TRUE(locked);
  EXPECT_EQ(*locked, DocumentError::passwordProtected());
  EXPECT_STREQ(locked->what(), "That PDF is password protected. Unlock it first, then attach it again.");
  // The limit is eight characters, and "Dear Ada" is exactly eight (4 + 1 + 3), so the rest of the
  // letter is cut off.
  EXPECT_EQ(DocumentReader::readAllowingScans(fixtures / "letter.pdf", 8, progress).text, "Dear Ada");
  const TempDir folder;
  writeText(folder / "empty.rtf", "{\\rtf1 }");
  const auto empty =
      errorOf<DocumentError>([&] { DocumentReader::readAllowingScans(folder / "empty.rtf", 8, progress); });
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, DocumentError::noReadableText());  // nothing was read as a picture
  EXPECT_FALSE(called);
}

}  // namespace

}  // namespace pdfocr_tests
