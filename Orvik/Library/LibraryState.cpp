// The Library's state: restoring, adding, renaming and removing sections; the in-memory picture of the
// Library (the page lists, the files that cannot be pages, the scans, and the link graph with its layout,
// republished whole by each refresh); the page reader's operations; and following page links.
#include "LibraryState.hpp"

#include <QPointer>

#include <algorithm>
#include <variant>

#include "Base/OutsideApps.hpp"
#include "Base/BackgroundJob.hpp"
#include "Base/SettingForms.hpp"
#include "Base/StateSingleton.hpp"
#include "Library/GraphGeometry.hpp"
#include "Library/GraphLayoutCache.hpp"
#include "Library/KBTemplate.hpp"
#include "Library/LibraryTexts.hpp"
#include "Library/ObsidianLink.hpp"
#include "Library/PageID.hpp"
#include "Library/ReaderTexts.hpp"
#include "Library/SectionFolders.hpp"
#include "Platform/Bytes.hpp"
#include "Platform/Json.hpp"
#include "Platform/Text.hpp"

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

namespace {

// The sections as stored: "workspaces" when it decodes, else one "Personal" section from the older
// "kbBookmark", else none. A stored list that does not decode is copied aside first, under the first free
// key "workspaces.unreadable-<n>", so that writing the list again never loses it.
std::vector<Workspace> storedWorkspaces(SettingsStore& defaults) {
  if (const auto bytes = defaults.readBytes("workspaces")) {
    try {
      return nlohmann::json::parse(stringOf(*bytes)).get<std::vector<Workspace>>();
    } catch (const std::exception&) {
      int n = 1;
      while (defaults.kind("workspaces.unreadable-" + std::to_string(n))) ++n;
      try {
        defaults.write("workspaces.unreadable-" + std::to_string(n), *bytes);
      } catch (const std::exception&) {
        // The settings file cannot be written: neither can the list, so the stored one stays.
      }
    }
  }
  const auto bookmark = defaults.readBytes("kbBookmark");
  if (!bookmark) return {};
  return {Workspace{Uuid::random(), "Personal", *bookmark, "", KBTemplate::personal.id, std::nullopt}};
}

// One section after its folder was looked for and opened.
struct Reopened {
  Workspace workspace;
  fs::path folder;
  std::shared_ptr<KnowledgeBase> kb;   // none when the folder is missing or could not be opened
  std::optional<std::string> failure;  // the error line's sentence when it could not be opened
};

// Opens one section from its bookmark (the folder's absolute path) when the folder exists. Touches the
// disk; never on the GUI thread.
Reopened reopenOne(Workspace workspace) {
  Reopened section{std::move(workspace), {}, nullptr, std::nullopt};
  const fs::path folder(stringOf(section.workspace.bookmark));
  std::error_code error;
  if (folder.is_absolute() && fs::is_directory(folder, error)) {
    section.folder = folder.lexically_normal();
    section.workspace.folderName = section.folder.filename().string();
    try {
      section.kb = std::make_shared<KnowledgeBase>(section.folder);
    } catch (const std::exception& failure) {
      section.failure = "Couldn’t open the “" + section.workspace.name + "” folder: " + failure.what();
    }
  }
  return section;
}

std::vector<Reopened> reopen(std::vector<Workspace> workspaces) {
  std::vector<Reopened> out;
  for (auto& workspace : workspaces) out.push_back(reopenOne(std::move(workspace)));
  return out;
}

std::shared_ptr<KnowledgeBase> storeOf(const LibraryState::StoreMap& kbs, const std::optional<OpenPage>& shown) {
  if (!shown) return nullptr;
  const auto found = kbs.find(shown->ref.workspaceID);
  return found == kbs.end() ? nullptr : found->second;
}

}  // namespace

#define ORVIK_LIBRARY_DEFINE_VALUE(Type, name, Name, initial, rule, signal)   \
  void LibraryState::set##Name(Type value) {                                  \
    publish<Publish::rule>(*this, name##_, std::move(value), &LibraryState::signal); \
  }
ORVIK_LIBRARY_VALUES(ORVIK_LIBRARY_DEFINE_VALUE)
#undef ORVIK_LIBRARY_DEFINE_VALUE

LibraryState::LibraryState(AppContext context, QObject* parent) : QObject(parent), context_(std::move(context)) {
  writes_.setMaxThreadCount(1);
  // The Library's model is chosen in its settings pane and stored there.
  if (context_.settings) {
    kbProviderKind_ = *SettingForm::Provider::read(*context_.settings, "kbProvider", ProviderKind::ollama);
    kbModelNames_ = *SettingForm::StringMap::read(*context_.settings, "kbModels", {});
  }
}

LibraryState::~LibraryState() = default;

// ---- Sections ----

void LibraryState::restoreWorkspaces(FolderSource layoutFolder) {
  if (layoutFolder) graphLayoutFolder = std::move(layoutFolder);
  ++restoring_;
  [](QPointer<LibraryState> self, std::vector<Workspace> stored) -> QCoro::Task<> {
    auto reading = onPool([stored = std::move(stored)] { return reopen(stored); });
    auto read = co_await reading;
    if (!self) co_return;
    --self->restoring_;
    // Only when memory ran out: the stored list stays as it is.
    if (!read) {
      self->context_.report(read.error().sentence());
      co_return;
    }
    // A section whose folder is missing (a drive not mounted yet) stays listed, unavailable, and opens
    // again when a refresh finds its folder back.
    std::vector<Workspace> kept;
    auto kbs = self->kbs_;
    auto folders = self->scopedURLs_;
    std::vector<std::string> missing;
    for (auto& section : read.value()) {
      if (section.kb) {
        kbs[section.workspace.id] = section.kb;
        folders[section.workspace.id] = section.folder;
      } else if (section.failure) {
        self->context_.report(*section.failure);
      } else {
        missing.push_back(section.workspace.name);
      }
      kept.push_back(std::move(section.workspace));
    }
    self->setKbs(std::move(kbs));
    self->setScopedURLs(std::move(folders));
    self->applyHistoryLimit();
    self->setWorkspaces(std::move(kept));
    self->saveWorkspaces();
    if (!missing.empty()) self->context_.report(LibraryTexts::missingSectionsNotice(missing), NoticeContext::info());
    emit self->sectionsOpened();
    self->refreshWikiSoon();
  }(this, context_.settings ? storedWorkspaces(*context_.settings) : std::vector<Workspace>{});
}

void LibraryState::saveWorkspaces() {
  std::string text;
  try {
    text = nlohmann::json(workspaces_).dump();
  } catch (const std::exception&) {
    return;  // a name that is not UTF-8 cannot be encoded; the stored list stays
  }
  if (context_.settings)
    context_.writeSetting([&](SettingsStore& settings) { settings.write("workspaces", Bytes(text.begin(), text.end())); });
}

QCoro::Task<bool> LibraryState::addWorkspace(std::string name, std::string templateID, std::string description) {
  const std::string trimmed = Text::trimWhitespaceAndNewlines(name);
  if (trimmed.empty() || !context_.askForFolder) co_return false;
  fs::path start;
  if (const auto parent = context_.settings ? context_.settings->readString("lastWikiParent") : std::nullopt)
    start = *parent;
  else if (context_.documentsFolder)
    start = context_.documentsFolder();

  QPointer<LibraryState> self(this);
  const FolderPanelRequest request{LibraryTexts::folderChooserMessage(trimmed),
                                   LibraryTexts::folderChooserButton(trimmed), start};
  QCoro::Task<std::optional<fs::path>> asking = context_.askForFolder(request);
  const std::optional<fs::path> chosen = co_await asking;
  if (!self || !chosen) co_return false;
  const fs::path& folder = *chosen;
  // Remembered before the checks, so a refused folder still starts the next chooser beside it.
  if (context_.settings)
    context_.writeSetting([&](SettingsStore& settings) { settings.write("lastWikiParent", folder.parent_path().string()); });

  std::vector<fs::path> open;
  for (const auto& [id, path] : scopedURLs_) open.push_back(path);
  const std::optional<KBTemplate> starter = KBTemplate::named(templateID);
  // Checked and opened off the GUI thread: both read the folder, and opening may lay out the template.
  auto opening = onPool([folder, open, starter]() -> std::variant<std::string, std::shared_ptr<KnowledgeBase>> {
    if (auto refusal = SectionFolders::addRefusal(folder, open)) return *refusal;
    const bool empty = KnowledgeBase::isEmptyFolder(folder);
    return std::make_shared<KnowledgeBase>(folder, empty ? starter : std::nullopt);
  });
  auto opened = co_await opening;
  if (!self) co_return false;
  if (!opened) {
    refuseAdd("Couldn’t open the “" + trimmed + "” folder: " + opened.error().sentence());
    co_return false;
  }
  if (auto* refusal = std::get_if<std::string>(&opened.value())) {
    refuseAdd(*refusal);
    co_return false;
  }
  const std::string path = folder.string();
  const std::string describing = Text::trimWhitespaceAndNewlines(description);
  Workspace section{Uuid::random(), trimmed, Bytes(path.begin(), path.end()), folder.filename().string(), templateID,
                    describing.empty() ? std::nullopt : std::optional<std::string>(describing)};
  const Uuid id = section.id;
  auto kbs = kbs_;
  kbs[section.id] = std::get<std::shared_ptr<KnowledgeBase>>(opened.value());
  setKbs(std::move(kbs));
  auto folders = scopedURLs_;
  folders[section.id] = folder;
  setScopedURLs(std::move(folders));
  applyHistoryLimit();
  auto list = workspaces_;
  list.push_back(std::move(section));
  setWorkspaces(std::move(list));
  saveWorkspaces();
  emit sectionsOpened();
  // The sidebar shows the new section in the Library tree.
  emit sectionAdded();
  noteFilesNotShown(id, trimmed);
  co_return true;
}

void LibraryState::refuseAdd(const std::string& sentence) {
  context_.report(sentence);
  emit addRefused(sentence);
}

QCoro::Task<> LibraryState::noteFilesNotShown(Uuid section, std::string name) {
  QPointer<LibraryState> self(this);
  QCoro::Task<> refreshing = refreshWiki();
  co_await refreshing;
  if (!self) co_return;
  const auto hidden = hiddenFiles_.find(section);
  if (hidden != hiddenFiles_.end() && !hidden->second.empty())
    context_.report(LibraryTexts::sectionAddedFilesNotShown(name, hidden->second.size(), hidden->second.front()),
                    NoticeContext::info());
}

namespace {

// Changes the first listed section with `id` by `edit` and stores the list; nothing for an id not listed.
void editWorkspace(LibraryState& library, const Uuid& id, const std::function<void(Workspace&)>& edit) {
  auto list = library.workspaces();
  const auto found = std::find_if(list.begin(), list.end(), [&](const Workspace& w) { return w.id == id; });
  if (found == list.end()) return;
  edit(*found);
  library.setWorkspaces(std::move(list));
  library.saveWorkspaces();
}

}  // namespace

void LibraryState::renameWorkspace(const Uuid& id, const std::string& name) {
  editWorkspace(*this, id, [&](Workspace& section) { section.name = name; });
}

void LibraryState::setWorkspaceDescription(const Uuid& id, const std::string& description) {
  editWorkspace(*this, id, [&](Workspace& section) { section.description = description; });
}

void LibraryState::removeWorkspace(const Uuid& id) {
  auto folders = scopedURLs_;
  folders.erase(id);
  setScopedURLs(std::move(folders));
  auto kbs = kbs_;
  kbs.erase(id);
  setKbs(std::move(kbs));
  auto list = workspaces_;
  std::erase_if(list, [&](const Workspace& w) { return w.id == id; });
  setWorkspaces(std::move(list));
  emit sectionRemoved(id);
  saveWorkspaces();
  if (selectedPage_ && selectedPage_->workspaceID == id) setSelectedPage(std::nullopt);
  refreshWikiSoon();
}

void LibraryState::setHistoryLimit(std::int64_t limit) {
  if (limit == historyLimit_) return;
  historyLimit_ = limit;
  applyHistoryLimit();
}

void LibraryState::applyHistoryLimit() {
  // Zero keeps every version.
  const std::optional<int> limit =
      historyLimit_ <= 0 ? std::nullopt
                         : std::optional<int>(static_cast<int>(std::min<std::int64_t>(historyLimit_, INT32_MAX)));
  for (const auto& [id, kb] : kbs_) {
    // The section takes the limit once its running work lets go of it; that never fails.
    [](std::shared_ptr<KnowledgeBase> kb, std::optional<int> limit) -> QCoro::Task<> {
      auto limiting = onPool([kb, limit] { kb->setHistoryLimit(limit); });
      co_await limiting;
    }(kb, limit);
  }
}

// ---- Refresh and graph ----

QCoro::Task<> LibraryState::refreshWiki() {
  QPointer<LibraryState> self(this);
  const std::uint64_t generation = ++refreshStarted_;
  // Counted until the graph is published too, however the refresh ends.
  struct Counted {
    QPointer<LibraryState> library;
    ~Counted() {
      if (library) --library->refreshesRunning_;
    }
  };
  ++refreshesRunning_;
  const Counted counted{self};

  // A listed section whose folder was missing opens again once the folder is back.
  std::vector<std::pair<Uuid, fs::path>> away;
  for (const Workspace& workspace : workspaces_)
    if (!kbs_.contains(workspace.id)) away.emplace_back(workspace.id, fs::path(stringOf(workspace.bookmark)));
  if (!away.empty()) {
    auto reopening = onPool([away] {
      std::vector<std::tuple<Uuid, fs::path, std::shared_ptr<KnowledgeBase>>> back;
      for (const auto& [id, folder] : away) {
        std::error_code error;
        if (!folder.is_absolute() || !fs::is_directory(folder, error)) continue;
        try {
          back.emplace_back(id, folder.lexically_normal(), std::make_shared<KnowledgeBase>(folder.lexically_normal()));
        } catch (const std::exception&) {
          // Still not usable: the section stays unavailable until a later refresh.
        }
      }
      return back;
    });
    auto reopened = co_await reopening;
    if (!self) co_return;
    if (reopened && !reopened.value().empty()) {
      auto kbs = kbs_;
      auto folders = scopedURLs_;
      for (auto& [id, folder, kb] : reopened.value()) {
        const bool listed = std::any_of(workspaces_.begin(), workspaces_.end(), [&](const Workspace& w) { return w.id == id; });
        if (!listed || kbs.contains(id)) continue;  // removed or reopened meanwhile
        kbs[id] = kb;
        folders[id] = folder;
      }
      setKbs(std::move(kbs));
      setScopedURLs(std::move(folders));
      applyHistoryLimit();
      emit sectionsOpened();
    }
  }

  PageMap pages;
  FileNameMap hidden;
  ScanMap scans;
  const std::vector<Workspace> sections = workspaces_;
  for (const Workspace& section : sections) {
    const auto kb = kbs_.find(section.id);
    if (kb == kbs_.end()) continue;  // taken off the list, or unavailable
    auto scanning = onPool([store = kb->second] { return store->scan(); });
    auto scanned = co_await scanning;
    if (!self) co_return;
    if (!scanned) continue;  // only want of memory: the section is left out of this refresh
    LibraryScan& scan = scanned.value();
    pages[section.id] = scan.summaries();
    std::vector<std::string> notPages;
    for (const SkippedFile& skipped : scan.skipped)
      if (skipped.reason == SkippedFile::Reason::nameNotAllowed) notPages.push_back(skipped.path);
    if (!notPages.empty()) hidden[section.id] = std::move(notPages);
    scans[section.id] = std::move(scan);
  }
  // Labels and links look pages up by title, path and slug: indexed once here, off the main thread.
  auto lists = std::make_shared<const PageMap>(std::move(pages));
  auto indexing = onPool([lists] { return std::make_shared<const PageSources::Index>(lists); });
  auto indexed = co_await indexing;
  if (!self) co_return;
  // A newer refresh has already published: this one's picture is older, and dropped.
  if (generation < refreshPublished_) co_return;
  refreshPublished_ = generation;
  if (indexed) preparedIndex_ = indexed.value();
  publishPages(std::move(lists));
  setHiddenFiles(std::move(hidden));
  setLibraryScans(std::move(scans));

  // The graph and the palette's index are made at the same time; neither waits for the other.
  QCoro::Task<> rebuilding = rebuildLibraryGraph(generation);
  // The palette searches the pages just read.
  std::optional<QCoro::Task<>> searchIndexing;
  if (around_.rebuildSearch) searchIndexing.emplace(around_.rebuildSearch());
  // Retrieval's word indexes are brought up to the same pages, so the first message sent after opening
  // ranks the Library without reading it. They read the pages they have not met from their files, spread
  // over the shared helper threads, which serve one run at a time: they start once the palette's build,
  // which spreads over them too, is done, so that neither reads its pages on a single thread.
  if (searchIndexing) co_await *searchIndexing;
  if (!self) {
    co_await rebuilding;
    co_return;
  }
  struct Preparing {
    std::shared_ptr<HybridPageSelector> selector;
    std::vector<std::shared_ptr<const PageSearchEntry>> pages;
    std::shared_ptr<KnowledgeBase> store;
  };
  std::vector<Preparing> retrieval;
  for (const auto& [id, scan] : libraryScans_)
    if (const auto store = kbs_.find(id); store != kbs_.end()) retrieval.push_back({selector(id), scan.pages, store->second});
  auto preparing = onPool([retrieval = std::move(retrieval)] {
    for (const Preparing& section : retrieval) section.selector->prepare(section.pages, section.store->bodyReader());
  });
  co_await rebuilding;
  co_await preparing;
  if (!self || generation < refreshPublished_) co_return;
  if (selectedPage_) {
    const auto listed = allWikiPages().find(selectedPage_->workspaceID);
    const bool exists = listed != allWikiPages().end() &&
                        std::any_of(listed->second.begin(), listed->second.end(),
                                    [&](const PageSummary& page) { return page.pageID == selectedPage_->pageID; });
    if (!exists) setSelectedPage(std::nullopt);
  }
}

QCoro::Task<> LibraryState::rebuildLibraryGraph(std::uint64_t generation) {
  using PointList = std::vector<GraphLayout::Point>;
  QPointer<LibraryState> self(this);
  std::vector<LibraryGraph::Section> sections;
  for (const Workspace& workspace : workspaces_) {
    const auto scan = libraryScans_.find(workspace.id);
    if (scan != libraryScans_.end()) sections.push_back({workspace.id, workspace.name, scan->second.pages});
  }
  // Built and, when it changed, laid out on the thread pool. The last layout is kept between runs under
  // the key of what it depends on, so an unchanged Library is not laid out again at start.
  auto building = onPool([sections = std::move(sections), current = libraryGraph_, points = libraryGraphPositions_.size(),
                          folder = graphLayoutFolder]() -> std::optional<std::pair<LibraryGraph, PointList>> {
    LibraryGraph graph = LibraryGraph::build(sections);
    if (graph == current && points == graph.nodes.size()) return std::nullopt;
    constexpr double side = GraphGeometry::layoutSide;
    std::optional<fs::path> file;
    if (folder) {
      try {
        file = folder() / "library-graph.layout";
      } catch (const std::exception&) {
        // No data folder: the layout is made, and not kept.
      }
    }
    const std::string key = GraphLayout::key(graph, side);
    if (file)
      if (std::optional<PointList> kept = GraphLayoutCache::read(*file, key, graph.nodes.size(), side))
        return std::make_pair(std::move(graph), std::move(*kept));
    PointList laid = GraphLayout::positions(graph, side);
    if (file) {
      try {
        GraphLayoutCache::write(*file, key, laid);
      } catch (const std::exception&) {
        // Not kept: the next run lays the graph out again.
      }
    }
    return std::make_pair(std::move(graph), std::move(laid));
  });
  auto built = co_await building;
  if (!self || !built || !built.value()) co_return;
  // A graph from an older refresh than the one last drawn is dropped.
  if (generation < graphPublished_) co_return;
  graphPublished_ = generation;
  setLibraryGraph(std::move(built.value()->first));
  setLibraryGraphPositions(std::move(built.value()->second));
}

void LibraryState::setAllWikiPages(PageMap pages) { publishPages(std::make_shared<const PageMap>(std::move(pages))); }

void LibraryState::publishPages(std::shared_ptr<const PageMap> pages) {
  // The refresh that published these lists indexed them beforehand; lists set otherwise are indexed on
  // first use.
  pageIndex_ = std::exchange(preparedIndex_, nullptr);
  const bool same = *allWikiPages_ == *pages;
  allWikiPages_ = std::move(pages);
  if (!same) emit pagesChanged();
}

// ---- The page reader ----

void LibraryState::setSelectedPage(std::optional<PageRef> page) {
  const std::optional<PageRef> old = selectedPage_;
  publish<Publish::ifChanged>(*this, selectedPage_, std::move(page), &LibraryState::selectedPageChanged);
  const std::optional<PageRef> shown = shownPage_ ? std::optional<PageRef>(shownPage_->ref) : std::nullopt;
  if (old == selectedPage_ && shown == selectedPage_) return;
  loadSelectedPage();
}

void LibraryState::setShownPage(std::optional<OpenPage> page) {
  if (shownPage_ == page) return;
  shownPage_ = std::move(page);
  emit shownPageChanged();
}

std::shared_ptr<KnowledgeBase> LibraryState::selectedKB() const {
  if (!selectedPage_) return nullptr;
  const auto found = kbs_.find(selectedPage_->workspaceID);
  return found == kbs_.end() ? nullptr : found->second;
}

QCoro::Task<> LibraryState::loadSelectedPage() {
  QPointer<LibraryState> self(this);
  const std::uint64_t load = ++pageLoads_;
  const auto kb = selectedKB();
  if (!kb || !selectedPage_) {
    setShownPage(std::nullopt);
    co_return;
  }
  const PageRef ref = *selectedPage_;
  auto loading = onPool([kb, ref] {
    Page page = kb->read(ref.pageID);
    return OpenPage{ref, std::move(page), kb->history(ref.pageID), kb->backlinks(ref.pageID)};
  });
  auto loaded = co_await loading;
  // A newer load, or a newer selection, owns the reader now.
  if (!self || load != pageLoads_ || selectedPage_ != ref) co_return;
  // A page that cannot be read (gone, refused, not text) leaves the reader empty without a message.
  setShownPage(loaded ? std::optional(std::move(loaded.value())) : std::nullopt);
}

QCoro::Task<std::optional<Page>> LibraryState::versionPreview(PageVersion version) {
  const auto kb = storeOf(kbs_, shownPage_);
  if (!kb) co_return std::nullopt;
  auto reading = onPool([kb, id = shownPage_->ref.pageID, version] { return kb->readVersion(version, id); });
  auto read = co_await reading;
  // A version that cannot be read leaves the comparison as it was, without a message.
  if (!read) co_return std::nullopt;
  co_return std::move(read.value());
}

QCoro::Task<> LibraryState::restoreVersion(PageVersion version) {
  QPointer<LibraryState> self(this);
  const auto kb = storeOf(kbs_, shownPage_);
  if (!kb) co_return;
  const PageRef ref = shownPage_->ref;
  auto restoring = onPool(&writes_, [kb, id = ref.pageID, version] { kb->revert(id, version); });
  auto restored = co_await restoring;
  if (!self) co_return;
  if (!restored) {
    context_.report(std::string(ReaderTexts::restoreFailedPrefix) + restored.error().sentence());
    co_return;
  }
  emit pagesRewritten();
  context_.report(std::string(ReaderTexts::restoredNotice), NoticeContext::info());
  if (selectedPage_ == ref) {
    QCoro::Task<> reloading = loadSelectedPage();
    co_await reloading;
    if (!self) co_return;
  }
  QCoro::Task<> refreshing = refreshWiki();
  co_await refreshing;
}

QCoro::Task<> LibraryState::deleteShownPage() {
  QPointer<LibraryState> self(this);
  const auto kb = storeOf(kbs_, shownPage_);
  if (!kb) co_return;
  const PageRef ref = shownPage_->ref;
  auto deleting = onPool(&writes_, [kb, id = ref.pageID] { kb->deletePage(id); });
  auto deleted = co_await deleting;
  if (!self) co_return;
  if (!deleted) {
    context_.report(std::string(ReaderTexts::deleteFailedPrefix) + deleted.error().sentence());
    co_return;
  }
  emit pagesRewritten();
  if (selectedPage_ == ref) setSelectedPage(std::nullopt);
  context_.report(std::string(ReaderTexts::deletedNotice), NoticeContext::info());
  QCoro::Task<> refreshing = refreshWiki();
  co_await refreshing;
}

QCoro::Task<> LibraryState::revealShownPage() {
  QPointer<LibraryState> self(this);
  const auto kb = storeOf(kbs_, shownPage_);
  if (!kb) co_return;
  auto locating = onPool([kb, id = shownPage_->ref.pageID] { return kb->location(id); });
  auto located = co_await locating;
  // A location that cannot be formed shows nothing.
  if (!self || !located || !located.value()) co_return;
  if (around_.revealFile) around_.revealFile(*located.value());
}

QCoro::Task<> LibraryState::openShownPageInObsidian() {
  QPointer<LibraryState> self(this);
  const auto kb = storeOf(kbs_, shownPage_);
  if (!kb) co_return;
  if (!OutsideApps::handlerOf(ObsidianLink::bundleIdentifier, OutsideApps::XdgDirs::fromEnvironment())) {
    context_.report(std::string(ReaderTexts::obsidianMissing), NoticeContext::info());
    co_return;
  }
  auto locating = onPool([kb, id = shownPage_->ref.pageID] { return kb->location(id); });
  auto located = co_await locating;
  if (!self) co_return;
  const std::optional<std::string> link =
      located && located.value() ? ObsidianLink::url(located.value()->string()) : std::nullopt;
  if (!link) {
    context_.report(std::string(ReaderTexts::obsidianNoLink));
    co_return;
  }
  if (around_.openUrl && around_.openUrl(*link))
    context_.report(std::string(ReaderTexts::obsidianAsked), NoticeContext::info());
  else context_.report(std::string(ReaderTexts::obsidianRefused));
}

// ---- Citation sources and page links ----

const PageSources::Index& LibraryState::pageIndex() const {
  if (!pageIndex_) pageIndex_ = std::make_shared<const PageSources::Index>(allWikiPages_);
  return *pageIndex_;
}

std::string LibraryState::sourceLabel(const std::string& source) const {
  const PageSources::Parsed parsed = PageSources::parse(source);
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

void LibraryState::openSource(const std::string& source) {
  const PageSources::Parsed parsed = PageSources::parse(source);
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
  emit pageWanted();
  setSelectedPage(PageRef{*section, *page});
}

QCoro::Task<> LibraryState::openPage(std::string name) {
  QPointer<LibraryState> self(this);
  if (std::all_of(allWikiPages().begin(), allWikiPages().end(), [](const auto& entry) { return entry.second.empty(); })) {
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
      emit pageWanted();
      setSelectedPage(PageRef{workspace.id, std::move(*page)});
      co_return;
    }
  }
  context_.report(ReaderTexts::noPageCalled(name), NoticeContext::info());
}

void LibraryState::openPageAt(const std::string& path) {
  if (!selectedPage_) return;
  auto page = PageID::validated(path);
  if (!page) return;
  setSelectedPage(PageRef{selectedPage_->workspaceID, std::move(*page)});
}

}  // namespace orvik
