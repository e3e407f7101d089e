/*
 * Gives DocumentReader files of each kind it supports and checks the exact text, name and
 * truncation mark, or the exact DocumentError. Sound files come from the fixtures folder; odd and
 * hostile ones are composed in memory, by zipOf, docxOf and wordXml or by changing a few bytes of
 * a fixture with putU32. put then writes them to the test's own folder, because the reader takes a
 * path and goes by its extension. Several inputs that probe a size limit are sized from the
 * readers' own constants and so move with them.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <cstring>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "Documents/DocumentCancelled.hpp"
#include "Documents/DocumentReader.hpp"
#include "Documents/DocxText.hpp"
#include "Library/DocumentError.hpp"
#include "support/ErrorOf.hpp"
#include "support/FileText.hpp"
#include "support/MinimalPdf.hpp"
#include "support/TempDir.hpp"

namespace document_reader_tests {

using namespace sundrelane;
using orvik::test::errorOf;
using orvik::test::readText;
using orvik::test::TempDir;
using orvik::test::writeText;
using namespace std::string_literals;

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(ORVIK_FIXTURES_DIR) / "documents";

// A zip package of the given entries, deflated, as libzip writes it.
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  const TempDir folder;
  const std::filesystem::path file = folder / "package.zip";
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open");
  for (const auto& [name, data] : entries) {
    // The 0 leaves the buffer with the caller: libzip keeps a pointer and reads the data when the
    // archive is closed. The loop therefore binds the entries by reference, as a copy would be
    // gone by then.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    // Level 1 is the fastest deflate, which counts for the parts of many megabytes below.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  }
  // libzip writes the file during zip_close, so it can be read back only after this has succeeded.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  return readText(file);
}

// A package with nothing but a main part of the given XML.
std::string docxOf(const std::string& documentXml) { return zipOf({{"word/document.xml", documentXml}}); }

// The body goes in as it is, so callers escape it themselves. The declaration on the first line is
// 55 characters long, a length the document type test below relies on.
std::string wordXml(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
         body + "</w:body></w:document>";
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Writes the lowest byte first, the order used by zip headers and by .doc compound files: 1000
// becomes E8 03 00 00. The four bytes must already exist in the string.
void putU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t getU32(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  // Starts from the highest byte and shifts it up. Without the cast a byte above 0x7F would be
  // extended as a negative number and spoil the bits above it.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
  return value;
}

class DocumentReaderTest : public ::testing::Test {
 protected:
  std::filesystem::path put(const std::string& name, std::string_view bytes) {
    const std::filesystem::path file = folder_ / name;
    writeText(file, bytes);
    return file;
  }

  // GoogleTest makes a new fixture object for each test, so no test sees another's files.
  TempDir folder_;
};

TEST_F(DocumentReaderTest, ReadsEachKindOfFixtureToItsExactText) {
  struct Case {
    std::string file;
    std::string name;
    std::string text;
  };
  // Expected from both report.docx and report.doc, so the two Word readers have to agree on
  // paragraphs, table cells and special characters.
  const std::string report = "Quarterly notes\nThe caf\u00E9 budget is \u20AC1,200 \u2014 approved by Zo\u00EB.\n"
                             "Name\tAmount\nAda\t42\nLast line.";
  const std::vector<Case> cases = {
      {"letter.pdf", "letter.pdf", "Dear Ada,\nThe meeting moved to Thursday at 10:30.\nBring the budget for 2027."},
      {"report.docx", "report.docx", report},
      {"report.doc", "report.doc", report},
      {"cyrillic.rtf", "cyrillic.rtf",
       "\u041F\u0440\u0438\u0432\u0435\u0442, Ada!\nBold and italic text\nsecond line\n"
       "Caf\u00E9, \u20AC 5 and \u0416\nPi \u03C0\nSmile \U0001F600\nthe link\tend\n"
       "Escapes: {braces} \\ back\u00A0space"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Attachment attachment;
    // Caught here so that the failure shows the error's sentence and the remaining fixtures are
    // still read.
    try {
      attachment = DocumentReader::read(kFixtures / c.file, DocumentReader::maxCharacters);
    } catch (const DocumentError& error) {
      ADD_FAILURE() << error.what();
      continue;
    }
    EXPECT_EQ(attachment.text, c.text);
    EXPECT_EQ(attachment.name, c.name);
    EXPECT_FALSE(attachment.wasTruncated);
    EXPECT_FALSE(attachment.bookmark.has_value());
    EXPECT_FALSE(attachment.digest.has_value());
  }
}

TEST_F(DocumentReaderTest, DecodesPlainTextAsUTF8ThenUTF16WithAMarkThenLatin1) {
  const std::string text = "Gr\u00FC\u00DFe aus K\u00F6ln \u2013 \u20AC5";
  std::string utf16le = "\xFF\xFE";
  std::string utf16be = "\xFE\xFF";
  for (const char16_t unit : u"Gr\u00FC\u00DFe aus K\u00F6ln \u2013 \u20AC5") {
    // The loop runs over the array of the literal, whose last element is the terminating zero; it
    // must not get into the files.
    if (unit == 0) break;
    // The two files differ in the order of the bytes: € is U+20AC, written AC 20 in the
    // little-endian file and 20 AC in the big-endian one.
    utf16le += static_cast<char>(unit & 0xFF);
    utf16le += static_cast<char>(unit >> 8);
    utf16be += static_cast<char>(unit >> 8);
    utf16be += static_cast<char>(unit & 0xFF);
  }
  struct Case {
    std::string file;
    std::string bytes;
    std::string text;
  };
  // The Latin-1 row leaves out the dash and the euro sign, which Latin-1 does not have. Its
  // literal is split after \xDF because the "e" that follows is a hex digit too.
  const std::vector<Case> cases = {
      {"utf8.txt", text, text},
      {"marked.md", "\xEF\xBB\xBF" + text, text},
      {"little.csv", utf16le, text},
      {"big.log", utf16be, text},
      {"latin.tsv", "Gr\xFC\xDF" "e aus K\xF6ln", "Gr\u00FC\u00DFe aus K\u00F6ln"},
      // Without a byte-order mark, bytes that are not UTF-8 are Latin-1, never guessed as UTF-16.
      {"odd.text", "K\xF6ln!", "K\u00F6ln!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(DocumentReader::read(put(c.file, c.bytes), 100).text, c.text);
  }
}

TEST_F(DocumentReaderTest, NamesTheFileWithItsLowerCasedExtension) {
  EXPECT_EQ(DocumentReader::read(put("notes.TXT", "hello"), 100).name, "notes.txt");
  // The angle brackets and the quotation mark are dropped from the name, which leaves the bare
  // extension.
  EXPECT_EQ(DocumentReader::read(put("<\">.txt", "hello"), 100).name, ".txt");
  // The name is cut to 80 characters with its extension counted in, so here the ".md" is lost.
  EXPECT_EQ(DocumentReader::read(put(std::string(200, 'n') + ".md", "hello"), 100).name, std::string(80, 'n'));
}

TEST(DocumentReaderAttachment, NormalisesLineBreaksAndCutsAtTheLastWholeLine) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string kept;
    bool truncated;
  };
  // The s suffix keeps the text behind a NUL. NULs go before line breaks are joined, or "\r\0\n"
  // would give two breaks. With a limit of 10, "line one\nline two" is first cut to "line one\nl"
  // and then back to its last break; without a break the cut stays at 10. In the accent row a
  // limit of 2 keeps two characters, which are four scalars and six bytes.
  const std::vector<Case> cases = {
      {"a\r\n\r\n\r\n\r\nb", 100, "a\n\nb", false},
      {"a\rb\r\n\0c"s, 100, "a\nb\nc", false},
      {"a\r\0\nb"s, 100, "a\nb", false},
      {"  \n\t a\n\n\n\n\nb \n\n", 100, "a\n\nb", false},
      {"line one\nline two", 10, "line one", true},
      {"abcdefghijklmno", 10, "abcdefghij", true},
      {"0123456789", 10, "0123456789", false},
      {"e\u0301e\u0301e\u0301", 2, "e\u0301e\u0301", true},  // characters, not bytes or scalars
      {"word", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Attachment attachment = DocumentReader::attachment("n", c.text, c.limit);
    EXPECT_EQ(attachment.text, c.kept);
    EXPECT_EQ(attachment.wasTruncated, c.truncated);
  }
  // Text that is blank after trimming is an error, unlike a limit of 0, which gives an empty,
  // truncated attachment.
  const auto error = errorOf<DocumentError>([] { DocumentReader::attachment("n", " \r\n\t\n ", 10); });
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, DocumentError::noReadableText());
  EXPECT_EQ(DocumentReader::attachment("", "x", 10).name, "document");
}

TEST_F(DocumentReaderTest, RefusesFilesOverFifteenMillionBytesBeforeLookingAtTheirKind) {
  const std::string exactly(DocumentReader::maxFileBytes, 'a');
  // A file of exactly the limit is still read; it is the 10 characters asked for that cut it.
  const Attachment attachment = DocumentReader::read(put("big.txt", exactly), 10);
  EXPECT_TRUE(attachment.wasTruncated);
  // The extension xyz is not supported, yet the error is about the size, which shows that the size
  // is checked first.
  for (const std::string name : {"bigger.txt", "bigger.xyz"}) {
    const auto error =
        errorOf<DocumentError>([&] { DocumentReader::read(put(name, exactly + "a"), 10); });
    ASSERT_TRUE(error) << name;
    EXPECT_EQ(*error, DocumentError::tooLarge());
  }
}

TEST_F(DocumentReaderTest, GivesEachBrokenOrForeignFileItsSentence) {
  const std::string doc = readText(kFixtures / "report.doc");
  // The directory's first sector chained to itself: a loop in the allocation table.
  std::string looped = doc;
  const std::uint32_t directory = getU32(doc, 0x30);
  // In a compound file the header's 0x30 holds the first directory sector and 0x4C the first
  // sector of the allocation table. Sector n starts at (n + 1) * 512, behind the header, and each
  // entry takes 4 bytes: with table sector 0 and directory sector 2 the entry is at 512 + 8 = 520.
  // This reaches the right entry while the directory's sector is below 128, the number of entries
  // in one table sector.
  putU32(looped, (getU32(doc, 0x4C) + 1) * 512 + 4 * directory, directory);
  std::string outOfRange = doc;
  // Read as a sector number this lies more than 8 GB into the file, far past the end of anything
  // the reader accepts.
  putU32(outOfRange, 0x30, 0x00FFFFF0);

  struct Case {
    std::string name;
    std::string bytes;
    DocumentError error;
  };
  // An empty .txt has no readable text, but an empty .pdf is unreadable, as it is no PDF at all.
  // The cut .doc keeps its header and two sectors, 3 * 512 bytes. The deep rows nest 100,000
  // levels and must end in an error without exhausting the stack. In blank.rtf the font's name
  // must not count as text.
  const std::vector<Case> cases = {
      {"data.json", "{}", DocumentError::unsupportedType("json")},
      {"README", "hello", DocumentError::unsupportedType("")},
      {"Slides.KEY", "x", DocumentError::unsupportedType("key")},
      {"empty.txt", "", DocumentError::noReadableText()},
      {"blank.md", " \n\r\n\t", DocumentError::noReadableText()},
      {"empty.pdf", "", DocumentError::unreadable()},
      {"broken.pdf", "%PDF-1.4\nnot really a PDF", DocumentError::unreadable()},
      {"locked.pdf", readText(kFixtures / "locked.pdf"), DocumentError::passwordProtected()},
      {"text.docx", "just text", DocumentError::unreadable()},
      {"nomain.docx", zipOf({{"word/styles.xml", "<styles/>"}}), DocumentError::unreadable()},
      {"malformed.docx", docxOf("<w:document><w:body><w:p>"), DocumentError::unreadable()},
      {"empty.docx", docxOf(wordXml("<w:p/>")), DocumentError::noReadableText()},
      {"deep.docx", docxOf(wordXml(repeated("<w:r>", 100000) + repeated("</w:r>", 100000))),
       DocumentError::noReadableText()},
      {"text.doc", "just text", DocumentError::unreadable()},
      {"cut.doc", doc.substr(0, 1536), DocumentError::unreadable()},
      {"looped.doc", looped, DocumentError::unreadable()},
      {"outside.doc", outOfRange, DocumentError::unreadable()},
      {"plain.rtf", "no braces here", DocumentError::unreadable()},
      {"deep.rtf", "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "}",
       DocumentError::unreadable()},
      {"blank.rtf", "{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}} \\par }", DocumentError::noReadableText()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto error = errorOf<DocumentError>([&] { DocumentReader::read(put(c.name, c.bytes), 1000); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, c.error);
    EXPECT_STREQ(error->what(), c.error.what());
  }
  // The extension is a supported one, so the error comes from the file that is not there.
  const auto missing = errorOf<DocumentError>([&] { DocumentReader::read(folder_ / "gone.txt", 10); });
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, DocumentError::unreadable());
}

TEST_F(DocumentReaderTest, RefusesAZipBombWhetherItsHeaderTellsTheSizeOrNot) {
  // Its main part is 80 MB of zeros, deflated to about 80 KB.
  std::string bomb = readText(kFixtures / "bomb.docx");
  // Here the headers still give the true size, so the part can be refused without unpacking it.
  const auto honest = errorOf<DocumentError>([&] { DocumentReader::read(put("honest.docx", bomb), 1000); });
  ASSERT_TRUE(honest);
  EXPECT_EQ(*honest, DocumentError::unreadable());

  // The same data with both headers claiming a thousand bytes: the size is caught while unpacking.
  for (std::size_t at = bomb.find("PK\x03\x04"); at != std::string::npos; at = bomb.find("PK\x03\x04", at + 1))
    putU32(bomb, at + 22, 1000);
  // The unpacked size is at byte 22 of a zip entry's local header and at byte 24 of its central
  // directory record. Both are changed, so that neither gives the true size away.
  for (std::size_t at = bomb.find("PK\x01\x02"); at != std::string::npos; at = bomb.find("PK\x01\x02", at + 1))
    putU32(bomb, at + 24, 1000);
  const auto lying = errorOf<DocumentError>([&] { DocumentReader::read(put("lying.docx", bomb), 1000); });
  ASSERT_TRUE(lying);
  EXPECT_EQ(*lying, DocumentError::unreadable());
}

// A part under the size limit can still hold millions of tiny elements or attributes, each costing far
// more to hold than its bytes; such parts are refused before they are parsed. Text-heavy parts of the
// same size still read.
TEST_F(DocumentReaderTest, RefusesPartsOfMoreMarkupThanAReadCanHold) {
  // The 4096 bytes leave room for the elements put around the content, so that the size limit is
  // not what refuses these parts.
  const std::size_t nearLimit = DocxText::maxPartBytes - 4096;
  const auto filled = [&](const std::string& unit) {
    std::string body;
    body.reserve(nearLimit);
    while (body.size() + unit.size() < nearLimit - 200) body += unit;
    return wordXml(body);
  };
  struct Case {
    const char* name;
    std::string xml;
    std::optional<DocumentError> error;  // nothing: it reads
  };
  // The rows differ in how much of a part is text. A short run spends 23 bytes on one letter and
  // is refused, while a paragraph of 433 bytes holds 400 letters, and 40,000 of them, about 17 MB,
  // still read. Likewise a few bytes that are not UTF-8 are put up with, but not a part full of
  // them. The attribute unit is five bytes long, hence the division by 5.
  const std::vector<Case> cases = {
      {"empty elements", filled("<a/>"), DocumentError::unreadable()},
      {"attributes", wordXml("<w:p" + repeated(" a=''", static_cast<int>((nearLimit - 400) / 5)) + "/>"),
       DocumentError::unreadable()},
      {"short runs", filled("<w:r><w:t>x</w:t></w:r>"), DocumentError::unreadable()},
      {"one long run", wordXml("<w:p><w:r><w:t>" + std::string(nearLimit - 400, 'x') + "</w:t></w:r></w:p>"),
       std::nullopt},
      {"a long run of bytes that are not UTF-8",
       wordXml("<w:p><w:r><w:t>" + std::string(nearLimit / 2, '\xff') + "</w:t></w:r></w:p>"),
       DocumentError::unreadable()},
      {"a few bytes that are not UTF-8", wordXml("<w:p><w:r><w:t>caf\xe9 cr\xe8me</w:t></w:r></w:p>"), std::nullopt},
      {"paragraphs of text", wordXml(repeated("<w:p><w:r><w:t>" + std::string(400, 'y') + "</w:t></w:r></w:p>", 40000)),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.xml.size(), DocxText::maxPartBytes);
    // Text this repetitive deflates to a small file, so the limit on the file's size does not come
    // into play either.
    const std::string docx = docxOf(c.xml);
    const auto error = errorOf<DocumentError>([&] { DocumentReader::read(put("bomb.docx", docx), 1000); });
    // For a row without an error, std::nullopt requires that nothing was thrown.
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(DocumentReaderTest, RefusesXmlThatDeclaresEntitiesOrADocumentType) {
  std::string entities = R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">)";
  // Each entity stands for ten of the one before: lol1 is ten times "lol", lol2 a hundred times,
  // and lol9 would grow to 1,000,000,000 copies, or 3 GB, from a few hundred bytes.
  for (int level = 1; level <= 9; ++level)
    entities += "<!ENTITY lol" + std::to_string(level) + " \"" + [&] {
      std::string ten;
      for (int i = 0; i < 10; ++i) ten += "&lol" + (level == 1 ? std::string() : std::to_string(level - 1)) + ";";
      return ten;
    }() + "\">";
  entities += R"(]><w:document xmlns:w="x"><w:body><w:p><w:r><w:t>&lol9;</w:t></w:r></w:p></w:body></w:document>)";
  const auto error = errorOf<DocumentError>([&] { DocumentReader::read(put("laughs.docx", docxOf(entities)), 1000); });
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, DocumentError::unreadable());

  // substr(55) cuts off wordXml's own declaration, since XML allows one at the very start and
  // nowhere after a document type. The rest would read as "hello", so the refusal comes from the
  // document type.
  const std::string external = R"(<?xml version="1.0"?><!DOCTYPE w:document SYSTEM "file:///etc/passwd">)" +
                               wordXml("<w:p><w:r><w:t>hello</w:t></w:r></w:p>").substr(55);
  EXPECT_TRUE(errorOf<DocumentError>([&] { DocumentReader::read(put("external.docx", docxOf(external)), 1000); }));
}

TEST_F(DocumentReaderTest, ReadsWordTablesBreaksAndFieldResultsButNotDeletions) {
  // The row with the cells "a", empty and "c" over "d" reads "a\t\tc\nd": a tab parts the cells,
  // the empty one keeps its place, and paragraphs within a cell are parted by a line break. Of the
  // field, the instruction PAGE is left out and the result 7 is kept.
  const std::string body =
      "<w:p><w:r><w:t xml:space=\"preserve\">One </w:t></w:r><w:r><w:tab/><w:t>two</w:t><w:br/><w:t>three</w:t></w:r>"
      "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del></w:p>"
      "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p/></w:tc>"
      "<w:tc><w:p><w:r><w:t>c</w:t></w:r></w:p><w:p><w:r><w:t>d</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>7</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
  EXPECT_EQ(DocumentReader::read(put("parts.docx", docxOf(wordXml(body))), 1000).text,
            "One \ttwo\nthree\na\t\tc\nd\n7");
}

TEST_F(DocumentReaderTest, StopsBeforeReadingWhenAskedTo) {
  std::stop_source stop;
  // The stop is requested before the call, so the result does not depend on timing. The fixture
  // itself is readable, and the exception is a DocumentCancelled, not a DocumentError.
  stop.request_stop();
  EXPECT_THROW(DocumentReader::read(kFixtures / "letter.pdf", 100, stop.get_token()), DocumentCancelled);
}

TEST_F(DocumentReaderTest, ReadsAPdfOfManyPagesInOrder) {
  // Parentheses enclose strings in PDF and the backslash escapes characters in them, so these
  // pages also show that such characters come back as written.
  const std::string pdf = orvik::test::MinimalPdf::textPages({"First page", "Second (page)", "Third \\ page"});
  EXPECT_EQ(DocumentReader::read(put("three.pdf", pdf), 1000).text, "First page\nSecond (page)\nThird \\ page");
}

}  // namespace

}  // namespace document_reader_tests
