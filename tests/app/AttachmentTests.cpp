/*
 * Exercises attaching documents to a chat, from the panel's answer through reading, recognition
 * and saving, and the preview sheet that shows an attached document or passes it on to the
 * library. The fixture builds a model, a store and an app over a temporary directory, with fake
 * timers and a scripted file panel. A test sets `picked`, calls attachFiles, which gets that
 * answer before it returns, and turns the event loop until the run has ended. Results are then
 * read from the selected chat, the notices and the disk. Preview tests first set the previewed
 * document on the model, then give the app's main state to an AttachmentPreview and wait for its
 * lookup.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QSignalSpy>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "App/App.hpp"
#include "AppModel/AppModel.hpp"
#include "AppModel/ContentView.hpp"
#include "FakeTimers.hpp"
#include "Main/AttachmentPreview.hpp"
#include "Platform/Bytes.hpp"
#include "Records/AttachmentContext.hpp"
#include "Records/SecretBox.hpp"
#include "support/FileText.hpp"
#include "support/MinimalPdf.hpp"
#include "support/TempDir.hpp"

namespace attachment_tests {

using namespace orvik;
using namespace sundrelane;
using orvik::test::readText;
using orvik::test::writeText;
namespace fs = std::filesystem;
namespace MinimalPdf = orvik::test::MinimalPdf;

namespace {

const fs::path kFixtures = fs::path(ORVIK_FIXTURES_DIR) / "documents";

// Runs the event loop until `done` holds or twenty seconds have passed; gives `done`.
bool waitFor(const std::function<bool()>& done) {
  // Measured in real time, not on the fixture's fake clock, so a run that hangs ends in a failed
  // assertion and not in a stuck test.
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked once more after the loop, so a condition that came true in the last pass still counts
  // even when the time is up.
  return done();
}

// The order of the members matters: they are built from top to bottom and destroyed from bottom to
// top. The model's services use `clock`, `panelRequests` and `picked`, the app holds on to the
// model, and `chats` refers into the app, so each must stand after what it uses.
class AttachmentTest : public ::testing::Test {
 protected:
  // Declared first and so destroyed last: the settings, the transcripts and the files made by
  // `put` all have their paths in it.
  test::TempDir dir;
  std::shared_ptr<test::FakeTimers::Clock> clock = std::make_shared<test::FakeTimers::Clock>();
  // What the scripted open panel was asked to show, and the files it answers with (none: cancelled).
  std::vector<FilePanelRequest> panelRequests;
  // Read at the moment the panel is asked, so a test must fill it before it calls attachFiles.
  // Changing it afterwards affects the next request only.
  std::vector<fs::path> picked;
  // The lambda is called on the spot to build the services. It captures the fixture by `this`, and
  // so does the panel it installs, so the model must not outlive the fixture.
  std::unique_ptr<AppModel> model = std::make_unique<AppModel>(std::make_shared<SettingsStore>(dir / "settings.json"), [this] {
    Services services;
    services.timers = std::make_unique<test::FakeTimers>(clock);
    // The scripted open panel: it records what it was asked to show and answers with `picked`.
    services.filePanel = [this](FilePanelRequest request, auto answer) {
      // The answer is given inside the request itself, with no turn of the event loop between.
      // Tests rely on this: when attachFiles returns, the request is already recorded and the
      // files are already chosen.
      panelRequests.push_back(std::move(request));
      answer(picked);
    };
    return services;
  }());
  // The key is generated here and kept nowhere else in the fixture, so the tests read saved chats
  // back through this same store.
  std::shared_ptr<TranscriptStore> store =
      std::make_shared<TranscriptStore>(dir / "Transcripts", SecretBox(SecretBox::generateKey()));
  // The chats and the documents' import live in their own states, which the App makes beside the model.
  App app{*model};
  // Not the same object as `model->chats()`: attaching, removing and opening a preview by id go
  // through this one, while making and deleting chats and setting the previewed document directly
  // go through the model's.
  ChatsState& chats = app.chats();

  void SetUp() override {
    // The expected sentences hold grouped numbers such as "300,000", so the default locale is
    // fixed instead of being taken from the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    model->setStore(store);
    model->chats().newConversation(false);
  }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  // Picks `files` in the panel and waits until the attach run has ended.
  void attach(std::vector<fs::path> files) {
    // The ASSERT below leaves only this helper, not the test that called it. After a timeout the
    // caller goes on, which is why tests check the size of the list before they index it.
    picked = std::move(files);
    chats.attachFiles();
    ASSERT_TRUE(waitFor([&] { return !chats.attachTask() && !chats.attachStatus(); }));
  }

  std::vector<Attachment> attachments() const {
    // No selected chat, an absent list and an empty list all come back as an empty vector. A test
    // that must tell an absent list from an empty one has to read the conversation itself.
    const auto chat = model->selectedConversation();
    return chat && chat->attachments ? *chat->attachments : std::vector<Attachment>{};
  }

  // The selected chat as the store holds it once every save is written.
  Conversation stored() {
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // give. A chat must be selected, since the id is dereferenced unchecked.
    EXPECT_TRUE(waitFor([&] { return !model->chats().isSavingConversations(); }));
    return store->load(*model->selectedID());
  }

  // Takes the bytes as a view with its own length, so content with zero bytes in it is passed
  // whole.
  fs::path put(const std::string& name, std::string_view bytes) {
    writeText(dir / name, bytes);
    return dir / name;
  }
};

std::vector<std::string> namesOf(const std::vector<Attachment>& list) {
  std::vector<std::string> names;
  for (const auto& a : list) names.push_back(a.name);
  return names;
}

// ---- Attaching ----

// A scan of twelve small pages of text: recognition takes a while, so it can be stopped under way.
std::string twelvePageScan() {
  return MinimalPdf::scanOf(std::vector<std::string>(12, "Quarterly budget approved"), 20, 360, 110);
}

TEST_F(AttachmentTest, AttachesEveryKindOfDocumentInPickedOrderWithItsBookmarkAndSavesTheChat) {
  // The bytes of the text files differ on purpose. notes.md is UTF-8; latin.txt holds a lone E9,
  // which is not valid UTF-8 and must still come out as "é"; wide.txt starts with FF FE, the
  // little-endian UTF-16 mark, so FF FE 48 00 69 00 reads "Hi". Its length of 6 is given because a
  // plain C string would end at the first zero byte.
  const std::vector<fs::path> files = {
      kFixtures / "letter.pdf",
      kFixtures / "report.docx",
      kFixtures / "report.doc",
      kFixtures / "cyrillic.rtf",
      put("notes.md", "# Plan\n\nCaf\xC3\xA9 at ten."),
      put("latin.txt", "Caf\xE9 au lait"),
      put("wide.txt", std::string("\xFF\xFE" "H\0i\0", 6)),
      put("table.csv", "name,amount\nAda,42"),
      put("Scan.PDF", MinimalPdf::scanOf({"Quarterly budget approved"}, 20, 360, 110)),
  };
  // Keeps each status line as it is announced. The announcement that clears the status carries no
  // text and is skipped.
  std::vector<std::string> progress;
  QObject::connect(&chats, &ChatsState::attachStatusChanged, [&] {
    if (chats.attachStatus()) progress.push_back(*chats.attachStatus());
  });
  attach(files);

  const auto list = attachments();
  // The last name ends in ".pdf" although the picked file is "Scan.PDF": the attachment's
  // extension is lower-cased, while the progress line checked further down keeps the file's own
  // spelling.
  EXPECT_EQ(namesOf(list), (std::vector<std::string>{"letter.pdf", "report.docx", "report.doc", "cyrillic.rtf",
                                                     "notes.md", "latin.txt", "wide.txt", "table.csv", "Scan.pdf"}));
  // Stops here on a wrong count, because the lines below index the list by fixed positions.
  ASSERT_EQ(list.size(), files.size());
  EXPECT_EQ(list[0].text, "Dear Ada,\nThe meeting moved to Thursday at 10:30.\nBring the budget for 2027.");
  EXPECT_EQ(list[1].text.substr(0, 15), "Quarterly notes");
  EXPECT_EQ(list[2].text, list[1].text);
  EXPECT_EQ(list[5].text, "Caf\u00E9 au lait");
  EXPECT_EQ(list[6].text, "Hi");
  // This text comes from recognition, so one word is looked for and not the exact sentence. The
  // whole text is printed if the word is missing.
  EXPECT_NE(list[8].text.find("budget"), std::string::npos) << list[8].text;
  for (std::size_t i = 0; i < files.size(); ++i) {
    ASSERT_TRUE(list[i].bookmark) << files[i];
    // A bookmark is the bytes of the file's absolute path, which the preview later uses to find
    // the document again.
    EXPECT_EQ(stringOf(*list[i].bookmark), fs::absolute(files[i]).string());
    EXPECT_FALSE(list[i].wasTruncated);
    EXPECT_FALSE(list[i].hasDigest());
  }
  EXPECT_EQ(model->notices().error(), std::nullopt);
  EXPECT_EQ(model->notices().info(), std::nullopt);
  // Compares the list read back from disk with the one in memory, so whatever the attachments'
  // comparison covers must survive saving and loading.
  EXPECT_EQ(stored().attachments, list);

  EXPECT_EQ(progress.front(), "Reading letter.pdf…");
  const auto seen = [&](const std::string& sentence) {
    return std::find(progress.begin(), progress.end(), sentence) != progress.end();
  };
  EXPECT_TRUE(seen("Reading Scan.PDF…"));
  EXPECT_TRUE(seen("This looks like a scan, so Orvik is reading the pages…"));
}

TEST_F(AttachmentTest, AFileThatCannotBeReadGetsItsSentenceAndTheOthersAreStillAttached) {
  struct Case {
    fs::path file;
    std::string sentence;
  };
  // resize_file needs a file that exists. The stream is a temporary, closed at the end of its
  // statement, so the one-byte file is complete before it is stretched.
  fs::path large = dir / "huge.txt";
  { std::ofstream(large) << "x"; }
  // One byte past 15 × 1,000,000. A limit counted as 15 × 1,048,576 = 15,728,640 would let this
  // file through and fail the case.
  fs::resize_file(large, 15'000'001);
  const Case cases[] = {
      {kFixtures / "locked.pdf", "locked.pdf: That PDF is password protected. Unlock it first, then attach it again."},
      {put("deck.key", "slides"), "deck.key: Orvik can read PDF, Word (.docx, .doc), RTF and plain text files. “.key” "
                                  "isn't one of them."},
      {large, "huge.txt: That file is larger than 15 MB. Try a smaller one or split it."},
      {dir / "gone.txt", "gone.txt: Orvik couldn't open that file."},
      {put("broken.pdf", "%PDF-1.7 this is no PDF"), "broken.pdf: Orvik couldn't open that file."},
      {put("blank.txt", " \n\t\n "), "blank.txt: There's no readable text in that file. It may be blank."},
      {kFixtures / "bomb.docx", "bomb.docx: Orvik couldn't open that file."},
  };
  const fs::path first = put("first.txt", "First.");
  const fs::path last = put("last.txt", "Last.");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    // All cases attach to the same chat, so the list grows by two each time: 0 to 2, then 2 to 4,
    // and so on. The same first.txt and last.txt are attached again in each round, so a repeated
    // file must not be dropped.
    const std::size_t before = attachments().size();
    // The unreadable file stands between two good ones, which shows that its failure neither
    // undoes the file before it nor stops the one after it.
    attach({first, c.file, last});
    EXPECT_EQ(model->notices().error(), c.sentence);
    const auto list = attachments();
    ASSERT_EQ(list.size(), before + 2);
    EXPECT_EQ(list[before].name, "first.txt");
    EXPECT_EQ(list[before + 1].name, "last.txt");
  }
  // Several failures in one run leave the last one's sentence.
  attach({dir / "gone.txt", kFixtures / "locked.pdf"});
  // cases[0] is locked.pdf, the second of the two files picked, so its sentence has replaced the
  // one for gone.txt.
  EXPECT_EQ(model->notices().error(), cases[0].sentence);
}

TEST_F(AttachmentTest, TheOpenPanelAsksForFilesOnlyWithAChatAndItsAnswerDecidesWhatIsCleared) {
  // With no chat selected there is nowhere to put a document, so the panel must not even be asked.
  model->setSelectedID(std::nullopt);
  chats.attachFiles();
  EXPECT_TRUE(panelRequests.empty());

  model->chats().newConversation(false);
  model->notices().report("Earlier failure.");
  model->notices().report("Earlier notice.", orvik::NoticeContext::info());
  // An empty answer stands for cancelling. The two notices reported above must outlive it, because
  // they are cleared when files are chosen and not when the panel opens.
  picked = {};
  chats.attachFiles();
  // Exactly one request also confirms that the earlier call without a chat added none.
  ASSERT_EQ(panelRequests.size(), 1u);
  EXPECT_EQ(panelRequests[0].message, "Choose PDF, Word, RTF or text files to ask about. They are read on this "
                                      "computer.\n" +
                                          std::string(AttachmentContext::limitsDescription));
  EXPECT_EQ(panelRequests[0].confirmTitle, "Attach");
  EXPECT_EQ(model->notices().error(), "Earlier failure.") << "cancelling changes nothing";
  EXPECT_EQ(model->notices().info(), "Earlier notice.");
  EXPECT_FALSE(chats.attachTask());

  picked = {put("a.txt", "A.")};
  // A short file may be read before attachFiles returns, so the run's start is seen as it happens.
  std::vector<std::string> shown;
  // Notes whether the run could already be stopped when its status was announced: the task has to
  // be in place by the time a line is shown. Each announcement overwrites the value, so the last
  // one decides.
  bool runKeptWhileShown = false;
  // The connection's context object. It is declared after the variables the lambda writes to, so
  // it is destroyed before them and takes the connection with it.
  QObject watching;
  QObject::connect(&chats, &ChatsState::attachStatusChanged, &watching, [&] {
    if (!chats.attachStatus()) return;
    shown.push_back(*chats.attachStatus());
    runKeptWhileShown = chats.attachTask().has_value();
  });
  chats.attachFiles();
  EXPECT_EQ(model->notices().error(), std::nullopt) << "cleared before any file is read";
  EXPECT_EQ(model->notices().info(), std::nullopt);
  ASSERT_TRUE(waitFor([&] { return !chats.attachTask(); }));
  EXPECT_TRUE(runKeptWhileShown);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "Reading a.txt…");
  EXPECT_EQ(attachments().size(), 1u);
}

TEST_F(AttachmentTest, TheDocumentsGoToTheChatSelectedWhenThePanelClosed) {
  // Remembered before the run starts. The scripted panel answers inside attachFiles, so this is
  // the chat selected when the panel closed.
  const Uuid first = *model->selectedID();
  picked = {put("a.txt", "A."), put("b.txt", "B.")};
  chats.attachFiles();
  model->chats().newConversation(true);  // another chat, while the files are read
  // If the new chat were not selected, the checks below would look at one and the same chat and
  // prove nothing.
  ASSERT_NE(model->selectedID(), first);
  ASSERT_TRUE(waitFor([&] { return !chats.attachTask(); }));
  EXPECT_EQ(attachments().size(), 0u);
  model->setSelectedID(first);
  EXPECT_EQ(namesOf(attachments()), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(AttachmentTest, ARunWhoseChatIsDeletedMeanwhileEndsWithoutAttachingOrSaying) {
  const Uuid chat = *model->selectedID();
  picked = {put("a.txt", "A."), put("b.txt", "B.")};
  chats.attachFiles();
  // Deleted the way the user deletes it. On a busy machine the first file may be read, attached and saved
  // before the deletion starts; the deletion then takes that file away with the chat.
  model->chats().deleteConversation(chat);
  ASSERT_TRUE(waitFor([&] { return !chats.attachTask() && !chats.attachStatus(); }));
  EXPECT_EQ(model->notices().error(), std::nullopt);
  // Generic, so that it serves both the model's list and the plain vector read from disk. Its
  // parameter hides the fixture's `chats`.
  const auto holdsTheChat = [&](const auto& chats) {
    return std::ranges::any_of(chats, [&](const auto& c) { return c.id == chat; });
  };
  // Waits for the chat to leave the model and for the saves to end before the disk is read;
  // looking sooner could catch a state that is still being written.
  EXPECT_TRUE(waitFor([&] { return !holdsTheChat(model->chats().conversations()) && !model->chats().isSavingConversations(); }));
  std::vector<Conversation> stored;
  for (const StoredChat& kept : store->listAll())
    if (const Conversation* open = kept.conversation()) stored.push_back(*open);
  EXPECT_FALSE(holdsTheChat(stored)) << "nothing of the deleted chat is left on disk";
}

TEST_F(AttachmentTest, AChatKeepsAtMostThreeHundredThousandCharactersOfDocuments) {
  // Four documents of 60,000 characters make 240,000, put straight into the chat without reading
  // files. exact.txt brings it to 300,000, which is still allowed, and then a single character
  // more is refused.
  std::vector<Attachment> held;
  for (int i = 0; i < 4; ++i)
    held.push_back(Attachment::make(Uuid::random(), "part" + std::to_string(i), std::string(60'000, 'h'), false));
  model->mutateSelected([&](Conversation& chat) { chat.attachments = held; });
  // 60,000 is also the most that is kept of one document, so this file adds its full length.
  const fs::path exact = put("exact.txt", std::string(60'000, 'e'));
  attach({exact});
  EXPECT_EQ(model->notices().error(), std::nullopt);
  ASSERT_EQ(attachments().size(), 5u);

  attach({put("one.txt", "x")});
  EXPECT_EQ(model->notices().error(), "“one.txt” would take this conversation past the document limit. It holds 300,000 "
                                   "of 300,000 characters. Remove a document first, or start a new conversation.");
  EXPECT_EQ(attachments().size(), 5u);
}

TEST_F(AttachmentTest, ALongDocumentIsShortenedAndALongOneForTheLocalModelIsNamed) {
  std::string text;
  while (text.size() < 100'000) text += "A line of exactly forty characters....\n";
  attach({put("long.txt", text)});
  auto list = attachments();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].wasTruncated);
  const std::size_t kept = list[0].characterCount();
  // Any length from 59,901 to 60,000 passes: the exact place of the cut is left open as long as
  // fewer than 100 characters are given up. The notice below must name the length really kept,
  // grouped by the default locale.
  EXPECT_LE(kept, 60'000u);
  EXPECT_GT(kept, 59'900u);
  EXPECT_EQ(model->notices().info(), "“long.txt” is long, so Orvik kept only the first part (about " +
                                     QLocale().toString(static_cast<qulonglong>(kept)).toStdString() +
                                     " characters).");

  // Starts with the closing quotation mark because the opening one and the file's name are put in
  // front of it in the case below.
  const std::string localNote = "” is longer than your local model can read at once. When you send a message, Orvik "
                                "will read it in parts and use a summary of it.";
  struct Case {
    ProviderKind kind;
    std::size_t characters;
    std::optional<std::string> notice;
  };
  // The notice starts just past 24,000 characters: 24,000 gives none and 24,001 gives one. The
  // same 24,001 with a provider that is not local gives none, which also shows that the notice of
  // the case before has been cleared.
  const Case cases[] = {
      {ProviderKind::ollama, 24'000, std::nullopt},
      {ProviderKind::ollama, 24'001, "“local.txt" + localNote},
      {ProviderKind::anthropic, 24'001, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.characters);
    app.models().setProviderKind(c.kind);
    // A chat of its own for each case, so that the documents of earlier cases do not count towards
    // this one.
    model->chats().newConversation(true);
    attach({put("local.txt", std::string(c.characters, 'l'))});
    EXPECT_EQ(model->notices().info(), c.notice);
  }
}

TEST_F(AttachmentTest, StopDuringRecognitionEndsTheRunQuietlyAndKeepsWhatWasAttached) {
  const fs::path scan = put("scan.pdf", twelvePageScan());
  picked = {put("before.txt", "Before."), scan, put("after.txt", "After.")};
  chats.attachFiles();
  // Waiting for the first page's line means that before.txt is already attached and eleven more
  // pages are to come, so the stop lands in the middle of recognition. `rfind(..., 0) == 0` tests
  // for a prefix.
  ASSERT_TRUE(waitFor([&] {
    return chats.attachStatus() && chats.attachStatus()->rfind("Reading scanned pages: 1 of 12", 0) == 0;
  }));
  ASSERT_TRUE(chats.attachTask());
  // Only asks the run to stop; the run ends later, on its own, hence the wait. The scan and
  // after.txt are then missing from the list, and no error is reported.
  chats.attachTask()->request_stop();
  ASSERT_TRUE(waitFor([&] { return !chats.attachTask(); }));
  EXPECT_EQ(chats.attachStatus(), std::nullopt);
  EXPECT_EQ(model->notices().error(), std::nullopt);
  EXPECT_EQ(namesOf(attachments()), std::vector<std::string>{"before.txt"});
}

TEST_F(AttachmentTest, TwoRunsGoOnSideBySideAndStopReachesTheNewer) {
  const fs::path scan = put("scan.pdf", twelvePageScan());
  picked = {scan};
  chats.attachFiles();
  ASSERT_TRUE(waitFor([&] { return chats.attachStatus() && chats.attachStatus()->rfind("Reading scanned", 0) == 0; }));
  // Kept so that the run still in charge after the quick one has ended can be recognised as the
  // scan.
  const auto older = chats.attachTask();
  picked = {put("quick.txt", "Quick.")};
  chats.attachFiles();
  // The scan has attached nothing yet, so the one attachment must be quick.txt, from the run
  // started second.
  ASSERT_TRUE(waitFor([&] { return attachments().size() == 1; }));
  // The quick run has ended, but the scan still runs: its line and its stop stay.
  EXPECT_TRUE(chats.attachStatus().has_value());
  ASSERT_TRUE(chats.attachTask());
  // With the newer run over, the task on offer is the older one again, so the stop that follows
  // reaches the scan.
  EXPECT_TRUE(*chats.attachTask() == *older);
  chats.attachTask()->request_stop();
  ASSERT_TRUE(waitFor([&] { return !chats.attachTask() && !chats.attachStatus(); }));
  EXPECT_EQ(namesOf(attachments()), std::vector<std::string>{"quick.txt"});
}

// ---- Removing ----

TEST_F(AttachmentTest, RemovingAnAttachmentKeepsTheOthersInOrderAndSavesTheChat) {
  attach({put("a.txt", "A."), put("b.txt", "B."), put("c.txt", "C.")});
  const auto list = attachments();
  ASSERT_EQ(list.size(), 3u);
  const fs::path file = dir / "b.txt";
  chats.removeAttachment(QString::fromStdString(list[1].id.string()));
  EXPECT_EQ(namesOf(attachments()), (std::vector<std::string>{"a.txt", "c.txt"}));
  EXPECT_EQ(namesOf(*stored().attachments), (std::vector<std::string>{"a.txt", "c.txt"}));
  EXPECT_TRUE(fs::exists(file)) << "the document's file is not touched";

  // An id that no attachment has and a string that is no id at all both leave the list as it is.
  chats.removeAttachment(Uuid::random());
  chats.removeAttachment(QStringLiteral("not an id"));
  EXPECT_EQ(attachments().size(), 2u);

  model->chats().newConversation(true);
  chats.removeAttachment(list[0].id);
  // Read from the conversation directly, because `attachments()` would turn an absent list into an
  // empty one and hide the difference.
  EXPECT_EQ(model->selectedConversation()->attachments, std::nullopt) << "an absent list stays absent";
}

// ---- The preview sheet ----

Attachment previewed(std::string name, std::optional<fs::path> file, bool truncated = false) {
  // Built in memory with a fixed text, without reading `file`. The path goes into the bookmark
  // only, so a test can point it at a file that is missing, of another kind or damaged.
  Attachment attachment = Attachment::make(Uuid::random(), name, "The text Orvik read.", truncated);
  if (file) attachment.bookmark = bytesOf(file->string());
  return attachment;
}

TEST_F(AttachmentTest, APdfWhoseFileIsInPlaceIsShownAndEveryOtherDocumentShowsItsText) {
  const fs::path notPdf = put("fake.pdf", "just text");
  const fs::path folder = dir / "folder.pdf";
  fs::create_directory(folder);
  fs::copy_file(kFixtures / "letter.pdf", dir / "copy.pdf");
  struct Case {
    Attachment attachment;
    bool shown;
  };
  // A PDF is shown when the attachment's name ends in .pdf, in either case, and its bookmark leads
  // to a regular file that opens as a PDF without a password. So letter.txt shows its text
  // although its bookmark leads to a real PDF, and so do a missing bookmark, a moved file, a bare
  // relative path and a folder named like a PDF.
  const Case cases[] = {
      {previewed("letter.pdf", kFixtures / "letter.pdf"), true},
      {previewed("Scan.PDF", dir / "copy.pdf"), true},
      {previewed("report.docx", kFixtures / "report.docx"), false},
      {previewed("letter.txt", kFixtures / "letter.pdf"), false},
      {previewed("letter.pdf", std::nullopt), false},
      {previewed("letter.pdf", dir / "moved.pdf"), false},
      {previewed("letter.pdf", fs::path("letter.pdf")), false},
      {previewed("locked.pdf", kFixtures / "locked.pdf"), false},
      {previewed("fake.pdf", notPdf), false},
      {previewed("folder.pdf", folder), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attachment.name + " " + (c.attachment.bookmark ? stringOf(*c.attachment.bookmark) : "-"));
    model->chats().setPreviewedAttachment(c.attachment);
    AttachmentPreview preview;
    QSignalSpy pdfChanged(&preview, &AttachmentPreview::pdfChanged);
    // Starts the lookup of the file. Name and text are there at once, while whether a PDF can be
    // shown is known only when `loading` has ended.
    preview.setModel(&app.main());
    EXPECT_EQ(preview.name(), QString::fromStdString(c.attachment.name));
    EXPECT_EQ(preview.text(), "The text Orvik read.");
    EXPECT_FALSE(preview.showText());
    ASSERT_TRUE(waitFor([&] { return !preview.loading(); }));
    EXPECT_EQ(preview.pdfLoaded(), c.shown);
    if (c.shown) {
      EXPECT_EQ(preview.pdfSource(), QUrl::fromLocalFile(QString::fromStdString(stringOf(*c.attachment.bookmark))));
    }
  }
}

// The sheet is made while the opening of its document is announced, so it hears of the same document twice;
// the lookup may answer between the two. The same document again keeps its PDF on show until it is looked at
// again, then shows what that lookup found.
TEST_F(AttachmentTest, TheSameDocumentAgainKeepsItsPdfOnShowUntilItIsLookedAtAgain) {
  struct Case {
    const char* name;
    bool fileStays;
  };
  const Case cases[] = {{"the file is still there", true}, {"the file has gone", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "again.pdf";
    // The first case leaves its file in place, so the copy for the second must be allowed to
    // overwrite it.
    fs::copy_file(kFixtures / "letter.pdf", file, fs::copy_options::overwrite_existing);
    model->chats().setPreviewedAttachment(previewed("again.pdf", file));
    AttachmentPreview preview;
    preview.setModel(&app.main());
    ASSERT_TRUE(waitFor([&] { return !preview.loading(); }));
    ASSERT_TRUE(preview.pdfLoaded());
    // Moves the sheet off its starting view, so that the check after the second announcement can
    // see it reset.
    preview.setShowText(true);

    if (!c.fileStays) fs::remove(file);
    std::vector<bool> shownAtEachChange;
    QObject::connect(&preview, &AttachmentPreview::pdfChanged, [&] { shownAtEachChange.push_back(preview.pdfLoaded()); });
    // Announces the document again without changing it, as happens when the sheet is made during
    // the announcement.
    emit app.main().previewedAttachmentChanged();
    EXPECT_FALSE(preview.showText()) << "it starts on the PDF again";
    // The lookup may answer before the announcement returns, so the changes seen tell what was shown.
    ASSERT_TRUE(waitFor([&] { return !preview.loading(); }));
    EXPECT_EQ(preview.pdfLoaded(), c.fileStays);
    // Two changes are expected: the first with the old PDF still on show, the second with the new
    // lookup's answer. That gives {true, true} while the file stays and {true, false} once it has
    // gone.
    EXPECT_EQ(shownAtEachChange, (std::vector<bool>{true, c.fileStays}));
    model->chats().setPreviewedAttachment(std::nullopt);
  }
}

TEST_F(AttachmentTest, ThePreviewSwitchesBetweenPdfAndTextAndNeverChangesTheDocument) {
  attach({kFixtures / "letter.pdf"});
  // A copy taken before the preview opens, compared at the end to show that switching views and
  // closing changed nothing in the chat.
  const Attachment attachment = attachments().at(0);
  chats.openAttachmentPreview(QString::fromStdString(attachment.id.string()));
  ASSERT_EQ(model->chats().previewedAttachment(), attachment);
  AttachmentPreview preview;
  preview.setModel(&app.main());
  ASSERT_TRUE(waitFor([&] { return preview.pdfLoaded(); }));
  preview.setShowText(true);
  EXPECT_TRUE(preview.showText());
  preview.setShowText(false);
  EXPECT_TRUE(preview.pdfLoaded());
  EXPECT_FALSE(preview.wasTruncated());
  preview.done();
  EXPECT_EQ(model->chats().previewedAttachment(), std::nullopt);
  EXPECT_EQ(attachments(), std::vector<Attachment>{attachment});

  // Neither a malformed id nor an unknown one opens a preview, and neither falls back to some
  // other document.
  chats.openAttachmentPreview(QStringLiteral("not an id"));
  chats.openAttachmentPreview(QString::fromStdString(Uuid::random().string()));
  EXPECT_EQ(model->chats().previewedAttachment(), std::nullopt);

  model->chats().setPreviewedAttachment(previewed("long.txt", std::nullopt, true));
  AttachmentPreview truncated;
  truncated.setModel(&app.main());
  EXPECT_TRUE(truncated.wasTruncated());
}

TEST_F(AttachmentTest, SavingToTheLibraryClosesThePreviewFirstThenOpensTheImportOrSaysWhyNot) {
  ContentView view;
  view.setModel(model.get());
  const Attachment attachment = previewed("report.docx", kFixtures / "report.docx");
  // Records, at the moment the import is sent, whether the preview was still open. One entry of
  // false means it was sent once and after closing.
  std::vector<bool> previewUpWhenSent;
  QObject::connect(model.get(), &AppModel::orvikImportAttachment,
                   [&] { previewUpWhenSent.push_back(model->chats().previewedAttachment().has_value()); });

  model->chats().setPreviewedAttachment(attachment);
  {
    // The sheet is destroyed at the end of this block, before the event loop turns, so the import
    // that is still to be sent must not depend on it.
    AttachmentPreview preview;
    preview.setModel(&app.main());
    preview.saveToLibrary();
    EXPECT_EQ(model->chats().previewedAttachment(), std::nullopt);
    EXPECT_TRUE(previewUpWhenSent.empty()) << "sent on the next turn of the event loop";
  }
  ASSERT_TRUE(waitFor([&] { return !previewUpWhenSent.empty(); }));
  EXPECT_EQ(previewUpWhenSent, std::vector<bool>{false});
  EXPECT_EQ(model->notices().error(), "Add a section first (the + next to Library), then import a document into it.");
  EXPECT_EQ(app.documents().importSeed(), std::nullopt);

  // With one section in the library the same steps now end in an import that carries the
  // attachment, where before they ended in the error sentence.
  app.library().setKbs({{Uuid::random(), std::make_shared<KnowledgeBase>(dir / "Library")}});
  model->chats().setPreviewedAttachment(attachment);
  AttachmentPreview preview;
  preview.setModel(&app.main());
  preview.saveToLibrary();
  ASSERT_TRUE(waitFor([&] { return app.documents().importSeed().has_value(); }));
  EXPECT_EQ(app.documents().importSeed()->attachment, attachment);
}

TEST_F(AttachmentTest, TheMainWindowsOpenPanelAnswersTheModel) {
  ContentView view;
  view.setModel(model.get());  // installs the window's panel in place of the scripted one
  chats.attachFiles();
  // Unlike the scripted panel, the window's does not answer at once: attachFiles returns with the
  // panel up, and the run starts when answerFilePanel is called.
  const PanelRequestValue panel = view.filePanel();
  EXPECT_TRUE(panel.up);
  EXPECT_EQ(panel.confirmTitle, "Attach");
  EXPECT_TRUE(panel.message.startsWith("Choose PDF, Word, RTF or text files"));
  // Only the URL of a local file leads to a document; the web address chosen beside it is passed
  // over without stopping the run.
  view.answerFilePanel({QUrl::fromLocalFile(QString::fromStdString(put("a.txt", "A.").string())),
                        QUrl(QStringLiteral("https://example.com/b.txt"))});
  EXPECT_FALSE(view.filePanel().up);
  ASSERT_TRUE(waitFor([&] { return !chats.attachTask(); }));
  EXPECT_EQ(namesOf(attachments()), std::vector<std::string>{"a.txt"});

  chats.attachFiles();
  // An empty answer cancels, so no run is started and nothing needs to be waited for.
  view.answerFilePanel({});
  EXPECT_FALSE(chats.attachTask());
}

}  // namespace

}  // namespace attachment_tests
