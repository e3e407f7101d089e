// The command palette's side of the app model: its search index, its fixed actions, and the rows a query
// gives, each with what running it does.
#include <QPointer>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "AppModel/AppModel.hpp"
#include "Palette/PaletteSearch.hpp"
#include "Palette/PaletteTexts.hpp"

namespace orvik {

using namespace sundrelane;
using Kind = PaletteCandidate::Kind;

namespace {

// Limits of the list shown for an empty query.
constexpr std::size_t kBrowseLimit = 40;
constexpr std::size_t kBrowseConversations = 30;
constexpr std::size_t kBrowsePages = 60;

// What a candidate's id names: "c-" and "n-" are followed by a UUID, "p-" by the section's UUID, "-" and
// the page's path.
AppModel::PaletteIndexData::Target targetOf(const PaletteCandidate& candidate) {
  constexpr std::size_t uuidLength = 36;
  AppModel::PaletteIndexData::Target target;
  const std::string_view rest = std::string_view(candidate.id).substr(std::min<std::size_t>(2, candidate.id.size()));
  if (const auto id = Uuid::parse(rest.substr(0, uuidLength))) target.id = *id;
  if (candidate.kind == Kind::page && rest.size() > uuidLength + 1)
    target.page = PageID::validated(rest.substr(uuidLength + 1));
  return target;
}

}  // namespace

QCoro::Task<> AppModel::rebuildPaletteIndex() {
  QPointer<AppModel> self(this);
  const std::uint64_t generation = ++paletteBuildsStarted_;
  std::vector<PaletteSearch::ConversationEntry> chats;
  for (const Conversation* chat : searchableConversations()) {
    std::string text;
    for (const ChatMessage& message : chat->messages) {
      if (!text.empty()) text += '\n';
      text += message.content;
    }
    chats.push_back({chat->id, chat->title, chat->isIncognito == true, std::move(text)});
  }
  std::vector<PaletteSearch::SectionPages> sections;
  for (const Workspace& workspace : workspaces_) {
    const auto scan = libraryScans_.find(workspace.id);
    if (scan != libraryScans_.end()) sections.push_back({workspace.id, workspace.name, scan->second.pages});
  }
  auto building = onPool([chats = std::move(chats), sections = std::move(sections), notes = linkedNotes()] {
    auto data = std::make_shared<PaletteIndexData>();
    data->index = PaletteIndex(PaletteSearch::candidates(chats, sections, notes));
    data->targets.reserve(data->index.size());
    for (const PaletteCandidate& candidate : data->index.candidates()) data->targets.push_back(targetOf(candidate));
    return std::shared_ptr<const PaletteIndexData>(std::move(data));
  });
  auto built = co_await building;
  if (!self || !built) co_return;  // only want of memory: the index stays as it was
  // Builds may overlap: one that started before the index shown now is older, and dropped.
  if (generation < paletteBuildShown_) co_return;
  paletteBuildShown_ = generation;
  paletteIndex_ = std::move(built.value());
  paletteIndexBuiltAt_ = currentDate();
  paletteLiveStale_ = true;
  Q_EMIT paletteIndexChanged();
}

std::vector<PaletteTexts::Action> AppModel::paletteActions() const {
  return PaletteTexts::actions(lastApplied_.has_value(), !hiddenRevealed_.empty());
}

const std::vector<Note>& AppModel::linkedNotes() const {
  static const std::vector<Note> none;
  return notesLink_.list ? notesLink_.list() : none;
}

const std::vector<bool>& AppModel::paletteLive() {
  if (!paletteWatching_) {
    paletteWatching_ = true;
    const auto stale = [this] { paletteLiveStale_ = true; };
    for (auto changed : {&AppModel::conversationsChanged, &AppModel::lockRecordsChanged,
                         &AppModel::lockedHeadersChanged, &AppModel::hiddenIDsChanged, &AppModel::allWikiPagesChanged,
                         &AppModel::workspacesChanged, &AppModel::notesChanged})
      connect(this, changed, this, stale);
  }
  if (!paletteLiveStale_) return paletteLive_;
  paletteLiveStale_ = false;
  paletteLive_.clear();
  if (!paletteIndex_) return paletteLive_;
  std::unordered_set<Uuid> chats, notes;
  for (const Conversation* chat : searchableConversations()) chats.insert(chat->id);
  for (const Note& note : linkedNotes()) notes.insert(note.id);
  std::unordered_set<PageRef> pages;
  for (const Workspace& workspace : workspaces_)
    if (const auto listed = allWikiPages_.find(workspace.id); listed != allWikiPages_.end())
      for (const PageSummary& page : listed->second) pages.insert(PageRef{workspace.id, page.pageID});
  const auto& candidates = paletteIndex_->index.candidates();
  paletteLive_.resize(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto& target = paletteIndex_->targets[i];
    switch (candidates[i].kind) {
      case Kind::conversation: paletteLive_[i] = chats.contains(target.id); break;
      case Kind::note: paletteLive_[i] = notes.contains(target.id); break;
      case Kind::page: paletteLive_[i] = target.page && pages.contains(PageRef{target.id, *target.page}); break;
      case Kind::action: paletteLive_[i] = true; break;
    }
  }
  return paletteLive_;
}

std::vector<AppModel::PaletteItem> AppModel::paletteItems(std::string_view query) {
  const std::vector<PaletteTexts::Action> actions = paletteActions();
  std::vector<PaletteCandidate> actionCandidates;
  actionCandidates.reserve(actions.size());
  for (const PaletteTexts::Action& action : actions)
    actionCandidates.emplace_back(std::string(action.id), Kind::action, "Actions", std::string(action.title),
                                  action.subtitle.empty() ? std::nullopt
                                                          : std::optional<std::string>(action.subtitle));
  static const PaletteIndex none;
  const PaletteIndex& index = paletteIndex_ ? paletteIndex_->index : none;
  const std::vector<PaletteResult> results =
      PaletteSearch::results(query, actionCandidates, index, kBrowseLimit, kBrowseConversations, kBrowsePages);

  const std::vector<bool>& live = paletteLive();
  std::unordered_map<Uuid, std::string_view> sectionNames;
  for (const Workspace& workspace : workspaces_) sectionNames.emplace(workspace.id, workspace.name);

  std::vector<PaletteItem> rows;
  rows.reserve(results.size());
  for (const PaletteResult& result : results) {
    const PaletteCandidate& candidate = *result.candidate;
    if (candidate.kind == Kind::action) {
      const auto action = std::find_if(actions.begin(), actions.end(),
                                       [&](const PaletteTexts::Action& a) { return a.id == candidate.id; });
      if (action == actions.end()) continue;
      rows.push_back({Kind::action, candidate.id, candidate.section, candidate.title, candidate.subtitle,
                      std::string(action->icon),
                      action->shortcut.empty() ? std::nullopt : std::optional<std::string>(action->shortcut),
                      Uuid{}, std::nullopt});
      continue;
    }
    const auto position = static_cast<std::size_t>(result.candidate - index.candidates().data());
    if (position >= live.size() || !live[position]) continue;  // gone, locked or hidden since the build
    const PaletteIndexData::Target& target = paletteIndex_->targets[position];
    PaletteItem row{candidate.kind, candidate.id, candidate.section, candidate.title, std::nullopt, {},
                    std::nullopt, target.id, target.page};
    switch (candidate.kind) {
      case Kind::conversation:
        row.subtitle = PaletteTexts::conversationSubtitle(candidate.subtitle, result.foundOnlyInText());
        row.icon = "bubble.left";
        break;
      case Kind::page: {
        const auto name = sectionNames.find(target.id);
        if (name == sectionNames.end()) continue;
        row.subtitle = PaletteTexts::pageSubtitle(name->second, result.foundOnlyInText());
        row.icon = "doc.text";
        break;
      }
      case Kind::note:
        row.subtitle = PaletteTexts::noteSubtitle(result.foundOnlyInText());
        row.icon = "note.text";
        break;
      case Kind::action: break;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void AppModel::runPaletteItem(const PaletteItem& item) {
  switch (item.kind) {
    case Kind::action: runPaletteAction(item.id); return;
    case Kind::conversation:
      if (findConversation(item.target) == conversations_.end()) return;
      setSidebarMode(SidebarMode::chats);
      setSelectedID(item.target);
      return;
    case Kind::page:
      if (!item.page) return;
      setSidebarMode(SidebarMode::wiki);
      setSelectedPage(PageRef{item.target, *item.page});
      return;
    case Kind::note:
    {
      const auto& notes = linkedNotes();
      if (std::none_of(notes.begin(), notes.end(), [&](const Note& note) { return note.id == item.target; }))
        return;
      setSidebarMode(SidebarMode::notes);
      if (notesLink_.open) notesLink_.open(item.target);
      return;
    }
  }
}

void AppModel::cycleLibraryUse() {
  const auto current = std::find(allWikiModes.begin(), allWikiModes.end(), currentWikiMode());
  const auto next = current == allWikiModes.end() || current + 1 == allWikiModes.end() ? allWikiModes.begin()
                                                                                         : current + 1;
  setWikiMode(*next);
  setInfoNotice(PaletteTexts::libraryUseNotice(currentWikiMode()));
}

void AppModel::runPaletteAction(std::string_view id) {
  if (id == "new") {
    setSidebarMode(SidebarMode::chats);
    newConversation(false);
  } else if (id == "incognito") {
    setSidebarMode(SidebarMode::chats);
    newConversation(true);
  } else if (id == "kb") {
    setSidebarMode(SidebarMode::wiki);
  } else if (id == "chats") {
    setSidebarMode(SidebarMode::chats);
  } else if (id == "fullcalendar") {
    toggleFullCalendar();
  } else if (id == "notes") {
    setSidebarMode(SidebarMode::notes);
  } else if (id == "newnote") {
    if (notesLink_.create) notesLink_.create();
  } else if (id == "save") {
    saveToKnowledgeBase();
  } else if (id == "undo") {
    undoLastSave();
  } else if (id == "attach") {
    setSidebarMode(SidebarMode::chats);
    attachFiles();
  } else if (id == "importdoc") {
    openImport(std::nullopt);
  } else if (id == "addwiki") {
    setPendingAddWiki(true);
  } else if (id == "obsidian") {
    setSidebarMode(SidebarMode::wiki);
    openShownPageInObsidian();
  } else if (id == "query") {
    cycleLibraryUse();
  } else if (id == "private") {
    if (const Conversation* chat = selectedChat())
      setSensitivity(chat->sensitivity == Sensitivity::sensitive ? Sensitivity::normal : Sensitivity::sensitive);
  } else if (id == "ghost") {
    const Conversation* chat = selectedChat();
    setIncognito(!(chat != nullptr && chat->isIncognito == true));
  } else if (id == "todo") {
    setContextTab(ContextTab::todo);
    preferences().setShowContextPanel(true);
    raiseTodoFocusToken();
  } else if (id == "createfile") {
    openCreateFile(std::string(), std::nullopt);
  } else if (id == "agent") {
    openAgent(std::string());
  } else if (id == "focus") {
    setFocusMode(!focusMode());
  } else if (id == "context") {
    preferences().setShowContextPanel(!preferences().showContextPanel());
  } else if (id == "help") {
    setShowHelp(true);
  } else if (id == "shortcuts") {
    setShowShortcuts(true);
  } else if (id == "indexhealth") {
    setShowIndexHealth(true);
  } else if (id == "setup") {
    setShowOnboarding(true);
  } else if (id == "settings") {
    openSettings();
  } else if (id == "reveal") {
    setLockSheet(LockSheetKind::reveal());
  } else if (id == "hideagain") {
    hideRevealedAgain();
  }
}

// Every opening of the palette refreshes the Library, which ends by rebuilding the index.
void AppModel::showPaletteAssigned(const bool& old) {
  if (!old && showPalette_) refreshWiki();
}

}  // namespace orvik
