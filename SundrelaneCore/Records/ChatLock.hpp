#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Bytes.hpp"
#include "Platform/Crypto.hpp"
#include "Records/ChatLockError.hpp"
#include "Records/LockRecord.hpp"

// Password locks of single chats. Every locked chat has a random 256-bit chat key of its own, reachable
// two ways: from the password and from a recovery code shown to the user once. Each way derives a key
// with PBKDF2-HMAC-SHA256 (slow on purpose: run these off the main thread) that wraps the chat key with a
// SecretBox under a fixed label.
//
// Pure functions of their arguments and the system's secure random source; any thread, concurrently.
// Keys are returned as Crypto::SecureBytes and every intermediate copy of a password, code or key is
// wiped before returning. No error sentence holds a secret.
namespace sundrelane::ChatLock {

// The counts callers pass when locking; nothing here supplies them by default.
inline constexpr std::uint32_t passwordIterations = 600000;
inline constexpr std::uint32_t recoveryIterations = 200000;
// Shortest accepted password, in characters (grapheme clusters).
inline constexpr std::size_t minimumPasswordLength = 8;

// What the user typed, to tell the two ways of unlocking apart.
struct Password {
  std::string_view text;
};
struct RecoveryPhrase {
  std::string_view text;
};

// A new lock: the record to store, the chat's key (keep it in memory only) and the recovery code in its
// grouped form, to be shown once. The code is wiped when this value is destroyed.
struct Created {
  LockRecord record;
  Crypto::SecureBytes chatKey;
  std::string recoveryPhrase;

  ~Created() { Crypto::wipe(recoveryPhrase); }
};

// Nothing when `password` has at least 8 characters as typed (no trimming, no normalisation); otherwise
// "Use at least 8 characters. A longer sentence is stronger than a short, tricky word."
std::optional<std::string> passwordProblem(std::string_view password);

// Locks a new chat: a fresh chat key, recovery code and salts, the chat key wrapped under the password
// (with `iterations`) and under the normalised recovery code (with `recoveryIterations`).
// Throws ChatLockError(weakPassword) before anything else when passwordProblem has a sentence;
// Crypto::CryptoError (malformedInput for a count of 0, randomSourceFailed).
Created create(std::string_view password, std::uint32_t iterations, std::uint32_t recoveryIterations);

// The chat key, derived from the password as typed (NFC applied, no trimming) with the record's salt and
// count. When that does not open the record and the typed text is not in composed form, the text exactly
// as typed is tried once more, so a lock made by a program that derived from the raw text still opens. Throws ChatLockError: newerFormat(version) for a record version above 1, before any derivation;
// wrongPassword for a wrong password or an altered, cut or impossible record.
Crypto::SecureBytes unlock(const LockRecord& record, Password password);

// The chat key from the recovery code as typed (normalised first). Throws ChatLockError: newerFormat,
// wrongRecoveryPhrase as above.
Crypto::SecureBytes unlock(const LockRecord& record, RecoveryPhrase recoveryPhrase);

// `record` with a new password side (new salt, `iterations`, the given chat key wrapped under the new
// password); the recovery side is kept, so the old code still opens the chat. The chat key is taken on
// trust. Throws ChatLockError(weakPassword); Crypto::CryptoError.
LockRecord changePassword(const LockRecord& record, const Crypto::SecureBytes& chatKey, std::string_view newPassword,
                          std::uint32_t iterations);

// A fresh recovery code: 24 characters drawn uniformly (no modulo bias) from
// "ABCDEFGHJKMNPQRSTUVWXYZ23456789", in 6 groups of 4 joined by "-". Throws
// Crypto::CryptoError(randomSourceFailed).
std::string newRecoveryPhrase();

// The form a recovery key is derived from: the typed code upper-cased (full Unicode, locale-independent),
// keeping only letters and numbers (Unicode's sense), so dashes, spaces and line breaks do not matter.
std::string normalizeRecovery(std::string_view typed);

// 32 bytes of PBKDF2-HMAC-SHA256 over the UTF-8 of `text` in canonical composition (NFC), so combining
// and precomposed accents give the same key. Throws Crypto::CryptoError(malformedInput) for 0 iterations.
Crypto::SecureBytes derive(std::string_view text, const Bytes& salt, std::uint32_t iterations);

}  // namespace sundrelane::ChatLock
