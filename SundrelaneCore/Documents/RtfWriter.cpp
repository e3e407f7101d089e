#include "Documents/RtfWriter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "Platform/Text.hpp"

namespace sundrelane::RtfWriter {

namespace {

// RTF measures in twentieths of a point: 72 points give 1440.
std::string twips(double points) { return std::to_string(std::lround(points * 20)); }

void appendUnit(std::string& out, char16_t unit) {
  out += "\\u" + std::to_string(static_cast<int>(static_cast<std::int16_t>(unit))) + "?";
}

void appendText(std::string& out, std::string_view text) {
  Text::forEachScalar(text, [&](char32_t scalar) {
    if (scalar == U'\\' || scalar == U'{' || scalar == U'}') {
      out += '\\';
      out += static_cast<char>(scalar);
    } else if (scalar == U'\t') {
      // The space ends the control word and is not shown; without it, letters that follow would
      // join the word.
      out += "\\tab ";
    } else if (scalar == U'\n') {
      out += "\\line ";
    } else if (scalar < 0x20 || scalar == 0x7F) {
      // Controls have no place in running text.
    } else if (scalar < 0x80) {
      out += static_cast<char>(scalar);
    } else if (scalar < 0x10000) {
      appendUnit(out, static_cast<char16_t>(scalar));
    } else {
      // Splits the scalar into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give
      // 0xD83D and lower ten bits 0xDE00.
      const char32_t value = scalar - 0x10000;
      appendUnit(out, static_cast<char16_t>(0xD800 + (value >> 10)));
      appendUnit(out, static_cast<char16_t>(0xDC00 + (value & 0x3FF)));
    }
  });
}

// Colour table index (from 1) of each grey used, in order of first use.
struct Colours {
  std::map<long, int> index;
  // The empty first entry is index 0, the default colour, which is why added greys count from 1.
  std::string table = "{\\colortbl;";

  int of(double whiteLevel) {
    const long level = std::lround(std::clamp(whiteLevel, 0.0, 1.0) * 255);
    const auto [at, added] = index.emplace(level, static_cast<int>(index.size()) + 1);
    if (added) {
      const std::string value = std::to_string(level);
      table += "\\red" + value + "\\green" + value + "\\blue" + value + ";";
    }
    return at->second;
  }
};

std::string characterFormat(FontFace face, double size, bool bold, bool italic, int colour) {
  std::string format = face == FontFace::mono ? "\\f1" : "\\f0";
  // Font sizes are in half points: 10.5 becomes \fs21.
  format += "\\fs" + std::to_string(std::lround(size * 2));
  format += bold ? "\\b" : "\\b0";
  format += italic ? "\\i" : "\\i0";
  format += "\\cf" + std::to_string(colour);
  return format;
}

}  // namespace

std::string write(const StyledDocument& document) {
  Colours colours;
  const int black = colours.of(0);
  std::string body;
  for (const StyledParagraph& paragraph : document.paragraphs) {
    const ParagraphStyle& style = paragraph.style;
    // \pard clears the previous paragraph's settings, tab stops included. Line height is in 240ths
    // of a single line, so 1.5 gives \sl360.
    body += "\\pard\\ql\\sb" + twips(style.spaceBefore) + "\\sa" + twips(style.spaceAfter) + "\\sl" +
            std::to_string(std::lround(style.lineHeightMultiple * 240)) + "\\slmult1\\li" + twips(style.indent) +
            "\\fi" + twips(style.firstLineIndent - style.indent);
    for (const double stop : style.tabStops) body += "\\tx" + twips(stop);
    body += "\n";
    for (const StyledSpan& span : paragraph.spans) {
      // The closing space keeps text that starts with a digit from running into the colour number.
      body += "{" + characterFormat(span.face, span.size, span.bold, span.italic, colours.of(span.whiteLevel)) + " ";
      appendText(body, span.text);
      body += "}";
    }
    body += "{" + characterFormat(paragraph.markFace, paragraph.markSize, false, false, black) + "\\par}\n";
  }
  return "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\n"
         "{\\fonttbl{\\f0\\froman\\fcharset0 Noto Serif;}{\\f1\\fmodern\\fcharset0 JetBrains Mono;}}\n" +
         colours.table + "}\n" + body + "}\n";
}

}  // namespace sundrelane::RtfWriter
