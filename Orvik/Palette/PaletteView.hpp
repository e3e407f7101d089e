#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

#include "Base/StateLink.hpp"
#include "Palette/PaletteSearch.hpp"
#include "PaletteRows.hpp"
#include "PaletteState.hpp"

namespace orvik {

// The command palette's view model: the query, the rows the palette's state gives for it (worked out once per
// change, for the list and the keys alike), the highlighted row, and what the keys and clicks do. Every
// opening starts with an empty query and the first row highlighted. Main thread only.
class PaletteView : public QObject {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(orvik::PaletteState* model READ model WRITE setModel NOTIFY modelChanged)
  // The search field's text; each change highlights the first row of the new list.
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  Q_PROPERTY(orvik::PaletteRows* rows READ rows CONSTANT)
  // The highlighted row, or -1 when there are no rows.
  Q_PROPERTY(int highlighted READ highlighted NOTIFY highlightChanged)
  // "Nothing matches “…”." when no row matches; empty otherwise.
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)
  // What is searched: the searchable chats and the Library's pages.
  Q_PROPERTY(QString footer READ footer NOTIFY footerChanged)

 public:
  explicit PaletteView(QObject* parent = nullptr);

  PaletteState* model() const { return model_.get(); }
  void setModel(PaletteState* model);

  QString query() const { return query_; }
  void setQuery(const QString& query);
  PaletteRows* rows() { return &rows_; }
  int highlighted() const;
  QString emptyText() const;
  QString footer() const;

  // Empties the query and highlights the first row: the palette as it opens.
  Q_INVOKABLE void start();
  // Moves the highlight by `delta` rows, stopping at the first and the last.
  Q_INVOKABLE void move(int delta);
  // Return: runs the highlighted row.
  Q_INVOKABLE void runHighlighted();
  // Ctrl+1 to Ctrl+9: runs row `number` - 1 when there is one.
  Q_INVOKABLE void runNumber(int number);
  // A click: runs row `row`.
  Q_INVOKABLE void runRow(int row);
  // Closes the palette.
  Q_INVOKABLE void close();
  // Closes the palette and opens the search index's sheet.
  Q_INVOKABLE void checkIndex();

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void queryChanged();
  Q_SIGNAL void rowsChanged();
  Q_SIGNAL void highlightChanged();
  Q_SIGNAL void footerChanged();

 private:
  // Asks the palette's state for the rows of the query, while the palette shows.
  void refresh();
  // Closes the palette, then runs the row with `id` when it is still listed; otherwise nothing.
  void run(const std::optional<std::string>& id);

  StateLink<PaletteState> model_;
  QString query_;
  PaletteRows rows_;
  std::vector<std::string> ids_;
  sundrelane::PaletteSelection selection_;
};

}  // namespace orvik
