/*
 * Writes drafts through DocumentWriter as Word, RTF and PDF bytes and compares what reads back
 * with fixed text. The bytes go either straight to the project's own readers or into a TempDir,
 * where command line tools started through run() open them. Helpers such as tidied, words and
 * lines level the white space that differs from reader to reader, so that the comparisons are
 * about text and its order. The tests share the constant draft kSample and its expected text
 * kSampleText, which have to change together. LibreOffice, unrtf, poppler's tools, qpdf and the
 * Python named by ORVIK_PYTHON must be installed for the tests to pass.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <regex>

#include "Documents/DocumentWriter.hpp"
#include "Documents/DocxText.hpp"
#include "Documents/PdfFile.hpp"
#include "Documents/PdfWriter.hpp"
#include "Documents/RtfText.hpp"
#include "Documents/RtfWriter.hpp"
#include "Platform/Text.hpp"
#include "support/ErrorOf.hpp"
#include "support/FileText.hpp"
#include "support/TempDir.hpp"

// The Word, RTF and PDF files read back by the tools people open them with: LibreOffice, unrtf and poppler.
namespace document_files_tests {

using namespace sundrelane;
using orvik::test::errorOf;
using orvik::test::readText;
using orvik::test::TempDir;
using orvik::test::writeText;

namespace {

struct Outcome {
  // Stays -1 when the command could not be started, a value no exit code from 0 to 255 can be
  // mistaken for.
  int status = -1;
  std::string output;
};

// The standard output of a shell command and its exit status.
Outcome run(const std::string& command) {
  Outcome result;
  // Standard error is thrown away so that warnings do not mix with the text under test. In a chain
  // such as `cd x && soffice ...` the redirection applies to the last command.
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  // The pipe is read to its end before pclose; closing it earlier could end a command that is
  // still writing with SIGPIPE.
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  const int status = ::pclose(pipe);
  // pclose returns a wait status, not the exit code, so it has to be unpacked: on Linux an exit
  // with 1 arrives as 256. A shell ended by a signal has no exit code and gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Single quotes keep the shell from splitting the path at spaces or expanding anything in it. The
// path must not hold a single quote itself, which would end the quoting.
std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Text with a byte-order mark removed, CR LF as LF and white space at the end of each line dropped.
std::string tidied(std::string text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  // LibreOffice writes each space it keeps after a line break as a six-per-em space and a space.
  text = std::regex_replace(text, std::regex("\u2006 "), " ");
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a line break runs to the end of the text and gets its break below like
    // the others.
    if (end == std::string::npos) end = text.size();
    // Form feeds are dropped with the carriage returns and spaces because pdftotext ends each page
    // with one. Tabs at the end of a line stay.
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\f')) line.pop_back();
    out += line + "\n";
    start = end + 1;
  }
  while (out.ends_with("\n\n")) out.pop_back();
  // Text that was not empty now ends in exactly one line break: "a\r\n\n\n" gives "a\n". Empty
  // text stays empty.
  return out;
}

// Every run of white space as one space, trimmed.
std::string words(const std::string& text) {
  // The inner pass leaves at most one space at either end, which is why the outer one can look for
  // a single space: " a \n b\f" becomes " a b " and then "a b".
  return std::regex_replace(std::regex_replace(text, std::regex("[\\s\f]+"), " "), std::regex("^ | $"), "");
}

// Puts the characters that Markdown, XML and RTF treat as markup (&, quotes, <, >, braces, a
// backslash) next to accented and Greek text, so that a slip in the escaping of any format shows
// up as changed text. A change here has to be followed in kSampleText.
const DocumentDraft kSample{
    "Plan & \"Notes\"",
    "# Overview\n\nSome **bold** and *italic* words with `code` in a paragraph\nwritten over two lines.\n\n"
    "- first item\n- second item\n  - nested item\n\n3. three\n4. four\n\n> A quoted line\n\n"
    "```\ncode <b> & {x}\n  indented\n```\n\n| Name | Amount |\n|---|---|\n| Café | 12 |\n\n---\n\n"
    "Braces {x} and back\\slash and Ελληνικά."};

// The text of kSample as a word processor shows it: one line per paragraph, tabs kept.
const std::string kSampleText =
    "Plan & “Notes”\nOverview\nSome bold and italic words with code in a paragraph written over two lines.\n"
    "•\tfirst item\n•\tsecond item\n•\tnested item\n3.\tthree\n4.\tfour\nA quoted line\ncode <b> & {x}\n  indented\n"
    "Name\tAmount\nCafé\t12\n\n\u2E3A\nBraces {x} and back\\slash and Ελληνικά.\n";

// Python's zipfile unpacks the part and prints it. When the part does not exist Python fails
// before printing, and since the exit status is not looked at here, the caller sees an empty
// string.
std::string partOf(const std::filesystem::path& docx, const std::string& part) {
  return run(std::string(ORVIK_PYTHON) + " -c 'import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1])"
             ".read(sys.argv[2]).decode())' " + quoted(docx) + " '" + part + "'").output;
}

// The properties of the Word run that holds exactly `text`, or "" when there is none.
std::string runPropertiesOf(const std::string& xml, const std::string& text) {
  // The text is compared as it stands in the XML, so callers pass it already escaped, as in "Plan
  // &amp; “Notes”".
  const std::string needle = "<w:t xml:space=\"preserve\">" + text + "</w:t>";
  const std::size_t at = xml.find(needle);
  if (at == std::string::npos) return "";
  // Searches backwards for the closest properties before the text. They belong to this run as long
  // as the writer gives each run its own <w:rPr>; otherwise those of an earlier run would be
  // returned.
  const std::size_t start = xml.rfind("<w:rPr>", at);
  return xml.substr(start, at - start);
}

// The lines of `text` with runs of spaces and tabs as one space, each trimmed, empty lines left out, and
// without the direction marks that poppler puts around right-to-left text.
std::vector<std::string> lines(std::string text) {
  // std::regex works on bytes here, so each mark is an alternative of its own, matched as a whole
  // three-byte sequence. A character class would match the single bytes and tear other characters
  // apart.
  text = std::regex_replace(text, std::regex("\u202A|\u202B|\u202C|\u202D|\u202E"), "");
  std::vector<std::string> out;
  std::size_t start = 0;
  // The start may equal the size once, for empty text or after a final line break. The empty line
  // found there is left out, and the next start lies past the end.
  while (start <= text.size()) {
    // A form feed ends a line too, or the last line of one page would run into the first of the
    // next.
    std::size_t end = text.find_first_of("\n\f", start);
    if (end == std::string::npos) end = text.size();
    std::string line = std::regex_replace(text.substr(start, end - start), std::regex("[ \t\r]+"), " ");
    line = std::regex_replace(line, std::regex("^ | $"), "");
    if (!line.empty()) out.push_back(line);
    start = end + 1;
  }
  return out;
}

// The text of every page of a PDF without its page number (the page's last line), in the project's reader
// and in poppler's pdftotext.
struct PdfText {
  std::vector<std::string> reader;
  std::vector<std::string> pdftotext;
};

PdfText pdfText(const std::string& bytes, const TempDir& dir) {
  PdfText text;
  // The project's reader takes the bytes from memory, while poppler needs them in a file. The
  // file's name is fixed, so a second call with the same folder replaces it.
  const PdfFile file(bytes);
  writeText(dir / "read.pdf", bytes);
  // PdfFile counts pages from 0, but pdftotext's options and the printed page numbers count from
  // 1, hence the page + 1 below.
  for (int page = 0; page < file.pageCount(); ++page) {
    std::vector<std::string> own = lines(file.pageText(page));
    std::vector<std::string> poppler = lines(run("pdftotext -f " + std::to_string(page + 1) + " -l " +
                                                 std::to_string(page + 1) + " " + quoted(dir / "read.pdf") + " -").output);
    // The last line is compared with the page number before it is removed, so that draft text lost
    // in its place is noticed. After a mismatch the line is removed all the same and the loop goes
    // on.
    for (auto* pageLines : {&own, &poppler}) {
      // back() on an empty vector is undefined, so a page without lines is compared as "" and
      // fails here.
      EXPECT_EQ(pageLines->empty() ? "" : pageLines->back(), std::to_string(page + 1)) << "the page number";
      if (!pageLines->empty()) pageLines->pop_back();
    }
    text.reader.insert(text.reader.end(), own.begin(), own.end());
    text.pdftotext.insert(text.pdftotext.end(), poppler.begin(), poppler.end());
  }
  return text;
}

// Three hundred short paragraphs, the hundredth holding `hostile`.
std::string threeHundredParagraphs(const std::string& hostile) {
  std::string body;
  for (int i = 1; i <= 300; ++i) body += "Paragraph " + std::to_string(i) + (i == 100 ? hostile : "") + ".\n\n";
  return body;
}

std::vector<std::string> threeHundredLines(const std::string& title) {
  // The title comes first, making 301 lines. Page breaks leave no trace, as pdfText has taken the
  // page numbers out.
  std::vector<std::string> expected{title};
  for (int i = 1; i <= 300; ++i) expected.push_back("Paragraph " + std::to_string(i) + ".");
  return expected;
}

}  // namespace

// Drafts holding what a model or a paste can put in them: each Word, RTF and PDF file holds all of the draft's
// text, with noncharacters and controls dropped and the controls that part words as spaces, the same in each,
// read back by the project's readers and by poppler.
TEST(DocumentFiles, HostileDraftsReadBackWhole) {
  struct Case {
    const char* name;
    DocumentDraft draft;
    std::vector<std::string> expected;  // the lines read back
  };
  // Made with a count because a std::string built from the literal "\0" would be empty.
  const std::string nul(1, '\0');
  // Some literals are split after an escape because \x takes in each hex digit that follows:
  // "\x01b" would be one character. Of a terminal sequence such as ESC [31m only the ESC is a
  // control, so "[31m" stays in the expected text.
  const Case cases[] = {
      {"a noncharacter in paragraph 100 of 300", {"Long", threeHundredParagraphs("\uFFFE")}, threeHundredLines("Long")},
      {"U+FFFF in paragraph 100 of 300", {"Long", threeHundredParagraphs("\uFFFF")}, threeHundredLines("Long")},
      {"U+FDD0 in paragraph 100 of 300", {"Long", threeHundredParagraphs("\uFDD0")}, threeHundredLines("Long")},
      {"noncharacters of other planes and the title",
       {"Ti\uFDEFtle", "one\U0001FFFE two\U0010FFFF three"},
       {"Title", "one two three"}},
      {"NUL in the title and a code block",
       {"Ti" + nul + "tle", "```\ncode" + nul + "block and the rest\n```\n\nAfter " + nul + "it."},
       {"Title", "codeblock and the rest", "After \uFFFDit."}},  // Markdown reads a NUL in prose as U+FFFD
      {"controls and DEL",
       {"Controls", "a\x01" "b\x07" "c\x1B[31md\x7F e\u0080f\u009F g\n\n> one\x02 two\x03\n\n```\n1\x04 2\x05\n```"},
       {"Controls", "abc[31md ef g", "one two", "1 2"}},
      {"controls that part words",
       {"Parted", "one\vtwo\fthree\u0085four"},
       {"Parted", "one two three four"}},
      {"a lone carriage return in a paragraph, a code block and the title",
       {"Lone\rreturn", "one\rtwo\n\n```\nx\ry\n```"},
       {"Lone return", "one two", "x y"}},
      {"every script the fonts cover",
       {"Scripts",
        "Latin café, Greek Ελληνικά, Cyrillic Русский\n\n"
        "Armenian Հայերեն, Georgian ქართული\n\n"
        "Hebrew עברית\n\nArabic كتب\n\n"
        "Devanagari नमस्ते, Bengali বাংলা, Tamil தமிழ்\n\n"
        "Thai ภาษาไทย, Ethiopic አማርኛ\n\n"
        "Hangul 한국어, Han 漢字 𠮟, Kana ひらがな カタカナ\n\n"
        "```\nmono 漢字 한국어 Ελληνικά\n```"},
       {"Scripts", "Latin café, Greek Ελληνικά, Cyrillic Русский", "Armenian Հայերեն, Georgian ქართული",
        "Hebrew עברית", "Arabic كتب", "Devanagari नमस्ते, Bengali বাংলা, Tamil தமிழ்",
        "Thai ภาษาไทย, Ethiopic አማርኛ", "Hangul 한국어, Han 漢字 𠮟, Kana ひらがな カタカナ",
        "mono 漢字 한국어 Ελληνικά"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One list of expected lines serves all the formats, so a writer that treats a character
    // differently from the others fails under its own label.
    EXPECT_EQ(lines(DocxText::plainText(DocumentWriter::data(c.draft, DocumentFormat::docx))), c.expected) << "Word";
    EXPECT_EQ(lines(RtfText::plainText(DocumentWriter::data(c.draft, DocumentFormat::rtf))), c.expected) << "RTF";
    // A new folder for each case keeps the PDF of one case out of the next.
    TempDir dir;
    const PdfText pdf = pdfText(DocumentWriter::data(c.draft, DocumentFormat::pdf), dir);
    EXPECT_EQ(pdf.reader, c.expected) << "PDF, the project's reader";
    EXPECT_EQ(pdf.pdftotext, c.expected) << "PDF, pdftotext";
  }
}

// A character that no installed font has (one of the rarest Chinese characters, an unassigned one) would be a box with its code in a PDF: the PDF is refused with a sentence naming it, while
// Word and RTF, which leave the fonts to the program that opens them, keep it.
TEST(DocumentFiles, PdfRefusesACharacterNoFontCanShowAndNamesIt) {
  struct Case {
    const char* text;
    const char* sentence;
  };
  const Case cases[] = {
      {"Rare \U00020000 character",
       "No font on this computer can show the character U+20000 in a PDF. Remove it, or choose another format."},
      {"Unassigned \u0378 here",
       "No font on this computer can show the character U+0378 in a PDF. Remove it, or choose another format."},
  };
  for (const Case& c : cases) {
    // The first paragraph is harmless, which shows that one character without a font refuses the
    // whole PDF and not just its own paragraph.
    const DocumentDraft draft{"T", std::string("Fine text.\n\n") + c.text};
    const auto error = errorOf<DocumentWriteError>([&] { DocumentWriter::data(draft, DocumentFormat::pdf); });
    // ASSERT ends the test here, since the lines below dereference the error.
    ASSERT_TRUE(error) << c.text;
    EXPECT_EQ(error->kind(), DocumentWriteError::Case::noFont);
    EXPECT_STREQ(error->what(), c.sentence);
    const std::vector<std::string> expected{"T", "Fine text.", c.text};
    EXPECT_EQ(lines(DocxText::plainText(DocumentWriter::data(draft, DocumentFormat::docx))), expected) << c.text;
    EXPECT_EQ(lines(RtfText::plainText(DocumentWriter::data(draft, DocumentFormat::rtf))), expected) << c.text;
  }
}

// Text without a break for many lines (an address, a hash) and paragraphs of many lines, wrapped over
// several pages, read back whole and in order.
TEST(DocumentFiles, PdfHoldsLongTokensAndLongParagraphsWhole) {
  std::string token;
  // Runs through the alphabet 769 times and six letters more, with no space or hyphen to break at.
  // Letters lost or doubled anywhere make the comparison with the token fail.
  for (int i = 0; i < 20'000; ++i) token += static_cast<char>('a' + i % 26);
  std::string prose;
  for (int i = 0; i < 700; ++i) prose += "word" + std::to_string(i) + " ";
  // The same prose appears as a list item and as a plain paragraph, so both kinds are wrapped. Its
  // numbered words show a line that is lost or out of order.
  const DocumentDraft draft{"Long", token + "\n\n- " + prose + "\n\n" + prose + "\n\nEnd."};
  TempDir dir;
  const PdfText pdf = pdfText(DocumentWriter::data(draft, DocumentFormat::pdf), dir);
  for (const auto* read : {&pdf.reader, &pdf.pdftotext}) {
    std::string all;
    for (const std::string& line : *read) all += line + "\n";
    // The token's lines, joined without the breaks the wrapping made.
    const std::size_t tokenEnd = all.find("\n•");
    // Without the bullet the position would be npos, and substr would throw instead of reporting a
    // failure.
    ASSERT_NE(tokenEnd, std::string::npos);
    // Takes out the title's line and all line breaks, which leaves the bare token.
    EXPECT_EQ(std::regex_replace(all.substr(0, tokenEnd), std::regex("^Long\n|\n"), ""), token);
    // Where the prose breaks depends on font and page width, so it is compared word by word. The
    // space at the end of prose parts its two copies.
    EXPECT_EQ(words(all.substr(tokenEnd)), words("• " + prose + prose + "End."));
  }
}

TEST(DocumentFiles, WordAndRtfReadBackAsTheDraftsText) {
  TempDir dir;
  writeText(dir / "word.docx", DocumentWriter::data(kSample, DocumentFormat::docx));
  writeText(dir / "rich.rtf", DocumentWriter::data(kSample, DocumentFormat::rtf));
  // Changing to the folder first lets one start of LibreOffice convert both files by their plain
  // names. A profile folder of its own keeps it apart from a LibreOffice that the user has open.
  const Outcome converted = run("cd " + quoted(dir.path()) + " && soffice --headless --norestore -env:UserInstallation=file://" +
                                (dir / "profile").string() + " --convert-to 'txt:Text (encoded):UTF8' --outdir " +
                                quoted(dir / "out") + " word.docx rich.rtf");
  ASSERT_EQ(converted.status, 0);
  EXPECT_EQ(tidied(readText(dir / "out" / "word.txt")), kSampleText) << "the Word file";
  EXPECT_EQ(tidied(readText(dir / "out" / "rich.txt")), kSampleText) << "the RTF file";

  // unrtf writes a "?" for every character outside ASCII.
  std::string ascii;
  Text::forEachScalar(kSampleText, [&](char32_t scalar) { ascii += scalar < 0x80 ? static_cast<char>(scalar) : '?'; });
  const Outcome unrtf = run("unrtf --text " + quoted(dir / "rich.rtf"));
  ASSERT_EQ(unrtf.status, 0);
  // The lines starting with ### and the rule of hyphens are unrtf's own and not part of the draft.
  // The rest is compared by words because unrtf breaks lines in its own way.
  EXPECT_EQ(words(std::regex_replace(unrtf.output, std::regex("###[^\n]*\n|-{10,}\n"), "")), words(ascii));
}

TEST(DocumentFiles, WordCarriesFontsSizesAndLayoutInItsXml) {
  TempDir dir;
  const std::string bytes = DocumentWriter::data(kSample, DocumentFormat::docx);
  // The bytes may depend on the draft alone: a time of writing or a random id in the package would
  // break this.
  EXPECT_EQ(DocumentWriter::data(kSample, DocumentFormat::docx), bytes) << "the same draft packs to the same bytes";
  writeText(dir / "sample.docx", bytes);
  const std::string xml = partOf(dir / "sample.docx", "word/document.xml");
  ASSERT_FALSE(xml.empty());
  // Proves that the check can fail: Python exits with 1 on an uncaught exception. Without this, a
  // command that gave 0 for anything would make the next check worthless.
  EXPECT_EQ(run(std::string(ORVIK_PYTHON) + " -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' " +
                quoted(dir / "sample.docx")).status, 1) << "the package itself is a zip, not XML";
  writeText(dir / "document.xml", xml);
  EXPECT_EQ(run(std::string(ORVIK_PYTHON) + " -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' " +
                quoted(dir / "document.xml")).status, 0);

  struct Case {
    std::string text;
    std::vector<std::string> expected;
    std::vector<std::string> absent;
  };
  // Word gives w:sz in half-points: the title's 44 is 22 points and the 23 of running text is
  // 11.5.
  const Case cases[] = {
      {"Plan &amp; “Notes”", {"w:ascii=\"Noto Serif\"", "<w:b/>", "<w:sz w:val=\"44\"/>"}, {"<w:i/>"}},
      {"Overview", {"<w:b/>", "<w:sz w:val=\"36\"/>"}, {}},
      {"italic", {"<w:i/>", "<w:sz w:val=\"23\"/>"}, {"<w:b/>"}},
      {"bold", {"<w:b/>", "<w:sz w:val=\"23\"/>"}, {"<w:i/>"}},
      {"code", {"w:ascii=\"JetBrains Mono\"", "<w:sz w:val=\"20\"/>"}, {"<w:b/>"}},
      {"code &lt;b&gt; &amp; {x}", {"w:ascii=\"JetBrains Mono\"", "<w:color w:val=\"262626\"/>", "<w:sz w:val=\"19\"/>"}, {}},
      {"Name", {"<w:b/>", "<w:sz w:val=\"21\"/>"}, {}},
  };
  for (const Case& c : cases) {
    const std::string properties = runPropertiesOf(xml, c.text);
    // Empty properties would satisfy all the checks for absent parts, so they are refused first.
    ASSERT_FALSE(properties.empty()) << c.text;
    for (const std::string& part : c.expected) EXPECT_NE(properties.find(part), std::string::npos) << c.text << ": " << part;
    for (const std::string& part : c.absent) EXPECT_EQ(properties.find(part), std::string::npos) << c.text << ": " << part;
  }
  // Positions are in twentieths of a point, so 440 is 22 points. A left indent of 840 with 440
  // hanging starts the first line at 400 and the lines after it at 840.
  for (const char* layout : {"<w:tab w:val=\"left\" w:pos=\"440\"/>", "<w:ind w:left=\"440\" w:hanging=\"440\"/>",
                             "<w:ind w:left=\"840\" w:hanging=\"440\"/>", "<w:tab w:val=\"left\" w:pos=\"4400\"/>",
                             "<w:ind w:left=\"480\"/>", "<w:spacing w:before=\"0\" w:after=\"280\" w:line=\"312\"",
                             "<w:br/>"})
    EXPECT_NE(xml.find(layout), std::string::npos) << layout;
}

TEST(DocumentFiles, WordDropsWhatXmlForbidsAndRtfEscapesWhatItMust) {
  // The bytes EF BF BE are U+FFFE, which XML does not allow. Dropping it leaves the spaces on both
  // sides of it, hence the two spaces in "bellhere  x".
  const DocumentDraft draft{"T", "```\nbell\x07here \xEF\xBF\xBE x\n```\n\nBraces {x} \\ back 😀 Ж"};
  TempDir dir;
  writeText(dir / "d.docx", DocumentWriter::data(draft, DocumentFormat::docx));
  const std::string xml = partOf(dir / "d.docx", "word/document.xml");
  EXPECT_NE(xml.find(">bellhere  x<"), std::string::npos);

  const std::string rtf = DocumentWriter::data(draft, DocumentFormat::rtf);
  EXPECT_TRUE(rtf.starts_with("{\\rtf1"));
  for (const char* part : {"bellhere  x", "Braces \\{x\\} \\\\ back \\u-10179?\\u-8704? \\u1046?", "\\fs44\\b\\i0"})
    EXPECT_NE(rtf.find(part), std::string::npos) << part;
  // The byte is read as unsigned because a signed char above 0x7F would be negative and pass.
  for (const unsigned char byte : rtf) EXPECT_LT(byte, 0x80);
}

TEST(DocumentFiles, PdfHoldsTheDraftsTextOnLetterPagesWithItsTitleAndCreator) {
  TempDir dir;
  writeText(dir / "sample.pdf", DocumentWriter::data(kSample, DocumentFormat::pdf));
  const Outcome info = run("pdfinfo " + quoted(dir / "sample.pdf"));
  ASSERT_EQ(info.status, 0);
  // The strings repeat the padding of pdfinfo's columns and have to match it space for space. At
  // 72 points to the inch, 612 by 792 is 8.5 by 11 inches.
  for (const char* line : {"Title:           Plan & \"Notes\"", "Creator:         Orvik", "Pages:           1",
                           "Page size:       612 x 792 pts (letter)"})
    EXPECT_NE(info.output.find(line), std::string::npos) << line << "\n" << info.output;
  const Outcome text = run("pdftotext " + quoted(dir / "sample.pdf") + " -");
  // The "1" at the end is the page number, the last word on the single page.
  EXPECT_EQ(words(text.output), words(kSampleText + "1"));
  const Outcome check = run("qpdf --check " + quoted(dir / "sample.pdf"));
  // qpdf exits with 2 for errors and 3 for warnings, so 0 asks for a file without either.
  EXPECT_EQ(check.status, 0) << check.output;
  const Outcome fonts = run("pdffonts " + quoted(dir / "sample.pdf"));
  // Searched for within the output because an embedded subset carries a prefix in its name, such
  // as ABCDEF+NotoSerif-Bold.
  for (const char* face : {"NotoSerif-Bold", "NotoSerif-Italic", "NotoSerif-Regular", "JetBrainsMono"})
    EXPECT_NE(fonts.output.find(face), std::string::npos) << face << "\n" << fonts.output;
}

TEST(DocumentFiles, PdfNumbersEveryPageOfALongDocument) {
  std::string body;
  for (int i = 1; i <= 150; ++i) body += "Paragraph " + std::to_string(i) + " says what it has to say in a line or two of words.\n\n";
  TempDir dir;
  writeText(dir / "long.pdf", DocumentWriter::data({"Long", body}, DocumentFormat::pdf));
  const Outcome info = run("pdfinfo " + quoted(dir / "long.pdf"));
  // The match holds iterators into info.output, so that string has to outlive it unchanged.
  const std::smatch pages = [&] {
    std::smatch match;
    std::regex_search(info.output, match, std::regex("Pages:\\s+(\\d+)"));
    return match;
  }();
  ASSERT_FALSE(pages.empty());
  const int count = std::stoi(pages[1]);
  EXPECT_GE(count, 4);
  std::string all;
  for (int page = 1; page <= count; ++page) {
    const std::string text = tidied(run("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                                        quoted(dir / "long.pdf") + " -").output);
    // The text ends in one line break, so the search starts before it. For "a\n7\n" it starts at
    // index 2, finds the break at 1 and leaves "7". A page of one line finds no break, and npos +
    // 1 wraps to 0, the whole text.
    const std::string lastLine = words(text.substr(text.rfind('\n', text.size() - 2) + 1));
    EXPECT_EQ(lastLine, std::to_string(page));
    all += text;
  }
  std::size_t from = 0;
  for (int i = 1; i <= 150; ++i) {
    // The search goes on from the last find, so the paragraphs must come in order. The " says"
    // keeps "Paragraph 1" from matching "Paragraph 10".
    const std::size_t at = words(all).find("Paragraph " + std::to_string(i) + " says", from);
    ASSERT_NE(at, std::string::npos) << i;
    from = at;
  }
  EXPECT_EQ(run("qpdf --check " + quoted(dir / "long.pdf")).status, 0);
}

TEST(DocumentFiles, PdfRefusesWhatItCannotHoldWholeInsteadOfCuttingIt) {
  std::string body;
  for (int i = 0; i < 16000; ++i) body += "Line\n\n";
  EXPECT_EQ(errorOf<DocumentWriteError>([&] { DocumentWriter::data({"Long", body}, DocumentFormat::pdf); }),
            DocumentWriteError::tooManyPages());

  StyledDocument tall;
  // Handed to PdfWriter directly, without a draft, so that the test can set the size of 600
  // itself.
  tall.paragraphs.push_back(StyledParagraph{{}, {StyledSpan{"Huge", FontFace::serif, 600, false, false, 0}}, FontFace::serif, 600});
  EXPECT_EQ(errorOf<DocumentWriteError>([&] { PdfWriter::write(tall, "T"); }), DocumentWriteError::cannotFit());
}

}  // namespace document_files_tests
