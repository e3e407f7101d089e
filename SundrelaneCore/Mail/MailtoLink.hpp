#pragma once

#include <optional>
#include <string>

#include "Mail/EmailDrafter.hpp"

namespace sundrelane {

// The mailto link that hands `draft` to the user's mail application as a new, unsent message:
// "mailto:", the recipient (none when not given), "?subject=", the subject and "&body=", the body, each
// percent-encoded so that only the query's own characters other than "&", "=", "+", "#" and "?" stay as
// they are. Line breaks are sent as CR LF ("%0D%0A"), as mailto links require. Nothing when a text is not
// valid UTF-8.
std::optional<std::string> mailtoURL(const EmailDraft& draft, const std::optional<std::string>& to = std::nullopt);

}  // namespace sundrelane
