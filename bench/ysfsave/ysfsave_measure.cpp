// Builds a model of about a million tuples (nodes in three levels under Root, ordinary
// arcs between the leaves, an attribute on every tenth node), saves it with SaveYSF, then
// reads the saved file into ysfsort's tuple set and times ysfsort's writer on the same
// lines. Prints both times and their ratio.
// Usage: ysfsave_measure [nodes] (default 200000; about five tuples a node)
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
#include "Config.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "RecordingWindow.h"
#include "TupleSet.h"
#include "YarlDomain.h"
#include "YarlWindow.h"
#include "YsfLoad.h"
#include "YsfReadWrite.h"
#include "YsfSave.h"

namespace {

}  // namespace

int main(int argc, char** argv) {
  int total = argc > 1 ? std::atoi(argv[1]) : 200000;
  std::string dir = SetUpBenchEditor("ysfsave");
  GraphNode* root = EnsureRootNode();
  GetBaseWindow()->SetRootNode(root);

  std::mt19937 random(1);
  std::vector<GraphNode*> tops, mids, leaves;
  int nTop = total / 1000 + 1, nMid = total / 50 + 1;
  for (int i = 0; i < nTop; ++i) tops.push_back(GutilCreateNode(root, ("t" + std::to_string(i)).c_str(), 1));
  for (int i = 0; i < nMid; ++i)
    mids.push_back(GutilCreateNode(tops[i % nTop], ("m" + std::to_string(i)).c_str(), 1));
  for (int i = nTop + nMid; i < total; ++i) {
    GraphNode* leaf = GutilCreateNode(mids[i % nMid], ("f" + std::to_string(i)).c_str(), 2);
    if (i % 10 == 0) leaf->SetAttr("loc", ("file" + std::to_string(i % 97) + ".c:12").c_str());
    leaves.push_back(leaf);
  }
  for (size_t i = 0; i < leaves.size() * 3; ++i) {
    GraphNode* s = leaves[random() % leaves.size()];
    GraphNode* d = leaves[random() % leaves.size()];
    new_grapharc(0, s, d, 0);
  }

  std::string saved = dir + "/saved.ysf";
  auto start = std::chrono::steady_clock::now();
  int result = SaveYSF(saved.c_str(), GetBaseWindow());
  double saveTime = SecondsSince(start);
  if (result != 0) return 1;

  YsfTupleSet set;
  FILE* in = std::fopen(saved.c_str(), "r");
  ReadYsfTuples(in, set, false, true);
  std::fclose(in);
  std::string written = dir + "/ysfsort.ysf";
  FILE* out = std::fopen(written.c_str(), "w");
  start = std::chrono::steady_clock::now();
  bool ok = WriteYsfTuples(out, set, false, false, false);
  ok = std::fclose(out) == 0 && ok;
  double sortWriteTime = SecondsSince(start);

  std::printf("%zu tuples: SaveYSF %.3f s, ysfsort's writer %.3f s, ratio %.2f\n", set.size(),
              saveTime, sortWriteTime, saveTime / sortWriteTime);

  // The flat form of a window that shows every level, written and read back into the base
  // window of a new model.
  YarlDomain* domain = YinitGetDomain();
  YarlWindow* all = new YarlWindow(root, YarlWindow::OVERVIEW, -1, domain->NumNodeTypes(), domain->NumArcTypes(), 0, 0);
  GetEditorState()->AddWindow(all);
  all->Rebuild();
  WindowSetActive(all);
  std::string flat = dir + "/flat.ysf";
  start = std::chrono::steady_clock::now();
  int arcs = WriteYSF(flat.c_str());
  double flatWriteTime = SecondsSince(start);
  GetEditorState()->Reset();
  root = EnsureRootNode();
  YarlWindow* base = GetBaseWindow();
  base->SetRootNode(root);
  base->Rebuild();
  WindowSetActive(base);
  start = std::chrono::steady_clock::now();
  int made = ReadYSF(flat.c_str());
  double flatReadTime = SecondsSince(start);
  std::printf("flat form: WriteYSF %.3f s (%d arcs), ReadYSF %.3f s (%d nodes)\n", flatWriteTime, arcs,
              flatReadTime, made);
  ok = ok && arcs >= 0 && made >= 0;
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
