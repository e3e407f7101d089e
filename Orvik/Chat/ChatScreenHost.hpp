#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <string>

#include "Base/ChatLocks.hpp"
#include "Base/Chats.hpp"
#include "Base/ModelSource.hpp"
#include "Base/Preferences.hpp"
#include "Base/SendPipeline.hpp"
#include "Base/Sheets.hpp"
#include "Navigation/LockSheetKind.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Conversation.hpp"

namespace orvik {

// What the chat page's views (its header, strips, actions menu, empty state, message list and composer)
// reach of the rest of the app: the settings and sheets, the chats and their locks, the chat's models and
// send pipeline, the open chat and the window's focus mode, the Library, the to-do and calendar
// extraction, the files and documents, reading aloud and the voice. The App gives one from the running app;
// a test gives its own. Main thread only.
class ChatScreenHost {
 public:
  ChatScreenHost() = default;
  ChatScreenHost(const ChatScreenHost&) = delete;
  ChatScreenHost& operator=(const ChatScreenHost&) = delete;
  virtual ~ChatScreenHost() = default;

  virtual Preferences& preferences() const = 0;
  virtual Sheets& sheets() const = 0;
  virtual Chats& chats() const = 0;
  virtual ChatLocks& locks() const = 0;
  virtual ModelSource& models() const = 0;
  virtual SendPipeline& sending() const = 0;

  // -- The open chat and the window --

  // The open chat (nullptr: none; valid until the chat list next changes).
  virtual std::optional<sundrelane::Uuid> selectedID() const = 0;
  virtual const sundrelane::Conversation* selectedChat() const = 0;
  virtual bool focusMode() const = 0;
  // Shows a lock sheet.
  virtual void showLockSheet(sundrelane::LockSheetKind sheet) = 0;
  // The tips and notices the user hid for good (their keys).
  virtual const std::set<std::string>& dismissedTips() const = 0;
  virtual void setDismissedTips(std::set<std::string> tips) = 0;
  // Shows the command palette.
  virtual void showPalette() = 0;

  // -- The Library --

  // Whether any section's folder is open.
  virtual bool hasOpenSection() const = 0;
  // The save command: whether it can run, its hint, and running it.
  virtual bool canSave() const = 0;
  virtual QString saveHint() const = 0;
  virtual void save() = 0;
  // The label of a source text, opening the page it names, and opening a page by its name.
  virtual std::string sourceLabel(const std::string& source) const = 0;
  virtual void openSource(const std::string& source) = 0;
  virtual void openPage(const std::string& name) = 0;

  // -- To-dos, the calendar, files and the agent --

  // Whether to-dos or dates are being read from a chat now; reading them from the open chat.
  virtual bool todoBusy() const = 0;
  virtual void extractTodos() = 0;
  virtual void extractEvents() = 0;
  // Opens the side panel's to-do tab with the focus in its field.
  virtual void addTodo() = 0;
  virtual void openImport() = 0;
  virtual void openCreateFile() = 0;
  virtual void exportConversation() = 0;
  virtual void exportAnswer(const std::string& text) = 0;
  virtual void copyConversationAsMarkdown() = 0;
  virtual void openAgent() = 0;

  // -- Reading aloud and the voice --

  // The text being read aloud, or none; reading `text` or stopping it.
  virtual const std::optional<std::string>& speakingText() const = 0;
  virtual void toggleSpeak(const std::string& text) = 0;
  virtual bool voiceChatActive() const = 0;
  // Starting a voice conversation in the open chat, shown in the main window, and ending it.
  virtual void startVoiceChat() = 0;
  virtual void stopVoiceChat() = 0;
  virtual const std::string& voiceStatus() const = 0;
  virtual bool wakeMuted() const = 0;
  virtual void setWakeMuted(bool muted) = 0;
  virtual bool machineAsleep() const = 0;
  virtual bool wakeListening() const = 0;
  // Whether dictation listens now, for any feature.
  virtual bool isDictating() const = 0;
  // Whether this computer has a recogniser to dictate with; dictating into a field that holds `draft`, or
  // stopping the dictation that listens. `update` gets the field's whole new text.
  virtual bool canDictate() const = 0;
  virtual void toggleDictation(const std::string& draft, std::function<void(const std::string&)> update) = 0;
};

}  // namespace orvik
