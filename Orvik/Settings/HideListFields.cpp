#include "Settings/HideListFields.hpp"

#include <QVariantList>

#include "AppModel/AppModel.hpp"
#include "AppModel/QmlValue.hpp"
#include "Platform/Text.hpp"
#include "Settings/HideListEditor.hpp"

namespace orvik {

using namespace sundrelane;

using qmlvalue::text;

HideListFields::HideListFields(QObject* parent) : PaneState(parent) {}

void HideListFields::modelReplaced(AppModel* old) {
  if (old != nullptr) disconnect(old, nullptr, this, nullptr);
  if (model_) {
    connect(model_, &AppModel::hideListChanged, this, &HideListFields::modelListChanged);
    connect(model_, &AppModel::sendHistoryChanged, this, &HideListFields::historyChanged);
    connect(model_, &AppModel::ledgerChanged, this, &HideListFields::historyChanged);
  }
  emit historyChanged();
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
  if (!loaded_ || !model_) return;
  HideList list;
  list.terms = HideListEditor::lines(terms_.toStdString());
  list.neverHide = HideListEditor::lines(never_.toStdString());
  list.findNames = findNames_;
  model_->saveHideList(std::move(list));
}

void HideListFields::copyFromModel() {
  const HideList& list = model_->hideList();
  const QString terms = text(HideListEditor::joined(list.terms));
  const QString never = text(HideListEditor::joined(list.neverHide));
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
  if (!model_) return;
  copyFromModel();
  if (!loaded_) {
    loaded_ = true;
    emit loadedChanged();
  }
  model_->refreshSendHistory();
}

void HideListFields::modelListChanged() {
  if (!loaded_ || !model_) return;
  const HideList& list = model_->hideList();
  // The fields' own saves come back equal; only a change made elsewhere is copied in.
  if (list.terms == HideListEditor::lines(terms_.toStdString()) &&
      list.neverHide == HideListEditor::lines(never_.toStdString()) && list.findNames == findNames_)
    return;
  copyFromModel();
}

QStringList HideListFields::historyLines() const {
  QStringList out;
  if (!model_) return out;
  const auto& history = model_->sendHistory();
  for (std::size_t i = 0; i < history.size() && i < HideListEditor::historyLines; ++i)
    out.append(text(HideListEditor::historyLine(history[i], HideListEditor::abbreviatedDateTime(history[i].time))));
  return out;
}

bool HideListFields::canClearHistory() const { return model_ && model_->ledger() && !model_->sendHistory().empty(); }

QVariantMap HideListFields::preview(const QString& sample) const {
  const std::string typed = sample.toStdString();
  if (!model_ || Text::trimWhitespaceAndNewlines(typed).empty()) return {{"shown", false}};
  const ReviewOutcome::Preview hiding = model_->previewHiding(typed);
  QVariantList swaps;
  for (const auto& swap : hiding.swaps) swaps.append(text(swap.tag + "  ←  " + swap.original));
  return {{"shown", true}, {"sent", text(hiding.sent)}, {"swaps", swaps}};
}

void HideListFields::clearHistory() {
  if (model_) model_->clearSendHistory();
}

}  // namespace orvik
