/*
 * Keeps an editable copy of the guard's hide list and a preview of what masking does to a sample.
 * The field setters save the whole list back, while a change in the guard comes in through
 * modelListChanged(), which copies without saving, so the two directions do not loop. The same
 * signal also reaches retry(), which redoes the preview through mask(). Nothing is saved until
 * load() has run.
 */
#include "Settings/HideListFields.hpp"

#include <QPointer>

#include "AppModel/QmlValue.hpp"
#include "Platform/Text.hpp"
#include "Settings/HideListEditor.hpp"

namespace orvik {

using namespace sundrelane;

using qmlvalue::text;

HideListFields::HideListFields(QObject* parent) : QObject(parent) {}

void HideListFields::setModel(GuardState* guard) {
  if (!guard_.follow(guard)) return;
  guard_.on(&GuardState::hideListChanged, this, &HideListFields::modelListChanged);
  guard_.on(&GuardState::hideListChanged, this, &HideListFields::retry);
  guard_.on(&GuardState::sendHistoryChanged, this, &HideListFields::historyChanged);
  guard_.on(&GuardState::ledgerChanged, this, &HideListFields::historyChanged);
  emit historyChanged();
  emit modelChanged();
}

void HideListFields::setTerms(const QString& text) {
  if (text == terms_) return;
  terms_ = text;
  emit termsChanged();
  save();
}

void HideListFields::setNever(const QString& text) {
  if (text == never_) return;
  never_ = text;
  emit neverChanged();
  save();
}

void HideListFields::setFindNames(bool on) {
  if (on == findNames_) return;
  findNames_ = on;
  emit findNamesChanged();
  save();
}

void HideListFields::save() {
  // Before load() the fields hold only their defaults, no words and findNames_ true, and saving
  // those would replace the guard's list.
  if (!loaded_ || !guard_) return;
  HideList list;
  list.terms = HideListEditor::lines(terms_.toStdString());
  list.neverHide = HideListEditor::lines(never_.toStdString());
  list.findNames = findNames_;
  guard_->saveHideList(std::move(list));
}

void HideListFields::copyFromModel() {
  const HideList& list = guard_->hideList();
  const QString terms = text(HideListEditor::joined(list.terms));
  const QString never = text(HideListEditor::joined(list.neverHide));
  // Sets the members directly, because the setters would save after each field while the others
  // still hold old values.
  if (terms != terms_) {
    terms_ = terms;
    emit termsChanged();
  }
  if (never != never_) {
    never_ = never;
    emit neverChanged();
  }
  if (list.findNames != findNames_) {
    findNames_ = list.findNames;
    emit findNamesChanged();
  }
}

void HideListFields::load() {
  if (!guard_) return;
  // Comes before loaded_ is set, so a text box that writes back on these signals at the first load
  // saves nothing.
  copyFromModel();
  if (!loaded_) {
    loaded_ = true;
    emit loadedChanged();
  }
  guard_->refreshSendHistory();
}

void HideListFields::modelListChanged() {
  if (!loaded_ || !guard_) return;
  const HideList& list = guard_->hideList();
  // The fields' own saves come back equal; only a change made elsewhere is copied in.
  if (list.terms == HideListEditor::lines(terms_.toStdString()) &&
      list.neverHide == HideListEditor::lines(never_.toStdString()) && list.findNames == findNames_)
    return;
  copyFromModel();
}

QStringList HideListFields::historyLines() const {
  QStringList out;
  if (!guard_) return out;
  const auto& history = guard_->sendHistory();
  for (std::size_t i = 0; i < history.size() && i < HideListEditor::historyLines; ++i)
    out.append(text(HideListEditor::historyLine(history[i], HideListEditor::abbreviatedDateTime(history[i].time))));
  return out;
}

bool HideListFields::canClearHistory() const { return guard_ && guard_->ledger() && !guard_->sendHistory().empty(); }

void HideListFields::setSample(const QString& text) {
  if (text == sample_) return;
  sample_ = text;
  emit sampleChanged();
  retry();
}

bool HideListFields::blankSample() const { return Text::trimWhitespaceAndNewlines(sample_.toStdString()).empty(); }

void HideListFields::retry() {
  if (!guard_) return;
  // Raised for a blank sample too, so a masking still running for the old text finds its answer
  // outdated. If "Ann" started at 1 and "Anna" was typed at 2, the first masking ends, compares 1
  // with 2, drops its answer and masks "Anna".
  ++generation_;
  // White space alone shows nothing, at once.
  if (blankSample()) {
    trial_ = {};
    emit trialChanged();
    return;
  }
  // A masking that runs sees the newer generation when it ends and starts again.
  if (!masking_) mask();
}

QCoro::Task<> HideListFields::mask() {
  QPointer<HideListFields> self(this);
  // Set before the wait, so that retry() calls made meanwhile only raise generation_.
  masking_ = true;
  const std::uint64_t generation = generation_;
  QCoro::Task<JobResult<ReviewOutcome::Preview>> masking = guard_->previewHiding(sample_.toStdString());
  const JobResult<ReviewOutcome::Preview> hiding = co_await masking;
  if (!self) co_return;
  masking_ = false;
  // The sample or the list changed meanwhile: this answer is for what is no longer there.
  if (generation != generation_) {
    // The guard may have gone or the sample been emptied during the wait; in either case no new
    // masking starts.
    if (guard_ && !blankSample()) mask();
    co_return;
  }
  if (!hiding) {
    // A failure is shown as well: the error's sentence takes the place of the sent text, with no
    // swaps.
    trial_ = {true, text(hiding.error().sentence()), {}};
  } else {
    QStringList swaps;
    for (const auto& swap : hiding.value().swaps) swaps.append(text(swap.tag + "  ←  " + swap.original));
    trial_ = {true, text(hiding.value().sent), swaps};
  }
  emit trialChanged();
}

void HideListFields::clearHistory() {
  if (guard_) guard_->clearSendHistory();
}

}  // namespace orvik
