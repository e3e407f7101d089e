/*
 * Supplies the sidebar's wording: a constant table of key and text pairs, three lookups by place,
 * and short sentences built around a count or a name. The lookups return views of string literals,
 * while the builders return strings of their own. None of them keeps state or depends on another.
 */
#include "Navigation/SidebarTexts.hpp"

namespace sundrelane::SidebarTexts {

namespace {

// Keys belong to this table alone: "deleteChat" is "Delete…" here but "Delete Chat" in MainTexts,
// so the two tables cannot simply be merged.
constexpr Word kWords[] = {
    {"keepOpen", "Keep the sidebar open"},
    {"hide", "Hide the sidebar"},
    {"hideHelp", "Hide the sidebar (Meta+Ctrl+S)"},
    {"foldUp", "Fold up"},
    {"showInside", "Show what is inside"},
    {"moveOrBringBack", "Drag a place to move it. Bring a hidden one back in Settings \u2192 Appearance."},
    {"deleteChat", "Delete\u2026"},
    {"hiddenShowing", "Hidden chats are showing"},
    {"hideAgain", "Hide again"},
    {"noChats", "No conversations yet."},
    {"addSectionHelp", "Add a section to your Library: choose a folder of notes for Orvik to keep"},
    {"noPages", "No pages yet."},
    {"sectionUnavailable", "Its folder isn\u2019t there now. It opens again when the folder is back."},
    {"settings", "Settings"},
    {"vpnConnected", "VPN connected"},
    {"noVPN", "No VPN connection reported"},
    {"switchLook", "Switch between light and dark"},
    {"toLight", "Switch to the light look"},
    {"toDark", "Switch to the dark look"},
    {"saving", "Saving to your Library\u2026"},
    {"cancel", "Cancel"},
    {"readyToReview", "Changes are ready to review"},
    {"review", "Review\u2026"},
    {"discard", "Discard"},
    {"nothingSavedYet", "Nothing is saved until you approve it."},
};

}  // namespace

std::span<const Word> words() { return kWords; }

// These titles match the commands of the same places in MainTexts, so rewording one means
// rewording the other.
std::string_view placeTitle(SidebarTab tab) noexcept {
  switch (tab) {
    case SidebarTab::search: return "Search";
    case SidebarTab::browser: return "Browser";
    case SidebarTab::friends: return "Friends";
    case SidebarTab::orvikAI: return "Orvik AI";
    case SidebarTab::library: return "Library";
    case SidebarTab::rss: return "RSS Reader";
    case SidebarTab::mail: return "Mail";
    case SidebarTab::notes: return "Notes";
  }
  // Reached only for a value outside the enumeration; the empty view keeps the function total
  // without throwing.
  return {};
}

std::string_view placeIcon(SidebarTab tab) noexcept {
  switch (tab) {
    case SidebarTab::search: return "magnifyingglass";
    case SidebarTab::browser: return "safari";
    case SidebarTab::friends: return "person.2";
    case SidebarTab::orvikAI: return "square.and.pencil";
    case SidebarTab::library: return "books.vertical";
    case SidebarTab::rss: return "dot.radiowaves.up.forward";
    case SidebarTab::mail: return "envelope";
    case SidebarTab::notes: return "note.text";
  }
  return {};
}

// Display text only: nothing here binds a key, so a changed shortcut must be changed here as well
// as on its command.
std::string_view placeKeys(SidebarTab tab) noexcept {
  switch (tab) {
    case SidebarTab::search: return "Ctrl+K";
    case SidebarTab::browser: return "Ctrl+B";
    case SidebarTab::friends: return "Ctrl+U";
    case SidebarTab::orvikAI: return "Ctrl+L";
    case SidebarTab::library: return "Ctrl+I";
    case SidebarTab::rss: return "Shift+Ctrl+R";
    case SidebarTab::mail: return "Shift+Ctrl+M";
    case SidebarTab::notes: return "Ctrl+J";
  }
  return {};
}

std::string lockedChatTitle() { return "Locked chat"; }

std::string addSectionTitle(bool hasSections) {
  return hasSections ? "Add a section" : "Add your first section";
}

// Only a count of exactly 1 takes the singular, so 0 gives "0 files not shown".
std::string filesNotShownTitle(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files") + " not shown";
}

// `first` goes between the curly quotes unchanged, so an empty name would leave an empty pair. The
// text is appended in steps because `first` is a view and need not end in a NUL.
std::string filesNotShownDetail(std::string_view first) {
  std::string out = "Folder and file names in your Library must use lowercase letters, numbers and dashes. For example \u201c";
  out += first;
  out += "\u201d. Your files are safe; rename them in the file manager to show them.";
  return out;
}

// The title is used as given: "Orvik AI" makes "Hide Orvik AI".
std::string hidePlaceCommand(std::string_view title) {
  std::string out = "Hide ";
  out += title;
  return out;
}

}  // namespace sundrelane::SidebarTexts
