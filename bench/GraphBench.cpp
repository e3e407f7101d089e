// The Library graph: laying out 300, 800, 2,000 and 3,000 nodes with the default iteration counts (250, 120
// and 60), and building the graph of 10,000 pages with 5 page links each.
//
// The layout's graph is built from pages in a dozen folders of two sections with links between them, as
// a real Library looks; its cost is dominated by the repulsion between every pair of nodes, so the counter
// "pairs/s" (node pairs visited per second) compares the sizes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Library/GraphLayout.hpp"
#include "Library/LibraryGraph.hpp"

namespace {

using sundrelane::GraphLayout::positions;
using sundrelane::LibraryGraph;
using sundrelane::PageID;
using sundrelane::PageSearchEntry;
using sundrelane::Uuid;

// `pageCount` pages spread over two sections and twelve folders; page i links to `linksPerPage` pages
// chosen by a fixed pseudo-random sequence, by location slug or by title.
std::vector<LibraryGraph::Section> library(int pageCount, int linksPerPage) {
  std::vector<LibraryGraph::Section> sections = {
      {*Uuid::parse("6F1C2A4E-7D3B-4C55-9E21-0A8B7C6D5E41"), "Work", {}},
      {*Uuid::parse("0B9E8D7C-6A5F-4E3D-8C2B-1A0F9E8D7C6B"), "Home", {}},
  };
  unsigned seed = 2024;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
  for (int i = 0; i < pageCount; ++i) {
    std::string path = "page-" + std::to_string(i);
    if (i % 12 != 0) path = "topic-" + std::to_string(i % 12) + "/" + path;
    if (i % 5 == 0) path = "archive/" + path;
    std::string body;
    for (int l = 0; l < linksPerPage; ++l) {
      const unsigned target = next() % static_cast<unsigned>(pageCount);
      body += "Some prose about the subject, then a link to ";
      body += l % 2 == 0 ? "[[page-" + std::to_string(target) + "]]" : "[[Page " + std::to_string(target) + " notes]]";
      body += ".\n";
    }
    sections[static_cast<std::size_t>(i % 2)].pages.push_back(
        PageSearchEntry::make({PageID::fromPath(path), "Page " + std::to_string(i) + " notes", {}}, {}, body));
  }
  return sections;
}

// A graph of about `nodeCount` nodes: pages with two links each plus their section and folder nodes.
LibraryGraph graphOf(int nodeCount) {
  LibraryGraph graph = LibraryGraph::build(library(nodeCount, 2));
  int pages = 2 * nodeCount - static_cast<int>(graph.nodes.size());  // less the section and folder nodes
  graph = LibraryGraph::build(library(pages, 2));
  while (static_cast<int>(graph.nodes.size()) > nodeCount) graph = LibraryGraph::build(library(--pages, 2));
  return graph;
}

void BM_Layout(benchmark::State& state) {
  const LibraryGraph graph = graphOf(static_cast<int>(state.range(0)));
  const double n = static_cast<double>(graph.nodes.size());
  const double iterations = n <= 300 ? 250 : n <= 800 ? 120 : 60;
  for (auto _ : state) benchmark::DoNotOptimize(positions(graph, 1000));
  state.counters["nodes"] = n;
  state.counters["edges"] = static_cast<double>(graph.edges.size());
  state.counters["pairs/s"] =
      benchmark::Counter(n * (n - 1) / 2 * iterations * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Layout)->Arg(300)->Arg(800)->Arg(2000)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_Build(benchmark::State& state) {
  const std::vector<LibraryGraph::Section> sections = library(static_cast<int>(state.range(0)), 5);
  std::size_t links = 0;
  for (auto _ : state) {
    const LibraryGraph graph = LibraryGraph::build(sections);
    links = graph.linkCount();
    benchmark::DoNotOptimize(links);
  }
  state.counters["links"] = static_cast<double>(links);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Build)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
