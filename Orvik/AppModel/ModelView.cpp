#include "AppModel/ModelView.hpp"

#include "AppModel/AppModel.hpp"

namespace orvik {

ModelView::ModelView(std::vector<Signal> watched, QObject* parent) : QObject(parent), watched_(std::move(watched)) {}

QObject* ModelView::model() const { return model_.get(); }

AppModel* ModelView::appModel() const { return model_.get(); }

void ModelView::setModel(QObject* object) {
  if (!model_.follow(object)) return;
  for (const Signal signal : watched_) model_.on({signal}, this, &ModelView::changed);
  emit modelChanged();
  emit changed();
}

}  // namespace orvik
