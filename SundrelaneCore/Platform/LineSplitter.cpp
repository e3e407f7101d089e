#include "Platform/LineSplitter.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

// What a byte may be: 0 plain ASCII, 1 a one-byte line end, 2 the lead of U+0085 (C2 85), 3 the lead of
// U+2028 and U+2029 (E2 80 A8, E2 80 A9), 4 any other non-ASCII byte. Neither lead byte can be a
// continuation byte, so finding line ends byte by byte agrees with decoding first.
constexpr std::array<std::uint8_t, 256> kByteKind = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned c = 0x80; c <= 0xFF; ++c) table[c] = 4;
  for (unsigned c = 0x0A; c <= 0x0D; ++c) table[c] = 1;
  table[0xC2] = 2;
  table[0xE2] = 3;
  return table;
}();

// Whether none of the eight bytes at `p` is a control byte below 0x0E or a non-ASCII byte, so that the
// word holds neither a line end nor anything to check as UTF-8.
bool plainWord(const unsigned char* p) noexcept {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  constexpr std::uint64_t ones = 0x0101010101010101ull;
  constexpr std::uint64_t highs = 0x8080808080808080ull;
  const std::uint64_t belowLimit = (word - ones * 0x0E) & ~word & highs;  // exact for ASCII bytes
  return ((word & highs) | belowLimit) == 0;
}

void emit(std::string_view line, bool checkUTF8, const LineSplitter::LineSink& onLine) {
  if (line.empty()) return;
  if (!checkUTF8 || Text::isValidUTF8(line)) {
    onLine(line);
  } else {
    const std::string repaired = Text::decodeUTF8Lossy(line);
    onLine(repaired);
  }
}

}  // namespace

std::size_t LineSplitter::deliver(std::string_view text, std::size_t scanFrom, bool atEnd, std::size_t& scanStop,
                                  const LineSink& onLine) const {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t lineStart = 0;
  std::size_t i = scanFrom;
  // Text before scanFrom was scanned in an earlier piece; it may hold non-ASCII bytes.
  bool nonASCII = scanFrom > 0;
  while (i < size) {
    if (i + 8 <= size && plainWord(bytes + i)) {
      i += 8;
      continue;
    }
    const std::uint8_t kind = kByteKind[bytes[i]];
    if (kind == 0) {
      ++i;
      continue;
    }
    if (kind == 4) {
      nonASCII = true;
      ++i;
      continue;
    }
    if (kind != 1) nonASCII = true;
    std::size_t endLength = 0;
    if (kind == 1) {
      // A carriage return before a line feed ends the line here; the line feed then ends an empty line,
      // which is not delivered, so the pair counts as one end even across pieces.
      endLength = 1;
    } else if (kind == 2) {
      if (i + 1 >= size) {
        if (!atEnd) break;  // wait for the next byte
      } else if (bytes[i + 1] == 0x85) {
        endLength = 2;
      }
    } else {
      if (i + 1 >= size || (i + 2 >= size && bytes[i + 1] == 0x80)) {
        if (!atEnd) break;
      } else if (bytes[i + 1] == 0x80 && (bytes[i + 2] == 0xA8 || bytes[i + 2] == 0xA9)) {
        endLength = 3;
      }
    }
    if (endLength == 0) {
      ++i;
      continue;
    }
    emit(text.substr(lineStart, i - lineStart), nonASCII, onLine);
    i += endLength;
    lineStart = i;
    nonASCII = false;
  }
  scanStop = i;
  return lineStart;
}

void LineSplitter::feed(std::string_view bytes, const LineSink& onLine) {
  if (bytes.empty()) return;
  std::size_t scanStop = 0;
  if (pending_.empty()) {
    const std::size_t rest = deliver(bytes, 0, false, scanStop, onLine);
    pending_.assign(bytes.substr(rest));
    scanned_ = scanStop - rest;
    return;
  }
  pending_.append(bytes);
  const std::size_t rest = deliver(pending_, scanned_, false, scanStop, onLine);
  pending_.erase(0, rest);
  scanned_ = scanStop - rest;
}

void LineSplitter::finish(const LineSink& onLine) {
  std::string last = std::move(pending_);
  pending_.clear();
  const std::size_t from = scanned_;
  scanned_ = 0;
  std::size_t scanStop = 0;
  const std::size_t rest = deliver(last, from, true, scanStop, onLine);
  emit(std::string_view(last).substr(rest), true, onLine);
}

}  // namespace sundrelane
