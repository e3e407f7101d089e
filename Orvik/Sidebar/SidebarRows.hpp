#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Base/StateLink.hpp"
#include "Library/PageTreeNode.hpp"
#include "Navigation/Places.hpp"
#include "Platform/Uuid.hpp"
#include "Sidebar/SidebarRow.hpp"
#include "Sidebar/SidebarState.hpp"

namespace orvik {

// The rows of one sidebar: the visible places in the user's order, with the chat list under "orvikAI" and
// the Library tree under "library" while those places are unfolded. It holds the sidebar's own state,
// which every sidebar on screen keeps apart and never stores: the unfolded places, the folded sections and
// folders, and the place row with the keyboard focus. Everything else it reads from the AppModel given as
// `model`, and it changes the model only through its properties and operations.
//
// The page tree of each section is built once per Library refresh (when allWikiPages changes), not per
// update of the rows, and only while the Library place is unfolded: a folded place keeps no tree, since a
// large Library's trees hold a copy of every page's summary. Main thread only.
class SidebarRows : public orvik::SidebarRowList {
  Q_OBJECT
  QML_ELEMENT

  Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
  // The raw value of the place row with the keyboard focus; "" when none has it.
  Q_PROPERTY(QString focusedTab READ focusedTab WRITE setFocusedTab NOTIFY focusedTabChanged)

 public:
  explicit SidebarRows(QObject* parent = nullptr);

  QObject* model() const;
  // Follows `model` (a SidebarState; anything else is taken as none) from now on.
  void setModel(QObject* model);
  QString focusedTab() const;
  // Takes the focus to the place `tab`; a text that names no place clears it.
  void setFocusedTab(const QString& tab);

  // Moves the keyboard focus from the place `tab` by `step` among the visible places, stopping at the
  // first and the last (no wrap-around). Nothing when `tab` is not visible. Opens nothing.
  Q_INVOKABLE void moveFocus(const QString& tab, int step);
  // Unfolds a folded place's section, folds an unfolded one.
  Q_INVOKABLE void toggleExpanded(const QString& tab);
  // Opens the place (SidebarHost::open) and unfolds its section when it has one; never folds.
  Q_INVOKABLE void openPlace(const QString& tab);
  // Hides the place from the sidebar (the preferences' hiddenTabs, stored at once).
  Q_INVOKABLE void hidePlace(const QString& tab);
  // The context menu command that hides the place `tab` ("Hide Notes"); "" for a text that names no place.
  Q_INVOKABLE QString hideCommand(const QString& tab) const;
  // The drag payload of the place: a TabDrag of kind "sidebar" in its JSON form.
  Q_INVOKABLE QString dragPayload(const QString& tab) const;
  // A drop of `payload` on the place `target`: a sidebar place's TabDrag moves that place onto the target
  // (SidebarHost::moveTab) and gives true; anything else is refused with false and changes nothing.
  Q_INVOKABLE bool dropOnPlace(const QString& payload, const QString& target);
  // Folds a shown section or folder by its key, shows a folded one.
  Q_INVOKABLE void toggleFold(const QString& key);
  // Unfolds the Library place and every section, folds every folder, gives the Library place the
  // keyboard focus and says `revealed` with its row. Run on every SidebarState::libraryRevealAsked.
  Q_INVOKABLE void revealLibrary();
  // Shows the chat `id` on the chats page.
  Q_INVOKABLE void openChat(const QString& id);
  // Asks to confirm deleting the chat `id`.
  Q_INVOKABLE void requestDelete(const QString& id);
  // Seals the revealed hidden chats again: they leave the list.
  Q_INVOKABLE void hideRevealedAgain();
  // Selects the page `pageID` of section `section`; the page shown does not change.
  Q_INVOKABLE void selectPage(const QString& section, const QString& pageID);
  // Asks the main window to start adding a Library section.
  Q_INVOKABLE void addSection();

  bool isExpanded(sundrelane::SidebarTab tab) const { return expanded_.contains(tab); }
  const std::set<std::string, std::less<>>& collapsed() const noexcept { return collapsed_; }

  Q_SIGNAL void modelChanged();
  Q_SIGNAL void focusedTabChanged();
  // The Library was revealed: its place row is `row`, and the list scrolls to show it with its tree.
  Q_SIGNAL void revealed(int row);

 private:
  // Each rebuilds what changed, then publishes the rows.
  void rebuildTrees();
  // Lets the page trees go; the next use builds them again.
  void dropTrees();
  // The page trees of the last Library refresh, built now when they are not kept.
  const std::map<sundrelane::Uuid, std::vector<sundrelane::PageTreeNode>>& trees();
  void chatsChanged();
  void libraryChanged();
  void sectionsChanged();
  // The rows under a place, kept apart so a change of one leaves the other as it is.
  void buildChats();
  void buildLibrary();
  void publish();
  std::vector<SidebarRow> placeRows() const;

  // The host of the followed state, or nullptr without one.
  SidebarHost* host() const { return model_ ? &model_->host() : nullptr; }

  StateLink<SidebarState> model_;
  std::set<sundrelane::SidebarTab> expanded_;
  std::set<std::string, std::less<>> collapsed_;
  std::optional<sundrelane::SidebarTab> focused_;
  // The page tree of each section, as of the last Library refresh, when treesBuilt_.
  std::map<sundrelane::Uuid, std::vector<sundrelane::PageTreeNode>> trees_;
  bool treesBuilt_ = false;
  std::vector<SidebarRow> chatRows_;
  std::vector<SidebarRow> libraryRows_;
};

}  // namespace orvik
