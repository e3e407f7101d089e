#pragma once

#include <QCoroTask>
#include <QPointer>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Base/DictationSession.hpp"
#include "Base/Notices.hpp"
#include "Base/Services.hpp"
#include "Base/Timers.hpp"
#include "Platform/SettingsStore.hpp"

namespace orvik {

// What every feature state is made from: the settings file, the clock of delayed work, the dialogs it may
// ask through, the speech recogniser, the notices its sentences go to, and the one way a failed settings
// write is reported. The App makes it
// from the running application's services; a test makes its own. Main thread only.
struct AppContext {
  std::shared_ptr<sundrelane::SettingsStore> settings;
  std::shared_ptr<Timers> timers;
  // Reports a settings write that failed; none: the failure is dropped.
  std::function<void(const std::exception&)> settingsFailed;
  // Shows the folder chooser and gives the folder picked, lexically normal, or none when the user cancelled
  // or no chooser is installed.
  std::function<QCoro::Task<std::optional<std::filesystem::path>>(FolderPanelRequest)> askForFolder;
  // The user's documents folder, where choosers start.
  std::function<std::filesystem::path()> documentsFolder;
  // The recogniser of every dictation feature; none while this system offers none.
  std::shared_ptr<DictationSession> dictation;
  // Where the state's errors and notices go; none (or gone): they are dropped.
  QPointer<Notices> notices;

  // Puts `sentence` on the notices' line of `where` (the error line unless told).
  void report(std::string sentence, NoticeContext where = {}) const {
    if (notices) notices->report(std::move(sentence), std::move(where));
  }
  // Takes `sentence` off `line` while it still shows there.
  void withdraw(NoticeContext::Line line, const std::string& sentence) const {
    if (notices) notices->withdraw(line, sentence);
  }
  // Clears `line`.
  void clearNotice(NoticeContext::Line line) const {
    if (notices) notices->clear(line);
  }
  // Clears the error and information lines, as another chat opening does.
  void clearChatNotices() const {
    if (notices) notices->clearChatLines();
  }

  // Runs `write` on the settings file, reporting a failure through settingsFailed.
  template <class Write>
  void writeSetting(Write&& write) const {
    try {
      std::forward<Write>(write)(*settings);
    } catch (const std::exception& error) {
      if (settingsFailed) settingsFailed(error);
    }
  }
};

}  // namespace orvik
