#include "Base/StateView.hpp"

namespace orvik {

void StateView::setModel(QObject* model) {
  QObject* next = model && model->metaObject()->inherits(&stateType_) ? model : nullptr;
  if (next == model_) return;
  drop();
  model_ = next;
  follow();
  emit modelChanged();
}

void StateView::drop() {
  for (const auto& connection : connections_) disconnect(connection);
  connections_.clear();
}

}  // namespace orvik
