/*
 * Lays a KBReview out as one flat list for QML: for each group a section row, a row per change
 * and, if anything was rejected, one row for all of that. The state of a change lives in cards_,
 * which change rows reach by index, while wordings already worked out stay in the row's cache.
 * setEdit() picks a wording, shownOf() finds it for data(), and withEdits() and ticked() hand the
 * outcome back. Row numbers and card pointers hold only until the next load() or clear().
 */
#include "ReviewRows.hpp"

#include <QVariantMap>

#include <algorithm>

#include "AppModel/QmlValue.hpp"
#include "Library/ChangeCardRules.hpp"
#include "Library/ReviewTexts.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// How many replacement wordings a card keeps worked out, so that going back and forth costs nothing.
constexpr std::size_t kShownKept = 4;

// The excerpt as runs of neighbouring lines of one kind, each line with its prefix: a few text items per
// card, however many lines changed.
QVariantList excerptRuns(const std::vector<DiffLine>& diff) {
  // Line a (same), lines b and c (removed) and line d (added) give three runs, the middle one
  // holding two lines joined by a line break. No lines give an empty list.
  QVariantList runs;
  std::string text;
  std::optional<DiffLine::Kind> kind;
  // Before the first line there is no kind yet, so the first call adds nothing. The call after the
  // loop is needed for the last run.
  const auto flush = [&] {
    if (kind) runs.append(QVariantMap{{"kind", qmlvalue::text(std::string(ChangeCardRules::kindName(*kind)))}, {"text", qmlvalue::text(text)}});
    text.clear();
  };
  for (const auto& line : ChangeCardRules::diffExcerpt(diff)) {
    if (kind != line.kind) {
      flush();
      kind = line.kind;
    } else {
      text += '\n';
    }
    text += ChangeCardRules::prefix(line.kind);
    text += line.text;
  }
  flush();
  return runs;
}

QStringList texts(const std::vector<std::string>& values) {
  QStringList out;
  for (const auto& value : values) out.append(qmlvalue::text(value));
  return out;
}

}  // namespace

ReviewRows::ReviewRows(QObject* parent) : QAbstractListModel(parent) {}

void ReviewRows::load(const KBReview& review) {
  beginResetModel();
  rows_.clear();
  cards_.clear();
  instruction_ = review.isInstruction;
  for (const WikiProposal& group : review.groups) {
    // A card index of -1 marks a row without a card. With two changes and some rejects in the
    // first group, rows 0 to 3 are section, card 0, card 1 and discarded, and the next group's
    // first change is row 5 with card 2.
    rows_.push_back({Section, qmlvalue::text(ReviewTexts::savingTo(group.workspaceName)), {}, -1, {}, {}});
    for (const PageChange& change : group.proposal.changes) {
      Card card;
      card.key = ChangeKey{group.workspaceID, change.pageID};
      card.change = change;
      card.ticked = ChangeCardRules::startsTicked(change);
      cards_.push_back(std::move(card));
      rows_.push_back({Change, {}, {}, static_cast<int>(cards_.size() - 1), excerptRuns(change.diff), {}});
    }
    if (!group.proposal.rejected.empty())
      rows_.push_back({Discarded, qmlvalue::text(ReviewTexts::discardedTitle(group.proposal.rejected.size())),
                       texts(group.proposal.rejected), -1, {}, {}});
  }
  endResetModel();
}

void ReviewRows::clear() {
  if (rows_.empty()) return;
  beginResetModel();
  rows_.clear();
  cards_.clear();
  endResetModel();
}

int ReviewRows::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// Null means either that no edit is set or that the change could not take the edit's text, which
// then never entered the cache. In both cases data() falls back to the proposal.
const ReviewRows::Shown* ReviewRows::shownOf(const Row& row, const Card& card) const {
  if (!card.edit) return nullptr;
  for (const Shown& shown : row.shownCache)
    if (shown.text == *card.edit) return &shown;
  return nullptr;
}

QVariant ReviewRows::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  if (role == KindRole) return static_cast<int>(row.kind);
  if (role == TextRole) return row.text;
  if (role == LinesRole) return row.lines;
  // Section and discarded rows end here, so the roles below can count on a card.
  if (row.card < 0) return {};
  const Card& card = cards_[static_cast<std::size_t>(row.card)];
  const Shown* shown = shownOf(row, card);
  switch (role) {
    case IsNewRole: return card.change.isNew();
    case TitleRole: return qmlvalue::text(card.change.after.title);
    case PathRole: return qmlvalue::text(card.change.pageID.path());
    case ReasonRole: return qmlvalue::text(card.change.reason);
    case SourceRole: return card.change.source ? qmlvalue::text(ReviewTexts::fromYourChat(*card.change.source)) : QString();
    case WarningsRole: return texts(card.change.warnings);
    case TickedRole: return card.ticked;
    case EditedRole: return shown != nullptr;
    case ExcerptRole: return shown ? shown->excerpt : row.proposalExcerpt;
    case RevisingRole: return card.revising;
    case NoteRole: return card.note ? qmlvalue::text(*card.note) : QString();
    case OfferedRole: return card.offered.has_value();
    case EditingRole: return card.editing;
    case ReplacesRole: return ChangeCardRules::replacesExistingText(shown ? shown->change : card.change, instruction_);
    default: return {};
  }
}

QHash<int, QByteArray> ReviewRows::roleNames() const {
  return {{KindRole, "kind"},         {TextRole, "text"},         {LinesRole, "lines"},
          {IsNewRole, "isNew"},       {TitleRole, "title"},       {PathRole, "path"},
          {ReasonRole, "reason"},     {SourceRole, "source"},     {WarningsRole, "warnings"},
          {TickedRole, "ticked"},     {EditedRole, "edited"},     {ExcerptRole, "excerpt"},
          {RevisingRole, "revising"}, {NoteRole, "note"},         {OfferedRole, "offered"},
          {EditingRole, "editing"}, {ReplacesRole, "replaces"}};
}

ReviewRows::Card* ReviewRows::card(int row) {
  if (row < 0 || row >= rowCount() || rows_[static_cast<std::size_t>(row)].card < 0) return nullptr;
  return &cards_[static_cast<std::size_t>(rows_[static_cast<std::size_t>(row)].card)];
}

void ReviewRows::cardChanged(int row, const QList<int>& roles) {
  emit dataChanged(index(row), index(row), roles);
}

const PageChange* ReviewRows::shown(int row) const {
  if (row < 0 || row >= rowCount() || rows_[static_cast<std::size_t>(row)].card < 0) return nullptr;
  const Row& r = rows_[static_cast<std::size_t>(row)];
  const Shown* s = shownOf(r, cards_[static_cast<std::size_t>(r.card)]);
  return s ? &s->change : nullptr;
}

// Passing no text returns the card to its proposal but keeps the cache, so setting a former
// wording again needs no new diff while it is still kept.
void ReviewRows::setEdit(int row, std::optional<std::string> text) {
  Card* c = card(row);
  if (!c) return;
  Row& r = rows_[static_cast<std::size_t>(row)];
  const auto known = [&] {
    return std::any_of(r.shownCache.begin(), r.shownCache.end(), [&](const Shown& s) { return s.text == *text; });
  };
  if (text && !known()) {
    // Worked out once for this text; a wording the change cannot take is kept but never shown.
    if (auto edited = c->change.editing(*text)) {
      // Drops the wording added first, not the one used least recently: with A, B, C and D kept,
      // adding E leaves B to E, and A is worked out again if it comes back.
      if (r.shownCache.size() >= kShownKept) r.shownCache.erase(r.shownCache.begin());
      // Made before `edited` is moved into the cache, since its diff may be gone afterwards.
      QVariantList excerpt = excerptRuns(edited->diff);
      r.shownCache.push_back({*text, std::move(*edited), std::move(excerpt)});
    }
  }
  c->edit = std::move(text);
  // Counts every call on a card, even with the same text, so a value remembered earlier shows
  // whether the edit was set since.
  ++c->editSerial;
  cardChanged(row, {EditedRole, ExcerptRole, ReplacesRole});
}

std::size_t ReviewRows::tickedCount() const noexcept {
  return static_cast<std::size_t>(std::count_if(cards_.begin(), cards_.end(), [](const Card& c) { return c.ticked; }));
}

// Matches by workspace and page, not by position, so `review` may be ordered differently from the
// rows. A change without a card, or whose edit is absent or could not be applied, stays as it came
// in. Ticks play no part: unticked changes remain in the result, and ticked() tells which were
// chosen.
KBReview ReviewRows::withEdits(const KBReview& review) const {
  KBReview out = review;
  for (WikiProposal& group : out.groups)
    for (PageChange& change : group.proposal.changes)
      for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (row.card < 0) continue;
        const Card& card = cards_[static_cast<std::size_t>(row.card)];
        if (card.key != ChangeKey{group.workspaceID, change.pageID}) continue;
        if (const Shown* shown = shownOf(row, card)) change = shown->change;
        break;
      }
  return out;
}

std::unordered_set<ChangeKey> ReviewRows::ticked() const {
  std::unordered_set<ChangeKey> out;
  for (const Card& card : cards_)
    if (card.ticked) out.insert(card.key);
  return out;
}

}  // namespace orvik
