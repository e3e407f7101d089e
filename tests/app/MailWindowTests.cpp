// The mail page and the e-mail draft sheet in the real window: reached where a user looks for them, and
// worked from the keyboard and the mouse.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QTest>

#include "Chat/ChatSheets.hpp"
#include "MainWindowFixture.hpp"
#include "core/Retrieval/ScriptedProvider.hpp"

namespace mail_window_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;

namespace {

// Works the mail views by object name. Clicks and keys go to the window rather than to the item,
// so a test passes only if the item is really laid out under the mouse or holds the focus.
class MailWindowTest : public MainWindowTest {
 protected:
  // The item named `name`, a list's rows included.
  QQuickItem* part(const char* name) const {
    // findIn() follows visual children as well as object children, which is what reaches a list's
    // rows. The result is null when nothing has the name or when what has it is not an item.
    return qobject_cast<QQuickItem*>(findIn(window->contentItem(), QString::fromUtf8(name)));
  }
  // False both for an item that is hidden and for one that has not been made yet, so it can be
  // polled while a page loads.
  bool showing(const char* name) const {
    QQuickItem* found = part(name);
    return found != nullptr && found->isVisible();
  }
  // The item must exist, as centre() reads its size without a null check; wait for showing() first
  // where it is made late. centre() also lets the layout settle, so the point is not out of date.
  void click(const char* name) const { QTest::mouseClick(window, Qt::LeftButton, {}, centre(part(name))); }
  void type(const QString& text) const {
    // Only Latin-1 text can be typed this way: toLatin1() gives 0 for any other character.
    for (const QChar c : text) QTest::keyClick(window, c.toLatin1());
  }
};

}  // namespace

TEST_F(MailWindowTest, TheMailPlaceShowsTheMailboxAndAMailOpensAndAnswersFromTheKeyboard) {
  // No stored mailbox is handed over, so the test works on the starting people and their one mail.
  app->mail().mailboxRead(std::nullopt);
  key(Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return showing("mailPage"); }));
  ASSERT_TRUE(waitFor([&] { return showing("mailRow_0"); }));
  EXPECT_TRUE(showing("mailReaderEmpty"));

  click("mailRow_0");
  ASSERT_TRUE(waitFor([&] { return showing("mailReader"); }));
  EXPECT_EQ(app->mail().selectedMailID(), app->mail().mailbox().messages.front().id);
  EXPECT_TRUE(app->mail().mailbox().messages.front().isRead);

  // The reply field takes the text; Ctrl+Return sends it to the person, who is asked to answer.
  item("mailReplyField")->forceActiveFocus();
  type("Thanks");
  key(Qt::Key_Return, Qt::ControlModifier);
  // Two mails are the starting one and the one just sent. The fixture's server address has nothing
  // listening, so no answer is expected to join them and the last mail is the user's.
  ASSERT_TRUE(waitFor([&] { return app->mail().mailbox().messages.size() == 2; }));
  const MailMessage sent = app->mail().mailbox().messages.back();
  EXPECT_EQ(sent.body, "Thanks");
  EXPECT_EQ(sent.subject, Mailbox::replySubject(app->mail().mailbox().messages.front().subject));
  EXPECT_EQ(item("mailReplyField")->property("text").toString(), "");

  // New message opens the compose sheet; Escape drops it.
  click("mailNewMessage");
  ASSERT_NE(openedSheet("composeSheet"), nullptr);
  EXPECT_FALSE(item("composeSend")->isEnabled());
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !sheetOpen("composeSheet"); }));
  EXPECT_EQ(app->mail().mailbox().messages.size(), 2u);
}

TEST_F(MailWindowTest, APersonsRowWritesToThemAndCtrlReturnSendsOnlyWhatMaySend) {
  app->mail().mailboxRead(std::nullopt);
  // Rows are numbered like the people, so index 1 here is the row mailPerson_1 below.
  const Persona vera = app->mail().mailbox().personas.at(1);
  model->open(SidebarTab::mail);
  ASSERT_TRUE(waitFor([&] { return showing("mailPerson_1"); }));
  click("mailPerson_1");
  ASSERT_NE(openedSheet("composeSheet"), nullptr);
  EXPECT_EQ(part("composeTo")->property("currentText").toString().toStdString(),
            vera.name + " <" + vera.address + ">");
  // type() sends its keys to whatever holds the focus, so typing has to wait until the subject
  // field has it.
  ASSERT_TRUE(waitFor([&] { return part("composeSubject")->hasActiveFocus(); }));

  // A blank body sends nothing, whatever the keys say.
  key(Qt::Key_Return, Qt::ControlModifier);
  // The refused send leaves the focus where it was, so "Plans" goes into the subject and Tab then
  // leads to the body.
  EXPECT_TRUE(sheetOpen("composeSheet"));
  type("Plans");
  key(Qt::Key_Tab);
  type("Lunch");
  key(Qt::Key_Return, Qt::ControlModifier);
  ASSERT_TRUE(waitFor([&] { return !sheetOpen("composeSheet"); }));
  const MailMessage sent = app->mail().mailbox().messages.back();
  EXPECT_EQ(sent.toPersona, vera.id);
  EXPECT_EQ(sent.subject, "Plans");
  EXPECT_EQ(sent.body, "Lunch");
  EXPECT_EQ(sent.folder, MailFolder::sent);
}

// The row menu offers what fits the mail where it lies: the user's own mail in Sent never goes to the inbox.
TEST_F(MailWindowTest, TheRowMenuFilesTheMailItWasOpenedOn) {
  app->mail().mailboxRead(std::nullopt);
  // The mail is added to a copy that is then set back whole, so the user's mail is there without
  // going through the compose sheet.
  Mailbox box = app->mail().mailbox();
  box.send(box.personas.at(1).id, "Figures", "Could you send them?", std::nullopt, currentDate());
  app->mail().setMailbox(std::move(box));
  // Sent is chosen before the page opens, and this mail is the only one in it, so row 0 is the
  // user's own.
  app->mail().setMailFolder(MailFolder::sent);
  model->open(SidebarTab::mail);
  ASSERT_TRUE(waitFor([&] { return showing("mailRow_0"); }));
  QTest::mouseClick(window, Qt::RightButton, {}, centre(part("mailRow_0")));
  ASSERT_TRUE(waitFor([&] { return showing("mailArchive"); }));
  EXPECT_FALSE(showing("mailMoveToInbox"));
  EXPECT_TRUE(showing("mailMoveToTrash"));
  EXPECT_EQ(part("mailMarkRead")->property("text").toString(), "Mark as unread");
  QMetaObject::invokeMethod(part("mailArchive"), "triggered");
  // Filing the only mail in Sent empties the folder on show, so the empty note is the sign that
  // the move is done.
  ASSERT_TRUE(waitFor([&] { return showing("mailNothingHere"); }));
  EXPECT_EQ(app->mail().mailbox().messages.back().folder, MailFolder::archive);
}

TEST_F(MailWindowTest, TheActionsMenusDraftBecomesAnEditableMailToCopyAndRemember) {
  // A local provider with a single answer ready. In the raw string each \n stays two characters,
  // an escape that becomes a line break only when the JSON is read.
  const auto scripted = std::make_shared<ScriptedProvider>(
      true, std::vector<ScriptedProvider::Reply>{std::string(
                R"({"subject":"Delivery date","body":"Dear Arlo,\n\nsee https://shop.example/o?utm_source=x&id=4"})")});
  providerFactory = forwardingFactory(scripted);
  models().setModelNames({{"ollama", "m1"}});
  models().setLocalModels({"m1"});
  Conversation chat = Conversation::started(false, false);
  chat.title = "Delivery";
  chat.messages = {ChatMessage{Role::user, "Arlo delivers on Friday.", {}, {}}};
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);

  model->sheets().open(ChatSheets::emailDraft);
  ASSERT_NE(openedSheet("emailDraftSheet"), nullptr);
  ASSERT_TRUE(waitFor([&] { return item("emailDraftInstruction")->hasActiveFocus(); }));
  EXPECT_FALSE(item("emailDraftGo")->isEnabled());
  // The subject field stays hidden until there is a draft, which is why its appearance below marks
  // the end of drafting.
  EXPECT_FALSE(showing("emailDraftSubject"));
  type("To Arlo");
  key(Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return showing("emailDraftSubject"); }));
  EXPECT_EQ(item("emailDraftSubject")->property("text").toString(), "Delivery date");
  EXPECT_EQ(item("emailDraftGo")->property("text").toString(), "Draft again");

  click("emailDraftCopy");
  // The copy is the subject, a blank line and the body. The link has lost its utm_source tracking
  // parameter but kept id=4, which the address needs.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Delivery date\n\nDear Arlo,\n\nsee https://shop.example/o?id=4");
  click("emailDraftReminder");
  ASSERT_FALSE(calendar().todos().empty());
  EXPECT_EQ(calendar().todos().front().text, "Send the email: Delivery date");
  // The reminder keeps the chat's id, so it stays tied to the conversation the draft came from.
  EXPECT_EQ(calendar().todos().front().conversationID, chat.id);
  EXPECT_TRUE(sheetOpen("emailDraftSheet"));

  // Closing drops the draft: it opens empty again.
  click("emailDraftSheetClose");
  ASSERT_TRUE(waitFor([&] { return !sheetOpen("emailDraftSheet"); }));
  EXPECT_FALSE(model->sheets().isUp(ChatSheets::emailDraft));
  model->sheets().open(ChatSheets::emailDraft);
  ASSERT_NE(openedSheet("emailDraftSheet"), nullptr);
  EXPECT_FALSE(showing("emailDraftSubject"));
  EXPECT_EQ(item("emailDraftInstruction")->property("text").toString(), "");
}

// The mail column's New Message and the draft sheet's button, each sized by its label, lay out without a
// binding loop.
TEST_F(MailWindowTest, TheMailColumnAndTheDraftSheetLayOutWithoutABindingLoop) {
  // Listening starts before the page and the sheet are opened, because a loop is reported when it
  // happens and would otherwise be missed.
  const auto loops = bindingLoops();
  app->mail().mailboxRead(std::nullopt);
  model->open(SidebarTab::mail);
  ASSERT_TRUE(waitFor([&] { return showing("mailNewMessage"); }));
  model->sheets().open(ChatSheets::emailDraft);
  ASSERT_NE(openedSheet("emailDraftSheet"), nullptr);
  settle();
  // Comparing the joined text with an empty string, rather than counting, makes a failure print
  // the warnings themselves.
  EXPECT_EQ(loops->join('\n').toStdString(), "");
}

}  // namespace mail_window_tests
