// The documents' state made from a host of the test's own, without an app model or a window: the
// create-file sheet's seeds from each way in, copying a chat, a draft from the host's chat model, saving
// through the installed panel, and an import from its sheet's seed to the Library review.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <map>

#include "ChatModelFixture.hpp"
#include "NoticeLog.hpp"
#include "Documents/DocumentSheetTexts.hpp"
#include "Documents/DocumentsState.hpp"
#include "core/Retrieval/ScriptedProvider.hpp"
#include "support/FileText.hpp"

namespace documents_state_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// A host that keeps everything in memory: one open chat, a scripted local model, the Library's sections
// with their listed pages and open stores, and a record of what the documents handed on.
class FakeHost final : public DocumentsHost {
 public:
  // None means that no chat is open; `selectedChat` then gives null.
  std::optional<Conversation> selected;
  // Left null, it plays a chat model that can't be had, such as a cloud kind without its key.
  std::shared_ptr<LLMProvider> provider;
  std::string model = "m1";
  ProviderKind kind = ProviderKind::ollama;
  // The kinds `chatModel` was called with, in order. It shows which kind a draft used and how
  // often it asked.
  std::vector<ProviderKind> asked;
  std::vector<Workspace> listed;
  std::map<Uuid, std::vector<PageSummary>> pages;
  // Apart from `listed`, so a section can be listed without being open. `hasOpenStore` looks at
  // this map alone.
  std::map<Uuid, std::shared_ptr<KnowledgeBase>> stores;
  bool busy = false;
  std::vector<KBReview> reviews;
  std::vector<fs::path> revealed;

  // Points into `selected`, so the pointer holds until a test sets or clears the chat.
  const Conversation* selectedChat() const override { return selected ? &*selected : nullptr; }
  std::string modelName() const override { return model; }
  ProviderKind providerKind() const override { return kind; }
  // Ends without waiting for anything. The kind is noted even when `provider` is null, and the
  // choice then carries the null on to the documents.
  QCoro::Task<ModelChoice> chatModel(ProviderKind of) override {
    asked.push_back(of);
    co_return ModelChoice{provider, model};
  }
  // The hide list is readable and there is no privacy object, so in these tests neither can be the
  // reason a draft fails.
  bool hideListFailed() const override { return false; }
  std::shared_ptr<const OutboundPrivacy> libraryPrivacy() const override { return nullptr; }
  std::vector<Workspace> sections() const override { return listed; }
  // An id without an entry gives an empty list, the same as a section that has no pages.
  std::vector<PageSummary> sectionPages(const Uuid& id) const override {
    const auto found = pages.find(id);
    return found == pages.end() ? std::vector<PageSummary>{} : found->second;
  }
  std::shared_ptr<KnowledgeBase> openStore(const Uuid& id) const override {
    const auto found = stores.find(id);
    return found == stores.end() ? nullptr : found->second;
  }
  bool hasOpenStore() const override { return !stores.empty(); }
  bool libraryBusy() const override { return busy; }
  // Kept in a list and not shown, so a test can count the reviews as well as read them.
  void openLibraryReview(KBReview review) override { reviews.push_back(std::move(review)); }
  void revealFile(const fs::path& file) override { revealed.push_back(file); }
  std::string filePortal() const override { return {}; }
};

// Sets the documents up on the fake host. They are given `host` and the log's context, so both are
// declared before them, which also means they are destroyed after them.
class DocumentsStateTest : public ::testing::Test {
 protected:
  TempDir dir;
  FakeHost host;
  NoticeLog log;
  // Short names for the log's own lists, not copies, so they show each notice as it comes.
  std::vector<std::string>& errors = log.errors;
  std::vector<std::string>& notices = log.infos;
  DocumentsState documents{log.context(), host};

  // A chat with a system message, a question with a tracked link and an answer, open.
  void select() {
    // Made to tell the exports apart: the system message must be left out of them, and the link
    // has one parameter that matters and one for tracking.
    host.selected = chatWith({{Role::system, "Rules.", {}, {}},
                              user("Look at https://example.com/a?id=7&utm_source=news"),
                              assistant("It says **hello**.")},
                             "Oslo trip");
  }
  // The chat as an export has it: without the system message, the speakers in bold, and the link
  // complete with its utm_source.
  const std::string transcript =
      "**You:** Look at https://example.com/a?id=7&utm_source=news\n\n**Orvik:** It says **hello**.";

  // A section "Cooking" of template `templateID` with an open store.
  Uuid addSection(std::string templateID = "personal") {
    Workspace section;
    section.id = Uuid::random();
    section.name = "Cooking";
    section.templateID = std::move(templateID);
    host.listed.push_back(section);
    host.stores[section.id] = std::make_shared<KnowledgeBase>(dir / "Cooking");
    return section.id;
  }
};

}  // namespace

TEST_F(DocumentsStateTest, EachOpeningOfTheCreateFileSheetIsANewSeed) {
  // Counts the signals, to show that a second opening is announced even though the sheet was
  // already open.
  QSignalSpy changed(&documents, &DocumentsState::fileSheetChanged);
  documents.openCreateFile({}, std::nullopt);
  ASSERT_TRUE(documents.fileSheet().has_value());
  // A copy, because the second opening puts a new seed in its place. The two have the same content
  // and differ by their id.
  const FileSheetSeed first = *documents.fileSheet();
  EXPECT_EQ(first.instruction, "");
  EXPECT_FALSE(first.draft.has_value());
  documents.openCreateFile({}, std::nullopt);
  EXPECT_NE(documents.fileSheet()->id, first.id);
  EXPECT_EQ(changed.count(), 2);
}

// The same two exports without a chat and then with one. The conversation needs the chat, while an
// answer brings its own text and lacks just the title.
TEST_F(DocumentsStateTest, ExportingOpensTheSheetOnTheChatOrTheAnswerWithLinksAsTheyAre) {
  // No chat: the conversation has nothing to export, and an answer is titled "Answer".
  documents.exportConversation();
  EXPECT_FALSE(documents.fileSheet().has_value());
  documents.exportAnswer("Some *answer*");
  ASSERT_TRUE(documents.fileSheet().has_value());
  EXPECT_EQ(documents.fileSheet()->instruction, "");
  EXPECT_EQ(documents.fileSheet()->draft, (DocumentDraft{"Answer", "Some *answer*"}));

  select();
  documents.exportAnswer("It says **hello**.");
  EXPECT_EQ(documents.fileSheet()->draft, (DocumentDraft{"Oslo trip", "It says **hello**."}));
  documents.exportConversation();
  // The link keeps its utm_source here, unlike in the copy to the clipboard.
  EXPECT_EQ(documents.fileSheet()->draft, (DocumentDraft{"Oslo trip", transcript}));
}

TEST_F(DocumentsStateTest, CopyingPutsTheTitledChatWithCleanLinksOnTheClipboardAndSaysSo) {
  // The clipboard is shared by the whole process, so a known text is put there first. Finding it
  // unchanged shows that copying without a chat wrote nothing.
  QGuiApplication::clipboard()->setText("before");
  documents.copyConversationAsMarkdown();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  EXPECT_TRUE(notices.empty());

  select();
  documents.copyConversationAsMarkdown();
  // Differs from `transcript` in two ways: the title stands above it as a heading, and the link is
  // cleaned, so `id=7` stays and `utm_source=news` goes.
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            "# Oslo trip\n\n**You:** Look at https://example.com/a?id=7\n\n**Orvik:** It says **hello**.");
  EXPECT_EQ(notices, std::vector<std::string>{"Copied this conversation as Markdown."});
}

TEST_F(DocumentsStateTest, ADraftComesFromTheHostsChatModelOfTheKindReadAtTheStart) {
  // One reply is scripted, as one draft should make one request; the count is checked below.
  auto scripted = std::make_shared<ScriptedProvider>(
      true, std::vector<ScriptedProvider::Reply>{R"({"title": "Memo", "markdown": "Buy tomatoes."})"});
  host.provider = scripted;
  host.kind = ProviderKind::ollama;
  select();
  const auto outcome = QCoro::waitFor(documents.draftDocument("A memo"));
  EXPECT_EQ(outcome.problem, "");
  EXPECT_EQ(outcome.draft, (DocumentDraft{"Memo", "Buy tomatoes."}));
  // The host is asked once, with the kind it had when the draft began.
  EXPECT_EQ(host.asked, std::vector<ProviderKind>{ProviderKind::ollama});
  // Stops the test on a wrong count, so the index below can't reach past the end. The model name
  // sent is the one from the host's choice.
  ASSERT_EQ(scripted->requests().size(), 1u);
  EXPECT_EQ(scripted->requests()[0].model, "m1");

  // Without a provider (a cloud kind without its key) the draft names the missing key.
  host.provider = nullptr;
  host.kind = ProviderKind::openai;
  EXPECT_EQ(QCoro::waitFor(documents.draftDocument("A memo")).problem, missingKeySentence(ProviderKind::openai));
}

TEST_F(DocumentsStateTest, ASavedFileGoesWhereThePanelSaysAndIsShownThroughTheHost) {
  // Nothing has been installed to ask for a place, so the save ends with no path and no notice.
  EXPECT_FALSE(QCoro::waitFor(documents.saveFile(DocumentDraft{"Memo", "Body"}, DocumentFormat::markdown)));
  EXPECT_TRUE(notices.empty());  // no panel installed: nothing is saved

  std::vector<SavePanelRequest> panels;
  // Answers inside the call, before the handler returns. The save has to take an answer that comes
  // at once as well as a later one.
  documents.installSavePanel([&](SavePanelRequest request, std::function<void(std::optional<fs::path>)> answer) {
    panels.push_back(std::move(request));
    answer(dir / "Memo.md");
  });
  EXPECT_EQ(QCoro::waitFor(documents.saveFile(DocumentDraft{"Memo", "Body"}, DocumentFormat::markdown)), dir / "Memo.md");
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].suggestedName, "Memo.md");
  EXPECT_EQ(readText(dir / "Memo.md"), "# Memo\n\nBody");
  EXPECT_EQ(notices, std::vector<std::string>{"Saved “Memo.md”."});
  // The saved path goes on to the host, which decides how to show it.
  EXPECT_EQ(host.revealed, std::vector<fs::path>{dir / "Memo.md"});
  EXPECT_TRUE(errors.empty());
}

TEST_F(DocumentsStateTest, AnImportOpensOnlyWithAnOpenSectionAndEndsInTheHostsReview) {
  // The host has no store yet, so the sheet stays shut and the error tells the user what to do
  // first.
  documents.openImport(std::nullopt);
  EXPECT_FALSE(documents.importSeed().has_value());
  EXPECT_EQ(errors, std::vector<std::string>{"Add a section first (the + next to Library), then import a document "
                                             "into it."});

  // Adds the open store that the next opening needs. The page put in below gives the folder
  // "recipes" beside the template's four.
  const Uuid section = addSection("research");
  host.pages[section] = {PageSummary{PageID::fromPath("recipes/bread"), "Bread", {}}};
  EXPECT_EQ(documents.importFolders(section),
            (std::vector<std::string>{"concepts", "people", "questions", "recipes", "sources"}));
  EXPECT_TRUE(documents.importFolders(Uuid::random()).empty());

  documents.openImport(std::nullopt);
  ASSERT_TRUE(documents.importSeed().has_value());
  // Busy Library work is never replaced: the sheet stays with the sentence.
  host.busy = true;
  // The same call as the later one except for the folder, so `busy` is what turns it away. The
  // seed is still there for the second try.
  QCoro::waitFor(documents.reviewImport("Some text.", "a.txt", "A", section, std::nullopt));
  EXPECT_EQ(errors.back(), std::string(DocumentSheetTexts::libraryBusySentence));
  EXPECT_TRUE(documents.importSeed().has_value());
  EXPECT_TRUE(host.reviews.empty());

  host.busy = false;
  // The folder "notes" isn't among the section's folders above, and the import still takes it.
  QCoro::waitFor(documents.reviewImport("Some text.", "a.txt", "A", section, std::string("notes")));
  EXPECT_FALSE(documents.importSeed().has_value());
  ASSERT_EQ(host.reviews.size(), 1u);
  EXPECT_EQ(host.reviews[0].conversationTitle, "Import of “a.txt”");
  ASSERT_EQ(host.reviews[0].groups.size(), 1u);
  // The review names the section by its id and by the name it is listed under, both taken from
  // what `addSection` put in the host.
  EXPECT_EQ(host.reviews[0].groups[0].workspaceID, section);
  EXPECT_EQ(host.reviews[0].groups[0].workspaceName, "Cooking");
  ASSERT_FALSE(host.reviews[0].groups[0].proposal.changes.empty());
  // The first part of the page's id is its folder, here the one that was passed in.
  EXPECT_EQ(host.reviews[0].groups[0].proposal.changes[0].pageID.components.front(), "notes");
}

}  // namespace documents_state_tests
