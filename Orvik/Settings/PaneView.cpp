/*
 * Replaces the followed state, lets the subclass reconnect in follow(), then announces the change.
 */
#include "PaneView.hpp"

namespace orvik {

void PaneView::setModel(SettingsState* state) {
  if (!link_.follow(state)) return;
  follow();
  emit modelChanged();
}

}  // namespace orvik
