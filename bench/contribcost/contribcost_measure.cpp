// Times the work contributor lists add to everyday operations, each shape at a half,
// once and twice its size so that the growth shows:
//  collapse: Root holds leaves L0..Ln-1 and a subsystem T with M0..Mn-1, each Li calling
//    Mi; the collapse of every Li into one node, the first save after it, a save after one
//    new node below the collapsed one, and a save of the same graph never collapsed
//    (n = 8000);
//  flat: n functions under Root with three calls each, a collapse of n/5 of them, then
//    one new member without arcs followed by a redraw, beside a redraw alone (n = 12000);
//  edits: n leaves in 20 subsystems, one composite arc from each subsystem to another, a
//    script of new, deleted and moved arcs, each followed by a read of one composite
//    arc's strength, beside the same script without composite arcs (n = 60000);
//  nested: n subsystems each inside the last, each holding a leaf that calls the next
//    one's leaf and a composite arc from that leaf to the next subsystem; the load of
//    their save with the recomputation after it (n = 8000);
//  deep: a file of n subsystems C0..Cn-1 each inside the last, X inside the deepest
//    calling E below D, and a composite arc from every Ci to D; its load with the
//    recomputation, then a call from X to E2 beside E made, read and deleted (an edit),
//    the same edit through the commands __edit 10 and __edit 11 with the base window
//    showing C0 and D, and 1, 2, 8 and every list read after one edit beside all of them
//    recomputed in one pass;
//  cycle: the same with a level arc C1 -> C0 closing a cycle above the chain;
//  parents: the same with every Ci also a child of Ci-2, and the peak memory so far;
//  few: the deep shape with composite arcs from C0..C7 only, so that few lists are marked;
//  wide: n nested Ci, each with a composite arc to a Di of its own under Root holding Ei,
//    and n leaves inside the deepest Ci calling E0;
//  spread: the same with leaf j calling Ej;
//  copies: the same with the leaves below a node P inside both the deepest Ci and a Q
//    of its own, which has a composite arc to D0 (so P's list merges copies of both);
//  pairs: n nested Ci each with a composite arc to a Zi of its own, n nested Di each with
//    one from a Yi of its own, a composite arc from C0 to D0, and n leaves inside the
//    deepest Ci each calling one of n leaves inside the deepest Di;
//  ends: the same with each leaf inside the deepest Di also entered by a composite arc
//    from Y0, so that each call has destinations of its own (n = 8000 for each);
//  grid: r chains of r nested Ci and r chains of r nested Di (2 r r = n nodes, n = 8000),
//    a composite arc from each Ci to the Di at its place in the chain of the same number,
//    and a call from the leaf inside each chain of Ci to the leaf inside each chain of Di:
//    no two calls share a pair of lists, so each walks the r nodes above one of its ends.
// Usage: contribcost_measure [shape [factor...]] (default every shape at 0.5 1 2)
#include <sys/resource.h>
#include <tcl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BenchEditor.h"
#include "Collapse.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "YarlNode.h"
#include "YarlWindow.h"
#include "YclCommands.h"
#include "YsfLoad.h"
#include "YsfSave.h"

namespace {

enum { kCall = 0, kLevel = 1, kComposite = 2 };
enum { kModule = 1, kFunction = 2, kCollapse = 3 };

std::string dir;
Tcl_Interp* interp = nullptr;

using Clock = std::chrono::steady_clock;

void Clear() {
  YarlWindow* base = GetBaseWindow();
  base->DeleteYarlNodes();
  GetEditorState()->Reset();
  base->SetRootNode(EnsureRootNode());
}

// A node below Root with a view in the base window.
GraphNode* Shown(GraphNode* root, const char* name, int type, std::mt19937& random) {
  GraphNode* node = GutilCreateNode(root, name, type);
  YarlNode* view = new YarlNode(node, GetBaseWindow());
  view->SetXY(static_cast<int>(random() % 100000), static_cast<int>(random() % 100000));
  GetBaseWindow()->AddYarlNode(view);
  return node;
}

double TimedSave(const char* name) {
  std::string path = dir + "/" + name;
  auto start = Clock::now();
  SaveYSF(path.c_str(), GetBaseWindow());
  return SecondsSince(start);
}

void CollapseShape(int n) {
  std::mt19937 random(n);
  GraphNode* root = EnsureRootNode();
  std::vector<GraphNode*> leaves;
  for (int i = 0; i < n; ++i) leaves.push_back(Shown(root, "L", kFunction, random));
  GraphNode* t = Shown(root, "T", kModule, random);
  for (int i = 0; i < n; ++i) new_grapharc(kCall, leaves[i], GutilCreateNode(t, "M", kFunction), 0);
  double plain = TimedSave("plain.ysf");
  WindowSetActive(GetBaseWindow());
  EditorState* state = GetEditorState();
  for (GraphNode* leaf : leaves) state->SelectNode(leaf);
  auto start = Clock::now();
  int id = EditCollapse(YarlPoint{0, 0, 0}, "group", kCollapse);
  double collapse = SecondsSince(start);
  double first = TimedSave("first.ysf");
  GraphNode* group = state->NodeById(id);
  GutilCreateNode(group, "new", kFunction);
  double afterEdit = TimedSave("edited.ysf");
  std::printf("collapse %6d leaves: collapse %.3f s; save %.3f s, after an edit %.3f s; uncollapsed save %.3f s (%.2f / %.2f times)\n",
              n, collapse, first, afterEdit, plain, first / plain, afterEdit / plain);
  Clear();
}

void FlatShape(int n) {
  std::mt19937 random(n);
  GraphNode* root = EnsureRootNode();
  std::vector<GraphNode*> nodes;
  for (int i = 0; i < n; ++i) nodes.push_back(Shown(root, "f", kFunction, random));
  for (long i = 0; i < 3L * n; ++i) new_grapharc(kCall, nodes[random() % n], nodes[random() % n], 0);
  YarlWindow* base = GetBaseWindow();
  base->Rebuild();
  WindowSetActive(base);
  EditorState* state = GetEditorState();
  for (int i = 0; i < n / 5; ++i) state->SelectNode(nodes[i * 5]);
  auto start = Clock::now();
  int id = EditCollapse(YarlPoint{0, 0, 0}, "group", kCollapse);
  double collapse = SecondsSince(start);
  int composites = 0;
  GraphNode* group = state->NodeById(id);
  for (int way : {0, 1}) {
    AvlIter it = nullptr;
    int d = way;
    for (GraphArc* a = group->FirstArc(it, kComposite, d); a != nullptr; a = group->NextArc(it, kComposite, d)) ++composites;
  }
  base->YarlDisplay();
  start = Clock::now();
  base->YarlDisplay();
  double redraw = SecondsSince(start);
  start = Clock::now();
  GutilCreateNode(group, "new", kFunction);
  base->YarlDisplay();
  double edit = SecondsSince(start);
  std::printf("flat %6d, collapse of %d (%d composite arcs): %.3f s; new member and redraw %.3f s, redraw alone %.3f s (%.2f times)\n",
              n, n / 5, composites, collapse, edit, redraw, edit / redraw);
  Clear();
}

double EditScript(int n, bool withComposites, int edits) {
  std::mt19937 random(n);
  GraphNode* root = EnsureRootNode();
  constexpr int kGroups = 20;
  LeafGroups shape = BuildLeafGroups(n, kGroups, kCall, random);
  std::vector<GraphNode*>& tops = shape.tops;
  std::vector<GraphNode*>& leaves = shape.leaves;
  std::vector<GraphArc*>& calls = shape.calls;
  std::vector<GraphArc*> composites;
  if (withComposites) {
    for (int g = 0; g < kGroups; ++g) composites.push_back(new_grapharc(kComposite, tops[g], tops[(g + 7) % kGroups], 0));
    reset_composite_arcs(root);
  }
  long read = 0;
  auto start = Clock::now();
  for (int e = 0; e < edits; ++e) {
    ScriptEdit(e, random, leaves, tops, calls, kCall, kLevel);
    if (!composites.empty()) read += composites[random() % composites.size()]->GetNumContribs();
  }
  double seconds = SecondsSince(start);
  Clear();
  return seconds * 1e3 / edits + (read < 0 ? 1 : 0);
}

void EditsShape(int n) {
  int edits = 600;
  double with = EditScript(n, true, edits);
  double without = EditScript(n, false, edits);
  std::printf("edits %6d leaves, 20 composite arcs: %.3f ms an edit; without them %.3f ms\n", n, with, without);
}

void NestedShape(int n) {
  GraphNode* root = EnsureRootNode();
  GraphNode* parent = root;
  std::vector<GraphNode*> subsystems, leaves;
  for (int i = 0; i < n; ++i) {
    GraphNode* s = GutilCreateNode(parent, "S", kModule);
    subsystems.push_back(s);
    leaves.push_back(GutilCreateNode(s, "L", kFunction));
    parent = s;
  }
  for (int i = 0; i + 1 < n; ++i) {
    new_grapharc(kCall, leaves[i], leaves[i + 1], 0);
    new_grapharc(kComposite, leaves[i], subsystems[i + 1], 0);
  }
  std::string path = dir + "/nested.ysf";
  SaveYSF(path.c_str(), GetBaseWindow());
  Clear();
  auto start = Clock::now();
  LoadYSF(path.c_str());
  double load = SecondsSince(start);
  start = Clock::now();
  reset_composite_arcs(GetRootNode());
  double reset = SecondsSince(start);
  std::printf("nested %6d subsystems: load %.3f s, recomputation after it %.3f s, together %.3f s\n", n, load,
              reset, load + reset);
  Clear();
}

// The deep shapes as a file: a level cycle or second parents are what a file may hold.
std::string DeepFile(int n, const char* variant) {
  bool copies = std::strcmp(variant, "copies") == 0;
  bool spread = copies || std::strcmp(variant, "spread") == 0;
  bool wide = spread || std::strcmp(variant, "wide") == 0;
  bool ends = std::strcmp(variant, "ends") == 0;
  std::string text = "n!type\t\"1!Root\"\t\"Unknown\"\n";
  int arcId = 10 * n + 100;
  auto node = [](int id, const char* name) { return std::to_string(id) + "!" + name; };
  auto arc = [&](const char* type, const std::string& from, const std::string& to) {
    text += std::string("a!") + type + "\t" + from.substr(0, from.find('!')) + "!" + std::to_string(arcId++) +
            "\t\"" + to + "\"\n";
  };
  if (std::strcmp(variant, "grid") == 0) {
    int r = static_cast<int>(std::sqrt(n / 2.0));
    auto at = [&](int block, int u, int i, const char* name) { return node(10 + block * r * r + u * r + i, name); };
    for (int u = 0; u < r; ++u) {
      for (int i = 0; i < r; ++i) {
        arc("level", i == 0 ? "1!Root" : at(0, u, i - 1, "C"), at(0, u, i, "C"));
        arc("level", i == 0 ? "1!Root" : at(1, u, i - 1, "D"), at(1, u, i, "D"));
        arc("composite", at(0, u, i, "C"), at(1, u, i, "D"));
      }
      arc("level", at(0, u, r - 1, "C"), at(2, 0, u, "L"));
      arc("level", at(1, u, r - 1, "D"), at(2, 1, u, "M"));
    }
    for (int u = 0; u < r; ++u)
      for (int v = 0; v < r; ++v) arc("call", at(2, 0, u, "L"), at(2, 1, v, "M"));
    return text;
  }
  if (ends || std::strcmp(variant, "pairs") == 0) {
    auto at = [&](int block, int i, const char* name) { return node(10 + block * n + i, name); };
    for (int i = 0; i < n; ++i) {
      arc("level", i == 0 ? "1!Root" : at(0, i - 1, "C"), at(0, i, "C"));
      arc("level", i == 0 ? "1!Root" : at(2, i - 1, "D"), at(2, i, "D"));
      arc("level", "1!Root", at(1, i, "Z"));
      arc("level", "1!Root", at(3, i, "Y"));
      arc("composite", at(0, i, "C"), at(1, i, "Z"));
      arc("composite", at(3, i, "Y"), at(2, i, "D"));
    }
    arc("composite", at(0, 0, "C"), at(2, 0, "D"));
    for (int j = 0; j < n; ++j) {
      arc("level", at(0, n - 1, "C"), at(4, j, "L"));
      arc("level", at(2, n - 1, "D"), at(5, j, "M"));
      arc("call", at(4, j, "L"), at(5, j, "M"));
      if (ends) arc("composite", at(3, 0, "Y"), at(5, j, "M"));
    }
    return text;
  }
  auto c = [&](int i) { return node(10 + i, "C"); };
  std::string d = node(10 + n, "D"), e = node(11 + n, "E"), e2 = node(12 + n, "E2"), x = node(13 + n, "X");
  arc("level", "1!Root", c(0));
  for (int i = 0; i + 1 < n; ++i) arc("level", c(i), c(i + 1));
  if (std::strcmp(variant, "cycle") == 0) arc("level", c(1), c(0));
  if (std::strcmp(variant, "parents") == 0)
    for (int i = 2; i < n; ++i) arc("level", c(i - 2), c(i));
  if (wide) {
    for (int i = 0; i < n; ++i) {
      std::string di = node(14 + n + 2 * i, "D"), ei = node(15 + n + 2 * i, "E");
      arc("level", "1!Root", di);
      arc("level", di, ei);
      arc("composite", c(i), di);
    }
    std::string e0 = node(15 + n, "E");
    std::string p = c(n - 1);
    if (copies) {
      p = node(14 + 4 * n, "P");
      std::string q = node(15 + 4 * n, "Q");
      arc("level", c(n - 1), p);
      arc("level", "1!Root", q);
      arc("level", q, p);
      arc("composite", q, node(14 + n, "D"));
    }
    for (int j = 0; j < n; ++j) {
      std::string leaf = node(14 + 3 * n + j, "L");
      arc("level", p, leaf);
      arc("call", leaf, spread ? node(15 + n + 2 * j, "E") : e0);
    }
    return text;
  }
  arc("level", c(n - 1), x);
  arc("level", "1!Root", d);
  arc("level", d, e);
  arc("level", d, e2);
  arc("call", x, e);
  int composites = std::strcmp(variant, "few") == 0 ? 8 : n;
  for (int i = 0; i < composites; ++i) arc("composite", c(i), d);
  return text;
}

long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

void DeepShape(const char* variant, int n) {
  std::string path = dir + "/deep.ysf";
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fputs(DeepFile(n, variant).c_str(), f);
    std::fclose(f);
  }
  Clear();
  auto start = Clock::now();
  LoadYSF(path.c_str());
  reset_composite_arcs(GetRootNode());
  double load = SecondsSince(start);
  EditorState* state = GetEditorState();
  long lists = 0;
  AvlIter it = nullptr;
  for (GraphNode* node = state->FirstNode(it); node != nullptr; node = EditorState::NextNode(it)) {
    AvlIter arcs = nullptr;
    int way = 1;
    for (GraphArc* a = node->FirstArc(arcs, kComposite, way); a != nullptr; a = node->NextArc(arcs, kComposite, way))
      lists += a->GetNumContribs();
  }
  std::printf("%s %6d: load and recomputation %.3f s, %ld contributors", variant, n, load, lists);
  if (std::strcmp(variant, "deep") == 0 || std::strcmp(variant, "cycle") == 0 || std::strcmp(variant, "parents") == 0) {
    GraphNode* x = state->NodeById(13 + n);
    GraphNode* e2 = state->NodeById(12 + n);
    GraphNode* d = state->NodeById(10 + n);
    GraphArc* top = state->NodeById(10)->FindArc(d, 1);
    constexpr int kEdits = 40;
    start = Clock::now();
    // The processor's time beside the clock's: on a loaded machine the clock's varies most.
    std::clock_t cpu = std::clock();
    long read = 0;
    for (int k = 0; k < kEdits; ++k) {
      GraphArc* call = new_grapharc(kCall, x, e2, 0);
      read += top->GetNumContribs();
      WindowDeleteArc(call);
      read += top->GetNumContribs();
    }
    double seconds = SecondsSince(start);
    std::printf("; an edit (a call made and read, deleted and read) %.3f ms, %.3f ms of processor time (%ld read)",
                seconds * 1e3 / kEdits, static_cast<double>(std::clock() - cpu) * 1e3 / CLOCKS_PER_SEC / kEdits,
                read);
    YarlWindow* base = GetBaseWindow();
    base->Rebuild();
    WindowSetActive(base);
    std::string make = "__edit 10 " + std::to_string(x->GetId()) + " " + std::to_string(e2->GetId()) + " call";
    std::string remove = "__edit 11 " + std::to_string(base->GetId()) + " ";
    start = Clock::now();
    for (int k = 0; k < kEdits; ++k) {
      if (Tcl_Eval(interp, make.c_str()) != TCL_OK) std::fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
      read += top->GetNumContribs();
      if (Tcl_Eval(interp, (remove + Tcl_GetStringResult(interp)).c_str()) != TCL_OK)
        std::fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
      read += top->GetNumContribs();
    }
    std::printf("; through __edit %.3f ms", SecondsSince(start) * 1e3 / kEdits);
    // Lists from the top down, as a window showing the chain reads them.
    std::vector<GraphArc*> lists;
    for (int i = 0; i < n; ++i)
      if (GraphArc* list = state->NodeById(10 + i)->FindArc(d, 1)) lists.push_back(list);
    std::printf("; after an edit lists read");
    std::vector<size_t> counts{1, 2, 8};
    if (lists.size() > 8) counts.push_back(lists.size());
    for (size_t k : counts) {
      for (GraphArc* list : lists) read += list->GetNumContribs();
      GraphArc* call = new_grapharc(kCall, x, e2, 0);
      start = Clock::now();
      for (size_t i = 0; i < k; ++i) read += lists[i]->GetNumContribs();
      std::printf(" %zu %.3f ms,", k, SecondsSince(start) * 1e3);
      WindowDeleteArc(call);
    }
    GraphArc* call = new_grapharc(kCall, x, e2, 0);
    start = Clock::now();
    GraphArc::RecomputeLists(lists);
    std::printf(" one pass over every list %.3f ms", SecondsSince(start) * 1e3);
    WindowDeleteArc(call);
  }
  std::printf("; peak %ld MB\n", PeakMegabytes());
  Clear();
}

void Deep(int n) { DeepShape("deep", n); }
void Cycle(int n) { DeepShape("cycle", n); }
void Parents(int n) { DeepShape("parents", n); }
void Few(int n) { DeepShape("few", n); }
void Wide(int n) { DeepShape("wide", n); }
void Spread(int n) { DeepShape("spread", n); }
void Copies(int n) { DeepShape("copies", n); }
void Pairs(int n) { DeepShape("pairs", n); }
void Ends(int n) { DeepShape("ends", n); }
void Grid(int n) { DeepShape("grid", n); }

struct Shape {
  const char* name;
  void (*run)(int);
  int size;
};

const Shape kShapes[] = {{"collapse", CollapseShape, 8000},
                         {"flat", FlatShape, 12000},
                         {"edits", EditsShape, 60000},
                         {"nested", NestedShape, 8000},
                         {"deep", Deep, 8000},
                         {"cycle", Cycle, 8000},
                         {"parents", Parents, 8000},
                         {"few", Few, 8000},
                         {"wide", Wide, 8000},
                         {"spread", Spread, 8000},
                         {"copies", Copies, 8000},
                         {"pairs", Pairs, 8000},
                         {"ends", Ends, 8000},
                         {"grid", Grid, 8000}};

}  // namespace

int main(int argc, char** argv) {
  dir = SetUpBenchEditor("contribcost");
  interp = Tcl_CreateInterp();
  SetYclInterpreter(interp);
  ycl_register_commands(interp);
  Tcl_Eval(interp, "proc w_yarlerr {path text kind} { return 0 }");
  GetBaseWindow()->SetRootNode(EnsureRootNode());
  std::vector<double> factors;
  for (int i = 2; i < argc; ++i) factors.push_back(std::atof(argv[i]));
  if (factors.empty()) factors = {0.5, 1, 2};
  for (const Shape& shape : kShapes) {
    if (argc > 1 && std::strcmp(argv[1], shape.name) != 0 && std::strcmp(argv[1], "all") != 0) continue;
    for (double f : factors) {
      shape.run(static_cast<int>(shape.size * f));
      std::fflush(stdout);
    }
  }
  SetYclInterpreter(nullptr);
  Tcl_DeleteInterp(interp);
  std::filesystem::remove_all(dir);
  return 0;
}
