/*
 * Checks how KeychainStore reads, writes and removes text items and how it makes a master key,
 * using a keychain held in memory. The fixture shares that keychain with the store, so a test can
 * plant raw bytes, make single operations fail and count the writes. Tests that walk through a
 * table of failures or bad values build a new keychain for each row. The master key tests keep one
 * rule: a key is made only when the lookup finds no item, while a failed lookup or an unusable
 * value throws and changes nothing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Platform/Base64.hpp"
#include "Records/InMemoryKeychain.hpp"
#include "Records/KeychainStore.hpp"
#include "support/ErrorOf.hpp"

namespace keychain_store_tests {

using namespace sundrelane;

namespace {

constexpr std::string_view kService = KeychainStore::applicationService;
constexpr std::string_view kMasterAccount = KeychainStore::masterKeyAccount;

using Operation = InMemoryKeychain::Operation;

class KeychainStoreTest : public ::testing::Test {
 protected:
  // Declared before `store`, because members are initialized in that order and the store is built
  // from this pointer.
  std::shared_ptr<InMemoryKeychain> keychain = std::make_shared<InMemoryKeychain>();
  KeychainStore store{std::string(kService), keychain};
};

// The result is compared with KeychainError's own equality, which looks at case and status but not
// at the detail text.
std::optional<KeychainError> keychainErrorOf(const std::function<void()>& action) {
  return orvik::test::errorOf<KeychainError>(action);
}

}  // namespace

TEST_F(KeychainStoreTest, AnAccountNeverSetHasNoValueAndDoesNotExist) {
  EXPECT_EQ(store.get("api-key-openai"), std::nullopt);
  EXPECT_FALSE(store.exists("api-key-openai"));
}

TEST_F(KeychainStoreTest, SettingTwiceKeepsOneItemWithTheSecondValue) {
  // The value comes first and the account second. Both are strings, so swapped arguments would
  // still compile.
  store.set("first", "api-key-anthropic");
  store.set("second", "api-key-anthropic");
  EXPECT_EQ(store.get("api-key-anthropic"), "second");
  EXPECT_TRUE(store.exists("api-key-anthropic"));
  // The second set() replaced the item instead of adding another.
  EXPECT_EQ(keychain->itemCount(), 1u);
}

TEST_F(KeychainStoreTest, DeletingRemovesTheItemAndAMissingItemIsNoError) {
  store.set("value", "api-key-openai");
  store.remove("api-key-openai");
  EXPECT_EQ(store.get("api-key-openai"), std::nullopt);
  // The item is already gone here, so this call covers removing an account that has none.
  EXPECT_NO_THROW(store.remove("api-key-openai"));
}

TEST_F(KeychainStoreTest, ItemsOfAnotherServiceAreNeitherReadNorChanged) {
  // Same keychain and same account name: only the service tells the two items apart.
  KeychainStore other("another.service", keychain);
  other.set("theirs", "api-key-openai");
  EXPECT_EQ(store.get("api-key-openai"), std::nullopt);
  store.set("ours", "api-key-openai");
  store.remove("api-key-openai");
  EXPECT_EQ(other.get("api-key-openai"), "theirs");
}

TEST_F(KeychainStoreTest, AValueThatIsNotUTF8ReadsAsNoValue) {
  // plant() puts raw bytes in place without going through set(), which takes text. The byte 0xff
  // never occurs in UTF-8.
  keychain->plant(kService, "api-key-openai", Bytes{0xff, 0xfe, 0x41});
  EXPECT_EQ(store.get("api-key-openai"), std::nullopt);
}

TEST_F(KeychainStoreTest, NamesTheAccountsOfTheApplication) {
  EXPECT_EQ(kService, "app.quillmarrow.mac");
  EXPECT_EQ(kMasterAccount, "transcript-master-key");
  EXPECT_EQ(KeychainStore::apiKeyAccount("openrouter"), "api-key-openrouter");
}

TEST_F(KeychainStoreTest, KeychainErrorsReachTheCallerAndNeverReadAsNoItem) {
  // The numbers 2 and 17 take part in the comparison, so a store that lost the status on the way
  // would fail the test.
  const KeychainError failures[] = {KeychainError(KeychainError::Case::unavailable, 2),
                                    KeychainError(KeychainError::Case::locked),
                                    KeychainError(KeychainError::Case::unexpectedStatus, 17, "refused")};
  for (const KeychainError& failure : failures) {
    SCOPED_TRACE(failure.what());
    auto failing = std::make_shared<InMemoryKeychain>();
    KeychainStore failingStore(std::string(kService), failing);
    // All four operations fail alike, so each call below meets the failure whichever operation it
    // uses.
    failing->setFailure(Operation::lookup, failure);
    failing->setFailure(Operation::store, failure);
    failing->setFailure(Operation::remove, failure);
    failing->setFailure(Operation::contains, failure);
    EXPECT_EQ(keychainErrorOf([&] { failingStore.get("a"); }), failure);
    EXPECT_EQ(keychainErrorOf([&] { failingStore.set("v", "a"); }), failure);
    EXPECT_EQ(keychainErrorOf([&] { failingStore.remove("a"); }), failure);
    // exists() gives false here where the other calls throw, so false alone does not prove that
    // the account has no item.
    EXPECT_FALSE(failingStore.exists("a"));
  }
}

TEST_F(KeychainStoreTest, MakesAndStoresAMasterKeyOnlyWhenThereIsNoItem) {
  const Crypto::SecureBytes key = store.loadOrCreateMasterKey(kMasterAccount);
  EXPECT_EQ(key.size(), 32u);
  const std::optional<std::string> stored = store.get(kMasterAccount);
  ASSERT_TRUE(stored.has_value());
  // 32 bytes make ten full groups of three (40 characters) plus two bytes, which become three
  // characters and one '=': 44 in all.
  EXPECT_EQ(stored->size(), 44u);
  EXPECT_EQ(stored->back(), '=');
  // The caller gets the same key that was stored, in its decoded form.
  EXPECT_EQ(Base64::decode(*stored), key.bytes());
  EXPECT_EQ(keychain->storeCount(), 1u);

  // The second start finds the key and writes nothing.
  EXPECT_EQ(store.loadOrCreateMasterKey(kMasterAccount).bytes(), key.bytes());
  EXPECT_EQ(keychain->storeCount(), 1u);
}

TEST_F(KeychainStoreTest, NeverReplacesAStoredMasterKeyItCannotUse) {
  const Bytes key16(16, 0x42);
  const Bytes key32(32, 0x42);
  // Each row breaks one rule. 33 bytes encode to 44 characters, just like a right key, so the text
  // length alone cannot decide. Empty text is an existing item, not a missing one. The unpadded
  // row only lacks its final '='. get() reads bytes that are not UTF-8 as no value, so taking that
  // answer for "no item" would overwrite a stored key.
  const struct {
    const char* name;
    Bytes stored;
  } cases[] = {
      {"16 bytes", bytesOf(Base64::encode(key16))},
      {"33 bytes", bytesOf(Base64::encode(Bytes(33, 1)))},
      {"empty text", {}},
      {"a line break inside", bytesOf(Base64::encode(key32).insert(20, "\n"))},
      {"a line break after", bytesOf(Base64::encode(key32) + "\n")},
      {"no Base64", bytesOf("not base64 at all!")},
      {"unpadded", bytesOf(Base64::encode(key32).substr(0, 43))},
      {"not UTF-8", Bytes{0xff, 0xfe, 0xfd}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto planted = std::make_shared<InMemoryKeychain>();
    planted->plant(kService, kMasterAccount, c.stored);
    // The store can be const because what loadOrCreateMasterKey() changes lives in the shared
    // keychain.
    const KeychainStore plantedStore(std::string(kService), planted);
    EXPECT_EQ(keychainErrorOf([&] { plantedStore.loadOrCreateMasterKey(kMasterAccount); }),
              KeychainError(KeychainError::Case::invalidMasterKey));
    EXPECT_EQ(planted->storeCount(), 0u);
    // The planted bytes have to be the same afterwards: whatever was sealed with the old key may
    // still depend on them.
    EXPECT_EQ(planted->lookup(kService, kMasterAccount)->bytes(), c.stored);
  }
}

TEST_F(KeychainStoreTest, AKeychainThatCannotBeAskedGivesNoMasterKeyAndMakesNone) {
  const KeychainError failures[] = {KeychainError(KeychainError::Case::unavailable, 2),
                                    KeychainError(KeychainError::Case::locked),
                                    KeychainError(KeychainError::Case::unexpectedStatus, 9)};
  for (const KeychainError& failure : failures) {
    SCOPED_TRACE(failure.what());
    auto failing = std::make_shared<InMemoryKeychain>();
    // Only the lookup fails and a write would succeed, so a store count of 0 shows that no write
    // was tried.
    failing->setFailure(Operation::lookup, failure);
    const KeychainStore failingStore(std::string(kService), failing);
    EXPECT_EQ(keychainErrorOf([&] { failingStore.loadOrCreateMasterKey(kMasterAccount); }), failure);
    EXPECT_EQ(failing->storeCount(), 0u);
    EXPECT_EQ(failing->itemCount(), 0u);
  }
}

TEST_F(KeychainStoreTest, AMasterKeyThatCannotBeStoredIsNotReturned) {
  const KeychainError failure(KeychainError::Case::locked);
  // The lookup works and finds nothing, so the store reaches the point of writing a new key. Were
  // that key returned although the write failed, data sealed with it could not be opened after a
  // restart.
  keychain->setFailure(Operation::store, failure);
  EXPECT_EQ(keychainErrorOf([&] { store.loadOrCreateMasterKey(kMasterAccount); }), failure);
  EXPECT_EQ(keychain->itemCount(), 0u);

  // Once the keychain works again, a key is made as on a first start.
  keychain->setFailure(Operation::store, std::nullopt);
  EXPECT_EQ(store.loadOrCreateMasterKey(kMasterAccount).size(), 32u);
  // The failed attempt is not counted, so this is the first write.
  EXPECT_EQ(keychain->storeCount(), 1u);
}

TEST(KeychainError, DescribesItselfWithoutAClosingPeriodAndComparesByCaseAndStatus) {
  const KeychainError cases[] = {KeychainError(KeychainError::Case::unavailable),
                                 KeychainError(KeychainError::Case::locked),
                                 KeychainError(KeychainError::Case::unexpectedStatus, 5, "Some D-Bus failure"),
                                 KeychainError(KeychainError::Case::invalidMasterKey)};
  for (const KeychainError& error : cases) {
    const std::string text = error.what();
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), '.') << text;
  }
  EXPECT_EQ(std::string(cases[1].what()), "the keyring is locked");
  EXPECT_NE(std::string(cases[2].what()).find("Some D-Bus failure"), std::string::npos);
  // Same case and same status with different detail texts: still equal.
  EXPECT_EQ(KeychainError(KeychainError::Case::unexpectedStatus, 5, "a"),
            KeychainError(KeychainError::Case::unexpectedStatus, 5, "b"));
  // Here only the status differs, 5 against 6, and that is enough to make the errors unequal.
  EXPECT_FALSE(KeychainError(KeychainError::Case::unexpectedStatus, 5) ==
               KeychainError(KeychainError::Case::unexpectedStatus, 6));
}

}  // namespace keychain_store_tests
