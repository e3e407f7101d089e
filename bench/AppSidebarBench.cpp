// The sidebar's list with a large Library and many chats: what unfolding, selecting, adding a chat,
// refreshing the Library, folding a folder and scrolling a screenful of rows cost.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "App/App.hpp"
#include "AppModel/AppModel.hpp"
#include "Base/Timers.hpp"
#include "Sidebar/SidebarRows.hpp"
#include "support/TempDir.hpp"

using namespace orvik;
using namespace sundrelane;

namespace {

constexpr int kChats = 5000;
constexpr int kPages = 10000;
// Pages are dealt out by index modulo this, so section 0 gets 3,334 of the 10,000 pages and the
// other two 3,333 each.
constexpr int kSections = 3;


std::vector<Conversation> chats() {
  std::vector<Conversation> out;
  out.reserve(kChats);
  for (int i = 0; i < kChats; ++i) {
    // The two flags depend only on the index, so each run sees the same mix: chat 3 has just the
    // first set, chat 50 just the second, chat 150 both.
    Conversation c = Conversation::started(i % 3 == 0, i % 50 == 0);
    c.title = "Conversation about topic " + std::to_string(i);
    out.push_back(std::move(c));
  }
  return out;
}

std::vector<Workspace> sections() {
  std::vector<Workspace> out(kSections);
  for (int i = 0; i < kSections; ++i) {
    out[static_cast<std::size_t>(i)].id = Uuid::random();
    out[static_cast<std::size_t>(i)].name = "Section " + std::to_string(i);
  }
  return out;
}

// kPages pages over the sections, in folders two levels deep.
LibraryState::PageMap pages(const std::vector<Workspace>& sections) {
  LibraryState::PageMap out;
  for (int i = 0; i < kPages; ++i) {
    const Workspace& section = sections[static_cast<std::size_t>(i % kSections)];
    // 20, 7 and 3 share no factor, so every section gets all 20 areas with all 7 topics in each,
    // about 24 pages to a topic. Page 43 lands in section 1 as area-3/topic-1/page-43.
    const std::string path = "area-" + std::to_string(i % 20) + "/topic-" + std::to_string(i % 7) + "/page-" +
                             std::to_string(i);
    out[section.id].push_back(PageSummary{PageID::fromPath(path), "Page " + std::to_string(i), {}});
  }
  return out;
}

// A model with the chats and the Library (when asked for) and one sidebar's rows on it, with the places
// `unfolded` unfolded.
struct Sidebar {
  // Members are destroyed in reverse order: the rows go before the model they are attached to,
  // `top` before the model it was built on, and the folder holding the settings file last.
  test::TempDir dir;
  std::unique_ptr<AppModel> model =
      std::make_unique<AppModel>(std::make_shared<SettingsStore>(dir / "settings.json"));
  App top{*model};
  std::vector<Conversation> chatList;
  std::vector<Workspace> sectionList = sections();
  LibraryState::PageMap library;
  SidebarRows rows;

  // The sections are set even without the Library, which then has no pages. The rows are attached
  // only after the lists are filled, so filling them costs the rows no updates.
  Sidebar(bool withChats, bool withLibrary, std::initializer_list<const char*> unfolded) {
    if (withChats) chatList = chats();
    if (withLibrary) library = pages(sectionList);
    model->chats().setConversations(chatList);
    top.library().setWorkspaces(sectionList);
    top.library().setAllWikiPages(library);
    rows.setModel(model.get());
    // This flips a place rather than setting it, so a place named twice would end up as it began.
    for (const char* place : unfolded) rows.toggleExpanded(QString::fromLatin1(place));
  }
};

void BM_UnfoldChatList(benchmark::State& state) {
  Sidebar sidebar(true, false, {});
  for (auto _ : state) {
    // Both calls are timed, so the reported figure is for the pair, and each pass starts folded
    // again.
    sidebar.rows.toggleExpanded("orvikAI");  // unfold
    sidebar.rows.toggleExpanded("orvikAI");  // fold
  }
}
BENCHMARK(BM_UnfoldChatList)->Unit(benchmark::kMillisecond);

void BM_SelectChat(benchmark::State& state) {
  Sidebar sidebar(true, false, {"orvikAI"});
  std::size_t i = 0;
  // 7919 shares no factor with 5,000, so every chat is selected once before any repeats, in far
  // jumps: 0, 2919, 838.
  for (auto _ : state) sidebar.model->setSelectedID(sidebar.chatList[(i++ * 7919) % sidebar.chatList.size()].id);
}
BENCHMARK(BM_SelectChat)->Unit(benchmark::kMillisecond);

void BM_NewChatAtTheTop(benchmark::State& state) {
  Sidebar sidebar(true, false, {"orvikAI"});
  for (auto _ : state) {
    sidebar.model->chats().modifyConversations([](auto& list) { list.insert(list.begin(), Conversation::started(false, false)); });
    state.PauseTiming();
    // Taking the chat out again, untimed, keeps the list at 5,000 however many passes run.
    sidebar.model->chats().modifyConversations([](auto& list) { list.erase(list.begin()); });
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NewChatAtTheTop)->Unit(benchmark::kMillisecond);

void BM_LibraryRefresh(benchmark::State& state) {
  Sidebar sidebar(false, true, {"library"});
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied untimed, so that each timed call goes from no pages to all 10,000 instead of setting
    // the same map again.
    sidebar.top.library().setAllWikiPages({});
    state.ResumeTiming();
    sidebar.top.library().setAllWikiPages(sidebar.library);
  }
}
BENCHMARK(BM_LibraryRefresh)->Unit(benchmark::kMillisecond);

void BM_FoldAFolder(benchmark::State& state) {
  Sidebar sidebar(false, true, {"library"});
  // The key is put together by hand and has to match the one the rows use. Area-3 of section 1
  // holds 166 pages: 43, 103 and so on up to 9943.
  const QString key = QString::fromStdString("folder-" + sidebar.sectionList[1].id.string() + "-folder:area-3");
  // Each pass flips the folder, so the reported time averages both directions.
  for (auto _ : state) sidebar.rows.toggleFold(key);
}
BENCHMARK(BM_FoldAFolder)->Unit(benchmark::kMillisecond);

void BM_RevealLibrary(benchmark::State& state) {
  Sidebar sidebar(false, true, {});
  for (auto _ : state) {
    sidebar.model->raiseLibraryRevealToken();
    state.PauseTiming();
    // These toggles undo the reveal only if it left the library and each section unfolded; a
    // change to what it unfolds needs the same change here.
    sidebar.rows.toggleExpanded("library");
    for (const auto& section : sidebar.sectionList)
      sidebar.rows.toggleFold(QString::fromStdString("ws-" + section.id.string()));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RevealLibrary)->Unit(benchmark::kMillisecond);

// A screenful of rows read as a list view reads them while scrolling, with the chats and the Library
// unfolded.
void BM_ScrollAScreenful(benchmark::State& state) {
  Sidebar sidebar(true, true, {"orvikAI", "library"});
  const int count = sidebar.rows.rowCount();
  // Fetched once, so that building the list of roles is not part of the timing.
  const auto roles = sidebar.rows.roleNames().keys();
  int at = 0;
  for (auto _ : state) {
    for (int r = 0; r < 40; ++r)
      for (int role : roles) benchmark::DoNotOptimize(sidebar.rows.data(sidebar.rows.index((at + r) % count), role));
    // The start moves on by 997 rows, wrapping at the end, so successive screenfuls do not
    // overlap: rows 0 to 39, then 997 to 1036.
    at = (at + 997) % count;
  }
  state.counters["rows"] = count;
}
BENCHMARK(BM_ScrollAScreenful)->Unit(benchmark::kMicrosecond);

}  // namespace
