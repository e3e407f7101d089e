/*
 * Maps sidebar places to pages and launch pages to places, and works out the default sidebar
 * order.
 */
#include "Navigation/Places.hpp"

#include "Navigation/TabOrder.hpp"

namespace sundrelane {

std::optional<SidebarMode> modeOf(SidebarTab tab) noexcept {
  // With no default label, compilers can warn when a new place lacks a case; the final return
  // covers values outside the enumeration.
  switch (tab) {
    case SidebarTab::search: return std::nullopt;
    case SidebarTab::browser: return SidebarMode::browser;
    case SidebarTab::friends: return SidebarMode::friends;
    case SidebarTab::orvikAI: return SidebarMode::chats;
    case SidebarTab::library: return SidebarMode::wiki;
    case SidebarTab::rss: return SidebarMode::rss;
    case SidebarTab::mail: return SidebarMode::mail;
    case SidebarTab::notes: return SidebarMode::notes;
  }
  return std::nullopt;
}

SidebarTab placeOf(OpeningPage page) noexcept {
  switch (page) {
    case OpeningPage::orvikAI: return SidebarTab::orvikAI;
    case OpeningPage::knowledgeBase: return SidebarTab::library;
    case OpeningPage::friends: return SidebarTab::friends;
    case OpeningPage::browser: return SidebarTab::browser;
  }
  return SidebarTab::orvikAI;
}

std::vector<SidebarTab> defaultSidebarOrder() {
  // TabOrder sorts texts, so the cases become raw texts for sorting and are turned back into
  // enumerators afterwards.
  return casesNamed<SidebarTab>(TabOrder::naturalOrder(rawValues(allCases<SidebarTab>())));
}

}  // namespace sundrelane
