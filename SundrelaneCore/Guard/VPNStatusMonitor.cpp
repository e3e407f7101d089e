#include "Guard/VPNStatusMonitor.hpp"

#include <gio/gio.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <NetworkManager.h>  // names and constants only; nothing of libnm is called or linked

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>

#include "Platform/Files.hpp"

namespace sundrelane {
namespace {

// NetworkManager's connection types that hide traffic.
constexpr std::string_view kVpnType = NM_SETTING_VPN_SETTING_NAME;
constexpr std::string_view kWireGuardType = NM_SETTING_WIREGUARD_SETTING_NAME;

// Long enough for a busy NetworkManager, short enough for a poll every few seconds.
constexpr int kCallTimeoutMilliseconds = 2000;

struct ErrorFree {
  void operator()(GError* error) const noexcept { g_error_free(error); }
};
struct ObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
struct VariantUnref {
  void operator()(GVariant* variant) const noexcept { g_variant_unref(variant); }
};
struct StringFree {
  void operator()(gchar* text) const noexcept { g_free(text); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// A private connection to the bus, closed when dropped, so a poll leaves nothing behind and never shares
// GIO's process-wide system-bus connection (which is lost for good once the bus restarts).
class Bus {
 public:
  explicit Bus(const std::optional<std::string>& address) {
    GError* error = nullptr;
    std::unique_ptr<gchar, StringFree> systemAddress;
    if (!address) {
      systemAddress.reset(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error));
      if (!systemAddress) {
        ErrorPtr dropped(error);
        return;
      }
    }
    connection_.reset(g_dbus_connection_new_for_address_sync(
        address ? address->c_str() : systemAddress.get(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    if (!connection_) ErrorPtr dropped(error);
  }

  ~Bus() {
    if (connection_) g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
  }

  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  bool connected() const noexcept { return connection_ != nullptr; }

  // The reply of one org.freedesktop.DBus.Properties call on NetworkManager, or nothing when it failed.
  VariantPtr properties(const char* path, const char* method, GVariant* parameters, const GVariantType* replyType) const {
    GError* error = nullptr;
    VariantPtr reply(g_dbus_connection_call_sync(connection_.get(), NM_DBUS_SERVICE, path,
                                                 "org.freedesktop.DBus.Properties", method, parameters, replyType,
                                                 G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMilliseconds, nullptr,
                                                 &error));
    if (!reply) ErrorPtr dropped(error);
    return reply;
  }

 private:
  std::unique_ptr<GDBusConnection, ObjectUnref> connection_;
};

// A small file of the interface folder, or nothing when it cannot be read.
std::optional<std::string> readSmall(const std::filesystem::path& file) {
  try {
    return Files::readFile(file, 64 * 1024);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> firstLine(const std::filesystem::path& file) {
  std::optional<std::string> text = readSmall(file);
  if (text) text->erase(std::min(text->find('\n'), text->size()));
  return text;
}

std::optional<unsigned long> hexNumber(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text->c_str(), &end, 16);
  if (end == text->c_str() || *end != '\0') return std::nullopt;
  return value;
}

bool isWireGuard(const std::filesystem::path& interface) {
  const std::optional<std::string> uevent = readSmall(interface / "uevent");
  if (!uevent) return false;
  const std::string line = "\n" + *uevent + "\n";
  return line.find("\nDEVTYPE=wireguard\n") != std::string::npos;
}

// A tun device in tun mode; tap devices carry Ethernet frames for virtual machines and bridges.
bool isTun(const std::filesystem::path& interface) {
  const std::optional<unsigned long> flags = hexNumber(firstLine(interface / "tun_flags"));
  return flags && (*flags & IFF_TUN) != 0 && (*flags & IFF_TAP) == 0;
}

// Switched on, and not reported down: tunnels without a carrier of their own report "unknown".
bool isUp(const std::filesystem::path& interface) {
  const std::optional<unsigned long> flags = hexNumber(firstLine(interface / "flags"));
  const std::optional<std::string> state = firstLine(interface / "operstate");
  return flags && (*flags & IFF_UP) != 0 && state && (*state == "up" || *state == "unknown");
}

}  // namespace

VPNStatus VPNStatusMonitor::combine(const std::optional<std::vector<bool>>& connectedFlags) noexcept {
  if (!connectedFlags) return VPNStatus::unknown;
  const bool any = std::any_of(connectedFlags->begin(), connectedFlags->end(), [](bool flag) { return flag; });
  return any ? VPNStatus::connected : VPNStatus::notConnected;
}

std::optional<std::vector<bool>> VPNStatusMonitor::networkManagerFlags() const noexcept {
  try {
    const Bus bus(sources_.busAddress);
    if (!bus.connected()) return std::nullopt;
    const VariantPtr active = bus.properties(NM_DBUS_PATH, "Get",
                                             g_variant_new("(ss)", NM_DBUS_INTERFACE, "ActiveConnections"),
                                             G_VARIANT_TYPE("(v)"));
    if (!active) return std::nullopt;
    const VariantPtr boxed(g_variant_get_child_value(active.get(), 0));
    const VariantPtr paths(g_variant_get_variant(boxed.get()));
    if (!g_variant_is_of_type(paths.get(), G_VARIANT_TYPE_OBJECT_PATH_ARRAY)) return std::nullopt;

    std::vector<bool> flags;
    const gsize count = g_variant_n_children(paths.get());
    for (gsize i = 0; i < count; ++i) {
      const VariantPtr pathValue(g_variant_get_child_value(paths.get(), i));
      const std::string path = g_variant_get_string(pathValue.get(), nullptr);
      // A connection that went away between the two calls, or does not answer, is left out.
      const VariantPtr all = bus.properties(path.c_str(), "GetAll",
                                            g_variant_new("(s)", NM_DBUS_INTERFACE_ACTIVE_CONNECTION),
                                            G_VARIANT_TYPE("(a{sv})"));
      if (!all) continue;
      const VariantPtr dictionary(g_variant_get_child_value(all.get(), 0));
      const gchar* type = nullptr;
      guint32 state = 0;
      if (!g_variant_lookup(dictionary.get(), "Type", "&s", &type)) continue;
      if (!g_variant_lookup(dictionary.get(), "State", "u", &state)) continue;
      if (type != kVpnType && type != kWireGuardType) continue;
      flags.push_back(state == NM_ACTIVE_CONNECTION_STATE_ACTIVATED);
    }
    return flags;
  } catch (...) {
    return std::nullopt;
  }
}

std::vector<bool> VPNStatusMonitor::interfaceFlags() const noexcept {
  std::vector<bool> flags;
  try {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(sources_.interfaces, error), end; !error && entry != end;
         entry.increment(error)) {
      const std::filesystem::path& interface = entry->path();
      if (isWireGuard(interface) || isTun(interface)) flags.push_back(isUp(interface));
    }
  } catch (...) {
    // What was read so far stands; the rest of the folder is left out.
  }
  return flags;
}

VPNStatus VPNStatusMonitor::current() const noexcept {
  try {
    std::optional<std::vector<bool>> flags = networkManagerFlags();
    const std::vector<bool> tunnels = interfaceFlags();
    if (!tunnels.empty()) {
      if (!flags) flags.emplace();
      flags->insert(flags->end(), tunnels.begin(), tunnels.end());
    }
    return combine(flags);
  } catch (...) {
    return VPNStatus::unknown;
  }
}

}  // namespace sundrelane
