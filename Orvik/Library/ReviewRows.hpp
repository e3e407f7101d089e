#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "Base/KBReview.hpp"
#include "Base/PageRef.hpp"

namespace orvik {

// The rows of the review of proposed page changes, in reading order: per section its label, its change
// cards and, when the model's suggestions were thrown out, their folded lines. Holds the review's view
// state (ticks, the replacement wordings, each card's revision and editor state); its diff excerpts are
// worked out once per pair of texts and kept. Main thread only.
class ReviewRows : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by KBReviewView")

 public:
  // What a row shows; the review picks its delegate by it.
  enum Kind { Section, Change, Discarded };
  Q_ENUM(Kind)

  enum Role {
    KindRole = Qt::UserRole + 1,
    TextRole,        // section: "Saving to your “…” section"; discarded: the folded group's title
    LinesRole,       // discarded: the lines
    IsNewRole,       // change: no page before
    TitleRole,       // change: the page title after the change
    PathRole,        // change: the page path
    ReasonRole,
    SourceRole,      // change: "From your chat: “…”", or empty
    WarningsRole,
    TickedRole,
    EditedRole,      // the shown change carries a replacement wording
    ExcerptRole,     // [{kind: "added"|"removed"|"same", text}] runs of lines of one kind, prefixed
    RevisingRole,
    NoteRole,        // the line under the revision row, or empty
    OfferedRole,     // a revision arrived after the user changed the wording: it waits to be taken
    EditingRole,     // the wording editor is open
    ReplacesRole,    // the shown change replaces text of the page in a review that promises only additions
  };

  // One card's state.
  struct Card {
    ChangeKey key;
    sundrelane::PageChange change;   // as proposed
    bool ticked = false;
    std::optional<std::string> edit;  // the replacement wording, as handed over
    std::uint64_t editSerial = 0;     // counts every change of `edit`
    bool revising = false;
    bool editing = false;
    std::optional<std::string> note;
    std::optional<std::string> offered;
  };

  explicit ReviewRows(QObject* parent = nullptr);

  // Shows `review` with fresh state: the changes that need no attention ticked, no wording replaced.
  void load(const KBReview& review);
  void clear();

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The card of row `row`, or nullptr for another row.
  Card* card(int row);
  // Tells the views that card `row` changed in `roles`.
  void cardChanged(int row, const QList<int>& roles);
  // The replacement wording of `row` when the change takes it (PageChange::editing), else nullptr.
  const sundrelane::PageChange* shown(int row) const;
  // Sets or removes the replacement wording of `row`.
  void setEdit(int row, std::optional<std::string> text);

  std::size_t tickedCount() const noexcept;
  // The review with every valid replacement wording applied, and the ticked keys.
  KBReview withEdits(const KBReview& review) const;
  std::unordered_set<ChangeKey> ticked() const;

 private:
  struct Shown {
    std::string text;
    sundrelane::PageChange change;
    QVariantList excerpt;
  };
  struct Row {
    Kind kind = Section;
    QString text;
    QStringList lines;
    int card = -1;  // index into cards_ for a change row
    QVariantList proposalExcerpt;
    std::vector<Shown> shownCache;  // replacement wordings seen, newest last
  };
  const Shown* shownOf(const Row& row, const Card& card) const;

  std::vector<Row> rows_;
  std::vector<Card> cards_;
  bool instruction_ = false;  // the review's changes may replace text, as its header says
};

}  // namespace orvik
