// The VPN state: how flags combine, the light's hover text, the tunnel interfaces, and NetworkManager as
// Debian's python3-dbusmock plays it on a private bus that the tests start and stop themselves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Guard/VPNLightText.hpp"
#include "Guard/VPNStatusMonitor.hpp"
#include "support/TempDir.hpp"

// The process environment, which <unistd.h> declares only under _GNU_SOURCE.
extern char** environ;

namespace vpn_status_tests {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

TEST(VPNStatusCombine, NoListIsUnknownAndAnyConnectedFlagIsEnough) {
  using Flags = std::optional<std::vector<bool>>;
  // A missing list and an empty one differ: nullopt means the state could not be read, an empty
  // list that it was read and held no VPN.
  const std::vector<std::pair<Flags, VPNStatus>> cases = {
      {std::nullopt, VPNStatus::unknown},
      {std::vector<bool>{}, VPNStatus::notConnected},
      {std::vector<bool>{false, false}, VPNStatus::notConnected},
      {std::vector<bool>{false, true}, VPNStatus::connected},
      {std::vector<bool>{true}, VPNStatus::connected},
  };
  for (const auto& [flags, expected] : cases) EXPECT_EQ(VPNStatusMonitor::combine(flags), expected);
}

TEST(VPNLightText, NamesTheTrimmedServiceAndTheKillSwitch) {
  struct Case {
    VPNStatus status;
    std::string name;
    bool killSwitch;
    std::string expected;
  };
  const std::string first = "VPN light: shows whether the system reports a VPN connection. Orvik does not run a VPN.\n";
  const std::string on = "\nKill switch: on. Orvik’s own internet use stops when no VPN is connected.";
  const std::string off = "\nKill switch: off. You can turn it on in Settings.";
  // The text has three parts: the fixed first line, the "Now:" line for the status, and the kill
  // switch line, which depends only on its own setting. The name goes in parentheses when
  // something is left after trimming, and is left out when the status is unknown, even if one is
  // set.
  const std::vector<Case> cases = {
      {VPNStatus::notConnected, "  Work VPN  ", true,
       first + "Now: the system reports no VPN connection (Work VPN is not connected)." + on},
      {VPNStatus::notConnected, "", false, first + "Now: the system reports no VPN connection." + off},
      {VPNStatus::connected, "", true,
       first + "Now: the system reports a VPN connection. This light only repeats what the system says; it does not "
               "test that your traffic is protected." + on},
      {VPNStatus::connected, "\tHome\t", false,
       first + "Now: the system reports a VPN connection (Home). This light only repeats what the system says; it "
               "does not test that your traffic is protected." + off},
      // Only spaces and tabs are trimmed: a name of line breaks stays a name.
      {VPNStatus::connected, " \t ", false,
       first + "Now: the system reports a VPN connection. This light only repeats what the system says; it does not "
               "test that your traffic is protected." + off},
      {VPNStatus::unknown, "Work VPN", true, first + "Now: Orvik could not read the VPN state from the system." + on},
  };
  for (const Case& c : cases) EXPECT_EQ(VPNLightText::tooltip(c.status, c.name, c.killSwitch), c.expected) << c.name;
}

// A stand-in for /sys/class/net: one folder per interface with the few files the monitor reads.
class InterfaceFolder {
 public:
  // Each field holds the full text of the file of the same name, line break included. tunFlags is
  // optional because on Linux only tun and tap interfaces have a tun_flags file; without a value
  // the file is not written.
  struct Interface {
    std::string uevent;
    std::optional<std::string> tunFlags;
    std::string flags;
    std::string operstate;
  };

  // Adding a name again rewrites its files but does not remove a tun_flags file left by the first
  // call.
  void add(const std::string& name, const Interface& interface) {
    const fs::path folder = dir_ / name;
    fs::create_directories(folder);
    write(folder / "uevent", interface.uevent);
    if (interface.tunFlags) write(folder / "tun_flags", *interface.tunFlags);
    write(folder / "flags", interface.flags);
    write(folder / "operstate", interface.operstate);
  }

  const fs::path& path() const { return dir_.path(); }

 private:
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // monitor reads it.
  static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

  orvik::test::TempDir dir_;
};

const InterfaceFolder::Interface kEthernetUp{"INTERFACE=eth0\nIFINDEX=2\n", std::nullopt, "0x1003\n", "up\n"};
// Has the same flags and operstate as kTunUp below but no tun_flags, and its DEVTYPE is ppp, so it
// must not count as a VPN.
const InterfaceFolder::Interface kPppUp{"DEVTYPE=ppp\nINTERFACE=ppp0\n", std::nullopt, "0x10d1\n", "unknown\n"};
const InterfaceFolder::Interface kWireGuardUp{"DEVTYPE=wireguard\nINTERFACE=wg0\n", std::nullopt, "0x91\n", "unknown\n"};
// Differs from kWireGuardUp only in the lowest bit of flags and in operstate.
const InterfaceFolder::Interface kWireGuardDown{"DEVTYPE=wireguard\nINTERFACE=wg0\n", std::nullopt, "0x90\n", "down\n"};
const InterfaceFolder::Interface kTunUp{"INTERFACE=tun0\n", "0x1001\n", "0x10d1\n", "unknown\n"};
// The lowest bit of flags is set here as in kTunUp, yet this one must count as down, so that bit
// alone does not decide for a tun interface.
const InterfaceFolder::Interface kTunNoCarrier{"INTERFACE=tun0\n", "0x1001\n", "0x1091\n", "down\n"};
// Its tun_flags value differs from that of the tun interfaces, and that is what keeps a tap out
// although it is up.
const InterfaceFolder::Interface kTapUp{"INTERFACE=tap0\n", "0x1002\n", "0x1103\n", "up\n"};

// A bus address where nothing listens: NetworkManager cannot be reached.
std::string unreachableBus(const orvik::test::TempDir& dir) { return "unix:path=" + (dir / "no-bus").string(); }

TEST(VPNStatusInterfaces, WireGuardAndTunInterfacesCountOnlyWhileUp) {
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, InterfaceFolder::Interface>> interfaces;
    std::vector<bool> flags;
    VPNStatus status;  // with NetworkManager unreachable
  };
  // With NetworkManager unreachable the interfaces decide alone. No tunnel leaves the state
  // unknown, because nobody could say, while a tunnel that exists but is down is enough for
  // notConnected. Ethernet, PPP and tap add no flag at all, not even false.
  const std::vector<Case> cases = {
      {"no interfaces", {}, {}, VPNStatus::unknown},
      {"Ethernet, PPP and tap only", {{"eth0", kEthernetUp}, {"ppp0", kPppUp}, {"tap0", kTapUp}}, {}, VPNStatus::unknown},
      {"WireGuard up", {{"eth0", kEthernetUp}, {"wg0", kWireGuardUp}}, {true}, VPNStatus::connected},
      {"WireGuard down", {{"wg0", kWireGuardDown}}, {false}, VPNStatus::notConnected},
      {"tun up", {{"tun0", kTunUp}}, {true}, VPNStatus::connected},
      {"tun without its program", {{"tun0", kTunNoCarrier}}, {false}, VPNStatus::notConnected},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so interfaces do not carry over from the case before.
    InterfaceFolder folder;
    for (const auto& [name, interface] : c.interfaces) folder.add(name, interface);
    orvik::test::TempDir elsewhere;
    const VPNStatusMonitor monitor({unreachableBus(elsewhere), folder.path()});
    EXPECT_EQ(monitor.interfaceFlags(), c.flags) << c.what;
    EXPECT_EQ(monitor.networkManagerFlags(), std::nullopt) << c.what;
    EXPECT_EQ(monitor.current(), c.status) << c.what;
  }
}

TEST(VPNStatusInterfaces, AMissingInterfaceFolderIsNoInterface) {
  orvik::test::TempDir dir;
  const VPNStatusMonitor monitor({unreachableBus(dir), dir / "missing"});
  // A missing folder gives an empty list rather than an exception, so the state can still come
  // from NetworkManager.
  EXPECT_TRUE(monitor.interfaceFlags().empty());
  EXPECT_EQ(monitor.current(), VPNStatus::unknown);
}

// ---- NetworkManager on a private bus ----

// A child process, ended (SIGTERM, then waited for) when dropped. Its standard output goes to `stdoutFd`
// (the null device when none is given); with `quiet`, its error output too.
class Child {
 public:
  // Starts arguments[0] with the test's own environment plus extraEnvironment, whose values win
  // over inherited ones of the same name.
  Child(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& extraEnvironment,
        int stdoutFd = -1, bool quiet = false) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      // Inherited variables that are about to be replaced are dropped. Otherwise a desktop's
      // DBUS_SESSION_BUS_ADDRESS would be in the list twice, and the child might pick the
      // inherited one and join the user's own bus.
      if (!extraEnvironment.contains(text.substr(0, text.find('=')))) environment.push_back(text);
    }
    for (const auto& [name, value] : extraEnvironment) environment.push_back(name + "=" + value);
    // These arrays only point into the strings of arguments and environment, so both must be
    // complete by now and stay unchanged until posix_spawn returns. Each array has to end in a
    // null pointer.
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
      posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    else
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // posix_spawn does not search PATH, so the first argument has to be a path to the program. It
    // returns the error number itself instead of setting errno.
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // A constructor that throws gets no destructor call, so kill is not reached with pid_ still at
    // -1, which would signal every process the user may signal.
    if (failed != 0) throw std::runtime_error("cannot start " + arguments[0]);
  }

  // Waiting after the signal reaps the child and makes sure it is gone before the next member or
  // test goes on. The wait has no time limit, so the program must end on SIGTERM.
  ~Child() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

  // A copy would signal and wait for the same process a second time, when its number may already
  // belong to another.
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

 private:
  pid_t pid_ = -1;
};

// A D-Bus message bus of its own (a session bus configuration), gone when dropped.
class PrivateBus {
 public:
  // Starts the daemon with its output going into a pipe and reads the address it prints. Waiting
  // for that line also waits for the daemon to come up, so the bus can be used once the
  // constructor returns.
  PrivateBus() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    // With --nofork the daemon stays the process that Child started, so ending the Child ends the
    // bus.
    daemon_.emplace(std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address"},
                    std::map<std::string, std::string>{}, fds[1], true);
    ::close(fds[1]);
    // The parent's copy of the write end is closed first. If the daemon dies without printing, the
    // read then ends instead of blocking for good.
    FILE* out = ::fdopen(fds[0], "r");
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, out) != nullptr;
    std::fclose(out);
    // daemon_ is already a complete member at this point, so throwing still stops the process.
    if (!read) throw std::runtime_error("dbus-daemon gave no address");
    address_ = line;
    while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
  }

  const std::string& address() const { return address_; }

 private:
  // Optional because the pipe has to exist before the process can be started.
  std::optional<Child> daemon_;
  std::string address_;
};

// The output of a shell command, or nothing when it failed.
std::optional<std::string> run(const std::string& command) {
  // The command goes through the shell, so callers must quote addresses and arguments themselves.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  // pclose waits for the command and gives its status; anything but zero, including a program that
  // was not found, counts as failure, and the output is dropped.
  return ::pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

// NetworkManager as python3-dbusmock's template plays it, on a private bus.
class NetworkManagerMock {
 public:
  // Ends in the device name that reset() passes to AddEthernetDevice; activate() attaches its
  // connections to this device.
  static constexpr const char* kDevice = "/org/freedesktop/NetworkManager/Devices/eth0";

  explicit NetworkManagerMock(const PrivateBus& bus)
      : bus_(bus),
        mock_(std::vector<std::string>{ORVIK_PYTHON, "-m", "dbusmock", "--session", "--template", "networkmanager"},
              {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}}) {
    // The process runs before its name is on the bus, so a call made right away could fail. This
    // waits up to 20 seconds for the name; if it does not appear, the throw also ends the mock,
    // which is already a complete member.
    if (!run("gdbus wait --address '" + bus_.address() + "' --timeout 20 org.freedesktop.NetworkManager"))
      throw std::runtime_error("the NetworkManager mock did not start: python3-dbusmock missing? (scripts/setup)");
  }

  // Back to a NetworkManager with one Ethernet device and no connection.
  void reset() {
    // Reset comes first because it clears the mock's objects; a device added before it would be
    // lost.
    call(kMock, kMockInterface + "Reset", "");
    call(kMock, kMockInterface + "AddEthernetDevice", "eth0 eth0 100");
  }

  // Adds a connection of `type` and makes it active in `state` (1 activating, 2 activated).
  void activate(const std::string& name, const std::string& type, int state) {
    // The double quotes are for the shell, the single quotes and angle brackets for gdbus, which
    // reads the argument as GVariant text. A name or type with a quote in it would break this, so
    // the tests use plain words.
    const std::string settings =
        call("/org/freedesktop/NetworkManager/Settings", "org.freedesktop.NetworkManager.Settings.AddConnection",
             "\"{'connection': {'type': <'" + type + "'>, 'id': <'" + name + "'>, 'uuid': <'" + name + "-uuid'>}}\"");
    // The reply is ("/org/freedesktop/NetworkManager/Settings/n",).
    const std::size_t open = settings.find('\'') + 1;
    // Takes the text between the first two single quotes:
    // ('/org/freedesktop/NetworkManager/Settings/3',) gives
    // /org/freedesktop/NetworkManager/Settings/3.
    const std::string path = settings.substr(open, settings.find('\'', open) - open);
    // The path of the stored connection ties the active one to its settings, where the type is
    // kept, so the settings have to be added first.
    call(kMock, kMockInterface + "AddActiveConnection",
         "\"['" + std::string(kDevice) + "']\" '" + path + "' '/' '" + name + "' " + std::to_string(state));
  }

 private:
  static constexpr const char* kMock = "/org/freedesktop";
  static inline const std::string kMockInterface = "org.freedesktop.DBus.Mock.";

  std::string call(const std::string& object, const std::string& method, const std::string& arguments) {
    const std::optional<std::string> reply =
        run("gdbus call --address '" + bus_.address() + "' --dest org.freedesktop.NetworkManager --object-path " +
            object + " --method " + method + " " + arguments);
    // Naming the method shows which step of the set-up failed, since a failed command leaves no
    // output.
    if (!reply) throw std::runtime_error("the mock refused " + method);
    return *reply;
  }

  // Held by reference, so the bus must outlive the mock.
  const PrivateBus& bus_;
  Child mock_;
};

// One bus and one mock serve the whole suite, and the mock is reset before each test. The
// interface folder belongs to the single test and starts empty.
class VPNStatusNetworkManager : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = new PrivateBus();
    networkManager_ = new NetworkManagerMock(*bus_);
  }

  static void TearDownTestSuite() {
    // The mock goes first: it is connected to the bus and refers to the PrivateBus object.
    delete networkManager_;
    delete bus_;
    networkManager_ = nullptr;
    bus_ = nullptr;
  }

  void SetUp() override { networkManager_->reset(); }

  // Builds a new monitor on each call, with both sources pointed at the test's own bus and folder.
  VPNStatusMonitor monitor() const { return VPNStatusMonitor({bus_->address(), interfaces.path()}); }

  static inline PrivateBus* bus_ = nullptr;
  static inline NetworkManagerMock* networkManager_ = nullptr;
  InterfaceFolder interfaces;  // empty unless a test adds one: the machine's own tunnels play no part
};

TEST_F(VPNStatusNetworkManager, OnlyAnActivatedVPNOrWireGuardConnectionCounts) {
  struct Case {
    std::string what;
    std::vector<std::tuple<std::string, std::string, int>> connections;  // name, type, state
    std::vector<bool> flags;
    VPNStatus status;
  };
  // Only VPN and WireGuard connections add a flag, and only state 2 makes it true; an activating
  // VPN adds false. Other types add nothing, and the result is notConnected rather than unknown,
  // because NetworkManager did answer. In the last case states 4 and 2 give {false, true}, in the
  // order of activation.
  const std::vector<Case> cases = {
      {"no VPN", {{"wired", "802-3-ethernet", 2}}, {}, VPNStatus::notConnected},
      {"a VPN activating", {{"wired", "802-3-ethernet", 2}, {"work", "vpn", 1}}, {false}, VPNStatus::notConnected},
      {"a VPN activated", {{"wired", "802-3-ethernet", 2}, {"work", "vpn", 2}}, {true}, VPNStatus::connected},
      {"a WireGuard connection", {{"wg", "wireguard", 2}}, {true}, VPNStatus::connected},
      {"a plain PPP link", {{"dsl", "pppoe", 2}}, {}, VPNStatus::notConnected},
      {"a modem", {{"mobile", "gsm", 2}}, {}, VPNStatus::notConnected},
      {"two VPNs, the second activated", {{"one", "vpn", 4}, {"two", "vpn", 2}}, {false, true}, VPNStatus::connected},
  };
  for (const Case& c : cases) {
    // SetUp runs once per test, not once per case, so connections of the previous case have to be
    // cleared here.
    networkManager_->reset();
    for (const auto& [name, type, state] : c.connections) networkManager_->activate(name, type, state);
    EXPECT_EQ(monitor().networkManagerFlags(), c.flags) << c.what;
    EXPECT_EQ(monitor().current(), c.status) << c.what;
  }
}

TEST_F(VPNStatusNetworkManager, ATunnelInterfaceCountsBesideNetworkManager) {
  // State 1 makes NetworkManager's flag false, so the connected result can only come from wg0: one
  // true flag from either source is enough.
  networkManager_->activate("work", "vpn", 1);
  interfaces.add("wg0", kWireGuardUp);
  EXPECT_EQ(monitor().current(), VPNStatus::connected);
}

TEST(VPNStatusNoNetworkManager, ABusWithoutNetworkManagerIsUnknownUnlessATunnelIsUp) {
  const PrivateBus bus;
  InterfaceFolder interfaces;
  // The bus answers, but nobody owns NetworkManager's name. That has to give no list, as an
  // unreachable bus does; an empty list would wrongly read as notConnected.
  EXPECT_EQ(VPNStatusMonitor({bus.address(), interfaces.path()}).networkManagerFlags(), std::nullopt);
  EXPECT_EQ(VPNStatusMonitor({bus.address(), interfaces.path()}).current(), VPNStatus::unknown);
  // The same folder gains a tunnel between the checks, and the new monitor below sees it although
  // NetworkManager is still absent.
  interfaces.add("tun0", kTunUp);
  EXPECT_EQ(VPNStatusMonitor({bus.address(), interfaces.path()}).current(), VPNStatus::connected);
}

}  // namespace

}  // namespace vpn_status_tests
