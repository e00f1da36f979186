// Times edits asked through the interpreter, as scripts and the script library ask them,
// so that what every command passes on its way in (its scope, its declaration) is in the
// measure: on three levels under Root with ten calls a node, a window on one middle node,
// k arcs made between its leaves with __edit 10, a tenth of them deleted again with
// __edit 11, and k node names read with __info 0. At a half, once and twice the size.
// Usage: edit_command_measure [n [k [factor ...]]] (default 100000 2000)
#include <tcl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchEditor.h"
#include "BenchShapes.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphNode.h"
#include "YarlWindow.h"
#include "YclCommands.h"

namespace {

enum { kCall = 0, kComposite = 2 };

double Time(Tcl_Interp* interp, const std::string& script) {
  auto start = std::chrono::steady_clock::now();
  if (Tcl_Eval(interp, script.c_str()) != TCL_OK) std::fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
  return SecondsSince(start);
}

void Measure(Tcl_Interp* interp, int n, int k) {
  std::mt19937 random(n);
  ThreeLevels shape = BuildThreeLevels(n, false, 10L * n, n / 10, kCall, kComposite, random);
  GraphNode* mid = shape.mids.front();
  std::vector<int> leaves;
  for (GraphNode* leaf : shape.leaves) {
    if (leaf->AnyAdj(2) != nullptr && leaf->AnyAdj(2)->GetSource() == mid) leaves.push_back(leaf->GetId());
  }
  YarlWindow* base = GetBaseWindow();
  base->SetRootNode(mid);
  base->Rebuild();
  WindowSetActive(base);
  std::string pairs;
  for (int i = 0; i < k; ++i) {
    pairs += std::to_string(leaves[random() % leaves.size()]) + " " + std::to_string(leaves[random() % leaves.size()]) + " ";
  }
  Tcl_SetVar(interp, "pairs", pairs.c_str(), TCL_GLOBAL_ONLY);
  double make = Time(interp, "set made {}; foreach {a b} $pairs { lappend made [__edit 10 $a $b call] }");
  // A deletion redraws the window and walks the arcs near the one deleted: a tenth as many.
  double remove = Time(interp, "foreach arc [lrange [lsort -unique $made] 0 " + std::to_string(k / 10 - 1) +
                                   "] { __edit 11 0 $arc }");
  double info = Time(interp, "foreach {a b} $pairs { __info 0 $a }");
  std::printf("%d nodes, %d arcs, %zu leaves shown: __edit 10 x %d %.3f s (%.1f us), __edit 11 x %d %.3f s (%.1f us), "
              "__info 0 x %d %.3f s (%.2f us)\n",
              GetEditorState()->NodeCount(), GetEditorState()->ArcCount(), leaves.size(), k, make, make * 1e6 / k, k / 10,
              remove, remove * 1e6 / (k / 10), k, info, info * 1e6 / k);
  std::fflush(stdout);
  base->DeleteYarlNodes();
  GetEditorState()->Reset();
  base->SetRootNode(EnsureRootNode());
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  int k = argc > 2 ? std::atoi(argv[2]) : 2000;
  std::string dir = SetUpBenchEditor("editcommand");
  Tcl_Interp* interp = Tcl_CreateInterp();
  SetYclInterpreter(interp);
  ycl_register_commands(interp);
  Tcl_Eval(interp, "proc w_yarlerr {path text kind} { return 0 }");
  for (double factor : BenchFactors(argc, argv, 3)) Measure(interp, static_cast<int>(n * factor), k);
  SetYclInterpreter(nullptr);
  Tcl_DeleteInterp(interp);
  std::filesystem::remove_all(dir);
  return 0;
}
