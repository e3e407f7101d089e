#include "PrivacyReviewView.hpp"

#include <QPointer>

#include <string>
#include <utility>

#include "Base/BackgroundJob.hpp"
#include "AppModel/QmlValue.hpp"
#include "Guard/LedgerEntry.hpp"
#include "Guard/PrivacyReview.hpp"
#include "Sending/ReviewOutcome.hpp"
#include "Sending/SendRules.hpp"

namespace orvik {

using namespace sundrelane;

namespace {

// The masked preview of `text` from `model`, handed to the view that asked, unless it asked again since.
QCoro::Task<> makePreview(QPointer<PrivacyReviewView> view, std::uint64_t request, QCoro::Task<JobResult<ReviewOutcome::Preview>> masking,
                          std::function<void(PrivacyReviewView&, std::uint64_t, QString)> done) {
  const auto result = co_await masking;
  if (!view) co_return;
  done(*view, request, result ? qmlvalue::text(result.value().sent) : qmlvalue::text(result.error().sentence()));
}

}  // namespace

PrivacyReviewView::PrivacyReviewView(QObject* parent) : QObject(parent) {}

void PrivacyReviewView::setModel(QObject* model) {
  if (!model_.follow(model)) return;
  if (model_) model_.keep(connect(&sending(), &SendPipeline::pendingReviewChanged, this, &PrivacyReviewView::refresh));
  // A changed hide list changes what would be hidden.
  model_.on(&ReviewState::hideListChanged, this, [this] {
    previewText_.clear();
    refresh();
  });
  emit modelChanged();
  refresh();
}

bool PrivacyReviewView::shown() const { return model_ && sending().pendingReview().has_value(); }

QStringList PrivacyReviewView::recipients() const {
  QStringList names;
  if (!shown()) return names;
  const ProviderKind kind = sending().pendingReview()->providerKind;
  for (const std::string& name : Recipients::names(rawValue(kind), displayName(kind))) names.append(qmlvalue::text(name));
  return names;
}

std::string PrivacyReviewView::namesLine() const {
  std::vector<std::string> names;
  for (const QString& name : recipients()) names.push_back(name.toStdString());
  return PrivacyReview::namesLine(names);
}

QList<FindingGroupValue> PrivacyReviewView::groups() const {
  QList<FindingGroupValue> list;
  if (!shown()) return list;
  for (const PrivacyReview::Group& group : PrivacyReview::grouped(sending().pendingReview()->findings)) {
    FindingGroupValue value{qmlvalue::text(PrivacyReview::header(group)), {}};
    for (const std::string& found : group.items)
      value.items.append({qmlvalue::text(PrivacyReview::shownForm(found, group.kind)), qmlvalue::text(found),
                          PrivacyReview::offersNeverFlag(group.kind), qmlvalue::text(PrivacyReview::neverFlagTip(found))});
    list.append(value);
  }
  return list;
}

QString PrivacyReviewView::confirmTitle() const { return qmlvalue::text(PrivacyReview::confirmTitle(namesLine())); }

QString PrivacyReviewView::confirmMessage() const {
  const std::size_t count = shown() ? sending().pendingReview()->findings.size() : 0;
  return qmlvalue::text(PrivacyReview::confirmMessage(count, namesLine()));
}

QString PrivacyReviewView::confirmButton() const { return qmlvalue::text(PrivacyReview::confirmButton(namesLine())); }

void PrivacyReviewView::refresh() {
  emit reviewChanged();
  const QString text = shown() ? qmlvalue::text(sending().pendingReview()->text) : QString();
  if (text == previewText_ && shown()) return;  // "Never flag this" changed the findings only
  previewText_ = text;
  preview_.clear();
  previewReady_ = false;
  const std::uint64_t request = ++requests_;
  emit previewChanged();
  if (!shown()) return;
  makePreview(this, request, sending().previewHiding(text.toStdString()),
              [](PrivacyReviewView& view, std::uint64_t request, QString preview) {
                if (request != view.requests_) return;
                view.preview_ = std::move(preview);
                view.previewReady_ = true;
                emit view.previewChanged();
              });
}

void PrivacyReviewView::answer(ReviewAction action) {
  // By value: resolving clears the held message.
  if (shown()) sending().resolveReview(*sending().pendingReview(), action);
}

void PrivacyReviewView::cancel() { answer(ReviewAction::cancel); }

void PrivacyReviewView::editHidden() {
  if (!shown()) return;
  const std::string text = sending().pendingReview()->text;
  answer(ReviewAction::cancel);
  sending().setDraftToRestore(text);
  model_->host().openSettings();
}

void PrivacyReviewView::sendHidden() { answer(ReviewAction::sendHidden); }

void PrivacyReviewView::sendAsWritten() { answer(ReviewAction::sendAsWritten); }

void PrivacyReviewView::neverFlag(const QString& text) {
  if (shown()) sending().neverHide(text);
}

}  // namespace orvik
