#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Mail/MailTestError.hpp"
#include "Mail/Mailbox.hpp"
#include "Platform/Json.hpp"
#include "support/TestDates.hpp"

namespace mailbox_tests {

using namespace sundrelane;
using nlohmann::json;
using orvik::test::at;
using orvik::test::k2026_03_01_093000;

namespace {

std::vector<std::string> subjectsOf(const std::vector<MailMessage>& messages) {
  std::vector<std::string> subjects;
  for (const MailMessage& m : messages) subjects.push_back(m.subject);
  return subjects;
}

}  // namespace

TEST(MailFolder, RawValuesTitlesAndOrder) {
  const std::vector<std::pair<std::string, std::string>> expected{
      {"inbox", "Inbox"}, {"sent", "Sent"}, {"archive", "Archive"}, {"trash", "Trash"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(rawValue(allMailFolders[i]), expected[i].first);
    EXPECT_EQ(title(allMailFolders[i]), expected[i].second);
    EXPECT_EQ(mailFolderFromRawValue(expected[i].first), allMailFolders[i]);
  }
  EXPECT_EQ(mailFolderFromRawValue("Inbox"), std::nullopt);
  EXPECT_EQ(mailFolderFromRawValue("spam"), std::nullopt);
}

TEST(MailTestError, SentencesLeaveOutTheVersion) {
  EXPECT_STREQ(MailTestError::newerFormat(7).what(),
               "This test mailbox was saved by a newer version of Orvik, so it was not changed.");
  EXPECT_EQ(MailTestError::newerFormat(7).version(), 7);
  EXPECT_STREQ(MailTestError::needsLocalModel().what(),
               "The pretend people are played only by a model on this computer. Choose a local model in Settings → "
               "Mail.");
  EXPECT_STREQ(MailTestError::noUsableReply().what(),
               "The model did not write a usable reply. Try again or choose another local model.");
  EXPECT_EQ(MailTestError::newerFormat(2), MailTestError::newerFormat(2));
  EXPECT_FALSE(MailTestError::newerFormat(2) == MailTestError::newerFormat(3));
}

TEST(Mailbox, StarterHasFourPeopleAndOneUnreadWelcome) {
  const Mailbox box = Mailbox::starter(at(k2026_03_01_093000));
  ASSERT_EQ(box.personas.size(), 4u);
  const std::vector<std::string> names{"Ned Farrow", "Vera Holt", "Maud Pelling", "Rosa Dunmore"};
  const std::vector<std::string> addresses{"ned@practice.invalid", "vera@practice.invalid", "maud@practice.invalid",
                                           "rosa@practice.invalid"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(box.personas[i].name, names[i]);
    EXPECT_EQ(box.personas[i].address, addresses[i]);
    EXPECT_FALSE(box.personas[i].about.empty());
  }
  ASSERT_EQ(box.messages.size(), 1u);
  const MailMessage& welcome = box.messages[0];
  EXPECT_EQ(welcome.fromPersona, box.personas[0].id);
  EXPECT_EQ(welcome.toPersona, std::nullopt);
  EXPECT_EQ(welcome.subject, "Welcome to the test mailbox");
  EXPECT_TRUE(welcome.body.ends_with("emailed to anyone.\n\nNed"));
  EXPECT_EQ(welcome.date, at(k2026_03_01_093000));
  EXPECT_NE(welcome.id, welcome.threadID);
  EXPECT_EQ(box.unreadCount(MailFolder::inbox), 1u);
  EXPECT_NE(Mailbox::starter(at(0)).personas[0].id, box.personas[0].id);
}

// An added person is numbered as the mailbox's next and lives at the starting people's made-up domain.
TEST(Mailbox, AnAddedPersonIsNumberedAfterThoseThere) {
  const Mailbox box = Mailbox::starter(at(0));
  const std::string domain = box.personas[0].address.substr(box.personas[0].address.find('@'));
  struct Case {
    std::size_t number;
    std::string name, address;
  };
  const Case cases[] = {{5, "New person 5", "person5"}, {6, "New person 6", "person6"}, {12, "New person 12", "person12"}};
  for (const Case& c : cases) {
    const Persona person = Mailbox::newPerson(c.number);
    EXPECT_EQ(person.name, c.name);
    EXPECT_EQ(person.address, c.address + domain);
    EXPECT_EQ(person.about, "Friendly and brief.");
  }
  EXPECT_TRUE(domain.ends_with(".invalid"));
  EXPECT_NE(Mailbox::newPerson(5).id, Mailbox::newPerson(5).id);
}

TEST(Mailbox, ReplySubject) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"  RE: Budget \t", "RE: Budget"}, {"Re: Budget", "Re: Budget"}, {"re:x", "re:x"},
      {"Reply needed", "Re: Reply needed"}, {"", "Re: (no subject)"}, {"   ", "Re: (no subject)"},
      {"\tLunch\u00A0", "Re: Lunch"},     {"Hi\n", "Re: Hi\n"},
  };
  for (const auto& [subject, expected] : cases) EXPECT_EQ(Mailbox::replySubject(subject), expected) << subject;
}

TEST(Mailbox, SendReceiveListAndThread) {
  Mailbox box = Mailbox::starter(at(k2026_03_01_093000));
  const Uuid vera = box.personas[1].id;
  const MailMessage sent = box.send(vera, "Figures", "  body  ", std::nullopt, at(k2026_03_01_093000 + 60));
  EXPECT_EQ(sent.folder, MailFolder::sent);
  EXPECT_TRUE(sent.isRead);
  EXPECT_EQ(sent.toPersona, vera);
  EXPECT_EQ(sent.fromPersona, std::nullopt);
  EXPECT_EQ(sent.body, "  body  ");
  EXPECT_EQ(box.unreadCount(MailFolder::sent), 0u);

  const MailMessage reply = box.receive(vera, sent, "Here they are.", at(k2026_03_01_093000 + 60));
  EXPECT_EQ(reply.threadID, sent.threadID);
  EXPECT_EQ(reply.subject, "Re: Figures");
  EXPECT_EQ(reply.folder, MailFolder::inbox);
  EXPECT_FALSE(reply.isRead);
  EXPECT_EQ(box.messages[1], sent) << "the answered mail is not changed";

  const MailMessage again = box.send(vera, "Re: Figures", "Thanks", sent.threadID, at(k2026_03_01_093000 + 120));
  EXPECT_EQ(again.threadID, sent.threadID);
  box.move(again.id, MailFolder::trash);
  // Equal dates keep the order added, oldest-first and newest-first alike.
  EXPECT_EQ(subjectsOf(box.thread(sent.threadID)), (std::vector<std::string>{"Figures", "Re: Figures", "Re: Figures"}));
  EXPECT_EQ(subjectsOf(box.messagesIn(MailFolder::inbox)),
            (std::vector<std::string>{"Re: Figures", "Welcome to the test mailbox"}));
  box.move(box.messages[0].id, MailFolder::archive);
  box.messages[0].date = at(k2026_03_01_093000 + 60);
  box.move(reply.id, MailFolder::archive);
  EXPECT_EQ(subjectsOf(box.messagesIn(MailFolder::archive)),
            (std::vector<std::string>{"Welcome to the test mailbox", "Re: Figures"}));
  EXPECT_EQ(subjectsOf(box.messagesIn(MailFolder::trash)), (std::vector<std::string>{"Re: Figures"}));

  EXPECT_EQ(box.persona(vera)->name, "Vera Holt");
  EXPECT_EQ(box.persona(std::nullopt), std::nullopt);
  EXPECT_EQ(box.persona(Uuid::random()), std::nullopt);
}

TEST(Mailbox, UnknownIdsAndAnEmptyTrashChangeNothing) {
  Mailbox box = Mailbox::starter(at(k2026_03_01_093000));
  const Mailbox before = box;
  box.move(Uuid::random(), MailFolder::trash);
  box.setRead(Uuid::random(), true);
  box.emptyTrash();
  EXPECT_EQ(box, before);

  const Uuid ned = box.personas[0].id;
  const MailMessage a = box.send(ned, "a", "", std::nullopt, at(1));
  const MailMessage b = box.send(ned, "b", "", a.threadID, at(2));
  box.send(ned, "c", "", std::nullopt, at(3));
  box.move(a.id, MailFolder::trash);
  box.setRead(box.messages[0].id, true);
  EXPECT_EQ(box.unreadCount(MailFolder::inbox), 0u);
  box.emptyTrash();
  EXPECT_EQ(subjectsOf(box.messages), (std::vector<std::string>{"Welcome to the test mailbox", "b", "c"}));
  EXPECT_EQ(box.thread(a.threadID).size(), 1u);
  EXPECT_EQ(box.thread(a.threadID)[0].id, b.id);
}

TEST(Mailbox, JsonRoundTripAndStrictReading) {
  Mailbox box = Mailbox::starter(at(k2026_03_01_093000, 300));
  box.send(box.personas[2].id, "Hello", "Hi Maud", std::nullopt, at(k2026_03_01_093000 + 10));
  const json written = box;
  EXPECT_FALSE(written.at("messages")[0].contains("toPersona"));
  EXPECT_FALSE(written.at("messages")[1].contains("fromPersona"));
  EXPECT_EQ(written.at("messages")[1].at("folder"), "sent");
  Mailbox expected = box;
  expected.messages[0].date = at(k2026_03_01_093000);
  EXPECT_EQ(Json::decode<Mailbox>(written), expected);

  const auto spoilt = [&](auto spoil) {
    json j = written;
    spoil(j);
    return j;
  };
  EXPECT_THROW(Json::decode<Mailbox>(spoilt([](json& j) { j.erase("messages"); })), JsonError);
  EXPECT_THROW(Json::decode<Mailbox>(spoilt([](json& j) { j["messages"][0]["folder"] = "spam"; })), JsonError);
  EXPECT_THROW(Json::decode<Mailbox>(spoilt([](json& j) { j["messages"][0].erase("isRead"); })), JsonError);
  EXPECT_THROW(Json::decode<Mailbox>(spoilt([](json& j) { j["personas"][0].erase("about"); })), JsonError);
  EXPECT_THROW(Json::decode<Mailbox>(spoilt([](json& j) { j["messages"][0]["date"] = "2026-03-01"; })), JsonError);
}

}  // namespace mailbox_tests
