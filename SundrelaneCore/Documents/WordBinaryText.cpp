#include "Documents/WordBinaryText.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Documents/CompoundFile.hpp"
#include "Documents/LittleEndian.hpp"
#include "Library/DocumentError.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::WordBinaryText {
namespace {

constexpr std::uint16_t kWordIdentifier = 0xA5EC;
constexpr std::uint16_t kFirstWord97Version = 0x00C1;
constexpr std::uint16_t kEncryptedFlag = 0x0100;
constexpr std::uint16_t kTable1Flag = 0x0200;
constexpr std::size_t kClxPairIndex = 33;  // fcClx/lcbClx among the file's offset-and-length pairs
constexpr std::size_t kMaxFieldNesting = 64;

using LittleEndian::u16;
using LittleEndian::u32;

// Bytes 0x80 to 0x9F of Windows-1252, the code page of 8-bit pieces; the other bytes are Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

char16_t fromWindows1252(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : static_cast<char16_t>(byte);
}

// The characters with a meaning of their own in Word's text stream become plain text; field
// instructions (between 0x13 and 0x14) are dropped and field results (between 0x14 and 0x15) kept.
std::string visibleText(const std::u16string& units) {
  std::u16string out;
  out.reserve(units.size());
  std::vector<bool> inInstruction;  // one entry per open field
  std::size_t unmatched = 0;         // fields opened past the nesting bound
  char16_t previous = 0;
  for (const char16_t unit : units) {
    const char16_t before = previous;
    previous = unit;
    if (unit == 0x13) {
      if (inInstruction.size() < kMaxFieldNesting) inInstruction.push_back(true);
      else ++unmatched;
      continue;
    }
    if (unit == 0x14) {
      if (unmatched == 0 && !inInstruction.empty()) inInstruction.back() = false;
      continue;
    }
    if (unit == 0x15) {
      if (unmatched > 0) --unmatched;
      else if (!inInstruction.empty()) inInstruction.pop_back();
      continue;
    }
    if (unmatched > 0 || std::find(inInstruction.begin(), inInstruction.end(), true) != inInstruction.end()) continue;
    switch (unit) {
      case 0x0D: case 0x0B: case 0x0C: out += u'\n'; break;  // paragraph end, line break, page break
      case 0x07:  // end of a table cell; a second one in a row ends the row
        if (before == 0x07 && !out.empty() && out.back() == u'\t') out.back() = u'\n';
        else out += u'\t';
        break;
      case 0x09: out += u'\t'; break;
      case 0x1E: out += u'\u2011'; break;                      // non-breaking hyphen
      case 0xA0: out += u'\u00A0'; break;
      default:
        if (unit >= 0x20) out += unit;  // 0x01 pictures, 0x02 note marks, 0x1F optional hyphens, ...
    }
  }
  return Text::fromUTF16(out);
}

}  // namespace

std::string plainText(std::string_view bytes) {
  const CompoundFile container(bytes);
  const std::string document = container.stream("WordDocument", bytes.size());
  if (u16(document, 0) != kWordIdentifier || u16(document, 2) < kFirstWord97Version) throw DocumentError::unreadable();
  const std::uint16_t flags = u16(document, 0x0A);
  if (flags & kEncryptedFlag) throw DocumentError::unreadable();
  const std::string table = container.stream((flags & kTable1Flag) ? "1Table" : "0Table", bytes.size());

  // The file information block: fixed part, then counted arrays of shorts, longs and offset pairs.
  const std::size_t shortsCount = u16(document, 32);
  const std::size_t longsAt = 34 + 2 * shortsCount;
  const std::size_t longsCount = u16(document, longsAt);
  if (longsCount < 4) throw DocumentError::unreadable();
  const std::uint32_t mainTextLength = u32(document, longsAt + 2 + 3 * 4);
  const std::size_t pairsAt = longsAt + 2 + 4 * longsCount;
  if (u16(document, pairsAt) <= kClxPairIndex) throw DocumentError::unreadable();
  const std::uint32_t clxAt = u32(document, pairsAt + 2 + 8 * kClxPairIndex);
  const std::uint32_t clxLength = u32(document, pairsAt + 2 + 8 * kClxPairIndex + 4);
  if (clxAt > table.size() || clxLength > table.size() - clxAt) throw DocumentError::unreadable();
  const std::string_view clx(table.data() + clxAt, clxLength);

  // The Clx: formatting runs (type 1) to step over, then the piece table (type 2).
  std::size_t position = 0;
  std::string_view pieces;
  while (position < clx.size()) {
    const auto type = static_cast<unsigned char>(clx[position]);
    if (type == 1) {
      position += 3 + u16(clx, position + 1);
    } else if (type == 2) {
      const std::uint32_t length = u32(clx, position + 1);
      if (length > clx.size() - std::min(clx.size(), position + 5)) throw DocumentError::unreadable();
      pieces = clx.substr(position + 5, length);
      break;
    } else {
      throw DocumentError::unreadable();
    }
  }
  if (pieces.size() < 16) throw DocumentError::unreadable();
  const std::size_t pieceCount = (pieces.size() - 4) / 12;

  const std::size_t wanted = std::min<std::size_t>(mainTextLength, maxCharacters);
  std::u16string units;
  std::uint32_t previousEnd = 0;
  for (std::size_t i = 0; i < pieceCount && units.size() < wanted; ++i) {
    const std::uint32_t start = u32(pieces, 4 * i);
    const std::uint32_t end = u32(pieces, 4 * (i + 1));
    if (end < start || start < previousEnd) throw DocumentError::unreadable();
    previousEnd = end;
    const std::size_t count = std::min<std::size_t>(end - start, wanted - units.size());
    const std::uint32_t location = u32(pieces, 4 * (pieceCount + 1) + 8 * i + 2);
    const bool compressed = (location & 0x40000000u) != 0;
    const std::size_t offset = compressed ? (location & 0x3FFFFFFFu) / 2 : (location & 0x3FFFFFFFu);
    const std::size_t byteCount = compressed ? count : 2 * count;
    if (offset > document.size() || byteCount > document.size() - offset) throw DocumentError::unreadable();
    for (std::size_t k = 0; k < count; ++k) {
      units += compressed ? fromWindows1252(static_cast<unsigned char>(document[offset + k]))
                          : static_cast<char16_t>(u16(document, offset + 2 * k));
    }
  }
  return visibleText(units);
}

}  // namespace sundrelane::WordBinaryText
