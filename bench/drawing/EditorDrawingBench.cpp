// Select all, unselect all and a full redraw of a window of 20,000 labelled nodes on the
// Tk surface, on an X server of its own. Each reports the X round trips it made (the
// replies it waited for), which a remote display pays for one by one.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <tk.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchEditor.h"
#include "CommandOps.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "Gutil.h"
#include "TKWindow.h"
#include "TkSession.h"
#include "YarlColorMap.h"
#include "YarlWindow.h"

namespace {

long long roundTrips = 0;

}  // namespace

// Every request that waits for the server's answer ends here, XSync included.
extern "C" int _XReply(Display* display, void* reply, int extra, int discard) {
  using Real = int (*)(Display*, void*, int, int);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_XReply"));
  ++roundTrips;
  return real(display, reply, extra, discard);
}

namespace {

constexpr int kNodes = 20000;

TkSession* session = nullptr;
YarlWindow* window = nullptr;

bool SetUp() {
  if (window != nullptr) return true;
  session = new TkSession();
  if (!session->Ok()) return false;
  std::string dir = SetUpBenchEditor("editor-drawing-bench", nullptr);
  if (GetColorMap() == nullptr) SetColorMap(new YarlColorMap());
  GetColorMap()->Update();
  GraphNode* root = EnsureRootNode();
  char label[64];
  for (int i = 0; i < kNodes; ++i) {
    std::snprintf(label, sizeof label, "node_%05d_%s", i, i % 3 == 0 ? "main" : "util");
    GutilCreateNode(root, label, 2);
  }
  window = GetBaseWindow();
  window->SetRootNode(root);
  window->Rebuild();
  window->GetSurface()->Show();
  WindowSetActive(window);
  session->Eval("update");
  std::filesystem::remove_all(dir);
  return window->GetSurface()->HasBackingStore();
}

// Times one step up to the server's having drawn it; the round trips exclude the wait
// at the end.
template <typename Step, typename Between>
void Measure(benchmark::State& state, Step step, Between between) {
  if (!SetUp()) {
    state.SkipWithError("no X server, Tk or pixmap");
    return;
  }
  Display* display = TKWindow::GetDisplay();
  long long trips = 0;
  for (auto _ : state) {
    between();
    XSync(display, False);
    long long before = roundTrips;
    auto start = std::chrono::steady_clock::now();
    step();
    trips += roundTrips - before;
    XSync(display, False);
    state.SetIterationTime(SecondsSince(start));
  }
  state.counters["round_trips"] = static_cast<double>(trips) / state.iterations();
  state.counters["nodes"] = window->YarlNodeCount();
}

void BM_SelectAll(benchmark::State& state) {
  Measure(state, [] { SelectOp(0, 0, nullptr); }, [] { SelectOp(13, 0, nullptr); });
}

void BM_UnselectAll(benchmark::State& state) {
  Measure(state, [] { SelectOp(13, 0, nullptr); }, [] { SelectOp(0, 0, nullptr); });
}

void BM_FullRedraw(benchmark::State& state) {
  Measure(state, [] { window->YarlDisplay(); }, [] {});
}

}  // namespace

BENCHMARK(BM_SelectAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_UnselectAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FullRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
