/*
 * Converts a LockRecord to and from its stored JSON object: the integers are written directly, the
 * byte fields go through Json::putBytes, and reading demands each key that writing produces.
 */
#include "Records/LockRecord.hpp"

#include "Platform/Json.hpp"

namespace sundrelane {

void to_json(nlohmann::json& j, const LockRecord& record) {
  j = nlohmann::json{{"version", record.version},
                     {"iterations", record.iterations},
                     {"recoveryIterations", record.recoveryIterations}};
  Json::putBytes(j, "salt", record.salt);
  Json::putBytes(j, "wrappedByPassword", record.wrappedByPassword);
  Json::putBytes(j, "recoverySalt", record.recoverySalt);
  Json::putBytes(j, "wrappedByRecovery", record.wrappedByRecovery);
}

void from_json(const nlohmann::json& j, LockRecord& record) {
  // The initialisers follow the declaration order of LockRecord's fields, so a swap of two would
  // compile and mix up salts or wrapped keys. A throw leaves `record` unchanged, because the
  // assignment comes last.
  record = LockRecord{Json::require<std::int64_t>(j, "version"),
                      Json::require<std::int64_t>(j, "iterations"),
                      Json::requireBytes(j, "salt"),
                      Json::requireBytes(j, "wrappedByPassword"),
                      Json::require<std::int64_t>(j, "recoveryIterations"),
                      Json::requireBytes(j, "recoverySalt"),
                      Json::requireBytes(j, "wrappedByRecovery")};
}

}  // namespace sundrelane
