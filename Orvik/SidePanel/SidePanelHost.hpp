#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>

#include "Base/Chats.hpp"
#include "Base/ModelSource.hpp"
#include "Base/Preferences.hpp"
#include "Base/SendPipeline.hpp"
#include "Navigation/Places.hpp"
#include "Platform/Uuid.hpp"
#include "Records/Conversation.hpp"

namespace orvik {

// What the side panel reaches of the rest of the app: the settings, the chats with their related lists,
// the chat's models and send pipeline, the panel's tab, the open chat, the Library's sections and the
// Library save. The App gives one from the running app; a test gives its own. Main thread only.
class SidePanelHost {
 public:
  SidePanelHost() = default;
  SidePanelHost(const SidePanelHost&) = delete;
  SidePanelHost& operator=(const SidePanelHost&) = delete;
  virtual ~SidePanelHost() = default;

  virtual Preferences& preferences() const = 0;
  virtual Chats& chats() const = 0;
  virtual ModelSource& models() const = 0;
  virtual SendPipeline& sending() const = 0;

  // The tab shown, showing another, and moving the tab named `moving` (its raw value) onto `target`.
  virtual sundrelane::ContextTab contextTab() const = 0;
  virtual void setContextTab(sundrelane::ContextTab tab) = 0;
  virtual void moveContextTab(const std::string& moving, sundrelane::ContextTab target) = 0;

  // The open chat (nullptr: none; valid until the chat list next changes), and showing another on the
  // chats page.
  virtual std::optional<sundrelane::Uuid> selectedID() const = 0;
  virtual const sundrelane::Conversation* selectedChat() const = 0;
  virtual void showChat(const sundrelane::Uuid& id) = 0;

  // How many Library sections are listed, and whether any section's folder is open.
  virtual std::size_t sectionCount() const = 0;
  virtual bool hasOpenSection() const = 0;
  // Opens the Library page a source text names in the page reader.
  virtual void openSource(const std::string& source) = 0;

  // The save card: its hint, whether the save can run, and starting it.
  virtual QString saveHint() const = 0;
  virtual bool canSave() const = 0;
  virtual void save() = 0;
};

}  // namespace orvik
