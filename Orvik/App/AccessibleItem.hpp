#pragma once

namespace orvik {

// Lets assistive technology see every Qt Quick item through the app's own accessible interface, which is
// Qt's with one thing added: an item that is not enabled is told as disabled (and not focusable). Call on the
// main thread after the application object is made and before the first window; later calls do nothing.
void installAccessibleItems();

}  // namespace orvik
