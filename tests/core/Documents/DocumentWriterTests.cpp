/*
 * Pins what each document format is called and what the writer puts in a file. A DocumentDraft, a
 * title and a Markdown body, goes into DocumentWriter::data, which picks the writer for the
 * format; plainText and csv are also called directly to show that both ways give the same bytes.
 * Expected outputs are exact, line endings included: text ends lines with a line feed, CSV with
 * carriage return and line feed. Refusals arrive as DocumentWriteError, caught through errorOf.
 */
#include <gtest/gtest.h>

#include "Documents/DocumentWriter.hpp"
#include "support/ErrorOf.hpp"

namespace document_writer_tests {

using namespace sundrelane;
using orvik::test::errorOf;

TEST(DocumentFormat, NamesEveryFormatInTheOfferedOrder) {
  struct Case {
    DocumentFormat format;
    const char* raw;
    const char* display;
    const char* extension;
  };
  const Case cases[] = {
      {DocumentFormat::pdf, "pdf", "PDF", "pdf"},
      {DocumentFormat::docx, "docx", "Word document (.docx)", "docx"},
      {DocumentFormat::rtf, "rtf", "Rich Text (.rtf)", "rtf"},
      {DocumentFormat::markdown, "markdown", "Markdown (.md)", "md"},
      {DocumentFormat::text, "text", "Plain text (.txt)", "txt"},
      {DocumentFormat::csv, "csv", "Spreadsheet table (.csv)", "csv"},
  };
  // Stops the test on a mismatch, because the loop uses the index of this table on
  // allDocumentFormats as well.
  ASSERT_EQ(allDocumentFormats.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(allDocumentFormats[i], c.format) << c.raw;
    EXPECT_EQ(rawValue(c.format), c.raw);
    EXPECT_EQ(displayName(c.format), c.display);
    EXPECT_EQ(fileExtension(c.format), c.extension);
    EXPECT_EQ(documentFormatFromRawValue(c.raw), c.format);
  }
  // The lookup takes the exact raw value only: capitals, a leading space and file extensions such
  // as "md" find nothing.
  for (const char* other : {"PDF", "md", "txt", "", " pdf", "word"})
    EXPECT_EQ(documentFormatFromRawValue(other), std::nullopt) << other;
}

TEST(DocumentDraft, HasATableOnlyWhenItsBodyHoldsOne) {
  EXPECT_TRUE((DocumentDraft{"", "Intro\n\n| A | B |\n|---|---|\n| 1 | 2 |"}.hasTable()));
  // The table in the title is not looked at, and a lone pipe in prose does not make a table.
  EXPECT_FALSE((DocumentDraft{"| A | B |\n|---|---|", "No table here | really"}.hasTable()));
  EXPECT_FALSE((DocumentDraft{"", ""}.hasTable()));
}

TEST(DocumentWriter, SuggestsSafeFileNamesOfAtMostSixtyCharacters) {
  // A letter followed by a combining accent: two code points and three bytes in UTF-8, but one
  // character to a reader. Sixty of them take 180 bytes and must still fit, so the limit counts
  // neither bytes nor code points.
  const std::string decomposedE = "e\u0301";
  std::string sixtyOneAccented;
  for (int i = 0; i < 61; ++i) sixtyOneAccented += decomposedE;
  std::string sixtyAccented;
  for (int i = 0; i < 60; ++i) sixtyAccented += decomposedE;
  struct Case {
    std::string title;
    DocumentFormat format;
    std::string expected;
  };
  // Characters that are not kept turn into gaps, runs of gaps shrink to one space, and the ends
  // are trimmed. If nothing is left, the name is "Document". Letters and digits of other scripts
  // stay, as do "_" and "-". The cut to sixty comes after the trimming: 59 x's and " yz" keep the
  // space as the sixtieth character. The extension is not counted.
  const Case cases[] = {
      {"Q3 report: costs/benefits", DocumentFormat::pdf, "Q3 report costs benefits.pdf"},
      {". . .. .", DocumentFormat::markdown, "Document.md"},
      {"", DocumentFormat::csv, "Document.csv"},
      {"Café – Überblick", DocumentFormat::text, "Café Überblick.txt"},
      {"Party 🎉 plan ★ 2024", DocumentFormat::docx, "Party plan 2024.docx"},
      {"a/b\\c:d*e?f\"g<h>i|j", DocumentFormat::rtf, "a b c d e f g h i j.rtf"},
      {"../../etc/passwd", DocumentFormat::markdown, "etc passwd.md"},
      {"Line\none\ttwo\r\n", DocumentFormat::pdf, "Line one two.pdf"},
      {"  keep_this-name  ", DocumentFormat::text, "keep_this-name.txt"},
      {"Отчёт 東京 ٣", DocumentFormat::pdf, "Отчёт 東京 ٣.pdf"},
      {std::string(80, 'x'), DocumentFormat::docx, std::string(60, 'x') + ".docx"},
      {std::string(59, 'x') + " yz", DocumentFormat::rtf, std::string(59, 'x') + " .rtf"},
      {sixtyOneAccented, DocumentFormat::text, sixtyAccented + ".txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(DocumentWriter::fileName(c.title, c.format), c.expected) << c.title;
}

TEST(DocumentWriter, WritesMarkdownWithTheTitleAsTopHeading) {
  struct Case {
    DocumentDraft draft;
    std::string expected;
  };
  // The body is copied byte for byte, with its spaces and CRLF line ends, and the title is not
  // trimmed either. Without a title there is no heading and no blank line before the body.
  const Case cases[] = {
      {{"", "Hello"}, "Hello"},
      {{"Plan", "Hello"}, "# Plan\n\nHello"},
      {{" Spaced ", "  body kept \r\nas stored\r\n"}, "#  Spaced \n\n  body kept \r\nas stored\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(DocumentWriter::data(c.draft, DocumentFormat::markdown), c.expected);
}

TEST(DocumentWriter, WritesPlainTextBlockByBlock) {
  struct Case {
    const char* name;
    DocumentDraft draft;
    std::string expected;
  };
  // The underline is as long as the title but stops at 60, so 75 letters get 60 signs; "Café" gets
  // four although it has five bytes. Blanks at the very start of the whole text are dropped, which
  // is why the first indented item and code that opens the text lose their indent while later
  // lines keep theirs. CRLF in the body comes out as a plain line feed.
  const Case cases[] = {
      {"title underlined", {"Plan", "One paragraph."}, "Plan\n====\n\nOne paragraph.\n"},
      {"long title", {std::string(75, 'T'), "x"}, std::string(75, 'T') + "\n" + std::string(60, '=') + "\n\nx\n"},
      {"accented title counts characters", {"Café", "x"}, "Café\n====\n\nx\n"},
      {"indented first item", {"", "  - first\n  - second"}, "- first\n  - second\n"},
      {"numbers as written", {"", "3. three\n4. four\n5. five\n\nAfter."}, "3. three\n4. four\n5. five\n\nAfter.\n"},
      {"nested bullets", {"", "- a\n  - b\n    - c"}, "- a\n  - b\n    - c\n"},
      {"quote without blank lines", {"", "> one\n>\n> two"}, "> one\n> two\n"},
      {"code keeps blank lines and indent", {"", "Intro\n\n```python\n  x = 1\n\n  y = 2\n```"},
       "Intro\n\n  x = 1\n\n  y = 2\n"},
      {"code opening the text", {"", "```\n  x\n```"}, "x\n"},
      {"inline marks", {"", "# A **bold** head\n\nSome *it* and `code` and ~~gone~~."},
       "A bold head\n\nSome it and code and gone.\n"},
      {"rule", {"", "Above\n\n---\n\nBelow"}, "Above\n\n----\n\nBelow\n"},
      {"table", {"", "| A | **B** |\n|:--|--:|\n| 1 | 2 |\n| 3 |"}, "A | B\n1 | 2\n3\n"},
      {"paragraph keeps its line breaks", {"", "one\ntwo"}, "one\ntwo\n"},
      {"CRLF body", {"T", "# Head\r\n\r\nLine one\r\nline two\r\n\r\n- item\r\n"},
       "T\n=\n\nHead\n\nLine one\nline two\n\n- item\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DocumentWriter::plainText(c.draft), c.expected) << c.name;
    // The same text must come out through the general entry point, which shows that data sends
    // this format to plainText.
    EXPECT_EQ(DocumentWriter::data(c.draft, DocumentFormat::text), c.expected) << c.name;
  }
}

TEST(DocumentWriter, ShowsALinkAsTheSafeRendererDoes) {
  // The address follows the link's words in brackets, since plain text has no other place to keep
  // it.
  EXPECT_EQ(DocumentWriter::plainText({"", "See [the plan](https://example.org/plan) now."}),
            "See the plan (https://example.org/plan) now.\n");
}

TEST(DocumentWriter, WritesTheFirstTableAsCsvThatSpreadsheetsReadSafely) {
  struct Case {
    const char* name;
    std::string body;
    std::string expected;
  };
  // A field is quoted when it holds a comma, a quote or a carriage return, and quotes inside it
  // are doubled. Text starting with "=", "+", "-" or "@" gets an apostrophe so that a spreadsheet
  // shows it instead of calculating it, but signed numbers such as -5 stay numbers. The apostrophe
  // goes on first and the quoting follows, so it ends up inside the quotes. Rows keep their own
  // length, and a backslash does not stop a pipe from splitting a cell.
  const Case cases[] = {
      {"plain", "| A | B |\n|---|---|\n| 1 | 2 |", "A,B\r\n1,2\r\n"},
      {"comma quoted", "| Name | Place |\n|---|---|\n| Doe, Jane | Oslo |", "Name,Place\r\n\"Doe, Jane\",Oslo\r\n"},
      {"quote doubled", "| Said |\n|---|\n| a \"quote\" here |", "Said\r\n\"a \"\"quote\"\" here\"\r\n"},
      {"only the first table", "| A |\n|---|\n| 1 |\n\ntext\n\n| B |\n|---|\n| 2 |", "A\r\n1\r\n"},
      {"after other blocks", "# Head\n\nIntro.\n\n| A |\n|---|\n| 1 |", "A\r\n1\r\n"},
      {"short row stays short", "| A | B | C |\n|---|---|---|\n| 1 |\n| 1 | 2 | 3 | 4 |", "A,B,C\r\n1\r\n1,2,3,4\r\n"},
      {"pipe gives a field", "| A | B |\n|---|---|\n| x \\| y | z |", "A,B\r\nx \\,y,z\r\n"},
      {"visible text", "| **Bold** | [l](https://e.org/) |\n|---|---|", "Bold,l (https://e.org/)\r\n"},
      {"semicolons and spaces unquoted", "| a;b |\n|---|", "a;b\r\n"},
      {"formulas neutralised", "| =SUM(A1:A2) | +1+1 | @cmd | -x | - item |\n|---|---|---|---|---|",
       "'=SUM(A1:A2),'+1+1,'@cmd,'-x,'- item\r\n"},
      {"numbers stay numbers", "| -5 | +3.25 | -0.5 | 12 |\n|---|---|---|---|", "-5,+3.25,-0.5,12\r\n"},
      {"formula with comma is quoted after the apostrophe", "| =HYPERLINK(\"x\") |\n|---|",
       "\"'=HYPERLINK(\"\"x\"\")\"\r\n"},
      {"carriage return quoted", "| a\rb |\n|---|", "\"a\rb\"\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DocumentWriter::csv({"Title", c.body}), c.expected) << c.name;
    EXPECT_EQ(DocumentWriter::data({"Title", c.body}, DocumentFormat::csv), c.expected) << c.name;
  }
}

TEST(DocumentWriter, RefusesABlankBodyForEveryFormatAndCsvWithoutATable) {
  // For csv these bodies have no table either, yet the blank body is reported, so that check takes
  // precedence over the missing table.
  for (const DocumentFormat format : allDocumentFormats) {
    for (const char* body : {"", "  \n\t\r\n  "})
      EXPECT_EQ(errorOf<DocumentWriteError>([&] { DocumentWriter::data({"A title", body}, format); }),
                DocumentWriteError::nothingToWrite())
          << rawValue(format);
  }
  const DocumentDraft noTable{"Plan", "Just | a line"};
  const auto error = errorOf<DocumentWriteError>([&] { DocumentWriter::data(noTable, DocumentFormat::csv); });
  // Without this stop, the next line would read an error that was not thrown.
  ASSERT_TRUE(error);
  EXPECT_STREQ(error->what(), "A spreadsheet file needs a table in the text. Add one, or choose another format.");
  // The same draft is fine as text, so only the choice of csv was refused.
  EXPECT_EQ(DocumentWriter::data(noTable, DocumentFormat::text), "Plan\n====\n\nJust | a line\n");
}

TEST(DocumentWriteError, SaysEachCaseInItsOwnSentence) {
  // The failed case carries a reason from its caller behind a fixed introduction; the others are
  // complete sentences and take no detail.
  const std::pair<DocumentWriteError, const char*> cases[] = {
      {DocumentWriteError::failed("couldn't start the PDF"), "Couldn't make the file: couldn't start the PDF"},
      {DocumentWriteError::nothingToWrite(), "There's nothing to put in the file yet."},
      {DocumentWriteError::noTable(), "A spreadsheet file needs a table in the text. Add one, or choose another format."},
      {DocumentWriteError::tooManyPages(),
       "The PDF would be longer than 500 pages. Shorten the text, or choose another format."},
      {DocumentWriteError::cannotFit(),
       "A line of the text is too tall to fit on a PDF page. Shorten it, or choose another format."},
  };
  for (const auto& [error, sentence] : cases) EXPECT_STREQ(error.what(), sentence);
}

}  // namespace document_writer_tests
