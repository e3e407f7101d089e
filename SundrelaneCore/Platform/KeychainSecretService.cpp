// The Keychain on the Secret Service, through libsecret's D-Bus level calls.
//
// libsecret's simple password calls are not used: on a locked collection they answer "no value" without
// an error (a lookup), or "nothing deleted" (a clear), which would read as "no item" and let a caller
// make a new master key over an existing one. Here every search tells unlocked and locked items apart,
// a locked match is unlocked through the service's prompt or reported as `locked`, and an empty search
// is only trusted while the default collection (where items are stored) is unlocked.
#define SECRET_API_SUBJECT_TO_CHANGE  // the D-Bus path calls (search with locked and unlocked lists)
#include <libsecret/secret.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Keychain.hpp"

namespace sundrelane {
namespace {

constexpr const char* kDefaultCollection = "/org/freedesktop/secrets/aliases/default";

const SecretSchema* schema() {
  static const SecretSchema value = [] {
    SecretSchema s{};
    s.name = "app.quillmarrow.mac.GenericPassword";
    s.flags = SECRET_SCHEMA_NONE;  // match the schema name too: only our own items are read or replaced
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &value;
}

struct GErrorFree {
  void operator()(GError* e) const noexcept { g_error_free(e); }
};
struct GObjectUnref {
  void operator()(gpointer o) const noexcept { g_object_unref(o); }
};
struct StrvFree {
  void operator()(gchar** v) const noexcept { g_strfreev(v); }
};
struct HashTableUnref {
  void operator()(GHashTable* t) const noexcept { g_hash_table_unref(t); }
};
struct ValueUnref {
  void operator()(SecretValue* v) const noexcept { secret_value_unref(v); }  // frees from secure memory
};
struct VariantUnref {
  void operator()(GVariant* v) const noexcept { g_variant_unref(v); }
};

using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using StrvPtr = std::unique_ptr<gchar*, StrvFree>;
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// The error of a failed call. The service's messages name paths and causes, never secrets.
KeychainError errorFrom(GError* raw) {
  ErrorPtr error(raw);
  using Case = KeychainError::Case;
  if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) return KeychainError(Case::locked, error->code);
  if (g_dbus_error_is_remote_error(error.get())) g_dbus_error_strip_remote_error(error.get());
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        return KeychainError(Case::unavailable, error->code, error->message);
      default:
        break;
    }
  }
  return KeychainError(Case::unexpectedStatus, error->code, error->message);
}

std::vector<std::string> pathsOf(gchar** paths) {
  std::vector<std::string> out;
  for (gchar** p = paths; p != nullptr && *p != nullptr; ++p) out.emplace_back(*p);
  return out;
}

struct Found {
  std::vector<std::string> unlocked;
  std::vector<std::string> locked;
};

class SecretServiceKeychain final : public Keychain {
 public:
  std::optional<Crypto::SecureBytes> lookup(std::string_view service, std::string_view account) override {
    std::lock_guard lock(mutex_);
    const ServicePtr connection = connect();
    const AttributesPtr attributes = attributesFor(service, account);
    const std::vector<std::string> items = reachableItems(connection.get(), attributes.get());
    if (items.empty()) return std::nullopt;

    GError* error = nullptr;
    const ValuePtr value(
        secret_service_get_secret_for_dbus_path_sync(connection.get(), items.front().c_str(), nullptr, &error));
    if (error != nullptr) throw errorFrom(error);
    // The service gives no secret for an item that was locked again since the search.
    if (!value) throw KeychainError(KeychainError::Case::locked);
    gsize length = 0;
    const gchar* data = secret_value_get(value.get(), &length);
    return Crypto::SecureBytes(Bytes(data, data + length));
  }

  void store(std::string_view service, std::string_view account, std::string_view value) override {
    std::lock_guard lock(mutex_);
    const ServicePtr connection = connect();
    // Creating an item in a locked collection fails; unlock it first, as a lookup would.
    if (defaultCollectionLocked(connection.get())) unlock(connection.get(), {kDefaultCollection});
    const AttributesPtr attributes = attributesFor(service, account);
    const ValuePtr secret(secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain"));
    const std::string label(account);
    GError* error = nullptr;
    // Replaces the item with the same attributes in place, so there is never a moment without one.
    secret_service_store_sync(connection.get(), schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                              label.c_str(), secret.get(), nullptr, &error);
    if (error != nullptr) throw errorFrom(error);
  }

  void remove(std::string_view service, std::string_view account) override {
    std::lock_guard lock(mutex_);
    const ServicePtr connection = connect();
    const AttributesPtr attributes = attributesFor(service, account);
    for (const std::string& path : reachableItems(connection.get(), attributes.get())) {
      GError* error = nullptr;
      secret_service_delete_item_dbus_path_sync(connection.get(), path.c_str(), nullptr, &error);
      if (error != nullptr) throw errorFrom(error);
    }
  }

  bool contains(std::string_view service, std::string_view account) noexcept override {
    try {
      std::lock_guard lock(mutex_);
      const ServicePtr connection = connect();
      const AttributesPtr attributes = attributesFor(service, account);
      const Found found = search(connection.get(), attributes.get());
      return !found.unlocked.empty() || !found.locked.empty();
    } catch (...) {
      return false;
    }
  }

 private:
  // libsecret's shared service object with an encrypted session, made on first use.
  static ServicePtr connect() {
    GError* error = nullptr;
    ServicePtr connection(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error));
    if (error != nullptr) {
      const KeychainError failure = errorFrom(error);
      throw KeychainError(KeychainError::Case::unavailable, failure.status(), failure.detail());
    }
    if (!connection) throw KeychainError(KeychainError::Case::unavailable);
    return connection;
  }

  static AttributesPtr attributesFor(std::string_view service, std::string_view account) {
    const std::string serviceText(service);
    const std::string accountText(account);
    return AttributesPtr(
        secret_attributes_build(schema(), "service", serviceText.c_str(), "account", accountText.c_str(), nullptr));
  }

  static Found search(SecretService* connection, GHashTable* attributes) {
    GError* error = nullptr;
    gchar** unlocked = nullptr;
    gchar** locked = nullptr;
    secret_service_search_for_dbus_paths_sync(connection, schema(), attributes, nullptr, &unlocked, &locked, &error);
    const StrvPtr unlockedOwner(unlocked);
    const StrvPtr lockedOwner(locked);
    if (error != nullptr) throw errorFrom(error);
    return Found{pathsOf(unlocked), pathsOf(locked)};
  }

  // Unlocks through the service's prompt. Throws `locked` when nothing was unlocked (no prompter, or the
  // prompt was dismissed).
  static void unlock(SecretService* connection, const std::vector<std::string>& paths) {
    std::vector<const gchar*> list;
    for (const std::string& path : paths) list.push_back(path.c_str());
    list.push_back(nullptr);
    // The asynchronous call in a main context of our own, run until it has nothing left to do: the
    // prompt's signal subscriptions free their data from that context after the prompt is gone, which
    // the synchronous call's private context never gets to do.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GAsyncResult* result = nullptr;
    secret_service_unlock_dbus_paths(
        connection, list.data(), nullptr,
        [](GObject*, GAsyncResult* done, gpointer out) { *static_cast<GAsyncResult**>(out) = G_ASYNC_RESULT(g_object_ref(done)); },
        &result);
    while (result == nullptr) g_main_context_iteration(context, TRUE);
    GError* error = nullptr;
    gchar** unlocked = nullptr;
    const gint count = secret_service_unlock_dbus_paths_finish(connection, result, &unlocked, &error);
    g_object_unref(result);
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    const StrvPtr unlockedOwner(unlocked);
    if (error != nullptr) throw errorFrom(error);
    if (count <= 0) throw KeychainError(KeychainError::Case::locked);
  }

  // Whether the default collection is locked, read from the service now (proxies cache properties).
  // No default collection counts as not locked: nothing of ours can be in it.
  static bool defaultCollectionLocked(SecretService* connection) {
    GDBusProxy* proxy = G_DBUS_PROXY(connection);
    GError* error = nullptr;
    const VariantPtr reply(g_dbus_connection_call_sync(
        g_dbus_proxy_get_connection(proxy), g_dbus_proxy_get_name(proxy), kDefaultCollection,
        "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error));
    if (error != nullptr) {
      const bool missing =
          (error->domain == G_DBUS_ERROR &&
           (error->code == G_DBUS_ERROR_UNKNOWN_METHOD || error->code == G_DBUS_ERROR_UNKNOWN_OBJECT)) ||
          (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT);
      if (missing) {
        g_error_free(error);
        return false;
      }
      throw errorFrom(error);
    }
    GVariant* boxed = nullptr;
    g_variant_get(reply.get(), "(v)", &boxed);
    const VariantPtr value(boxed);
    if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE_BOOLEAN))
      throw KeychainError(KeychainError::Case::unexpectedStatus, 0, "the collection's Locked property is no boolean");
    return g_variant_get_boolean(value.get()) != FALSE;
  }

  // The unlocked items of (service, account), unlocking what is locked. An empty answer means no item:
  // it is given only while the default collection is unlocked. Throws KeychainError.
  static std::vector<std::string> reachableItems(SecretService* connection, GHashTable* attributes) {
    Found found = search(connection, attributes);
    if (!found.locked.empty()) {
      unlock(connection, found.locked);
      found = search(connection, attributes);
    } else if (found.unlocked.empty() && defaultCollectionLocked(connection)) {
      unlock(connection, {kDefaultCollection});
      found = search(connection, attributes);
    }
    if (!found.locked.empty()) throw KeychainError(KeychainError::Case::locked);
    return found.unlocked;
  }

  std::mutex mutex_;
};

}  // namespace

std::shared_ptr<Keychain> makeSecretServiceKeychain() { return std::make_shared<SecretServiceKeychain>(); }

}  // namespace sundrelane
