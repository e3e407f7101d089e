#pragma once

// The places of the main window and the small choices the app stores by raw value. The raw texts are a
// stored format; the order of each table is the order of its list of all cases.

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/RawValues.hpp"

namespace sundrelane {

// The page that fills the main window. Never stored.
enum class SidebarMode { chats, wiki, friends, browser, rss, mail, notes, calendar };

// One place of the sidebar list.
enum class SidebarTab { search, browser, friends, orvikAI, library, rss, mail, notes };

// A tab of the side panel; its raw values are display words.
enum class ContextTab { context, todo, citations };

// The page shown at launch.
enum class OpeningPage { orvikAI, knowledgeBase, friends, browser };

// Side of the main window on which the calendar panel sits.
enum class CalendarSide { left, right };

// What the main global hot key does besides bringing the app forward.
enum class GlobalShortcutAction { front, dictate };

// What the wake phrase starts.
enum class WakeAction { voice, dictation };

// Where a voice conversation shows.
enum class VoiceSurface { widget, window };

template <>
struct RawValueTable<SidebarMode> {
  static constexpr std::array<std::pair<SidebarMode, std::string_view>, 8> cases{{
      {SidebarMode::chats, "chats"},
      {SidebarMode::wiki, "wiki"},
      {SidebarMode::friends, "friends"},
      {SidebarMode::browser, "browser"},
      {SidebarMode::rss, "rss"},
      {SidebarMode::mail, "mail"},
      {SidebarMode::notes, "notes"},
      {SidebarMode::calendar, "calendar"},
  }};
};

template <>
struct RawValueTable<SidebarTab> {
  static constexpr std::array<std::pair<SidebarTab, std::string_view>, 8> cases{{
      {SidebarTab::search, "search"},
      {SidebarTab::browser, "browser"},
      {SidebarTab::friends, "friends"},
      {SidebarTab::orvikAI, "orvikAI"},
      {SidebarTab::library, "library"},
      {SidebarTab::rss, "rss"},
      {SidebarTab::mail, "mail"},
      {SidebarTab::notes, "notes"},
  }};
};

template <>
struct RawValueTable<ContextTab> {
  static constexpr std::array<std::pair<ContextTab, std::string_view>, 3> cases{{
      {ContextTab::context, "Context"},
      {ContextTab::todo, "To-do"},
      {ContextTab::citations, "Citations"},
  }};
};

template <>
struct RawValueTable<OpeningPage> {
  static constexpr std::array<std::pair<OpeningPage, std::string_view>, 4> cases{{
      {OpeningPage::orvikAI, "orvikAI"},
      {OpeningPage::knowledgeBase, "knowledgeBase"},
      {OpeningPage::friends, "friends"},
      {OpeningPage::browser, "browser"},
  }};
};

template <>
struct RawValueTable<CalendarSide> {
  static constexpr std::array<std::pair<CalendarSide, std::string_view>, 2> cases{
      {{CalendarSide::left, "left"}, {CalendarSide::right, "right"}}};
};

template <>
struct RawValueTable<GlobalShortcutAction> {
  static constexpr std::array<std::pair<GlobalShortcutAction, std::string_view>, 2> cases{
      {{GlobalShortcutAction::front, "front"}, {GlobalShortcutAction::dictate, "dictate"}}};
};

template <>
struct RawValueTable<WakeAction> {
  static constexpr std::array<std::pair<WakeAction, std::string_view>, 2> cases{
      {{WakeAction::voice, "voice"}, {WakeAction::dictation, "dictation"}}};
};

template <>
struct RawValueTable<VoiceSurface> {
  static constexpr std::array<std::pair<VoiceSurface, std::string_view>, 2> cases{
      {{VoiceSurface::widget, "widget"}, {VoiceSurface::window, "window"}}};
};

// The page a sidebar place opens; the search place has none, and no place opens the full calendar.
std::optional<SidebarMode> modeOf(SidebarTab tab) noexcept;

// The sidebar place of a launch page: orvikAI, library, friends or browser.
SidebarTab placeOf(OpeningPage page) noexcept;

// The default order of the sidebar places: search, orvikAI, friends, browser, rss, mail, notes, library
// (the natural order of TabOrder, which differs from the list of all cases).
std::vector<SidebarTab> defaultSidebarOrder();

}  // namespace sundrelane
