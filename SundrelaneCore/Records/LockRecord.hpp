#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

#include "Platform/Bytes.hpp"

namespace sundrelane {

// The stored password lock of one chat: how to derive the two keys that unwrap the chat's own key, and
// the two wrapped copies of that key. Nothing in it is secret without the password or the recovery code.
struct LockRecord {
  static constexpr std::int64_t currentVersion = 1;

  std::int64_t version = currentVersion;
  std::int64_t iterations = 0;  // PBKDF2 iterations for the password
  Bytes salt;                   // 16 random bytes
  Bytes wrappedByPassword;      // the chat key sealed under the password key: 60 bytes
  std::int64_t recoveryIterations = 0;  // PBKDF2 iterations for the recovery code
  Bytes recoverySalt;                   // 16 random bytes
  Bytes wrappedByRecovery;              // the chat key sealed under the recovery key: 60 bytes

  bool operator==(const LockRecord&) const = default;
};

// Stored form: exactly the seven keys "version", "iterations", "salt", "wrappedByPassword",
// "recoveryIterations", "recoverySalt", "wrappedByRecovery"; integers as numbers, bytes as standard
// Base64. Reading requires all seven and ignores others; throws JsonError.
void to_json(nlohmann::json& j, const LockRecord& record);
void from_json(const nlohmann::json& j, LockRecord& record);

}  // namespace sundrelane
