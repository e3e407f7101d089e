#include "Mail/MailtoLink.hpp"

#include "Platform/Text.hpp"

namespace sundrelane {

namespace {

// Every line break (LF, CR or CR LF) as CR LF.
std::string withCRLF(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> mailtoURL(const EmailDraft& draft, const std::optional<std::string>& to) {
  if (!Text::isValidUTF8(draft.subject) || !Text::isValidUTF8(draft.body)) return std::nullopt;
  if (to && !Text::isValidUTF8(*to)) return std::nullopt;
  // The query's characters without the five that would end or change a field.
  constexpr std::string_view kQuery = "!$'()*,-./:;@_~";
  constexpr std::string_view kPath = "!$&'()*+,-./:;=@_~";
  return "mailto:" + (to ? Text::percentEncode(*to, kPath) : std::string()) +
         "?subject=" + Text::percentEncode(withCRLF(draft.subject), kQuery) +
         "&body=" + Text::percentEncode(withCRLF(draft.body), kQuery);
}

}  // namespace sundrelane
