#pragma once

#include <optional>
#include <string>

namespace sundrelane {

// A drafted e-mail, handed to the user's mail program; never stored.
struct EmailDraft {
  std::string subject;  // may be empty
  std::string body;     // plain text, paragraphs separated by line breaks

  // The mailto link that hands the draft to the user's mail program as a new, unsent message:
  // "mailto:" + recipient + "?subject=" + subject + "&body=" + body. The recipient is empty when `to` is
  // absent. Everything outside what a mailto link may carry as it is becomes "%XX" per UTF-8 byte, letters
  // outside ASCII included:
  // - subject and body keep only the ASCII letters and digits and - . _ ~ ! $ ' ( ) * , ; : @ ("&", "=",
  //   "+", "#", "?", "/", space and line breaks are encoded);
  // - the body's line breaks (LF, CR or CR LF) are sent as CR LF, "%0D%0A";
  // - a subject is one line: each of its line breaks is sent as one space, so no text can reach the
  //   message's other header fields;
  // - the recipient also keeps "+" and ",", and an "@" outside double quotes; "&", "=", ";", "/", "?", "#",
  //   "%", brackets, quotes and backslashes are encoded, and so are "@" and "," inside a quoted local part
  //   ("not@me"@example.org becomes %22not%40me%22@example.org).
  // Nothing when the subject, the body or the recipient is not valid UTF-8.
  std::optional<std::string> mailtoURL(const std::optional<std::string>& to = std::nullopt) const;

  // The draft as copied to the clipboard: the subject, an empty line and the body, every web link without
  // its tracking parameters.
  std::string copiedText() const;

  bool operator==(const EmailDraft&) const = default;
};

}  // namespace sundrelane
