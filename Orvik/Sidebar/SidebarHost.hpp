#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Base/ChatLocks.hpp"
#include "Base/Chats.hpp"
#include "Base/KBReview.hpp"
#include "Base/PageRef.hpp"
#include "Base/Preferences.hpp"
#include "Library/PageSummary.hpp"
#include "Library/Workspace.hpp"
#include "Navigation/Places.hpp"
#include "Platform/Uuid.hpp"
#include "Platform/VPNStatus.hpp"

namespace orvik {

// What the sidebar reaches of the rest of the app: the settings, the places and the open one, the chats and
// their locks, the Library's sections and pages, the Library job and the VPN. The App gives one from the
// running app; a test gives its own. Main thread only.
class SidebarHost {
 public:
  SidebarHost() = default;
  SidebarHost(const SidebarHost&) = delete;
  SidebarHost& operator=(const SidebarHost&) = delete;
  virtual ~SidebarHost() = default;

  virtual Preferences& preferences() const = 0;

  // -- The places --

  // The places shown, in the user's order; the place open now; opening one (its action).
  virtual std::vector<sundrelane::SidebarTab> visibleTabs() const = 0;
  virtual sundrelane::SidebarMode sidebarMode() const = 0;
  virtual void open(sundrelane::SidebarTab tab) = 0;
  // Moves the place named `moving` (its raw value) onto the place of `target`, and stores the order.
  virtual void moveTab(const std::string& moving, sundrelane::SidebarTab target) = 0;
  // Opens the add-section sheet.
  virtual void addSection() = 0;
  // Opens the settings window on the pane last shown.
  virtual void openSettings() = 0;

  // -- The chats --

  virtual Chats& chats() const = 0;
  virtual ChatLocks& locks() const = 0;
  // The open chat, and showing another on the chats page.
  virtual std::optional<sundrelane::Uuid> selectedID() const = 0;
  virtual void showChat(const sundrelane::Uuid& id) = 0;

  // -- The Library --

  virtual const std::vector<sundrelane::Workspace>& workspaces() const = 0;
  // Whether any section's folder is open.
  virtual bool hasOpenSection() const = 0;
  // Whether section `id` is listed but its folder is not open.
  virtual bool isUnavailable(const sundrelane::Uuid& id) const = 0;
  virtual const std::map<sundrelane::Uuid, std::vector<sundrelane::PageSummary>>& allWikiPages() const = 0;
  // The files of each section that cannot be pages.
  virtual const std::map<sundrelane::Uuid, std::vector<std::string>>& hiddenFiles() const = 0;
  virtual const std::optional<PageRef>& selectedPage() const = 0;
  virtual void selectPage(PageRef page) = 0;
  // The Library job, its progress line, whether its review sheet is up, putting it up, and ending the job.
  virtual const KBJobState& kbJob() const = 0;
  virtual std::string kbProgress() const = 0;
  virtual bool kbSheetVisible() const = 0;
  virtual void showKBSheet() = 0;
  virtual void cancelKBJob() = 0;

  virtual sundrelane::VPNStatus vpnStatus() const = 0;
};

}  // namespace orvik
