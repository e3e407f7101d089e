#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/ChatMessage.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Attachment.hpp"

namespace sundrelane {

// The privacy mark of a chat, stored by its raw value.
enum class Sensitivity {
  normal,     // "normal": may go to a cloud model, subject to the privacy gate
  sensitive,  // "sensitive": shown as Private; goes only to a local model
};

std::string_view rawValue(Sensitivity sensitivity) noexcept;
std::optional<Sensitivity> sensitivityFromRawValue(std::string_view text) noexcept;

// How a chat uses the Library, stored by its raw value.
enum class WikiMode { off, automatic, always };  // raw values "off", "auto", "always"

// Every mode in menu order.
inline constexpr std::array<WikiMode, 3> allWikiModes{WikiMode::off, WikiMode::automatic, WikiMode::always};

std::string_view rawValue(WikiMode mode) noexcept;                        // "off", "auto", "always"
std::optional<WikiMode> wikiModeFromRawValue(std::string_view text) noexcept;
std::string_view title(WikiMode mode) noexcept;                           // "Off", "Auto", "Always"
std::string_view explanation(WikiMode mode) noexcept;                     // the menu's sentence

// One chat as it is kept: identity, title, times, privacy mark, messages, Library use and attachments.
// A plain value; two conversations are equal when every field is, an absent optional equalling only an
// absent one.
struct Conversation {
  // The version of the stored form that this program writes.
  static constexpr std::int64_t currentFormatVersion = 1;

  Uuid id;                      // also names the chat's file and binds its sealing
  std::string title;            // "New conversation" until it is given another
  Date createdAt{};
  Date updatedAt{};             // set by the transcript store on every save
  Sensitivity sensitivity = Sensitivity::normal;
  std::vector<ChatMessage> messages;
  std::optional<bool> useWiki;  // the older on/off switch, read only when `wikiMode` is absent
  std::optional<WikiMode> wikiMode;
  std::optional<Uuid> workspaceID;  // a Library section; read and written back unchanged
  std::optional<bool> isIncognito;  // true: never written to disk
  std::optional<std::vector<Attachment>> attachments;
  std::optional<std::int64_t> formatVersion;  // 1 whenever the transcript store writes the chat

  // A new, empty chat titled "New conversation", with a fresh identifier and the current time as both of
  // its dates, marked `sensitive` when `privateByDefault`. `isIncognito` is true for an incognito chat
  // and absent (not false) otherwise; the other optional fields are absent. Throws
  // Crypto::CryptoError(randomSourceFailed) only when the system's random source fails.
  static Conversation started(bool privateByDefault, bool incognito);

  // A record from its parts: `updatedAt` is `createdAt`; `wikiMode`, `isIncognito`, `attachments` and
  // `formatVersion` are absent.
  static Conversation make(Uuid id, std::string title, Date createdAt, Sensitivity sensitivity,
                           std::vector<ChatMessage> messages, std::optional<bool> useWiki,
                           std::optional<Uuid> workspaceID);

  // `formatVersion`, or 0 when it is absent.
  std::int64_t effectiveFormatVersion() const noexcept { return formatVersion.value_or(0); }

  bool operator==(const Conversation&) const = default;
};

// Stored form: the six required keys "id", "title", "createdAt", "updatedAt", "sensitivity", "messages"
// always; "useWiki", "wikiMode", "workspaceID", "isIncognito", "attachments", "formatVersion" only when
// present. Dates are written with whole seconds. Reading requires the six keys; a present optional key of
// the wrong kind, an unknown sensitivity, mode or role, a bad date or identifier fails the whole record
// with JsonError; unknown keys are ignored and no default is filled in.
void to_json(nlohmann::json& j, const Conversation& conversation);
void from_json(const nlohmann::json& j, Conversation& conversation);

}  // namespace sundrelane
