#pragma once

#include <QAccessible>

class QQuickItem;

namespace orvik {

// Lets assistive technology see every Qt Quick item through the app's own accessible interface, which is
// Qt's with these added: an item that is not enabled is told as disabled (and not focusable); an item's
// keyboard shortcut is told as its accelerator (the item's string property `accessibleShortcut` when it has
// a non-empty one, otherwise the `shortcut` of its `action`); a combo box or spin box is worth the text it
// shows; a modal popup (a sheet or dialog) is a modal dialog named by its `title`, or by the first heading
// inside it; and while one is open, the window's content behind it is told as not shown. Call on the main
// thread after the application object is made and before the first window, and again once the window has
// loaded (Qt Quick Controls installs a factory of its own as it loads, which would otherwise be asked first
// about sheets).
void installAccessibleItems();

// Puts the item of a modal popup (a sheet or dialog) in the accessibility tree, as the parent of what it
// shows. Call once it is open; calling again does nothing more.
void exposeSheet(QQuickItem& popupItem);

// Tells assistive technology nothing more, and gives the handler that was told before. Call before the
// window is taken down: Qt 6.4's bridge to the accessibility bus, asked about each item that hides as the
// window goes, reads items already gone and crashes the app as it quits while a screen reader runs.
QAccessible::UpdateHandler stopTellingReaders();

}  // namespace orvik
