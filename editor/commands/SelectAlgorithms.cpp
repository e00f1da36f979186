/*
 * Selection commands over a window's views: each gathers views from a window or a List, walks the
 * arcs of their graph nodes through ForArcs, and marks matching views in the EditorState. Only
 * EditSelectAll clears the selection first; the others add to it. Trees are walked breadth first,
 * spreading by strength goes depth first over the file-level sets spreadVisited and spreadWindow,
 * and the client/supplier selections count shared neighbours through a Neighbourhoods cache kept
 * for one call. Name selection matches each node's label against a regex compiled once per search.
 */
#include "SelectAlgorithms.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AvlSet.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "HashNodeList.h"
#include "List.h"
#include "RegexMatch.h"
#include "YarlArc.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

// Direction values passed to FirstAdj/NextAdj; they also index the two halves of Neighbourhoods'
// per-direction arrays.
enum { kIn = 0, kOut = 1 };

using NodeSet = std::unordered_set<GraphNode*>;

// An arcType of -2 accepts every arc; any other value must equal the arc's type.
bool TypeFits(const GraphArc* arc, int arcType) { return arcType == -2 || arc->GetType() == arcType; }

// A null list gives an empty vector; elements are taken to be YarlNode views.
std::vector<YarlNode*> Views(List* list) {
  std::vector<YarlNode*> views;
  if (list == nullptr) return views;
  for (void* e = list->First(); e != nullptr; e = list->Next()) views.push_back(static_cast<YarlNode*>(e));
  return views;
}

std::vector<YarlNode*> WindowViews(const YarlWindow* window) {
  std::vector<YarlNode*> views;
  AvlIter it = nullptr;
  for (YarlNode* v = window->FirstYarlNode(it); v != nullptr; v = window->NextYarlNode(it)) views.push_back(v);
  return views;
}

// A view without a node puts nullptr into the set.
NodeSet WindowNodes(const YarlWindow* window) {
  NodeSet nodes;
  for (YarlNode* v : WindowViews(window)) nodes.insert(v->GetNode());
  return nodes;
}

// Selects the views of the window whose node passes the test.
void SelectWhere(YarlWindow* window, const std::function<bool(GraphNode*)>& test) {
  // Views whose node is null are skipped before the test runs.
  EditorState* state = GetEditorState();
  for (YarlNode* v : WindowViews(window))
    if (v->GetNode() != nullptr && test(v->GetNode())) state->SelectView(v);
}

// Calls f with each non-level arc of the node in the direction whose type fits.
template <typename F>
void ForArcs(GraphNode* node, int direction, int arcType, F f) {
  // Arcs are gathered first and f runs only after the adjacency iteration has ended, so f never
  // runs while the iterator is live.
  std::vector<GraphArc*> arcs;
  AvlIter it = nullptr;
  for (GraphArc* a = node->FirstAdj(it, direction); a != nullptr; a = node->NextAdj(it, direction))
    if (TypeFits(a, arcType)) arcs.push_back(a);
  for (GraphArc* a : arcs) f(a);
}

// The visited set of the current spreading and the nodes of its window.
NodeSet spreadVisited;
// Kept at file level so SpreadByStrength can read them; SpreadSelection fills both before its
// walks and clears both after. Arcs are followed only out of nodes in spreadWindow.
NodeSet spreadWindow;

// Successor and predecessor sets of one call, each node's made once and kept for the
// call, with dense counters for the shared-neighbour counts.
class Neighbourhoods {
 public:
  explicit Neighbourhoods(int arcType) : arcType_(arcType) {}

  // Dense ids follow first sight: x gets 0, its first new neighbour 1, and so on. Every per-node
  // vector grows in step, so any index returned is valid in all of them.
  int Index(GraphNode* node) {
    auto found = index_.find(node);
    if (found != index_.end()) return found->second;
    int i = static_cast<int>(nodes_.size());
    index_.emplace(node, i);
    nodes_.push_back(node);
    lists_[0].emplace_back();
    lists_[1].emplace_back();
    made_[0].push_back(0);
    made_[1].push_back(0);
    inWindow_.push_back(-1);
    count_.push_back(0);
    return i;
  }
  GraphNode* Node(int i) const { return nodes_[i]; }
  // Direction 1 the successors, 0 the predecessors, each node once.
  const std::vector<int>& Of(int i, int direction) {
    // Each node's list per direction is built at most once. The answer refers into lists_, which
    // Index may grow, so callers copy it before anything can add nodes.
    if (!made_[direction][i]) {
      std::vector<int> list;
      std::unordered_set<GraphNode*> seen;
      ForArcs(nodes_[i], direction, arcType_, [&](GraphArc* a) {
        GraphNode* other = direction == kOut ? a->GetDestination() : a->GetSource();
        // The seen set keeps a neighbour reached by parallel arcs to one entry; null arc ends are
        // dropped.
        if (other != nullptr && seen.insert(other).second) list.push_back(Index(other));
      });
      lists_[direction][i] = std::move(list);
      made_[direction][i] = 1;
    }
    return lists_[direction][i];
  }
  bool InWindow(int i, const std::function<bool(GraphNode*)>& test) {
    // -1 means not asked yet; the test result is cached as 1 or 0.
    if (inWindow_[i] < 0) inWindow_[i] = test(nodes_[i]) ? 1 : 0;
    return inWindow_[i] == 1;
  }
  // Scratch counters: SharingSets resets every entry it raised, so all entries are 0 between uses.
  std::vector<int>& Count() { return count_; }

 private:
  int arcType_;
  std::unordered_map<GraphNode*, int> index_;
  std::vector<GraphNode*> nodes_;
  std::vector<std::vector<int>> lists_[2];
  std::vector<char> made_[2];
  std::vector<signed char> inWindow_;
  std::vector<int> count_;
};

// With low < 0 the match is exact: y must have exactly high neighbours and share all of them. For
// example, high 3 matches c 3 with size 3 but not c 3 with size 4. Otherwise c must lie in [low,
// high], and a negative high means no upper bound: low 2, high -1 accepts c 5.
bool SharesEnough(int c, int size, float high, float low) {
  if (low < 0) {
    // Exactly high many, all shared; a high that is no integer count matches nothing.
    // 2^31 itself, INT_MAX as a float, is no int either.
    if (!(high >= 0 && high < 2147483648.0f)) return false;
    return size == static_cast<int>(high) && static_cast<float>(c) == high;
  }
  return static_cast<float>(c) >= low && (high < 0 || static_cast<float>(c) <= high);
}

// The core of the client/supplier selections for one node: adds to the two outputs the
// nodes sharing enough suppliers (direction 1) and clients (direction 0) with it.
void SharingSets(Neighbourhoods& hoods, GraphNode* x, float high1, float low1, float high2, float low2,
                 const std::function<bool(GraphNode*)>& inWindow, int windowOnly,
                 std::vector<GraphNode*>& suppliers, std::vector<GraphNode*>& clients) {
  int xi = hoods.Index(x);
  // Direction kOut compares suppliers (successors) against high1/low1; kIn compares clients
  // (predecessors) against high2/low2.
  for (int direction : {kOut, kIn}) {
    float high = direction == kOut ? high1 : high2;
    float low = direction == kOut ? low1 : low2;
    std::vector<GraphNode*>& out = direction == kOut ? suppliers : clients;
    std::vector<int> shared;
    for (int g : hoods.Of(xi, direction))
      if (!windowOnly || hoods.InWindow(g, inWindow)) shared.push_back(g);
    // A node y shares as many with x as the shared nodes it is a neighbour of.
    std::vector<int> touched;
    // For example, if x's suppliers are g1 and g2 and y is a predecessor of both, y's count
    // reaches 2.
    for (int g : shared) {
      const std::vector<int> others = hoods.Of(g, 1 - direction);
      for (int y : others) {
        // x itself is skipped, as is any node carrying x's id.
        if (y == xi || hoods.Node(y)->GetId() == x->GetId()) continue;
        if (windowOnly && !hoods.InWindow(y, inWindow)) continue;
        // A node is recorded at its first increment, so only touched counters need resetting.
        if (hoods.Count()[y]++ == 0) touched.push_back(y);
      }
    }
    for (int y : touched) {
      int c = hoods.Count()[y];
      hoods.Count()[y] = 0;
      // The neighbour count of y is needed only in exact mode.
      int size = low < 0 ? static_cast<int>(hoods.Of(y, direction).size()) : 0;
      if (SharesEnough(c, size, high, low)) out.push_back(hoods.Node(y));
    }
  }
}

// The set is captured by reference, so it must outlive every call of the returned test.
std::function<bool(GraphNode*)> Member(const NodeSet& set) {
  return [&set](GraphNode* n) { return set.count(n) != 0; };
}

}  // namespace

// Answers 0 without an active window; otherwise it replaces the selection with every view that has
// a node.
int EditSelectAll() {
  YarlWindow* window = WindowGetActive();
  if (window == nullptr) return 0;
  GetEditorState()->ClearSelection();
  SelectWhere(window, [](GraphNode*) { return true; });
  return 1;
}

// A direction of 1 selects successors; any other value selects predecessors. Only neighbours with
// a view in the window are selected, and the starting views are not selected themselves.
void SelectNeighbours(List* views, YarlWindow* window, int arcType, int direction) {
  if (window == nullptr) return;
  EditorState* state = GetEditorState();
  int kind = direction == 1 ? kOut : kIn;
  for (YarlNode* view : Views(views)) {
    GraphNode* node = view->GetNode();
    if (node == nullptr) continue;
    ForArcs(node, kind, arcType, [&](GraphArc* a) {
      GraphNode* other = kind == kOut ? a->GetDestination() : a->GetSource();
      if (YarlNode* v = window->GetYarlNode(other)) state->SelectView(v);
    });
  }
}

void SelectSuccessors(List* views, YarlWindow* window, int arcType) {
  SelectNeighbours(views, window, arcType, 1);
}

void SelectPredecessors(List* views, YarlWindow* window, int arcType) {
  SelectNeighbours(views, window, arcType, 0);
}

// A self-loop is found as an entering arc of the fitting type whose source is the node.
void SelectSelfLoops(YarlWindow* window, int arcType) {
  if (window == nullptr) return;
  SelectWhere(window, [arcType](GraphNode* n) {
    bool loop = false;
    ForArcs(n, kIn, arcType, [&](GraphArc* a) { loop = loop || a->GetSource() == n; });
    return loop;
  });
}

void SelectByNodeType(YarlWindow* window, int type) {
  if (window == nullptr) return;
  SelectWhere(window, [type](GraphNode* n) { return n->GetType() == type; });
}

// Breadth-first walks share one visited set, so a node reached from an earlier start is not walked
// again. The walk passes through nodes outside the window, but only window nodes are selected, and
// each start counts as reached. A view with a null node posts an error and is skipped.
void SelectTree(List* views, YarlWindow* window, int direction, int arcType) {
  if (window == nullptr) return;
  EditorState* state = GetEditorState();
  NodeSet inWindow = WindowNodes(window);
  NodeSet visited;
  int kind = direction == 1 ? kOut : kIn;
  for (YarlNode* view : Views(views)) {
    GraphNode* start = view->GetNode();
    if (start == nullptr) {
      YarlError(YARL_ERROR, "NULL node in SelectTree.");
      continue;
    }
    std::deque<GraphNode*> queue;
    if (visited.insert(start).second) queue.push_back(start);
    while (!queue.empty()) {
      GraphNode* n = queue.front();
      queue.pop_front();
      if (inWindow.count(n) != 0) {
        if (YarlNode* v = window->GetYarlNode(n)) state->SelectView(v);
      }
      ForArcs(n, kind, arcType, [&](GraphArc* a) {
        GraphNode* other = kind == kOut ? a->GetDestination() : a->GetSource();
        if (other != nullptr && visited.insert(other).second) queue.push_back(other);
      });
    }
  }
}

// Only the outgoing arcs of each view are scanned, so each arc is seen once. Mode 0 selects both
// ends of arcs with at least threshold contributions; any other mode selects ends of arcs with at
// most threshold. For example, with threshold 3 an arc of 5 contributions is selected only in mode
// 0. Mode 1 also selects window nodes that are no end of any scanned arc.
void SelectByStrength(YarlWindow* window, int mode, float threshold) {
  if (window == nullptr) return;
  EditorState* state = GetEditorState();
  NodeSet touched;
  for (YarlNode* view : WindowViews(window)) {
    std::vector<YarlArc*> arcs;
    AvlIter it = nullptr;
    for (YarlArc* a = view->FirstArc(it, YarlNode::kOutArcs); a != nullptr; a = view->NextArc(it, YarlNode::kOutArcs))
      arcs.push_back(a);
    for (YarlArc* a : arcs) {
      GraphArc* arc = a->GetArc();
      if (arc == nullptr) continue;
      if (mode == 1) {
        touched.insert(arc->GetSource());
        touched.insert(arc->GetDestination());
      }
      float n = static_cast<float>(arc->GetNumContribs());
      if (mode == 0 ? n >= threshold : n <= threshold) {
        if (YarlNode* s = a->GetSrc()) state->SelectView(s);
        if (YarlNode* d = a->GetDst()) state->SelectView(d);
      }
    }
  }
  if (mode == 1) SelectWhere(window, [&](GraphNode* n) { return touched.count(n) == 0; });
}

// Follows arcs of any type in either direction with at least threshold contributions. Nodes
// outside the window are marked visited but not expanded.
void SpreadByStrength(GraphNode* node, float threshold) {
  // An explicit stack in the order of the recursion: leaving arcs first, then entering.
  struct Frame {
    std::vector<GraphNode*> next;
    size_t at;
  };
  auto enter = [&](GraphNode* n, std::vector<Frame>& stack) {
    if (n == nullptr || !spreadVisited.insert(n).second) return;
    Frame f{{}, 0};
    if (spreadWindow.count(n) != 0) {
      for (int kind : {kOut, kIn}) {
        ForArcs(n, kind, -2, [&](GraphArc* a) {
          if (static_cast<float>(a->GetNumContribs()) >= threshold)
            f.next.push_back(kind == kOut ? a->GetDestination() : a->GetSource());
        });
      }
    }
    stack.push_back(std::move(f));
  };
  std::vector<Frame> stack;
  enter(node, stack);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.at == f.next.size()) {
      stack.pop_back();
      continue;
    }
    // The next node is read and the counter advanced before enter runs, because enter's push_back
    // may move the stack and leave f dangling.
    GraphNode* n = f.next[f.at++];
    enter(n, stack);
  }
}

// An empty start list posts an error even when the window is null.
void SpreadSelection(YarlWindow* window, List* views, float threshold) {
  std::vector<YarlNode*> starts = Views(views);
  if (starts.empty()) {
    YarlError(YARL_ERROR, "At least one node must be selected");
    return;
  }
  if (window == nullptr) return;
  spreadVisited.clear();
  spreadWindow = WindowNodes(window);
  // One walk from every start gives the union of the walks from each.
  for (YarlNode* v : starts) SpreadByStrength(v->GetNode(), threshold);
  SelectWhere(window, [](GraphNode* n) { return spreadVisited.count(n) != 0; });
  spreadVisited.clear();
  spreadWindow.clear();
}

void ClientSupplierSets(YarlNode* view, float high1, float low1, float high2, float low2, int arcType,
                        HashNodeList& windowNodes, int windowOnly, HashNodeList& suppliers,
                        HashNodeList& clients) {
  // Window membership is tested by looking up the node's id in windowNodes.
  if (view == nullptr || view->GetNode() == nullptr) return;
  Neighbourhoods hoods(arcType);
  std::vector<GraphNode*> a, b;
  SharingSets(hoods, view->GetNode(), high1, low1, high2, low2,
              [&](GraphNode* n) { return windowNodes.FindId(n->GetId()) != nullptr; }, windowOnly, a, b);
  for (GraphNode* n : a) suppliers.Add(n);
  for (GraphNode* n : b) clients.Add(n);
}

void SelectClientSupplier(YarlWindow* window, float high1, float low1, float high2, float low2,
                          int arcType, int windowOnly) {
  if (window == nullptr) return;
  NodeSet inWindow;
  if (windowOnly) inWindow = WindowNodes(window);
  // One cache serves every node of the window, so each neighbour list is built once per call.
  Neighbourhoods hoods(arcType);
  NodeSet found;
  std::vector<GraphNode*> a, b;
  for (YarlNode* v : WindowViews(window)) {
    if (v->GetNode() == nullptr) continue;
    a.clear();
    b.clear();
    SharingSets(hoods, v->GetNode(), high1, low1, high2, low2, Member(inWindow), windowOnly, a, b);
    found.insert(a.begin(), a.end());
    found.insert(b.begin(), b.end());
  }
  EditorState* state = GetEditorState();
  // Found nodes without a view in this window are not selected.
  for (YarlNode* v : WindowViews(window))
    if (found.count(v->GetNode()) != 0) state->SelectNode(v->GetNode());
}

void SelectClientSupplierOf(YarlWindow* window, List* views, float high1, float low1, float high2,
                            float low2, int arcType, int mode, int windowOnly) {
  std::vector<YarlNode*> starts = Views(views);
  if (starts.empty()) {
    YarlError(YARL_ERROR, "At least one node must be selected");
    return;
  }
  if (window == nullptr) return;
  NodeSet inWindow;
  if (windowOnly) inWindow = WindowNodes(window);
  Neighbourhoods hoods(arcType);
  // The sets of each start do not depend on the selection: their union is selected in
  // one scan of the window.
  NodeSet chosen;
  for (YarlNode* v : starts) {
    if (v->GetNode() == nullptr) continue;
    std::vector<GraphNode*> a, b;
    SharingSets(hoods, v->GetNode(), high1, low1, high2, low2, Member(inWindow), windowOnly, a, b);
    // Mode 0 keeps the supplier-sharing set; any other mode keeps the client-sharing set.
    chosen.insert(mode == 0 ? a.begin() : b.begin(), mode == 0 ? a.end() : b.end());
  }
  SelectWhere(window, [&](GraphNode* n) { return chosen.count(n) != 0; });
}

// Answers false only when matching proved too complex, and then views is left empty. Having no
// active window, or a pattern that fails to compile with a failure of 0 or more, answers true with
// no views. A window with no labelled nodes never compiles the pattern.
bool ViewsByName(const char* pattern, std::vector<YarlNode*>& views) {
  views.clear();
  YarlWindow* window = PeekActiveWindow();
  if (window == nullptr) return true;
  const char* p = pattern != nullptr ? pattern : "";
  auto tooComplex = [&]() {
    views.clear();
    // A posted message holds 1023 characters: a longer pattern would cut off the reason.
    constexpr size_t kShown = 900;
    std::string shown = std::strlen(p) > kShown ? std::string(p, kShown) + "..." : p;
    // The pattern is shown cut to 900 characters, followed by "...".
    YarlError(YARL_ERROR, "Pattern %s is too complex: the search was stopped", shown.c_str());
    return false;
  };
  // Compiled once, at the first label: a pattern that does not compile is reported once.
  const RegexExpression* expression = nullptr;
  for (YarlNode* v : WindowViews(window)) {
    if (v->GetNode() == nullptr) continue;
    if (expression == nullptr) {
      int failure = 0;
      expression = RegexPrepare(p, failure);
      if (expression == nullptr) return failure < 0 ? tooComplex() : true;
    }
    int match = v->GetNode()->MatchLabel(*expression);
    if (match < 0) return tooComplex();
    if (match != 0) views.push_back(v);
  }
  return true;
}

// Answers the number of views selected; a stopped search selects none and answers 0.
int SelectByName(const char* pattern) {
  std::vector<YarlNode*> views;
  ViewsByName(pattern, views);
  for (YarlNode* v : views) GetEditorState()->SelectView(v);
  return static_cast<int>(views.size());
}

// Answers 1 only when a node has exactly this name and has a view in the active window.
int SelectByExactName(const char* name) {
  YarlWindow* window = PeekActiveWindow();
  if (window == nullptr) return 0;
  GraphNode* node = GetEditorState()->NodeByName(name != nullptr ? name : "");
  YarlNode* view = node != nullptr ? window->GetYarlNode(node) : nullptr;
  if (view == nullptr) return 0;
  GetEditorState()->SelectView(view);
  return 1;
}
