/*
 * Checks the chat screen from Markdown to the drawn rows: first the block parser and its item
 * models without a window, then the real page in a main window. In the window tests `show` selects
 * a conversation, items are found by object name, and a streamed reply is driven by hand through
 * begin, open, apply and end, or comes from a fake provider. The list takes streamed pieces in at
 * its next frame, so a test either waits with waitFor or calls flushStream to get exact rows.
 * Voice tests feed words through a fake recogniser and read speech back from the synthesiser's
 * log.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QAbstractItemModelTester>
#include <QPointer>
#include <QQuickItem>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "App/RefusingNetworkAccess.hpp"
#include "Chat/ChatPage.hpp"
#include "Chat/MessageListModel.hpp"
#include "Base/RichPartsModel.hpp"
#include "Base/RichTextBlocks.hpp"
#include "Base/RichTextModel.hpp"
#include "ChatModelFixture.hpp"
#include "FakeRecogniser.hpp"
#include "MainWindowFixture.hpp"
#include "Platform/HttpError.hpp"
#include "Platform/SettingsStore.hpp"
#include "Sending/SendRules.hpp"
#include "Voice/RecognisingDictation.hpp"
#include "support/TestHttpServer.hpp"

namespace chat_screen_tests {

using namespace orvik;
using namespace sundrelane;
using namespace std::chrono_literals;

namespace {

using orvik::test::chatWith;
using orvik::test::settle;
using orvik::test::waitFor;

// The reply's pieces as they come, nothing masked.
std::string unmasked(std::string_view piece) { return std::string(piece); }

// Joins the kinds with spaces, so a whole document's structure is compared, and printed on
// failure, as one string.
QString kindsOf(const QVariantList& blocks) {
  QStringList kinds;
  for (const QVariant& block : blocks) kinds.append(block.toMap().value("kind").toString());
  return kinds.join(' ');
}

// Shared by the parser tests and the window tests, whose counts depend on it: nine blocks,
// headings of level 1, 2 and 4, four list items with one nested, and a table row one cell short. A
// change here means changing those numbers too.
const char* everyBlock =
    "# Garden plan\n\nSow **early** and see [[Garden Plan]] or [the shop](https://example.org/?utm_source=x).\n\n"
    "## Beds\n\n- North bed\n  - Lettuce\n3. Third\n7. Seventh\n\n```cpp\nint x = 1; // [[Nope]] *no*\n```\n\n"
    "> Water in the morning.\n\n| Bed | Crop | Note |\n|---|---|---|\n| North | Lettuce |\n\n---\n\n#### Small heading\n";

// The visible items named `name` in the item tree under `root` (list delegates have no object parent).
std::vector<QQuickItem*> itemsNamed(QQuickItem* root, const char* name) {
  // Walks the tree with an explicit stack instead of recursion. The root itself can match as well.
  std::vector<QQuickItem*> out;
  const QString wanted = QString::fromUtf8(name);
  std::vector<QQuickItem*> open{root};
  while (!open.empty()) {
    QQuickItem* next = open.back();
    open.pop_back();
    // An invisible item is dropped with everything below it, so folded or hidden parts are not
    // counted.
    if (!next->isVisible()) continue;
    if (next->objectName() == wanted) out.push_back(next);
    const auto children = next->childItems();
    // Pushed in reverse, so that the first child is popped first and the result comes in tree
    // order, parents before their children.
    for (auto child = children.rbegin(); child != children.rend(); ++child) open.push_back(*child);
  }
  return out;
}

// The visible items named `name` in the item trees under `roots`, in order.
std::vector<QQuickItem*> itemsNamed(const std::vector<QQuickItem*>& roots, const char* name) {
  // Each root is searched by itself, so roots must not contain one another, or an item under both
  // would be found twice.
  std::vector<QQuickItem*> out;
  for (QQuickItem* root : roots)
    for (QQuickItem* found : itemsNamed(root, name)) out.push_back(found);
  return out;
}

}  // namespace

// ---- The renderer's blocks (no window) ----

TEST(RichTextBlocks, CutsEveryKindOfBlockAndKeepsCodeVerbatim) {
  const QVariantList blocks = RichTextBlocks::blocks(everyBlock, Qt::blue);
  // Bulleted and numbered lines that follow each other make one list block, so the nine kinds hold
  // a single "list". The indices used below (3, 4, 6 and 8) count in this order.
  EXPECT_EQ(kindsOf(blocks), "heading paragraph heading list code quote table rule heading");
  const QVariantMap list = blocks[3].toMap();
  const auto items = list["items"].value<QList<RichPart>>();
  ASSERT_EQ(items.size(), 4);
  // Levels start at 0; "Lettuce", indented by two spaces, is one level down.
  EXPECT_EQ(items[1].level, 1);
  EXPECT_EQ(items[0].marker, "•");
  // The number written in the source, not a count.
  EXPECT_EQ(items[2].marker, "3.");
  EXPECT_EQ(items[3].marker, "7.");
  // The fences and the final line break are gone, while the page link and the emphasis inside stay
  // as typed.
  EXPECT_EQ(blocks[4].toMap()["code"].toString(), "int x = 1; // [[Nope]] *no*");
  const QVariantMap table = blocks[6].toMap();
  EXPECT_EQ(table["columns"].toInt(), 3);
  EXPECT_EQ(table["cells"].value<QList<RichPart>>().size(), 5);  // three header cells, the short row's two
  // A separator of plain dashes names no side, and that means left.
  for (const RichPart& cell : table["cells"].value<QList<RichPart>>()) EXPECT_EQ(cell.align, "left");
  // The header has three cells and the row below it four, which gives seven alignments: three for
  // the header, then four for the row.
  QStringList aligns;
  for (const RichPart& cell :
       RichTextBlocks::blocks("a|b|c\n:--:|--:|:--\n1|2|3|4", Qt::blue)[0].toMap()["cells"].value<QList<RichPart>>())
    aligns.append(cell.align);
  // A cell past the separator's columns lines up as a column that names nothing.
  EXPECT_EQ(aligns.join(' '), "center right left center right left left");
  EXPECT_EQ(blocks[8].toMap()["level"].toInt(), 4);
}

TEST(RichTextBlocks, MakesLinksOnlyForPagesAndEscapesEverythingElse) {
  struct Case {
    const char* markdown;
    const char* mustContain;
    const char* mustNotContain;
  };
  // A page name becomes a link with its space encoded as %20. A web link or an image turns into
  // its text followed by the address in brackets, and raw HTML is escaped so it shows as typed.
  // Each case names what must appear and, where it applies, the tag that must not.
  const Case cases[] = {
      {"See [[Garden Plan]].", "<a href=\"orvik-page:Garden%20Plan\"", nullptr},
      {"[shop](https://example.org/)", "shop (https://example.org/)", "<a "},
      {"![cat](http://127.0.0.1:9/cat.png)", "cat (http://127.0.0.1:9/cat.png)", "<img"},
      {"<img src=\"http://127.0.0.1:9/x.png\"> <b>bold</b>", "&lt;img src=", "<img"},
      {"<a href=\"javascript:alert(1)\">x</a>", "&lt;a href=", "<a "},
      {"**strong** *em* `co<de>` ~~gone~~", "<b>strong</b>", "<de>"},
  };
  for (const Case& c : cases) {
    const QString html = RichTextBlocks::inlineHtml(c.markdown, Qt::blue);
    EXPECT_TRUE(html.contains(QString::fromUtf8(c.mustContain))) << c.markdown << " -> " << html.toStdString();
    // Null means the case has nothing to rule out.
    if (c.mustNotContain) {
      EXPECT_FALSE(html.contains(QString::fromUtf8(c.mustNotContain))) << c.markdown << " -> " << html.toStdString();
    }
  }
}

TEST(RichTextModel, AGrowingTextShowsTheBlocksOfTheWholeTextAtEveryLength) {
  // Chosen so that later characters change the meaning of earlier ones: a divider turns text into
  // a table header, a fence turns a heading into code, and a dashed line is read by what stands
  // above it.
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"every kind of block", everyBlock},
      {"a table whose divider comes late", "Intro with *style*\n| a | b |\n|---|---|\n| **1** | 2 |\nafter\n\nend"},
      {"a list that goes on", "- one\n- two\n  more of two\n3. three\n\n> quote\n> more\n\nPara [[Page]]\n"},
      {"a fence that makes headings code", "Text\n\n```py\nx = 1\n\n# not a heading\n```\n\n## After\n"},
      {"a rule under a pipe line", "a | b\n---\nc\n\n---\nlast"},
  };
  for (const auto& [name, text] : texts) {
    RichTextModel blocks(Qt::blue);
    // Checks every signal of the model against the rules of item models, and stops the run at the
    // first breach.
    QAbstractItemModelTester tester(&blocks, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Goes from the empty text to the whole one, byte by byte, both ends included. The texts are
    // plain ASCII, so no cut splits a character.
    for (std::size_t length = 0; length <= text.size(); ++length) {
      const std::string_view prefix = std::string_view(text).substr(0, length);
      blocks.setText(prefix);
      // The model has taken the text in step by step; a parse of the same prefix from nothing is
      // the measure it must match.
      ASSERT_EQ(blocks.blocks(), RichTextBlocks::blocks(prefix, Qt::blue)) << name << " at " << length;
      ASSERT_EQ(blocks.rowCount(), blocks.blocks().size());
    }
    // A text that does not go on from the last one is read from its start.
    blocks.setText(everyBlock);
    // This text is not a continuation of the one before, so no block may be carried over from it.
    blocks.setText("# Other\n\ntext");
    EXPECT_EQ(blocks.blocks(), RichTextBlocks::blocks("# Other\n\ntext", Qt::blue)) << name;
    blocks.setLinkColour(Qt::red);
    EXPECT_EQ(blocks.blocks(), RichTextBlocks::blocks("# Other\n\ntext", Qt::red)) << name;
  }
}

TEST(RichTextModel, AGrowingTextChangesOnlyItsOpenBlocks) {
  RichTextModel blocks(Qt::blue);
  QAbstractItemModelTester tester(&blocks, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // Gives three blocks: the heading and the paragraph are closed by blank lines, and the list at
  // the end can still grow.
  std::string text = "# Head\n\nFirst paragraph.\n\n- item";
  blocks.setText(text);
  ASSERT_EQ(blocks.rowCount(), 3);
  std::vector<int> changed;
  QObject::connect(&blocks, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                     // The kind is not among the changed roles, so a view may keep the delegate it
                     // chose for the row.
                     EXPECT_EQ(roles, QList<int>{RichTextModel::BlockRole});
                     changed.push_back(from.row());
                   });
  // Completes the first item and adds a second, which still makes one list. The append returns the
  // grown string, so the model gets the whole text and not the addition.
  blocks.setText(text += " one\n- item two");
  // One signal for row 2, although the addition touches two lines; the closed blocks in rows 0 and
  // 1 stay silent.
  EXPECT_EQ(changed, std::vector<int>{2});
  EXPECT_EQ(blocks.rowCount(), 3);
  EXPECT_EQ(blocks.data(blocks.index(2), RichTextModel::KindRole).toInt(), RichTextModel::List);
}

TEST(RichTextModel, ABlockThatTurnsIntoAnotherKindIsMadeAgain) {
  // A view picks a block's delegate by its kind once, so a block whose kind changes is removed and
  // inserted, never changed in place.
  RichTextModel blocks(Qt::blue);
  QAbstractItemModelTester tester(&blocks, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // A line with pipes is an ordinary paragraph until a divider follows it.
  std::string text = "Intro.\n\n| Bed | Crop |";
  blocks.setText(text);
  ASSERT_EQ(blocks.data(blocks.index(1), RichTextModel::KindRole).toInt(), RichTextModel::Paragraph);
  int changed = 0, removed = 0, inserted = 0;
  QObject::connect(&blocks, &QAbstractItemModel::dataChanged, [&] { ++changed; });
  QObject::connect(&blocks, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    ++removed;
  });
  QObject::connect(&blocks, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
  blocks.setText(text += "\n|---|---|");
  EXPECT_EQ(blocks.data(blocks.index(1), RichTextModel::KindRole).toInt(), RichTextModel::Table);
  // In the order changed, removed, inserted: the paragraph goes, a table comes in at the same row,
  // and nothing is reported as changed in place.
  EXPECT_EQ(std::tuple(changed, removed, inserted), std::tuple(0, 1, 1));
}

TEST(RichPartsModel, NewPartsChangeOnlyThePartsThatDiffer) {
  RichPartsModel parts;
  QAbstractItemModelTester tester(&parts, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const auto item = [](const char* html) {
    RichPart part;
    part.html = QString::fromUtf8(html);
    return part;
  };
  parts.setParts({item("one"), item("tw")});
  std::vector<int> changed;
  int inserted = 0, removed = 0;
  QObject::connect(&parts, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                     EXPECT_EQ(from, to);
                     EXPECT_EQ(roles, QList<int>{RichPartsModel::PartRole});
                     changed.push_back(from.row());
                   });
  // These two count signals and not rows.
  QObject::connect(&parts, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
  QObject::connect(&parts, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
  // Against "one", "tw" the first part is equal, the second differs and the third is new, so one
  // change at row 1 and one insertion are expected.
  parts.setParts({item("one"), item("two"), item("three")});
  EXPECT_EQ(changed, std::vector<int>{1});
  EXPECT_EQ(inserted, 1);
  parts.setParts({item("one")});
  // Two rows go, "two" and "three", in one signal.
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(parts.rowCount(), 1);
  EXPECT_EQ(parts.data(parts.index(0), RichPartsModel::PartRole).value<RichPart>(), item("one"));
}

// ---- The real chat page ----

using namespace ::orvik::test;

// Drives the chat page inside the main window. The page and its rows are looked up by name on
// every call, because the page is destroyed when the sidebar leaves the chats; both lookups then
// give null, which a test may check for.
class ChatScreenTest : public MainWindowTest {
 protected:
  ChatPage* chat() const { return qobject_cast<ChatPage*>(find("chatPage")); }
  MessageListModel* rows() const { return qobject_cast<MessageListModel*>(find("messageRows")); }

  // Shows `chat` as the only, selected conversation; from then on the message list's every change is
  // checked against the rules of item models.
  void show(const Conversation& conversation) {
    // The list must hold the conversation before its id is selected. Conversations from an earlier
    // call are replaced, not added to.
    model->chats().setConversations({conversation});
    model->setSelectedID(conversation.id);
    orvik::test::settle(50ms);
    // Made once, at the first call that finds the list, so later calls go on with the same tester.
    if (!tester && rows())
      tester = std::make_unique<QAbstractItemModelTester>(rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  }
  // Null until `show` has found the message list's model.
  std::unique_ptr<QAbstractItemModelTester> tester;
  std::vector<QQuickItem*> all(const char* name) const { return itemsNamed(window->contentItem(), name); }
  // The shown rows of stored answers and of the live answer, top to bottom.
  std::vector<QQuickItem*> answerRows() const { return sortedByY(all("answer")); }
  // The order in which delegates are created or kept need not be the order of the rows, hence the
  // sorting.
  std::vector<QQuickItem*> liveRows() const { return sortedByY(all("liveAnswer")); }
  // The stored answers shown: each shows its actions once.
  std::size_t answersShown() const { return itemsNamed(answerRows(), "answerActions").size(); }
  // The rows of the list's model that belong to the live answer.
  int liveModelRows() const {
    // Counts in the model, including rows out of view that have no item; liveRows finds just the
    // items that exist and are visible.
    int live = 0;
    for (int row = 0; row < rows()->rowCount(); ++row) live += rows()->data(rows()->index(row), MessageListModel::LiveRole).toBool();
    return live;
  }
  std::vector<int> kinds() const {
    std::vector<int> out;
    for (int row = 0; row < rows()->rowCount(); ++row) out.push_back(rows()->data(rows()->index(row), MessageListModel::KindRole).toInt());
    return out;
  }
  static std::vector<QQuickItem*> sortedByY(std::vector<QQuickItem*> items) {
    // Compares y inside the parent, so it makes sense for siblings such as the list's rows, and
    // not for items from different rows.
    std::sort(items.begin(), items.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    return items;
  }
};

TEST_F(ChatScreenTest, ShowsThePageWithItsComposerFocused) {
  show(chatWith({}));
  ASSERT_NE(item("chatView"), nullptr);
  // The field gets its focus after the page is built, so the test waits for it; the keys below go
  // to the window and reach the field through that focus.
  ASSERT_TRUE(waitFor([&] { return item("composerField") && item("composerField")->hasActiveFocus(); }));
  for (char c : std::string("Hello there")) QTest::keyClick(window, c);
  EXPECT_EQ(chat()->draft(), "Hello there");
  // A draft with words in it turns the control into "send".
  EXPECT_EQ(chat()->sendControl(), "send");
}

TEST_F(ChatScreenTest, SendControlFollowsDraftStreamAndDigest) {
  // Two chats, because a reply streaming into the other one must not turn this chat's control into
  // "stop".
  Conversation here = chatWith({});
  Conversation other = chatWith({});
  model->chats().setConversations({here, other});
  model->setSelectedID(here.id);
  orvik::test::settle(50ms);
  ChatPage* page = chat();
  ASSERT_NE(page, nullptr);
  struct Case {
    QString draft;
    bool streaming;
    bool intoThisChat;
    bool digesting;
    const char* control;
  };
  // A draft of blanks counts as empty and leaves "voice". A reply in this chat gives "stop" even
  // over a draft, one in the other chat doesn't, and digesting gives "stop" with an empty draft.
  const Case cases[] = {
      {"", false, false, false, "voice"},        {" \n\t ", false, false, false, "voice"},
      {"Hi", false, false, false, "send"},       {"Hi", true, true, false, "stop"},
      {"Hi", true, false, false, "send"},        {"", false, false, true, "stop"},
  };
  for (const Case& c : cases) {
    page->setDraft(c.draft);
    // All inputs are set anew in every case, since the page and the reply live on from one case to
    // the next.
    if (c.streaming) model->sending().reply().begin(c.intoThisChat ? here.id : other.id);
    else model->sending().reply().end();
    model->sending().setIsDigesting(c.digesting);
    EXPECT_EQ(page->sendControl(), c.control) << c.draft.toStdString();
  }
}

TEST_F(ChatScreenTest, DraftStaysAcrossChatsAndComesBackWhenHandedBack) {
  Conversation first = chatWith({});
  Conversation second = chatWith({});
  model->chats().setConversations({first, second});
  model->setSelectedID(first.id);
  ASSERT_TRUE(waitFor([&] { return chat() != nullptr; }));
  chat()->setDraft("half-written");
  model->setSelectedID(second.id);
  orvik::test::settle(50ms);
  // The draft belongs to the page and not to a conversation, so selecting another chat leaves it
  // alone.
  EXPECT_EQ(chat()->draft(), "half-written");
  // Handed over once: the page puts this text in place of its draft and empties the slot, so it
  // cannot come back a second time.
  model->sending().setDraftToRestore(std::string("taken back"));
  EXPECT_EQ(chat()->draft(), "taken back");
  EXPECT_FALSE(model->sending().draftToRestore().has_value());
  // Leaving the chats place drops the page and its draft.
  model->setSidebarMode(SidebarMode::wiki);
  orvik::test::settle(50ms);
  // The page is removed by a deferred delete, which this call carries out at once; without it
  // `chat()` could still find the old page.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(chat(), nullptr);
  model->setSidebarMode(SidebarMode::chats);
  ASSERT_TRUE(waitFor([&] { return chat() != nullptr; }));
  EXPECT_EQ(chat()->draft(), "");
}

TEST_F(ChatScreenTest, StreamedReplyShowsThinkingThenFollowsTheAnswerToTheEnd) {
  std::vector<ChatMessage> messages;
  // Even numbers are the user's, odd ones answers: fifteen of each. That makes the conversation
  // longer than the view, so that following the reply means scrolling.
  for (int i = 0; i < 30; ++i)
    messages.push_back({i % 2 ? Role::assistant : Role::user, "Message number " + std::to_string(i), {}, {}});
  Conversation conversation = chatWith(messages);
  show(conversation);
  // `begin` names the chat the reply belongs to, and `open` gives the filter for its pieces and
  // the time from which thinking is counted. Pieces are applied after both.
  model->sending().reply().begin(conversation.id);
  model->sending().reply().open(unmasked, currentDate());
  model->sending().reply().apply({StreamEvent::thinking("Let me think about the garden.")});
  ASSERT_TRUE(waitFor([&] { return !all("thinkingRow").empty(); }));
  // The row is there as soon as thinking starts, when no full second has passed.
  EXPECT_EQ(all("thinkingTimer").front()->property("text").toString(), "Thinking… 0 s");

  std::string reply;
  // A blank line ends each piece, so each becomes a paragraph of its own, and a row of its own.
  for (int piece = 0; piece < 60; ++piece) {
    const std::string text = "Piece " + std::to_string(piece) + " of the answer.\n\n";
    reply += text;
    model->sending().reply().apply({StreamEvent::text(text)});
  }
  ASSERT_TRUE(waitFor([&] { return !liveRows().empty(); }));
  EXPECT_TRUE(all("thinkingRow").empty());
  // The answer is a row for its reasoning, one per paragraph and one for its actions, after the 30
  // messages; only the rows in view are made.
  EXPECT_EQ(liveModelRows(), 1 + 60 + 1);
  // Each user message is one row and each stored one-paragraph answer two, its text and its
  // actions: 15 + 15 × 2 = 45, written as 30 + 15. With the 62 live rows that is 107.
  EXPECT_EQ(rows()->rowCount(), 30 + 15 + 62);
  EXPECT_LT(liveRows().size(), 40u);
  // The list follows the reply to its end: the live answer's last line is in view, with its actions,
  // which have no rating controls.
  auto* list = qobject_cast<QQuickItem*>(find("messageList"));
  // Measures the last live row's bottom edge in the list's own coordinates. The last row is looked
  // up again on each try, since scrolling makes new items, and half a pixel is allowed for
  // rounding.
  ASSERT_TRUE(waitFor([&] {
    QQuickItem* last = liveRows().back();
    const double bottom = last->mapToItem(list, QPointF(0, last->height())).y();
    return bottom > 0 && bottom <= list->height() + 0.5;
  }));
  EXPECT_EQ(itemsNamed(liveRows(), "copyAnswer").size(), 1u);
  // A reply still being written can be copied but not rated.
  EXPECT_TRUE(itemsNamed(liveRows(), "rateGood").empty());
  // The answer's reasoning is folded under its disclosure at the answer's top.
  list->setProperty("following", false);
  for (int step = 0; step < 40 && itemsNamed(liveRows(), "thoughtLabel").empty(); ++step) {
    list->setProperty("contentY", list->property("contentY").toDouble() - 150);
    orvik::test::settle(5ms);
  }
  ASSERT_EQ(itemsNamed(liveRows(), "thoughtLabel").size(), 1u);
  EXPECT_EQ(itemsNamed(liveRows(), "thoughtLabel").front()->property("text").toString(), "Thought for 0 seconds");

  // Finishing stores the answer; the live rows go.
  model->mutateSelected([&](Conversation& c) { c.messages.push_back({Role::assistant, reply, {}, {}}); });
  model->sending().reply().end();
  ASSERT_TRUE(waitFor([&] { return liveRows().empty(); }));
  EXPECT_EQ(liveModelRows(), 0);
  // No thought was stored with the message, so its reasoning row is missing: 60 paragraphs and the
  // actions make 61, one fewer than live.
  EXPECT_EQ(rows()->rowCount(), 30 + 15 + 61);
}

TEST_F(ChatScreenTest, StreamedPiecesReachTheListAtMostOnceAFrame) {
  Conversation conversation = chatWith({{Role::user, "Hi", {}, {}}});
  show(conversation);
  model->sending().reply().begin(conversation.id);
  model->sending().reply().open(unmasked, currentDate());
  // The first piece makes the answer's rows, and flushing brings them in now. What follows can
  // then be told apart as changes to rows that exist.
  model->sending().reply().apply({StreamEvent::text("a")});
  rows()->flushStream();
  std::vector<std::pair<int, QList<int>>> changed;
  QObject::connect(rows(), &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& from, const QModelIndex& to, const QList<int>& named) {
                     EXPECT_EQ(from, to);
                     changed.emplace_back(from.row(), named);
                   });
  // The loop never returns to the event loop, so no frame can pass and nothing may reach the list
  // yet.
  for (int i = 0; i < 500; ++i) model->sending().reply().apply({StreamEvent::text("b")});
  EXPECT_TRUE(changed.empty());
  rows()->flushStream();
  // Once each: the answer's paragraph (row 1) took its new block, and its actions (row 2) the new text.
  const std::vector<std::pair<int, QList<int>>> expected = {
      {1, {MessageListModel::BlockRole}}, {2, {MessageListModel::TextRole, MessageListModel::SpeakingRole}}};
  EXPECT_EQ(changed, expected) << "only what changed";
  // One "a" and 500 "b". The paragraph's HTML below has the same length, as plain letters need no
  // markup.
  EXPECT_EQ(rows()->textAt(2).size(), 501);
  EXPECT_EQ(rows()->data(rows()->index(1), MessageListModel::BlockRole).toMap()["html"].toString().size(), 501);
}

TEST_F(ChatScreenTest, TheLiveThinkingTimeStopsAtTheAnswerAndIsTheTimeStored) {
  Conversation conversation = chatWith({{Role::user, "Hi", {}, {}}});
  show(conversation);
  // The reply opened ten seconds ago, the first thought came at one second and the answer at
  // three. Thinking counts from the opening to the answer, which gives 3; counted from the first
  // thought it would be 2, and counted until now 10.
  const Date opened = currentDate() - 10s;
  model->sending().reply().begin(conversation.id);
  model->sending().reply().open(unmasked, opened);
  model->sending().reply().apply({StreamEvent::thinking("Weighing it.")}, opened + 1s);
  model->sending().reply().apply({StreamEvent::text("Sow in May.")}, opened + 3s);
  rows()->flushStream();
  // Seven seconds after the answer began, the live reply and the thought it is stored with both say 3.
  EXPECT_EQ(rows()->data(rows()->index(1), MessageListModel::ThoughtSecondsRole).toInt(), 3);
  // Asked with the current time, about ten seconds after the opening, and still 3: the answer's
  // first piece has fixed the end.
  EXPECT_EQ(model->sending().reply().thinkingSeconds(currentDate()), 3);
}

TEST_F(ChatScreenTest, AFinishedReplyStaysInItsRowsAsTheStoredAnswer) {
  // Three messages before the answer, so that no title is asked for.
  Conversation conversation = chatWith({{Role::user, "Hi", {}, {}}, {Role::assistant, "Hello", {}, {}},
                                        {Role::user, "Plan the garden.", {}, {}}});
  show(conversation);
  const std::string answer = "## Beds\n\nSow the **beans** first.\n";
  model->sending().reply().begin(conversation.id);
  model->sending().reply().open(unmasked, currentDate());
  // Thought and text arrive in one batch, so the list goes straight to the finished set of rows.
  model->sending().reply().apply({StreamEvent::thinking("Beans first."), StreamEvent::text(answer)});
  rows()->flushStream();
  // Its reasoning, its heading, its paragraph and its actions.
  ASSERT_TRUE(waitFor([&] { return liveRows().size() == 4; }));
  // A QPointer turns null when its item is destroyed, which shows whether a row was kept or
  // replaced by one that looks the same.
  std::vector<QPointer<QQuickItem>> live;
  for (QQuickItem* row : liveRows()) live.emplace_back(row);
  EXPECT_TRUE(itemsNamed(liveRows(), "rateGood").empty());
  int inserted = 0, removed = 0;
  QObject::connect(rows(), &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
  QObject::connect(rows(), &QAbstractItemModel::rowsRemoved, [&] { ++removed; });

  // Read while the reply is still live, so that the stored thought gets the same seconds the live
  // row showed.
  const auto seconds = model->sending().reply().thinkingSeconds(currentDate());
  ASSERT_TRUE(seconds.has_value());
  // Stores the answer with its thought and ends the live reply. The rows must change their state
  // from live to stored without one being inserted or removed, or the view would make them again
  // and lose its place.
  sending().finish(conversation.id, answer, {}, Thought{"Beans first.", *seconds});
  orvik::test::settle(50ms);
  EXPECT_EQ(inserted, 0);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(liveModelRows(), 0);
  EXPECT_TRUE(liveRows().empty());
  // "Hello" from before and the new answer.
  EXPECT_EQ(answersShown(), 2u);
  for (const QPointer<QQuickItem>& row : live) {
    ASSERT_FALSE(row.isNull()) << "a row of the answer was made again";
    // The same item now goes by the stored answer's name, and its message index is 3, the fourth
    // message counted from 0.
    EXPECT_EQ(row->objectName(), "answer");
    EXPECT_EQ(row->property("messageIndex").toInt(), 3);
  }
  EXPECT_EQ(itemsNamed(live.front(), "thoughtLabel").size(), 1u);
  EXPECT_EQ(itemsNamed(live[1], "heading").size(), 1u);
  EXPECT_EQ(itemsNamed(live.back(), "rateGood").size(), 1u) << "a stored answer can be rated";
  // The actions row carries the whole answer as written, with its Markdown, and not the text of
  // one block.
  EXPECT_EQ(rows()->textAt(rows()->rowCount() - 1).toStdString(), answer);
}

TEST_F(ChatScreenTest, ProgressRowsShowForDigestAndForThisChatsRetrieval) {
  Conversation conversation = chatWith({});
  show(conversation);
  EXPECT_TRUE(rows()->showsEmptyState());
  model->sending().setDigestStatus("Summarizing the document…");
  model->sending().setIsDigesting(true);
  // Retrieval belongs to one chat, named here, and its row shows in that chat alone. The digest
  // row depends on no id.
  model->sending().setRetrievingConvoID(conversation.id);
  model->sending().setIsRetrieving(true);
  ASSERT_TRUE(waitFor([&] { return all("activityLabel").size() == 2; }));
  EXPECT_EQ(all("activityLabel")[0]->property("text").toString(), "Summarizing the document…");
  EXPECT_EQ(all("activityLabel")[1]->property("text").toString(), "Searching my Library…");
  model->sending().setRetrievingConvoID(Uuid::random());
  // The retrieval flag is still set, but for a chat that isn't shown, so its row goes and the
  // digest row remains.
  ASSERT_TRUE(waitFor([&] { return all("activityLabel").size() == 1; }));
}

TEST_F(ChatScreenTest, CopyPutsTheAnswerWithCleanedLinksOnTheClipboard) {
  show(chatWith({{Role::assistant, "See https://example.org/a?utm_source=news&id=7 now.", {}, {}}}));
  ASSERT_TRUE(waitFor([&] { return !all("copyAnswer").empty(); }));
  // The click goes to the window, so a point just inside the button is turned into scene
  // coordinates.
  QTest::mouseClick(window, Qt::LeftButton, {}, all("copyAnswer").front()->mapToScene({4, 4}).toPoint());
  // The tracking parameter `utm_source` is dropped while `id`, which the address may need, stays,
  // and so do the words around the link.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "See https://example.org/a?id=7 now.");
}

TEST_F(ChatScreenTest, PageLinksOpenTheirPageAndOtherLinksAreRefused) {
  Workspace section;
  section.id = Uuid::random();
  section.name = "Home";
  library().setWorkspaces({section});
  // The page's path and its title differ, and the link names the title in other letters: "garden
  // PLAN" must find "Garden plan" and open "projects/garden-plan".
  library().setAllWikiPages({{section.id, {PageSummary{PageID::fromPath("projects/garden-plan"), "Garden plan", {}}}}});
  show(chatWith({{Role::assistant, "Open [[garden PLAN]].", {}, {}}}));
  ASSERT_NE(chat(), nullptr);
  // A refused link returns false and leaves the place in the sidebar as it was, which is checked
  // before the page link is tried.
  EXPECT_FALSE(chat()->openLink("https://example.org/"));
  EXPECT_FALSE(chat()->openLink("javascript:alert(1)"));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::chats);
  // The %20 is decoded to a space before the name is looked up.
  ASSERT_TRUE(chat()->openLink("orvik-page:garden%20PLAN"));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);
  ASSERT_TRUE(library().selectedPage().has_value());
  EXPECT_EQ(library().selectedPage()->pageID.path(), "projects/garden-plan");
}

TEST_F(ChatScreenTest, NoPageLinkGivesTheNotice) {
  show(chatWith({}));
  // True means that the link is of the page kind. Whether the page exists comes out later and is
  // told by a notice.
  ASSERT_TRUE(chat()->openLink("orvik-page:Nowhere"));
  // With no page lists yet the Library is refreshed before the search.
  ASSERT_TRUE(waitFor([&] { return model->notices().info().has_value(); }));
  EXPECT_EQ(model->notices().info().value_or(""), "There is no page called “Nowhere” in your Library.");
}

TEST_F(ChatScreenTest, ImagesAndRawHtmlInAReplyNeverReachTheNetwork) {
  TestHttpServer server;
  // Matches every path, so a request for any of the images below would be answered and recorded.
  server.route("*", "/", Response{}, TestHttpServer::Match::prefix);
  const std::string base = server.baseURL();
  // The count is shared by the whole process, so it is compared with its value before the page is
  // shown and not with 0.
  const int refusedBefore = RefusingNetworkAccessFactory::refusedCount();
  show(chatWith({{Role::user, "Show me", {}, {}},
                 {Role::assistant,
                  "![cat](" + base + "/cat.png)\n\n<img src=\"" + base + "/raw.png\">\n\n<p><img src='" + base +
                      "/p.png'/></p>\n\n| a |\n|---|\n| ![x](" + base + "/cell.png) |",
                  {}, {}}}));
  ASSERT_TRUE(waitFor([&] { return answersShown() == 1; }));
  // Time for a late image load to show itself, since nothing marks the moment when none will come.
  orvik::test::settle(300ms);
  EXPECT_TRUE(server.requests().empty());
  // An empty request list could also mean that a request was stopped on its way. An unchanged
  // count shows that none was tried.
  EXPECT_EQ(RefusingNetworkAccessFactory::refusedCount(), refusedBefore);
}

TEST_F(ChatScreenTest, RendererFollowsTheReadingSizeAndKeepsHeadingSizes) {
  show(chatWith({{Role::assistant, everyBlock, {}, {}}}));
  ASSERT_TRUE(waitFor([&] { return answersShown() == 1; }));
  // At 16 the space above a block is 12 and the line spacing 3.52; at 20 they are 15 and 4.4.
  for (double size : {16.0, 20.0}) {
    model->preferences().setReadingSize(size);
    orvik::test::settle(30ms);
    // The answer's blocks are rows a paragraph's space apart, after the first.
    const auto answer = answerRows();
    ASSERT_GE(answer.size(), 3u);
    EXPECT_DOUBLE_EQ(answer[1]->property("topSpace").toDouble(), size * 0.75);
    EXPECT_DOUBLE_EQ(answer[1]->y() - answer[0]->y() - answer[0]->height(), 0.0) << "rows touch; the space is theirs";
    EXPECT_DOUBLE_EQ(itemsNamed(answer, "paragraph").front()->property("lineSpacing").toDouble(), size * 0.22);
    std::vector<int> headingSizes;
    for (QQuickItem* heading : itemsNamed(answer, "heading")) headingSizes.push_back(heading->property("font").value<QFont>().pixelSize());
    // For levels 1, 2 and 4, and the same in both passes, as headings don't grow with the reading
    // size.
    EXPECT_EQ(headingSizes, (std::vector<int>{22, 18, 15}));
  }
  const auto answer = answerRows();
  std::vector<double> markerX;
  for (QQuickItem* marker : itemsNamed(answer, "listMarker")) markerX.push_back(marker->x());
  // In list order: the nested "Lettuce" stands 18 further in than the other three.
  EXPECT_EQ(markerX, (std::vector<double>{0, 18, 0, 0}));
  // The body row gives two cells for its three columns, and no empty one is made up for the third.
  EXPECT_EQ(itemsNamed(answer, "tableCell").size(), 2u);
  ASSERT_EQ(itemsNamed(answer, "codeText").size(), 1u);
  EXPECT_EQ(itemsNamed(answer, "codeText").front()->property("text").toString(), "int x = 1; // [[Nope]] *no*");
}

TEST_F(ChatScreenTest, AnAnswerIsARowPerPartAndAUserMessageOneRow) {
  const Conversation conversation = chatWith({{Role::user, "# Plan\n\nTwo *blocks*.", {}, {}}, {Role::assistant, everyBlock, {}, {}}});
  show(conversation);
  // A thought is stored apart from the message, under the conversation's id and the message's
  // index; the answer is message 1.
  model->sending().setThoughts({{SendPipeline::thoughtKey(conversation.id, 1), Thought{"Reasoned.", 2}}});
  using M = MessageListModel;
  // Nine blocks, so the expected rows are 1 + 1 + 9 + 1 = 12: the user's message, the reasoning,
  // the blocks and the actions.
  const std::vector<int> blocks(RichTextBlocks::blocks(everyBlock, Qt::blue).size(), M::TextBlock);
  std::vector<int> expected = {M::UserMessage, M::Reasoning};
  expected.insert(expected.end(), blocks.begin(), blocks.end());
  expected.push_back(M::Actions);
  EXPECT_EQ(kinds(), expected);
  // The first row of each entry stands apart; an answer's blocks after its first are a paragraph's space
  // apart, and its other parts a little.
  const auto gap = [&](int row) { return rows()->data(rows()->index(row), M::GapRole).toInt(); };
  EXPECT_EQ(gap(0), M::EntryGap);
  EXPECT_EQ(gap(1), M::EntryGap);
  EXPECT_EQ(gap(2), M::PartGap);
  EXPECT_EQ(gap(3), M::BlockGap);
  EXPECT_EQ(gap(rows()->rowCount() - 1), M::PartGap);
  EXPECT_EQ(rows()->data(rows()->index(2), M::BlockKindRole).toInt(), RichTextModel::Heading);
  // A row that isn't a single block of an answer says -1 for its block kind.
  EXPECT_EQ(rows()->data(rows()->index(0), M::BlockKindRole).toInt(), -1);
  // The user's message is drawn whole, from its own blocks.
  auto* bubble = qobject_cast<RichTextModel*>(rows()->data(rows()->index(0), M::BlocksRole).value<QObject*>());
  ASSERT_NE(bubble, nullptr);
  // A heading and a paragraph, inside one row of the list.
  EXPECT_EQ(bubble->rowCount(), 2);
  // Without its reasoning the answer's first block leads it.
  model->sending().setThoughts({});
  // Row 1 was the reasoning and is now the first block. The wider gap moves on to it, because the
  // gap goes with being first in the entry and not with the kind of row.
  EXPECT_EQ(kinds()[1], M::TextBlock);
  EXPECT_EQ(gap(1), M::EntryGap);
}

TEST_F(ChatScreenTest, AStreamedAnswerGrowsByRowsAndRemakesABlockThatChangesKind) {
  Conversation conversation = chatWith({{Role::user, "Hi", {}, {}}});
  show(conversation);
  model->sending().reply().begin(conversation.id);
  model->sending().reply().open(unmasked, currentDate());
  using M = MessageListModel;
  struct Step {
    const char* piece;
    std::vector<int> kinds;  // the answer's rows' block kinds, -1 for its actions
    int inserted, removed;
  };
  const int P = RichTextModel::Paragraph, T = RichTextModel::Table, L = RichTextModel::List;
  // In the first step the paragraph and the actions come in and the thinking row goes. The divider
  // in the third step replaces one paragraph by a table, and a further table row changes the block
  // in place, with no row added or removed.
  const Step steps[] = {
      {"Intro.", {P, -1}, 2, 1},  // in place of the thinking row
      {"\n\n| Bed | Crop |", {P, P, -1}, 1, 0},
      {"\n|---|---|", {P, T, -1}, 1, 1},
      {"\n| North | Kale |", {P, T, -1}, 0, 0},
      {"\n\n- one", {P, T, L, -1}, 1, 0},
  };
  for (const Step& step : steps) {
    int inserted = 0, removed = 0;
    const auto countInserted = QObject::connect(rows(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
      // Adds up rows and not signals, so it doesn't matter whether the model reports them in one
      // range or several.
      inserted += last - first + 1;
    });
    const auto countRemoved = QObject::connect(rows(), &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
      removed += last - first + 1;
    });
    model->sending().reply().apply({StreamEvent::text(step.piece)});
    rows()->flushStream();
    // The handlers hold references to this step's counters. Left connected, they would write to
    // variables that are gone in the next step.
    QObject::disconnect(countInserted);
    QObject::disconnect(countRemoved);
    std::vector<int> kinds;
    // Row 0 is the user's message, so the answer starts at 1.
    for (int row = 1; row < rows()->rowCount(); ++row) kinds.push_back(rows()->data(rows()->index(row), M::BlockKindRole).toInt());
    EXPECT_EQ(kinds, step.kinds) << step.piece;
    EXPECT_EQ(inserted, step.inserted) << step.piece;
    EXPECT_EQ(removed, step.removed) << step.piece;
  }
  model->sending().reply().end();
}

TEST_F(ChatScreenTest, TableColumnsLineUpAsTheirSeparatorSays) {
  show(chatWith({{Role::assistant, "| Left column | Middle column | Right column | Plain column |\n|:--|:--:|--:|---|\n| a | b | c | d |",
                  {}, {}}}));
  ASSERT_TRUE(waitFor([&] { return answersShown() == 1; }));
  orvik::test::settle(50ms);
  const auto headers = itemsNamed(answerRows(), "tableHeaderCell");
  const auto cells = itemsNamed(answerRows(), "tableCell");
  ASSERT_EQ(headers.size(), 4u);
  ASSERT_EQ(cells.size(), 4u);
  // Each header is its column's widest cell, so it spans the column; the body cell sits where its column says.
  const auto left = [](QQuickItem* item) { return item->x(); };
  const auto middle = [](QQuickItem* item) { return item->x() + item->width() / 2; };
  const auto right = [](QQuickItem* item) { return item->x() + item->width(); };
  // Half a pixel allows for rounding in the layout. The fourth column, with plain dashes, lines up
  // left like the first.
  EXPECT_NEAR(left(cells[0]), left(headers[0]), 0.5);
  EXPECT_NEAR(middle(cells[1]), middle(headers[1]), 0.5);
  EXPECT_NEAR(right(cells[2]), right(headers[2]), 0.5);
  EXPECT_NEAR(left(cells[3]), left(headers[3]), 0.5);
  // The body cell is narrower than its column. If it filled the column, its edges and middle would
  // match the header's whatever its alignment, and the checks above would prove nothing.
  EXPECT_LT(cells[2]->width(), headers[2]->width());
}

TEST_F(ChatScreenTest, AttachmentStripShowsTheChatsDocuments) {
  Conversation conversation = chatWith({});
  // The last argument says whether the document was cut, and that decides the tooltip: the number
  // of characters for a whole one, the remark about its start for a cut one.
  conversation.attachments = std::vector<Attachment>{Attachment::make(Uuid::random(), "Plan.pdf", std::string(12345, 'x'), false),
                                                     Attachment::make(Uuid::random(), "Long.txt", "abc", true)};
  show(conversation);
  ASSERT_TRUE(waitFor([&] { return all("attachmentChip").size() == 2; }));
  const QList<AttachmentChip> chips = chat()->attachments();
  // The number goes through the locale, because its grouping differs from one computer to the
  // next.
  EXPECT_EQ(chips[0].tooltip, "Click to preview. " + QLocale().toString(12345) + " characters, read on this computer.");
  EXPECT_EQ(chips[1].tooltip, "Click to preview. Only the start of this document is kept.");
  // An empty list, and not a missing one, must also hide the strip.
  model->mutateSelected([](Conversation& c) { c.attachments = std::vector<Attachment>{}; });
  ASSERT_TRUE(waitFor([&] { return all("attachmentChip").empty(); }));
  EXPECT_FALSE(item("attachmentStrip")->isVisible());
}

// Chips or a notice that appear under the list take its height from the bottom: a list that showed its
// end keeps showing it, so they never cover the last message; one scrolled up stays where it was.
TEST_F(ChatScreenTest, WhatAppearsUnderTheListKeepsTheLastMessageInView) {
  // Thirty messages, so that the list is longer than its view and has an end to lose sight of.
  std::vector<ChatMessage> messages;
  for (int i = 0; i < 30; ++i)
    messages.push_back(i % 2 ? assistant("Message " + std::to_string(i)) : user("Message " + std::to_string(i)));
  // Whether the last message's bottom edge is inside the list's view.
  const auto lastInView = [&] {
    QQuickItem* list = item("messageList");
    QQuickItem* last = nullptr;
    // Gives null for a row that has no item, which happens when it is far out of view; that counts
    // as not shown.
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, last),
                              Q_ARG(int, list->property("count").toInt() - 1));
    if (!last) return false;
    const qreal bottom = last->mapToItem(list, QPointF(0, last->height())).y();
    return bottom > 0 && bottom <= list->height() + 0.5;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"chips", [&] {
         model->mutateSelected([](Conversation& c) {
           c.attachments = std::vector<Attachment>{Attachment::make(Uuid::random(), "Plan.pdf", "abc", false)};
         });
       }},
      {"notice", [&] { model->notices().report("Broken"); }},
  };
  for (const auto& [name, appear] : cases) {
    SCOPED_TRACE(name);
    // An error line left by an earlier case would already take height from the list, and the
    // shrinking below could not be seen.
    model->notices().clear(orvik::NoticeContext::Line::error);
    show(chatWith(messages));
    ASSERT_TRUE(waitFor(lastInView));
    // Taken before the chips or the notice appear. Waiting until the list is lower than this makes
    // sure that the last check sees the new layout, as the old one would pass it too.
    const qreal height = item("messageList")->height();
    appear();
    ASSERT_TRUE(waitFor([&] { return item("messageList")->height() < height; }));
    EXPECT_TRUE(waitFor(lastInView));
  }
  // Scrolled up by the user, the list is left where it is.
  model->notices().clear(orvik::NoticeContext::Line::error);
  show(chatWith(messages));
  QQuickItem* list = item("messageList");
  ASSERT_TRUE(waitFor(lastInView));
  // Emits the list's own signal by hand to stand for a user's scroll, so that the list stops
  // following its end before it is moved to the top.
  QMetaObject::invokeMethod(list, "movementStarted");
  QMetaObject::invokeMethod(list, "positionViewAtBeginning");
  orvik::test::settle(50ms);
  const qreal top = list->property("contentY").toReal();
  model->notices().report("Broken");
  orvik::test::settle(50ms);
  // Compared exactly: a list that isn't following must not move at all when its height shrinks.
  EXPECT_EQ(list->property("contentY").toReal(), top);
}

// A model that thinks, then answers in pieces; with `hold` it then waits until it is stopped.
class PacedProvider final : public LLMProvider {
 public:
  explicit PacedProvider(bool hold) : hold(hold) {}
  std::string id() const override { return "ollama"; }
  std::string displayName() const override { return "Paced"; }
  bool isLocal() const override { return true; }
  // The same text that streamEvents sends in two pieces, so both ways lead to one answer.
  void stream(const ChatRequest&, const TextSink& onText, std::stop_token) const override { onText("Hello there."); }
  void streamEvents(const ChatRequest&, const EventSink& onEvent, std::stop_token stop) const override {
    onEvent(StreamEvent::thinking("Considering."));
    onEvent(StreamEvent::text("Hello "));
    onEvent(StreamEvent::text("there."));
    while (hold && !stop.stop_requested()) std::this_thread::sleep_for(5ms);
    // A stopped stream ends by throwing the cancelled error, not by returning as if the answer
    // were complete. Without `hold` this is reached at once, after the last piece.
    if (stop.stop_requested()) throw HttpError(HttpError::Case::cancelled);
  }
  // Set when made and not changed afterwards; the stream ends early through its stop token alone.
  bool hold;
};

class ChatSendTest : public ChatScreenTest {
 protected:
  // Replaces the factory, so whatever kind or model is asked for, a new PacedProvider comes back.
  // `hold` is captured by value, as the factory is called after this method has returned.
  void useProvider(bool hold) {
    providerFactory = [hold](ProviderKind, const std::optional<std::string>&) -> std::unique_ptr<LLMProvider> {
      return std::make_unique<PacedProvider>(hold);
    };
    // A provider kind and a model are still chosen, because the pipeline refuses a message when
    // there is no model.
    models().setProviderKind(ProviderKind::ollama);
    models().setModel("qwen3:8b");
  }
  void type(const std::string& text) {
    // One key press per byte, so the text has to be ASCII.
    for (char c : text) QTest::keyClick(window, c);
  }
};

TEST_F(ChatSendTest, CtrlReturnSendsAndTheReplyIsStored) {
  useProvider(false);
  Conversation conversation = chatWith({});
  show(conversation);
  ASSERT_TRUE(waitFor([&] { return item("composerField") && item("composerField")->hasActiveFocus(); }));
  type("Hi");
  QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
  // The draft empties as soon as the message is accepted, without waiting for the answer.
  EXPECT_EQ(chat()->draft(), "");
  // "Not streaming" is also true before the reply begins, so the message count is checked as well:
  // the user's message and the stored answer.
  ASSERT_TRUE(waitFor([&] { return !model->sending().reply().isStreaming() && model->selectedConversation()->messages.size() == 2; }));
  // The two pieces joined; the thinking that came before them is not part of the message.
  EXPECT_EQ(model->selectedConversation()->messages[1].content, "Hello there.");
  ASSERT_TRUE(waitFor([&] { return answersShown() == 1; }));
}

TEST_F(ChatSendTest, ARefusedMessageStaysInTheComposer) {
  useProvider(false);
  models().setModelNames({});  // no model chosen: the pipeline refuses
  show(chatWith({}));
  ASSERT_TRUE(waitFor([&] { return item("composerField") && item("composerField")->hasActiveFocus(); }));
  type("Keep me");
  QTest::keyClick(window, Qt::Key_Return);
  // Without a stored model the local server is asked first; the message comes back when none can chat.
  EXPECT_TRUE(waitFor([&] { return chat()->draft() == "Keep me"; }));
}

TEST_F(ChatSendTest, StopEndsTheStreamingReply) {
  useProvider(true);
  show(chatWith({}));
  chat()->setDraft("Tell me more");
  // True means that the message was accepted, and the provider now holds the reply open until it
  // is stopped.
  ASSERT_TRUE(chat()->send());
  // Send and stop share one control, so the click must wait until it says "stop"; waiting for a
  // live row too gives the last check something that has to go.
  ASSERT_TRUE(waitFor([&] { return chat()->sendControl() == "stop" && !liveRows().empty(); }));
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("sendControl"));
  ASSERT_TRUE(waitFor([&] { return !model->sending().reply().isStreaming(); }));
  // The list follows the model at its next frame.
  EXPECT_TRUE(waitFor([&] { return liveRows().empty(); }));
}

TEST_F(ChatSendTest, AMessageSentWhileTheChatAnswersStaysAndTheComposerSaysWhy) {
  useProvider(true);
  show(chatWith({}));
  ASSERT_TRUE(waitFor([&] { return item("composerField") && item("composerField")->hasActiveFocus(); }));
  type("Tell me more");
  QTest::keyClick(window, Qt::Key_Return);
  ASSERT_TRUE(waitFor([&] { return chat()->sendControl() == "stop"; }));
  // Streaming by itself shows no note. It takes an attempt to send.
  EXPECT_EQ(chat()->composerNote(), "");
  EXPECT_FALSE(item("composerNote")->isVisible());

  // Return and Ctrl+Return alike: the message stays, and the composer says it waits for the reply.
  const QString waits = QString::fromUtf8(SendRules::stillAnsweringSentence);
  type("And this");
  for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    QTest::keyClick(window, Qt::Key_Return, modifiers);
    EXPECT_EQ(chat()->draft(), "And this");
    EXPECT_EQ(chat()->composerNote(), waits);
  }
  settle();
  EXPECT_TRUE(item("composerNote")->isVisible());
  EXPECT_EQ(item("composerNote")->property("text").toString(), waits);
  // A screen reader in the field hears it too.
  QAccessibleInterface* fieldAccess = QAccessible::queryAccessibleInterface(item("composerField"));
  ASSERT_NE(fieldAccess, nullptr);
  EXPECT_EQ(fieldAccess->text(QAccessible::Description), waits);
  // Neither attempt was stored, and the reply isn't a message of the chat while it streams.
  ASSERT_EQ(model->selectedConversation()->messages.size(), 1u);  // the first message only
  EXPECT_EQ(model->selectedConversation()->messages[0].content, "Tell me more");

  // Stop ends the reply: the note goes, the text stays and now sends.
  QTest::mouseClick(window, Qt::LeftButton, {}, centreOf("sendControl"));
  ASSERT_TRUE(waitFor([&] { return !model->sending().reply().isStreaming(); }));
  EXPECT_EQ(chat()->composerNote(), "");
  EXPECT_EQ(chat()->draft(), "And this");
  // The click was on the send control, so the focus is put back into the field before Return is
  // pressed.
  item("composerField")->forceActiveFocus();
  QTest::keyClick(window, Qt::Key_Return);
  EXPECT_EQ(chat()->draft(), "");
  ASSERT_TRUE(waitFor([&] { return model->sending().reply().isStreaming(); }));
  EXPECT_EQ(model->sending().reply().streamingConvoID(), model->selectedID());
  // The provider would wait for ever, so the second reply is stopped before the window goes away.
  model->sending().stop();
  ASSERT_TRUE(waitFor([&] { return !model->sending().reply().isStreaming(); }));
}

TEST_F(ChatSendTest, TheHeldBackNoteGoesWithAnEmptiedDraftOrAnotherChat) {
  useProvider(true);
  Conversation here = chatWith({});
  Conversation other = chatWith({});
  model->chats().setConversations({here, other});
  model->setSelectedID(here.id);
  ASSERT_TRUE(waitFor([&] { return chat() != nullptr; }));
  const QString waits = QString::fromUtf8(SendRules::stillAnsweringSentence);
  // A reply in `here` that goes on until it is stopped.
  const auto startReply = [&] {
    // The case before may have left the other chat selected, and the reply must start in `here`.
    model->setSelectedID(here.id);
    chat()->setDraft("First");
    // An ASSERT inside a lambda returns from the lambda alone. The test records the failure and
    // goes on.
    ASSERT_TRUE(chat()->send());
    ASSERT_TRUE(waitFor([&] { return model->sending().reply().isStreaming(); }));
  };
  const auto stopReply = [&] {
    model->sending().stop();
    ASSERT_TRUE(waitFor([&] { return !model->sending().reply().isStreaming(); }));
  };
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  // Two ways to leave the held-back message. Blanks count as an emptied draft.
  const Case cases[] = {
      {"emptied draft", [&] { chat()->setDraft(" \n"); }},
      {"another chat", [&] { model->setSelectedID(other.id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startReply();
    chat()->setDraft("Second");
    EXPECT_FALSE(chat()->send());
    EXPECT_EQ(chat()->composerNote(), waits);
    c.leave();
    // Checked while the reply still streams, so it is the leaving that clears the note and not the
    // end of the reply.
    EXPECT_EQ(chat()->composerNote(), "");
    stopReply();
  }
  // A blank draft says nothing, and a reply streaming in another chat gets the pipeline's own sentence.
  startReply();
  // The reply is still streaming, yet a blank draft isn't a message held back, so send refuses it
  // without a note.
  chat()->setDraft("  ");
  EXPECT_FALSE(chat()->send());
  EXPECT_EQ(chat()->composerNote(), "");
  model->setSelectedID(other.id);
  chat()->setDraft("Elsewhere");
  EXPECT_FALSE(chat()->send());
  EXPECT_EQ(chat()->composerNote(), "");
  // The reason is another chat's reply, so it is told as an error notice and the composer's own
  // note stays empty.
  EXPECT_EQ(model->notices().error(), std::string(SendRules::busySentence));
  stopReply();
}

TEST_F(ChatScreenTest, TabAndShiftTabLeaveTheComposerAndAPastedTabStays) {
  show(chatWith({}));
  QQuickItem* field = item("composerField");
  ASSERT_TRUE(waitFor([&] { return field->hasActiveFocus(); }));
  QTest::keyClick(window, 'a');
  QTest::keyClick(window, Qt::Key_Tab);
  // Tab moved the focus and put no character into the draft.
  EXPECT_EQ(chat()->draft(), "a");
  EXPECT_FALSE(field->hasActiveFocus());
  // Forward lands on the microphone, then on the send button.
  EXPECT_EQ(window->activeFocusItem(), item("dictationButton"));
  QTest::keyClick(window, Qt::Key_Tab);
  EXPECT_EQ(window->activeFocusItem(), item("sendControl"));
  // Twice, from the send button over the microphone back to the field.
  QTest::keyClick(window, Qt::Key_Backtab);
  QTest::keyClick(window, Qt::Key_Backtab);
  EXPECT_TRUE(field->hasActiveFocus());
  // Shift+Tab can arrive as Backtab or as Tab with the Shift modifier. The first was used above,
  // this is the second.
  QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(window->activeFocusItem(), item("attachButton"));
  EXPECT_EQ(chat()->draft(), "a");

  field->forceActiveFocus();
  QGuiApplication::clipboard()->setText("b\tc");
  // Puts the cursor at the end of the text, so the pasted text follows the "a". Its tab stays, as
  // just the key is taken for moving the focus.
  QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(chat()->draft(), "ab\tc");
}

// The composer's microphone and waveform on a computer with a recogniser.
class ChatVoiceTest : public ChatScreenTest {
 protected:
  // Done in the constructor, which GoogleTest runs before SetUp, so the dictation is in place when
  // the window is built. `recogniser` is already set here, since member initialisers run before
  // the constructor's body.
  ChatVoiceTest() { dictation = std::make_shared<RecognisingDictation>(recogniser, std::make_shared<FakeTimers>(clock)); }
  std::shared_ptr<test::FakeRecogniser> recogniser = std::make_shared<test::FakeRecogniser>();

  void hear(const std::string& text, bool final = false) {
    // The callback has to be there before words can be delivered, so hearing something without a
    // dictation under way fails here and not inside the call.
    ASSERT_TRUE(recogniser->deliver);
    test::hear(*recogniser, text, final);
  }
};

TEST_F(ChatVoiceTest, TheMicrophoneDictatesAfterTheTypedDraftFromMouseAndKeyboard) {
  show(chatWith({}));
  QQuickItem* field = item("composerField");
  ASSERT_TRUE(waitFor([&] { return field->hasActiveFocus(); }));
  for (char c : std::string("Remind me to ")) QTest::keyClick(window, c);
  QQuickItem* microphone = item("dictationButton");
  ASSERT_TRUE(microphone->isEnabled());
  QTest::mouseClick(window, Qt::LeftButton, {}, microphone->mapToScene({6, 6}).toPoint());
  ASSERT_TRUE(chat()->isDictating());
  // Each partial result replaces the one before it. "buy" and then "buy milk" leaves one "buy
  // milk" after the typed words.
  hear("buy");
  hear("buy milk");
  EXPECT_EQ(chat()->draft(), "Remind me to buy milk");
  // From the keyboard: Tab from the field reaches the microphone, and Space stops the dictation.
  field->forceActiveFocus();
  QTest::keyClick(window, Qt::Key_Tab);
  ASSERT_EQ(window->activeFocusItem(), microphone);
  QTest::keyClick(window, Qt::Key_Space);
  // Stopping asks the recogniser to finish, and the last words may still come. The final result
  // below replaces the partial one and ends the dictation.
  EXPECT_TRUE(recogniser->finished);
  hear("buy milk today", true);
  EXPECT_FALSE(chat()->isDictating());
  EXPECT_EQ(chat()->draft(), "Remind me to buy milk today");
}

TEST_F(ChatVoiceTest, TheWaveformStartsAVoiceConversationAndTheStripEndsIt) {
  show(chatWith({}));
  // With an empty draft the send control is the waveform.
  ASSERT_EQ(chat()->sendControl(), "voice");
  QQuickItem* control = item("sendControl");
  ASSERT_TRUE(control->isEnabled());
  QTest::mouseClick(window, Qt::LeftButton, {}, control->mapToScene({6, 6}).toPoint());
  ASSERT_TRUE(voice().voiceChatActive());
  EXPECT_FALSE(voice().voiceHeadless());
  // A voice conversation listens through the same dictation as the microphone.
  EXPECT_TRUE(chat()->isDictating());
  ASSERT_TRUE(waitFor([&] { return item("voiceStrip")->isVisible(); }));
  QQuickItem* stop = item("voiceStop");
  QTest::mouseClick(window, Qt::LeftButton, {}, stop->mapToScene({6, 6}).toPoint());
  EXPECT_FALSE(voice().voiceChatActive());
  EXPECT_TRUE(recogniser->finished);

  // The waveform again starts one, and it ends it too; so does Esc.
  clock->advance(std::chrono::seconds(2));
  QTest::mouseClick(window, Qt::LeftButton, {}, control->mapToScene({6, 6}).toPoint());
  ASSERT_TRUE(voice().voiceChatActive());
  QTest::mouseClick(window, Qt::LeftButton, {}, control->mapToScene({6, 6}).toPoint());
  EXPECT_FALSE(voice().voiceChatActive());
  clock->advance(std::chrono::seconds(2));
  QTest::mouseClick(window, Qt::LeftButton, {}, control->mapToScene({6, 6}).toPoint());
  ASSERT_TRUE(voice().voiceChatActive());
  // Esc goes to the window, with no click on a control before it.
  QTest::keyClick(window, Qt::Key_Escape);
  EXPECT_FALSE(voice().voiceChatActive());
}

TEST_F(ChatScreenTest, ReadAloudSpeaksTheWordsAndTakesOverFromThePreviousAnswer) {
  // A reference, so the entries the clicks add later are seen through it.
  const std::vector<std::string>& log = synthesiser->log;
  show(chatWith({{Role::assistant, "First **answer** with [[Page]].", {}, {}},
                 {Role::assistant, "Second answer.", {}, {}}}));
  ASSERT_TRUE(waitFor([&] { return all("readAloud").size() == 2; }));
  const auto click = [&](QQuickItem* button) {
    QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene({6, 6}).toPoint());
  };
  click(all("readAloud")[0]);
  // Speech still under way is stopped before the new text starts, and this happens on the first
  // reading too. The words are spoken without stars and brackets.
  EXPECT_EQ(log, (std::vector<std::string>{"stop", "speak:First answer with Page."}));
  // Keeps the answer as written, not the words spoken, and so matches the message's own text.
  EXPECT_EQ(voice().speakingText().value_or(""), "First **answer** with [[Page]].");
  EXPECT_EQ(all("readAloud")[0]->property("help").toString(), "Stop reading");
  // A click on another answer takes over at once; the first needs no stop of its own, and its
  // button goes back to offering to read.
  click(all("readAloud")[1]);
  EXPECT_EQ(log.back(), "speak:Second answer.");
  EXPECT_EQ(all("readAloud")[0]->property("help").toString(), "Read this aloud, using this computer’s voice");
  // The answer being read is clicked again, which stops it.
  click(all("readAloud")[1]);
  EXPECT_EQ(log.back(), "stop");
  EXPECT_FALSE(voice().speakingText().has_value());
  // Reading to the end clears the speaking answer.
  click(all("readAloud")[0]);
  synthesiser->finishAll();
  EXPECT_FALSE(voice().speakingText().has_value());
}

// A voice and speed chosen in an earlier run, stored in the settings.
class StoredVoiceTest : public ChatScreenTest {
 protected:
  void SetUp() override {
    // The settings have to be in the file before the base SetUp, so that the window's model finds
    // them when it starts, as after an earlier run.
    sundrelane::SettingsStore stored(dir / "settings.json");
    stored.write("spokenVoiceID", "English (Great Britain)");
    stored.write("spokenRate", 0.35);
    ChatScreenTest::SetUp();
  }
};

TEST_F(StoredVoiceTest, ReadAloudSpeaksEachSentenceInTheStoredVoiceAndSpeedFromTheFirstReading) {
  show(chatWith({{Role::assistant, "# Plan\n\n- buy **tea**\n\n```\nmake tea\n```\n\nSee https://example.org. Then rest", {}, {}}}));
  ASSERT_TRUE(waitFor([&] { return all("readAloud").size() == 1; }));
  QQuickItem* button = all("readAloud")[0];
  QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene({6, 6}).toPoint());
  const std::optional<std::string> voice = "English (Great Britain)";
  // One utterance per sentence. The heading and the list item get a full stop, the code block is
  // replaced by a sentence, the address is read as "a link", and the last words stay without a
  // full stop as they were written. The stored rate 0.35 arrives as -100 in every utterance, the
  // first included.
  EXPECT_EQ(synthesiser->said, (std::vector<Utterance>{{"Plan.", voice, -100},
                                                        {"buy tea.", voice, -100},
                                                        {"There is a code block here.", voice, -100},
                                                        {"See a link.", voice, -100},
                                                        {"Then rest", voice, -100}}));
}

TEST_F(ChatScreenTest, SourceLabelsNameThePageAndItsSectionWhenThereAreSeveral) {
  Workspace home, work;
  home.id = Uuid::random();
  home.name = "Home";
  work.id = Uuid::random();
  work.name = "Work";
  library().setWorkspaces({home});
  library().setAllWikiPages({{home.id, {PageSummary{PageID::fromPath("projects/garden-plan"), "Garden plan, spring", {}}}}});
  struct Case {
    std::string source;
    bool twoSections;
    std::string label;
  };
  // A source is a section's id, "#" and the page's path; the id may be missing.
  const std::string homeKey = home.id.string() + "#";
  // A listed page gives its title. An unlisted one gets a name from the last part of its path, so
  // "projects/other-plan" becomes "Other Plan". The section is added when there are two sections
  // and the source names one; a source without an id never gets it, and an empty path leaves just
  // the section's part.
  const Case cases[] = {
      {"projects/garden-plan", false, "Garden plan, spring"},
      {"projects/other-plan", false, "Other Plan"},
      {"not-a-uuid#notes/x", false, "X"},
      {homeKey + "projects/garden-plan", false, "Garden plan, spring"},
      {homeKey + "projects/garden-plan", true, "Garden plan, spring · Home"},
      {homeKey, true, " · Home"},
      {"projects/garden-plan", true, "Garden plan, spring"},
  };
  for (const Case& c : cases) {
    // Home stays in the list in both cases, so the one difference is whether there is a second
    // section to tell it from.
    library().setWorkspaces(c.twoSections ? std::vector<Workspace>{home, work} : std::vector<Workspace>{home});
    EXPECT_EQ(library().sourceLabel(c.source), c.label) << c.source;
  }
}

TEST_F(ChatScreenTest, LabelsCountSingularOnlyForOne) {
  EXPECT_EQ(ChatPage::thoughtLabel(1), "Thought for 1 second");
  // Zero takes the plural, so the rule is "exactly one" and not "at most one".
  EXPECT_EQ(ChatPage::thoughtLabel(0), "Thought for 0 seconds");
  EXPECT_EQ(ChatPage::thoughtLabel(12), "Thought for 12 seconds");
  EXPECT_EQ(ChatPage::sourcesLabel(1), "1 source");
  EXPECT_EQ(ChatPage::sourcesLabel(3), "3 sources");
}

}  // namespace chat_screen_tests
