// The practice mailbox's state: replies from a scripted local model, opening and filing mails, and what
// reaches the sealed file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Mail/MailTestError.hpp"
#include "MailFixture.hpp"
#include "Models/PrivateModeError.hpp"
#include "Models/ProviderError.hpp"

namespace mail_state_tests {

using namespace mail_tests;

// The gate holds the scripted answer back until it is opened, so the waiting state and the move to
// the trash are both in place before any reply can land. Once the waiting set is empty, the answer
// has been turned into a mail and the file can be compared with memory.
TEST_F(MailStateTest, AReplyArrivesUnreadInTheSameThreadAndIsSavedWhileTheThreadShowsAsWaiting) {
  // One raw answer feeds three checks: the think block is dropped, the Subject line becomes the
  // mail's subject, and what follows the blank line, "Attached, Vera", is the body.
  const auto scripted = script(true, std::string("<think>figures</think>Subject: Re: Figures\n\nAttached, Vera"));
  mail.requestReply(asked);
  EXPECT_EQ(mail.mailWaiting(), std::set<Uuid>{asked.threadID});
  // Filed away before the answer lands: the answer still comes, in the same thread.
  mail.moveMail(asked.id, MailFolder::trash);
  gate->open();
  ASSERT_TRUE(waitUntil([&] { return mail.mailWaiting().empty(); }));

  EXPECT_EQ(mail.mailMessage(), std::nullopt);
  // This is a reference into the mailbox's own list, so it is taken only after the wait, when
  // nothing more is about to be added.
  const MailMessage& reply = mail.mailbox().messages.back();
  EXPECT_EQ(reply.fromPersona, vera.id);
  EXPECT_EQ(reply.toPersona, std::nullopt);
  EXPECT_EQ(reply.threadID, asked.threadID);
  EXPECT_EQ(reply.subject, "Re: Figures");
  EXPECT_EQ(reply.body, "Attached, Vera");
  EXPECT_FALSE(reply.isRead);
  // The mail that was answered lies in the trash by now; its reply shares the thread but not the
  // folder.
  EXPECT_EQ(reply.folder, MailFolder::inbox);
  ASSERT_EQ(scripted->requests().size(), 1u);
  EXPECT_EQ(scripted->requests()[0].model, "persona-model");
  EXPECT_EQ(scripted->privacyChecks(), 1);
  EXPECT_EQ(onDisk(), stored());
}

// Each case must leave the mailbox as it was and give its reason after the person's name. The
// request count shows how far the case got: 0 when it is refused before the model is asked, 1 when
// the model's answer or error is what fails.
TEST_F(MailStateTest, AFailedReplyNamesThePersonAndAddsNothing) {
  struct Case {
    const char* what;
    bool local;
    bool confirmsPrivate;
    ScriptedProvider::Reply reply;
    std::string reason;
    std::size_t requests;
  };
  // The text is copied into a string because the error is a temporary, and the pointer from what()
  // would not outlive this statement.
  const std::string needsLocal = MailTestError::needsLocalModel().what();
  const std::vector<Case> cases{
      {"a cloud provider", false, true, std::string("Hi"), needsLocal, 0},
      {"a model that is not private", true, false, std::string("Hi"), PrivateModeError::modelNotLocal("persona-model").what(), 0},
      {"nothing left after cleaning", true, true, std::string("<think>only thoughts</think>  "),
       MailTestError::noUsableReply().what(), 1},
      {"the server's own failure", true, true, std::make_exception_ptr(ProviderError::badStatus(404, "model not found")),
       ProviderError::badStatus(404, "model not found").what(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, so that the comparison at the end of the round is with the old contents and not with
    // the live mailbox.
    const Mailbox before = mail.mailbox();
    const auto scripted = script(c.local, c.reply, c.confirmsPrivate);
    mail.requestReply(asked);
    // A cloud provider is refused before anything is asked of it.
    if (c.local) {
      // The thread waits even for the model that turns out not to be private: that refusal comes
      // later, though still before any request is made.
      EXPECT_EQ(mail.mailWaiting(), std::set<Uuid>{asked.threadID});
    }
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return mail.mailWaiting().empty(); }));
    EXPECT_EQ(mail.mailMessage(), "Vera Holt couldn’t answer: " + c.reason);
    EXPECT_EQ(mail.mailbox(), before);
    EXPECT_EQ(scripted->requests().size(), c.requests);
  }
}

// There are two ways to refuse. With nobody to answer, nothing is said; with somebody to answer
// but no local model or provider, the user is told that a local model is needed.
TEST_F(MailStateTest, NoRequestStartsWithoutSomeoneToAnswerOrALocalModel) {
  MailMessage toRemoved = asked;
  // A fresh random id matches no person, which is how a mail to someone since removed looks.
  toRemoved.toPersona = Uuid::random();
  struct Case {
    const char* what;
    MailMessage message;
    std::string chosen;
    bool hasProvider;
    std::optional<std::string> said;
  };
  const std::string needsLocal = MailTestError::needsLocalModel().what();
  const std::vector<Case> cases{
      {"a mail to the user", welcome, "persona-model", true, std::nullopt},
      {"a mail to someone no longer in the mailbox", toRemoved, "persona-model", true, std::nullopt},
      {"no local model at all (the Library's is a cloud one)", asked, "", true, needsLocal},
      {"no local provider", asked, "persona-model", false, needsLocal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the last case would prove nothing, since the case before it leaves the very
    // same message behind.
    mail.setMailMessage(std::nullopt);
    const auto scripted = script(true, std::string("Hi"));
    // The provider and the chosen model are set after script(), so the case has the last word on
    // both.
    if (!c.hasProvider) host.provider = nullptr;
    host.chosen = c.chosen;
    const Mailbox before = mail.mailbox();
    mail.requestReply(c.message);
    EXPECT_TRUE(mail.mailWaiting().empty());
    // The checks below are about things that must not happen, so work queued by mistake is first
    // given time to show itself.
    settle();
    EXPECT_EQ(mail.mailMessage(), c.said);
    EXPECT_EQ(mail.mailbox(), before);
    EXPECT_TRUE(scripted->requests().empty());
  }
}

TEST_F(MailStateTest, ARemovedPersonsMailIsNotPresentedToTheModelAsTheUsers) {
  // A colleague of Vera's answered the thread and has since been removed from the mailbox.
  Mailbox changed = mail.mailbox();
  changed.receive(Uuid::random(), asked, "I am leaving the firm.", asked.date);
  // send() hands back a mail that is kept as a copy here, so it stays valid when the changed
  // mailbox is moved away on the next line.
  const MailMessage followUp = changed.send(vera.id, "Figures", "Who takes over?", asked.threadID, currentDate());
  mail.setMailbox(std::move(changed));
  const auto scripted = script(true, std::string("Ida does."));
  mail.requestReply(followUp);
  gate->open();
  ASSERT_TRUE(waitUntil([&] { return mail.mailWaiting().empty(); }));
  ASSERT_EQ(scripted->requests().size(), 1u);
  const ChatRequest request = scripted->requests()[0];
  // The contents are joined because the check is about what the model reads, not about which chat
  // message carries the thread.
  std::string prompt;
  for (const auto& message : request.messages) prompt += message.content;
  const auto gone = prompt.find("From: Someone no longer in the mailbox\nSubject: Re: Figures\n\nI am leaving the firm.");
  EXPECT_NE(gone, std::string::npos) << prompt;
  // The user's follow-up goes out as "Figures", without "Re:". The removed person's mail is the
  // one headed "Re: Figures", so finding that subject under "From: Me" would mean their words were
  // passed off as the user's.
  EXPECT_EQ(prompt.find("From: Me\nSubject: Re: Figures"), std::string::npos) << prompt;
  EXPECT_EQ(mail.mailbox().messages.back().body, "Ida does.");
}

TEST_F(MailStateTest, OpeningSelectsAndSavesOnlyAMailThatWasUnread) {
  // Neither an unknown id nor a read mail writes anything: no file is made.
  for (const Uuid& id : {Uuid::random(), asked.id}) {
    mail.openMail(id);
    EXPECT_EQ(mail.selectedMailID(), id);
    EXPECT_EQ(onDisk(), std::nullopt);
  }
  // This comes after the loop because it makes the first file; from here on, a missing file could
  // no longer show that nothing was written.
  mail.openMail(welcome.id);
  EXPECT_EQ(mail.selectedMailID(), welcome.id);
  EXPECT_TRUE(find(welcome.id)->isRead);
  EXPECT_EQ(onDisk(), stored());
}

TEST_F(MailStateTest, MovingFilesOneMailClosesItOnlyWhenSelectedAndAlwaysSaves) {
  struct Case {
    const char* what;
    Uuid moved;
    std::optional<Uuid> selectedAfter;
  };
  const Uuid unknown = Uuid::random();
  const std::vector<Case> cases{
      {"another mail", asked.id, welcome.id},
      {"the selected mail", welcome.id, std::nullopt},
      {"an id no mail has", unknown, welcome.id},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous round ends by moving its mail to the inbox, which starts a save of its own.
    // That has to finish first, or it could bring back the file removed on the next line.
    ASSERT_TRUE(waitUntil([&] { return !mail.isSaving(); }));
    // With the old file gone, a file that matches memory can only come from this round's move.
    // That matters most for the unknown id, where the mailbox does not change and yet is saved.
    fs::remove(dir / MailFileFormat::fileName);
    mail.setSelectedMailID(welcome.id);
    const Mailbox before = mail.mailbox();
    mail.moveMail(c.moved, MailFolder::archive);
    EXPECT_EQ(mail.selectedMailID(), c.selectedAfter);
    if (const MailMessage* moved = find(c.moved)) EXPECT_EQ(moved->folder, MailFolder::archive);
    else EXPECT_EQ(mail.mailbox(), before);
    EXPECT_EQ(onDisk(), stored());
    mail.moveMail(c.moved, MailFolder::inbox);
    mail.setSelectedMailID(std::nullopt);
  }
}

TEST_F(MailStateTest, QuickChangesEndWithTheNewestMailboxOnDisk) {
  // Odd rounds move the welcome mail and even ones the other; every third round, from 0, goes to
  // the archive. The last two, 10 and 11, both go to the trash (10 % 3 is 1, 11 % 3 is 2), so
  // there are mails in it for emptyTrash() to remove.
  for (int i = 0; i < 12; ++i) mail.moveMail(i % 2 ? welcome.id : asked.id, i % 3 ? MailFolder::trash : MailFolder::archive);
  mail.openMail(welcome.id);
  EXPECT_EQ(onDisk(), stored());

  mail.emptyTrash();
  EXPECT_EQ(mail.mailbox().messagesIn(MailFolder::trash).size(), 0u);
  EXPECT_EQ(onDisk(), stored());
}

// The people are added, renamed and described in place, each change saved, so quick typing ends with the
// newest mailbox on disk; a start over brings the starting people and mail back and selects nothing.
TEST_F(MailStateTest, PeopleEditsAndAStartOverAreSavedNewestLast) {
  mail.addPerson();
  mail.addPerson();
  const auto& people = mail.mailbox().personas;
  ASSERT_EQ(people.size(), 6u);
  // New people are numbered by their place in the list: four are there at the start, so these two
  // are 5 and 6.
  EXPECT_EQ(people[4].name, "New person 5");
  EXPECT_EQ(people[5].name, "New person 6");
  const std::string address = people[1].address;
  // The last value typed is empty and has to stand, as a user clears the field before typing
  // another name. The address must not follow the name.
  for (const std::string typed : {"V", "Ve", "Ver", ""}) mail.renamePerson(vera.id, typed);
  mail.describePerson(vera.id, "Answers in one line.");
  mail.renamePerson(Uuid::random(), "Nobody");
  EXPECT_EQ(people[1].name, "");
  EXPECT_EQ(people[1].address, address);
  EXPECT_EQ(people[1].about, "Answers in one line.");
  EXPECT_EQ(onDisk(), stored());

  // Something must be selected first, or the empty selection after the start over would prove
  // nothing.
  mail.setSelectedMailID(welcome.id);
  mail.startOver();
  EXPECT_EQ(mail.mailbox().personas.size(), 4u);
  EXPECT_EQ(mail.mailbox().personas[1].name, vera.name);
  EXPECT_EQ(mail.mailbox().messages.size(), 1u);
  EXPECT_EQ(mail.selectedMailID(), std::nullopt);
  EXPECT_EQ(onDisk(), stored());
}

TEST_F(MailStateTest, AFailedWriteIsToldAndKeepsTheMailboxInMemory) {
  // The folder the file goes in is a file, so the write fails.
  const fs::path blocked = dir.path() / "blocked";
  { std::ofstream(blocked) << "x"; }
  mail.open(std::make_shared<MailStore>(blocked, box));
  // The mail is unread, so opening it marks it read and starts the save that fails.
  mail.openMail(welcome.id);
  ASSERT_TRUE(waitUntil([&] { return !mail.isSaving(); }));
  ASSERT_TRUE(mail.mailMessage().has_value());
  EXPECT_TRUE(mail.mailMessage()->starts_with("Couldn’t save the test mailbox: ")) << *mail.mailMessage();
  // A failed save does not undo the change: the mail stays read in memory.
  EXPECT_TRUE(find(welcome.id)->isRead);

  // Without a store nothing is written and nothing is said.
  mail.setMailMessage(std::nullopt);
  mail.open(nullptr);
  EXPECT_EQ(mail.saveMailbox(), std::nullopt);
  mail.moveMail(asked.id, MailFolder::trash);
  EXPECT_EQ(mail.mailMessage(), std::nullopt);
}

}  // namespace mail_state_tests
