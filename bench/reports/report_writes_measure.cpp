// Counts the write system calls of a report (the process's own count in /proc/self/io) and
// times it: the exact interface of Root over n nodes in three levels (n/1000 top nodes,
// n/100 middle nodes, the rest leaves), n calls between random leaves and n/10 composite
// arcs between middle nodes, the showing excluded; at a half, once and twice n so that the
// growth shows.
// Usage: report_writes_measure [n [factor...]] (default n = 50000, factors 0.5 1 2)
#include <tcl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

enum { kCall = 0, kComposite = 2 };

// The write system calls this process has made; -1 where the kernel keeps no count.
long WriteCalls() {
  long count = -1;
  if (std::FILE* f = std::fopen("/proc/self/io", "r")) {
    char line[128];
    while (std::fgets(line, sizeof line, f) != nullptr)
      if (std::strncmp(line, "syscw: ", 7) == 0) count = std::strtol(line + 7, nullptr, 10);
    std::fclose(f);
  }
  return count;
}

void Measure(int n) {
  std::mt19937 random(n);
  BuildThreeLevels(n, true, n, n / 10, kCall, kComposite, random);
  GraphNode* root = EnsureRootNode();
  EditorState* state = GetEditorState();
  state->SetReportDetail(1);
  long before = WriteCalls();
  auto start = std::chrono::steady_clock::now();
  ReportOpen();
  SetInterfaceAllTypes();
  NodeExactInterface(root);
  ReportClose();
  double seconds = SecondsSince(start);
  long writes = WriteCalls() - before;
  long lines = 0, bytes = 0;
  if (std::FILE* f = std::fopen(ReportPath(), "r")) {
    for (int c; (c = std::fgetc(f)) != EOF; ++bytes) lines += c == '\n';
    std::fclose(f);
  }
  std::printf("exact interface of Root, %6d nodes: %ld lines, %ld bytes, %ld write calls, %.3f s\n", n,
              lines, bytes, writes, seconds);
  GetBaseWindow()->DeleteYarlNodes();
  state->Reset();
  GetBaseWindow()->SetRootNode(EnsureRootNode());
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 50000;
  std::vector<double> factors = BenchFactors(argc, argv, 2);
  std::string dir = SetUpBenchEditor("reportwrites");
  ConfigSet("TMPDIR", dir.c_str());
  GetBaseWindow()->SetRootNode(EnsureRootNode());
  Tcl_Interp* interp = Tcl_CreateInterp();
  SetYclInterpreter(interp);
  Tcl_Eval(interp, "proc w_texteditor {path} {}");
  for (double f : factors) {
    Measure(static_cast<int>(n * f));
    std::fflush(stdout);
  }
  SetYclInterpreter(nullptr);
  Tcl_DeleteInterp(interp);
  std::filesystem::remove_all(dir);
  return 0;
}
