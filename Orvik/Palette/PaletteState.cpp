// The command palette: its search index, its fixed actions, and the rows a query gives, each with what
// running it asks for.
#include "PaletteState.hpp"

#include <QPointer>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Base/PageRef.hpp"
#include "Base/BackgroundJob.hpp"
#include "Base/StateSingleton.hpp"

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
PaletteState::IndexData::Target targetOf(const PaletteCandidate& candidate) {
  // The text form of a UUID with its hyphens. After the two-character prefix, a page's path
  // therefore starts at position 37, behind the separating "-".
  constexpr std::size_t uuidLength = 36;
  PaletteState::IndexData::Target target;
  // The min keeps the start within the text: substr throws when it starts past the end, as it
  // would for an id shorter than two characters.
  const std::string_view rest = std::string_view(candidate.id).substr(std::min<std::size_t>(2, candidate.id.size()));
  if (const auto id = Uuid::parse(rest.substr(0, uuidLength))) target.id = *id;
  // Needs at least one character after the separator. A page id without a path leaves `page`
  // empty, and live() then counts the candidate as gone.
  if (candidate.kind == Kind::page && rest.size() > uuidLength + 1)
    target.page = PageID::validated(rest.substr(uuidLength + 1));
  return target;
}

// What `source` gives, or an empty value when it is not supplied.
template <class Result>
Result read(const std::function<Result()>& source) {
  return source ? source() : Result{};
}

// The same for a source that lends what it holds: nothing is copied.
template <class Result>
const Result& read(const std::function<const Result&()>& source) {
  // Static because the function returns a reference: a local empty value would be destroyed before
  // the caller could read it.
  static const Result none;
  return source ? source() : none;
}

}  // namespace

PaletteState::PaletteState(PaletteSources sources, QObject* parent) : QObject(parent), sources_(std::move(sources)) {}

PaletteState::~PaletteState() = default;

void PaletteState::setShown(bool shown) {
  // PaletteView works its rows out again on shownChanged, so setting the same value must stay
  // silent.
  if (shown == shown_) return;
  shown_ = shown;
  emit shownChanged();
}

void PaletteState::sourcesChanged() {
  // Marked before the signal goes out, since a slot that runs at once may call items() and would
  // otherwise get the old flags.
  liveStale_ = true;
  emit rowsMayHaveChanged();
}

QCoro::Task<> PaletteState::rebuildIndex() {
  // This object may be destroyed while the build is awaited. The pointer then turns null, which is
  // checked before any member is touched again.
  QPointer<PaletteState> self(this);
  const std::uint64_t generation = ++buildsStarted_;
  // The sources are read here, before the job goes to the pool, and the captures hold copies, even
  // of the notes, which are lent by reference. The job therefore never reads the features' own
  // data from another thread.
  auto building = onPool([chats = read(sources_.chats), sections = read(sources_.scannedPages),
                          notes = read(sources_.notes), pageWords = pageWords_] {
    auto data = std::make_shared<IndexData>();
    data->index = PaletteIndex(
        PaletteSearch::candidates(chats, sections, notes, PaletteSearch::Bodies::words, pageWords.get()));
    // This shared pointer points at the candidates but shares ownership of the whole `data`, so
    // the list lives as long as either holder needs it. It is made after the index has been moved
    // into `data`, where the candidates stay.
    pageWords->keepIn(std::shared_ptr<const std::vector<PaletteCandidate>>(data, &data->index.candidates()));
    data->targets.reserve(data->index.size());
    // One target per candidate, in the same order: live() and items() use a single position for
    // both lists.
    for (const PaletteCandidate& candidate : data->index.candidates()) data->targets.push_back(targetOf(candidate));
    return std::shared_ptr<const IndexData>(std::move(data));
  });
  auto built = co_await building;
  if (!self || !built) co_return;  // only want of memory: the index stays as it was
  // Builds may overlap: one that started before the index shown now is older, and dropped.
  if (generation < buildShown_) co_return;
  // With builds 1 and 2 under way, if 2 ends first this becomes 2, and 1 is dropped because 1 < 2.
  // If 1 ends first it is shown until 2 replaces it.
  buildShown_ = generation;
  index_ = std::move(built.value());
  indexBuiltAt_ = currentDate();
  // The flags go by position in the index, so those of the previous index mean nothing for this
  // one.
  liveStale_ = true;
  emit indexChanged();
  emit rowsMayHaveChanged();
}

// Gives one flag per index candidate, by position, and keeps the result until liveStale_ is set
// again. Without an index the list is empty, which items() reads as nothing being live. Sets of
// ids are built first so that each candidate costs one lookup and not a search through all chats,
// notes or pages.
const std::vector<bool>& PaletteState::live() {
  if (!liveStale_) return live_;
  liveStale_ = false;
  live_.clear();
  if (!index_) return live_;
  std::unordered_set<Uuid> chats, notes;
  for (const Uuid& chat : read(sources_.chatIDs)) chats.insert(chat);
  for (const Note& note : read(sources_.notes)) notes.insert(note.id);
  std::unordered_set<PageRef> pages;
  const auto& listed = read(sources_.listedPages);
  // Goes through the sections and not through `listed` itself, so pages still listed under a
  // section that no longer exists do not count.
  for (const Workspace& workspace : read(sources_.sections))
    if (const auto found = listed.find(workspace.id); found != listed.end())
      for (const PageSummary& page : found->second) pages.insert(PageRef{workspace.id, page.pageID});
  const auto& candidates = index_->index.candidates();
  live_.resize(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto& target = index_->targets[i];
    switch (candidates[i].kind) {
      case Kind::conversation: live_[i] = chats.contains(target.id); break;
      case Kind::note: live_[i] = notes.contains(target.id); break;
      case Kind::page: live_[i] = target.page && pages.contains(PageRef{target.id, *target.page}); break;
      case Kind::action: live_[i] = true; break;
    }
  }
  return live_;
}

std::vector<PaletteState::Item> PaletteState::items(std::string_view query) {
  const std::vector<PaletteTexts::Action> actions = read(sources_.actions);
  std::vector<PaletteCandidate> actionCandidates;
  actionCandidates.reserve(actions.size());
  for (const PaletteTexts::Action& action : actions)
    actionCandidates.emplace_back(std::string(action.id), Kind::action, "Actions", std::string(action.title),
                                  action.subtitle.empty() ? std::nullopt
                                                          : std::optional<std::string>(action.subtitle));
  // Stands in until the first build is done, so the actions can already be found while there is no
  // index.
  static const PaletteIndex none;
  const PaletteIndex& index = index_ ? index_->index : none;
  // A result points to its candidate and does not hold it, so what it points into has to stay in
  // place until the rows are built.
  const std::vector<PaletteResult> results =
      PaletteSearch::results(query, actionCandidates, index, kBrowseLimit, kBrowseConversations, kBrowsePages);

  const std::vector<bool>& isLive = live();
  std::unordered_map<Uuid, std::string> sectionNames;
  for (const Workspace& workspace : read(sources_.sections)) sectionNames.emplace(workspace.id, workspace.name);

  std::vector<Item> rows;
  rows.reserve(results.size());
  for (const PaletteResult& result : results) {
    const PaletteCandidate& candidate = *result.candidate;
    if (candidate.kind == Kind::action) {
      // The candidate was made without the icon and the shortcut, so the action is found again by
      // its id to supply them.
      const auto action = std::find_if(actions.begin(), actions.end(),
                                       [&](const PaletteTexts::Action& a) { return a.id == candidate.id; });
      if (action == actions.end()) continue;
      rows.push_back({Kind::action, candidate.id, candidate.section, candidate.title, candidate.subtitle,
                      std::string(action->icon),
                      action->shortcut.empty() ? std::nullopt : std::optional<std::string>(action->shortcut),
                      Uuid{}, std::nullopt});
      continue;
    }
    // The distance from the first candidate is the position in the index: a pointer to the third
    // entry gives 2, hence isLive[2] and targets[2]. This holds only for candidates stored in the
    // index, which is why actions are dealt with before it.
    const auto position = static_cast<std::size_t>(result.candidate - index.candidates().data());
    if (position >= isLive.size() || !isLive[position]) continue;  // gone, locked or hidden since the build
    // index_ is not null here: without an index isLive is empty, and the check above has skipped
    // the row.
    const IndexData::Target& target = index_->targets[position];
    Item row{candidate.kind, candidate.id, candidate.section, candidate.title, std::nullopt, {},
             std::nullopt, target.id, target.page};
    switch (candidate.kind) {
      case Kind::conversation:
        row.subtitle = PaletteTexts::conversationSubtitle(candidate.subtitle, result.foundOnlyInText());
        row.icon = "bubble.left";
        break;
      case Kind::page: {
        const auto name = sectionNames.find(target.id);
        // Moves on to the next result, so a page whose section has no name to show gets no row.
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

// Counts the ids, because reading `chats` would gather the text of every message just for a
// number.
std::size_t PaletteState::searchableChats() const { return read(sources_.chatIDs).size(); }

std::size_t PaletteState::listedPages() const {
  std::size_t pages = 0;
  for (const auto& [section, summaries] : read(sources_.listedPages)) pages += summaries.size();
  return pages;
}

// The item is a copy from an earlier items() call and may be out of date. A note is therefore
// looked up again, and one deleted since asks for nothing, as does a page row without a page.
void PaletteState::run(const Item& item) {
  switch (item.kind) {
    case Kind::action: emit actionAsked(item.id); return;
    case Kind::conversation: emit chatAsked(item.target); return;
    case Kind::page:
      if (item.page) emit pageAsked(item.target, *item.page);
      return;
    case Kind::note: {
      const auto& notes = read(sources_.notes);
      if (std::any_of(notes.begin(), notes.end(), [&](const Note& note) { return note.id == item.target; }))
        emit noteAsked(item.target);
      return;
    }
  }
}

}  // namespace orvik
