// Builds graphs of n nodes in three levels under Root (n/1000 top nodes, n/100 middle
// nodes, the rest leaves), 10n ordinary arcs between leaves and n/10 composite arcs
// between middle nodes, and times reset_composite_arcs beside one plain pass over every
// arc, for n = 50k and 100k. Then times a collapse of 10k nodes shown in the base window.
// Usage: collapse_measure [n] (the larger size; default 100000)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BaseWindow.h"
#include "BenchEditor.h"
#include "BenchShapes.h"
#include "Collapse.h"
#include "Config.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "RecordingWindow.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"
#include "YsfLoad.h"

namespace {

enum { kCall = 0, kLevel = 1, kComposite = 2 };

// One pass that touches every arc once, as any walk over the model must.
long PlainPass() {
  long sum = 0;
  EditorState* state = GetEditorState();
  AvlIter it = nullptr;
  for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) {
    AvlIter o = nullptr;
    for (void* a = n->OutArcs().First(o); a != nullptr; a = AvlSet::Next(o))
      sum += static_cast<GraphArc*>(a)->GetDestination()->GetId();
  }
  return sum;
}

void Measure(int n) {
  std::mt19937 random(n);
  BuildThreeLevels(n, false, 10L * n, n / 10, kCall, kComposite, random);
  GraphNode* root = EnsureRootNode();

  auto start = std::chrono::steady_clock::now();
  long sum = PlainPass();
  double plain = SecondsSince(start);
  start = std::chrono::steady_clock::now();
  reset_composite_arcs(root);
  double reset = SecondsSince(start);
  std::printf("%d nodes, %d arcs: plain pass %.3f s, reset_composite_arcs %.3f s, ratio %.2f%s\n",
              GetEditorState()->NodeCount(), GetEditorState()->ArcCount(), plain, reset,
              reset / plain, sum == 0 ? " " : "");
  GetEditorState()->Reset();
}

}  // namespace

int main(int argc, char** argv) {
  int large = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string dir = SetUpBenchEditor("collapse");

  Measure(large / 2);
  Measure(large);

  // A collapse of 10k of 20k nodes shown under Root, with arcs among them all.
  std::mt19937 random(3);
  GraphNode* root = EnsureRootNode();
  YarlWindow* base = GetBaseWindow();
  base->SetRootNode(root);
  std::vector<GraphNode*> nodes;
  for (int i = 0; i < 20000; ++i) {
    GraphNode* node = GutilCreateNode(root, "n", 2);
    YarlNode* view = new YarlNode(node, base);
    view->SetXY(static_cast<int>(random() % 100000), static_cast<int>(random() % 100000));
    base->AddYarlNode(view);
    nodes.push_back(node);
  }
  for (int i = 0; i < 100000; ++i)
    new_grapharc(kCall, nodes[random() % nodes.size()], nodes[random() % nodes.size()], 0);
  WindowSetActive(base);
  EditorState* state = GetEditorState();
  for (int i = 0; i < 10000; ++i) state->SelectNode(nodes[i * 2]);
  auto start = std::chrono::steady_clock::now();
  int id = EditCollapse(YarlPoint{0, 0, 0}, "group", 3);
  std::printf("collapse of 10000 of 20000 nodes with 100000 arcs: %.3f s\n", SecondsSince(start));
  std::filesystem::remove_all(dir);
  return id != 0 ? 0 : 1;
}
