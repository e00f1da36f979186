// Times the editing and selection operations whose first forms grew faster than their
// input: copy and clearing of a subtree with many arcs to the outside, __select 10 in a
// window with one hub of in-degree 5000, and __select 8 (spreading) from 1000 nodes.
// Each at two sizes, so the growth shows. Then an arc made through the command __edit 10
// between two leaves of n in 20 subsystems that the base window shows (the leaves are not
// shown, so each edit rebuilds the window), with and without a composite arc from each
// subsystem to the next: at 15k, 60k and 120k leaves, so that it shows whether the
// command grows with the window or with the model.
// Usage: editing_measure [edits] (only the __edit shapes with an argument)
#include <tcl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "YclCommands.h"
#include "YsfLoad.h"

namespace {

enum { kCall = 0, kLevel = 1, kComposite = 2 };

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

// Milliseconds an __edit 10 between two random leaves takes, over the given edits.
double EditThroughCommand(Tcl_Interp* interp, YarlWindow* base, int n, bool composites, int edits) {
  std::mt19937 random(n);
  LeafGroups shape = BuildLeafGroups(n, 20, kCall, random);
  if (composites) {
    for (size_t g = 0; g < shape.tops.size(); ++g)
      new_grapharc(kComposite, shape.tops[g], shape.tops[(g + 1) % shape.tops.size()], 0);
  }
  base->Rebuild();
  WindowSetActive(base);
  auto* surface = static_cast<RecordingWindow*>(base->GetSurface());
  std::vector<std::string> commands;
  for (int e = 0; e < edits; ++e) {
    GraphNode* from = shape.leaves[random() % shape.leaves.size()];
    GraphNode* to = shape.leaves[random() % shape.leaves.size()];
    commands.push_back("__edit 10 " + std::to_string(from->GetId()) + " " + std::to_string(to->GetId()) + " call");
  }
  double seconds = 0;
  for (const std::string& command : commands) {
    surface->ClearCalls();
    auto start = std::chrono::steady_clock::now();
    Tcl_Eval(interp, command.c_str());
    seconds += SecondsSince(start);
  }
  surface->ClearCalls();
  Clear(base);
  return seconds * 1000 / edits;
}

void EditShapes(YarlWindow* base, int edits) {
  Tcl_Interp* interp = Tcl_CreateInterp();
  SetYclInterpreter(interp);
  ycl_register_commands(interp);
  Tcl_Eval(interp, "proc w_yarlerr {path text kind} { return 0 }");
  for (int n : {15000, 60000, 120000}) {
    double with = EditThroughCommand(interp, base, n, true, edits);
    double without = EditThroughCommand(interp, base, n, false, edits);
    std::printf("__edit 10 with %6d leaves in 20 subsystems shown: %.3f ms an edit with 20 composite arcs, %.3f ms without\n",
                n, with, without);
    std::fflush(stdout);
  }
  SetYclInterpreter(nullptr);
  Tcl_DeleteInterp(interp);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = SetUpBenchEditor("editing");
  YarlWindow* base = GetBaseWindow();
  base->SetRootNode(EnsureRootNode());
  if (argc > 1) {
    EditShapes(base, std::atoi(argv[1]));
    std::filesystem::remove_all(dir);
    return 0;
  }
  CopyAndClear(base, 10000);
  CopyAndClear(base, 20000);
  ClientSupplier(base, 10000);
  ClientSupplier(base, 100000);
  Spread(base, 10000);
  Spread(base, 100000);
  EditShapes(base, 300);
  std::filesystem::remove_all(dir);
  return 0;
}
