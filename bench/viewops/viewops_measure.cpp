// Builds n nodes below Root, shown in the base window, and n arcs between random nodes;
// then times, for each size in the same run:
//  - n calls of __info 0 from a Tcl loop over the node ids;
//  - __select 0, __filter 4 and __filter 5 over all n views;
//  - a view file with every node entry written (__view 0) and read back (__view 1), with
//    drawing suppressed on the surface so that only the file's work is timed;
//  - __file 11 with an empty visitor procedure over the whole graph.
// Usage: viewops_measure [n ...] (default 100000 1000000)
#include <tcl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchEditor.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "RecordingWindow.h"
#include "YarlWindow.h"
#include "YclCommands.h"
#include "YsfLoad.h"

namespace {

enum { kCall = 0 };

double Time(Tcl_Interp* interp, const std::string& script) {
  auto start = std::chrono::steady_clock::now();
  if (Tcl_Eval(interp, script.c_str()) != TCL_OK)
    std::fprintf(stderr, "%s: %s\n", script.c_str(), Tcl_GetStringResult(interp));
  return SecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {100000, 1000000};
  std::string dir = SetUpBenchEditor("viewops");
  Tcl_Interp* interp = Tcl_CreateInterp();
  SetYclInterpreter(interp);
  ycl_register_commands(interp);
  Tcl_Eval(interp, "proc w_yarlerr {path text kind} { return 0 }; proc visit {id kind} {}");
  EditorState* state = GetEditorState();
  YarlWindow* base = GetBaseWindow();
  std::string view = dir + "/bench.vw";
  Tcl_SetVar(interp, "view", view.c_str(), TCL_GLOBAL_ONLY);

  for (int n : sizes) {
    state->Reset();
    GraphNode* root = EnsureRootNode();
    std::mt19937 random(n);
    std::vector<GraphNode*> nodes;
    nodes.reserve(n);
    std::string ids;
    for (int i = 1; i < n; ++i) {
      nodes.push_back(GutilCreateNode(root, "f", 2));
      ids += std::to_string(nodes.back()->GetId()) + " ";
    }
    for (int i = 0; i < n; ++i)
      new_grapharc(kCall, nodes[random() % nodes.size()], nodes[random() % nodes.size()], 0);
    base->SetRootNode(root);
    base->Rebuild();
    WindowSetActive(base);
    RecordingWindow* surface = static_cast<RecordingWindow*>(base->GetSurface());
    surface->Drawing(0);
    surface->ClearCalls();
    Tcl_SetVar(interp, "ids", ids.c_str(), TCL_GLOBAL_ONLY);
    std::printf("%d nodes, %d arcs, %d views in the base window\n", state->NodeCount(),
                state->ArcCount(), base->YarlNodeCount());

    double info = Time(interp, "foreach id $ids { __info 0 $id }");
    double select = Time(interp, "__select 0");
    double filter = Time(interp, "__filter 4");
    int filtered = state->FilteredCount();
    double unfilter = Time(interp, "__filter 5");
    double write = Time(interp, "__view 0 $view");
    long bytes = static_cast<long>(std::filesystem::file_size(view));
    Tcl_Eval(interp, "__select 0");
    double read = Time(interp, "__view 1 $view");
    double visit = Time(interp, "__file 11 visit");
    surface->ClearCalls();
    std::printf("  __info 0 x %d: %.3f s (%.2f us a call)\n", n - 1, info, info * 1e6 / (n - 1));
    std::printf("  __select 0: %.3f s; __filter 4 (%d views): %.3f s; __filter 5: %.3f s\n", select,
                filtered, filter, unfilter);
    std::printf("  view file of %ld bytes: written %.3f s, read back %.3f s\n", bytes, write, read);
    std::printf("  __file 11 over %d nodes and %d arcs: %.3f s\n", state->NodeCount(),
                state->ArcCount(), visit);
    std::fflush(stdout);
    surface->Drawing(1);
  }
  SetYclInterpreter(nullptr);
  Tcl_DeleteInterp(interp);
  std::filesystem::remove_all(dir);
  return 0;
}
