#include <gtest/gtest.h>

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <string>
#include <vector>

#include "Guard/SendLedger.hpp"
#include "MainWindowFixture.hpp"
#include "Platform/Crypto.hpp"

namespace privacy_review_sheet_tests {

using namespace sundrelane;
using namespace orvik;
using namespace orvik::test;

class PrivacyReviewSheetTest : public MainWindowTest {
 protected:
  std::shared_ptr<SendLedger> ledger;
  int settingsOpened = 0;

  void SetUp() override {
    MainWindowTest::SetUp();
    ledger = std::make_shared<SendLedger>(dir / "ledger", SecretBox(SecretBox::generateKey()));
    app->guard().setLedger(ledger);
    model->installSettingsOpener([this] { ++settingsOpened; });
    HideList patternsOnly;
    patternsOnly.findNames = false;
    app->guard().setHideList(patternsOnly);
  }

  // Holds `text` with `findings` for review, bound for OpenRouter, in a fresh chat that is open.
  void hold(const std::string& text, std::vector<PIIFinding> findings) {
    Conversation chat = Conversation::started(false, false);
    model->chats().setConversations({chat});
    model->setSelectedID(chat.id);
    models().setProviderKind(ProviderKind::openrouter);
    model->sending().setPendingReview(
        PendingSend{Uuid::random(), text, std::move(findings), std::nullopt, chat.id, ProviderKind::openrouter, {}, {}, {}});
    ASSERT_TRUE(waitFor([&] { return sheetOpen(); }));
  }
  bool sheetOpen() const {
    QObject* sheet = find("privacyReviewSheet");
    return sheet && sheet->property("opened").toBool();
  }
  void click(const char* name) { QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(name)); }
  // The send ledger's entries once `count` are written.
  std::vector<LedgerEntry::Action> actions(std::size_t count) {
    std::vector<LedgerEntry::Action> list;
    waitFor([&] { return app->guard().sendHistory().size() >= count; });
    for (const LedgerEntry& entry : app->guard().sendHistory()) list.push_back(entry.action);
    return list;
  }
  QStringList texts(const char* name) const {
    QStringList list;
    for (QQuickItem* found : itemsWith(window->contentItem(), "objectName", QString::fromUtf8(name)))
      list.append(found->property("text").toString());
    return list;
  }
};

const std::string kEmail = "ana@example.org";

PIIFinding found(PIIKind kind, std::string text) { return PIIFinding{kind, std::move(text), {}}; }

// Every way out of the sheet answers the review once and closes it; only "Edit what is hidden" gives the
// text back and opens the settings; a second held message is reviewed in its turn.
TEST_F(PrivacyReviewSheetTest, EveryWayOutAnswersTheReviewOnce) {
  struct Case {
    const char* what;
    std::function<void()> answer;
    LedgerEntry::Action recorded;
    // Whether the message comes back into the composer; nothing: not asked (a send without an API key,
    // as here, gives the text back itself).
    std::optional<bool> textBack;
  };
  const std::vector<Case> cases = {
      {"Cancel", [this] { click("reviewCancel"); }, LedgerEntry::Action::cancelled, false},
      {"Escape", [this] { key(Qt::Key_Escape); }, LedgerEntry::Action::cancelled, false},
      {"Edit what is hidden", [this] { click("reviewEditHidden"); }, LedgerEntry::Action::cancelled, true},
      {"Send with these hidden", [this] { click("reviewSendHidden"); }, LedgerEntry::Action::sentHidden, std::nullopt},
      {"Return", [this] { key(Qt::Key_Return); }, LedgerEntry::Action::sentHidden, std::nullopt},
      {"Send as written, confirmed",
       [this] {
         click("reviewSendAsWritten");
         ASSERT_NE(openedSheet("sendAsWrittenConfirmation"), nullptr);
         click("confirmSendAsWritten");
       },
       LedgerEntry::Action::sentAsWritten, std::nullopt},
  };
  std::size_t answered = 0;
  for (const Case& c : cases) {
    QObject* composer = find("composerField");
    ASSERT_NE(composer, nullptr);
    composer->setProperty("text", QString());
    const int opened = settingsOpened;
    hold("Write to " + kEmail + " please", {found(PIIKind::email, kEmail)});
    c.answer();
    ++answered;
    const auto recorded = actions(answered);
    ASSERT_EQ(recorded.size(), answered) << c.what;
    EXPECT_EQ(recorded.front(), c.recorded) << c.what;
    EXPECT_EQ(model->sending().pendingReview(), std::nullopt) << c.what;
    EXPECT_TRUE(waitFor([&] { return !sheetOpen(); })) << c.what;
    // The message comes back into the composer only through "Edit what is hidden".
    settle();
    if (c.textBack) {
      EXPECT_EQ(composer->property("text").toString(),
                *c.textBack ? QString::fromStdString("Write to " + kEmail + " please") : QString())
          << c.what;
    }
    EXPECT_EQ(settingsOpened, opened + (c.textBack.value_or(false) ? 1 : 0)) << c.what;
  }
}

// "Go back" or Escape in the second confirmation closes only the confirmation.
TEST_F(PrivacyReviewSheetTest, GoingBackFromTheConfirmationKeepsTheReview) {
  hold("Write to " + kEmail + " please", {found(PIIKind::email, kEmail), found(PIIKind::email, kEmail)});
  QObject* confirmation = find("sendAsWrittenConfirmation");
  for (const bool byKey : {false, true}) {
    click("reviewSendAsWritten");
    ASSERT_TRUE(waitFor([&] { return confirmation->property("opened").toBool(); }));
    EXPECT_EQ(confirmation->property("title").toString(),
              "Send to OpenRouter, then the AI company whose model you chose as written?");
    if (byKey) key(Qt::Key_Escape);
    else click("confirmGoBack");
    ASSERT_TRUE(waitFor([&] { return !confirmation->property("opened").toBool(); }));
    EXPECT_TRUE(sheetOpen());
    EXPECT_TRUE(model->sending().pendingReview().has_value());
  }
  EXPECT_TRUE(app->guard().sendHistory().empty());
}

// The findings are listed by kind, a secret by its ends only; "Never flag this" is offered only for the
// kinds the never-hide list can take back, and taking the last one back leaves the sheet open with the
// line that nothing is left.
TEST_F(PrivacyReviewSheetTest, ListsFindingsAndTakesBackTheOnesTheListCanSuppress) {
  const std::string secret = "sk-live-abcdefghijklmnop";
  hold("Ana at Lyon, " + kEmail + ", key " + secret,
       {found(PIIKind::personName, "Ana"), found(PIIKind::placeName, "Lyon"), found(PIIKind::email, kEmail),
        found(PIIKind::secret, secret)});
  settle();
  EXPECT_EQ(texts("groupHeader"), (QStringList{"1 × API key or password", "1 × Email address", "1 × Person's name",
                                               "1 × Place name"}));
  EXPECT_EQ(texts("finding"), (QStringList{"sk-l••••••••op", QString::fromStdString(kEmail), "Ana", "Lyon"}));
  EXPECT_EQ(itemsWith(window->contentItem(), "objectName", "neverFlag").size(), 2u);

  // The name first, then the place: each click takes the first finding offered back.
  for (int round = 0; round < 2; ++round) {
    const auto offered = itemsWith(window->contentItem(), "objectName", "neverFlag");
    ASSERT_FALSE(offered.empty());
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(offered.front()));
    settle();
  }
  EXPECT_TRUE(sheetOpen());
  EXPECT_EQ(texts("finding"), (QStringList{"sk-l••••••••op", QString::fromStdString(kEmail)}));
  EXPECT_EQ(app->guard().hideList().neverHide, (std::vector<std::string>{"Ana", "Lyon"}));
}

// The preview is the message as it would leave, its tags marked by format ranges over plain text.
TEST_F(PrivacyReviewSheetTest, PreviewsTheMaskedMessageWithItsTagsMarked) {
  hold("Write to " + kEmail + " please", {found(PIIKind::email, kEmail)});
  QObject* preview = find("reviewPreview");
  ASSERT_TRUE(waitFor([&] { return preview->property("text").toString() == "Write to [EMAIL_1] please"; }));
  settle();
  auto* document = qvariant_cast<QQuickTextDocument*>(preview->property("textDocument"));
  ASSERT_NE(document, nullptr);
  const QList<QTextLayout::FormatRange> marks = document->textDocument()->firstBlock().layout()->formats();
  ASSERT_EQ(marks.size(), 1);
  EXPECT_EQ(marks[0].start, 9);
  EXPECT_EQ(marks[0].length, 9);
  EXPECT_TRUE(marks[0].format.font().bold());
}

}  // namespace privacy_review_sheet_tests
