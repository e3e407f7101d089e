// The create-file and import sheets in the real main window: drafting from an instruction to a saved file
// with a scripted model, the seeds of each way in, and a document turned into a Library review.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "MainWindowFixture.hpp"
#include "Platform/Bytes.hpp"
#include "Documents/CreateFileSheetView.hpp"
#include "Documents/DocumentSheetTexts.hpp"
#include "support/DesktopEnv.hpp"
#include "support/FileText.hpp"

namespace document_sheets_window_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// A local model that answers every request with one draft.
class DraftingModel final : public LLMProvider {
 public:
  // The id and name of the local kind; `isLocal` is true as well, so drafts from it are handled as
  // local ones.
  std::string id() const override { return "ollama"; }
  std::string displayName() const override { return "Local"; }
  bool isLocal() const override { return true; }
  // Returns without throwing for any model name, so this check never stops a draft here.
  void verifyPrivate(const std::string&, std::stop_token) const override {}
  // The whole answer arrives in one piece, and neither the request nor the stop token is looked
  // at. Its markdown is a table, which the first test needs to choose CSV.
  void stream(const ChatRequest&, const TextSink& onText, std::stop_token) const override {
    onText(R"({"title": "Tomato memo", "markdown": "| Plant | Week |\n|---|---|\n| Tomato | 3 |"})");
  }
};

}  // namespace

// The main window with a scripted local model behind it, and short ways to find and click its
// parts by object name.
class DocumentSheetsWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    // The factory is set before the base SetUp, the model choices after it. It ignores the kind
    // and the key, so any provider asked for is a new `DraftingModel`.
    providerFactory = [](ProviderKind, const std::optional<std::string>&) -> std::unique_ptr<LLMProvider> {
      return std::make_unique<DraftingModel>();
    };
    MainWindowTest::SetUp();
    models().setProviderKind(ProviderKind::ollama);
    models().setModel("qwen3:8b");
    // Set by hand, as no server runs in these tests.
    models().setOllamaRunning(true);
  }

  // Replaces the whole list with this chat and then selects it, in that order, because the id has
  // to be in the list. The title "Garden" is what exported drafts are named after.
  Conversation selectChat(std::optional<std::vector<Attachment>> attachments = std::nullopt) {
    Conversation chat = Conversation::started(false, false);
    chat.title = "Garden";
    chat.messages = {ChatMessage{Role::user, "Plant tomatoes in week 3.", {}, {}}};
    chat.attachments = std::move(attachments);
    model->chats().setConversations({chat});
    model->setSelectedID(chat.id);
    return chat;
  }
  QObject* part(const char* name) { return findIn(window, QString::fromUtf8(name)); }
  // A part of the save dialog: the window holds the folder chooser's browser too.
  QObject* savePart(const char* name) { return findIn(find("createFileSavePanel"), QString::fromUtf8(name)); }
  // A part that doesn't exist counts as not shown, so a check for false can't tell a hidden part
  // from a missing or misspelt one.
  bool shows(const char* name) {
    auto* shown = qobject_cast<QQuickItem*>(part(name));
    return shown && shown->isVisible();
  }
  // The click goes to the window at the part's centre, as a user's would, and not to the part
  // itself. The assertion ends only this helper: the calling test runs on after a missing part.
  void click(const char* name) {
    auto* target = qobject_cast<QQuickItem*>(part(name));
    ASSERT_NE(target, nullptr) << name;
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(target));
  }
};

// Follows one draft from typing to the saved file. The later steps build on the state left by the
// earlier ones: the draft, then its edited text, then the chosen format.
TEST_F(DocumentSheetsWindowTest, AnInstructionBecomesADraftThatIsSavedAndRevealed) {
  selectChat();
  documents().openCreateFile({}, std::nullopt);
  QObject* sheet = openedSheet("createFileSheet");
  ASSERT_NE(sheet, nullptr);
  QObject* rules = part("createFileRules");
  ASSERT_NE(rules, nullptr);
  EXPECT_FALSE(part("createFileDraft")->property("enabled").toBool());
  // The keys go to the window, not to a field, so this also shows that the instruction has the
  // focus when the sheet opens.
  for (const char typed : std::string("A planting table")) QTest::keyClick(window, typed);
  EXPECT_TRUE(part("createFileDraft")->property("enabled").toBool());
  QTest::keyClick(window, Qt::Key_Return);
  // Drafting runs on after the key press, so the title can be read only once `drafted` has turned
  // true.
  ASSERT_TRUE(waitFor([&] { return rules->property("drafted").toBool(); }));
  EXPECT_EQ(part("createFileTitle")->property("text").toString(), "Tomato memo");
  EXPECT_TRUE(shows("createFileDraftAgain"));

  // The table offers CSV; removing the table takes the format back to PDF.
  rules->setProperty("format", "csv");
  // Read back because the rules may refuse a format. CSV holds here while the text is still the
  // model's table.
  EXPECT_EQ(rules->property("format").toString(), "csv");
  rules->setProperty("text", "No table now.");
  EXPECT_EQ(rules->property("format").toString(), "pdf");
  rules->setProperty("format", "markdown");
  // Typing on keeps the picker on the chosen format.
  rules->setProperty("text", "No table now");
  rules->setProperty("text", "No table now.");
  // Gives the picker time to follow the rules before its text is read.
  settle();
  EXPECT_EQ(part("createFileFormat")->property("currentText").toString(), "Markdown (.md)");

  click("createFileSave");
  // The request appears as a value on the rules with `asked` set. This test answers it directly
  // below, in place of a dialog.
  ASSERT_TRUE(waitFor([&] { return rules->property("savePanel").value<SavePanelValue>().asked; }));
  EXPECT_EQ(rules->property("savePanel").value<SavePanelValue>().suggestedName, "Tomato memo.md");
  const fs::path file = dir / "Tomato memo.md";
  QMetaObject::invokeMethod(rules, "answerSavePanel", Q_ARG(QUrl, QUrl::fromLocalFile(QString::fromStdString(file.string()))));
  // The closed sheet is the sign that the save is through. Reading the file earlier could find it
  // missing or half done.
  ASSERT_TRUE(waitFor([&] { return !documents().fileSheet().has_value(); }));
  // The text as edited above, not the model's table, under the title the model gave.
  EXPECT_EQ(readText(file), "# Tomato memo\n\nNo table now.");
  EXPECT_EQ(revealedFiles, std::vector<fs::path>{file});
  EXPECT_EQ(model->notices().info(), "Saved “Tomato memo.md”.");
}

// Where the desktop shows no save dialog of its own, the app's does the saving: it says what is saved,
// starts in the user's documents folder with the suggested name typed, saves under a new name in another
// folder with the kind's extension added, and asks before it replaces a file, which Return never does.
TEST_F(DocumentSheetsWindowTest, TheSaveDialogSavesUnderANewNameAndAsksBeforeReplacing) {
  // This path hides the fixture's `documents()` inside the test, which is why the state is reached
  // through `app->documents()` below.
  const fs::path documents = dir / "My documents";
  fs::create_directories(documents / "Letters");
  fs::create_directories(dir / "config");
  writeText(documents / "Old.md", "old");
  // The desktop's own file for the user's folders. It is written and XDG_CONFIG_HOME points at it
  // before the dialog opens, or the dialog would start in another folder than the one checked
  // below.
  writeText(dir / "config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + documents.string() + "\"\n");
  const ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
  selectChat();
  // Made with the sheet, the first time it opens.
  QObject* dialog = nullptr;
  // Looked up again at each opening, while the dialog and its name field stay the same objects.
  QObject* rules = nullptr;
  // Brings the sheet to an open save dialog without the model: `drafted` is set by hand, then the
  // title, text and format. An assertion that fails in here leaves only the lambda, and the test
  // goes on.
  const auto saveAs = [&](const char* title) {
    app->documents().openCreateFile({}, std::nullopt);
    ASSERT_NE(openedSheet("createFileSheet"), nullptr);
    dialog = find("createFileSavePanel");
    ASSERT_NE(dialog, nullptr);
    rules = part("createFileRules");
    rules->setProperty("drafted", true);
    rules->setProperty("title", title);
    rules->setProperty("text", "Hello.");
    rules->setProperty("format", "markdown");
    settle();
    click("createFileSave");
    ASSERT_TRUE(waitFor([&] { return dialog->property("opened").toBool(); }));
    // The dialog counts as opened before its fields need have settled, so their text, selection
    // and focus are read after this.
    settle();
  };

  saveAs("Memo");
  EXPECT_EQ(part("saveDialogTitle")->property("text").toString().toStdString(),
            DocumentSheetTexts::savePanelMessage(DocumentFormat::markdown));
  EXPECT_EQ(savePart("chooserPath")->property("text").toString().toStdString(), documents.string());
  auto* name = qobject_cast<QQuickItem*>(part("saveDialogName"));
  EXPECT_EQ(name->property("text").toString(), "Memo.md");
  EXPECT_TRUE(name->hasActiveFocus());
  // The name is selected without ".md", so typing at once replaces the name and keeps the
  // extension.
  EXPECT_EQ(name->property("selectedText").toString(), "Memo");
  // Into a folder, then a new name typed without its extension.
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(qobject_cast<QQuickItem*>(savePart("chooserEntry_Letters"))));
  ASSERT_TRUE(waitFor([&] { return savePart("chooserPath")->property("text").toString().endsWith("Letters"); }));
  // The click on the folder was outside the name field, so the focus is put back before typing.
  // Ctrl+A then takes in the extension too, which the typed "To Ana" leaves out.
  name->forceActiveFocus();
  key(Qt::Key_A, Qt::ControlModifier);
  for (const char c : std::string("To Ana")) QTest::keyClick(window, c);
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return !app->documents().fileSheet().has_value(); }));
  // The extension was added again. The heading is still the draft's title, as a new file name
  // doesn't change the document.
  EXPECT_EQ(readText(documents / "Letters" / "To Ana.md"), "# Memo\n\nHello.");

  // An existing name: the question comes, Return leaves the file, Replace writes it.
  saveAs("Old");
  // The question below can come only if the dialog starts in the documents folder again: Old.md is
  // there and not in Letters, where the last save went.
  EXPECT_EQ(name->property("text").toString(), "Old.md");
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return shows("saveDialogReplace"); }));
  EXPECT_EQ(part("saveDialogReplaceQuestion")->property("text").toString(),
            "\u201COld.md\u201D already exists. Do you want to replace it?");
  // The second Return falls on the question. The file is read after settling, so that a wrong
  // replacement would have had time to happen.
  key(Qt::Key_Return);
  settle();
  EXPECT_TRUE(dialog->property("opened").toBool());
  EXPECT_EQ(readText(documents / "Old.md"), "old");
  click("saveDialogReplaceButton");
  ASSERT_TRUE(waitFor([&] { return !app->documents().fileSheet().has_value(); }));
  EXPECT_EQ(readText(documents / "Old.md"), "# Old\n\nHello.");

  // Escape is a Cancel: nothing is written and the sheet stays.
  saveAs("Later");
  key(Qt::Key_Escape);
  // `visible` is waited for and not `opened`, so the dialog is fully gone before the next opening.
  ASSERT_TRUE(waitFor([&] { return !dialog->property("visible").toBool(); }));
  EXPECT_TRUE(app->documents().fileSheet().has_value());
  EXPECT_FALSE(fs::exists(documents / "Later.md"));

  // The sheet closed from elsewhere takes its save dialog with it.
  saveAs("Later");
  app->documents().setFileSheet(std::nullopt);
  ASSERT_TRUE(waitFor([&] { return !dialog->property("visible").toBool(); }));
  // The pending request goes with the dialog, so no later answer can write a file for a sheet that
  // is closed.
  EXPECT_FALSE(rules->property("savePanel").value<SavePanelValue>().asked);
}

// The preview scrolls far enough to show its last line whole, below the text's margin.
TEST_F(DocumentSheetsWindowTest, ThePreviewScrollsToItsLastLineInFull) {
  selectChat();
  std::string body;
  // Forty paragraphs make the text taller than the pane. The ASSERT_GT below makes sure of it, as
  // a text that fits would pass without any scrolling.
  for (int i = 1; i <= 40; ++i) body += "Line " + std::to_string(i) + " of the memo.\n\n";
  body += "The very last line.";
  documents().openCreateFile({}, DocumentDraft{"Memo", body});
  ASSERT_NE(openedSheet("createFileSheet"), nullptr);
  part("createFileRules")->setProperty("preview", true);
  auto* pane = qobject_cast<QQuickItem*>(part("createFilePreviewPane"));
  ASSERT_TRUE(waitFor([&] { return pane->isVisible(); }));
  settle();
  // The pane's content item is the part that scrolls; its `contentY` is the distance scrolled from
  // the top.
  auto* flick = pane->property("contentItem").value<QQuickItem*>();
  ASSERT_NE(flick, nullptr);
  const qreal contentHeight = flick->property("contentHeight").toReal();
  ASSERT_GT(contentHeight, flick->height());
  // The furthest position without overshooting: a content of 1000 in a view of 300 would stop at
  // 700.
  flick->setProperty("contentY", contentHeight - flick->height());
  settle();
  // The paragraphs in their order; the last is the memo's last line.
  const QList<QQuickItem*> paragraphs = itemsWith(pane, "objectName", QStringLiteral("paragraph"));
  ASSERT_FALSE(paragraphs.isEmpty());
  QQuickItem* last = paragraphs.back();
  // Picks the lowest paragraph by its place on screen, so the order in which the search returns
  // them doesn't matter.
  for (QQuickItem* paragraph : paragraphs)
    if (paragraph->mapToItem(flick, QPointF(0, 0)).y() > last->mapToItem(flick, QPointF(0, 0)).y()) last = paragraph;
  // Mapped into the view, so the scrolled distance is already taken off and the bottom edge can be
  // compared with the view's height.
  const QRectF shown = last->mapRectToItem(flick, QRectF(0, 0, last->width(), last->height()));
  EXPECT_LE(shown.bottom(), flick->height()) << "the last line ends " << shown.bottom() << " in a view "
                                             << flick->height() << " high";
}

// A new draft is offered where the sheet starts empty or brings an instruction. The two exports
// bring a finished text and no instruction to draft from, so they don't offer it.
TEST_F(DocumentSheetsWindowTest, EachWayInSeedsTheSheet) {
  selectChat();
  struct Case {
    const char* name;
    std::function<void()> open;
    bool drafted;
    bool draftAgain;
    // Exports take the chat's title, a given draft keeps its own, and an empty sheet has none.
    QString title;
  };
  for (const Case& c : std::vector<Case>{
           {"empty", [&] { documents().openCreateFile({}, std::nullopt); }, false, true, ""},
           {"an answer", [&] { documents().exportAnswer("Week 3."); }, true, false, "Garden"},
           {"the chat", [&] { documents().exportConversation(); }, true, false, "Garden"},
           {"a draft with an instruction", [&] { documents().openCreateFile("A memo", DocumentDraft{"Memo", "Body"}); },
            true, true, "Memo"}}) {
    SCOPED_TRACE(c.name);
    c.open();
    ASSERT_NE(openedSheet("createFileSheet"), nullptr);
    QObject* rules = part("createFileRules");
    EXPECT_EQ(rules->property("drafted").toBool(), c.drafted);
    EXPECT_EQ(rules->property("offersDraftAgain").toBool(), c.draftAgain);
    EXPECT_EQ(rules->property("title").toString(), c.title);
    // PDF is the starting format of every way in, whatever it was seeded with.
    EXPECT_EQ(rules->property("format").toString(), "pdf");
    QTest::keyClick(window, Qt::Key_Escape);
    // Waits for the sheet to be gone, so the next round opens it anew and doesn't find the old
    // one.
    ASSERT_TRUE(waitFor([&] { return !documents().fileSheet().has_value(); }));
  }
}

// Takes the two ways a document reaches the import sheet: a file read from disk, carried through
// to the review, and an attachment handed over, checked up to its choice.
TEST_F(DocumentSheetsWindowTest, APickedFileAndAChatDocumentBecomeALibraryReview) {
  const fs::path folder = dir / "Work";
  fs::create_directories(folder);
  const Uuid work = Uuid::random();
  // The section and its store share the id `work`, which ties the listed section to its folder.
  // The folder has to be on disk before the store is made on it.
  library().setWorkspaces({Workspace{work, "Work", bytesOf(folder.string()), "Work", "personal", std::nullopt}});
  library().setKbs({{work, std::make_shared<KnowledgeBase>(folder)}});
  const Attachment attached = Attachment::make(Uuid::random(), "seed-notes.txt", "Seeds need warmth.", false);
  // The button for an attached document carries the attachment's id in its object name.
  const std::string useAttached = "importUse_" + attached.id.string();
  selectChat(std::vector<Attachment>{attached});

  // A file picked in the sheet.
  const fs::path file = dir / "annual-report_2024.txt";
  writeText(file, "Tomatoes did well this year.");
  documents().openImport(std::nullopt);
  QObject* sheet = openedSheet("importToWikiSheet");
  ASSERT_NE(sheet, nullptr);
  QObject* rules = part("importRules");
  ASSERT_NE(rules, nullptr);
  EXPECT_TRUE(shows(useAttached.c_str()));
  QMetaObject::invokeMethod(rules, "read", Q_ARG(QUrl, QUrl::fromLocalFile(QString::fromStdString(file.string()))));
  // Reading goes on after the call returns, so both signs are needed: a document is there and the
  // reading has ended.
  ASSERT_TRUE(waitFor([&] { return rules->property("hasDocument").toBool() && !rules->property("reading").toBool(); }));
  // The title comes from the file name: the extension goes, and the dash and the underscore become
  // spaces.
  EXPECT_EQ(rules->property("title").toString(), "annual report 2024");
  EXPECT_EQ(rules->property("estimateLine").toString(), "This will become one page.");
  EXPECT_EQ(rules->property("folders").toStringList(), (QStringList{"journal", "people", "projects", "topics"}));
  rules->setProperty("folder", "projects");
  click("importReview");
  ASSERT_TRUE(waitFor([&] { return !documents().importSeed().has_value(); }));
  const KBReview* review = library().kbJob().reviewOrNull();
  ASSERT_NE(review, nullptr);
  EXPECT_EQ(review->conversationTitle, "Import of “annual-report_2024.txt”");
  ASSERT_EQ(review->groups.at(0).proposal.changes.size(), 1u);
  // The chosen folder, then the title in lower case with dashes: "annual report 2024" gives
  // annual-report-2024.
  EXPECT_EQ(review->groups[0].proposal.changes[0].pageID.path(), "projects/annual-report-2024");
  // Drops the finished review, so the second half starts with an idle Library.
  library().setKbJob(KBJobState::idle());

  // A document handed over by the attachment preview is chosen as soon as the sheet shows.
  emit model->orvikImportAttachment(attached);
  ASSERT_TRUE(waitFor([&] { return sheet->property("opened").toBool(); }));
  rules = part("importRules");
  EXPECT_TRUE(rules->property("hasDocument").toBool());
  EXPECT_EQ(rules->property("title").toString(), "seed notes");
  // With a document chosen the sheet no longer offers the attached ones, which it did at the first
  // opening.
  EXPECT_FALSE(shows(useAttached.c_str()));
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !documents().importSeed().has_value(); }));
}

}  // namespace document_sheets_window_tests
