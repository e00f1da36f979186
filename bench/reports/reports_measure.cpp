// Builds n nodes in three levels under Root (n/1000 top nodes, n/100 middle nodes, the
// rest leaves), n ordinary arcs between random leaves and n/10 composite arcs between
// middle nodes. Times, on an overview of Root showing every node (n views):
//  - __statistics 3 (one pass over the views), beside the same counts taken type by type
//    through the window's per-type counters;
//  - the exact interface of Root with report detail 0, the showing excluded.
// Usage: reports_measure [n] (default 1000000)
#include <tcl.h>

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
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "ExactInterfaces.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "ReportFile.h"
#include "YarlDomain.h"
#include "YarlWindow.h"
#include "YsfLoad.h"

namespace {

enum { kCall = 0, kLevel = 1, kComposite = 2 };

long PerTypeCounts(YarlWindow* w) {
  YarlDomain* domain = YinitGetDomain();
  long sum = 0;
  for (int t = 0; t < domain->NumNodeTypes(); ++t)
    if (w->CountNodesOfType(t) != 0) sum += w->CountVisibleNodesOfType(t);
  for (int t = 0; t < domain->NumArcTypes(); ++t)
    if (w->CountArcsOfType(t) != 0) sum += w->CountVisibleArcsOfType(t);
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  std::string dir = SetUpBenchEditor("reports");
  ConfigSet("TMPDIR", dir.c_str());
  Tcl_Interp* interp = Tcl_CreateInterp();
  SetYclInterpreter(interp);
  Tcl_Eval(interp, "proc w_texteditor {path} {}");

  std::mt19937 random(n);
  BuildThreeLevels(n, true, n, n / 10, kCall, kComposite, random);
  GraphNode* root = EnsureRootNode();
  EditorState* state = GetEditorState();

  auto start = std::chrono::steady_clock::now();
  YarlWindow* w = new YarlWindow(root, YarlWindow::OVERVIEW, -1, YinitGetDomain()->NumNodeTypes(),
                                 YinitGetDomain()->NumArcTypes(), 0, 0);
  state->AddWindow(w);
  w->Rebuild();
  WindowSetActive(w);
  double build = SecondsSince(start);
  std::printf("%d nodes, %d arcs; overview of %d views built in %.2f s\n", state->NodeCount(),
              state->ArcCount(), w->YarlNodeCount(), build);

  start = std::chrono::steady_clock::now();
  StatisticsOp(3);
  double table = SecondsSince(start);
  start = std::chrono::steady_clock::now();
  long sum = PerTypeCounts(w);
  double perType = SecondsSince(start);
  std::printf("__statistics 3: %.3f s (counts type by type: %.3f s)%s\n", table, perType,
              sum == 0 ? " " : "");

  state->SetReportDetail(0);
  start = std::chrono::steady_clock::now();
  ReportOpen();
  SetInterfaceAllTypes();
  NodeExactInterface(root);
  ReportClose();
  double exact = SecondsSince(start);
  std::printf("exact interface of Root, detail 0: %.3f s\n", exact);
  std::FILE* f = std::fopen(ReportPath(), "r");
  char line[256];
  while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr) std::printf("  %s", line);
  if (f != nullptr) std::fclose(f);

  state->CloseAllWindows();
  state->Reset();
  SetYclInterpreter(nullptr);
  Tcl_DeleteInterp(interp);
  std::filesystem::remove_all(dir);
  return 0;
}
