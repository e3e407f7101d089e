#pragma once

namespace orvik {

// Lets assistive technology see every Qt Quick item through the app's own accessible interface, which is
// Qt's with two things added: an item that is not enabled is told as disabled (and not focusable), and an
// item's keyboard shortcut is told as its accelerator. The shortcut is the item's string property
// `accessibleShortcut` when it has a non-empty one, otherwise the `shortcut` of its `action`. Call on the
// main thread after the application object is made and before the first window; later calls do nothing.
void installAccessibleItems();

}  // namespace orvik
