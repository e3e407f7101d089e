/*
 * Checks the factory that turns a provider kind, an optional key and the state of the network gate
 * into a client, a blocking provider or nothing, along with the raw values and user-facing texts
 * of the kinds. The factory tests configure the gate before calling `makeProvider`, because its
 * answer for cloud kinds depends on the gate at that moment. They then cast the result to its
 * concrete class to read its settings.
 */
#include <gtest/gtest.h>

#include "Platform/NetworkBlockedError.hpp"
#include "Platform/NetworkGate.hpp"
#include "Models/AnthropicProvider.hpp"
#include "Models/CloudSession.hpp"
#include "Models/KillSwitchProvider.hpp"
#include "Models/OllamaProvider.hpp"
#include "Models/OpenAICompatibleProvider.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderKind.hpp"

namespace provider_kind_tests {

using namespace std::chrono_literals;
using namespace sundrelane;

namespace {

// The kinds that need a key and obey the gate; Ollama is left out because it is made in either
// state.
constexpr ProviderKind kCloudKinds[] = {ProviderKind::anthropic, ProviderKind::openai, ProviderKind::openrouter};

// The gate is shared by the whole process, so it is opened again after each test.
class ProviderFactory : public ::testing::Test {
 protected:
  void TearDown() override { NetworkGate::shared().configure(false, VPNStatus::unknown); }
};

}  // namespace

TEST(ProviderKind, RoundTripsItsRawValues) {
  const std::pair<ProviderKind, const char*> cases[] = {{ProviderKind::ollama, "ollama"},
                                                        {ProviderKind::anthropic, "anthropic"},
                                                        {ProviderKind::openai, "openai"},
                                                        {ProviderKind::openrouter, "openrouter"}};
  for (const auto& [kind, text] : cases) {
    EXPECT_EQ(rawValue(kind), text);
    EXPECT_EQ(providerKindFromRawValue(text), kind);
  }
  // Matching is exact: another case or a trailing space gives nothing, and so does "lmstudio",
  // which is a provider id but not a kind.
  for (const char* other : {"", "Ollama", "lmstudio", "openai "}) EXPECT_EQ(providerKindFromRawValue(other), std::nullopt);
}

TEST_F(ProviderFactory, MakesTheLocalClientWhateverTheGateSays) {
  // The second round closes the gate, and the local client must come out the same, without a key.
  for (const bool blocked : {false, true}) {
    NetworkGate::shared().configure(blocked, VPNStatus::notConnected);
    const auto provider = makeProvider(ProviderKind::ollama, std::nullopt);
    const auto* local = dynamic_cast<const OllamaProvider*>(provider.get());
    // ASSERT ends the test here, before a null pointer is used below.
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->id(), "ollama");
    EXPECT_EQ(local->displayName(), "Ollama (local)");
    EXPECT_TRUE(local->isLocal());
    EXPECT_EQ(local->baseURL(), "http://127.0.0.1:11434");
    EXPECT_EQ(local->maxContext(), 16384);
    EXPECT_EQ(local->localSession().requestTimeout, 300s);
    EXPECT_EQ(local->localSession().resourceTimeout, 900s);
  }
}

TEST_F(ProviderFactory, HandsOutTheKillSwitchStandInForCloudKindsWhileBlocked) {
  // With the kill switch on, an unknown VPN status blocks just as a missing connection does.
  NetworkGate::shared().configure(true, VPNStatus::unknown);
  for (const ProviderKind kind : kCloudKinds) {
    // Tried with and without a key: while the gate is closed, a missing key gives the blocking
    // provider too, not null.
    for (const std::optional<std::string>& key : {std::optional<std::string>(), std::optional<std::string>("sk-test")}) {
      const auto provider = makeProvider(kind, key);
      ASSERT_NE(dynamic_cast<const KillSwitchProvider*>(provider.get()), nullptr) << rawValue(kind);
      EXPECT_EQ(provider->id(), rawValue(kind));
      EXPECT_EQ(provider->displayName(), "Blocked by the VPN kill switch");
      EXPECT_FALSE(provider->isLocal());

      // Counts the calls of both callbacks; zero at the end shows that the error comes before
      // anything is delivered.
      int pieces = 0;
      EXPECT_THROW(provider->stream({}, [&](std::string_view) { ++pieces; }, {}), NetworkBlockedError);
      EXPECT_THROW(provider->streamEvents({}, [&](const StreamEvent&) { ++pieces; }, {}), NetworkBlockedError);
      EXPECT_THROW(provider->complete({}), NetworkBlockedError);
      EXPECT_EQ(pieces, 0);
      // Written out because the value of the error matters as well as its type. The private check
      // answers that the provider is not local, not that the network is blocked.
      try {
        provider->verifyPrivate("claude", {});
        ADD_FAILURE();
      } catch (const PrivateModeError& error) {
        EXPECT_EQ(error, PrivateModeError::providerIsNotLocal());
      }
    }
  }
}

TEST_F(ProviderFactory, GivesNothingForACloudKindWithoutAKey) {
  // The gate must be open here, since a closed one would give a KillSwitchProvider instead of
  // null.
  NetworkGate::shared().configure(true, VPNStatus::connected);
  for (const ProviderKind kind : kCloudKinds) {
    EXPECT_EQ(makeProvider(kind, std::nullopt), nullptr) << rawValue(kind);
    // For the factory an empty key is the same as none, so no client is made that would send an
    // empty token.
    EXPECT_EQ(makeProvider(kind, std::string()), nullptr) << rawValue(kind);
  }
}

TEST_F(ProviderFactory, MakesEachCloudKindsClientWithTheKeyAtItsServicesHTTPSAddress) {
  constexpr const char* key = "sk-factory-test-71c3";
  // The two ways the gate is open: the kill switch off whatever the VPN status, or on with the VPN
  // connected.
  const std::pair<bool, VPNStatus> openGates[] = {{false, VPNStatus::unknown}, {true, VPNStatus::connected}};
  for (const auto& [killSwitch, vpn] : openGates) {
    NetworkGate::shared().configure(killSwitch, vpn);

    const auto anthropic = makeProvider(ProviderKind::anthropic, std::string(key));
    const auto* claude = dynamic_cast<const AnthropicProvider*>(anthropic.get());
    ASSERT_NE(claude, nullptr);
    EXPECT_EQ(claude->id(), "anthropic");
    EXPECT_EQ(claude->baseURL(), "https://api.anthropic.com");
    EXPECT_EQ(claude->session(), CloudSession::shared());
    EXPECT_TRUE(claude->usesKey(key));

    // Both kinds share one client class, so the id and base URL are what tell them apart.
    const std::pair<ProviderKind, const char*> compatible[] = {{ProviderKind::openai, "https://api.openai.com/v1"},
                                                               {ProviderKind::openrouter, "https://openrouter.ai/api/v1"}};
    for (const auto& [kind, baseURL] : compatible) {
      const auto provider = makeProvider(kind, std::string(key));
      const auto* client = dynamic_cast<const OpenAICompatibleProvider*>(provider.get());
      ASSERT_NE(client, nullptr) << rawValue(kind);
      EXPECT_EQ(client->id(), rawValue(kind));
      EXPECT_EQ(client->baseURL(), baseURL);
      EXPECT_FALSE(client->isLocal());
      EXPECT_EQ(client->session(), CloudSession::shared());
      EXPECT_TRUE(client->usesKey(key)) << rawValue(kind);
    }
  }
}

TEST(ProviderKind, ListsItsKindsAndNamesThemForTheUser) {
  // The order is part of the check, with the local kind first.
  EXPECT_EQ(allProviderKinds(), (std::vector<ProviderKind>{ProviderKind::ollama, ProviderKind::anthropic,
                                                           ProviderKind::openai, ProviderKind::openrouter}));
  // The kind's name differs from the client's own display name, which is "Ollama (local)".
  EXPECT_EQ(displayName(ProviderKind::ollama), "Local (Ollama)");
  EXPECT_EQ(displayName(ProviderKind::openai), "OpenAI");
  EXPECT_EQ(missingKeySentence(ProviderKind::openrouter), "Add your OpenRouter API key in Settings first (Ctrl+,).");
  EXPECT_EQ(missingKeySentence(ProviderKind::anthropic), "Add your Anthropic API key in Settings first (Ctrl+,).");
}

}  // namespace provider_kind_tests
