// Times __select 11 and 12 (the clients and the suppliers shared with the selection) with
// every node selected: n functions under Root, each shown in the base window, with three
// calls each between random functions; at a half, once and twice n so that the growth
// shows. Prints how many nodes each selects, so that two builds can be compared.
// Usage: select_many_measure [n [factor...]] (default n = 20000, factors 0.5 1 2)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchEditor.h"
#include "BenchShapes.h"
#include "CommandOps.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "YarlNode.h"
#include "YarlWindow.h"
#include "YsfLoad.h"

namespace {

enum { kCall = 0 };
enum { kFunction = 2 };

void Measure(int n) {
  std::mt19937 random(n);
  GraphNode* root = EnsureRootNode();
  YarlWindow* base = GetBaseWindow();
  std::vector<GraphNode*> nodes;
  for (int i = 0; i < n; ++i) {
    GraphNode* node = GutilCreateNode(root, "f", kFunction);
    YarlNode* view = new YarlNode(node, base);
    view->SetXY(static_cast<int>(random() % 100000), static_cast<int>(random() % 100000));
    base->AddYarlNode(view);
    nodes.push_back(node);
  }
  for (long i = 0; i < 3L * n; ++i) new_grapharc(kCall, nodes[random() % n], nodes[random() % n], 0);
  base->Rebuild();
  WindowSetActive(base);
  EditorState* state = GetEditorState();
  state->SetArcType(kCall);
  // Nodes that share at least one neighbour with a start.
  state->SetHighThreshold(-1);
  state->SetLowThreshold(1);
  std::printf("select %6d nodes, all selected:", n);
  for (int op : {11, 12}) {
    for (GraphNode* node : nodes) state->SelectNode(node);
    auto start = std::chrono::steady_clock::now();
    SelectOp(op, 0, nullptr);
    double seconds = SecondsSince(start);
    std::printf(" __select %d %.3f s (%d selected);", op, seconds, state->SelectedCount());
  }
  std::printf("\n");
  base->DeleteYarlNodes();
  state->Reset();
  base->SetRootNode(EnsureRootNode());
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 20000;
  std::vector<double> factors = BenchFactors(argc, argv, 2);
  std::string dir = SetUpBenchEditor("selectmany");
  GetBaseWindow()->SetRootNode(EnsureRootNode());
  for (double f : factors) {
    Measure(static_cast<int>(n * f));
    std::fflush(stdout);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
