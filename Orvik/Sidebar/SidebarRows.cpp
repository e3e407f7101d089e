/*
 * Turns the followed state into one flat list in two stages. `buildChats` and `buildLibrary` fill
 * a cache of rows for each unfoldable place, and `publish` sets these caches between freshly made
 * place rows and hands the result to `replaceRows`. Signals from the state rebuild only the caches
 * they touch, while changes of place, order or hidden places just publish again. `expanded_` and
 * `collapsed_` decide what the caches hold, so a change to either must be followed by a rebuild
 * before publishing.
 */
#include "Sidebar/SidebarRows.hpp"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <chrono>

#include "Library/PageTree.hpp"
#include "Navigation/LibraryTreeRows.hpp"
#include "Navigation/SidebarTexts.hpp"
#include "Navigation/TabOrder.hpp"
#include "Platform/RawValues.hpp"

namespace orvik {

using sundrelane::SidebarTab;
using sundrelane::Uuid;
using Kind = SidebarRow::Kind;

namespace {

std::optional<SidebarTab> tabOf(const QString& raw) {
  return sundrelane::fromRawValue<SidebarTab>(raw.toStdString());
}

std::string rawOf(SidebarTab tab) { return std::string(sundrelane::rawValue(tab)); }

// The day is taken in the local time zone and written in the short format of the default locale.
QString abbreviatedDate(sundrelane::Date date) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
  return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms).date(), QLocale::ShortFormat);
}

}  // namespace

SidebarRows::SidebarRows(QObject* parent) : SidebarRowList(parent) {}

QObject* SidebarRows::model() const { return model_.get(); }

void SidebarRows::setModel(QObject* model) {
  if (!model_.follow(model)) return;
  if (model_) {
    Preferences& preferences = model_->host().preferences();
    model_.keep(connect(&preferences, &Preferences::tabOrderChanged, this, &SidebarRows::publish));
    model_.keep(connect(&preferences, &Preferences::hiddenTabsChanged, this, &SidebarRows::publish));
  }
  model_.on(&SidebarState::placeChanged, this, &SidebarRows::publish);
  model_.on(&SidebarState::chatsChanged, this, &SidebarRows::chatsChanged);
  model_.on(&SidebarState::pagesChanged, this, &SidebarRows::rebuildTrees);
  // A change of sections or selection makes the rows anew from the trees already built; a change
  // of pages also drops the trees.
  for (auto changed : {&SidebarState::sectionsChanged, &SidebarState::pagesChanged, &SidebarState::selectedPageChanged})
    model_.on(changed, this, &SidebarRows::libraryChanged);
  model_.on(&SidebarState::libraryRevealAsked, this, &SidebarRows::revealLibrary);
  // `rebuildTrees` comes first so no tree of the previous model survives, and `sectionsChanged`
  // adds the chat rows that it leaves out. Without a host both caches end up empty and the list is
  // cleared. `modelChanged` follows once the rows match the new model.
  rebuildTrees();
  sectionsChanged();
  emit modelChanged();
}

QString SidebarRows::focusedTab() const {
  return focused_ ? QString::fromStdString(rawOf(*focused_)) : QString();
}

void SidebarRows::setFocusedTab(const QString& tab) {
  const auto next = tabOf(tab);
  if (next == focused_) return;
  focused_ = next;
  emit focusedTabChanged();
}

// With five visible places, a step of 4 from index 3 gives 7, which is clamped to 4. Finding `tab`
// first also proves the list is not empty, which keeps the clamp's upper bound from falling below
// 0.
void SidebarRows::moveFocus(const QString& tab, int step) {
  if (!host()) return;
  const auto from = tabOf(tab);
  const auto visible = host()->visibleTabs();
  const auto at = std::find(visible.begin(), visible.end(), from);
  if (!from || at == visible.end()) return;
  const auto index = std::clamp<std::ptrdiff_t>((at - visible.begin()) + step, 0,
                                                static_cast<std::ptrdiff_t>(visible.size()) - 1);
  setFocusedTab(QString::fromStdString(rawOf(visible[static_cast<std::size_t>(index)])));
}

void SidebarRows::toggleExpanded(const QString& tab) {
  const auto place = tabOf(tab);
  if (!place) return;
  // `erase` returns 0 when the place was folded, and only then is it inserted.
  if (!expanded_.erase(*place)) expanded_.insert(*place);
  // The trees must go before the rebuild below; with the Library folded, `buildLibrary` does not
  // ask for them again.
  if (!expanded_.contains(SidebarTab::library)) dropTrees();
  sectionsChanged();
}

void SidebarRows::openPlace(const QString& tab) {
  const auto place = tabOf(tab);
  if (!place || !host()) return;
  host()->open(*place);
  // Inserting into a set leaves an unfolded place as it is, so opening it twice does not fold it.
  // These are the two places that `placeRows` marks as expandable.
  if (*place == SidebarTab::orvikAI || *place == SidebarTab::library) expanded_.insert(*place);
  sectionsChanged();
}

// Works on a copy of the hidden set and hands it back whole. The row leaves the list through the
// `hiddenTabsChanged` connection, not from here.
void SidebarRows::hidePlace(const QString& tab) {
  const auto place = tabOf(tab);
  if (!place || !host()) return;
  auto hidden = host()->preferences().hiddenTabs();
  hidden.insert(*place);
  host()->preferences().setHiddenTabs(std::move(hidden));
}

QString SidebarRows::dragPayload(const QString& tab) const {
  return QString::fromStdString(sundrelane::TabDrag::ofPlace(tab.toStdString()).payload());
}

QString SidebarRows::hideCommand(const QString& tab) const {
  const auto place = tabOf(tab);
  return place ? QString::fromStdString(sundrelane::SidebarTexts::hidePlaceCommand(sundrelane::SidebarTexts::placeTitle(*place))) : QString();
}

// True means the move was passed to the host; a new order reaches the rows through
// `tabOrderChanged`.
bool SidebarRows::dropOnPlace(const QString& payload, const QString& target) {
  const auto moving = sundrelane::TabDrag::sidebarPlace(payload.toStdString());
  const auto onto = tabOf(target);
  if (!moving || !onto || !host()) return false;
  host()->moveTab(*moving, *onto);
  return true;
}

// Sections and folders share one set of folded keys, which rows carry as their `target`. The chat
// rows do not depend on it and are not rebuilt.
void SidebarRows::toggleFold(const QString& key) {
  const std::string k = key.toStdString();
  if (!collapsed_.erase(k)) collapsed_.insert(k);
  libraryChanged();
}

// All folds are set before the single rebuild, so the view gets one update rather than one per
// section.
void SidebarRows::revealLibrary() {
  if (!host()) return;
  expanded_.insert(SidebarTab::library);
  for (const auto& workspace : host()->workspaces()) {
    const std::string id = workspace.id.string();
    collapsed_.erase(sundrelane::LibraryTreeRows::sectionKey(id));
    const auto tree = trees().find(workspace.id);
    // A section without a tree has no folder keys to fold, but its header is already unfolded by
    // now.
    if (tree == trees().end()) continue;
    for (std::string& key : sundrelane::LibraryTreeRows::allFolderKeys(tree->second, id))
      collapsed_.insert(std::move(key));
  }
  setFocusedTab(QStringLiteral("library"));
  sectionsChanged();
  // `sectionsChanged` has published by this point, so the index found here is that of the new
  // list. When the Library place is hidden there is no such row and `revealed` is not emitted.
  const auto& shown = rows();
  const auto place = std::find_if(shown.begin(), shown.end(), [](const SidebarRow& row) {
    return row.kind == Kind::Place && row.target == rawOf(SidebarTab::library);
  });
  if (place != shown.end()) emit revealed(static_cast<int>(place - shown.begin()));
}

void SidebarRows::openChat(const QString& id) {
  const auto chat = Uuid::parse(id.toStdString());
  if (!chat || !host()) return;
  host()->showChat(*chat);
}

void SidebarRows::requestDelete(const QString& id) {
  if (const auto chat = Uuid::parse(id.toStdString()); chat && host()) host()->chats().requestDelete(*chat);
}

void SidebarRows::hideRevealedAgain() {
  if (host()) host()->locks().hideRevealedAgain();
}

// Both texts must parse, or the selection stays as it was. The active mark moves when
// `selectedPageChanged` comes back.
void SidebarRows::selectPage(const QString& section, const QString& pageID) {
  const auto workspace = Uuid::parse(section.toStdString());
  const auto page = sundrelane::PageID::validated(pageID.toStdString());
  if (!workspace || !page || !host()) return;
  host()->selectPage(PageRef{*workspace, *page});
}

void SidebarRows::addSection() {
  if (host()) host()->addSection();
}

void SidebarRows::rebuildTrees() {
  dropTrees();
  libraryChanged();
}

// The flag and the map are cleared together: `trees` fills the map with `emplace`, which keeps an
// existing entry, so old trees left in it would outlive a refresh.
void SidebarRows::dropTrees() {
  trees_.clear();
  treesBuilt_ = false;
}

// Builds on first use and returns the same map until `dropTrees`. The flag is set even when there
// are no pages, so an empty Library is not read again on each call. Without a host it stays false,
// and a later host gets its trees built.
const std::map<sundrelane::Uuid, std::vector<sundrelane::PageTreeNode>>& SidebarRows::trees() {
  if (!treesBuilt_ && host())
    for (const auto& [id, pages] : host()->allWikiPages()) trees_.emplace(id, sundrelane::PageTree::build(pages));
  treesBuilt_ = host() != nullptr;
  return trees_;
}

void SidebarRows::chatsChanged() {
  buildChats();
  publish();
}

void SidebarRows::libraryChanged() {
  buildLibrary();
  publish();
}

// Used where `expanded_` may have changed, since that affects either cache.
void SidebarRows::sectionsChanged() {
  buildChats();
  buildLibrary();
  publish();
}

// Leaves the cache empty while the chat place is folded, so unfolding it needs a rebuild and not
// just a publish.
void SidebarRows::buildChats() {
  chatRows_.clear();
  if (host() && expanded_.contains(SidebarTab::orvikAI)) {
    const auto& selected = host()->selectedID();
    const auto chats = host()->chats().visibleConversations();
    const auto& locked = host()->chats().visibleLockedHeaders();
    // The two extra places are for the banner and the line shown when there are no chats.
    chatRows_.reserve(chats.size() + locked.size() + 2);
    for (const sundrelane::ChatSummary* chat : chats) {
      // The prefix is part of the row's identity: a chat that becomes locked changes from "chat:"
      // to "locked:" and is replaced as a row, not updated in place.
      SidebarRow row = SidebarRow::make(Kind::Chat, "chat:" + chat->id.string(), chat->id.string());
      row.title = chat->title;
      row.active = selected == chat->id;
      row.keyMarker = host()->locks().lockRecords().contains(chat->id);
      row.privateMarker = chat->sensitivity == sundrelane::Sensitivity::sensitive;
      row.incognitoMarker = chat->incognito;
      chatRows_.push_back(std::move(row));
    }
    for (const auto& header : locked) {
      SidebarRow row = SidebarRow::make(Kind::LockedChat, "locked:" + header.id.string(), header.id.string());
      row.title = sundrelane::SidebarTexts::lockedChatTitle();
      row.detail = abbreviatedDate(header.updatedAt).toStdString();
      row.active = selected == header.id;
      chatRows_.push_back(std::move(row));
    }
    if (!host()->locks().hiddenRevealed().empty()) chatRows_.push_back(SidebarRow::make(Kind::HiddenBanner, "hiddenBanner"));
    // Locked chats count as chats here, but revealed hidden ones are not tested, so this row can
    // stand below the banner.
    if (chats.empty() && locked.empty()) chatRows_.push_back(SidebarRow::make(Kind::NoChats, "noChats"));
  }
}

// Lists the add row first, then for each section its header, an optional notice about files, and
// its tree or a line saying it has no pages.
void SidebarRows::buildLibrary() {
  libraryRows_.clear();
  if (host() && expanded_.contains(SidebarTab::library)) {
    SidebarRow add = SidebarRow::make(Kind::AddSection, "addSection");
    // By the sections listed below it: a section whose folder is not open (yet) is still a section.
    add.title = sundrelane::SidebarTexts::addSectionTitle(host()->hasOpenSection() || !host()->workspaces().empty());
    libraryRows_.push_back(std::move(add));
    const auto& selectedPage = host()->selectedPage();
    for (const auto& workspace : host()->workspaces()) {
      const std::string id = workspace.id.string();
      const std::string sectionKey = sundrelane::LibraryTreeRows::sectionKey(id);
      const bool folded = collapsed_.contains(sectionKey);
      // The fold key serves as key and target, so a click can pass the target straight to
      // `toggleFold`.
      SidebarRow header = SidebarRow::make(Kind::SectionHeader, sectionKey, sectionKey);
      header.title = workspace.name;
      header.open = !folded;
      libraryRows_.push_back(std::move(header));

      // The notice comes before the fold test and so shows under a folded section too. The list
      // must not be empty, as its first path is read for the detail.
      if (const auto files = host()->hiddenFiles().find(workspace.id);
          files != host()->hiddenFiles().end() && !files->second.empty()) {
        const auto& paths = files->second;
        SidebarRow notice = SidebarRow::make(Kind::FilesNotShown, "notice-" + id, id);
        notice.count = static_cast<int>(paths.size());
        notice.title = sundrelane::SidebarTexts::filesNotShownTitle(paths.size());
        notice.detail = sundrelane::SidebarTexts::filesNotShownDetail(paths.front());
        // For 12 paths `count` is 12 while `help` has ten lines, joined without a trailing line
        // break.
        for (std::size_t i = 0; i < std::min<std::size_t>(paths.size(), 10); ++i)
          notice.help += (i ? "\n" : "") + paths[i];
        libraryRows_.push_back(std::move(notice));
      }
      // Leaving here before `trees` is called means that no tree is built while every section is
      // folded.
      if (folded) continue;

      const auto tree = trees().find(workspace.id);
      // A missing tree and an empty one give the same row; only `detail` tells an unavailable
      // section from an empty one.
      if (tree == trees().end() || tree->second.empty()) {
        SidebarRow empty = SidebarRow::make(Kind::NoPages, "noPages-" + id, id);
        if (host()->isUnavailable(workspace.id)) empty.detail = "unavailable";
        libraryRows_.push_back(std::move(empty));
        continue;
      }
      for (const auto& visible : sundrelane::LibraryTreeRows::visible(tree->second, id, collapsed_)) {
        const sundrelane::PageTreeNode& node = *visible.node;
        SidebarRow row;
        row.depth = visible.depth;
        row.section = id;
        row.title = node.name;
        if (node.isFolder()) {
          row.kind = Kind::Folder;
          row.key = visible.foldKey;
          row.target = visible.foldKey;
          row.open = visible.open;
          row.count = static_cast<int>(visible.pageCount);
          // Goes through QString because `toUpper` handles whole characters: "Résumés" becomes
          // "RÉSUMÉS", where changing single UTF-8 bytes would miss the accented letters. Deeper
          // folders keep their spelling.
          if (visible.depth == 0) row.title = QString::fromStdString(node.name).toUpper().toStdString();
        } else {
          row.kind = Kind::Page;
          // The section id keeps the key unique when two sections hold a page with the same id.
          row.key = "page-" + id + "-" + node.id;
          row.target = node.id;
          // For the same reason the section must match as well as the page. `node.page` is read
          // without a check, so a node that is no folder must have one.
          row.active = selectedPage && selectedPage->workspaceID == workspace.id &&
                       selectedPage->pageID == node.page->pageID;
        }
        libraryRows_.push_back(std::move(row));
      }
    }
  }
}

std::vector<SidebarRow> SidebarRows::placeRows() const {
  std::vector<SidebarRow> out;
  if (!host()) return out;
  const auto mode = host()->sidebarMode();
  for (const SidebarTab tab : host()->visibleTabs()) {
    SidebarRow row = SidebarRow::make(Kind::Place, "place:" + rawOf(tab), rawOf(tab));
    row.title = sundrelane::SidebarTexts::placeTitle(tab);
    row.icon = sundrelane::SidebarTexts::placeIcon(tab);
    row.hint = sundrelane::SidebarTexts::placeKeys(tab);
    row.active = sundrelane::modeOf(tab) == mode;
    row.expandable = tab == SidebarTab::orvikAI || tab == SidebarTab::library;
    // `toggleExpanded` accepts any place, so `expanded_` may name one without a section. Requiring
    // `expandable` keeps that place closed, and `publish` relies on this.
    row.open = row.expandable && expanded_.contains(tab);
    out.push_back(std::move(row));
  }
  return out;
}

// With chats unfolded and the Library folded, the list is the places in order with `chatRows_`
// right after the "orvikAI" row.
void SidebarRows::publish() {
  std::vector<SidebarRow> next;
  next.reserve(16 + chatRows_.size() + libraryRows_.size());
  for (SidebarRow& place : placeRows()) {
    // Both values are taken before the row is moved from.
    const bool open = place.open;
    const std::string target = place.target;
    next.push_back(std::move(place));
    if (!open) continue;
    // Only two places can be open, so one that is not "orvikAI" is the Library. The rows are
    // copied, which leaves the caches whole for the next publish.
    const auto& section = target == "orvikAI" ? chatRows_ : libraryRows_;
    next.insert(next.end(), section.begin(), section.end());
  }
  replaceRows(std::move(next));
}

}  // namespace orvik
