/*
 * Feeds hand-written JSON answers to KBUpdateEngine::validate and checks which edits become page
 * changes and which become refusal lines. The fixture stores three pages in a knowledge base under
 * a temporary directory, and its validate helper passes them on in lists that give each page
 * different rights. Tests that need other lists, or a restore function that really replaces text,
 * call the engine directly. Limits belong to the fixture's engine, and GoogleTest builds a new
 * fixture for each test, so a changed limit lasts until the end of its test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Library/KnowledgeBase.hpp"
#include "Retrieval/KBUpdateEngine.hpp"
#include "Retrieval/KBUpdateError.hpp"
#include "support/ErrorOf.hpp"
#include "support/TempDir.hpp"
#include "core/Library/LibraryTestSupport.hpp"

namespace kb_update_validate_tests {

using namespace sundrelane;
using orvik::test::library::pageOf;
using orvik::test::errorOf;
using orvik::test::TempDir;

namespace {

// For answers that hold no placeholders: the text comes back as it went in, copied because the
// result must own its characters.
const KBUpdateEngine::Restore unchanged = [](std::string_view text) { return std::string(text); };

// A section with a page the model was shown ("notes/garden"), one it was not ("notes/hidden"), and a
// shown page that may be rewritten ("notes/short", 100 characters as read).
class Validation : public ::testing::Test {
 protected:
  // dir has to stay declared above kb: members are built in declaration order and kb takes its
  // path from dir. Destruction runs the other way, so the directory outlives the knowledge base.
  Validation() : kb(dir.path()) {
    // The extra line feeds at the end are there for the addition test, which expects them to
    // shrink to one blank line before the new text.
    kb.write(pageOf("Garden", "Dig beds.\nPlant tulips.\n\n\n", {"home"}), garden);
    kb.write(pageOf("Hidden", "secret"), hidden);
    // 99 characters plus the line feed make 100, so a length in a rewrite test reads directly as a
    // percentage.
    kb.write(pageOf("Short", std::string(99, 's')), shortPage);  // read back with a final line feed
    // Rewriting is on for the whole fixture; the "rewrite off" row turns it off for itself.
    engine.limits.allowRewrite = true;
  }

  // The three lists are the pages shown, the pages that may be rewritten and the pages that exist.
  // Garden is missing from the second, so it takes additions but no new body; hidden is in the
  // third alone, so any edit to it is refused.
  KBUpdateProposal validate(const std::string& raw, const std::string& conversation = "") const {
    return engine.validate(raw, kb, {garden, shortPage}, {shortPage}, {garden, hidden, shortPage}, unchanged,
                           conversation);
  }

  const PageID garden = PageID::fromPath("notes/garden");
  const PageID hidden = PageID::fromPath("notes/hidden");
  const PageID shortPage = PageID::fromPath("notes/short");
  TempDir dir;
  KnowledgeBase kb;
  KBUpdateEngine engine;
};

// Edits go in as raw JSON, so the caller does the escaping. An empty list gives {"edits":[]}.
std::string answer(const std::vector<std::string>& edits) {
  std::string text = "{\"edits\":[";
  for (std::size_t i = 0; i < edits.size(); ++i) text += (i ? "," : "") + edits[i];
  return text + "]}";
}

TEST_F(Validation, EachRefusalHasItsLine) {
  struct Case {
    const char* name;
    // Left empty when the row runs with the fixture's settings.
    std::function<void(KBUpdateEngine&)> configure;
    std::vector<std::string> edits;
    // Refusal lines in the order of the edits. An edit without a line here must have become a
    // change.
    std::vector<std::string> rejected;
  };
  std::vector<std::string> ten;
  // Ten valid new pages: p0 to p7 are accepted and p8 and p9 are refused, which pins the default
  // limit at eight edits.
  for (int i = 0; i < 10; ++i) ten.push_back("{\"path\":\"new/p" + std::to_string(i) + "\",\"body\":\"x\"}");
  // Some rows pin finer rules. An edit without a path is named by its position, counted from one.
  // A page refused for its folder still counts as seen, so a second edit for it is a duplicate,
  // while an empty edit leaves the page free. Allowing "people" covers people/ada but not
  // people/team/ada. An addition is measured without its outer spaces: "  12345  " passes a limit
  // of 5 and "123456" does not.
  const Case cases[] = {
      {"too many", {}, ten, {"new/p8: too many edits in one update", "new/p9: too many edits in one update"}},
      {"no path", {}, {R"({"path":"a","body":"x"})", R"({"body":"x"})"}, {"edit #2: invalid page path"}},
      {"bad path", {}, {R"({"path":"Bad Path","body":"x"})", R"({"path":"a/b/c/d/e","body":"x"})"},
       {"Bad Path: invalid page path", "a/b/c/d/e: invalid page path"}},
      {"empty", {}, {R"({"path":"a","body":"  ","append":"\n"})"}, {"a: empty edit"}},
      {"duplicate after a refusal",
       [](KBUpdateEngine& e) { e.allowedFolders = {"people"}; },
       {R"({"path":"ada","body":"x"})", R"({"path":"ada","body":"y"})"},
       {"ada: not in an allowed folder", "ada: duplicate edit for the same page"}},
      {"an empty edit marks nothing seen", {}, {R"({"path":"a","body":""})", R"({"path":"a","body":"y"})"},
       {"a: empty edit"}},
      {"not shown", {}, {R"({"path":"notes/hidden","append":"more"})"},
       {"notes/hidden: page exists but wasn't provided for editing"}},
      {"folders",
       [](KBUpdateEngine& e) { e.allowedFolders = {"people"}; },
       {R"({"path":"people/ada","body":"x"})", R"({"path":"ada","body":"x"})",
        R"({"path":"people/team/ada","body":"x"})"},
       {"ada: not in an allowed folder", "people/team/ada: not in an allowed folder"}},
      {"addition too large",
       [](KBUpdateEngine& e) { e.limits.maxAppendCharacters = 5; },
       {R"({"path":"notes/garden","append":"  12345  "})", R"({"path":"notes/short","append":"123456"})"},
       {"notes/short: addition too large"}},
      {"already there", {}, {R"({"path":"notes/garden","append":"Plant tulips."})"},
       {"notes/garden: that text is already on the page"}},
      {"rewrite off",
       [](KBUpdateEngine& e) { e.limits.allowRewrite = false; },
       {R"({"path":"notes/short","body":"new"})"},
       {"notes/short: existing pages can only be added to (use \"append\"), not rewritten"}},
      {"rewrite of a page not shown whole", {}, {R"({"path":"notes/garden","body":"new"})"},
       {"notes/garden: existing pages can only be added to (use \"append\"), not rewritten"}},
      {"too large",
       [](KBUpdateEngine& e) { e.limits.maxBodyCharacters = 4; },
       {R"({"path":"a","body":"12345"})", R"({"path":"b","body":"1234"})", R"({"path":"notes/short","body":"12345"})"},
       {"a: page too large", "notes/short: page too large"}},
  };
  for (const Case& c : cases) {
    // The engine is copied before the row configures it and put back afterwards, or one row's
    // folders and limits would reach the next.
    const KBUpdateEngine saved = engine;
    if (c.configure) c.configure(engine);
    const KBUpdateProposal proposal = validate(answer(c.edits));
    EXPECT_EQ(proposal.rejected, c.rejected) << c.name;
    // No edit may vanish or be counted twice: in the first row 8 changes and 2 refusals account
    // for the 10 edits.
    EXPECT_EQ(proposal.changes.size() + proposal.rejected.size(), c.edits.size()) << c.name;
    engine = saved;
  }
}

// An answer with nothing to work on throws, unlike a single bad edit, which costs one refusal
// line. The three texts are plain prose, an object without edits, and an edit with neither path
// nor text.
TEST_F(Validation, AnAnswerWithoutUsableJSONFails) {
  for (const char* raw : {"Nothing to add.", "{}", "{\"edits\":[{\"tags\":\"x\"}]}"}) {
    const auto error = errorOf<KBUpdateError>([&] { validate(raw); });
    ASSERT_TRUE(error) << raw;
    EXPECT_EQ(error->kind(), KBUpdateError::Case::noUsableResponse);
  }
  // An empty edit list is a valid answer meaning no changes, even with prose in front of the JSON.
  EXPECT_EQ(validate("ok {\"edits\":[]}"), KBUpdateProposal{});
}

TEST_F(Validation, AnAdditionGoesAfterOneBlankLine) {
  const KBUpdateProposal proposal =
      validate(answer({R"({"path":"notes/garden","append":"Water daily.\\nWeed weekly.","body":"ignored",)"
                       R"("title":"Other","tags":["b","home","b"],"reason":"gardening"})"}),
               "How often? Water daily. And weed weekly.");
  // front() is safe to write here because GoogleTest evaluates the streamed message when the
  // assertion fails, and then the list is not empty.
  ASSERT_TRUE(proposal.rejected.empty()) << proposal.rejected.front();
  ASSERT_EQ(proposal.changes.size(), 1u);
  const PageChange& change = proposal.changes[0];
  ASSERT_TRUE(change.before);
  // In the raw string, \\n is JSON for a backslash followed by n, not a line break. As the
  // addition has no real line break, the pair is opened into one. The body sent along with the
  // addition is left out.
  EXPECT_EQ(change.after.body, "Dig beds.\nPlant tulips.\n\nWater daily.\nWeed weekly.");
  EXPECT_EQ(change.after.title, "Garden");
  // Tags already on the page are skipped, so "home" stays single at the front. The new tags are
  // not compared with each other, which is why "b" appears twice.
  EXPECT_EQ(change.after.tags, (std::vector<std::string>{"home", "b", "b"}));
  EXPECT_EQ(change.after.created, change.before->created);
  EXPECT_EQ(change.reason, "gardening");
  // The source is one sentence of the conversation, although "And weed weekly." shares words with
  // the addition too.
  EXPECT_EQ(change.source, "Water daily.");
  EXPECT_TRUE(change.warnings.empty());
  EXPECT_FALSE(change.needsAttention);
  EXPECT_FALSE(change.edited);
}

TEST_F(Validation, EscapedLineBreaksAreOpenedOnlyInOneLineText) {
  // An empty page also shows that no blank line is put before the first text.
  kb.write(pageOf("Empty", ""), PageID::fromPath("empty"));
  const KBUpdateProposal proposal =
      engine.validate(answer({R"({"path":"empty","append":"a\\nb"})", R"({"path":"new","body":"c\nd\\ne"})"}), kb,
                      {PageID::fromPath("empty")}, {}, {PageID::fromPath("empty")}, unchanged, "");
  ASSERT_EQ(proposal.changes.size(), 2u);
  EXPECT_EQ(proposal.changes[0].after.body, "a\nb");
  // This body has a real line break from JSON \n, so the later backslash and n are taken as meant
  // and stay two characters.
  EXPECT_EQ(proposal.changes[1].after.body, "c\nd\\ne");
}

TEST_F(Validation, ANewPageTakesItsNameAsTitleAndRestoredTexts) {
  const KBUpdateEngine::Restore restore = [](std::string_view text) {
    std::string out(text);
    // The search restarts from the beginning after each replacement and ends because "Ada" does
    // not contain the placeholder; 8 is the length of "[NAME_1]".
    for (std::size_t at; (at = out.find("[NAME_1]")) != std::string::npos;) out.replace(at, 8, "Ada");
    return out;
  };
  const KBUpdateProposal proposal = engine.validate(
      answer({R"({"path":"people/ada-lovelace","body":"[NAME_1] wrote notes.","tags":["[NAME_1]"],"reason":"r [NAME_1]"})",
              R"({"path":"titled","title":"","body":"x"})"}),
      kb, {}, {}, {}, restore, "Ada wrote notes on the engine.");
  ASSERT_EQ(proposal.changes.size(), 2u);
  const PageChange& ada = proposal.changes[0];
  EXPECT_TRUE(ada.isNew());
  // Without a title in the edit, the last part of the path is used as it stands, hyphen and lower
  // case included.
  EXPECT_EQ(ada.after.title, "ada-lovelace");
  EXPECT_EQ(ada.after.body, "Ada wrote notes.");
  EXPECT_EQ(ada.after.tags, std::vector<std::string>{"Ada"});
  EXPECT_EQ(ada.reason, "r Ada");
  EXPECT_EQ(ada.diff, (std::vector<DiffLine>{{DiffLine::Kind::added, "Ada wrote notes."}}));
  // The conversation holds the real name, so the sentence is matched against the restored body.
  EXPECT_EQ(ada.source, "Ada wrote notes on the engine.");
  // A title given as an empty string is kept; the path fills in for a missing title alone.
  EXPECT_EQ(proposal.changes[1].after.title, "");
}

TEST_F(Validation, ARewriteThatShrinksThePageIsFlagged) {
  // Models may repeat the title at the top of the body. These 14 characters must be stripped
  // before measuring: counted in, 49 would become 63 and the warning would be lost.
  const std::string title = "title: Short\\n\\n";
  // The page has 100 characters, so 49 left means more than half is gone, while 50 is exactly half
  // and passes.
  for (const auto& [length, warned] : {std::pair{49, true}, std::pair{50, false}}) {
    const KBUpdateProposal proposal =
        validate(answer({"{\"path\":\"notes/short\",\"body\":\"" + title + std::string(length, 's') + "\"}"}));
    ASSERT_EQ(proposal.changes.size(), 1u) << length;
    EXPECT_EQ(proposal.changes[0].after.body, std::string(length, 's'));
    EXPECT_EQ(proposal.changes[0].warnings,
              warned ? std::vector<std::string>{"Removes more than 50% of the existing page"} : std::vector<std::string>{})
        << length;
  }
}

TEST_F(Validation, TextFiledOnANamedButUnrelatedPageStartsUnticked) {
  // The percentage in the warning text follows this limit: 0.25 is written as 25%.
  engine.limits.shrinkWarningFraction = 0.25;
  const KBUpdateProposal proposal =
      validate(answer({R"({"path":"notes/garden","append":"Dentist appointment Friday"})",
                       R"({"path":"notes/short","body":"Dentist appointment"})", R"({"path":"new","body":"Dentist"})"}),
               "Put this on the Garden page and on short: dentist appointment Friday");
  ASSERT_EQ(proposal.changes.size(), 3u);
  const std::string unrelated = "This conversation names “Garden”, but the new text has nothing in common with that "
                                "page. Check it belongs there; it starts unticked.";
  EXPECT_EQ(proposal.changes[0].warnings, std::vector<std::string>{unrelated});
  EXPECT_TRUE(proposal.changes[0].needsAttention);
  // Both warnings can apply to one change, the one about size first. The conversation writes
  // "short" in lower case and still names the page "Short".
  EXPECT_EQ(proposal.changes[1].warnings,
            (std::vector<std::string>{"Removes more than 25% of the existing page",
                                      "This conversation names “Short”, but the new text has nothing in common with "
                                      "that page. Check it belongs there; it starts unticked."}));
  // A new page has no earlier text to be unrelated to, so it gets no warning.
  EXPECT_TRUE(proposal.changes[2].warnings.empty());
  EXPECT_FALSE(proposal.changes[2].needsAttention);
}

TEST_F(Validation, AShownPageThatCannotBeReadIsProposedAsNew) {
  // The id is passed as shown and existing but was never written, as when a page disappears
  // between the question and the answer. The addition then becomes the whole body of a new page.
  const PageID gone = PageID::fromPath("notes/gone");
  const KBUpdateProposal proposal =
      engine.validate(answer({R"({"path":"notes/gone","append":"text"})"}), kb, {gone}, {}, {gone}, unchanged, "");
  ASSERT_EQ(proposal.changes.size(), 1u);
  EXPECT_TRUE(proposal.changes[0].isNew());
  EXPECT_EQ(proposal.changes[0].after.body, "text");
}

}  // namespace

}  // namespace kb_update_validate_tests
