#pragma once

#include "Base/Sheets.hpp"

namespace orvik {

// The privacy module's sheets. Each shows a request held elsewhere (the lock asked for, the message held
// for review), so whoever holds it adds the sheet with it.
struct PrivacySheets {
  static constexpr SheetId lockChat{"lockChat"};
  static constexpr SheetId removeLock{"removeLock"};
  static constexpr SheetId revealHidden{"revealHidden"};
  static constexpr SheetId review{"privacyReview"};
  static constexpr Sheets::Source lockChatSource{"Privacy/LockChatSheet.qml"};
  static constexpr Sheets::Source removeLockSource{"Privacy/RemoveLockSheet.qml"};
  static constexpr Sheets::Source revealHiddenSource{"Privacy/RevealHiddenSheet.qml"};
  static constexpr Sheets::Source reviewSource{"Privacy/PrivacyReviewSheet.qml"};
};

}  // namespace orvik
