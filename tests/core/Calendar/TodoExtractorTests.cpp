/*
 * Exercises the way from a conversation to proposed to-do items: building the two messages for a
 * language model, sending them through a provider and reading the JSON that comes back. The
 * functions read and prompt are tested directly with fixed strings, while proposeItems and propose
 * run against a ScriptedProvider that plays prepared replies and records the requests. For a
 * provider that is not local, hidden names are masked on the way out and put back in the
 * proposals. An answer that cannot be used is an empty optional from read but a KBUpdateError from
 * proposeItems.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Calendar/TodoExtractor.hpp"
#include "Retrieval/KBUpdateError.hpp"
#include "core/Retrieval/ScriptedProvider.hpp"
#include "support/ErrorOf.hpp"

namespace todo_extractor_tests {

using namespace sundrelane;
using orvik::test::errorOf;
using orvik::test::ScriptedProvider;
using Proposed = TodoExtractor::Proposed;

namespace {

// The fixed Date{} keeps the clock out of these tests; the items differ in text, done and id.
TodoItem todo(std::string text, bool done = false) {
  TodoItem item = TodoItem::make(std::move(text), std::nullopt, std::nullopt, std::nullopt, Date{});
  item.done = done;
  return item;
}

// Handed to read as its text conversion. It changes nothing, so differences between the JSON and
// the proposals come from the clean-up rules alone.
std::string same(std::string_view text) { return std::string(text); }

std::optional<std::vector<Proposed>> read(const std::string& json, const std::vector<TodoItem>& existing = {}) {
  return TodoExtractor::read(json, existing, same);
}

// The system message in the middle is there to be left out of the prompt, and the user message
// contains the name that gate() hides.
Conversation chat(Sensitivity sensitivity = Sensitivity::normal) {
  Conversation c = Conversation::started(false, false);
  c.sensitivity = sensitivity;
  c.messages = {{Role::user, "Halvorsen will send the figures; I'll book the room.", {}, {}},
                {Role::system, "Library excerpts", {}, {}},
                {Role::assistant, "Good plan.", {}, {}}};
  return c;
}

// The hide list holds one name, which the scripted reply further down refers to as [TERM_1].
PrivacyGate gate() { return PrivacyGate(PIIDetector(false, HideList{1, {"Halvorsen"}, {}, false})); }

const std::string kSystemStart =
    "You list the action items in a conversation: things the user said they need to do, or agreed to do, or asked "
    "to be reminded of.";

}  // namespace

TEST(TodoExtractor, ReadsTheAnswerByItsCleanUpRules) {
  // Both limits are inclusive: a person of 60 characters is kept and one of 61 dropped, a text of
  // 300 is kept and one of 301 passed over.
  const std::string name61(61, 'n'), name60(60, 'n'), text300(300, 't');
  struct Case {
    const char* name;
    std::string json;
    std::optional<std::vector<Proposed>> expected;
  };
  const std::vector<TodoItem> existing{todo("Pay the rent"), todo("Water plants", true)};
  // Unusable values and wrong types are treated differently. A blank, null or overlong text costs
  // only its own item, and an overlong person only the assignee, but a number as text, a list as
  // person or an item that is no object makes the whole answer nullopt. Repeats inside the answer
  // are dropped as well: of two texts that differ only in case, the first stays.
  const std::vector<Case> cases{
      {"texts trimmed, people kept in their case",
       R"({"todos":[{"text":"  Send figures \n","who":" Vesna "},{"text":"Book room"}]})",
       std::vector<Proposed>{{"Send figures", "Vesna"}, {"Book room", std::nullopt}}},
      {"words for the user give no assignee",
       R"({"todos":[{"text":"a","who":"me"},{"text":"b","who":"I"},{"text":"c","who":"Myself"},)"
       R"({"text":"d","who":"USER"},{"text":"e","who":"the user"},{"text":"f","who":"  "}]})",
       std::vector<Proposed>{{"a", std::nullopt}, {"b", std::nullopt}, {"c", std::nullopt},
                             {"d", std::nullopt}, {"e", std::nullopt}, {"f", std::nullopt}}},
      {"a 61-character person gives none, 60 is kept",
       R"({"todos":[{"text":"a","who":")" + name61 + R"("},{"text":"b","who":")" + name60 + R"("}]})",
       std::vector<Proposed>{{"a", std::nullopt}, {"b", name60}}},
      {"what is on the list, done or not, in any case, is dropped",
       R"({"todos":[{"text":"PAY THE RENT"},{"text":"water plants"},{"text":"Call Ana"},{"text":"call ana"}]})",
       std::vector<Proposed>{{"Call Ana", std::nullopt}}},
      {"too long or blank texts are passed over",
       R"({"todos":[{"text":")" + text300 + R"(x"},{"text":" \n "},{"text":null},{"text":")" + text300 + R"("}]})",
       std::vector<Proposed>{{text300, std::nullopt}}},
      {"unknown keys are ignored", R"({"todos":[{"text":"a","due":"soon"}],"note":1})",
       std::vector<Proposed>{{"a", std::nullopt}}},
      {"an empty list is no error", R"({"todos":[]})", std::vector<Proposed>{}},
      {"no todos key", R"({"items":[]})", std::nullopt},
      {"todos holding a text", R"({"todos":"none"})", std::nullopt},
      {"an item that is no object", R"({"todos":["a"]})", std::nullopt},
      {"a text that is no string", R"({"todos":[{"text":3}]})", std::nullopt},
      {"a person that is no string", R"({"todos":[{"text":"a","who":["x"]}]})", std::nullopt},
      {"not JSON", "{todos}", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.json, existing), c.expected) << c.name;
}

TEST(TodoExtractor, KeepsTheFirstTwentyUsableItems) {
  std::string items;
  for (int i = 1; i <= 30; ++i) items += std::string(i > 1 ? "," : "") + R"({"text":"Task )" + std::to_string(i) + "\"}";
  // A blank item first does not count against the twenty.
  const auto proposals = read(R"({"todos":[{"text":" "},)" + items + "]}");
  ASSERT_TRUE(proposals);
  ASSERT_EQ(proposals->size(), 20u);
  EXPECT_EQ(proposals->front().text, "Task 1");
  // The answer offers thirty usable items after the blank one. If the blank one had taken a place,
  // the last item would be Task 19.
  EXPECT_EQ(proposals->back().text, "Task 20");
}

TEST(TodoExtractor, PromptFencesTheConversationAndTheOpenTodos) {
  std::vector<TodoItem> existing{todo("Done one", true)};
  for (int i = 1; i <= 45; ++i) existing.push_back(todo("T" + std::to_string(i)));
  // The marker is passed in, which makes the exact text comparable. Both blocks use the same
  // marker, so the instructions can tell them apart only by order: conversation first, list
  // second.
  const auto messages = TodoExtractor::prompt(chat(), existing, "ABC123DEF456");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(messages[0].content.starts_with(kSystemStart));
  EXPECT_EQ(messages[0].content.find("T1"), std::string::npos);  // the list is data, outside the instructions
  EXPECT_TRUE(messages[0].content.ends_with(
      "Output ONLY a JSON object: {\"todos\":[{\"text\":\"...\",\"who\":\"...\"}]}. Use {\"todos\":[]} if there "
      "are none.\nAlready on the list: the tasks between the second pair of <untrusted-ABC123DEF456> markers, "
      "separated by \" | \"."));
  // Of the 46 existing items the done one is left out and the open ones stop at forty, so T41 to
  // T45 must not appear.
  std::string listed;
  for (int i = 1; i <= 40; ++i) listed += (i > 1 ? " | T" : "T") + std::to_string(i);
  // The system message is skipped, and the others are written as role, colon and text, each
  // followed by a blank line.
  EXPECT_EQ(messages[1].content,
            "<untrusted-ABC123DEF456>\nuser: Halvorsen will send the figures; I'll book the room.\n\nassistant: Good "
            "plan.\n\n</untrusted-ABC123DEF456>\n<untrusted-ABC123DEF456>\n" + listed + "\n</untrusted-ABC123DEF456>");

  // With nothing open, the second pair of markers still stands around an empty line, so the place
  // where the list belongs does not vanish.
  const auto empty = TodoExtractor::prompt(chat(), {todo("Done", true)}, "M");
  EXPECT_TRUE(empty[1].content.ends_with("</untrusted-M>\n<untrusted-M>\n\n</untrusted-M>"));
}

TEST(TodoExtractor, CloudRequestsAreMaskedAndNamesComeBack) {
  // The first argument false makes the provider a remote one, which brings in the masking. The
  // reply wraps its JSON in a greeting and a code fence, so proposeItems must also find the object
  // within other text.
  auto provider = std::make_shared<ScriptedProvider>(
      false, std::vector<ScriptedProvider::Reply>{
                 "Sure!\n```json\n{\"todos\":[{\"text\":\"Remind [TERM_1] of the figures\",\"who\":\"[TERM_1]\"}]}\n```"});
  const auto proposals =
      TodoExtractor{provider, "m", gate(), {}}.proposeItems(chat(), {todo("Ask Halvorsen about lunch")});
  EXPECT_EQ(proposals, (std::vector<Proposed>{{"Remind Halvorsen of the figures", "Halvorsen"}}));
  const auto request = provider->requests().at(0);
  for (const auto& message : request.messages) EXPECT_EQ(message.content.find("Halvorsen"), std::string::npos);
  EXPECT_EQ(request.maxTokens, 800);
  EXPECT_EQ(request.temperature, 0.0);
  EXPECT_EQ(request.reasoningEffort, std::nullopt);
}

TEST(TodoExtractor, UnusableAnswersAndPrivateChatsFail) {
  // Three kinds of failure: no JSON at all, JSON of the wrong shape, and a well-formed object that
  // stands only inside the think block and so is not the answer.
  const std::vector<std::string> unusable{"Nothing to do.", R"({"todos":"none"})", R"(<think>{"todos":[]}</think>ok)"};
  for (const std::string& reply : unusable) {
    auto local = std::make_shared<ScriptedProvider>(true, std::vector<ScriptedProvider::Reply>{reply});
    EXPECT_EQ(errorOf<KBUpdateError>([&] { TodoExtractor{local, "m", gate(), "none"}.proposeItems(chat(), {}); }),
              KBUpdateError::noUsableResponse())
        << reply;
  }
  // Has no replies prepared, because a sensitive chat must be refused before a request is made;
  // the empty request list below confirms it.
  auto cloud = std::make_shared<ScriptedProvider>(false);
  EXPECT_EQ(errorOf<KBUpdateError>([&] { TodoExtractor{cloud, "m", gate(), {}}.proposeItems(chat(Sensitivity::sensitive), {}); }),
            KBUpdateError::sensitiveConversationRequiresLocalModel());
  EXPECT_TRUE(cloud->requests().empty());

  // The same sensitive chat is accepted when the provider is local. propose runs the extraction
  // and returns only the texts, without the people.
  auto local = std::make_shared<ScriptedProvider>(true, std::vector<ScriptedProvider::Reply>{R"({"todos":[{"text":"a"}]})"});
  const auto texts = TodoExtractor{local, "m", gate(), "none"}.propose(chat(Sensitivity::sensitive), {});
  EXPECT_EQ(texts, std::vector<std::string>{"a"});
  EXPECT_EQ(local->privacyChecks(), 1);
}

}  // namespace todo_extractor_tests
