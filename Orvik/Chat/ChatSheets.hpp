#pragma once

#include "Base/Sheets.hpp"

namespace orvik {

// The chat's sheets: the deletion confirmation and the e-mail draft (not built yet: its title and Close),
// which the window's host draws, and the attachment preview.
struct ChatSheets {
  static constexpr SheetId deletion{"chatDeletion"};
  static constexpr SheetId emailDraft{"emailDraft"};
  static constexpr SheetId attachmentPreview{"attachmentPreview"};
  static constexpr Sheets::Source attachmentPreviewSource{"Main/AttachmentPreviewSheet.qml", true};
};

}  // namespace orvik
