#pragma once

// The rules and sentences of the chat header: where the answering model runs, the form of the model
// field, the rating words of a model, and the items of a chat's lock menu. Pure functions; any thread.
// Never throw but std::bad_alloc.

#include <string>
#include <vector>

#include "Models/ProviderKind.hpp"

namespace sundrelane::HeaderTexts {

// What the where-it-runs button and its popover say for `kind`: the local server runs here, every other
// kind is the cloud.
struct WhereItRuns {
  bool runsHere = false;
  std::string label;    // "On this computer" or "Cloud"
  std::string symbol;   // "desktopcomputer" or "cloud"
  std::string help;     // the button's tooltip
  std::string heading;  // the popover's first heading
  std::string text;     // the popover's first text

  bool operator==(const WhereItRuns&) const = default;
};
// `forwardedElsewhere`: the local server sends the chosen model's requests to a host elsewhere, which
// makes it a cloud model.
WhereItRuns whereItRuns(ProviderKind kind, bool forwardedElsewhere = false);

// A local model's entry in the model menu: its display name, marked " (runs elsewhere)" when the local
// server forwards it to a host elsewhere.
std::string localModelTitle(const std::string& displayName, bool forwardedElsewhere);

// How the model of `kind` is chosen: typed for a cloud kind, from a menu of the installed local models, or
// a status line with "Retry" while the local server lists none.
enum class ModelField { text, menu, status };
ModelField modelField(ProviderKind kind, bool hasLocalModels);

// The status line of the local server without models: "No models installed" while it answers, else
// "Ollama not running".
std::string localStatus(bool running);

// The word of a star rating: "High" from 4, "Good" from 3, else "Basic".
std::string ratingWord(double stars);

// The tooltip of the local model menu: display name, ". ", the note, " Click to choose another model.".
std::string modelMenuHelp(const std::string& displayName, const std::string& note);

// One item of a chat's lock menu.
struct LockItem {
  enum class Action { lockNow, removeLock, lock, reveal };
  Action action = Action::reveal;
  std::string text;
  std::string symbol;
  bool enabled = true;
  bool dividerBefore = false;

  bool operator==(const LockItem&) const = default;
};
// The items for a chat that is `locked` (has a stored lock), is `incognito` and `hasMessages`: "Lock now"
// and "Remove the lock…" for a locked chat, else "Lock this chat with a password…" (enabled only for a
// chat that is not incognito and has messages); then, after a divider, "Show hidden chats…".
std::vector<LockItem> lockItems(bool locked, bool incognito, bool hasMessages);

// The lock button's tooltip.
std::string lockHelp(bool locked);

}  // namespace sundrelane::HeaderTexts
