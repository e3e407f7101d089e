#pragma once

#include <QCoroTask>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Base/ModelSource.hpp"
#include "Base/Preferences.hpp"
#include "Browser/BrowserSettings.hpp"
#include "Friends/FriendsBox.hpp"
#include "Models/SystemProfile.hpp"
#include "Mail/Mailbox.hpp"
#include "Navigation/FeedSort.hpp"
#include "Navigation/Places.hpp"
#include "Notes/Note.hpp"
#include "Platform/VPNStatus.hpp"
#include "Settings/SettingsLibrary.hpp"
#include "Settings/VoiceSettings.hpp"

namespace orvik {

// What the settings window reaches outside its own feature: the preferences and models it edits, the
// facts of this computer, the VPN state the network watch last read, the refusals of the two global
// shortcuts, the order of the sidebar places, the Library and the add-section sheet, the feed reader's
// order and feeds, the notes' storage and folder, the practice mailbox's people and model, the practice
// friends, the voice that reads aloud, and the browser's settings. The App
// implements it and relays their changes to SettingsState's signals. Main thread only.
class SettingsHost {
 public:
  virtual ~SettingsHost() = default;

  virtual Preferences& preferences() const = 0;
  virtual ModelSource& models() const = 0;
  virtual const sundrelane::SystemProfile& systemProfile() const = 0;
  virtual sundrelane::VPNStatus vpnStatus() const = 0;
  virtual std::optional<std::string> globalShortcutRefusal() const = 0;
  virtual std::optional<std::string> voiceShortcutRefusal() const = 0;
  // Moves the sidebar place `moving` (a raw value) onto the place of `target`; a text that names no place
  // changes nothing.
  virtual void moveTab(const std::string& moving, sundrelane::SidebarTab target) = 0;
  virtual SettingsLibrary& library() const = 0;
  // Shows the main window's add-section sheet.
  virtual void openAddSection() = 0;
  // Starts the guided tour over the main window from its first stop.
  virtual void startTour() = 0;

  // The feed reader's article order, which stores itself, and the number of followed feeds.
  virtual sundrelane::FeedSort feedSort() const = 0;
  virtual void setFeedSort(sundrelane::FeedSort sort) = 0;
  virtual std::size_t feedCount() const = 0;

  // The number of notes, whatever their storage; where new notes are kept, which stores itself; the folder
  // of plain-file notes, none until one is chosen.
  virtual std::size_t noteCount() const = 0;
  virtual sundrelane::NoteStorage defaultNoteStorage() const = 0;
  virtual void setDefaultNoteStorage(sundrelane::NoteStorage storage) = 0;
  virtual std::optional<std::filesystem::path> notesFolder() const = 0;
  // Asks for the notes folder; false when the user cancels or the folder is refused (the notes say why).
  virtual QCoro::Task<bool> chooseNotesFolder() = 0;
  // Why the folder of the last choice was refused, if it was.
  virtual std::optional<std::string> notesFolderRefusal() const = 0;

  // The local model that plays the practice mailbox's people, "" for the Library's; storing itself.
  virtual std::string mailModel() const = 0;
  virtual void setMailModel(const std::string& name) = 0;
  // The practice mailbox's people in order; each change below saves the mailbox.
  virtual const std::vector<sundrelane::Persona>& people() const = 0;
  virtual void addPerson() = 0;
  virtual void renamePerson(const sundrelane::Uuid& id, const std::string& name) = 0;
  virtual void describePerson(const sundrelane::Uuid& id, const std::string& about) = 0;
  // Replaces every mail and person with the starting ones.
  virtual void startMailOver() = 0;

  // The practice friends, their chats and the user's handle; each change below saves them.
  virtual const sundrelane::FriendsBox& friendsBox() const = 0;
  // Sets the user's handle as typed; false, changing nothing, for a handle with nothing in it.
  virtual bool setMyHandle(const std::string& handle) = 0;
  virtual void addFriend() = 0;
  virtual void renameFriend(const sundrelane::Uuid& id, const std::string& name) = 0;
  virtual void describeFriend(const sundrelane::Uuid& id, const std::string& about) = 0;
  // Replaces every friend and chat, and the handle, with the starting ones.
  virtual void startFriendsOver() = 0;

  // The installed voices of the user's language, best first, asked afresh on every call.
  virtual std::vector<sundrelane::VoiceSettings::Voice> voices() const = 0;
  // The voice chosen for speech (none: the best) and the speaking rate, each storing itself.
  virtual std::optional<std::string> spokenVoiceID() const = 0;
  virtual void setSpokenVoiceID(std::optional<std::string> id) = 0;
  virtual double spokenRate() const = 0;
  virtual void setSpokenRate(double rate) = 0;
  // The user's names for voices, by voice; naming one stores the names.
  virtual const sundrelane::VoiceSettings::Labels& voiceLabels() const = 0;
  virtual void setVoiceLabel(const std::string& name, const std::string& id) = 0;
  // Reads `phrase` aloud as speech is read, cutting off whatever is being read.
  virtual void speak(const std::string& phrase) = 0;

  // The browser's settings; a change is stored and handed to the browser's page when there is one.
  virtual sundrelane::web::BrowserSettings browserSettings() const = 0;
  virtual void setBrowserSettings(const sundrelane::web::BrowserSettings& settings) = 0;
  // Clears the browser's cookies, cache and site data; done when the browser has finished, true when all
  // of it went.
  virtual QCoro::Task<bool> clearBrowsingData() = 0;
};

}  // namespace orvik
