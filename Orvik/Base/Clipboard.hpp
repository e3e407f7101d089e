#pragma once

// The desktop's clipboard, written from the main thread.

#include <QString>

class QMimeData;

namespace orvik {

// Replaces what the clipboard holds with `text` alone, as plain text. Clearing first drops the other
// formats a previous owner offered, so no application pastes an older rich copy in its place.
void putOnClipboard(const QString& text);
// The same for `data`, which the clipboard takes over.
void putOnClipboard(QMimeData* data);

}  // namespace orvik
