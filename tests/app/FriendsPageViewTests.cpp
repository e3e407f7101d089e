// The friends page's view model over a friends state of its own: the lists under the filters, the chat
// shown with its messages, and the composer, with both lists under the model tester.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>
#include <string>
#include <vector>

#include "Friends/FriendsPageView.hpp"
#include "Friends/FriendsState.hpp"
#include "Platform/Dates.hpp"
#include "support/TestDates.hpp"

namespace friends_page_view_tests {

using namespace orvik;
using namespace sundrelane;
using orvik::test::at;
using Kind = FriendRowKind::Kind;

namespace {

// No model at all: the page's own work never asks for one.
class NoModels final : public FriendsHost {
 public:
  std::string replyModel() const override { return {}; }
  std::shared_ptr<LLMProvider> localProvider(const std::string&) const override { return nullptr; }
};

// What a list row shows, in a form a table can hold.
struct Shown {
  Kind kind;
  std::string title;
  bool unread = false;
  bool selected = false;
  bool indented = false;

  // Compares member by member, so a flag left out of an expected row counts as false and is still
  // checked.
  bool operator==(const Shown&) const = default;
};

// GoogleTest prints rows with this when a comparison fails. The kind appears as its number, and
// flags only when set.
std::ostream& operator<<(std::ostream& out, const Shown& row) {
  return out << static_cast<int>(row.kind) << ":" << row.title << (row.unread ? " dot" : "")
             << (row.selected ? " selected" : "") << (row.indented ? " indented" : "");
}

// Members are built in the order they are declared: the state needs the host, and the two model
// testers need the view whose models they watch. In Fatal mode a tester aborts the run at the
// first inconsistent row signal, so every test here also checks the models' inserts and removals.
class FriendsPageViewTest : public ::testing::Test {
 protected:
  NoModels host;
  FriendsState friends{host, nullptr};
  FriendsPageView view;
  QAbstractItemModelTester rowsTester{view.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal};
  QAbstractItemModelTester messagesTester{view.messages(), QAbstractItemModelTester::FailureReportingMode::Fatal};
  FriendsBox box = FriendsBox::starter(at(0));

  void SetUp() override {
    // The default locale belongs to the whole process, so it is set before each test and put back
    // to the C locale afterwards.
    QLocale::setDefault(QLocale::c());
    // Ned's chat: books and film; Vera's: books and a mention; Maud's: cooking; Rosa's: nothing.
    box.chats[0].topics = {"books", "film"};
    box.chats[1].topics = {"books"};
    box.chats[2].topics = {"cooking"};
    box.post("@me can you confirm Friday?", box.chats[1].id, box.friends[1].id, at(60));
    // "@meet" only begins like the handle "me", so this message must not count as a mention. That
    // is why the tests expect one mention and not two.
    box.post("Hey @meet me there", box.chats[2].id, box.friends[2].id, at(120));
    friends.setFriendsBox(box);
    view.setModel(&friends);
  }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
  std::vector<Shown> rows() {
    std::vector<Shown> shown;
    // A mention row joins its title and text, as in "Vera: @me can you confirm Friday?", so one
    // string checks both who wrote and what.
    for (const FriendListRow& row : view.rows()->rows())
      shown.push_back({row.kind, row.kind == Kind::Mention ? row.title + ": " + row.text : row.title, row.unread,
                       row.selected, row.indented});
    return shown;
  }
};

}  // namespace

TEST_F(FriendsPageViewTest, EachFilterListsItsRows) {
  // The dots follow unread messages: Ned's chat starts with one, Vera and Maud have just posted,
  // and Rosa's chat is empty.
  const std::vector<Shown> people{{Kind::Chat, "Ned", true}, {Kind::Chat, "Vera", true}, {Kind::Chat, "Maud", true},
                                  {Kind::Chat, "Rosa"}};
  EXPECT_EQ(view.filter(), FriendsPageView::Filter::People);
  EXPECT_EQ(rows(), people);
  EXPECT_EQ(view.mentionCount(), 1);

  view.chooseFilter(FriendsPageView::Filter::Topics);
  // Topics come in alphabetical order and once each, although both Ned's and Vera's chats carry
  // "books".
  EXPECT_EQ(rows(), (std::vector<Shown>{{Kind::Topic, "books"}, {Kind::Topic, "cooking"}, {Kind::Topic, "film"}}));
  view.chooseTopic("books");
  // The three flags are unread, selected and indented, in that order. An unfolded topic is the
  // selected row, and its chats follow directly below it, indented and with their dots.
  EXPECT_EQ(rows(), (std::vector<Shown>{{Kind::Topic, "books", false, true},
                                        {Kind::Chat, "Ned", true, false, true},
                                        {Kind::Chat, "Vera", true, false, true},
                                        {Kind::Topic, "cooking"},
                                        {Kind::Topic, "film"}}));
  // One topic at a time; the same topic again folds it; a filter row folds it too, even its own.
  view.chooseTopic("film");
  EXPECT_EQ(rows(), (std::vector<Shown>{{Kind::Topic, "books"}, {Kind::Topic, "cooking"},
                                        {Kind::Topic, "film", false, true}, {Kind::Chat, "Ned", true, false, true}}));
  view.chooseTopic("film");
  EXPECT_EQ(view.topic(), "");
  view.chooseTopic("cooking");
  // Topics is already the current filter, so this checks that choosing it again still folds
  // "cooking" and leaves the three topic rows.
  view.chooseFilter(FriendsPageView::Filter::Topics);
  EXPECT_EQ(view.topic(), "");
  EXPECT_EQ(rows().size(), 3u);

  view.chooseFilter(FriendsPageView::Filter::Mentions);
  EXPECT_EQ(rows(), (std::vector<Shown>{{Kind::Mention, "Vera: @me can you confirm Friday?"}}));
}

TEST_F(FriendsPageViewTest, EmptyListsSayWhyAndTheCountGoesWithTheLastMention) {
  // The friends stay and only their chats go, which leaves nothing to list, no topics and no
  // mentions.
  friends.setFriendsBox(FriendsBox{box.friends, {}, "me"});
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(view.mentionCount(), 0);
  for (auto filter : {FriendsPageView::Filter::Topics, FriendsPageView::Filter::Mentions}) {
    view.chooseFilter(filter);
    // These two filters show one row of kind Empty where the people list shows none. Shown has no
    // field for that row's text, so the wording itself is not compared here.
    EXPECT_EQ(rows(), (std::vector<Shown>{{Kind::Empty, ""}}));
  }
}

TEST_F(FriendsPageViewTest, OpeningAChatHighlightsItEverywhereAndClearsItsDot) {
  view.chooseFilter(FriendsPageView::Filter::Mentions);
  const std::string vera = box.chats[1].id.string();
  ASSERT_EQ(view.rows()->rows().at(0).chat, vera);
  // The spy is set up before the chat opens, so a mention row taken out and put back would be
  // noticed even if the list looked the same afterwards.
  QSignalSpy removed(view.rows(), &QAbstractItemModel::rowsRemoved);
  view.openChat(QString::fromStdString(vera));
  EXPECT_EQ(friends.selectedFriendChat(), box.chats[1].id);
  EXPECT_EQ(view.filter(), FriendsPageView::Filter::Mentions);
  // Under Mentions the open chat's row stays where it is and is not marked as selected. The
  // highlight is checked under the other two filters below.
  EXPECT_FALSE(rows().at(0).selected);
  EXPECT_EQ(removed.count(), 0);

  view.chooseFilter(FriendsPageView::Filter::People);
  EXPECT_EQ(rows().at(1), (Shown{Kind::Chat, "Vera", false, true}));
  view.chooseFilter(FriendsPageView::Filter::Topics);
  view.chooseTopic("books");
  // Row 0 is the topic "books" and row 1 is Ned, so Vera is at row 2.
  EXPECT_EQ(rows().at(2), (Shown{Kind::Chat, "Vera", false, true, true}));
}

TEST_F(FriendsPageViewTest, TheChatShownFollowsTheSelectionItsMessagesAndTheWait) {
  EXPECT_FALSE(view.hasChat());
  friends.openFriendChat(box.chats[1].id);
  EXPECT_TRUE(view.hasChat());
  EXPECT_EQ(view.name(), "Vera");
  EXPECT_EQ(view.handle(), "@vera");
  EXPECT_EQ(view.topics(), QStringList{"books"});
  EXPECT_EQ(view.composerPlaceholder(), "Message Vera");
  EXPECT_EQ(view.typing(), "");
  ASSERT_EQ(view.messages()->rowCount(), 1);
  // A reference into the model's rows, read only before the box changes below, since new rows may
  // move the storage.
  const FriendMessageRow& first = view.messages()->rows().at(0);
  EXPECT_EQ(first.text, "@me can you confirm Friday?");
  EXPECT_FALSE(first.own);
  // The message was posted 60 seconds after the epoch. The expected text is built in local time
  // too, so the test holds in any time zone.
  EXPECT_EQ(first.time, QDateTime::fromSecsSinceEpoch(60).toString(QStringLiteral("HH:mm")).toStdString())
      << "hours and minutes, also in a locale whose short style has seconds";

  // A new message is one inserted row.
  QSignalSpy inserted(view.messages(), &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(view.messages(), &QAbstractItemModel::rowsRemoved);
  FriendsBox more = friends.friendsBox();
  // A message without a sender is the user's own, which is what the row's own flag shows
  // afterwards.
  more.post("Yes, Friday.", box.chats[1].id, std::nullopt, at(90));
  friends.setFriendsBox(more);
  EXPECT_EQ(inserted.count(), 1);
  EXPECT_EQ(removed.count(), 0);
  EXPECT_TRUE(view.messages()->rows().at(1).own);

  QSignalSpy counted(&view, &FriendsPageView::messageCountChanged);
  // Waiting adds a typing row at the end, so the model has three rows while the message count
  // stays at two.
  friends.setFriendsWaiting({box.chats[1].id});
  EXPECT_EQ(view.typing(), "Vera is typing…");
  ASSERT_EQ(view.messages()->rowCount(), 3);
  EXPECT_TRUE(view.messages()->rows().back().typing);
  EXPECT_EQ(view.messages()->rows().back().text, "Vera is typing…");
  EXPECT_EQ(view.messageCount(), 2);
  EXPECT_EQ(counted.count(), 0) << "the typing line is no message";

  // A chat whose friend is gone, and a chat that is gone, show the placeholder.
  FriendsBox strangers = friends.friendsBox();
  // Takes Vera out of the friends but leaves her chat in the box. The chat stays listed and
  // selected with an empty name, while the page shows no chat.
  strangers.friends.erase(strangers.friends.begin() + 1);
  friends.setFriendsBox(strangers);
  EXPECT_FALSE(view.hasChat());
  EXPECT_EQ(view.messages()->rowCount(), 0);
  EXPECT_EQ(rows().at(1), (Shown{Kind::Chat, "", false, true}));
  friends.setSelectedFriendChat(Uuid::random());
  EXPECT_FALSE(view.hasChat());
}

TEST_F(FriendsPageViewTest, TheComposerSendsToTheChatShownAndEmptiesItself) {
  friends.openFriendChat(box.chats[3].id);
  const struct {
    const char* draft;
    bool canSend;
    // The third draft is where the two flags differ: a line break is enough to make it sendable,
    // but trimmed it is blank and adds no message. The draft is emptied in all four cases.
    bool posts;
  } cases[] = {{"", false, false}, {"  \t ", false, false}, {" \n ", true, false}, {"Hi Rosa", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.draft);
    const std::size_t before = friends.friendsBox().chats[3].messages.size();
    view.setDraft(c.draft);
    EXPECT_EQ(view.canSend(), c.canSend);
    view.send();
    EXPECT_EQ(view.draft(), "");
    EXPECT_EQ(friends.friendsBox().chats[3].messages.size(), before + (c.posts ? 1 : 0));
  }
  // The draft goes to whichever chat is open when it is sent.
  view.setDraft("For Maud");
  friends.openFriendChat(box.chats[2].id);
  view.send();
  EXPECT_EQ(friends.friendsBox().chats[2].messages.back().text, "For Maud");
}

TEST_F(FriendsPageViewTest, TheNoticeLineClosesAndTheButtonsAskForTheChatsToDosAndDates) {
  friends.setFriendsMessage("Couldn’t save the test friends: disk full");
  EXPECT_EQ(view.message(), "Couldn’t save the test friends: disk full");
  // The notice belongs to the friends state. Closing it in the view clears it there as well, not
  // just on the page.
  view.closeMessage();
  EXPECT_EQ(view.message(), "");
  EXPECT_EQ(friends.friendsMessage(), std::nullopt);

  QSignalSpy todos(&friends, &FriendsState::todosAsked);
  QSignalSpy dates(&friends, &FriendsState::datesAsked);
  // No chat is open yet, so there is nothing to read and no signal may be sent.
  view.findTodos();
  EXPECT_EQ(todos.count(), 0);
  friends.openFriendChat(box.chats[0].id);
  view.findTodos();
  view.findDates();
  ASSERT_EQ(todos.count(), 1);
  ASSERT_EQ(dates.count(), 1);
  // The second argument of the first emission is the title under which the chat is read.
  EXPECT_EQ(dates.at(0).at(1).value<std::string>(), "Chat with Ned");
}

}  // namespace friends_page_view_tests
