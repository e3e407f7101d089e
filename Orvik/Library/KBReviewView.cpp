/*
 * Turns the Library's current job into what the review sheet shows, and the sheet's clicks back
 * into edits of the cards or calls on the Library. Job changes reach jobAssigned, which loads or
 * clears the cards, and jobChanged, which has the text properties read again. Ticks, wordings and
 * notes live in rows_ until save hands them over together with the review. A revision runs as a
 * coroutine and may end after the sheet, the review or the card has changed, so it checks all
 * three before touching a card.
 */
#include "KBReviewView.hpp"

#include <QPointer>

#include "AppModel/QmlValue.hpp"
#include "Library/ChangeCardRules.hpp"
#include "Library/ReviewTexts.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// Looks a fixed text up by its key; an unknown key gives an empty string rather than an error.
std::string word(std::string_view key) {
  for (const Word& w : ReviewTexts::words())
    if (w.key == key) return std::string(w.text);
  return {};
}

// Gives nullptr both without a Library and while its job holds no review, so callers need one
// check for either case.
const KBReview* reviewOf(const LibraryState* library) { return library ? library->kbJob().reviewOrNull() : nullptr; }

}  // namespace

KBReviewView::KBReviewView(QObject* parent) : QObject(parent) {}

void KBReviewView::setModel(QObject* model) {
  if (!library_.follow(model)) return;
  // Only a change of the job itself may reload the cards; progress changes go to jobChanged alone.
  library_.on(&LibraryState::kbJobChanged, this, &KBReviewView::jobAssigned);
  for (auto change : {&LibraryState::kbJobChanged, &LibraryState::kbProgressChanged})
    library_.on(change, this, &KBReviewView::jobChanged);
  // The signals tell of later changes only, so the state the new model already has is taken in
  // here by hand.
  jobAssigned();
  emit jobChanged();
  emit modelChanged();
}

// Compares review ids, so a job signal for the review already shown keeps the user's ticks and
// wordings. When the review is gone its id is forgotten too, and a revision still running then
// finds no match and drops its result.
void KBReviewView::jobAssigned() {
  const KBReview* review = reviewOf(library_.get());
  if (!review) {
    shownReview_.reset();
    rows_.clear();
  } else if (shownReview_ != review->id) {
    // A review met for the first time starts with its own ticks and no wording of the user's.
    shownReview_ = review->id;
    rows_.load(*review);
  }
  emit ticksChanged();
}

QString KBReviewView::job() const {
  if (!library_ || library_->kbJob().isIdle()) return QStringLiteral("idle");
  return library_->kbJob().isWorking() ? QStringLiteral("working") : QStringLiteral("review");
}

QString KBReviewView::progress() const { return library_ ? qmlvalue::text(library_->kbProgress()) : QString(); }

QString KBReviewView::detail() const {
  const std::string detail = library_ ? library_->kbDetail() : std::string();
  return qmlvalue::text(detail.empty() ? word("nothingSavedUntilApproved") : detail);
}

QString KBReviewView::header() const {
  const KBReview* review = reviewOf(library_.get());
  return review ? qmlvalue::text(ReviewTexts::header(review->conversationTitle, review->groups.size(), review->isInstruction))
                : QString();
}

QString KBReviewView::cloudNote() const {
  const KBReview* review = reviewOf(library_.get());
  return review && !review->recipients.empty() ? qmlvalue::text(ReviewTexts::cloudNote(review->recipients)) : QString();
}

QString KBReviewView::saveLabel() const { return qmlvalue::text(ReviewTexts::saveButton(rows_.tickedCount())); }

QString KBReviewView::draftProblem(const QString& draft) const {
  const auto problem = ChangeCardRules::draftProblem(draft.toStdString());
  return problem ? qmlvalue::text(ChangeCardRules::problemSentence(*problem)) : QString();
}

void KBReviewView::setTicked(int row, bool ticked) {
  ReviewRows::Card* card = rows_.card(row);
  if (!card || card->ticked == ticked) return;
  card->ticked = ticked;
  rows_.cardChanged(row, {ReviewRows::TickedRole});
  emit ticksChanged();
}

// Opens the editor and returns the text to start from: the body the card shows, or the proposed
// body when rows_ gives no shown change. A row without a card gives an empty string.
QString KBReviewView::startEditing(int row) {
  ReviewRows::Card* card = rows_.card(row);
  if (!card) return {};
  card->editing = true;
  rows_.cardChanged(row, {ReviewRows::EditingRole});
  const PageChange* shown = rows_.shown(row);
  return qmlvalue::text(shown ? shown->after.body : card->change.after.body);
}

void KBReviewView::cancelEditing(int row) {
  ReviewRows::Card* card = rows_.card(row);
  if (!card || !card->editing) return;
  card->editing = false;
  rows_.cardChanged(row, {ReviewRows::EditingRole});
}

void KBReviewView::useWording(int row, const QString& draft) {
  ReviewRows::Card* card = rows_.card(row);
  std::string text = draft.toStdString();
  // draftProblem returns a value when there is something wrong, so a draft with a problem leaves
  // both the editor and the earlier wording as they are.
  if (!card || ChangeCardRules::draftProblem(text)) return;
  card->editing = false;
  rows_.setEdit(row, std::move(text));
  rows_.cardChanged(row, {ReviewRows::EditingRole});
}

void KBReviewView::backToOriginal(int row) {
  ReviewRows::Card* card = rows_.card(row);
  if (!card) return;
  card->editing = false;
  // An empty optional removes the user's wording, so the card goes back to the proposed text.
  rows_.setEdit(row, std::nullopt);
  rows_.cardChanged(row, {ReviewRows::EditingRole});
}

void KBReviewView::revise(int row, const QString& instruction) {
  ReviewRows::Card* card = rows_.card(row);
  std::string typed = instruction.toStdString();
  if (!card || card->revising || Text::trimWhitespace(typed).empty()) return;
  // Set before the coroutine starts; the check above then turns away a second request for this
  // card until runRevision clears it.
  card->revising = true;
  card->note.reset();
  rows_.cardChanged(row, {ReviewRows::RevisingRole, ReviewRows::NoteRole});
  runRevision(row, std::move(typed));
}

// Sends the wording shown to the Library and puts the answer on the card. The outcome is one of
// four: a failure note, a note that the text cannot be used, an offer kept aside, or the new
// wording itself.
QCoro::Task<> KBReviewView::runRevision(int row, std::string instruction) {
  QPointer<KBReviewView> self(this);
  const KBReview* review = reviewOf(library_.get());
  ReviewRows::Card* card = rows_.card(row);
  if (!review || !card) co_return;
  // The id, key and serial are copied because the review and card pointers may no longer be valid
  // after the wait.
  const Uuid reviewID = review->id;
  const ChangeKey key = card->key;
  const std::uint64_t serial = card->editSerial;
  const PageChange* shown = rows_.shown(row);
  // The revision starts from the wording shown: the user's own when there is one.
  QCoro::Task<PageRevisionResult> revising = library_->revisePage(
      card->change.after.title, shown ? shown->after.body : card->change.after.body, std::move(instruction),
      review->isPrivate);
  PageRevisionResult result = co_await revising;
  // A closed sheet or another review: the result reaches no view.
  if (!self || shownReview_ != reviewID) co_return;
  card = rows_.card(row);
  // The same row number may now hold another card, so the key must match as well.
  if (!card || card->key != key) co_return;
  card->revising = false;
  if (!result.body) {
    card->note = result.failure;
  } else if (ChangeCardRules::draftProblem(*result.body)) {
    card->note = word("revisedTooLong");
  } else if (card->editSerial != serial || card->editing) {
    // The user changed this page's wording while the model worked: theirs stays, the revision waits.
    card->offered = std::move(result.body);
    card->note = word("revisionOffered");
  } else {
    card->offered.reset();
    card->note = word("revised");
    rows_.setEdit(row, std::move(result.body));
    emit revised(row);
  }
  rows_.cardChanged(row, {ReviewRows::RevisingRole, ReviewRows::NoteRole, ReviewRows::OfferedRole});
}

void KBReviewView::useRevision(int row) {
  ReviewRows::Card* card = rows_.card(row);
  if (!card || !card->offered) return;
  // Taking the offer out of the card also empties it, so a second click finds nothing to use.
  std::optional<std::string> offered = std::exchange(card->offered, std::nullopt);
  card->note = word("revised");
  card->editing = false;
  rows_.setEdit(row, std::move(offered));
  rows_.cardChanged(row, {ReviewRows::NoteRole, ReviewRows::OfferedRole, ReviewRows::EditingRole});
  emit revised(row);
}

void KBReviewView::cancel() {
  if (library_) library_->cancelKBJob();
}

void KBReviewView::save() {
  const KBReview* review = reviewOf(library_.get());
  if (!review || rows_.tickedCount() == 0) return;
  // The review goes out with the user's wordings already put in, and the ticked keys say which of
  // its changes to write.
  library_->applyKBReview(rows_.withEdits(*review), rows_.ticked());
}

}  // namespace orvik
