/*
 * Holds the AppModel for a view and relays its watched signals as changed. A switch disconnects
 * the old model before connecting the new, then emits modelChanged and changed so that readers
 * refresh.
 */
#include "Chat/ModelView.hpp"

#include "AppModel/AppModel.hpp"

namespace orvik {

ModelView::ModelView(std::vector<Signal> watched, QObject* parent) : QObject(parent), watched_(std::move(watched)) {}

QObject* ModelView::model() const { return model_; }

AppModel* ModelView::appModel() const { return model_; }

void ModelView::setModel(QObject* object) {
  auto* model = qobject_cast<AppModel*>(object);
  if (model == model_) return;
  if (model_) disconnect(model_, nullptr, this, nullptr);
  model_ = model;
  if (model_)
    for (const Signal signal : watched_) connect(model_, signal, this, &ModelView::changed);
  emit modelChanged();
  emit changed();
}

}  // namespace orvik
