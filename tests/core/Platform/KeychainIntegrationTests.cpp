// The Secret Service keychain against a real gnome-keyring-daemon. scripts/with-keyring runs the tests in
// a private D-Bus session with a throw-away, unlocked keyring; the test refuses to run anywhere else,
// because it locks the default collection.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Base64.hpp"
#include "Platform/Keychain.hpp"
#include "Records/KeychainStore.hpp"
#include "support/ErrorOf.hpp"

namespace keychain_integration_tests {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTestService = "app.quillmarrow.mac.integration-test";
constexpr std::string_view kOtherService = "app.quillmarrow.mac.integration-other";

// Why the test cannot run here, or nothing when it can.
std::optional<std::string> whyNotHere() {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr || *bus == '\0')
    return "no Secret Service is reachable: DBUS_SESSION_BUS_ADDRESS is unset (run under scripts/with-keyring)";
  // scripts/with-keyring gives the session a home folder of its own under the temporary folder; anywhere
  // else the session's keyring is the user's own, which this test must not lock.
  const char* home = std::getenv("HOME");
  const fs::path temporary = fs::weakly_canonical(fs::temp_directory_path());
  if (home == nullptr || fs::weakly_canonical(home).string().rfind(temporary.string() + "/", 0) != 0)
    return "the session's keyring is not a throw-away one (run under scripts/with-keyring)";
  return std::nullopt;
}

// Items of (service, account) the Secret Service holds, counted through its own search (not ours).
int itemCount(std::string_view service, std::string_view account) {
  const std::string command =
      "gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
      "--method org.freedesktop.Secret.Service.SearchItems \"{'service': '" + std::string(service) +
      "', 'account': '" + std::string(account) + "'}\"";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string reply;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) reply += buffer;
  if (::pclose(pipe) != 0) return -1;
  int count = 0;
  for (std::size_t at = reply.find("/org/freedesktop/secrets/collection/"); at != std::string::npos;
       at = reply.find("/org/freedesktop/secrets/collection/", at + 1))
    ++count;
  return count;
}

// Locks the default collection through the Secret Service's own Lock call. No prompt is needed to lock,
// and nothing in the session can unlock it again without one.
bool lockDefaultCollection() {
  const int status = std::system(
      "gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
      "--method org.freedesktop.Secret.Service.Lock \"['/org/freedesktop/secrets/aliases/default']\" >/dev/null");
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<KeychainError> keychainErrorOf(const std::function<void()>& action) {
  return orvik::test::errorOf<KeychainError>(action);
}

}  // namespace

// One test, because its last part locks the collection that every other step needs.
TEST(KeychainIntegration, StoresReplacesReadsAndDeletesAndALockedCollectionIsAnError) {
  if (const std::optional<std::string> reason = whyNotHere()) GTEST_SKIP() << *reason;

  const std::shared_ptr<Keychain> keychain = makeSecretServiceKeychain();
  const KeychainStore store(std::string(kTestService), keychain);
  const KeychainStore other(std::string(kOtherService), keychain);
  std::optional<std::string> nothing;
  try {
    nothing = store.get("api-key-test");
  } catch (const KeychainError& error) {
    if (error.kind() == KeychainError::Case::unavailable) GTEST_SKIP() << "no Secret Service is reachable: " << error.what();
    throw;
  }

  // Set, replace, read: one item, holding the second value.
  EXPECT_EQ(nothing, std::nullopt);
  EXPECT_FALSE(store.exists("api-key-test"));
  store.set("first value", "api-key-test");
  EXPECT_EQ(store.get("api-key-test"), "first value");
  store.set("second value ✓", "api-key-test");
  EXPECT_EQ(store.get("api-key-test"), "second value ✓");
  EXPECT_TRUE(store.exists("api-key-test"));
  EXPECT_EQ(itemCount(kTestService, "api-key-test"), 1);

  // Another service's item of the same account is a different item.
  other.set("other value", "api-key-test");
  EXPECT_EQ(store.get("api-key-test"), "second value ✓");
  EXPECT_EQ(other.get("api-key-test"), "other value");

  // Delete, and delete again.
  store.remove("api-key-test");
  EXPECT_EQ(store.get("api-key-test"), std::nullopt);
  EXPECT_FALSE(store.exists("api-key-test"));
  EXPECT_EQ(itemCount(kTestService, "api-key-test"), 0);
  EXPECT_NO_THROW(store.remove("api-key-test"));
  EXPECT_EQ(other.get("api-key-test"), "other value");

  // The master key: made once, then found.
  const Crypto::SecureBytes key = store.loadOrCreateMasterKey(KeychainStore::masterKeyAccount);
  EXPECT_EQ(key.size(), 32u);
  EXPECT_TRUE(store.loadOrCreateMasterKey(KeychainStore::masterKeyAccount).bytes() == key.bytes());
  EXPECT_EQ(store.get(KeychainStore::masterKeyAccount)->size(), 44u);
  EXPECT_EQ(itemCount(kTestService, KeychainStore::masterKeyAccount), 1);

  // A locked collection is an error for every operation, never "no item", and nothing is replaced.
  ASSERT_TRUE(lockDefaultCollection());
  const KeychainError locked(KeychainError::Case::locked);
  EXPECT_EQ(keychainErrorOf([&] { store.get(KeychainStore::masterKeyAccount); }), locked);
  EXPECT_EQ(keychainErrorOf([&] { store.get("never-set"); }), locked);
  EXPECT_EQ(keychainErrorOf([&] { store.loadOrCreateMasterKey(KeychainStore::masterKeyAccount); }), locked);
  EXPECT_EQ(keychainErrorOf([&] { store.loadOrCreateMasterKey("never-set"); }), locked);
  EXPECT_EQ(keychainErrorOf([&] { store.set("replacement", KeychainStore::masterKeyAccount); }), locked);
  EXPECT_EQ(keychainErrorOf([&] { store.remove(KeychainStore::masterKeyAccount); }), locked);
  EXPECT_TRUE(store.exists(KeychainStore::masterKeyAccount)) << "an item is seen without unlocking it";
  EXPECT_EQ(itemCount(kTestService, KeychainStore::masterKeyAccount), 1);
  EXPECT_EQ(itemCount(kTestService, "never-set"), 0);
}

}  // namespace keychain_integration_tests
