// Times the editing and selection operations whose first forms grew faster than their
// input: copy and clearing of a subtree with many arcs to the outside, __select 10 in a
// window with one hub of in-degree 5000, and __select 8 (spreading) from 1000 nodes.
// Each at two sizes, so the growth shows.
// Usage: editing_measure
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchEditor.h"
#include "ClipboardEdit.h"
#include "CommandOps.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "YarlWindow.h"
#include "YsfLoad.h"

namespace {

enum { kCall = 0, kLevel = 1 };

void Clear(YarlWindow* base) {
  EditClearClipboard();
  base->DeleteYarlNodes();
  GetEditorState()->Reset();
  base->SetRootNode(EnsureRootNode());
}

// A tree of n nodes (eight children a node) below one top node, beside n/4 outside nodes
// under Root, with 5n arcs from the tree to the outside and n/2 back.
void CopyAndClear(YarlWindow* base, int n) {
  std::mt19937 random(n);
  GraphNode* root = EnsureRootNode();
  std::vector<GraphNode*> tree{GutilCreateNode(root, "top", 1)};
  for (int i = 1; i < n; ++i) tree.push_back(GutilCreateNode(tree[(i - 1) / 8], "t", 2));
  std::vector<GraphNode*> outside;
  for (int i = 0; i < n / 4; ++i) outside.push_back(GutilCreateNode(root, "o", 2));
  for (long i = 0; i < 5L * n; ++i)
    new_grapharc(kCall, tree[random() % tree.size()], outside[random() % outside.size()], 0);
  for (int i = 0; i < n / 2; ++i)
    new_grapharc(kCall, outside[random() % outside.size()], tree[random() % tree.size()], 0);
  EditorState* state = GetEditorState();
  int arcs = state->ArcCount();
  state->SelectNode(tree[0]);
  auto start = std::chrono::steady_clock::now();
  EditCopy(base);
  double copy = SecondsSince(start);
  int copies = state->NodeCount();
  start = std::chrono::steady_clock::now();
  EditClearClipboard();
  double clear = SecondsSince(start);
  std::printf("copy of a %d-node tree with %d arcs: %.3f s; clearing the copy: %.3f s (%d nodes after copy)\n",
              n, arcs, copy, clear, copies);
  Clear(base);
}

// n nodes shown in the base window, each calling two others, and 5000 calling one hub.
void Graph(YarlWindow* base, int n, std::vector<GraphNode*>& nodes) {
  std::mt19937 random(n);
  GraphNode* root = EnsureRootNode();
  for (int i = 0; i < n; ++i) nodes.push_back(GutilCreateNode(root, "n", 2));
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 2; ++k) new_grapharc(kCall, nodes[i], nodes[random() % nodes.size()], 0);
  for (int i = 1; i <= 5000; ++i) new_grapharc(kCall, nodes[i], nodes[0], 0);
  base->Rebuild();
  WindowSetActive(base);
}

void ClientSupplier(YarlWindow* base, int n) {
  std::vector<GraphNode*> nodes;
  Graph(base, n, nodes);
  EditorState* state = GetEditorState();
  state->SetArcType(kCall);
  for (auto [high, low] : {std::pair<float, float>{0, 0}, {-1, 2}}) {
    state->SetHighThreshold(high);
    state->SetLowThreshold(low);
    auto start = std::chrono::steady_clock::now();
    int selected = SelectOp(10, 0, nullptr);
    std::printf("__select 10 in a window of %d views (hub in-degree 5000, thresholds %g..%g): %.3f s, %d selected\n",
                n, low, high, SecondsSince(start), selected);
    state->ClearSelection();
  }
  state->SetHighThreshold(0);
  state->SetLowThreshold(0);
  Clear(base);
}

void Spread(YarlWindow* base, int n) {
  std::vector<GraphNode*> nodes;
  Graph(base, n, nodes);
  EditorState* state = GetEditorState();
  std::mt19937 random(7);
  for (int i = 0; i < 1000; ++i) state->SelectNode(nodes[random() % nodes.size()]);
  auto start = std::chrono::steady_clock::now();
  int selected = SelectOp(8, 1, nullptr);
  std::printf("__select 8 from 1000 nodes in a window of %d views: %.3f s, %d selected\n", n,
              SecondsSince(start), selected);
  state->ClearSelection();
  Clear(base);
}

}  // namespace

int main() {
  std::string dir = SetUpBenchEditor("editing");
  YarlWindow* base = GetBaseWindow();
  base->SetRootNode(EnsureRootNode());
  CopyAndClear(base, 10000);
  CopyAndClear(base, 20000);
  ClientSupplier(base, 10000);
  ClientSupplier(base, 100000);
  Spread(base, 10000);
  Spread(base, 100000);
  std::filesystem::remove_all(dir);
  return 0;
}
