// The practice mailbox's lines worked out from a mail, a person or a failure, and the e-mail draft's rules.
#include <gtest/gtest.h>

#include "Mail/EmailDraft.hpp"
#include "Mail/MailTexts.hpp"
#include "Sending/SendRules.hpp"

namespace mail_texts_tests {

using namespace sundrelane;

namespace {

const Persona vera{Uuid::random(), "Vera Lind", "vera@example.org", "A careful accountant."};

MailMessage mail(std::optional<Uuid> from, std::optional<Uuid> to, MailFolder folder, bool read) {
  return MailMessage{Uuid::random(), Uuid::random(), from, to, "Figures", "Body", {}, read, folder};
}

}  // namespace

TEST(MailTexts, NamesTheOtherSideOfAMailAndWhoWroteIt) {
  const Uuid gone = Uuid::random();
  const struct {
    const char* what;
    MailMessage message;
    std::string counterpart;
    std::string sender;
    std::optional<Uuid> correspondent;
  } cases[] = {
      {"the user's mail to Vera", mail(std::nullopt, vera.id, MailFolder::sent, true), "To Vera Lind", "You", vera.id},
      {"Vera's mail", mail(vera.id, std::nullopt, MailFolder::inbox, false), "Vera Lind", "Vera Lind", vera.id},
      {"the user's mail to someone gone", mail(std::nullopt, gone, MailFolder::sent, true), "To ", "You", gone},
      {"a mail from someone gone", mail(gone, std::nullopt, MailFolder::inbox, true), "", "", gone},
      {"a mail between no one", mail(std::nullopt, std::nullopt, MailFolder::inbox, true), "To ", "You", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MailTexts::counterpart(c.message, {vera}), c.counterpart);
    EXPECT_EQ(MailTexts::sender(c.message, {vera}), c.sender);
    EXPECT_EQ(MailTexts::correspondent(c.message), c.correspondent);
  }
  EXPECT_EQ(MailTexts::writingLine(vera), "Vera Lind is writing a reply\u2026");
  EXPECT_EQ(MailTexts::writingLine(std::nullopt), "They is writing a reply\u2026");
  EXPECT_EQ(MailTexts::personHelp(vera), "Write to Vera Lind. A careful accountant.");
  EXPECT_EQ(MailTexts::personChoice(vera), "Vera Lind <vera@example.org>");
}

// A mail never offers the folder it is in, and the user's own mail never goes to the inbox.
TEST(MailTexts, RowMenusOfferWhatFitsTheFolderAndTheWriter) {
  using A = MailTexts::RowActions;
  const struct {
    MailFolder folder;
    bool fromPerson;
    bool read;
    A actions;
  } cases[] = {
      {MailFolder::inbox, true, false, {.markRead = true, .archive = true, .toInbox = false, .toTrash = true}},
      {MailFolder::sent, false, true, {.markRead = false, .archive = true, .toInbox = false, .toTrash = true}},
      {MailFolder::archive, true, true, {.markRead = false, .archive = false, .toInbox = true, .toTrash = true}},
      {MailFolder::archive, false, true, {.markRead = false, .archive = false, .toInbox = false, .toTrash = true}},
      {MailFolder::trash, true, false, {.markRead = true, .archive = true, .toInbox = true, .toTrash = false}},
      {MailFolder::trash, false, true, {.markRead = false, .archive = true, .toInbox = false, .toTrash = false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.folder)) + (c.fromPerson ? " from a person" : " from the user"));
    const MailMessage message = c.fromPerson ? mail(vera.id, std::nullopt, c.folder, c.read)
                                             : mail(std::nullopt, vera.id, c.folder, c.read);
    EXPECT_EQ(MailTexts::rowActions(message), c.actions);
  }
}

TEST(MailTexts, BlankTextSendsNothingAndAnInstructionOfLineBreaksMayDraft) {
  const struct {
    const char* text;
    bool send;
    bool draft;
  } cases[] = {
      {"", false, false},
      {" \t ", false, false},
      {"\n \n", false, true},
      {" \nx\n ", true, true},
      {"Hello", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MailTexts::canSend(c.text), c.send);
    EXPECT_EQ(MailTexts::canDraft(c.text), c.draft);
  }
}

TEST(MailTexts, AThreadIsReadAsItsBodiesWithAnEmptyLineBetween) {
  MailMessage first = mail(std::nullopt, vera.id, MailFolder::sent, true), second = first;
  first.body = "Could you send the figures?";
  second.body = "Yes, on Friday.\n\nVera";
  EXPECT_EQ(MailTexts::threadText({first, second}), "Could you send the figures?\n\nYes, on Friday.\n\nVera");
  EXPECT_EQ(MailTexts::threadText({}), "");
}

TEST(MailTexts, TheReminderNamesTheSubjectOrTheDraft) {
  EXPECT_EQ(MailTexts::sendReminder("Delivery date"), "Send the email: Delivery date");
  EXPECT_EQ(MailTexts::sendReminder(""), "Send the email: draft");
  EXPECT_EQ(MailTexts::sendReminder("Dates \n"), "Send the email: Dates");
}

TEST(MailTexts, EveryDraftFailureOfTheLibraryKindHasItsOwnSentence) {
  const struct {
    KBUpdateError error;
    std::string sentence;
  } cases[] = {
      {KBUpdateError::sensitiveConversationRequiresLocalModel(),
       "This chat is Private, so the draft needs a local model. Switch the model in the header."},
      {KBUpdateError::noUsableResponse(),
       "The model\u2019s answer couldn\u2019t be understood. Try again, or choose a more capable model."},
      {KBUpdateError::hideListUnreadable(), std::string(SendRules::hideListUnreadableSentence)},
      {KBUpdateError::personalDataFound({}),
       "This chat holds personal details that may not go to a cloud model, so nothing was sent. Switch to a local "
       "model in the header."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.what());
    EXPECT_EQ(MailTexts::draftProblem(c.error), c.sentence);
  }
  EXPECT_EQ(MailTexts::draftingLine("llama3"), "Writing with llama3\u2026");
}

// The clipboard gets the links without their tracking parameters; the recipient never goes with it.
TEST(MailTexts, ACopiedDraftIsTheSubjectAndBodyWithCleanLinks) {
  EXPECT_EQ((EmailDraft{"Dates", "See https://shop.example/a?utm_source=mail&id=3 please"}.copiedText()),
            "Dates\n\nSee https://shop.example/a?id=3 please");
}

}  // namespace mail_texts_tests
