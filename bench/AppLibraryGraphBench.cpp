// The Library graph canvas at 2,000 and 10,000 nodes: one frame drawn while the graph is panned (at zoom 1,
// and at zoom 2 where page names are placed too), one frame after the pointer moved from one dot to
// another (only the two dots' neighbourhoods are drawn again), and the hit test of a pointer move.
// A frame here is the canvas's own drawing into an image of 1200 by 800 points; the upload to the screen
// is not counted.
// The pans stay within 40 points of where they began, so the lines drawn at the first frame are shifted, not
// drawn again; a drag that goes more than 200 points further draws them once more (as a zoom does).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <random>
#include <string>

#include "Library/LibraryState.hpp"
#include "Library/GraphCanvas.hpp"
#include "Library/GraphLayout.hpp"
#include "support/TempDir.hpp"

using namespace orvik;
using namespace sundrelane;

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;

// `nodes` nodes or a few more: 4 sections of 10 folders each, the rest pages, each page linking to two
// others. Laid out on the layout's starting spiral, which costs nothing to make.
struct Canvas {
  test::TempDir dir;
  std::unique_ptr<LibraryState> library = std::make_unique<LibraryState>(AppContext{});
  GraphCanvas canvas;
  QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

  explicit Canvas(int nodes) {
    std::vector<Workspace> sections;
    std::vector<LibraryGraph::Section> input;
    for (int s = 0; s < 4; ++s) {
      sections.push_back({Uuid::random(), "Section " + std::to_string(s), {}, "s", "other", std::nullopt});
      input.push_back({sections.back().id, sections.back().name, {}});
    }
    const int pages = nodes - 4 - 40;
    for (int i = 0; i < pages; ++i) {
      input[static_cast<std::size_t>(i % 4)].pages.push_back(PageSearchEntry::make(
          {PageID::fromPath("folder-" + std::to_string(i % 10) + "/page-" + std::to_string(i)),
           "Page number " + std::to_string(i), {}},
          {}, "[[page-" + std::to_string((i * 7 + 3) % pages) + "]] [[page-" + std::to_string((i * 13 + 5) % pages) + "]]"));
    }
    LibraryGraph graph = LibraryGraph::build(input);
    auto points = GraphLayout::positions(graph, 1000, 0);
    library->setWorkspaces(sections);
    library->setLibraryGraph(std::move(graph));
    library->setLibraryGraphPositions(std::move(points));
    canvas.setModel(library.get());
    canvas.setSize(QSizeF(kWidth, kHeight));
    canvas.setFontFamily(QStringLiteral("DejaVu Sans"));
  }

  void draw(const QRect* clip = nullptr) {
    QPainter painter(&image);
    if (clip) painter.setClipRect(*clip);
    painter.fillRect(clip ? *clip : image.rect(), Qt::white);
    canvas.paint(&painter);
  }
};

void BM_PanFrame(benchmark::State& state) {
  Canvas c(static_cast<int>(state.range(0)));
  const double zoom = static_cast<double>(state.range(1));
  while (c.canvas.zoom() < zoom) c.canvas.zoomIn();
  c.draw();  // names measured once per graph, before the frames
  double step = 0;
  for (auto _ : state) {
    step += 1;
    c.canvas.dragTo(QPointF(std::fmod(step, 40), std::fmod(step, 30)));
    c.draw();
  }
  state.counters["nodes"] = static_cast<double>(c.library->libraryGraph().nodes.size());
  state.SetLabel(zoom > 1 ? "panning, zoom 2, page names placed" : "panning, zoom 1");
}
BENCHMARK(BM_PanFrame)->Args({2000, 1})->Args({10000, 1})->Args({2000, 2})->Args({10000, 2})->Unit(benchmark::kMillisecond);

void BM_HoverFrame(benchmark::State& state) {
  Canvas c(static_cast<int>(state.range(0)));
  c.draw();
  // Two page dots to move between.
  const auto& nodes = c.library->libraryGraph().nodes;
  std::vector<QPointF> dots;
  for (std::size_t i = nodes.size() / 2; i < nodes.size() && dots.size() < 2; i += 97)
    if (nodes[i].kind == LibraryGraph::Kind::page) dots.push_back(c.canvas.pointOf(static_cast<int>(i)));
  std::size_t turn = 0;
  for (auto _ : state) {
    const QPointF from = dots[turn % 2];
    const QPointF to = dots[++turn % 2];
    c.canvas.hoverAt(to);
    // What the scene graph repaints: the old and the new dot's neighbourhood.
    const QRect dirty = QRectF(from - QPointF(7, 7), QSizeF(14, 14)).united(QRectF(to - QPointF(7, 7), QSizeF(14, 14))).toAlignedRect();
    c.draw(&dirty);
  }
  state.counters["nodes"] = static_cast<double>(nodes.size());
}
BENCHMARK(BM_HoverFrame)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
  Canvas c(static_cast<int>(state.range(0)));
  c.draw();
  std::mt19937 random(3);
  std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight);
  std::vector<QPointF> at;
  for (int i = 0; i < 1024; ++i) at.emplace_back(x(random), y(random));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(c.canvas.nodeAt(at[i++ % at.size()]));
  state.counters["nodes"] = static_cast<double>(c.library->libraryGraph().nodes.size());
}
BENCHMARK(BM_HitTest)->Arg(10000)->Unit(benchmark::kNanosecond);

}  // namespace
