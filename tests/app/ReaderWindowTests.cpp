// The Library page reader in the main window: reached from a page link in a reply, from the Citations tab
// and from its own links, and worked with the keyboard.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "Chat/ChatPage.hpp"
#include "MainWindowFixture.hpp"
#include "SidePanel/SidePanelView.hpp"
#include "Library/ReaderTexts.hpp"
#include "Library/ReaderView.hpp"

namespace reader_window_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;

namespace {

// Gives the main window two sections with pages on disk. "Compost" exists in both on purpose, so a
// link can show which section it was resolved in.
class ReaderWindowTest : public MainWindowTest {
 protected:
  Uuid garden;
  Uuid work;

  // The base has to set up first, because the library filled here belongs to what it makes.
  void SetUp() override {
    MainWindowTest::SetUp();
    LibraryState::StoreMap kbs;
    std::vector<Workspace> sections;
    for (const char* name : {"Garden", "Work"}) {
      const Uuid id = Uuid::random();
      kbs[id] = std::make_shared<KnowledgeBase>(dir / name);
      sections.push_back(Workspace{id, name, {}, name, "personal", std::nullopt});
    }
    // Follows the order of the names in the loop above: Garden first, then Work.
    garden = sections[0].id;
    work = sections[1].id;
    library().setKbs(kbs);
    library().setWorkspaces(sections);
    page(garden, "projects/garden-plan", "Garden plan", "Beds go north. See [[Compost]].");
    page(garden, "garden/compost", "Compost", "Turn it weekly.");
    // The same title in the other section: a link from a Garden page stays in Garden.
    page(work, "notes/compost", "Compost", "The office bin.");
    page(work, "office/plants", "Plants", "Water on Mondays.");
  }

  // Writes to the store directly. A second call with the same path leaves the earlier text as a
  // stored version, which the comparison and date tests rely on.
  void page(const Uuid& section, const char* path, const char* title, const char* body) {
    Page p;
    p.title = title;
    p.body = body;
    library().kbs().at(section)->write(p, PageID::fromPath(path));
  }

  // Empty while the title is missing or hidden, so waiting for a title also waits until the reader
  // is on screen.
  QString shownTitle() const {
    QQuickItem* title = item("readerTitle");
    return title != nullptr && title->isVisible() ? title->property("text").toString() : QString();
  }

  // The first visible item below `root` named `name` whose `property` is `value`.
  QQuickItem* visibleWith(const char* name, const char* property, const QVariant& value) const {
    // The helper looks by property, so the object name is compared here; null means nothing fits
    // at the moment, which lets callers poll.
    for (QQuickItem* found : itemsWith(window->contentItem(), property, value))
      if (found->objectName() == QLatin1String(name)) return found;
    return nullptr;
  }
};

TEST_F(ReaderWindowTest, APageLinkInAReplyOpensThePageInTheReader) {
  Conversation chat = Conversation::started(false, false);
  chat.messages = {{Role::user, "Where do the beds go?", {}, {}}, {Role::assistant, "As in [[garden plan]].", {}, {}}};
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  ChatPage* page = nullptr;
  // The chat page is looked up again on each try, as it may not exist right after the chat is
  // selected.
  ASSERT_TRUE(waitFor([&] { return (page = window->findChild<ChatPage*>()) != nullptr; }));
  // A page link carries the title percent-encoded: "garden%20plan" stands for "garden plan", which
  // finds "Garden plan" despite the case.
  ASSERT_TRUE(page->openLink(QStringLiteral("orvik-page:garden%20plan")));
  ASSERT_TRUE(waitFor([&] { return shownTitle() == "Garden plan"; }));
  EXPECT_EQ(model->sidebarMode(), SidebarMode::wiki);

  // The page's own link opens the Compost of its own section.
  ReaderView* reader = window->findChild<ReaderView*>();
  ASSERT_NE(reader, nullptr);
  // False tells the caller that this is no page link, so web addresses are left to others.
  EXPECT_FALSE(reader->openLink(QStringLiteral("https://example.org/")));
  // Both sections have a Compost. The open page is in Garden, so garden/compost must be chosen and
  // not notes/compost of Work.
  ASSERT_TRUE(reader->openLink(QStringLiteral("orvik-page:Compost")));
  ASSERT_TRUE(waitFor([&] { return shownTitle() == "Compost"; }));
  EXPECT_EQ(library().selectedPage(), (PageRef{garden, PageID::fromPath("garden/compost")}));

  // The page it came from links here: its row opens it again, in the same section.
  QQuickItem* backlink = nullptr;
  // The row exists because the body of Garden plan contains [[Compost]]; it appears some time
  // after the title, hence the wait.
  ASSERT_TRUE(waitFor([&] { return (backlink = visibleWith("backlink", "visible", true)) != nullptr; }));
  EXPECT_EQ(backlink->property("text").toString(), "Garden plan · Garden");
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(backlink));
  ASSERT_TRUE(waitFor([&] { return shownTitle() == "Garden plan"; }));
}

TEST_F(ReaderWindowTest, ASourceInTheCitationsTabOpensThePageAndThePageLeadsBackToTheChat) {
  Conversation chat = Conversation::started(false, false);
  chat.messages = {{Role::user, "Plants?", {}, {}},
                   {Role::assistant, "Water them on Mondays.", std::vector<std::string>{work.string() + "#office/plants"}, {}}};
  model->chats().setConversations({chat});
  model->setSelectedID(chat.id);
  SidePanelView* panel = nullptr;
  ASSERT_TRUE(waitFor([&] { return (panel = window->findChild<SidePanelView*>()) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return panel->lastSources().size() == 1; }));
  // Copied out of the panel, because the loop uses it again after the window has moved to the
  // reader and back.
  const QString source = panel->lastSources().front().source;

  // The page leads back to the chat it was opened from, by Alt+Left or its button.
  for (const bool byKey : {true, false}) {
    // Each round opens the page anew from the chat, so the key and the button both start from the
    // same state.
    panel->openSource(source);
    ASSERT_TRUE(waitFor([&] { return shownTitle() == "Plants"; }));
    EXPECT_EQ(library().selectedPage(), (PageRef{work, PageID::fromPath("office/plants")}));
    QQuickItem* back = item("backToChat");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(waitFor([&] { return back->isVisible(); }));
    EXPECT_EQ(back->property("text").toString(), QString::fromUtf8("\u2039 Back to the chat"));
    if (byKey) key(Qt::Key_Left, Qt::AltModifier);
    else QTest::mouseClick(window, Qt::LeftButton, {}, centre(back));
    ASSERT_TRUE(waitFor([&] { return model->sidebarMode() == SidebarMode::chats; })) << byKey;
    // Going back has to land in the very chat the page was opened from, and the count below shows
    // that no new one was started on the way.
    EXPECT_EQ(model->selectedID(), chat.id) << byKey;
    EXPECT_EQ(model->chats().conversations().size(), 1u) << byKey;
  }

  // A page reached from the Library itself has no way back to offer.
  model->open(SidebarTab::library);
  library().setSelectedPage(PageRef{work, PageID::fromPath("office/plants")});
  ASSERT_TRUE(waitFor([&] { return shownTitle() == "Plants"; }));
  EXPECT_FALSE(item("backToChat")->isVisible());
}

TEST_F(ReaderWindowTest, TheReaderWorksFromTheKeyboard) {
  model->setSidebarMode(SidebarMode::wiki);
  ASSERT_TRUE(waitFor([&] { return item("libraryHome") != nullptr && item("libraryHome")->isVisible(); }));
  library().setSelectedPage(PageRef{garden, PageID::fromPath("garden/compost")});
  ASSERT_TRUE(waitFor([&] { return shownTitle() == "Compost"; }));
  // Tab goes through the reader's controls; "Show in File Manager" answers to Space.
  QQuickItem* reveal = item("showInFileManager");
  ASSERT_NE(reveal, nullptr);
  // The limit keeps a broken tab order from looping forever; the assertion after it then reports
  // the failure.
  for (int i = 0; i < 40 && !reveal->hasActiveFocus(); ++i) key(Qt::Key_Tab);
  ASSERT_TRUE(reveal->hasActiveFocus());
  key(Qt::Key_Space);
  ASSERT_TRUE(waitFor([&] { return !revealedFiles.empty(); }));
  // The first "Garden" is the section's folder, the second the page's own folder inside it.
  EXPECT_EQ(revealedFiles.front(), dir / "Garden" / "garden" / "compost.md");

  // "Delete Page…" only asks; Escape keeps the page, and the confirmation's button deletes it.
  QQuickItem* remove = item("deletePageButton");
  // Goes on from the focused reveal button, so the delete button has to come within ten more
  // steps.
  for (int i = 0; i < 10 && !remove->hasActiveFocus(); ++i) key(Qt::Key_Tab);
  ASSERT_TRUE(remove->hasActiveFocus());
  key(Qt::Key_Space);
  ASSERT_TRUE(waitFor([&] { return item("deletePageConfirm") != nullptr && item("deletePageConfirm")->isVisible(); }));
  key(Qt::Key_Escape);
  ASSERT_TRUE(waitFor([&] { return !item("deletePageConfirm")->isVisible(); }));
  EXPECT_TRUE(library().kbs().at(garden)->exists(PageID::fromPath("garden/compost")));
  // No Tab is pressed in between: this works only if Escape has put the focus back on the delete
  // button.
  key(Qt::Key_Space);
  ASSERT_TRUE(waitFor([&] { return item("deletePageConfirm")->isVisible(); }));
  QTest::mouseClick(window, Qt::LeftButton, {}, centre(item("deletePageConfirm")));
  // The selection clears once the delete is done, so the store and the notice are checked after
  // it.
  ASSERT_TRUE(waitFor([&] { return !library().selectedPage(); }));
  EXPECT_FALSE(library().kbs().at(garden)->exists(PageID::fromPath("garden/compost")));
  EXPECT_EQ(model->notices().info(), std::string(ReaderTexts::deletedNotice));
  ASSERT_TRUE(waitFor([&] { return item("libraryHome")->isVisible(); }));
}

// A comparison of long lines stays readable at every window size: each row is as tall as its wrapped
// text, and the rows follow one another without overlapping.
TEST_F(ReaderWindowTest, ComparedLinesThatWrapTakeTheirOwnHeight) {
  // Long lines first, in the middle and last, on both sides of the comparison.
  page(garden, "projects/beds", "Beds",
       "The beds along the north fence get the compost first, then the herbs by the door, then the rest.\n"
       "Short.\n"
       "Whatever is left of the leaf mould from last autumn is spread thin, so the seedlings are not smothered.");
  // Replaces the page, so the text above becomes the stored version. Between the two there are
  // three long lines: two in the stored text and one in the current one.
  page(garden, "projects/beds", "Beds",
       "Changed: the beds along the south wall come first this year, because the north fence is being mended.\n"
       "Short.\n"
       "Third.");
  model->setSidebarMode(SidebarMode::wiki);
  library().setSelectedPage(PageRef{garden, PageID::fromPath("projects/beds")});
  ASSERT_TRUE(waitFor([&] { return shownTitle() == "Beds"; }));
  ReaderView* reader = window->findChild<ReaderView*>();
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(waitFor([&] { return reader->versions().size() == 1; }));
  reader->compare(0);
  ASSERT_TRUE(waitFor([&] { return !reader->diffRows().isEmpty(); }));

  // One size after another in the same window, going smaller and then larger, so the rows have to
  // follow a resize in both directions.
  for (const QSize size : {QSize(1100, 720), QSize(900, 580), QSize(1440, 900)}) {
    window->resize(size);
    const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    QList<QQuickItem*> rows;
    // Rows count only when there is one for each line of the comparison and they have a width;
    // before that their heights mean nothing. The list is emptied on every try, so no pointers
    // from an earlier try stay in it.
    ASSERT_TRUE(waitFor([&] {
      rows.clear();
      for (QQuickItem* found : itemsWith(window->contentItem(), "visible", true))
        if (found->objectName() == QLatin1String("diffRow")) rows.append(found);
      return rows.size() == reader->diffRows().size() && rows.front()->width() > 0;
    })) << at.toStdString() << ": " << rows.size() << " rows";
    // Items are not found in the order they are drawn in, and the overlap check below compares
    // neighbours.
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    // "Short." fits on one line at each size, so its row gives the height of a single line. The
    // text is searched, not compared, because a row's text can begin with a mark.
    QQuickItem* shortRow = nullptr;
    for (QQuickItem* row : rows)
      if (row->property("modelData").value<DiffRowValue>().text.contains(QStringLiteral("Short.")))
        shortRow = row;
    ASSERT_NE(shortRow, nullptr) << at.toStdString();
    // Lets the layout come to rest after the resize before heights are read.
    settle();
    int wrapped = 0;
    for (QQuickItem* row : rows) {
      const QString line = row->property("modelData").value<DiffRowValue>().text;
      QQuickItem* text = row->childItems().isEmpty() ? nullptr : row->childItems().front();
      ASSERT_NE(text, nullptr);
      const double textHeight = text->property("contentHeight").toDouble();
      // Nearly twice the single height counts as wrapped: with a line of 20 the limit is 36, so
      // two lines at 40 pass and one does not. A fixed height would depend on the font.
      if (textHeight >= 1.8 * shortRow->childItems().front()->property("contentHeight").toDouble()) ++wrapped;
      // The half pixel allows for rounding. The text's own offset counts too, since it may start
      // below the top of its row.
      EXPECT_GE(row->height() + 0.5, text->y() + textHeight) << at.toStdString() << ": " << line.toStdString();
    }
    // All three long lines must wrap; otherwise the height check would have nothing to prove at
    // this size.
    EXPECT_GE(wrapped, 3) << at.toStdString();
    for (qsizetype i = 1; i < rows.size(); ++i)
      EXPECT_GE(rows[i]->y() + 0.5, rows[i - 1]->y() + rows[i - 1]->height()) << at.toStdString() << " row " << i;
  }
}

// A stored version's date reads whole at every window size, beside its buttons where the card has room
// and above them where it has not, never under them or past the card.
TEST_F(ReaderWindowTest, AVersionsDateReadsWholeBesideOrAboveItsButtons) {
  // The second text for this page, which gives it the one stored version whose card is examined.
  page(garden, "projects/garden-plan", "Garden plan", "Beds go south.");
  model->setSidebarMode(SidebarMode::wiki);
  library().setSelectedPage(PageRef{garden, PageID::fromPath("projects/garden-plan")});
  ASSERT_TRUE(waitFor([&] { return shownTitle() == "Garden plan"; }));
  // Date, buttons and card can have different parents, so their rectangles are compared in the
  // coordinates of the window.
  const auto scene = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
  for (const QSize size : {QSize(900, 580), QSize(1100, 720), QSize(1440, 900)}) {
    resizeTo(size.width(), size.height());
    const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
    QQuickItem* date = nullptr;
    // The date is looked up again for each size, since changing the layout may replace the item.
    ASSERT_TRUE(waitFor([&] { return (date = visibleWith("versionDate", "visible", true)) != nullptr && date->width() > 0; }))
        << at;
    settle();
    // Three ways to lose part of the date are ruled out: cut off with dots, wider than its item,
    // or taller than it.
    EXPECT_FALSE(date->property("truncated").toBool()) << at;
    EXPECT_LE(date->property("contentWidth").toDouble(), date->width() + 0.5) << at;
    EXPECT_GE(date->height() + 0.5, date->property("contentHeight").toDouble()) << at;
    // Climbs from the date to the card that holds it; reaching the top without finding one gives
    // null and fails below.
    QQuickItem* card = date;
    while (card != nullptr && card->objectName() != QLatin1String("versionCard")) card = card->parentItem();
    ASSERT_NE(card, nullptr);
    // The card is widened by half a pixel on each side, so rounding alone does not put an item
    // outside it.
    const QRectF inCard = scene(card).adjusted(-0.5, -0.5, 0.5, 0.5);
    EXPECT_TRUE(inCard.contains(scene(date))) << at;
    for (const char* name : {"compare", "restore"}) {
      QQuickItem* button = visibleWith(name, "visible", true);
      ASSERT_NE(button, nullptr) << at << " " << name;
      EXPECT_TRUE(inCard.contains(scene(button))) << at << " " << name;
      // Not touching is all that is asked, which allows both layouts: buttons beside the date, or
      // below it.
      EXPECT_FALSE(scene(button).intersects(scene(date))) << at << " " << name;
    }
  }
}

TEST_F(ReaderWindowTest, WithoutASectionTheReaderSaysHowToAddOne) {
  // Takes away the sections that SetUp added, stores and list alike, so the reader has neither to
  // show.
  library().setKbs({});
  library().setWorkspaces({});
  model->setSidebarMode(SidebarMode::wiki);
  ASSERT_TRUE(waitFor([&] { return item("noLibrary") != nullptr && item("noLibrary")->isVisible(); }));
}

}  // namespace

}  // namespace reader_window_tests
