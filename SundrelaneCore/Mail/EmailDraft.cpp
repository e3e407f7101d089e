#include "Mail/EmailDraft.hpp"

#include <string_view>

#include "Library/LinkCleaner.hpp"
#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

// What a mailto header value may carry as it is, less "+", which some mail programs read as a space.
constexpr std::string_view kValueKept = "-._~!$'()*,;:@";
// What an address may carry as it is: "+" (sub-addresses) and "," (between addresses) too, but not ";".
constexpr std::string_view kAddressKept = "-._~!$'()*+,:@";
// Inside a quoted local part "@" and "," are the address's own text, not its delimiters.
constexpr std::string_view kQuotedKept = "-._~!$'()*+:";

// Every line break (LF, CR or CR LF) as `replacement`.
std::string replacingLineBreaks(std::string_view text, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += replacement;
    } else if (text[i] == '\n') {
      out += replacement;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string encodedRecipient(std::string_view to) {
  std::string out;
  out.reserve(to.size());
  bool quoted = false;
  bool escaped = false;  // the character after a backslash inside quotes
  std::size_t offset = 0;
  while (offset < to.size()) {
    const std::size_t start = offset;
    const char32_t scalar = Text::nextScalar(to, offset);
    out += Text::percentEncodeASCII(to.substr(start, offset - start), quoted ? kQuotedKept : kAddressKept);
    if (escaped)
      escaped = false;
    else if (quoted && scalar == U'\\')
      escaped = true;
    else if (scalar == U'"')
      quoted = !quoted;
  }
  return out;
}

}  // namespace

std::optional<std::string> EmailDraft::mailtoURL(const std::optional<std::string>& to) const {
  if (!Text::isValidUTF8(subject) || !Text::isValidUTF8(body)) return std::nullopt;
  if (to && !Text::isValidUTF8(*to)) return std::nullopt;
  return "mailto:" + (to ? encodedRecipient(*to) : std::string()) +
         "?subject=" + Text::percentEncodeASCII(replacingLineBreaks(subject, " "), kValueKept) +
         "&body=" + Text::percentEncodeASCII(replacingLineBreaks(body, "\r\n"), kValueKept);
}

std::string EmailDraft::copiedText() const { return LinkCleaner::cleanLinks(subject + "\n\n" + body); }

}  // namespace sundrelane
