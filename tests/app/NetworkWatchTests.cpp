// The VPN watch and the network gate: the gate's rule, what a poll writes, and what stops when outside
// traffic becomes blocked.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "AppModel/ContentView.hpp"
#include "Platform/NetworkGate.hpp"
#include "SendingFixture.hpp"

namespace network_watch_tests {

using namespace orvik;
using namespace sundrelane;
using namespace std::chrono_literals;
using orvik::test::assistant;
using orvik::test::chatWith;
using orvik::test::hold;
using orvik::test::settle;
using orvik::test::text;
using orvik::test::user;
using orvik::test::waitUntil;

namespace {

// Held as an optional so that it compares directly with notices().error() and can stand beside
// std::nullopt in one conditional.
const std::optional<std::string> kExplanation{std::string(NetworkGate::explanation)};

class NetworkWatchTest : public test::SendingFixture {
 protected:
  // Counts calls of the status reader, which is how a test tells that a poll really ran.
  std::shared_ptr<std::atomic<int>> reads = std::make_shared<std::atomic<int>>(0);

  NetworkWatchTest() {
    // The gate is shared by the whole process, so a block left by an earlier test would still hold
    // here. It is opened before the model is made.
    NetworkGate::shared().configure(false, VPNStatus::unknown);
    Services services = testServices();
    // The captures are copies of the pointers, so a test that assigns *vpn changes what the next
    // poll reads.
    services.vpnStatus = [vpn = vpn, reads = reads] {
      ++*reads;
      return vpn->load();
    };
    model = makeModel(std::move(services));
    wire();
  }

  // The next poll is waiting on the clock: the one before has ended.
  bool armed() const {
    // The comparison is strict: with the clock at 5 s, a live timer due at 5 s does not count,
    // while one due at 10 s does.
    return std::any_of(clock->pending.begin(), clock->pending.end(),
                       [&](const auto& timer) { return *timer.live && timer.due > clock->now; });
  }
  void start() {
    model->startNetworkWatch();
    ASSERT_TRUE(waitUntil([&] { return armed(); })) << "the first poll never ended";
  }
  // Lets the next poll run and waits for its end.
  void poll() {
    // The clock is a fake one, so the five seconds pass at once. A timer must already be pending,
    // which is why start() comes before the first poll().
    clock->advance(5s);
    ASSERT_TRUE(waitUntil([&] { return armed(); })) << "the poll never ended";
  }
};

TEST_F(NetworkWatchTest, TheGateBlocksExactlyWhenTheSwitchIsOnAndNoVPNIsConnected) {
  struct Case {
    bool killSwitch;
    VPNStatus vpn;
    bool blocks;
  };
  // Both switch positions with all three VPN states. An unknown state blocks just as a missing VPN
  // does.
  const Case cases[] = {
      {false, VPNStatus::connected, false}, {false, VPNStatus::notConnected, false},
      {false, VPNStatus::unknown, false},   {true, VPNStatus::connected, false},
      {true, VPNStatus::notConnected, true}, {true, VPNStatus::unknown, true},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.vpn)) + (c.killSwitch ? ", switch on" : ", switch off"));
    // Lifts the block of the case before and empties the error line, so a notice found below comes
    // from this case alone.
    model->preferences().setVpnKillSwitch(false);
    model->notices().clear(orvik::NoticeContext::Line::error);
    *vpn = c.vpn;
    // Polling with the switch still off stores the VPN state without blocking. For {true,
    // notConnected} the gate therefore closes, and the explanation appears, only when the switch
    // is set below.
    poll();
    EXPECT_EQ(model->vpnStatus(), c.vpn);
    model->preferences().setVpnKillSwitch(c.killSwitch);
    EXPECT_EQ(NetworkGate::shared().blocksOutbound(), c.blocks);
    EXPECT_EQ(model->notices().error(), c.blocks ? kExplanation : std::nullopt);
  }
}

// The chat's provider decides whether its reply ends when outside traffic is blocked.
TEST_F(NetworkWatchTest, TurningTheSwitchOnStopsACloudReplyButNotALocalOne) {
  for (const bool cloud : {true, false}) {
    SCOPED_TRACE(cloud ? "cloud" : "local");
    model->preferences().setVpnKillSwitch(false);
    model->notices().clear(orvik::NoticeContext::Line::error);
    // The script is shared by both passes; unreleased, it stops the reply at the hold, after
    // "Half".
    script->released = false;
    script->reply = {text("Half"), hold(), text(" and the rest")};
    if (cloud) useCloud(); else models().setProviderKind(ProviderKind::ollama);
    const Conversation chat = select(chatWith({user("hello"), assistant("hi")}));
    ASSERT_TRUE(model->sending().send("question"));
    ASSERT_TRUE(waitUntil([&] { return model->sending().reply().streamingText() == "Half"; }));

    model->preferences().setVpnKillSwitch(true);  // no poll yet: the VPN state is unknown
    EXPECT_EQ(model->notices().error(), kExplanation);
    if (cloud) {
      waitIdle();
      // The hold was never released, so the reply ended because of the block, and the part already
      // received is kept as a message.
      EXPECT_EQ(this->chat(chat.id).messages.back(), assistant("Half"));
    } else {
      // Gives a mistaken stop time to show before the reply is checked.
      settle();
      EXPECT_TRUE(model->sending().reply().isStreaming());
      script->released = true;
      waitIdle();
      EXPECT_EQ(this->chat(chat.id).messages.back(), assistant("Half and the rest"));
    }
  }
}

TEST_F(NetworkWatchTest, APollStoresOnlyAChangedStateButAppliesTheGateEveryTime) {
  *vpn = VPNStatus::notConnected;
  start();
  EXPECT_EQ(*reads, 1) << "the first poll runs at once";
  model->startNetworkWatch();
  settle(50ms);
  EXPECT_EQ(*reads, 1) << "a second start starts no second watch";

  // Created after the first poll, so the change that poll made is not counted.
  QSignalSpy changes(model.get(), &AppModel::vpnStatusChanged);
  // The setting is off but the gate is forced shut. The next poll reads notConnected again, so no
  // change is signalled, yet the gate must open.
  NetworkGate::shared().configure(true, VPNStatus::notConnected);  // out of step with the setting
  poll();
  EXPECT_EQ(*reads, 2);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_FALSE(NetworkGate::shared().blocksOutbound()) << "the gate follows the setting again";
  *vpn = VPNStatus::connected;
  poll();
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(model->vpnStatus(), VPNStatus::connected);
}

TEST_F(NetworkWatchTest, ADroppedVPNBlocksOnceAndItsReturnOpensTheGateSilently) {
  *vpn = VPNStatus::connected;
  start();
  model->preferences().setVpnKillSwitch(true);
  EXPECT_FALSE(NetworkGate::shared().blocksOutbound());
  EXPECT_EQ(model->notices().error(), std::nullopt);

  *vpn = VPNStatus::notConnected;
  poll();
  EXPECT_TRUE(NetworkGate::shared().blocksOutbound());
  EXPECT_EQ(model->notices().error(), kExplanation);
  // With the line emptied, a repeated report would be visible after the next poll.
  model->notices().clear(orvik::NoticeContext::Line::error);
  poll();
  EXPECT_EQ(model->notices().error(), std::nullopt) << "staying blocked repeats nothing";

  // An unrelated error stands in the line, so reopening the gate would be caught if it cleared or
  // replaced it.
  model->notices().report("Something else");
  *vpn = VPNStatus::connected;
  poll();
  EXPECT_FALSE(NetworkGate::shared().blocksOutbound());
  EXPECT_EQ(model->notices().error(), "Something else");
}

// Before the first poll the VPN state is unknown: with the switch stored on, nothing goes out from the first
// moment, and the user reads why.
TEST_F(NetworkWatchTest, AtLaunchTheStoredSwitchBlocksBeforeAnyPollAndSaysWhy) {
  model->preferences().setVpnKillSwitch(true);
  model.reset();
  // Opened by hand, so the block seen below can only come from making the new model.
  NetworkGate::shared().configure(false, VPNStatus::unknown);
  model = makeModel();
  EXPECT_TRUE(NetworkGate::shared().blocksOutbound());
  EXPECT_EQ(model->notices().error(), kExplanation);
  EXPECT_FALSE(model->isWatchingNetwork());
}

TEST_F(NetworkWatchTest, TheMainWindowsFirstShowingStartsTheWatch) {
  ContentView view;
  view.setModel(model.get());
  EXPECT_FALSE(model->isWatchingNetwork());
  view.windowShown();
  EXPECT_TRUE(model->isWatchingNetwork());
  // Lets the first poll end before the view and the model are destroyed.
  ASSERT_TRUE(waitUntil([&] { return armed(); }));
}

}  // namespace

}  // namespace network_watch_tests
