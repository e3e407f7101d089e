// The in-memory picture of the Library: the page lists, the files that cannot be pages, the scans, and the
// link graph with its layout, republished whole by each refresh.
#include <QPointer>

#include <filesystem>

#include "AppModel/AppModel.hpp"
#include "Library/GraphGeometry.hpp"
#include "Library/GraphLayout.hpp"
#include "Library/GraphLayoutCache.hpp"
#include "Library/LibraryGraph.hpp"

namespace orvik {

using namespace sundrelane;
namespace fs = std::filesystem;

void AppModel::refreshWikiSoon() { refreshWiki(); }

// Every entry into the Library place (also one into the place already shown) reads the sections again, so
// pages changed by other programs show up; with the folder watch a rescan of an unchanged Library is cheap.
// With no section listed there is nothing to read (the launch place is chosen before the sections are
// restored, and restoring reads them).
void AppModel::sidebarModeAssigned(const SidebarMode&) {
  if (sidebarMode_ == SidebarMode::wiki && !workspaces_.empty()) refreshWiki();
}

QCoro::Task<> AppModel::refreshWiki() {
  QPointer<AppModel> self(this);
  const std::uint64_t generation = ++refreshStarted_;
  // Counted until the graph is published too, however the refresh ends.
  struct Counted {
    QPointer<AppModel> model;
    int AppModel::*count;
    ~Counted() {
      if (model) --(model.data()->*count);
    }
  };
  ++refreshesRunning_;
  const Counted counted{self, &AppModel::refreshesRunning_};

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
      settleInterruptedSaves();
    }
  }

  PageSummaryMap pages;
  FileNameMap hidden;
  LibraryScanMap scans;
  const WorkspaceList sections = workspaces_;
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
  auto indexing = onPool([pages] { return std::make_shared<const PageSources::Index>(pages); });
  auto indexed = co_await indexing;
  if (!self) co_return;
  // A newer refresh has already published: this one's picture is older, and dropped.
  if (generation < refreshPublished_) co_return;
  refreshPublished_ = generation;
  if (indexed) preparedIndex_ = indexed.value();
  setAllWikiPages(std::move(pages));
  setHiddenFiles(std::move(hidden));
  setLibraryScans(std::move(scans));

  // The graph and the palette's index are made at the same time; neither waits for the other.
  QCoro::Task<> rebuilding = rebuildLibraryGraph(generation);
  // The palette searches the pages just read.
  QCoro::Task<> paletteIndexing = rebuildPaletteIndex();
  co_await paletteIndexing;
  co_await rebuilding;
  if (!self || generation < refreshPublished_) co_return;
  if (selectedPage_) {
    const auto listed = allWikiPages_.find(selectedPage_->workspaceID);
    const bool exists = listed != allWikiPages_.end() &&
                        std::any_of(listed->second.begin(), listed->second.end(),
                                    [&](const PageSummary& page) { return page.pageID == selectedPage_->pageID; });
    if (!exists) setSelectedPage(std::nullopt);
  }
}

QCoro::Task<> AppModel::rebuildLibraryGraph(std::uint64_t generation) {
  QPointer<AppModel> self(this);
  std::vector<LibraryGraph::Section> sections;
  for (const Workspace& workspace : workspaces_) {
    const auto scan = libraryScans_.find(workspace.id);
    if (scan != libraryScans_.end()) sections.push_back({workspace.id, workspace.name, scan->second.pages});
  }
  // Built and, when it changed, laid out on the thread pool. The last layout is kept between runs under
  // the key of what it depends on, so an unchanged Library is not laid out again at start.
  auto building = onPool([sections = std::move(sections), current = libraryGraph_, points = libraryGraphPositions_.size(),
                          folder = graphLayoutFolder]() -> std::optional<std::pair<LibraryGraph, GraphPointList>> {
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
      if (std::optional<GraphPointList> kept = GraphLayoutCache::read(*file, key, graph.nodes.size(), side))
        return std::make_pair(std::move(graph), std::move(*kept));
    GraphPointList laid = GraphLayout::positions(graph, side);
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

}  // namespace orvik
