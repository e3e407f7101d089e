/*
 * Checks the wrapper that makes a local server's client count as a cloud provider when the model
 * behind it runs elsewhere. A stub server supplies the id and the text; the wrapper passes both on
 * but reports itself as not local, so the privacy gate, the Private check and the network gate
 * treat it as internet traffic. The network gate is one shared object for the whole process, so
 * the fixture resets it after each test, and the streaming test changes it from a second thread
 * during a reply.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "Guard/HideList.hpp"
#include "Guard/PrivacyGate.hpp"
#include "Models/HostedElsewhere.hpp"
#include "Models/PrivateModeError.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/NetworkBlockedError.hpp"
#include "Platform/NetworkGate.hpp"

namespace hosted_elsewhere_tests {

using namespace sundrelane;

namespace {

// The local server's client as seen from here: it answers, and stops only when asked.
class LocalServer final : public LLMProvider {
 public:
  std::string id() const override { return "ollama"; }
  std::string displayName() const override { return "Local (Ollama)"; }
  bool isLocal() const override { return true; }
  void stream(const ChatRequest&, const TextSink& onText, std::stop_token stop) const override {
    onText("Hello");
    while (hold && !stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // With hold set, only a stop request leaves the loop above, so a held reply ends in this same
    // error whatever caused the stop. Telling a closed network gate from a user's stop is
    // therefore up to the wrapper.
    if (stop.stop_requested()) throw HttpError(HttpError::Case::cancelled);
    onText(" there");
  }
  void verifyPrivate(const std::string&, std::stop_token) const override {}
  std::atomic<bool> hold = false;
};

class HostedElsewhereTest : public ::testing::Test {
 protected:
  void TearDown() override { NetworkGate::shared().configure(false, VPNStatus::unknown); }
  // Must stay above remote: members are initialised in declaration order, and remote is built from
  // this pointer.
  std::shared_ptr<LocalServer> server = std::make_shared<LocalServer>();
  HostedElsewhere remote{server};
};

}  // namespace

TEST_F(HostedElsewhereTest, IsACloudModelToTheGateAndThePrivateRule) {
  EXPECT_FALSE(remote.isLocal());
  EXPECT_EQ(remote.id(), "ollama");
  // The refusal says what the server said: the model runs elsewhere, or nothing shows it runs here.
  const HostedElsewhere unconfirmed{server, HostedElsewhere::Known::unconfirmed};
  EXPECT_FALSE(unconfirmed.isLocal());
  const std::pair<const HostedElsewhere*, PrivateModeError> refusals[] = {
      {&remote, PrivateModeError::modelNotLocal("big:cloud")},
      {&unconfirmed, PrivateModeError::cannotConfirm("big:cloud")},
  };
  for (const auto& [provider, expected] : refusals) {
    try {
      provider->verifyPrivate("big:cloud", {});
      ADD_FAILURE() << "a model that may run elsewhere passed the Private check";
    } catch (const PrivateModeError& error) {
      EXPECT_EQ(error, expected);
    }
  }
  const PrivacyGate gate{PIIDetector(false, HideList{})};
  // The same message goes to both providers, so the different decisions below come from where the
  // model runs and not from the text.
  const std::vector<ChatMessage> messages = {{Role::user, "Mail me at ada@example.com", {}, {}}};
  EXPECT_EQ(gate.evaluate(messages, Sensitivity::normal, *server).kind, OutboundDecision::Case::allowed);
  EXPECT_EQ(gate.evaluate(messages, Sensitivity::normal, remote).kind, OutboundDecision::Case::needsReview);
}

TEST_F(HostedElsewhereTest, StreamsOnlyWhileTheKillSwitchLetsTheInternetThrough) {
  EXPECT_EQ(remote.complete({}), "Hello there");
  NetworkGate::shared().configure(true, VPNStatus::notConnected);
  EXPECT_THROW(remote.complete({}), NetworkBlockedError);
  NetworkGate::shared().configure(true, VPNStatus::connected);
  EXPECT_EQ(remote.complete({}), "Hello there");

  // The switch closing during a reply ends it as blocked, not as a stop the user asked for.
  server->hold = true;
  std::thread closer([] {
    // The delay lets complete() reach the stub's waiting loop first. If the gate closed before the
    // call began, the call would be refused at the start, as in the notConnected case above, and
    // the mid-reply path would go untested.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    NetworkGate::shared().configure(true, VPNStatus::notConnected);
  });
  EXPECT_THROW(remote.complete({}), NetworkBlockedError);
  closer.join();

  // The user's own stop stays a stop.
  NetworkGate::shared().configure(true, VPNStatus::connected);
  // The gate is open again and hold is still true, so this stop is the one thing that can end the
  // reply.
  std::stop_source stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.request_stop();
  });
  try {
    remote.complete({}, stop.get_token());
    ADD_FAILURE() << "the stop did not end the reply";
  } catch (const HttpError& error) {
    EXPECT_EQ(error.kind(), HttpError::Case::cancelled);
  }
  stopper.join();
}

}  // namespace hosted_elsewhere_tests
