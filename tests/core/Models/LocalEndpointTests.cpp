/*
 * Checks the rule that a Private conversation may only reach a model server on this machine. An
 * endpoint's host is either a numeric address, judged directly, or a name, which is looked up and
 * replaced in the URL by one of its loopback answers, so the later connection does not depend on a
 * second lookup. A table-driven resolver stands in for the system's and records what it was asked,
 * which lets the tests tell the two routes apart. The isolated session and the refusal sentences
 * complete the rule.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Models/LocalEndpoint.hpp"
#include "Models/PrivateModeError.hpp"
#include "Platform/HostResolver.hpp"
#include "core/Models/TableResolver.hpp"

namespace local_endpoint_tests {

using namespace std::chrono_literals;
using namespace sundrelane;

using orvik::test::TableResolver;

TEST(LocalEndpoint, KnowsLoopbackAddresses) {
  struct Case {
    const char* address;
    bool loopback;
  };
  const Case cases[] = {
      {"127.0.0.1", true},         {"127.255.255.254", true},   {"127.1.2.3", true},
      {"::1", true},               {"::ffff:127.0.0.1", true},  {"::ffff:7f00:1", true},
      {"128.0.0.1", false},        {"10.0.0.2", false},         {"0.0.0.0", false},
      {"::", false},               {"::2", false},              {"::ffff:10.0.0.1", false},
      {"::127.0.0.1", false},      {"fe80::1", false},          {"::1%lo", false},
      {"localhost", false},        {"", false},                 {"[::1]", false},
      {"127.0.0.1 ", false},       {"1::1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LocalEndpoint::isLoopback(c.address), c.loopback) << c.address;
}

TEST(LocalEndpoint, PinsLoopbackAddressesAndNamesThatOnlyMeanLoopback) {
  struct Case {
    const char* url;
    std::vector<std::string> answers;  // for the name "localhost"
    const char* pinned;
    bool asksResolver;
  };
  const Case cases[] = {
      {"http://127.0.0.1:11434", {}, "http://127.0.0.1:11434", false},
      {"http://127.0.0.1:11434/api?x=1#f", {}, "http://127.0.0.1:11434/api?x=1#f", false},
      {"http://localhost:11434/api", {"::1", "127.0.0.1"}, "http://127.0.0.1:11434/api", true},
      {"http://localhost:11434/api", {"::1"}, "http://[::1]:11434/api", true},
      {"http://localhost:11434/api", {"127.0.0.2", "127.0.0.1"}, "http://127.0.0.2:11434/api", true},
      {"http://user:pw@localhost:1/a/b?q=2", {"127.0.0.1"}, "http://user:pw@127.0.0.1:1/a/b?q=2", true},
      {"http://[::1]:11434/", {}, "http://[::1]:11434/", false},
      {"http://[::ffff:127.0.0.1]:11434/", {}, "http://[::ffff:127.0.0.1]:11434/", false},
  };
  for (const Case& c : cases) {
    // A new resolver for each case, so that asked() holds only the lookups of this URL.
    const TableResolver resolver({{"localhost", c.answers}});
    std::string pinned;
    ASSERT_NO_THROW(pinned = LocalEndpoint::pin(c.url, resolver)) << c.url;
    EXPECT_EQ(pinned, c.pinned) << c.url;
    EXPECT_EQ(!resolver.asked().empty(), c.asksResolver) << c.url;
  }
}

TEST(LocalEndpoint, RefusesAddressesOutsideThisMachine) {
  struct Case {
    const char* url;
    std::vector<std::string> answers;  // for the name "model.test"
    PrivateModeError expected;
    bool asksResolver;
  };
  const Case cases[] = {
      {"http://10.0.0.2:11434", {}, PrivateModeError::notLoopback("10.0.0.2"), false},
      {"http://[::ffff:10.0.0.1]:11434", {}, PrivateModeError::notLoopback("[::ffff:10.0.0.1]"), false},
      {"http://model.test:11434", {"127.0.0.1", "192.168.1.5"}, PrivateModeError::resolvesElsewhere("model.test"), true},
      {"http://model.test:11434", {}, PrivateModeError::resolvesElsewhere("model.test"), true},
      {"http://model.test:11434", {"fe80::1%eth0"}, PrivateModeError::resolvesElsewhere("model.test"), true},
      {"http://unknown.test:11434", {"127.0.0.1"}, PrivateModeError::resolvesElsewhere("unknown.test"), true},
      {"unix:/run/ollama.sock", {}, PrivateModeError::notLoopback("unknown"), false},
      {"", {}, PrivateModeError::notLoopback("unknown"), false},
  };
  for (const Case& c : cases) {
    const TableResolver resolver({{"model.test", c.answers}});
    try {
      LocalEndpoint::pin(c.url, resolver);
      ADD_FAILURE() << c.url;
    } catch (const PrivateModeError& error) {
      EXPECT_EQ(error, c.expected) << c.url << ": " << error.what();
    }
    // Placed after the catch so that it also runs for refused URLs: a numeric host must be turned
    // down without a lookup.
    EXPECT_EQ(!resolver.asked().empty(), c.asksResolver) << c.url;
  }
}

TEST(LocalEndpoint, MakesAnIsolatedSession) {
  const HttpSession session = LocalEndpoint::makeSession(300s);
  EXPECT_EQ(session.requestTimeout, 300s);
  EXPECT_EQ(session.resourceTimeout, 900s);
  // Pinning covers only the first address. A redirect or a proxy could still carry the request to
  // another machine, so both must be off.
  EXPECT_FALSE(session.followRedirects);
  EXPECT_FALSE(session.useProxy);
}

TEST(SystemHostResolver, GivesNumericHostsBackAsTheyAre) {
  const SystemHostResolver resolver;
  const auto v4 = resolver.addresses("127.0.0.1");
  ASSERT_FALSE(v4.empty());
  // A system lookup can list the same address more than once, so every entry is compared and the
  // number of entries is left open.
  for (const std::string& address : v4) EXPECT_EQ(address, "127.0.0.1");
  EXPECT_TRUE(resolver.addresses("").empty());
}

TEST(PrivateModeError, SaysWhyNothingWasSent) {
  struct Case {
    PrivateModeError error;
    const char* sentence;
  };
  const Case cases[] = {
      {PrivateModeError::notLoopback("unknown"),
       "This conversation is Private, but the model's address (unknown) is not on this computer. Nothing was sent."},
      {PrivateModeError::resolvesElsewhere("model.test"),
       "This conversation is Private, but the model's address (model.test) points to a computer other than this "
       "computer. Nothing was sent."},
      {PrivateModeError::modelNotLocal("qwen3:8b"),
       "This conversation is Private, but the model \u201Cqwen3:8b\u201D is hosted outside this computer. Choose a "
       "model that is installed on this computer. Nothing was sent."},
      {PrivateModeError::cannotConfirm("qwen3:8b"),
       "This conversation is Private, but Orvik could not confirm that the model \u201Cqwen3:8b\u201D runs on this "
       "computer. Nothing was sent."},
      {PrivateModeError::providerIsNotLocal(),
       "This conversation is Private, but the selected model is a cloud model. Nothing was sent."},
      {PrivateModeError::redirected(),
       "This conversation is Private, but the local model server tried to send the request somewhere else. "
       "Nothing was sent."},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.error.what(), c.sentence);
  // Equality covers both the kind of refusal and its detail. The refusal tests depend on this: if
  // the detail were ignored, an error naming the wrong host or model would pass them.
  EXPECT_EQ(PrivateModeError::cannotConfirm("a"), PrivateModeError::cannotConfirm("a"));
  EXPECT_FALSE(PrivateModeError::cannotConfirm("a") == PrivateModeError::cannotConfirm("b"));
  EXPECT_FALSE(PrivateModeError::cannotConfirm("a") == PrivateModeError::modelNotLocal("a"));
}

}  // namespace local_endpoint_tests
