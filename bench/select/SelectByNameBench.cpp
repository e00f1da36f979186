// Selection by name (__operation 4) over a window of 100k nodes, whose labels are 40 to
// 60 characters long and hold no "x": plain patterns beside patterns of nested stars,
// which a search that gives back one character at a time cannot finish on such labels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BenchEditor.h"
#include "CommandOps.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "Gutil.h"
#include "YarlWindow.h"

namespace {

constexpr int kLabels = 100000;

void SetUpWindow() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string dir = SetUpBenchEditor("select-bench");
  GraphNode* root = EnsureRootNode();
  const char* stems[] = {"main_loop", "init_module", "CUSTOMER-RECORD", "domain_check",
                         "read_file", "print_totals"};
  char label[96];
  for (int i = 0; i < kLabels; ++i) {
    std::snprintf(label, sizeof label, "%s_%07d_%s_%.*s", stems[i % 6], i * 7919 % 1000003,
                  stems[(i / 6) % 6], 10 + i % 20, "abcdefghijklmnopqrstuvw");
    GutilCreateNode(root, label, 2);
  }
  YarlWindow* base = GetBaseWindow();
  base->SetRootNode(root);
  base->Rebuild();
  WindowSetActive(base);
  std::filesystem::remove_all(dir);
}

// Plain patterns first, one whose first character is in every label; then nested stars;
// then one that selects a sixth of the nodes, where selecting costs more than matching;
// last back-references, which only the backtracking search answers.
const char* const kPatterns[] = {"main_x",           "_x",
                                 "_.*x",             ".*.*.*.*x",
                                 ".*.*.*.*.*.*.*.*x", "\\(.*_\\).*.*.*_.*_.*x$",
                                 "main",             "\\(_.\\).*\\1x",
                                 "\\(_[a-z]\\).*\\1"};

void BM_SelectByName(benchmark::State& state) {
  SetUpWindow();
  const char* pattern = kPatterns[state.range(0)];
  int found = 0;
  for (auto _ : state) {
    found = OperationOp(4, pattern, 0);
    benchmark::DoNotOptimize(found);
  }
  state.SetLabel(pattern);
  state.counters["matches"] = found;
  state.SetItemsProcessed(state.iterations() * kLabels);
}

}  // namespace

BENCHMARK(BM_SelectByName)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
