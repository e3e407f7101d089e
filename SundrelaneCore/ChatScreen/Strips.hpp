#pragma once

// The thin strips above a chat's messages: how the chat is protected and uses the Library, the running
// voice conversation, and the wake-phrase listener. Pure functions; any thread. Never throw but
// std::bad_alloc.

#include <optional>
#include <set>
#include <string>

#include "Records/Conversation.hpp"

namespace sundrelane::Strips {

// The Library-use strip's rows; none present means no strip.
struct ModeStrip {
  bool privateRow = false;
  std::optional<std::string> tip;  // the tip for the chat's mode, while not hidden
  std::string tipKey;              // what hiding the tip adds to the hidden tips
  bool incognitoRow = false;

  bool shows() const { return privateRow || tip || incognitoRow; }
  bool operator==(const ModeStrip&) const = default;
};

// No strip without a chat; else the Private row for a sensitive chat, the tip for auto or always unless
// "wikimode-" + the mode's title is among `dismissed`, and the Incognito row for an incognito chat.
ModeStrip modeStrip(bool hasChat, bool isPrivate, bool isIncognito, WikiMode mode,
                    const std::set<std::string>& dismissed);

// The fixed sentences of the Private and Incognito rows.
std::string privateSentence();
std::string incognitoSentence();

// "Voice conversation · " followed by the status.
std::string voiceText(const std::string& status);

// The wake strip, shown while the wake phrase is on, no voice conversation runs and the notice of the
// current state (its key) was not hidden.
struct WakeStrip {
  bool shows = false;
  std::string key;     // "wake-" + muted, asleep and listening as "true"/"false", joined with "-"
  std::string symbol;  // "mic.slash" while muted, else "ear"
  std::string text;    // muted, then asleep, then listening, else starting
  std::string button;  // "Unmute" while muted, else "Mute"

  bool operator==(const WakeStrip&) const = default;
};
WakeStrip wakeStrip(bool enabled, bool voiceActive, bool muted, bool asleep, bool listening,
                    const std::set<std::string>& dismissed);

}  // namespace sundrelane::Strips
