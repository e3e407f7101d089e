// The mail page's view and lists and the e-mail draft sheet's view, on the practice mailbox's state with a
// host of the test's own: what each list shows after each change, the reply and compose rules, and what a
// draft does with the clipboard, the mail program and the to-do list.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include "Mail/EmailDraftView.hpp"
#include "Mail/MailPageView.hpp"
#include "MailFixture.hpp"
#include "Models/ProviderError.hpp"
#include "Retrieval/KBUpdateError.hpp"

namespace mail_page_tests {

using namespace mail_tests;

namespace {

// Calls the mail page and the draft sheet as their controls would and reads back what they show.
// Page actions change the Mailbox inside MailState, the page's lists follow, and a scripted
// model's answer arrives later. Tests that look at the waiting state call script(), send, check,
// then open the gate and wait until mailWaiting() is empty. The draft sheet has its own fixture
// further down, on the same MailState, where FakeHost supplies the open chat and the draft or
// failure. Both fixtures start from one unread mail in the inbox and one read mail in Sent.
class MailPageTest : public MailStateTest {
 protected:
  MailPageView page;
  // A tester aborts the run when its list breaks the item model rules, so a faulty row signal
  // fails even a test that doesn't look for it. Declared after page, so the testers go before the
  // lists they watch.
  std::unique_ptr<QAbstractItemModelTester> testers[4];

  // The base has to fill the mailbox before the page takes it. The testers come last and watch the
  // changes from there on.
  void SetUp() override {
    MailStateTest::SetUp();
    page.setModel(&mail);
    // The number of lists, the size of `testers` and the loop bound belong together; a fifth list
    // needs all three changed.
    QAbstractItemModel* lists[] = {page.folders(), page.people(), page.mails(), page.thread()};
    for (int i = 0; i < 4; ++i)
      testers[i] = std::make_unique<QAbstractItemModelTester>(lists[i], QAbstractItemModelTester::FailureReportingMode::Fatal);
  }

  // A column of a list, row by row.
  static QStringList column(const QAbstractItemModel* list, int role) {
    // Values are compared as text, so an unread count of 1 reads "1".
    QStringList out;
    for (int row = 0; row < list->rowCount(); ++row) out.append(list->index(row, 0).data(role).toString());
    return out;
  }
  // In folder order: Inbox, Sent, Archive, Trash. chooseFolder and move take the same positions,
  // so 2 is Archive and 3 is Trash.
  QStringList counts() { return column(page.folders(), MailFolderRows::UnreadRole); }
  QStringList listed() { return column(page.mails(), MailListRows::SubjectRole); }
  QStringList cards() { return column(page.thread(), MailThreadRows::BodyRole); }
  static QString key(const Uuid& id) { return QString::fromStdString(id.string()); }
};

}  // namespace

TEST_F(MailPageTest, TheListsFollowTheMailboxByRowsAndTheCountsByChange) {
  EXPECT_EQ(column(page.folders(), MailFolderRows::TitleRole), (QStringList{"Inbox", "Sent", "Archive", "Trash"}));
  EXPECT_EQ(counts(), (QStringList{"1", "0", "0", "0"}));
  EXPECT_EQ(page.folderTitle(), "Inbox");
  ASSERT_EQ(page.mails()->rowCount(), 1);
  EXPECT_TRUE(page.mails()->index(0).data(MailListRows::UnreadRole).toBool());
  EXPECT_EQ(page.people()->rowCount(), static_cast<int>(mail.mailbox().personas.size()));
  // Row 1 is personas.at(1), the fixture's vera. These rows count people from 0, whereas the
  // compose choices count them from 1.
  EXPECT_EQ(page.people()->index(1).data(MailPeopleRows::HelpRole).toString(),
            QString::fromStdString("Write to " + vera.name + ". " + vera.about));

  // Opening the unread mail changes its row in place and lowers the count.
  QSignalSpy removed(page.mails(), &QAbstractItemModel::rowsRemoved);
  page.open(key(welcome.id));
  EXPECT_EQ(removed.count(), 0);
  EXPECT_FALSE(page.mails()->index(0).data(MailListRows::UnreadRole).toBool());
  EXPECT_EQ(counts(), (QStringList{"0", "0", "0", "0"}));
  EXPECT_TRUE(page.reading());
  EXPECT_EQ(page.subject(), QString::fromStdString(welcome.subject));

  // Marking it unread again keeps it open and brings the dot and the count back.
  page.toggleRead(key(welcome.id));
  EXPECT_TRUE(page.reading());
  EXPECT_TRUE(page.mails()->index(0).data(MailListRows::UnreadRole).toBool());
  EXPECT_EQ(counts(), (QStringList{"1", "0", "0", "0"}));

  // Sent lists the user's mail, named by its addressee; every folder counts its own unread mails.
  page.chooseFolder(1);
  EXPECT_EQ(listed(), QStringList{"Figures"});
  EXPECT_EQ(page.mails()->index(0).data(MailListRows::CounterpartRole).toString(),
            QString::fromStdString("To " + vera.name));
  // The row's menu: the user's own mail is archived or trashed, never moved to the inbox.
  const QModelIndex sentRow = page.mails()->index(0);
  EXPECT_TRUE(sentRow.data(MailListRows::CanArchiveRole).toBool());
  EXPECT_FALSE(sentRow.data(MailListRows::CanMoveToInboxRole).toBool());
  EXPECT_TRUE(sentRow.data(MailListRows::CanTrashRole).toBool());
  // asked was read, so the toggle makes it unread. Sent goes to 1 while the inbox keeps its 1 from
  // the welcome mail.
  page.toggleRead(key(asked.id));
  EXPECT_EQ(counts(), (QStringList{"1", "1", "0", "0"}));
}

TEST_F(MailPageTest, ChoosingAFolderClosesTheReaderAndOnlyAFullTrashOffersEmpty) {
  page.open(key(welcome.id));
  page.chooseFolder(0);
  EXPECT_FALSE(page.reading());
  EXPECT_EQ(mail.selectedMailID(), std::nullopt);

  const struct {
    const char* what;
    int folder;
    bool trashHoldsMail;
    bool canEmpty;
  } cases[] = {
      {"an empty Trash", 3, false, false},
      {"Trash with mail", 3, true, true},
      {"the inbox while Trash holds mail", 0, true, false},
  };
  // Each round files asked where it needs it, so it doesn't depend on the round before. The last
  // one leaves it in Trash, which the emptying below relies on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mail.moveMail(asked.id, c.trashHoldsMail ? MailFolder::trash : MailFolder::sent);
    page.chooseFolder(c.folder);
    EXPECT_EQ(page.canEmpty(), c.canEmpty);
  }

  // Empty takes the trash away for good and closes the reader, whatever mail it showed.
  page.open(key(welcome.id));
  page.chooseFolder(3);
  // Choosing Trash closed the reader, so the mail is opened again. It lies in the inbox and
  // survives the emptying, yet the reader still closes.
  page.open(key(welcome.id));
  page.emptyTrash();
  EXPECT_EQ(find(asked.id), nullptr);
  EXPECT_NE(find(welcome.id), nullptr);
  EXPECT_EQ(mail.selectedMailID(), std::nullopt);
  EXPECT_EQ(listed(), QStringList{});
  // onDisk waits for pending writes and loads the file through a second store. stored() cuts the
  // dates to whole seconds, as the file does; without that, equal mailboxes could differ.
  EXPECT_EQ(onDisk(), stored());
}

TEST_F(MailPageTest, FilingFromTheReaderMovesThatMailAloneAndClosesIt) {
  script(true, std::string("Here they are."));
  // Opened before the reply is sent, so the answer isn't held back.
  gate->open();
  page.open(key(asked.id));
  page.setReplyText("And April?");
  page.sendReply();
  ASSERT_TRUE(waitUntil([&] { return mail.mailWaiting().empty(); }));
  // The three cards are asked, the reply to it and the answer.
  ASSERT_EQ(cards().size(), 3);

  // An empty key stands for the open mail.
  page.move({}, 2);
  EXPECT_FALSE(page.reading());
  EXPECT_EQ(find(asked.id)->folder, MailFolder::archive);
  const auto inThread = mail.mailbox().thread(asked.threadID);
  EXPECT_EQ(std::count_if(inThread.begin(), inThread.end(), [](const MailMessage& m) { return m.folder == MailFolder::archive; }), 1);
  // Archiving what is already archived leaves it there and still closes it.
  page.open(key(asked.id));
  page.move({}, 2);
  EXPECT_EQ(find(asked.id)->folder, MailFolder::archive);
  EXPECT_FALSE(page.reading());
  // The thread keeps showing its mails from Trash.
  page.move(key(asked.id), 3);
  // The last mail is the answer, still in the inbox. asked is in Trash by now and is still one of
  // the three cards.
  page.open(key(mail.mailbox().messages.back().id));
  EXPECT_EQ(cards().size(), 3);
}

TEST_F(MailPageTest, AReplyGoesToTheOtherSideInTheThreadAndItsAnswerArrives) {
  // The gate stays shut until further down, so the state between the reply and its answer can be
  // checked.
  const auto scripted = script(true, std::string("Attached, Vera"));
  // Replying to the user's own mail goes to its addressee; its "Re:" is not doubled.
  Mailbox start = mail.mailbox();
  // Put into the mailbox directly, so no model is asked. The lower-case prefix counts too: the
  // reply is titled "re: Figures", not "Re: re: Figures".
  const MailMessage again = start.send(vera.id, "re: Figures", "Any news?", asked.threadID, asked.date);
  mail.setMailbox(std::move(start));
  page.open(key(again.id));
  EXPECT_TRUE(page.canReply());
  page.setReplyText(" \n\t\n");
  EXPECT_FALSE(page.canSendReply());
  // sendReply makes the blank check itself: called with nothing but whitespace, it sends no mail
  // and nobody is waited for.
  page.sendReply();
  EXPECT_TRUE(mail.mailWaiting().empty());

  page.setReplyText("\n  Still waiting.  \n");
  EXPECT_TRUE(page.canSendReply());
  page.sendReply();
  EXPECT_EQ(page.replyText(), "");
  // A copy, because adding the answer can move the messages in memory.
  const MailMessage sent = mail.mailbox().messages.back();
  EXPECT_EQ(sent.toPersona, vera.id);
  EXPECT_EQ(sent.subject, "re: Figures");
  EXPECT_EQ(sent.body, "Still waiting.");
  EXPECT_EQ(sent.threadID, asked.threadID);
  EXPECT_EQ(sent.folder, MailFolder::sent);
  // The open mail and the folder stay; the line says who writes.
  EXPECT_EQ(mail.selectedMailID(), again.id);
  EXPECT_EQ(page.waitingLine(), QString::fromStdString(vera.name + " is writing a reply\u2026"));

  // Set up after the reply's own card went in, so the 1 below is the answer alone.
  QSignalSpy inserted(page.thread(), &QAbstractItemModel::rowsInserted);
  gate->open();
  ASSERT_TRUE(waitUntil([&] { return mail.mailWaiting().empty(); }));
  EXPECT_EQ(page.waitingLine(), "");
  EXPECT_EQ(cards().back(), "Attached, Vera");
  EXPECT_EQ(inserted.count(), 1);
  // It heads the inbox, unread, and is not opened.
  EXPECT_EQ(listed().front(), "re: Figures");
  // The welcome mail, which this test doesn't open, and the new answer.
  EXPECT_EQ(counts().front(), "2");
  EXPECT_EQ(mail.selectedMailID(), again.id);
  EXPECT_EQ(scripted->requests().size(), 1u);
}

TEST_F(MailPageTest, TheReplyFieldEmptiesOnlyWhenAnotherMailReplacesTheOpenOne) {
  const struct {
    const char* what;
    std::function<void()> change;
    QString left;
  } cases[] = {
      {"another mail opened", [&] { page.open(key(asked.id)); }, ""},
      {"the same mail opened again", [&] { page.open(key(welcome.id)); }, "Draft"},
      {"a folder chosen, then a mail opened",
       [&] {
         // Choosing a folder closes the reader, so the next open replaces no mail, and the text
         // typed for the first mail is still there under the second.
         page.chooseFolder(0);
         page.open(key(asked.id));
       },
       "Draft"},
      {"the open mail moved, then another opened",
       [&] {
         // Moving the open mail closes the reader as well, with the same result.
         page.move({}, 2);
         page.open(key(asked.id));
       },
       "Draft"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Brings the mail back wherever an earlier case filed it, so the cases can stand in any order.
    mail.moveMail(welcome.id, MailFolder::inbox);
    page.open(key(welcome.id));
    // Typed only once welcome is open: that open can itself replace asked, left open by the round
    // before, and empty the field.
    page.setReplyText("Draft");
    c.change();
    EXPECT_EQ(page.replyText(), c.left);
  }
}

TEST_F(MailPageTest, ComposeSendsOnlyToSomeoneWithABodyAndKeepsWhatWasTyped) {
  const struct {
    const char* what;
    int to;
    QString body;
    bool canSend;
  } cases[] = {
      {"no one chosen", 0, "Hello", false},
      {"a blank body", 2, " \n \n", false},
      {"one visible character", 2, " \nx\n ", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Choice 0 is "Choose someone" and the people follow from 1, so 2 is personas.at(1), vera.
    page.compose(c.to);
    page.setComposeBody(c.body);
    EXPECT_EQ(page.canSendCompose(), c.canSend);
  }
  EXPECT_EQ(page.choices().front(), "Choose someone");
  EXPECT_EQ(page.choices().size(), static_cast<qsizetype>(mail.mailbox().personas.size() + 1));

  // A person's row opens the sheet addressed to them; Cancel drops the draft.
  page.compose(2);
  EXPECT_EQ(page.composeTo(), 2);
  page.setComposeBody("Hello");
  page.cancelCompose();
  EXPECT_FALSE(page.composing());
  // After a cancel this sends nothing, so the newest mail is still the fixture's own.
  page.sendCompose();
  EXPECT_EQ(mail.mailbox().messages.back().id, asked.id);

  // An empty subject is kept; the answer is titled "Re: (no subject)".
  script(true, std::string("Hi back"));
  page.compose(2);
  page.setComposeBody(" \nHi there\n");
  page.sendCompose();
  EXPECT_FALSE(page.composing());
  const MailMessage sent = mail.mailbox().messages.back();
  EXPECT_EQ(sent.toPersona, vera.id);
  EXPECT_EQ(sent.subject, "");
  // Kept exactly as typed, where a reply loses its outer whitespace. The blank check only decides
  // whether the mail may be sent.
  EXPECT_EQ(sent.body, " \nHi there\n");
  EXPECT_NE(sent.threadID, asked.threadID);
  gate->open();
  ASSERT_TRUE(waitUntil([&] { return mail.mailWaiting().empty(); }));
  EXPECT_EQ(mail.mailbox().messages.back().subject, "Re: (no subject)");

  // With no people there is no one to choose.
  Mailbox empty = mail.mailbox();
  empty.personas.clear();
  mail.setMailbox(std::move(empty));
  // Index 1 now lies past the only choice left, so even a typed body can't be sent.
  page.compose(1);
  page.setComposeBody("Hello");
  EXPECT_EQ(page.choices(), QStringList{"Choose someone"});
  EXPECT_FALSE(page.canSendCompose());
}

TEST_F(MailPageTest, WithoutALocalModelTheMailIsStillSentAndTheNoticeSaysWhy) {
  // The host now has no chosen model, no installed ones and no provider. Nobody can answer, but
  // the mail is added and written to disk all the same.
  host.chosen = "";
  page.compose(2);
  page.setComposeBody("Hello");
  page.sendCompose();
  EXPECT_EQ(mail.mailbox().messages.back().body, "Hello");
  EXPECT_TRUE(mail.mailWaiting().empty());
  EXPECT_EQ(page.notice().toStdString(), MailTestError::needsLocalModel().what());
  EXPECT_EQ(onDisk(), stored());
  page.dismissNotice();
  EXPECT_EQ(page.notice(), "");
}

TEST_F(MailPageTest, TheThreadIsHandedToTheFindersUnderTheOpenMailsSubject) {
  Mailbox start = mail.mailbox();
  // Dated one second after the question, so it is the later mail by date as well as by position.
  const MailMessage answer = start.receive(vera.id, asked, "Friday at ten.", asked.date + std::chrono::seconds(1));
  mail.setMailbox(std::move(start));
  page.open(key(answer.id));
  page.findTodos();
  page.findDates();
  // Bodies alone, oldest first, with a blank line between them. The title handed over is the open
  // answer's "Re: Figures", not the first mail's "Figures".
  const std::string text = "Could you send the March figures?\n\nFriday at ten.";
  EXPECT_EQ(host.found, (std::vector<std::vector<std::string>>{{"todos", text, "Re: Figures"}, {"dates", text, "Re: Figures"}}));
}

// ---- The e-mail draft sheet ----

class EmailDraftTest : public MailStateTest {
 protected:
  // Destroyed before the mail state in the base class, which it is given as its model.
  EmailDraftView draft;
  const Uuid chatID = Uuid::random();

  void SetUp() override {
    MailStateTest::SetUp();
    draft.setModel(&mail);
    host.chat = MailHost::OpenChat{chatID, "Delivery"};
  }
  // A failed ASSERT_TRUE leaves only this helper: after a timeout the failure is recorded, but the
  // calling test goes on.
  void drafted(const QString& instruction) {
    draft.setInstruction(instruction);
    draft.draft();
    ASSERT_TRUE(waitUntil([&] { return !draft.working(); }));
  }
};

TEST_F(EmailDraftTest, EachFailureHasItsSentenceAndKeepsWhatWasDrafted) {
  const std::string unusable = "The model\u2019s answer couldn\u2019t be understood. Try again, or choose a more capable model.";
  const struct {
    const char* what;
    bool chatOpen;
    // Null in the first case, which must end before draftEmail is reached, since rethrowing a null
    // exception_ptr is undefined. With no chat open the sheet shows the same sentence as for an
    // unusable answer.
    std::exception_ptr failure;
    std::string problem;
  } cases[] = {
      {"no chat open", false, nullptr, unusable},
      {"an answer that is no draft", true, std::make_exception_ptr(KBUpdateError::noUsableResponse()), unusable},
      {"a Private chat with a cloud model", true,
       std::make_exception_ptr(KBUpdateError::sensitiveConversationRequiresLocalModel()),
       "This chat is Private, so the draft needs a local model. Switch the model in the header."},
      {"no API key", true, std::make_exception_ptr(ProviderError::missingAPIKey()),
       ProviderError::missingAPIKey().what()},
  };
  // A first draft that succeeds, from the host's default text, gives each failure below something
  // to lose.
  drafted("To Arlo, about the delivery date");
  ASSERT_TRUE(draft.drafted());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.chat = c.chatOpen ? std::optional(MailHost::OpenChat{chatID, "Delivery"}) : std::nullopt;
    host.drafted = c.failure;
    // Differs from the drafted subject, so a failure that cleared the fields or restored the old
    // draft would show.
    draft.setSubject("Edited");
    drafted("Again");
    EXPECT_EQ(draft.problem().toStdString(), c.problem);
    EXPECT_TRUE(draft.drafted());
    EXPECT_EQ(draft.subject(), "Edited");
  }
}

TEST_F(EmailDraftTest, DraftingAgainReplacesTheTextButKeepsTheRecipient) {
  draft.setInstruction(" \t ");
  EXPECT_FALSE(draft.canDraft());
  // Only spaces and tabs count as blank here: a lone newline is enough to draft, whereas a reply
  // of newlines can't be sent.
  draft.setInstruction("\n");
  EXPECT_TRUE(draft.canDraft());

  host.drafted = EmailDraft{"Delivery date", "Dear Arlo,\n\ncan you confirm the date?"};
  drafted("To Arlo, asking him to confirm the delivery date");
  EXPECT_EQ(host.drafts, (std::vector<std::pair<Uuid, std::string>>{{chatID, "To Arlo, asking him to confirm the delivery date"}}));
  EXPECT_EQ(draft.subject(), "Delivery date");
  // The address stays through the second draft because an EmailDraft carries only a subject and a
  // body. The edits to those two are overwritten.
  draft.setTo("arlo@example.org");
  draft.setSubject("Edited");
  draft.setBody("Edited body");
  host.drafted = EmailDraft{"Second", "Second body"};
  drafted("Shorter");
  EXPECT_EQ(draft.subject(), "Second");
  EXPECT_EQ(draft.body(), "Second body");
  EXPECT_EQ(draft.to(), "arlo@example.org");
  EXPECT_EQ(draft.problem(), "");

  // Opening the sheet again starts from nothing.
  draft.reset();
  EXPECT_FALSE(draft.drafted());
  EXPECT_EQ(draft.to(), "");
  EXPECT_EQ(draft.instruction(), "");
}

TEST_F(EmailDraftTest, ADraftStillBeingWrittenWhenTheSheetClosesGoesNowhere) {
  host.drafted = EmailDraft{"Late", "Late body"};
  draft.setInstruction("To Arlo");
  draft.draft();
  // Follows draft() with no wait between. settle() then gives pending work a chance to run, so a
  // late draft would show in the checks.
  draft.reset();
  settle();
  EXPECT_FALSE(draft.drafted());
  EXPECT_EQ(draft.subject(), "");
}

TEST_F(EmailDraftTest, OpenInMailHandsTheExactLinkToTheMailProgram) {
  // Holds the characters that would break a link: "&" becomes %26, "=" %3D, "+" %2B, "?" %3F and
  // "#" %23, so "2+2?" turns into 2%2B2%3F. The line break becomes %0D%0A.
  host.drafted = EmailDraft{"Dates & times = 2+2?", "Line one\n#2 ok"};
  drafted("Anything");
  // No address is typed yet, so the first link starts with "mailto:?"; the second has the address
  // before the question mark.
  draft.openInMail();
  draft.setTo("arlo@example.org");
  draft.openInMail();
  EXPECT_EQ(host.mailLinks,
            (std::vector<std::string>{
                "mailto:?subject=Dates%20%26%20times%20%3D%202%2B2%3F&body=Line%20one%0D%0A%232%20ok",
                "mailto:arlo@example.org?subject=Dates%20%26%20times%20%3D%202%2B2%3F&body=Line%20one%0D%0A%232%20ok"}));
  EXPECT_EQ(draft.problem(), "");

  // With no mail program the sheet says what to do instead.
  host.mailProgram = false;
  draft.openInMail();
  EXPECT_EQ(draft.problem(), "No mail program is set up on this computer. Press Copy and paste the draft into a new message.");
}

TEST_F(EmailDraftTest, CopyPutsPlainTextWithCleanLinksAndTheEditorKeepsItsOwn) {
  host.drafted = EmailDraft{"Order", "Track it at https://shop.example/t?utm_campaign=x&order=7 today"};
  drafted("Anything");
  draft.setTo("arlo@example.org");
  // Copies the subject, an empty line and the body, without the address. In the link
  // utm_campaign=x goes and order=7 stays, now right after the "?".
  draft.copy();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Order\n\nTrack it at https://shop.example/t?order=7 today");
  EXPECT_EQ(draft.body(), "Track it at https://shop.example/t?utm_campaign=x&order=7 today");
}

TEST_F(EmailDraftTest, TheReminderGoesOnTopTiedToTheOpenChatWhenThereIsOne) {
  const struct {
    const char* what;
    std::optional<MailHost::OpenChat> chat;
    QString subject;
    std::string text;
  } cases[] = {
      {"a subject and a chat", MailHost::OpenChat{chatID, "Delivery"}, "Delivery date", "Send the email: Delivery date"},
      {"no subject and no chat", std::nullopt, "", "Send the email: draft"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host.chat = c.chat;
    draft.setSubject(c.subject);
    // Needs no draft first: it takes the subject as it stands, and an empty one becomes the word
    // "draft".
    draft.addReminder();
    // addTodo puts new items first, so front() is this round's. The reference is good only until
    // the next addTodo.
    const TodoItem& added = host.todos.front();
    EXPECT_EQ(added.text, c.text);
    EXPECT_FALSE(added.done);
    EXPECT_EQ(added.assignee, std::nullopt);
    // The title and the id come from the same open chat, so either both are set or both are empty.
    EXPECT_EQ(added.source, c.chat ? std::optional(c.chat->title) : std::nullopt);
    EXPECT_EQ(added.conversationID, c.chat ? std::optional(c.chat->id) : std::nullopt);
  }
  EXPECT_EQ(host.todos.size(), 2u);
}

}  // namespace mail_page_tests
