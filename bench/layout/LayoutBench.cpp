// The layout filters' hot paths in process: reading GRAPH text, the layered
// layout and the spring embedder, on generated graphs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "GraphRead.h"
#include "LayerLayout.h"
#include "SpringEmbed.h"

namespace {

// Layers of 50 nodes, each node below the top with 1 to 3 parents close above it.
std::string LayeredDag(int nodes) {
  // Seeding with the node count makes a given size produce the same text every run, so the reading
  // and layered benchmarks at equal sizes work on identical graphs.
  std::mt19937 rng(nodes);
  const int width = 50;
  std::string text = "GRAPH \"dag\" = DIRECTED\n";
  for (int v = 0; v < nodes; ++v) text += std::to_string(v) + " \"n\" ;\n";
  // Starting at width leaves layer 0 (nodes 0 to 49) without parents, and every edge runs from
  // layer-1 to layer, so the graph has no cycles.
  for (int v = width; v < nodes; ++v) {
    int layer = v / width, i = v % width;
    int parents = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < parents; ++k) {
      // The parent's position is i-4 to i+4, clamped to the layer; for i = 2 a draw of 0 gives -2
      // and becomes 0. Draws can repeat, so a node may get the same parent twice.
      int p = std::clamp(i - 4 + static_cast<int>(rng() % 9), 0, width - 1);
      text += std::to_string((layer - 1) * width + p) + " \"n\" " + std::to_string(v) + " \"\" ;\n";
    }
  }
  return text + "END\n";
}

// A ring of nodes with chords, placed on a grid.
std::string Connected(int nodes) {
  std::string text = "GRAPH \"c\" = UNDIRECTED\n";
  for (int v = 0; v < nodes; ++v) {
    // Node v sits at (v%17*40, v/17*40); v = 20 lands at (120, 40). Its edge to (v+1)%nodes closes
    // the ring at the last node.
    text += std::to_string(v) + " {$ " + std::to_string(v % 17 * 40) + " " + std::to_string(v / 17 * 40) +
            " $} \"n\" " + std::to_string((v + 1) % nodes) + " \"\"";
    // Every third node also links to the node half the ring away; with 100 nodes, node 3 links to
    // 53.
    if (v % 3 == 0 && nodes > 8) text += " " + std::to_string((v + nodes / 2) % nodes) + " \"\"";
    text += " ;\n";
  }
  return text + "END\n";
}

void BM_GraphRead(benchmark::State& state) {
  // The text is built before the loop, so only parsing and deleting are timed.
  std::string text = LayeredDag(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Graph* graph = graph_read_text(text);
    benchmark::DoNotOptimize(graph);
    graph_delete(graph);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_GraphRead)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LayerLayout(benchmark::State& state) {
  std::string text = LayeredDag(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Parsing, freeing the bends and deleting run with the timer paused, so only layer_layout is
    // measured.
    state.PauseTiming();
    Graph* graph = graph_read_text(text);
    state.ResumeTiming();
    if (layer_layout(graph, 100, 100) != 0) state.SkipWithError("layout failed");
    state.PauseTiming();
    layer_free_bends(graph);
    graph_delete(graph);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LayerLayout)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Nodes, then the threads (0: as many as the machine offers).
void BM_SpringEmbed(benchmark::State& state) {
  std::string text = Connected(static_cast<int>(state.range(0)));
  spring_embed_tune(SpringTuning{static_cast<int>(state.range(1)), 0});
  for (auto _ : state) {
    state.PauseTiming();
    Graph* graph = graph_read_text(text);
    state.ResumeTiming();
    if (spring_embed(graph) != 0) state.SkipWithError("layout failed");
    state.PauseTiming();
    graph_delete(graph);
    state.ResumeTiming();
  }
  spring_embed_tune(SpringTuning{});
}
// Real time is reported because the thread runs spread the work over several threads, where CPU
// time of the calling thread would understate it.
BENCHMARK(BM_SpringEmbed)
    ->Args({100, 0})
    ->Args({500, 0})
    ->Args({2000, 1})
    ->Args({2000, 2})
    ->Args({2000, 4})
    ->Args({2000, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
