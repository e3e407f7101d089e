#include <QPointer>

#include <algorithm>

#include "AppModel/AppModel.hpp"
#include "Library/PageID.hpp"
#include "Library/ReaderTexts.hpp"

namespace orvik {

using namespace sundrelane;

void AppModel::allWikiPagesAssigned(const PageSummaryMap&) {
  // The refresh that published these lists indexed them beforehand; lists set otherwise are indexed on
  // first use.
  pageIndex_ = std::exchange(preparedIndex_, nullptr);
}

const PageSources::Index& AppModel::pageIndex() const {
  if (!pageIndex_) pageIndex_ = std::make_shared<const PageSources::Index>(allWikiPages_);
  return *pageIndex_;
}

AppModel::ParsedSource AppModel::parseSource(const std::string& source) { return PageSources::parse(source); }

std::string AppModel::sourceLabel(const std::string& source) const {
  const ParsedSource parsed = parseSource(source);
  std::optional<Uuid> first;
  if (!workspaces_.empty()) first = workspaces_.front().id;
  std::optional<std::string> sectionName;
  if (workspaces_.size() > 1 && parsed.section) {
    const auto section = std::find_if(workspaces_.begin(), workspaces_.end(),
                                      [&](const Workspace& workspace) { return workspace.id == *parsed.section; });
    if (section != workspaces_.end()) sectionName = section->name;
  }
  return PageSources::label(pageIndex(), parsed, first, sectionName);
}

void AppModel::openSource(const std::string& source) {
  const ParsedSource parsed = parseSource(source);
  const auto page = PageID::validated(parsed.path);
  if (!page) return;
  std::optional<Uuid> section = parsed.section;
  // A source without its section names a page of the one section retrieval read: the first one open.
  if (!section) {
    const auto open = std::find_if(workspaces_.begin(), workspaces_.end(),
                                   [&](const Workspace& workspace) { return kbs_.contains(workspace.id); });
    if (open != workspaces_.end()) section = open->id;
  }
  if (!section || !kbs_.contains(*section)) return;
  if (sidebarMode_ == SidebarMode::chats) setPageOpenedFromChat(selectedID_);
  setSidebarMode(SidebarMode::wiki);
  setSelectedPage(PageRef{*section, *page});
}

bool AppModel::canReturnToChat() const {
  return pageOpenedFromChat_ && (findConversation(*pageOpenedFromChat_) != conversations_.end() ||
                                 lockedHeaders().contains(*pageOpenedFromChat_));
}

void AppModel::returnToChat() {
  if (!canReturnToChat()) return;
  const Uuid chat = *pageOpenedFromChat_;
  setPageOpenedFromChat(std::nullopt);
  setSidebarMode(SidebarMode::chats);
  setSelectedID(chat);
  raiseComposerFocusToken();
}

QCoro::Task<> AppModel::openPage(std::string name) {
  QPointer<AppModel> self(this);
  if (std::all_of(allWikiPages_.begin(), allWikiPages_.end(), [](const auto& entry) { return entry.second.empty(); })) {
    QCoro::Task<> refreshing = refreshWiki();
    co_await refreshing;
    if (!self) co_return;
  }
  const std::string wanted = PageSources::wantedTitle(name);
  const std::string slug = PageID::slugify(name);
  std::vector<Workspace> order = workspaces_;
  std::optional<Uuid> current;
  if (selectedPage_) current = selectedPage_->workspaceID;
  else if (!order.empty()) current = order.front().id;
  std::stable_partition(order.begin(), order.end(), [&](const Workspace& workspace) { return workspace.id == current; });
  const PageSources::Index& index = pageIndex();
  for (const Workspace& workspace : order) {
    if (auto page = index.find(workspace.id, name, wanted, slug)) {
      if (sidebarMode_ == SidebarMode::chats) setPageOpenedFromChat(selectedID_);
      setSidebarMode(SidebarMode::wiki);
      setSelectedPage(PageRef{workspace.id, std::move(*page)});
      co_return;
    }
  }
  setInfoNotice(ReaderTexts::noPageCalled(name));
}

void AppModel::openPageAt(const std::string& path) {
  if (!selectedPage_) return;
  auto page = PageID::validated(path);
  if (!page) return;
  setSelectedPage(PageRef{selectedPage_->workspaceID, std::move(*page)});
}

}  // namespace orvik
