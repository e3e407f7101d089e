/*
 * Swaps the followed model and tells the subclass before the signal, so handlers of modelChanged
 * find the pane already switched over.
 */
#include "Settings/PaneState.hpp"

#include "AppModel/AppModel.hpp"

namespace orvik {

QObject* PaneState::model() const { return model_.data(); }

void PaneState::setModel(QObject* model) {
  auto* appModel = qobject_cast<AppModel*>(model);
  if (appModel == model_) return;
  // Taken before the assignment, since modelReplaced needs the former model.
  AppModel* old = model_.data();
  model_ = appModel;
  modelReplaced(old);
  emit modelChanged();
}

}  // namespace orvik
