/*
 * Builds ledger entries from the findings of a review and converts them to and from their stored
 * JSON. `make` reduces the findings to two tallies, so an entry carries no finding itself. Actions
 * are stored as text, and `rawValue` is the one place that spells it, used for writing and for
 * reading back.
 */
#include "Guard/LedgerEntry.hpp"

#include <chrono>

#include "Platform/Json.hpp"

namespace sundrelane {
namespace {

// A dictionary of counts under `key`.
std::map<std::string, std::int64_t> counts(const nlohmann::json& j, std::string_view key) {
  const auto object = Json::require<nlohmann::json>(j, key);
  if (!object.is_object()) throw JsonError(JsonError::Case::wrongType, std::string(key));
  std::map<std::string, std::int64_t> out;
  for (const auto& [name, count] : object.items()) {
    try {
      out.emplace(name, Json::decode<std::int64_t>(count));
    } catch (const JsonError& error) {
      // The inner name is added first and the outer key second, so the error's location is built
      // from the inside out.
      throw error.under(name).under(key);
    }
  }
  return out;
}

}  // namespace

LedgerEntry LedgerEntry::make(Date time, std::vector<std::string> recipients, Action action,
                              const std::vector<PIIFinding>& findings) {
  // Rounds towards the earlier second, also before the epoch: 12.9 s becomes 12 and -0.5 s becomes
  // -1.
  LedgerEntry entry{Uuid::random(), std::chrono::floor<std::chrono::seconds>(time), std::move(recipients), action, {}, {}};
  for (const PIIFinding& finding : findings) {
    // `operator[]` starts a missing key at zero. Each finding adds one to both maps, so either
    // map's counts sum to `findings.size()`.
    ++entry.countsByKind[std::string(rawValue(finding.kind))];
    ++entry.countsByCheck[std::string(rawValue(check(finding.kind)))];
  }
  return entry;
}

std::string_view rawValue(LedgerEntry::Action action) noexcept {
  switch (action) {
    case LedgerEntry::Action::sentHidden: return "sentHidden";
    case LedgerEntry::Action::sentAsWritten: return "sentAsWritten";
    case LedgerEntry::Action::cancelled: return "cancelled";
  }
  // Reached only by a value outside the enumerators; the function is noexcept and must still
  // return a text.
  return "cancelled";
}

std::optional<LedgerEntry::Action> ledgerActionFromRawValue(std::string_view text) noexcept {
  // A new action must be added to this list too, or its stored text would be read as unknown and
  // rejected.
  for (const auto action : {LedgerEntry::Action::sentHidden, LedgerEntry::Action::sentAsWritten, LedgerEntry::Action::cancelled})
    if (rawValue(action) == text) return action;
  return std::nullopt;
}

void to_json(nlohmann::json& j, const LedgerEntry& entry) {
  j = nlohmann::json{{"id", entry.id},
                     {"time", entry.time},
                     {"recipients", entry.recipients},
                     {"action", rawValue(entry.action)},
                     {"countsByKind", entry.countsByKind},
                     {"countsByCheck", entry.countsByCheck}};
}

void from_json(const nlohmann::json& j, LedgerEntry& entry) {
  const std::optional<LedgerEntry::Action> action = ledgerActionFromRawValue(Json::require<std::string>(j, "action"));
  if (!action) throw JsonError(JsonError::Case::badValue, "action");
  // The whole entry is built before it is assigned, so a missing or malformed field throws and
  // leaves `entry` as it was.
  entry = LedgerEntry{Json::require<Uuid>(j, "id"),
                      Json::require<Date>(j, "time"),
                      Json::require<std::vector<std::string>>(j, "recipients"),
                      *action,
                      counts(j, "countsByKind"),
                      counts(j, "countsByCheck")};
}

namespace Recipients {

std::vector<std::string> names(std::string_view providerID, std::string_view displayName) {
  if (providerID == "openrouter") return {std::string(displayName), "the AI company whose model you chose"};
  return {std::string(displayName)};
}

}  // namespace Recipients

}  // namespace sundrelane
