/*
 * Runs drafting, saving and importing of documents against an app model without a window. The
 * fixture gives the model one scripted answer, and the tests then arrange a chat, a provider or a
 * Library section and call the documents' coroutines, waiting for each to finish before they look
 * at anything. What happened is read from the returned value, the notices, the recorded save
 * panels, the files in `dir` and the Library's job. A panel or a setting belongs to the model it
 * was made on, so a test that assigns a new `model` has to do that first.
 */
#include <gtest/gtest.h>

#include <QCoroTask>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Documents/DocumentSheetTexts.hpp"
#include "Documents/DocumentWriteError.hpp"
#include "Models/ProviderKind.hpp"
#include "Platform/Text.hpp"
#include "SendingFixture.hpp"
#include "Sending/SendRules.hpp"
#include "support/FileText.hpp"

namespace document_sheets_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// In this raw string `\n` is a backslash and an n, which JSON reads as a line break. Once parsed,
// the markdown equals the ordinary literal "## Plan\n\nBuy tomatoes.".
constexpr const char* kDraftAnswer = R"({"title": "Memo", "markdown": "## Plan\n\nBuy tomatoes."})";

// Keeps the calls short and records what the save panel was asked. The scripted answer is set in
// the constructor, so a test may replace it before it drafts.
class DocumentSheetsTest : public SendingFixture {
 protected:
  // Looked up on each call and not kept, since two tests assign a new `model` along the way.
  DocumentsState& documents() { return top().documents(); }

  DocumentSheetsTest() { script->answer = [](const ChatRequest&, std::stop_token) { return std::string(kDraftAnswer); }; }

  // Blocks until the coroutine ends, so the outcome is complete when the caller reads it.
  DocumentsState::DraftOutcome draft(std::string instruction = "A memo") {
    return QCoro::waitFor(documents().draftDocument(std::move(instruction)));
  }

  // Installs a save panel that answers `file` (none: cancelled) and counts its openings.
  void answerSavePanel(std::optional<fs::path> file) {
    // The request is recorded before the answer goes back, so a cancelled panel counts too. `file`
    // is captured by copy because the handler runs after this method has returned.
    documents().installSavePanel([this, file](SavePanelRequest request, std::function<void(std::optional<fs::path>)> answer) {
      panels.push_back(std::move(request));
      answer(file);
    });
  }
  std::optional<fs::path> save(DocumentDraft draft, DocumentFormat format) {
    return QCoro::waitFor(documents().saveFile(std::move(draft), format));
  }

  // One entry for each opening, in order. Empty after a save means that the save ended before it
  // asked for a place.
  std::vector<SavePanelRequest> panels;
};

}  // namespace

// Each row breaks one condition for a draft and names the sentence that must come back. The rows
// with a chat select it first, so that a missing chat can't be the reason for their failure.
TEST_F(DocumentSheetsTest, EachDraftFailureHasItsOwnSentenceAndASuccessGivesTheDraft) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string problem;  // empty: the draft comes back
  };
  // The lambdas run when the loop calls `arrange`, not here, so they change the model made for
  // their own round.
  const std::vector<Case> cases = {
      {"no chat", [] {}, std::string(DocumentSheetTexts::noChatSentence)},
      {"cloud without key",
       [&] {
         select(chatWith({user("Hi")}));
         useCloud(ProviderKind::openai, false);
       },
       missingKeySentence(ProviderKind::openai)},
      {"no model",
       [&] {
         select(chatWith({user("Hi")}));
         models().setModel("");
       },
       SendRules::noModelSentence(ProviderKind::ollama)},
      {"unreadable hide list, cloud",
       [&] {
         // The pair with the next row: the same unreadable hide list stops a cloud draft and lets
         // a local one through. The two differ only in `useCloud()`.
         select(chatWith({user("Hi")}));
         useCloud();
         guard().setHideListFailed(true);
       },
       std::string(SendRules::hideListUnreadableSentence)},
      {"unreadable hide list, local", [&] {
         select(chatWith({user("Hi")}));
         guard().setHideListFailed(true);
       },
       ""},
      {"private chat, cloud",
       [&] {
         // The sensitivity is set before `select`, which is handed the finished chat.
         Conversation chat = chatWith({user("Hi")});
         chat.sensitivity = Sensitivity::sensitive;
         select(chat);
         useCloud();
       },
       std::string(DocumentSheetTexts::privateDraftSentence)},
      {"unusable answer",
       [&] {
         // Plain prose without the JSON object, so there is no title or markdown to take from it.
         select(chatWith({user("Hi")}));
         script->answer = [](const ChatRequest&, std::stop_token) { return std::string("Sure, here you go."); };
       },
       std::string(DocumentSheetTexts::unusableDraftSentence)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new model for each row, or the empty model name or the failed hide list of one row would
    // reach the next.
    model = makeModel();
    wire();
    // `script` belongs to the fixture and outlasts the model, so the good answer is put back here.
    // It has to come before `arrange()`, which may set an answer of its own.
    script->answer = [](const ChatRequest&, std::stop_token) { return std::string(kDraftAnswer); };
    c.arrange();
    const DocumentsState::DraftOutcome outcome = draft();
    EXPECT_EQ(outcome.problem, c.problem);
    // An outcome holds either a draft or a problem: where a sentence is expected there must be no
    // draft beside it.
    if (c.problem.empty()) {
      EXPECT_EQ(outcome.draft, (DocumentDraft{"Memo", "## Plan\n\nBuy tomatoes."}));
    } else {
      EXPECT_FALSE(outcome.draft.has_value());
    }
  }
}

// The text has no table, so no CSV can be made of it. The panel stays unopened, which shows that
// the bytes are made before the user is asked for a place.
TEST_F(DocumentSheetsTest, BytesThatCannotBeMadeNeverOpenThePanel) {
  // The panel would answer with a real path, so a missing file can't be put down to a cancel.
  answerSavePanel(dir / "never.csv");
  EXPECT_FALSE(save(DocumentDraft{"Costs", "No table here."}, DocumentFormat::csv).has_value());
  EXPECT_TRUE(panels.empty());
  EXPECT_EQ(model->notices().error(), std::string(DocumentWriteError::noTable().what()));
  EXPECT_FALSE(fs::exists(dir / "never.csv"));
}

TEST_F(DocumentSheetsTest, ACancelledPanelWritesNothingAndSaysNothing) {
  answerSavePanel(std::nullopt);
  EXPECT_FALSE(save(DocumentDraft{"Memo", "Body"}, DocumentFormat::markdown).has_value());
  ASSERT_EQ(panels.size(), 1u);
  // The suggested name is the draft's title with the format's extension: "Memo" gives "Memo.md".
  // The last field is the format's label followed by its file pattern.
  EXPECT_EQ(panels[0], (SavePanelRequest{DocumentSheetTexts::savePanelMessage(DocumentFormat::markdown), "Memo.md",
                                         "Markdown (.md) (*.md)"}));
  // Cancelling is the user's choice and no failure, so neither line of the notices is filled.
  EXPECT_FALSE(model->notices().error().has_value());
  EXPECT_FALSE(model->notices().info().has_value());
}

TEST_F(DocumentSheetsTest, AFailedWriteIsReportedAndNothingClaimsSuccess) {
  // The parent folder doesn't exist, so the file can't be opened for writing although the panel
  // did answer.
  answerSavePanel(dir / "missing folder" / "Memo.md");
  EXPECT_FALSE(save(DocumentDraft{"Memo", "Body"}, DocumentFormat::markdown).has_value());
  ASSERT_TRUE(model->notices().error().has_value());
  // Only the start is compared, as the rest may differ between systems. A mismatch prints the
  // whole sentence.
  EXPECT_TRUE(model->notices().error()->starts_with("Couldn’t save the file: ")) << *model->notices().error();
  EXPECT_FALSE(model->notices().info().has_value());
}

TEST_F(DocumentSheetsTest, ASavedFileHoldsTheBytesIsNamedInTheNoticeAndShownInTheFileManager) {
  std::vector<fs::path> revealed;
  Services services = testServices();
  // Set before `makeModel` takes the services over. The panel below is installed after it, because
  // it goes to the new model's documents.
  services.revealFile = [&](const fs::path& file) { revealed.push_back(file); };
  model = makeModel(std::move(services));
  const fs::path file = dir / "Memo.md";
  // The temporary stream closes at the end of this statement, so the older file is complete on
  // disk before the save.
  std::ofstream(file) << "an older file";
  answerSavePanel(file);
  EXPECT_EQ(save(DocumentDraft{"Memo", "Body"}, DocumentFormat::markdown), file);
  // The title becomes the heading. The older text has 13 bytes and the new one 12, so a write that
  // did not cut the file first would leave a byte behind.
  EXPECT_EQ(readText(file), "# Memo\n\nBody");
  EXPECT_EQ(model->notices().info(), "Saved “Memo.md”.");
  EXPECT_EQ(revealed, std::vector<fs::path>{file});
}

// "recipes" comes from the page recipes/bread, and the other four come from the template. The page
// "sourdough" lies in no folder and adds none. The list is sorted, and an unknown section gives an
// empty one.
TEST_F(DocumentSheetsTest, ImportFoldersComeFromTheSectionsPagesAndTemplate) {
  const Uuid section = openLibrary();
  auto workspaces = library().workspaces();
  // `workspaces` is a copy, so the template counts once the list is set again below.
  workspaces[0].templateID = "research";
  library().setWorkspaces(workspaces);
  library().setAllWikiPages({{section, {PageSummary{PageID::fromPath("recipes/bread"), "Bread", {}},
                                     PageSummary{PageID::fromPath("sourdough"), "Sourdough", {}}}}});
  EXPECT_EQ(documents().importFolders(section),
            (std::vector<std::string>{"concepts", "people", "questions", "recipes", "sources"}));
  EXPECT_TRUE(documents().importFolders(Uuid::random()).empty());
}

TEST_F(DocumentSheetsTest, ALongTextBecomesOneReviewOfNumberedPagesAndTheSheetCloses) {
  const Uuid section = openLibrary();
  documents().openImport(std::nullopt);
  // Checked so that the missing seed after the review means the review closed the sheet, not that
  // it never opened.
  ASSERT_TRUE(documents().importSeed().has_value());
  std::string text;
  // Each paragraph has 999 letters and two line breaks, 1001 characters, so the text has 70 * 1001
  // = 70070. At 30000 a page two pages hold 60000 at most, and a third is needed.
  for (int i = 0; i < 70; ++i) text += std::string(999, 'a' + i % 26) + "\n\n";
  QCoro::waitFor(documents().reviewImport(text, "long.txt", "Long read", section, std::string("notes")));
  EXPECT_FALSE(documents().importSeed().has_value());
  const KBReview* review = library().kbJob().reviewOrNull();
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(review->conversationTitle, "Import of “long.txt”");
  EXPECT_FALSE(review->isInstruction);
  ASSERT_EQ(review->groups.size(), 1u);
  EXPECT_EQ(review->groups[0].workspaceName, "Cooking");
  const auto& changes = review->groups[0].proposal.changes;
  ASSERT_EQ(changes.size(), 3u);
  for (const auto& change : changes) {
    EXPECT_EQ(change.pageID.components.front(), "notes");
    EXPECT_LE(Text::characterCount(change.after.body), 30000u + 200u);  // the source line heads each page
  }
  EXPECT_TRUE(library().kbSheetVisible());
}

// Three refusals with different results: a busy Library gives a sentence, a section that is gone
// gives silence, and a text that can't be planned gives a sentence with the sheet left open.
TEST_F(DocumentSheetsTest, AnImportNeverReplacesLibraryWorkAndARemovedSectionDoesNothing) {
  const Uuid section = openLibrary();
  for (const auto& [name, job] : std::vector<std::pair<const char*, KBJobState>>{
           {"working", KBJobState::working()},
           {"review waiting", KBJobState::review(KBReview{Uuid::random(), "Your chat", {}, false, false, {}})}}) {
    SCOPED_TRACE(name);
    library().setKbJob(job);
    documents().openImport(std::nullopt);
    // A copy of the seed from before the call. Being equal afterwards shows that the sheet was
    // neither closed nor opened anew.
    const auto seed = documents().importSeed();
    QCoro::waitFor(documents().reviewImport("Some text.", "a.txt", "A", section, std::nullopt));
    EXPECT_EQ(model->notices().error(), std::string(DocumentSheetTexts::libraryBusySentence));
    EXPECT_EQ(documents().importSeed(), seed);
    EXPECT_EQ(library().kbJob().isWorking(), job.isWorking());
    if (job.reviewOrNull()) {
      ASSERT_NE(library().kbJob().reviewOrNull(), nullptr);
      // The ids are compared because any review would pass the null check, and the waiting one
      // must not be swapped for the import's.
      EXPECT_EQ(library().kbJob().reviewOrNull()->id, job.reviewOrNull()->id);
    }
  }

  // Both leftovers of the loop have to go. The waiting review would make the Library busy again,
  // and the old error would hide whether the next call reports one.
  library().setKbJob(KBJobState::idle());
  model->notices().clear(orvik::NoticeContext::Line::error);
  QCoro::waitFor(documents().reviewImport("Some text.", "a.txt", "A", Uuid::random(), std::nullopt));
  EXPECT_TRUE(library().kbJob().isIdle());
  EXPECT_FALSE(model->notices().error().has_value());

  // A planning failure keeps the sheet open with the sentence.
  documents().openImport(std::nullopt);
  // Spaces and a line break hold no text to make a page of. The job is idle here, so the error
  // can't be the busy sentence's case.
  QCoro::waitFor(documents().reviewImport(" \n ", "blank.txt", "Blank", section, std::nullopt));
  EXPECT_TRUE(model->notices().error().has_value());
  EXPECT_TRUE(documents().importSeed().has_value());
  EXPECT_TRUE(library().kbJob().isIdle());
}

}  // namespace document_sheets_tests
