#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <optional>
#include <string>
#include <vector>

#include "Base/Sheets.hpp"

namespace orvik {
namespace {

constexpr SheetId help{"help"};
constexpr SheetId shortcuts{"shortcuts"};
constexpr SheetId deletion{"deletion"};
constexpr SheetId job{"job"};

// The keys and sources of the sheets made so far, in order.
std::vector<std::string> builtRows(const SheetList& list) {
  std::vector<std::string> out;
  for (int row = 0; row < list.rowCount(); ++row) {
    const QModelIndex at = list.index(row);
    out.push_back((at.data(SheetList::KeyRole).toString() + " " + at.data(SheetList::SourceRole).toString() + " " +
                   (at.data(SheetList::TakesViewRole).toBool() ? "view" : "-"))
                      .toStdString());
  }
  return out;
}

TEST(SheetsTest, APlainSheetIsUpBetweenOpenAndCloseAndIsMadeTheFirstTimeOnly) {
  Sheets sheets{nullptr};
  QAbstractItemModelTester tester(sheets.built(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy upChanged(&sheets, &Sheets::upChanged);
  sheets.add(help, {"Help/HelpSheet.qml", true});
  sheets.add(shortcuts, {"Help/ShortcutsSheet.qml"});
  EXPECT_TRUE(sheets.up().isEmpty());
  EXPECT_EQ(sheets.built()->rowCount(), 0);  // nothing is made at start
  EXPECT_EQ(upChanged.count(), 0);

  sheets.open(shortcuts);
  sheets.open(help);
  EXPECT_EQ(sheets.up(), QStringList({"help", "shortcuts"}));
  EXPECT_EQ(upChanged.count(), 2);
  sheets.open(help);  // already up: nothing changes
  EXPECT_EQ(upChanged.count(), 2);

  sheets.closeSheet(QStringLiteral("help"));
  sheets.close(shortcuts);
  EXPECT_TRUE(sheets.up().isEmpty());
  sheets.open(help);
  EXPECT_TRUE(sheets.isUp(help));
  // Made in the order first shown, each once, with what it takes.
  EXPECT_EQ(builtRows(*sheets.built()),
            (std::vector<std::string>{"shortcuts qrc:/qt/qml/Orvik/Help/ShortcutsSheet.qml -",
                                      "help qrc:/qt/qml/Orvik/Help/HelpSheet.qml view"}));
}

TEST(SheetsTest, AHeldSheetFollowsItsRequestAndClosingWritesBackOnlyWhileItStands) {
  Sheets sheets{nullptr};
  std::optional<std::string> request;
  int cancelled = 0;
  sheets.add(deletion, {}, {[&] { return request.has_value(); }, [&] {
                              ++cancelled;
                              request.reset();
                            }});
  sheets.open(deletion);  // a held sheet comes up by its request alone
  EXPECT_FALSE(sheets.isUp(deletion));

  request = "chat";
  EXPECT_FALSE(sheets.isUp(deletion));  // until its feature says the request changed
  sheets.refresh();
  EXPECT_TRUE(sheets.isUp(deletion));
  EXPECT_EQ(sheets.built()->rowCount(), 0);  // the host draws it: nothing to make

  sheets.closeSheet(QStringLiteral("deletion"));
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(sheets.isUp(deletion));
  // A sheet that closes because its request was answered writes nothing more.
  sheets.closeSheet(QStringLiteral("deletion"));
  EXPECT_EQ(cancelled, 1);
}

TEST(SheetsTest, UnknownAndForgottenSheetsChangeNothingTheyShouldNot) {
  Sheets sheets{nullptr};
  bool running = true;
  sheets.add(job, {"Library/KBJobSheet.qml", true}, {[&] { return running; }, [&] { running = false; }});
  EXPECT_TRUE(sheets.isUp(job));
  EXPECT_EQ(sheets.built()->rowCount(), 1);  // up when added: made at once

  sheets.closeSheet(QStringLiteral("nothing"));  // no such sheet
  EXPECT_TRUE(sheets.isUp(job));

  // A sheet no feature added opens and closes as a plain one.
  sheets.open(SheetId{"emailDraft"});
  EXPECT_TRUE(sheets.isUp(SheetId{"emailDraft"}));

  // Once its feature is gone, a held sheet is never asked about again.
  sheets.clear();
  EXPECT_TRUE(sheets.up().isEmpty());
  sheets.closeSheet(QStringLiteral("job"));
  EXPECT_TRUE(running);
  EXPECT_EQ(sheets.built()->rowCount(), 1);  // what was made stays
}

}  // namespace
}  // namespace orvik
