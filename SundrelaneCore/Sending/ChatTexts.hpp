#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Models/ChatMessage.hpp"

// The texts a chat message and its title go through before and after the model, apart from the app.
namespace sundrelane::ChatTexts {

// The goal of an agent request: the text, trimmed, when it is "/agent" or "@agent" (in any case) alone or
// followed by one space; the goal is what follows the prefix, trimmed again, in its case as typed (maybe
// empty). Nothing for any other text, also when a line break follows the prefix.
std::optional<std::string> agentGoal(std::string_view text);

// A chat's first title: the first 48 characters of its first message.
std::string provisionalTitle(std::string_view firstMessage);

// The request for a chat's title after its first exchange: `first` and `second` are the chat's first two
// messages, each cut to 600 characters and put between the `marker`'s untrusted-text tags.
ChatRequest titleRequest(std::string model, std::string_view first, std::string_view second,
                         std::string_view marker);

// The title in a model's answer: its first line that is not empty, without white space, quotation marks,
// "#", "*" and "." at either end, cut to 60 characters. Nothing when no such line or nothing is left.
std::optional<std::string> titleFromReply(std::string_view reply);

// The title a chat is renamed to: `typed` without white space and line breaks at either end, cut to 80
// characters. Nothing when nothing is left.
std::optional<std::string> renamedTitle(std::string_view typed);

}  // namespace sundrelane::ChatTexts
