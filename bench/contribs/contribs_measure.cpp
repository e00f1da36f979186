// Times a script of edits on a graph of n leaves in groups of 100 below Root, with four
// composite arcs from each group to others: new arcs between leaves, deleted arcs and
// leaves moved to another group, each edit followed by a read of one composite arc's
// strength, and a second run that also reads every list each 100 edits. At two sizes, so
// it shows whether the cost of an edit grows with the graph. The recomputation after a
// load is timed beside, for scale.
// Usage: contribs_measure
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "BenchEditor.h"
#include "Collapse.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "YarlWindow.h"
#include "YsfLoad.h"

namespace {

enum { kCall = 0, kLevel = 1, kComposite = 2 };
enum { kModule = 1, kFunction = 2 };

void Clear(YarlWindow* base) {
  base->DeleteYarlNodes();
  GetEditorState()->Reset();
  base->SetRootNode(EnsureRootNode());
}

void Script(YarlWindow* base, int n, int edits, bool readAll) {
  std::mt19937 random(n);
  GraphNode* root = EnsureRootNode();
  int groups = n / 100;
  LeafGroups shape = BuildLeafGroups(n, groups, kCall, random);
  std::vector<GraphNode*>& tops = shape.tops;
  std::vector<GraphNode*>& leaves = shape.leaves;
  std::vector<GraphArc*>& calls = shape.calls;
  std::vector<GraphArc*> composites;
  std::set<std::pair<int, int>> pairs;
  for (int g = 0; g < groups; ++g) {
    for (int k = 0; k < 4; ++k) {
      int h = static_cast<int>(random() % groups);
      if (h == g || !pairs.insert({g, h}).second) continue;
      composites.push_back(new_grapharc(kComposite, tops[g], tops[h], 0));
    }
  }
  auto start = std::chrono::steady_clock::now();
  reset_composite_arcs(root);
  double reset = SecondsSince(start);
  long read = 0;
  start = std::chrono::steady_clock::now();
  for (int e = 0; e < edits; ++e) {
    ScriptEdit(e, random, leaves, tops, calls, kCall, kLevel);
    read += composites[random() % composites.size()]->GetNumContribs();
    if (readAll && e % 100 == 99)
      for (GraphArc* c : composites) read += c->GetNumContribs();
  }
  double script = SecondsSince(start);
  std::printf("%d leaves, %zu composite arcs: recomputation after a load %.3f s; %d edits%s: %.3f s, %.1f us an edit (%ld read)\n",
              n, composites.size(), reset, edits, readAll ? " with every list read each 100" : "", script,
              script * 1e6 / edits, read);
  Clear(base);
}

}  // namespace

int main() {
  std::string dir = SetUpBenchEditor("contribs");
  YarlWindow* base = GetBaseWindow();
  base->SetRootNode(EnsureRootNode());
  for (bool readAll : {false, true}) {
    Script(base, 30000, 20000, readAll);
    Script(base, 60000, 20000, readAll);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
