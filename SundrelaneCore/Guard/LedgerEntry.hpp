#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Guard/PIIFinding.hpp"
#include "Platform/Dates.hpp"
#include "Platform/Uuid.hpp"

namespace sundrelane {

// One answer to the privacy review: who would have received the message, what the user chose, and how
// many details of each kind and from each check were found. Never the message or the details themselves.
// Identified by `id`; compared field by field.
struct LedgerEntry {
  // The user's answer. Stored by its raw text.
  enum class Action {
    sentHidden,     // "sentHidden": sent with the details replaced by tags
    sentAsWritten,  // "sentAsWritten": sent unchanged after a second confirmation
    cancelled,      // "cancelled": not sent
  };

  Uuid id;
  Date time;
  std::vector<std::string> recipients;
  Action action = Action::cancelled;
  // Findings per kind, keyed by the kind's raw text; kinds with none have no key.
  std::map<std::string, std::int64_t> countsByKind;
  // Findings per check, keyed by the check's raw text; checks with none have no key.
  std::map<std::string, std::int64_t> countsByCheck;

  bool operator==(const LedgerEntry&) const = default;

  // A new entry with a fresh id, `time` to the whole second (as it is stored), and the counts of
  // `findings`. Throws Crypto::CryptoError when the system's random source fails.
  static LedgerEntry make(Date time, std::vector<std::string> recipients, Action action,
                          const std::vector<PIIFinding>& findings);
};

std::string_view rawValue(LedgerEntry::Action action) noexcept;
std::optional<LedgerEntry::Action> ledgerActionFromRawValue(std::string_view text) noexcept;

// Stored form: {"id", "time", "recipients", "action", "countsByKind", "countsByCheck"}, all required.
// Reading throws JsonError (an unknown action is badValue).
void to_json(nlohmann::json& j, const LedgerEntry& entry);
void from_json(const nlohmann::json& j, LedgerEntry& entry);

// Who receives a cloud send.
namespace Recipients {

// `displayName` alone, except for the provider "openrouter", which passes the message on: then
// `displayName` and "the AI company whose model you chose".
std::vector<std::string> names(std::string_view providerID, std::string_view displayName);

}  // namespace Recipients

}  // namespace sundrelane
