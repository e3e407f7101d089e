// The to-do panel's rows: open items, then the done header and the done items, under the person filter,
// changed with row signals that keep the rows a change does not touch.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "Calendar/TodoPanelView.hpp"
#include "ChatModelFixture.hpp"

namespace todo_rows_tests {

using namespace orvik;
using namespace orvik::test;
using namespace sundrelane;

namespace {

// Each row as its text, the done header as "Done".
std::vector<std::string> rowsOf(const TodoRows& rows) {
  std::vector<std::string> out;
  for (int i = 0; i < rows.rowCount(); ++i) {
    const QModelIndex at = rows.index(i);
    out.push_back(at.data(TodoRows::KindRole).value<TodoRowKind::Kind>() == TodoRowKind::Kind::DoneHeader
                      ? "Done"
                      : at.data(TodoRows::TextRole).toString().toStdString());
  }
  return out;
}

}  // namespace

TEST_F(ChatModelTest, TodoRowsFollowTheListAndTheFilterAndATickMovesOnlyItsRow) {
  TodoPanelView panel;
  panel.setModel(&calendar());
  QAbstractItemModelTester tester(panel.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  const TodoItem a = todo("A"), b = todo("B", "Rosa"), c = todo("C", std::nullopt, true);
  calendar().setTodos({a, b, c});
  EXPECT_EQ(rowsOf(*panel.rows()), (std::vector<std::string>{"A", "B", "Done", "C"}));
  EXPECT_FALSE(panel.empty());

  // Giving A to someone changes its row in place; ticking it moves it among the done items at its place.
  QSignalSpy removed(panel.rows(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy changed(panel.rows(), &QAbstractItemModel::dataChanged);
  calendar().assign(a.id, "Ned");
  EXPECT_EQ(removed.count(), 0);
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.first().at(0).value<QModelIndex>().row(), 0);
  EXPECT_EQ(panel.rows()->index(0).data(TodoRows::AssigneeRole).toString(), "Ned");
  calendar().assign(a.id, std::nullopt);
  calendar().toggleTodo(a.id);
  EXPECT_EQ(rowsOf(*panel.rows()), (std::vector<std::string>{"B", "Done", "A", "C"}));

  struct Case {
    int filterIndex;
    std::optional<std::string> filter;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {1, "", {"Done", "A", "C"}},
      {2, "Rosa", {"B"}},
      {0, std::nullopt, {"B", "Done", "A", "C"}},
  };
  for (const Case& c : cases) {
    panel.setFilterIndex(c.filterIndex);
    EXPECT_EQ(calendar().todoFilter(), c.filter) << c.filterIndex;
    EXPECT_EQ(rowsOf(*panel.rows()), c.rows) << c.filterIndex;
  }

  panel.add(QStringLiteral(" \n New one\t\n"));
  panel.add(QStringLiteral(" \n "));
  EXPECT_EQ(rowsOf(*panel.rows()), (std::vector<std::string>{"New one", "B", "Done", "A", "C"}));
  panel.clearDone();
  EXPECT_EQ(rowsOf(*panel.rows()), (std::vector<std::string>{"New one", "B"}));
  calendar().setTodos({});
  EXPECT_TRUE(panel.empty());
  EXPECT_EQ(panel.rows()->rowCount(), 0);
}

}  // namespace todo_rows_tests
