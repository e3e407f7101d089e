/*
 * Runs whole proposals from a conversation to validated changes, with a temporary section on disk
 * and a scripted model and page selector. The engine checks privacy, asks the selector for pages,
 * builds the prompt, calls the model and sorts its answer into changes and refusals. The fixture
 * keeps the latest provider and selector, so a test can look at what was sent and offered as well
 * as at the result. Two tests follow the second call, made after an answer that gave nothing or a
 * prompt that was too long.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Library/KnowledgeBase.hpp"
#include "Models/ProviderError.hpp"
#include "Retrieval/KBUpdateEngine.hpp"
#include "Retrieval/KBUpdateError.hpp"
#include "core/Library/LibraryTestSupport.hpp"
#include "core/Retrieval/ScriptedProvider.hpp"
#include "support/ErrorOf.hpp"
#include "support/TempDir.hpp"

namespace kb_update_propose_tests {

using namespace sundrelane;
using orvik::test::errorOf;
using orvik::test::ListedDetails;
using orvik::test::markerIn;
using orvik::test::ScriptedProvider;
using orvik::test::TempDir;
using orvik::test::library::pageOf;

namespace {

// Returns the same ids whatever it is asked, and remembers what it was offered.
class FixedSelector final : public PageSelector {
 public:
  explicit FixedSelector(std::vector<std::string> paths) {
    for (const std::string& path : paths) ids_.push_back(PageID::fromPath(path));
  }
  // The limit is recorded but not applied, so a test can hand the engine ids beyond it, or ids
  // without a page.
  std::vector<PageID> select(const Conversation&, const std::vector<SectionPage>& pages, std::size_t limit,
                             std::stop_token) override {
    offered = pages.size();
    limits.push_back(limit);
    return ids_;
  }
  std::size_t offered = 0;
  std::vector<std::size_t> limits;

 private:
  std::vector<PageID> ids_;
};

ChatMessage said(Role role, std::string content) { return {role, std::move(content), std::nullopt, std::nullopt}; }

class Proposing : public ::testing::Test {
 public:
  // Member order matters: dir is declared before kb because kb is built from its path.
  Proposing() : kb(dir.path()) {}

  // Replaces the shared provider and selector, so requests() and the selector's records start
  // fresh and speak for the engine made last. An earlier engine keeps its own pair alive, but the
  // fixture can no longer inspect it.
  KBUpdateEngine engineWith(bool local, std::vector<ScriptedProvider::Reply> replies, std::vector<std::string> select = {},
                            std::vector<std::string> details = {}) {
    provider = std::make_shared<ScriptedProvider>(local, std::move(replies));
    selector = std::make_shared<FixedSelector>(std::move(select));
    KBUpdateEngine engine;
    engine.provider = provider;
    engine.model = "m1";
    engine.selector = selector;
    engine.privacy = std::make_shared<ListedDetails>(std::move(details));
    return engine;
  }

  std::vector<ChatRequest> requests() const { return provider->requests(); }

  Conversation conversation{Conversation::make(Uuid::random(), "t", Date{}, Sensitivity::normal,
                                               {said(Role::user, "Tulips bloom in April.")}, std::nullopt, std::nullopt)};
  TempDir dir;
  KnowledgeBase kb;
  std::shared_ptr<ScriptedProvider> provider;
  std::shared_ptr<FixedSelector> selector;
};

TEST_F(Proposing, APrivateConversationNeverReachesACloudModel) {
  KBUpdateEngine engine = engineWith(false, {"{\"edits\":[]}"});
  conversation.sensitivity = Sensitivity::sensitive;
  EXPECT_EQ(errorOf<KBUpdateError>([&] { engine.propose(conversation, kb); }),
            KBUpdateError::sensitiveConversationRequiresLocalModel());
  EXPECT_TRUE(requests().empty());
  // The refusal comes before pages are chosen, so the selector does not see the conversation
  // either.
  EXPECT_EQ(selector->limits.size(), 0u);

  // The false makes the list of details to hide unreadable. The engine then cannot tell what to
  // hide, so even a normal conversation is held back from the cloud model.
  engine.privacy = std::make_shared<ListedDetails>(std::vector<std::string>{}, false);
  conversation.sensitivity = Sensitivity::normal;
  EXPECT_EQ(errorOf<KBUpdateError>([&] { engine.propose(conversation, kb); }), KBUpdateError::hideListUnreadable());
  EXPECT_TRUE(requests().empty());
}

TEST_F(Proposing, AnEmptySectionStillAsksAndCanOnlyCreatePages) {
  KBUpdateEngine engine = engineWith(true, {R"({"edits":[{"path":"garden/tulips","body":"Bloom in April.","reason":"r"}]})"});
  const KBUpdateProposal proposal = engine.propose(conversation, kb);
  ASSERT_EQ(proposal.changes.size(), 1u);
  EXPECT_TRUE(proposal.changes[0].isNew());
  EXPECT_EQ(proposal.changes[0].source, "Tulips bloom in April.");
  ASSERT_EQ(requests().size(), 1u);
  const ChatRequest request = requests()[0];
  EXPECT_EQ(request.maxTokens, 4096);
  EXPECT_EQ(request.temperature, 0.0);
  // The marker differs from prompt to prompt, so it is read back from the sent text and used to
  // build both expected messages.
  const std::string nonce = markerIn(request.messages[0].content);
  EXPECT_EQ(request.messages[0].content, engine.systemPrompt(nonce));
  EXPECT_EQ(request.messages[1].content, engine.userPrompt(conversation, {}, nonce));
  EXPECT_EQ(selector->offered, 0u);
  // The selector is asked even with no pages to offer; 5 is the limit passed under default
  // settings.
  EXPECT_EQ(selector->limits, std::vector<std::size_t>{5});
}

TEST_F(Proposing, PagesAreShownWithinThePageBudget) {
  kb.write(pageOf("One", std::string(8999, 'a')), PageID::fromPath("one"));  // read back with a final line feed
  kb.write(pageOf("Two", std::string(11999, 'b')), PageID::fromPath("two"));
  kb.write(pageOf("Three", std::string(4999, 'c')), PageID::fromPath("three"));
  kb.write(pageOf("Four", std::string(2999, 'd')), PageID::fromPath("four"));
  // The selector also names a page that does not exist, which is passed over without an error.
  // Page three with 5000 characters is left out, yet four with 3000 after it is shown: a page that
  // does not fit is skipped and the later ones are still tried.
  KBUpdateEngine engine = engineWith(true, {R"({"edits":[{"path":"four","body":"new four"},{"path":"one","body":"new one"},)"
                                            R"({"path":"three","append":"more"}]})"},
                                     {"one", "missing", "two", "three", "four"});
  // Rewriting is switched on, yet only four may be rewritten. Page one was shown and still takes
  // additions only, so the switch alone does not decide.
  engine.limits.allowRewrite = true;
  const KBUpdateProposal proposal = engine.propose(conversation, kb);
  const std::string user = requests().at(0).messages[1].content;
  EXPECT_NE(user.find("page=\"one\""), std::string::npos);
  EXPECT_NE(user.find("page=\"two\""), std::string::npos);
  EXPECT_EQ(user.find("page=\"three\""), std::string::npos);
  EXPECT_NE(user.find("page=\"four\""), std::string::npos);
  ASSERT_EQ(proposal.changes.size(), 1u);
  EXPECT_EQ(proposal.changes[0].pageID, PageID::fromPath("four"));
  EXPECT_EQ(proposal.rejected,
            (std::vector<std::string>{"one: existing pages can only be added to (use \"append\"), not rewritten",
                                      "three: page exists but wasn't provided for editing"}));
  EXPECT_EQ(selector->offered, 4u);
}

TEST_F(Proposing, PersonalDetailsBeforeACloudCall) {
  // The address stands in the page and not in the conversation, so finding it proves that the
  // chosen pages are checked too.
  kb.write(pageOf("Contacts", "ada@example.org"), PageID::fromPath("contacts"));
  KBUpdateEngine blocked = engineWith(false, {"{\"edits\":[]}"}, {"contacts"}, {"ada@example.org"});
  blocked.piiPolicy = PIIPolicy::block;
  const std::optional<KBUpdateError> error = errorOf<KBUpdateError>([&] { blocked.propose(conversation, kb); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), KBUpdateError::Case::personalDataFound);
  // Without this check the loop below would pass on an empty list.
  ASSERT_FALSE(error->findings().empty());
  for (const PIIFinding& finding : error->findings()) EXPECT_EQ(finding.text, "ada@example.org");
  EXPECT_TRUE(requests().empty());

  // No policy is set here, and by default details are masked instead of refused. The address
  // becomes [PII_1] and the month [PII_2]; the model answers with these names, and the engine puts
  // the real words back before the change is returned.
  KBUpdateEngine masked = engineWith(false, {R"({"edits":[{"path":"contacts","append":"Write to [PII_1] in [PII_2]."}]})"},
                                     {"contacts"}, {"ada@example.org", "April"});
  const KBUpdateProposal proposal = masked.propose(conversation, kb);
  const std::vector<ChatRequest> sent = requests();
  for (const ChatMessage& message : sent.at(0).messages) {
    EXPECT_EQ(message.content.find("ada@example.org"), std::string::npos);
    EXPECT_EQ(message.content.find("April"), std::string::npos);
  }
  ASSERT_EQ(proposal.changes.size(), 1u);
  EXPECT_EQ(proposal.changes[0].after.body, "ada@example.org\n\nWrite to ada@example.org in April.");

  // The blocking policy does not stop a local model, which gets the address unmasked.
  KBUpdateEngine local = engineWith(true, {"{\"edits\":[]}"}, {"contacts"}, {"ada@example.org"});
  local.piiPolicy = PIIPolicy::block;
  EXPECT_EQ(local.propose(conversation, kb), KBUpdateProposal{});
  EXPECT_NE(requests().at(0).messages[1].content.find("ada@example.org"), std::string::npos);
}

TEST_F(Proposing, InsistingAsksOnceMoreWhenTheAnswerGaveNothing) {
  const std::string retry =
      "Your answer had no usable edits. The user pressed Save, so something here is worth keeping. Propose at "
      "least one edit now, following the same rules, as the JSON object only.";
  struct Case {
    const char* name;
    std::vector<ScriptedProvider::Reply> replies;
    std::size_t calls;
    std::size_t changes;
    std::size_t rejected;
  };
  // A second call is made only when the first answer yields neither a change nor a refusal. A
  // refused path counts as a result and is reported after one call, and two empty answers end in
  // an empty proposal, not an error.
  const Case cases[] = {
      {"empty twice", {"{\"edits\":[]}", "{\"edits\":[]}"}, 2, 0, 0},
      {"unusable, then an edit", {"no json", R"({"edits":[{"path":"a","body":"b"}]})"}, 2, 1, 0},
      {"only a refused edit", {R"({"edits":[{"path":"BAD","body":"b"}]})"}, 1, 0, 1},
      {"an edit at once", {R"({"edits":[{"path":"a","body":"b"}]})"}, 1, 1, 0},
  };
  for (const Case& c : cases) {
    KBUpdateEngine engine = engineWith(true, c.replies);
    engine.insistOnSaving = true;
    const KBUpdateProposal proposal = engine.propose(conversation, kb);
    EXPECT_EQ(proposal.changes.size(), c.changes) << c.name;
    EXPECT_EQ(proposal.rejected.size(), c.rejected) << c.name;
    const std::vector<ChatRequest> sent = requests();
    ASSERT_EQ(sent.size(), c.calls) << c.name;
    // The retry repeats the first two messages unchanged and adds the request as a third; the
    // model's own failed answer is not sent back to it.
    if (c.calls == 2) {
      ASSERT_EQ(sent[1].messages.size(), 3u);
      EXPECT_EQ(sent[1].messages[0], sent[0].messages[0]);
      EXPECT_EQ(sent[1].messages[1], sent[0].messages[1]);
      EXPECT_EQ(sent[1].messages[2], said(Role::user, retry));
    }
  }
  // Without insisting, the same unreadable answer fails after a single call.
  KBUpdateEngine plain = engineWith(true, {"no json"});
  EXPECT_EQ(errorOf<KBUpdateError>([&] { plain.propose(conversation, kb); }), KBUpdateError::noUsableResponse());
  EXPECT_EQ(requests().size(), 1u);
}

TEST_F(Proposing, APromptTooLongIsTriedOnceMoreWithSmallerLimits) {
  kb.write(pageOf("Long", std::string(5000, 'x')), PageID::fromPath("long"));
  const auto tooLong = std::make_exception_ptr(ProviderError::promptTooLong(9000, 8000));
  KBUpdateEngine engine = engineWith(true, {tooLong, "{\"edits\":[]}"}, {"long"});
  EXPECT_EQ(engine.propose(conversation, kb), KBUpdateProposal{});
  const std::vector<ChatRequest> sent = requests();
  ASSERT_EQ(sent.size(), 2u);
  // The second attempt goes back to the selector with 2 in place of 5 and builds a new prompt. The
  // page of 5000 characters, whole in the first, is now cut, and the marker is a different one.
  EXPECT_EQ(selector->limits, (std::vector<std::size_t>{5, 2}));
  EXPECT_EQ(sent[0].messages[1].content.find("[... page continues; not shown ...]"), std::string::npos);
  EXPECT_NE(sent[1].messages[1].content.find("[... page continues; not shown ...]"), std::string::npos);
  EXPECT_NE(markerIn(sent[0].messages[0].content), markerIn(sent[1].messages[0].content));

  // The third reply would succeed but is not reached: a second refusal goes on to the caller as a
  // provider error.
  KBUpdateEngine twice = engineWith(true, {tooLong, tooLong, "{\"edits\":[]}"});
  const auto error = errorOf<ProviderError>([&] { twice.propose(conversation, kb); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), ProviderError::Case::promptTooLong);
  EXPECT_EQ(requests().size(), 2u);
}

}  // namespace

}  // namespace kb_update_propose_tests
