#pragma once

// The words of the settings window: its tab titles, the assistant pane's parts, the models, API keys and
// privacy panes, the hide-list editor and the shortcut recorder, and the sentences among them that depend
// on what the pane shows. Pure functions; any thread. Never throw but std::bad_alloc.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Words.hpp"
#include "Settings/VoiceSettings.hpp"

namespace sundrelane::SettingsTexts {

// The window's fixed words, by the keys its QML reads.
std::span<const Word> words();

// The mail pane's first model choice, which leaves the choice to the Library's local model.
inline constexpr std::string_view libraryModelChoice = "Same as the Library\u2019s local model";

// Why the friends pane did not keep an @ name with nothing in it, and which it keeps (`kept`).
std::string handleRefused(std::string_view kept);

// The voice pane's test phrase.
inline constexpr std::string_view testPhrase = "Hello, I\u2019m Orvik. This is how I sound. Is this speed comfortable for you?";

// A voice worth installing as its row names it: its name and, in parentheses, its package; and the line
// under it: its region and kind joined by " · ".
std::string suggestionName(const VoiceSettings::Suggestion& suggestion);
std::string suggestionDetail(const VoiceSettings::Suggestion& suggestion);

// The API key field's placeholder: an invitation to replace the key once one is saved, to paste one
// otherwise.
std::string keyPlaceholder(bool saved);

// The API key field's accessible name: the provider's title and " API key".
std::string keyFieldName(std::string_view providerTitle);

// The local model server's status line: running with its number of models, or not running.
std::string serverStatus(bool running, std::size_t modelCount);

// What the installed models section says when it lists none: download one below while the server runs,
// open it first otherwise.
std::string noInstalledModels(bool running);

// A rating's accessible name: `value` (0 to 5 in halves) with one decimal only when it has a half, and
// " out of 5 stars" ("4 out of 5 stars", "3.5 out of 5 stars").
std::string starsName(double value);

// What an installed model suits: "Suits: " and the catalogue's text.
std::string suitsLine(std::string_view suits);

// The accessible name of the field that holds the user's name for model `model`.
std::string modelLabelFieldName(std::string_view model);

// The shortcut recorder's button: the prompt while it records, else the shortcut shown (`display`), or
// "Not set" without one.
std::string recorderButton(bool recording, std::string_view display);

}  // namespace sundrelane::SettingsTexts
