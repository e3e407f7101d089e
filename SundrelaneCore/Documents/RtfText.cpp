/*
 * Reads RTF in one pass and gathers its text in out_. run splits the input into braces, control
 * sequences and plain characters; controlSequence and controlWord parse what follows a backslash,
 * and applyWord acts on it. Two kinds of input wait before they reach out_: code page bytes in
 * bytes_ and a high surrogate in highSurrogate_. addByte and appendUnit each flush the other's
 * store before filling their own, so at most one is waiting and the text keeps its order. A stack
 * of GroupState restores the outer group's settings at each closing brace.
 */
#include "Documents/RtfText.hpp"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Library/DocumentError.hpp"
#include "Platform/Text.hpp"

namespace sundrelane::RtfText {
namespace {

// Destinations whose content is never text the reader sees.
constexpr std::array<std::string_view, 43> kSkippedDestinations = {
    "fonttbl",     "colortbl",   "stylesheet",  "info",        "pict",          "object",
    "header",      "headerl",    "headerr",     "headerf",     "footer",        "footerl",
    "footerr",     "footerf",    "fldinst",     "listtable",   "listoverridetable", "rsidtbl",
    "generator",   "xmlnstbl",   "themedata",   "colorschememapping", "latentstyles", "datastore",
    "revtbl",      "filetbl",    "pgdsctbl",    "bkmkstart",   "bkmkend",       "footnote",
    "annotation",  "atnid",      "atnauthor",   "private",     "xe",            "tc",
    "template",    "docvar",     "nonshppict",  "comment",     "listtext",      "pntext",
    "pntxta"};

struct ConverterCloser {
  void operator()(UConverter* converter) const noexcept { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Null when ICU cannot open the name, which lets a caller try another name or keep the converter
// it has.
Converter openConverter(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

// Tries three ICU names in turn, for 1251 windows-1251, cp1251 and ibm-1251, then settles for
// Windows-1252. The result is null if that fails too, a case flushBytes handles.
Converter converterForCodePage(long codePage) {
  if (codePage > 0 && codePage < 100000) {
    const std::string number = std::to_string(codePage);
    for (const std::string& name : {"windows-" + number, "cp" + number, "ibm-" + number})
      if (Converter converter = openConverter(name)) return converter;
  }
  return openConverter("windows-1252");
}

struct GroupState {
  bool skipped = false;  // inside a destination whose text is dropped
  long fallbackLength = 1;  // \ucN: characters that stand in for each \uN
};

class Reader {
 public:
  explicit Reader(std::string_view rtf) : rtf_(rtf), converter_(converterForCodePage(1252)) {}

  std::string run() {
    if (rtf_.substr(0, 5) != "{\\rtf") throw DocumentError::unreadable();
    while (position_ < rtf_.size()) {
      const char c = rtf_[position_];
      if (c == '{') {
        ++position_;
        flushBytes();
        if (groups_.size() >= static_cast<std::size_t>(maxNesting)) throw DocumentError::unreadable();
        groups_.push_back(groups_.empty() ? GroupState{} : groups_.back());
        pendingFallback_ = 0;
      } else if (c == '}') {
        ++position_;
        flushBytes();
        pendingFallback_ = 0;
        if (groups_.empty()) break;
        groups_.pop_back();
        if (groups_.empty()) break;  // the document's own group has closed
      } else if (c == '\\') {
        controlSequence();
      } else if (c == '\r' || c == '\n') {
        ++position_;  // line breaks in the file are only for its writer's convenience
      } else {
        ++position_;
        if (consumeFallback()) continue;
        if (c == '\t') {
          appendText("\t");
        } else {
          addByte(static_cast<unsigned char>(c));
        }
      }
    }
    flushBytes();
    flushSurrogate();
    return std::move(out_);
  }

 private:
  bool skipped() const { return !groups_.empty() && groups_.back().skipped; }

  // After \uN, the next characters stand in for it in readers without Unicode and are dropped.
  bool consumeFallback() {
    if (pendingFallback_ <= 0) return false;
    --pendingFallback_;
    return true;
  }

  void controlSequence() {
    ++position_;  // the backslash
    if (position_ >= rtf_.size()) return;
    const char c = rtf_[position_];
    if (isLetter(c)) {
      controlWord();
      return;
    }
    ++position_;
    if (c == '\'') {
      const auto byte = hexByte();
      if (consumeFallback()) return;
      if (byte) addByte(*byte);
      return;
    }
    if (consumeFallback()) return;
    switch (c) {
      case '\\': case '{': case '}': addByte(static_cast<unsigned char>(c)); break;
      case '~': appendText("\u00A0"); break;
      case '_': appendText("\u2011"); break;
      case '\r': case '\n': appendText("\n"); break;
      // Marks the group that holds the \*; its closing brace brings back the outer group's state.
      case '*': if (!groups_.empty()) groups_.back().skipped = true; break;
      default: break;  // \- (optional hyphen), \: and unknown symbols show nothing
    }
  }

  void controlWord() {
    // Only the first 32 letters are kept for matching, more than any word known here has; the rest
    // are passed over so they do not show as text.
    const std::size_t start = position_;
    while (position_ < rtf_.size() && isLetter(rtf_[position_]) && position_ - start < 32) ++position_;
    const std::string_view word = rtf_.substr(start, position_ - start);
    while (position_ < rtf_.size() && isLetter(rtf_[position_])) ++position_;  // an overlong word is dropped
    std::optional<long> parameter;
    const std::size_t numberStart = position_;
    if (position_ < rtf_.size() && rtf_[position_] == '-') ++position_;
    const std::size_t digitsStart = position_;
    while (position_ < rtf_.size() && isDigit(rtf_[position_]) && position_ - digitsStart < 10) ++position_;
    if (position_ > digitsStart) {
      long value = 0;
      // Parsing starts at the minus sign, if there is one. A number too large for long leaves
      // value at 0.
      std::from_chars(rtf_.data() + numberStart, rtf_.data() + position_, value);
      parameter = value;
      while (position_ < rtf_.size() && isDigit(rtf_[position_])) ++position_;
    } else {
      // A minus sign without digits is no parameter; it is handed back and read as text.
      position_ = numberStart;
    }
    // One space after a control word belongs to the word; a second one is text.
    if (position_ < rtf_.size() && rtf_[position_] == ' ') ++position_;
    applyWord(word, parameter);
  }

  void applyWord(std::string_view word, std::optional<long> parameter) {
    if (word == "bin") {  // raw binary data follows, never text
      const auto length = static_cast<std::size_t>(std::max(0L, parameter.value_or(0)));
      // Capping the length at what is left keeps position_ within the input when the stated length
      // is too large.
      position_ += std::min(length, rtf_.size() - position_);
      return;
    }
    if (word == "u") {
      if (consumeFallback()) return;
      long value = parameter.value_or(0);
      // RTF writes units above 32767 as negative numbers: -3913 becomes 61623, which is 0xF0B7.
      if (value < 0) value += 65536;
      if (!skipped() && value >= 0 && value <= 0xFFFF) appendUnit(static_cast<char16_t>(value));
      pendingFallback_ = groups_.empty() ? 1 : groups_.back().fallbackLength;
      return;
    }
    if (word == "uc") {
      if (!groups_.empty()) groups_.back().fallbackLength = std::clamp(parameter.value_or(1), 0L, 16L);
      return;
    }
    if (word == "ansicpg") {
      converter_ = converterForCodePage(parameter.value_or(1252));
      return;
    }
    if (word == "mac" || word == "pc" || word == "pca") {
      const char* name = word == "mac" ? "macintosh" : word == "pc" ? "ibm-437" : "ibm-850";
      // If ICU does not know the name, the current converter stays in use.
      if (Converter converter = openConverter(name)) converter_ = std::move(converter);
      return;
    }
    if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) != kSkippedDestinations.end()) {
      if (!groups_.empty()) groups_.back().skipped = true;
      return;
    }
    if (consumeFallback()) return;
    if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row" || word == "nestrow")
      appendText("\n");
    else if (word == "tab" || word == "cell" || word == "nestcell")
      appendText("\t");
    else if (word == "emdash")
      appendText("\u2014");
    else if (word == "endash")
      appendText("\u2013");
    else if (word == "bullet")
      appendText("\u2022");
    else if (word == "lquote")
      appendText("\u2018");
    else if (word == "rquote")
      appendText("\u2019");
    else if (word == "ldblquote")
      appendText("\u201C");
    else if (word == "rdblquote")
      appendText("\u201D");
    else if (word == "emspace" || word == "enspace" || word == "qmspace")
      appendText(" ");
  }

  // Reads two hex digits, so e9 gives 14 * 16 + 9 = 233. On a character that is no hex digit it
  // stops without consuming it, and run then reads that character as usual.
  std::optional<unsigned char> hexByte() {
    int value = 0;
    for (int i = 0; i < 2; ++i) {
      if (position_ >= rtf_.size()) return std::nullopt;
      const char c = rtf_[position_];
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return std::nullopt;
      value = value * 16 + digit;
      ++position_;
    }
    return static_cast<unsigned char>(value);
  }

  void addByte(unsigned char byte) {
    if (skipped()) return;
    flushSurrogate();
    bytes_.push_back(static_cast<char>(byte));
  }

  // Bytes in the code page are gathered first, so a character of two bytes (Shift-JIS, say) decodes whole.
  void flushBytes() {
    if (bytes_.empty()) return;
    if (!converter_) {  // ICU without its conversion data: Latin-1 is the best guess left
      for (const char byte : bytes_) Text::appendScalar(out_, static_cast<unsigned char>(byte));
      bytes_.clear();
      return;
    }
    // Room for two UTF-16 units per byte, plus a few spare.
    std::u16string units(bytes_.size() * 2 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(converter_.get());
    const int32_t length =
        ucnv_toUChars(converter_.get(), reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()),
                      bytes_.data(), static_cast<int32_t>(bytes_.size()), &status);
    // Cleared before the status is checked, so a run that fails to convert is dropped once and not
    // tried again with later bytes.
    bytes_.clear();
    if (U_FAILURE(status)) return;
    units.resize(static_cast<std::size_t>(length));
    out_ += Text::fromUTF16(units);
  }

  void appendUnit(char16_t unit) {
    flushBytes();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      flushSurrogate();
      highSurrogate_ = unit;
      return;
    }
    std::u16string units;
    if (highSurrogate_) units += *highSurrogate_;
    highSurrogate_.reset();
    units += unit;
    out_ += Text::fromUTF16(units);
  }

  // Writes out a high surrogate whose other half did not come, before later text can overtake it.
  void flushSurrogate() {
    if (!highSurrogate_) return;
    out_ += Text::fromUTF16(std::u16string(1, *highSurrogate_));
    highSurrogate_.reset();
  }

  void appendText(std::string_view text) {
    if (skipped()) return;
    flushBytes();
    flushSurrogate();
    out_ += text;
  }

  static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  std::string_view rtf_;
  std::size_t position_ = 0;
  std::vector<GroupState> groups_;
  long pendingFallback_ = 0;
  Converter converter_;
  std::string bytes_;
  std::optional<char16_t> highSurrogate_;
  std::string out_;
};

}  // namespace

std::string plainText(std::string_view rtf) {
  // Keeps the sizes passed to ICU within int32_t. The header's five characters never enter bytes_,
  // so at most 1,073,741,818 bytes are gathered, and twice that plus 4 is 2,147,483,640.
  if (rtf.size() > static_cast<std::size_t>(INT32_MAX / 2)) throw DocumentError::unreadable();
  return Reader(rtf).run();
}

}  // namespace sundrelane::RtfText
