/*
 * Checks how a chat key is locked by a password and by a recovery code, and how the record holding
 * both wrappings is stored as JSON. Creating a lock yields the record, the chat key and the
 * recovery code; unlocking derives a key from what was typed, using the salt and count in the
 * record, and must give back the same chat key. Many tests share one cheap lock and copy its
 * record before altering it. Other tests cover text forms, spaces, damaged or newer records,
 * password changes and the exact error sentences.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <regex>
#include <set>

#include "Platform/Json.hpp"
#include "Records/ChatLock.hpp"
#include "Records/SecretBox.hpp"
#include "support/ErrorOf.hpp"

namespace chat_lock_tests {

using namespace sundrelane;

// Key derivation is slow by design: the tests that only need a lock at all use a low iteration count
// (callers choose the counts; the record carries them), and one test runs the real counts.
namespace {

// Used for both the password and the recovery count. Unlocking reads the counts from the record,
// so a lock made with this value opens without being told about it.
constexpr std::uint32_t kFast = 1000;
constexpr std::string_view kPassword = "correct horse";

// Keys are compared without printing them on a failure.
bool sameKey(const Crypto::SecureBytes& a, const Crypto::SecureBytes& b) { return a.bytes() == b.bytes(); }

// Turns a thrown ChatLockError into a value, so a test can compare the whole error, with its kind
// and version, in one expectation.
std::optional<ChatLockError> lockErrorOf(const std::function<void()>& action) {
  return orvik::test::errorOf<ChatLockError>(action);
}

// Created on the first call and shared by the tests after that, so the slow derivation runs once.
// The record, key and recovery code belong together; a test that alters the record must work on a
// copy.
const ChatLock::Created& fastLock() {
  static const ChatLock::Created created = ChatLock::create(kPassword, kFast, kFast);
  return created;
}

// std::remove only moves the kept characters forward and returns the new end; erase then cuts off
// the rest. A code of 29 characters becomes 24.
std::string withoutDashes(std::string code) {
  code.erase(std::remove(code.begin(), code.end(), '-'), code.end());
  return code;
}

std::string lowercase(std::string text) {
  // std::tolower is undefined for negative values other than EOF, and char may be signed, hence
  // the cast to unsigned char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

TEST(ChatLock, JudgesPasswordLengthInCharactersAsTyped) {
  const std::string sentence = "Use at least 8 characters. A longer sentence is stronger than a short, tricky word.";
  // The minimum is 8 characters as a person sees them, not bytes or code points. Seven emoji with
  // skin tones are 14 code points and 56 bytes, yet they are refused. An accented letter counts
  // once whether it is one code point or two, and a trailing space counts as a character.
  const struct {
    const char* name;
    std::string password;
    bool accepted;
  } cases[] = {
      {"8 letters", "abcdefgh", true},
      {"7 letters", "abcdefg", false},
      {"empty", "", false},
      {"8 emoji", "😀😀😀😀😀😀😀😀", true},
      {"7 emoji with skin tones", "👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽👍🏽", false},
      {"8 precomposed accented letters", "éééééééé", true},
      {"8 letters with combining accents", "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", true},
      {"7 letters and a trailing space", "abcdefg ", true},
  };
  for (const auto& c : cases) {
    // An empty result means the password is acceptable; otherwise the result is the sentence to
    // show.
    const std::optional<std::string> problem = ChatLock::passwordProblem(c.password);
    if (c.accepted)
      EXPECT_EQ(problem, std::nullopt) << c.name;
    else
      EXPECT_EQ(problem, sentence) << c.name;
  }
}

TEST(ChatLock, RefusesAWeakPasswordBeforeMakingAnyKey) {
  const auto error = lockErrorOf([] { ChatLock::create("short", ChatLock::passwordIterations, ChatLock::recoveryIterations); });
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->kind(), ChatLockError::Case::weakPassword);
  EXPECT_STREQ(error->what(), "Use at least 8 characters. A longer sentence is stronger than a short, tricky word.");
  // Changing a password applies the same minimum. "1234567" has seven characters, and the error
  // must equal the one from create.
  EXPECT_EQ(lockErrorOf([] { ChatLock::changePassword(fastLock().record, fastLock().chatKey, "1234567", kFast); }),
            *error);
}

TEST(ChatLock, LocksWithTheRealCountsAndOpensWithEitherWay) {
  EXPECT_EQ(ChatLock::passwordIterations, 600000u);
  EXPECT_EQ(ChatLock::recoveryIterations, 200000u);
  // The only lock here made with the full counts, so this test is much slower than the others.
  const ChatLock::Created created =
      ChatLock::create(kPassword, ChatLock::passwordIterations, ChatLock::recoveryIterations);
  const LockRecord& record = created.record;
  EXPECT_EQ(record.version, 1);
  EXPECT_EQ(record.iterations, 600000);
  EXPECT_EQ(record.recoveryIterations, 200000);
  EXPECT_EQ(record.salt.size(), 16u);
  EXPECT_EQ(record.recoverySalt.size(), 16u);
  EXPECT_NE(record.salt, record.recoverySalt);
  // Each wrapping holds the 32-byte chat key and 28 bytes more that sealing adds.
  EXPECT_EQ(record.wrappedByPassword.size(), 60u);
  EXPECT_EQ(record.wrappedByRecovery.size(), 60u);
  EXPECT_EQ(created.chatKey.size(), 32u);

  // The wrapper type chooses which half of the record is used: its salt, its count and its
  // wrapping. Both halves must lead to the same chat key.
  EXPECT_TRUE(sameKey(ChatLock::unlock(record, ChatLock::Password{kPassword}), created.chatKey));
  EXPECT_TRUE(sameKey(ChatLock::unlock(record, ChatLock::RecoveryPhrase{created.recoveryPhrase}), created.chatKey));
}

TEST(ChatLock, APasswordOpensWhateverFormItsAccentsWereTypedIn) {
  // An é can be one code point or an e followed by a combining accent. The two look alike but
  // differ in bytes, so deriving from raw bytes alone would shut out someone whose keyboard
  // produces the other form. Both directions are tried.
  const ChatLock::Created precomposed = ChatLock::create("café crème", kFast, kFast);
  EXPECT_TRUE(sameKey(ChatLock::unlock(precomposed.record, ChatLock::Password{"cafe\u0301 cre\u0300me"}),
                      precomposed.chatKey));
  const ChatLock::Created combining = ChatLock::create("cafe\u0301 cre\u0300me", kFast, kFast);
  EXPECT_TRUE(sameKey(ChatLock::unlock(combining.record, ChatLock::Password{"café crème"}), combining.chatKey));
}

// A lock whose password key was derived from the decomposed text byte for byte, as a program that does not
// compose first would make it: typed the same way it still opens, and a wrong password stays wrong.
TEST(ChatLock, ALockDerivedFromTheTextAsTypedStillOpensWithThatText) {
  const std::string decomposed = "cafe\u0301 cre\u0300me";
  ChatLock::Created created = ChatLock::create(decomposed, kFast, kFast);
  // Uses the record's own salt and the count it was created with. With any other salt or count,
  // unlock would derive a different key and the wrapping would not open.
  const SecretBox raw(Crypto::SecureBytes(Crypto::pbkdf2SHA256(decomposed, created.record.salt, kFast, Crypto::kKeySize)));
  // Only the password wrapping is replaced. Salt, count and chat key stay, so the expected result
  // is still created.chatKey.
  created.record.wrappedByPassword = raw.seal(created.chatKey.bytes(), "chat-key");

  EXPECT_TRUE(sameKey(ChatLock::unlock(created.record, ChatLock::Password{decomposed}), created.chatKey));
  // The added "s" makes the password wrong in either form, so accepting a second form must not let
  // this one through.
  EXPECT_EQ(lockErrorOf([&] { ChatLock::unlock(created.record, ChatLock::Password{"cafe\u0301 cre\u0300mes"}); }),
            ChatLockError::wrongPassword());
}

TEST(ChatLock, SpacesAroundAPasswordArePartOfIt) {
  // Passwords are taken exactly as typed, unlike recovery codes, where spaces are dropped.
  // Trimming either end would make one of the wrong forms below open the chat.
  const ChatLock::Created created = ChatLock::create("  spaced out  ", kFast, kFast);
  for (std::string_view typed : {"spaced out", "  spaced out", "spaced out  "})
    EXPECT_EQ(lockErrorOf([&] { ChatLock::unlock(created.record, ChatLock::Password{typed}); }),
              ChatLockError::wrongPassword());
  EXPECT_TRUE(sameKey(ChatLock::unlock(created.record, ChatLock::Password{"  spaced out  "}), created.chatKey));
}

TEST(ChatLock, TheRecoveryCodeOpensHoweverItIsTyped) {
  const ChatLock::Created& created = fastLock();
  const std::string code = created.recoveryPhrase;
  const std::string bare = withoutDashes(code);
  // The last form cuts the 24 bare characters into runs of 4, 10 and 10, separated by a line break
  // and by a space, tab and dash. The breaks don't follow the groups of four, so the separators
  // must be ignored wherever they stand.
  const std::string typedForms[] = {
      code,
      lowercase(code),
      std::regex_replace(code, std::regex("-"), " "),
      bare,
      "  " + bare.substr(0, 4) + "\n" + bare.substr(4, 10) + " \t- " + bare.substr(14) + "\n",
  };
  for (std::size_t i = 0; i < std::size(typedForms); ++i)
    EXPECT_TRUE(sameKey(ChatLock::unlock(created.record, ChatLock::RecoveryPhrase{typedForms[i]}), created.chatKey))
        << "form " << i;

  std::string changed = code;
  // Swaps the first character for another one from the alphabet. The code keeps its valid shape
  // and fails only because it is the wrong code.
  changed[0] = changed[0] == 'A' ? 'B' : 'A';
  EXPECT_EQ(lockErrorOf([&] { ChatLock::unlock(created.record, ChatLock::RecoveryPhrase{changed}); }),
            ChatLockError::wrongRecoveryPhrase());
  // A correct recovery code given as a password must fail, and the error names the way that was
  // tried.
  EXPECT_EQ(lockErrorOf([&] { ChatLock::unlock(created.record, ChatLock::Password{code}); }),
            ChatLockError::wrongPassword());
}

TEST(ChatLock, RecoveryCodesAreSixGroupsOfFourFromTheAlphabetWithEveryCharacterDrawn) {
  // The alphabet leaves out I, L, O, 0 and 1, which are easily confused. That leaves 23 letters
  // and 8 digits, 31 characters in all.
  const std::regex shape("[A-HJKMNP-Z2-9]{4}(-[A-HJKMNP-Z2-9]{4}){5}");
  // std::set keeps its characters sorted, with digits before letters, so the joined result can be
  // compared with one fixed string below.
  std::set<char> seen;
  std::set<std::string> codes;
  for (int i = 0; i < 300; ++i) {
    const std::string code = ChatLock::newRecoveryPhrase();
    // Six groups of four make 24 characters, and the five dashes between them bring it to 29.
    EXPECT_EQ(code.size(), 29u);
    EXPECT_TRUE(std::regex_match(code, shape)) << "code " << i << " has the wrong shape";
    for (char c : code)
      if (c != '-') seen.insert(c);
    codes.insert(code);
  }
  EXPECT_EQ(codes.size(), 300u);
  // 7,200 uniform draws over 31 characters miss one with a chance far below 1e-90.
  EXPECT_EQ(std::string(seen.begin(), seen.end()), "23456789ABCDEFGHJKMNPQRSTUVWXYZ");
}

TEST(ChatLock, NormalisesATypedCodeToUpperCaseLettersAndNumbers) {
  // Spaces, line breaks and punctuation are dropped, and upper-casing covers more than ASCII: "é"
  // becomes "É", and "ß" becomes "SS", so the result can have more letters than the input.
  const struct {
    std::string typed, expected;
  } cases[] = {
      {"abcd-efgh", "ABCDEFGH"},
      {" ab cd\r\n\tef ", "ABCDEF"},
      {"a.b,c;d!e?f_g/h", "ABCDEFGH"},
      {"straße", "STRASSE"},
      {"é1", "É1"},
      {"0O1l", "0O1L"},  // kept: characters outside the alphabet simply make the code wrong
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ChatLock::normalizeRecovery(c.typed), c.expected) << c.typed;
}

TEST(ChatLock, RefusesANewerRecordWhateverThePassword) {
  // A copy, because fastLock() is shared with other tests.
  LockRecord record = fastLock().record;
  record.version = 2;
  // The password and the code are both correct here, so the refusal can only come from the
  // version. It must be reported as a newer format, not as a wrong password.
  for (const auto& unlock : std::vector<std::function<void()>>{
           [&] { ChatLock::unlock(record, ChatLock::Password{kPassword}); },
           [&] { ChatLock::unlock(record, ChatLock::RecoveryPhrase{fastLock().recoveryPhrase}); }}) {
    const auto error = lockErrorOf(unlock);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, ChatLockError::newerFormat(2));
    EXPECT_EQ(error->version(), 2);
    EXPECT_STREQ(error->what(), "This chat was locked by a newer version of Orvik.");
  }
  // Starts from the intact record again. Version 0 still opens, so only versions above the
  // supported one are refused.
  record = fastLock().record;
  record.version = 0;
  EXPECT_TRUE(sameKey(ChatLock::unlock(record, ChatLock::Password{kPassword}), fastLock().chatKey));
}

TEST(ChatLock, AnAlteredRecordOpensNeitherWay) {
  const LockRecord original = fastLock().record;
  // passwordSide says which half was altered, and only that way of opening is tried. Damage is
  // reported as a wrong password or code, since a failed opening can't tell the two apart. Counts
  // that can't be used must end in the same error: 1 << 32 would turn into 0 if it were cut to 32
  // bits. Cutting the wrapping to 27 bytes leaves less than the 28 that sealing adds.
  const struct {
    const char* name;
    std::function<void(LockRecord&)> alter;
    bool passwordSide;
  } cases[] = {
      {"a changed byte of the password wrapping", [](LockRecord& r) { r.wrappedByPassword[30] ^= 1; }, true},
      {"a cut password wrapping", [](LockRecord& r) { r.wrappedByPassword.resize(27); }, true},
      {"another password salt", [](LockRecord& r) { r.salt[0] ^= 1; }, true},
      {"another password count", [](LockRecord& r) { r.iterations += 1; }, true},
      {"no password count", [](LockRecord& r) { r.iterations = 0; }, true},
      {"a negative password count", [](LockRecord& r) { r.iterations = -5; }, true},
      {"a password count beyond 32 bits", [](LockRecord& r) { r.iterations = std::int64_t{1} << 32; }, true},
      {"a changed byte of the recovery wrapping", [](LockRecord& r) { r.wrappedByRecovery[59] ^= 1; }, false},
      {"another recovery salt", [](LockRecord& r) { r.recoverySalt[15] ^= 1; }, false},
      {"no recovery count", [](LockRecord& r) { r.recoveryIterations = 0; }, false},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so one alteration can't carry over into the next.
    LockRecord record = original;
    c.alter(record);
    if (c.passwordSide)
      EXPECT_EQ(lockErrorOf([&] { ChatLock::unlock(record, ChatLock::Password{kPassword}); }),
                ChatLockError::wrongPassword())
          << c.name;
    else
      EXPECT_EQ(lockErrorOf([&] { ChatLock::unlock(record, ChatLock::RecoveryPhrase{fastLock().recoveryPhrase}); }),
                ChatLockError::wrongRecoveryPhrase())
          << c.name;
  }
}

TEST(ChatLock, EachLockHasItsOwnKeySaltsAndCode) {
  // The same password and counts are used twice, so any difference between the two locks must come
  // from random values.
  const ChatLock::Created first = ChatLock::create(kPassword, kFast, kFast);
  const ChatLock::Created second = ChatLock::create(kPassword, kFast, kFast);
  EXPECT_FALSE(first.record == second.record);
  EXPECT_NE(first.record.salt, second.record.salt);
  EXPECT_NE(first.recoveryPhrase, second.recoveryPhrase);
  EXPECT_FALSE(sameKey(first.chatKey, second.chatKey));
  EXPECT_TRUE(sameKey(ChatLock::unlock(first.record, ChatLock::Password{kPassword}), first.chatKey));
  EXPECT_TRUE(sameKey(ChatLock::unlock(second.record, ChatLock::Password{kPassword}), second.chatKey));
}

TEST(ChatLock, AChangedPasswordOpensWhileTheOldRecoveryCodeStillDoes) {
  const ChatLock::Created& created = fastLock();
  // The chat key is passed in and wrapped again under the new password, so it stays the same. The
  // call returns a new record and leaves the old one unchanged.
  const LockRecord changed = ChatLock::changePassword(created.record, created.chatKey, "a new passphrase", 2000);
  // 2000 differs from the 1000 used at creation, which shows that the new count is stored and then
  // used when the chat is unlocked below.
  EXPECT_EQ(changed.iterations, 2000);
  EXPECT_NE(changed.salt, created.record.salt);
  EXPECT_EQ(changed.version, created.record.version);
  // The recovery half is carried over unchanged. If its salt, count or wrapping were renewed, the
  // code the user already wrote down would stop working.
  EXPECT_EQ(changed.recoveryIterations, created.record.recoveryIterations);
  EXPECT_EQ(changed.recoverySalt, created.record.recoverySalt);
  EXPECT_EQ(changed.wrappedByRecovery, created.record.wrappedByRecovery);

  EXPECT_TRUE(sameKey(ChatLock::unlock(changed, ChatLock::Password{"a new passphrase"}), created.chatKey));
  EXPECT_TRUE(sameKey(ChatLock::unlock(changed, ChatLock::RecoveryPhrase{created.recoveryPhrase}), created.chatKey));
  EXPECT_EQ(lockErrorOf([&] { ChatLock::unlock(changed, ChatLock::Password{kPassword}); }),
            ChatLockError::wrongPassword());
}

TEST(ChatLock, DerivesPBKDF2OverTheComposedText) {
  // RFC 7914, section 11: PBKDF2-HMAC-SHA256 ("passwd", "salt", 1), first 32 bytes.
  const Bytes expected{0x55, 0xac, 0x04, 0x6e, 0x56, 0xe3, 0x08, 0x9f, 0xec, 0x16, 0x91, 0xc2, 0x25, 0x44, 0xb6, 0x05,
                       0xf9, 0x41, 0x85, 0x21, 0x6d, 0xde, 0x04, 0x65, 0xe6, 0x8b, 0x9d, 0x57, 0xc2, 0x0d, 0xac, 0xbc};
  // The password is plain ASCII, which composing leaves alone, so the published result applies
  // directly.
  EXPECT_TRUE(ChatLock::derive("passwd", bytesOf("salt"), 1).bytes() == expected);
  // An A followed by a combining ring composes to the single code point U+00C5, so both must give
  // the same key.
  EXPECT_TRUE(sameKey(ChatLock::derive("A\u030A", bytesOf("salt"), 2), ChatLock::derive("\u00C5", bytesOf("salt"), 2)));
  // The salts differ only in their last letter, which is enough to give another key.
  EXPECT_FALSE(sameKey(ChatLock::derive("a", bytesOf("salt"), 2), ChatLock::derive("a", bytesOf("salu"), 2)));
}

TEST(ChatLock, ErrorsSayTheirSentencesWithPlainApostrophes) {
  EXPECT_STREQ(ChatLockError::wrongPassword().what(), "That password didn't open the chat.");
  EXPECT_STREQ(ChatLockError::wrongRecoveryPhrase().what(),
               "That recovery code didn't open the chat. Check it for typing mistakes.");
  EXPECT_STREQ(ChatLockError::damaged().what(), "The lock on this chat is damaged and can't be read.");
  EXPECT_EQ(ChatLockError::damaged().kind(), ChatLockError::Case::damaged);
  // Equality looks at the version as well as the kind, so a comparison with newerFormat(2) also
  // checks the number.
  EXPECT_FALSE(ChatLockError::newerFormat(2) == ChatLockError::newerFormat(3));
}

TEST(LockRecord, WritesSevenKeysWithBase64BytesAndReadsBackEqual) {
  const LockRecord& record = fastLock().record;
  const nlohmann::json written = record;
  EXPECT_EQ(written.size(), 7u);
  // Base64 turns every 3 bytes, or part of 3, into 4 characters: a 16-byte salt gives 6 blocks, or
  // 24 characters, and a 60-byte wrapping gives 20 blocks, or 80.
  for (const char* key : {"salt", "recoverySalt"}) EXPECT_EQ(written.at(key).get<std::string>().size(), 24u) << key;
  for (const char* key : {"wrappedByPassword", "wrappedByRecovery"})
    EXPECT_EQ(written.at(key).get<std::string>().size(), 80u) << key;
  EXPECT_EQ(written.at("version"), 1);
  EXPECT_EQ(written.at("iterations"), kFast);
  EXPECT_EQ(Json::decode<LockRecord>(written), record);

  nlohmann::json extra = written;
  // Unknown keys are ignored on reading, so an extra field doesn't make a record unreadable.
  extra["note"] = "ignored";
  EXPECT_EQ(Json::decode<LockRecord>(extra), record);
  // Every key is removed in turn and then given the wrong type. An array fits neither the numbers
  // nor the Base64 strings, so one bad value serves for all seven keys.
  for (const auto& [key, value] : written.items()) {
    nlohmann::json missing = written;
    missing.erase(key);
    EXPECT_THROW(Json::decode<LockRecord>(missing), JsonError) << key;
    nlohmann::json wrongType = written;
    wrongType[key] = nlohmann::json::array();
    EXPECT_THROW(Json::decode<LockRecord>(wrongType), JsonError) << key;
  }
}

}  // namespace chat_lock_tests
