#include "Settings/HideListFields.hpp"

#include <QVariantList>

#include "AppModel/AppModel.hpp"
#include "AppModel/QmlValue.hpp"
#include "Platform/Text.hpp"
#include "Settings/HideListEditor.hpp"

namespace orvik {

using namespace sundrelane;

using qmlvalue::text;

HideListFields::HideListFields(QObject* parent) : ModelView(parent) {}

void HideListFields::follow() {
  link().on({&AppModel::hideListChanged}, this, &HideListFields::modelListChanged);
  group({&AppModel::sendHistoryChanged, &AppModel::ledgerChanged}, &HideListFields::historyChanged);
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
  if (!loaded_ || !appModel()) return;
  HideList list;
  list.terms = HideListEditor::lines(terms_.toStdString());
  list.neverHide = HideListEditor::lines(never_.toStdString());
  list.findNames = findNames_;
  appModel()->saveHideList(std::move(list));
}

void HideListFields::copyFromModel() {
  const HideList& list = appModel()->hideList();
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
  if (!appModel()) return;
  copyFromModel();
  if (!loaded_) {
    loaded_ = true;
    emit loadedChanged();
  }
  appModel()->refreshSendHistory();
}

void HideListFields::modelListChanged() {
  if (!loaded_ || !appModel()) return;
  const HideList& list = appModel()->hideList();
  // The fields' own saves come back equal; only a change made elsewhere is copied in.
  if (list.terms == HideListEditor::lines(terms_.toStdString()) &&
      list.neverHide == HideListEditor::lines(never_.toStdString()) && list.findNames == findNames_)
    return;
  copyFromModel();
}

QStringList HideListFields::historyLines() const {
  QStringList out;
  if (!appModel()) return out;
  const auto& history = appModel()->sendHistory();
  for (std::size_t i = 0; i < history.size() && i < HideListEditor::historyLines; ++i)
    out.append(text(HideListEditor::historyLine(history[i], HideListEditor::abbreviatedDateTime(history[i].time))));
  return out;
}

bool HideListFields::canClearHistory() const { return appModel() && appModel()->ledger() && !appModel()->sendHistory().empty(); }

QVariantMap HideListFields::preview(const QString& sample) const {
  const std::string typed = sample.toStdString();
  if (!appModel() || Text::trimWhitespaceAndNewlines(typed).empty()) return {{"shown", false}};
  const ReviewOutcome::Preview hiding = appModel()->previewHiding(typed);
  QVariantList swaps;
  for (const auto& swap : hiding.swaps) swaps.append(text(swap.tag + "  ←  " + swap.original));
  return {{"shown", true}, {"sent", text(hiding.sent)}, {"swaps", swaps}};
}

void HideListFields::clearHistory() {
  if (appModel()) appModel()->clearSendHistory();
}

}  // namespace orvik
