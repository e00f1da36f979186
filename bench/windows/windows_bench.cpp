// Times per 1k nodes at 10k and 100k nodes; each should stay about flat as n grows.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "BaseWindow.h"
#include "Config.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "Layouts.h"
#include "List.h"
#include "NodeViewList.h"
#include "ArcViewList.h"
#include "RecordingWindow.h"
#include "RunProgram.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

enum { kLevel = 0, kCall = 2 };

void Domain() {
  static TempDir dir;
  if (YinitGetDomain() != nullptr) return;
  dir.Write("d/Yarlnode", "A\nB\nCollapse\n");
  dir.Write("d/Yarlarc", "level\ncomposite\ncall\nuse\n");
  ConfigSet("YARLINIT", dir.path().c_str());
  ConfigSet("MAXCANVASDIM", "1280 1024");
  YinitSetDomain("d");
  GetEditorState()->SetLevelType(kLevel);
  BaseWindow::SetFactory(RecordingWindow::Make);
}

// A model that frees itself.
struct Model {
  std::vector<GraphNode*> nodes;
  std::vector<GraphArc*> arcs;
  GraphNode* Node() {
    nodes.push_back(new GraphNode("n"));
    return nodes.back();
  }
  void Arc(GraphNode* a, GraphNode* b, int type) {
    GraphArc* arc = GutilTypeArc(nullptr, a, b, type);
    a->AddArc(arc);
    if (b != a) b->AddArc(arc);
    arcs.push_back(arc);
  }
  ~Model() {
    for (GraphArc* a : arcs) {
      delete a->GetViews();
      delete a;
    }
    for (GraphNode* n : nodes) {
      delete n->GetViews();
      delete n;
    }
  }
};

void PerThousand(benchmark::State& state, int n) {
  state.counters["per_1k_nodes"] = benchmark::Counter(
      n / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// n nodes on a chain of calls with four more random calls each: 5n arcs.
void General(benchmark::State& state, bool draw) {
  Domain();
  int n = static_cast<int>(state.range(0));
  Model m;
  for (int i = 0; i < n; ++i) m.Node();
  std::mt19937 random(7);
  for (int i = 0; i + 1 < n; ++i) m.Arc(m.nodes[i], m.nodes[i + 1], kCall);
  // The model keeps one arc per type and ends.
  std::set<std::pair<int, int>> taken;
  for (int i = 0; i + 1 < n; ++i) taken.insert({i, i + 1});
  while (static_cast<int>(m.arcs.size()) < 5 * n) {
    int a = static_cast<int>(random() % n);
    int b = static_cast<int>(random() % n);
    if (taken.insert({a, b}).second) m.Arc(m.nodes[a], m.nodes[b], kCall);
  }
  AvlSet roots;
  int id = m.nodes[0]->GetId();
  roots.Store(&id, m.nodes[0], compare_id);
  BitSet in(4);
  BitSet out(4);
  out.SetBit(kCall);
  auto w = std::make_unique<YarlWindow>(&roots, in, out, 1, -1, 0, 0, nullptr);
  auto* surface = static_cast<RecordingWindow*>(w->GetSurface());
  // Suppressed, the surface draws and records nothing: the fill alone.
  if (!draw) surface->Drawing(0);
  for (auto _ : state) {
    w->Rebuild();
    surface->ClearCalls();
  }
  state.counters["views"] = w->YarlNodeCount();
  PerThousand(state, n);
  if (!draw) surface->Drawing(1);
}

void BM_GeneralRebuildAndDisplay(benchmark::State& state) { General(state, true); }
void BM_GeneralRebuildOnly(benchmark::State& state) { General(state, false); }

// An OVERVIEW window of a chain or of a star along level arcs, laid out again and again.
void Tree(benchmark::State& state, bool star) {
  Domain();
  int n = static_cast<int>(state.range(0));
  Model m;
  GraphNode* root = m.Node();
  GraphNode* last = root;
  for (int i = 1; i < n; ++i) {
    GraphNode* next = m.Node();
    m.Arc(star ? root : last, next, kLevel);
    last = next;
  }
  YarlWindow w(root, YarlWindow::OVERVIEW, -1, 3, 4, 0, 0);
  YarlNode* view = w.GetYarlNode(root);
  for (auto _ : state) benchmark::DoNotOptimize(LayoutTree(view, 0));
  PerThousand(state, n);
}

void BM_TreeChain(benchmark::State& state) { Tree(state, false); }
void BM_TreeStar(benchmark::State& state) { Tree(state, true); }

void BM_HierarchyStar(benchmark::State& state) {
  Domain();
  int n = static_cast<int>(state.range(0));
  Model m;
  GraphNode* root = m.Node();
  for (int i = 1; i < n; ++i) m.Arc(root, m.Node(), kLevel);
  YarlWindow w(root, YarlWindow::OVERVIEW, -1, 3, 4, 0, 0);
  YarlNode* view = w.GetYarlNode(root);
  for (auto _ : state) WindowArcHierarchy(kLevel, 1, &w, view, 640, 100, 10, 0.0);
  PerThousand(state, n);
}

// A grid of a star's views laid out from near the world's corner: of spacing 100 it is
// moved inwards whole; of spacing 1, finer than the model holds there, it is also spread.
// Each layout alerts on the standard error.
void BM_GridAtTheEdge(benchmark::State& state) {
  Domain();
  int n = static_cast<int>(state.range(0));
  int spacing = static_cast<int>(state.range(1));
  Model m;
  GraphNode* root = m.Node();
  for (int i = 1; i < n; ++i) m.Arc(root, m.Node(), kLevel);
  YarlWindow w(root, YarlWindow::OVERVIEW, -1, 3, 4, 0, 0);
  List views;
  AvlIter it = nullptr;
  for (YarlNode* v = w.FirstYarlNode(it); v != nullptr; v = w.NextYarlNode(it)) views.Prepend(v);
  for (auto _ : state) ArrangeGrid(&w, &views, (1 << 24) - 50, (1 << 24) - 50, spacing);
  PerThousand(state, n);
}

}  // namespace

BENCHMARK(BM_GridAtTheEdge)->Args({10000, 100})->Args({100000, 100})->Args({200000, 100})
    ->Args({10000, 1})->Args({100000, 1})->Args({200000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralRebuildAndDisplay)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeneralRebuildOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeStar)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HierarchyStar)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
