#include "AppModel/ModelView.hpp"

namespace orvik {

void ModelView::setModel(QObject* model) {
  if (!link_.follow(model)) return;
  follow();
  emit modelChanged();
}

}  // namespace orvik
