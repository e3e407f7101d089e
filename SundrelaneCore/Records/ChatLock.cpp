/*
 * Locks a chat by sealing one random chat key twice: under a key derived from the password and
 * under one derived from a recovery code. create draws the key, the code and two salts and fills a
 * LockRecord; each unlock takes one side of that record, derives with the salt and count stored
 * there and tries to open the wrapping. changePassword needs the chat key itself, so create or an
 * unlock comes first. Locking and unlocking must prepare a secret the same way, through derive
 * and, for codes, normalizeRecovery.
 */
#include "Records/ChatLock.hpp"

#include <limits>
#include <utility>

#include "Platform/Text.hpp"
#include "Records/SecretBox.hpp"

namespace sundrelane::ChatLock {
namespace {

// The associated data of both wrappings of every chat key, and of nothing else.
constexpr std::string_view kWrappingLabel = "chat-key";
// Leaves out the easily confused I, L, O, 0 and 1. The 31 characters left give nearly 119 bits
// over 24 draws.
constexpr std::string_view kAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kRecoveryLength = 24;
constexpr std::size_t kRecoveryGroup = 4;

// Wipes a text when it goes out of scope, thrown or not.
struct WipeOnExit {
  // A reference, so the guard has to be declared after its string: locals die in reverse order,
  // and the wipe must run while the string still lives.
  std::string& text;
  ~WipeOnExit() { Crypto::wipe(text); }
};

Bytes wrap(const Crypto::SecureBytes& chatKey, std::string_view secret, const Bytes& salt, std::uint32_t iterations) {
  const SecretBox box(derive(secret, salt, iterations));
  return box.seal(chatKey.bytes(), kWrappingLabel);
}

// How a secret becomes key material: composed (NFC), or byte for byte as typed.
enum class Form { composed, asTyped };

// The chat key from one side of the record, or nothing when it does not open.
std::optional<Crypto::SecureBytes> unwrap(const Bytes& wrapped, std::string_view secret, const Bytes& salt,
                                          std::int64_t iterations, Form form = Form::composed) {
  // Counts the program never writes (0, negative, above PBKDF2's 32 bits) cannot derive a key.
  if (iterations < 1 || iterations > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  // Just SecretBoxError turns into an empty result; an exception of another type leaves unwrap and
  // isn't mistaken for a wrong secret.
  try {
    const auto count = static_cast<std::uint32_t>(iterations);
    const SecretBox box(form == Form::composed
                            ? derive(secret, salt, count)
                            : Crypto::SecureBytes(Crypto::pbkdf2SHA256(secret, salt, count, Crypto::kKeySize)));
    Crypto::SecureBytes key(box.open(wrapped, kWrappingLabel));
    // A wrapping can open and still hold the wrong number of bytes; such a key must not reach the
    // caller.
    if (key.size() != Crypto::kKeySize) return std::nullopt;
    return key;
  } catch (const SecretBoxError&) {
    return std::nullopt;
  }
}

void requireKnownVersion(const LockRecord& record) {
  if (record.version > LockRecord::currentVersion) throw ChatLockError::newerFormat(record.version);
}

}  // namespace

std::optional<std::string> passwordProblem(std::string_view password) {
  if (Text::characterCount(password) >= minimumPasswordLength) return std::nullopt;
  return "Use at least " + std::to_string(minimumPasswordLength) +
         " characters. A longer sentence is stronger than a short, tricky word.";
}

Created create(std::string_view password, std::uint32_t iterations, std::uint32_t recoveryIterations) {
  if (std::optional<std::string> problem = passwordProblem(password)) throw ChatLockError::weakPassword(*problem);

  Created created{LockRecord{}, SecretBox::generateKey(), newRecoveryPhrase()};
  LockRecord& record = created.record;
  record.version = LockRecord::currentVersion;
  record.iterations = iterations;
  record.salt = Crypto::randomBytes(kSaltSize);
  record.recoveryIterations = recoveryIterations;
  record.recoverySalt = Crypto::randomBytes(kSaltSize);

  record.wrappedByPassword = wrap(created.chatKey, password, record.salt, iterations);
  // The key comes from the code without its dashes, 24 characters instead of 29, because unlock
  // normalises what is typed the same way.
  std::string normalized = normalizeRecovery(created.recoveryPhrase);
  const WipeOnExit wipeNormalized{normalized};
  record.wrappedByRecovery = wrap(created.chatKey, normalized, record.recoverySalt, recoveryIterations);
  return created;
}

Crypto::SecureBytes unlock(const LockRecord& record, Password password) {
  requireKnownVersion(record);
  std::optional<Crypto::SecureBytes> key =
      unwrap(record.wrappedByPassword, password.text, record.salt, record.iterations);
  if (!key) {
    // A lock written by a program that derived from the text as typed: one more try, only when the typed
    // text is not already in composed form (else it is the same key again).
    std::string composed = Text::nfc(password.text);
    const WipeOnExit wipeComposed{composed};
    // For "é" typed as e plus a combining accent the two differ and a second slow derivation runs;
    // plain ASCII equals its composed form, so a wrong password there costs one.
    if (composed != password.text)
      key = unwrap(record.wrappedByPassword, password.text, record.salt, record.iterations, Form::asTyped);
  }
  if (!key) throw ChatLockError::wrongPassword();
  return std::move(*key);
}

Crypto::SecureBytes unlock(const LockRecord& record, RecoveryPhrase recoveryPhrase) {
  requireKnownVersion(record);
  std::string normalized = normalizeRecovery(recoveryPhrase.text);
  const WipeOnExit wipeNormalized{normalized};
  std::optional<Crypto::SecureBytes> key =
      unwrap(record.wrappedByRecovery, normalized, record.recoverySalt, record.recoveryIterations);
  if (!key) throw ChatLockError::wrongRecoveryPhrase();
  return std::move(*key);
}

LockRecord changePassword(const LockRecord& record, const Crypto::SecureBytes& chatKey, std::string_view newPassword,
                          std::uint32_t iterations) {
  if (std::optional<std::string> problem = passwordProblem(newPassword)) throw ChatLockError::weakPassword(*problem);
  // The copy carries over the version and the recovery side. The chat key stays the same, so data
  // sealed with it needs no new sealing.
  LockRecord changed = record;
  changed.salt = Crypto::randomBytes(kSaltSize);
  changed.iterations = iterations;
  changed.wrappedByPassword = wrap(chatKey, newPassword, changed.salt, iterations);
  return changed;
}

std::string newRecoveryPhrase() {
  std::string phrase;
  // Room for 30 bytes where 29 come, so the text never moves while growing and leaves no unwiped
  // piece behind.
  phrase.reserve(kRecoveryLength + kRecoveryLength / kRecoveryGroup);
  for (std::size_t i = 0; i < kRecoveryLength; ++i) {
    if (i > 0 && i % kRecoveryGroup == 0) phrase += '-';
    phrase += kAlphabet[Crypto::randomUniform(static_cast<std::uint32_t>(kAlphabet.size()))];
  }
  return phrase;
}

std::string normalizeRecovery(std::string_view typed) {
  std::string upper = Text::uppercased(typed);
  const WipeOnExit wipeUpper{upper};
  std::string kept;
  kept.reserve(upper.size());
  for (std::string_view character : Text::characters(upper)) {
    // The first scalar decides for the whole character, so a letter keeps its combining marks. "
    // abcd-ef23" becomes "ABCDEF23"; a typed 0 stays 0 and isn't turned into O.
    const char32_t first = Text::firstScalar(character);
    if (Text::isLetter(first) || Text::isNumber(first)) kept.append(character);
  }
  return kept;
}

// Changing the composition step or the key size here would shut out records already stored.
Crypto::SecureBytes derive(std::string_view text, const Bytes& salt, std::uint32_t iterations) {
  std::string composed = Text::nfc(text);
  const WipeOnExit wipeComposed{composed};
  return Crypto::SecureBytes(Crypto::pbkdf2SHA256(composed, salt, iterations, Crypto::kKeySize));
}

}  // namespace sundrelane::ChatLock
