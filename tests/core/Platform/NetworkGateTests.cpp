/*
 * Checks the rule that decides whether outbound connections are blocked, and that HTTP transfers
 * obey it. The first tests use their own NetworkGate objects and look at the rule, the passes
 * given by admit() and the error text. The SharedGate tests close the process-wide gate that
 * HttpStream consults, and send requests to a local test server under a host name that counts as
 * outside or under a loopback address. Because that gate is shared state, the fixture opens it
 * again after each test.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "Platform/NetworkBlockedError.hpp"
#include "Platform/NetworkGate.hpp"
#include "Platform/HttpStream.hpp"
#include "support/TestHttpServer.hpp"

namespace network_gate_tests {

using namespace std::chrono_literals;
using namespace sundrelane;
using orvik::test::Response;
using orvik::test::TestHttpServer;

namespace {

// Ten minutes, or 600,000 ms: far longer than the test should take, so a read that waits for this
// chunk has to be ended by the gate and not by the server.
constexpr auto forever = std::chrono::milliseconds(10min);

// Tests that close the process-wide gate open it again, whatever happens.
class SharedGate : public ::testing::Test {
 protected:
  // Runs after a failed assertion as well. Without it a closed gate would stay closed for later
  // tests in the same process and make their outside requests fail.
  void TearDown() override { NetworkGate::shared().configure(false, VPNStatus::unknown); }

  // The proxy is off so that a loopback request really counts as staying on the machine; with a
  // proxy on, the same request is refused while the gate is closed.
  static HttpSession session() {
    HttpSession session;
    session.useProxy = false;
    return session;
  }

  // A request that counts as leaving the machine (a host name), while its traffic is sent to the loopback
  // server: the gate judges the host asked for, and the connection goes to 127.0.0.1.
  static HttpRequest outside(const TestHttpServer& server, const std::string& path) {
    HttpRequest request;
    request.url = "http://cloud.test:" + std::to_string(server.port()) + path;
    // The name in the URL is never resolved, because the connection address is given here.
    request.connectAddress = "127.0.0.1";
    return request;
  }

  static HttpRequest loopback(const TestHttpServer& server, const std::string& path) {
    HttpRequest request;
    request.url = server.baseURL() + path;
    return request;
  }
};

}  // namespace

TEST(NetworkGate, BlocksExactlyWhenTheSwitchIsOnAndNoVPNIsConnected) {
  struct Case {
    bool killSwitch;
    VPNStatus vpn;
    bool blocks;
  };
  // All six combinations of two switch states and three VPN states. An unknown VPN state blocks
  // just as a missing connection does, but only while the switch is on.
  const Case cases[] = {
      {false, VPNStatus::connected, false},   {false, VPNStatus::notConnected, false},
      {false, VPNStatus::unknown, false},     {true, VPNStatus::connected, false},
      {true, VPNStatus::notConnected, true},  {true, VPNStatus::unknown, true},
  };
  for (const Case& c : cases) {
    // The static rule and a configured gate must give the same answer.
    EXPECT_EQ(NetworkGate::blocks(c.killSwitch, c.vpn), c.blocks);
    NetworkGate gate;
    gate.configure(c.killSwitch, c.vpn);
    EXPECT_EQ(gate.blocksOutbound(), c.blocks);
  }
}

TEST(NetworkGate, AFreshGateBlocksNothingAndFollowsEachConfiguration) {
  NetworkGate gate;
  EXPECT_FALSE(gate.blocksOutbound());
  gate.configure(true, VPNStatus::unknown);
  EXPECT_TRUE(gate.blocksOutbound());
  gate.configure(true, VPNStatus::connected);
  EXPECT_FALSE(gate.blocksOutbound());
  gate.configure(false, VPNStatus::notConnected);
  EXPECT_FALSE(gate.blocksOutbound());
}

TEST(NetworkGate, PassesAreRefusedWhileBlockedAndRevokedWhenTheGateCloses) {
  NetworkGate gate;
  int wakes = 0;
  // The callback is how a holder that is waiting learns of the closing; revoked() is the state it
  // can ask for at any time.
  auto pass = gate.admit([&] { ++wakes; });
  EXPECT_FALSE(pass->revoked());
  gate.configure(true, VPNStatus::connected);  // still open
  EXPECT_FALSE(pass->revoked());
  EXPECT_EQ(wakes, 0);
  // Going from open to blocked revokes the pass and wakes its holder once.
  gate.configure(true, VPNStatus::notConnected);
  EXPECT_TRUE(pass->revoked());
  EXPECT_EQ(wakes, 1);
  EXPECT_THROW(gate.admit(), NetworkBlockedError);
  gate.configure(false, VPNStatus::notConnected);
  EXPECT_TRUE(pass->revoked());  // a closing is never undone for a pass given before it
  // A pass asked for after the gate has opened again starts out valid, whatever became of earlier
  // ones.
  EXPECT_FALSE(gate.admit()->revoked());
  // The gate is open here, so the next configure() is a real closing that would raise wakes to 2
  // if the dropped pass were still registered.
  pass.reset();
  gate.configure(true, VPNStatus::unknown);  // a pass that is gone is not woken
  EXPECT_EQ(wakes, 1);
}

TEST(NetworkGate, ExplainsItselfInOneSentence) {
  const std::string expected =
      "The VPN kill switch is on and the system does not report a VPN connection, so Orvik is not making internet "
      "connections. Connect your VPN, or turn the kill switch off in Settings.";
  EXPECT_EQ(NetworkGate::explanation, expected);
  EXPECT_EQ(std::string(NetworkBlockedError().what()), expected);
  EXPECT_EQ(NetworkBlockedError(), NetworkBlockedError());
}

TEST_F(SharedGate, RefusesAnOutsideRequestBeforeConnecting) {
  TestHttpServer server;
  server.route("GET", "/x", Response::text("reached"));
  NetworkGate::shared().configure(true, VPNStatus::unknown);
  EXPECT_THROW(HttpStream::fetch(session(), outside(server, "/x")), NetworkBlockedError);

  // Whatever the session or the address, a request that may leave the machine is refused.
  HttpRequest numericButProxied = loopback(server, "/x");
  // The address is loopback, but a proxy could carry the request elsewhere, so it counts as
  // outside.
  HttpSession proxied = session();
  proxied.useProxy = true;
  EXPECT_THROW(HttpStream::fetch(proxied, numericButProxied), NetworkBlockedError);
  HttpRequest localhostByName = loopback(server, "/x");
  // A name is refused even when it is "localhost"; loopback has to be given as a numeric address.
  localhostByName.url = "http://localhost:" + std::to_string(server.port()) + "/x";
  EXPECT_THROW(HttpStream::fetch(session(), localhostByName), NetworkBlockedError);
  // All three refusals came before a request reached the server.
  EXPECT_TRUE(server.requests().empty());

  // The switch stays on; the VPN connection alone opens the gate, and the same outside request now
  // succeeds.
  NetworkGate::shared().configure(true, VPNStatus::connected);
  EXPECT_EQ(HttpStream::fetch(session(), outside(server, "/x")).body, "reached");
}

TEST_F(SharedGate, LetsLoopbackTrafficThroughWhileBlocked) {
  TestHttpServer server;
  server.route("GET", "/x", Response::text("local"));
  NetworkGate::shared().configure(true, VPNStatus::notConnected);
  EXPECT_EQ(HttpStream::fetch(session(), loopback(server, "/x")).body, "local");
  HttpRequest ipv4Mapped = loopback(server, "/x");
  ipv4Mapped.connectAddress = "::ffff:127.0.0.1";
  EXPECT_EQ(HttpStream::fetch(session(), ipv4Mapped).body, "local");
}

TEST_F(SharedGate, ClosingTheGateCutsOffOutsideTransfersUnderWay) {
  TestHttpServer server;
  server.route("GET", "/stream", Response::chunked({{"first"}, {"", forever}}));
  server.route("GET", "/local", Response::chunked({{"first"}, {"", 100ms}, {"second"}}));

  // Both transfers start while the gate is open, and reading "first" from each shows that they are
  // under way before it closes.
  HttpStream cloud(session(), outside(server, "/stream"));
  HttpStream local(session(), loopback(server, "/local"));
  EXPECT_EQ(cloud.read(), "first");
  EXPECT_EQ(local.read(), "first");

  std::promise<void> reading;
  auto blocked = std::async(std::launch::async, [&] {
    // Tells the main thread that this one is running. It may not be inside read() yet when the
    // gate closes, but the transfer has to end with NetworkBlockedError in either case.
    reading.set_value();
    try {
      while (cloud.read()) {
      }
    } catch (const NetworkBlockedError&) {
      return true;
    }
    // Reached only if the stream ended normally, which would mean that the closing went unnoticed.
    return false;
  });
  reading.get_future().wait();
  NetworkGate::shared().configure(true, VPNStatus::unknown);
  EXPECT_TRUE(blocked.get());

  // The local transfer goes on to its end.
  EXPECT_EQ(local.readAll(), "second");
}

}  // namespace network_gate_tests
