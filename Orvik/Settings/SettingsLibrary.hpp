#pragma once

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

#include "AppModel/Confirmations.hpp"
#include "Library/Workspace.hpp"
#include "Models/ProviderKind.hpp"
#include "Platform/Uuid.hpp"

namespace orvik {

// What the settings window's Library pane reaches of the Library: its sections and their deletion, the
// page history, the page matcher, and the Library's provider and model. The App gives the running
// Library's and relays its changes to SettingsState's library signals. Main thread only.
class SettingsLibrary {
 public:
  virtual ~SettingsLibrary() = default;

  virtual const std::vector<sundrelane::Workspace>& workspaces() const = 0;
  virtual void renameWorkspace(const sundrelane::Uuid& id, const std::string& name) = 0;
  virtual void setWorkspaceDescription(const sundrelane::Uuid& id, const std::string& description) = 0;
  virtual void removeWorkspace(const sundrelane::Uuid& id) = 0;
  // The check of a section's folder before its move to the Trash: the refusal's sentence, or nothing once
  // the confirmation is asked (pendingWikiDeletion).
  virtual QCoro::Task<std::optional<std::string>> prepareWikiDeletion(sundrelane::Uuid id) = 0;
  virtual const std::optional<WikiDeletion>& pendingWikiDeletion() const = 0;
  virtual void setPendingWikiDeletion(std::optional<WikiDeletion> request) = 0;
  virtual QCoro::Task<> confirmWikiDeletion(WikiDeletion request) = 0;
  virtual void compactAllHistory() = 0;
  virtual std::string pageMatchingName() const = 0;
  virtual sundrelane::ProviderKind kbProviderKind() const = 0;
  virtual std::string currentKBModel() const = 0;
  virtual void setKBProvider(sundrelane::ProviderKind kind) = 0;
  virtual void setKBModel(const std::string& name) = 0;
};

}  // namespace orvik
