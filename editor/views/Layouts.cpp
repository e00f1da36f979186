#include "Layouts.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "List.h"
#include "NodeViewList.h"
#include "YarlArc.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

void SetModelPosition(GraphNode* node, int x, int y) {
  if (node == nullptr) return;
  YarlNdc n = YarlWindow::World2NDC2d(x, y);
  node->SetPosition(n.x, n.y);
}

std::vector<YarlNode*> Items(List* views) {
  std::vector<YarlNode*> out;
  if (views == nullptr) return out;
  for (void* v = views->First(); v != nullptr; v = views->Next()) out.push_back(static_cast<YarlNode*>(v));
  return out;
}

}  // namespace

void ArrangeMoveTo(List* views, int x, int y) {
  std::vector<YarlNode*> list = Items(views);
  YarlPoint min = YarlWindow::NDC2World(1.0f, 1.0f);
  for (YarlNode* v : list) {
    YarlPoint w = YarlWindow::NDC2World(v->GetNode()->GetX(), v->GetNode()->GetY());
    if (w.x < min.x) min.x = w.x;
    if (w.y < min.y) min.y = w.y;
  }
  for (YarlNode* v : list) {
    YarlPoint w = YarlWindow::NDC2World(v->GetNode()->GetX(), v->GetNode()->GetY());
    v->SetXY(TruncToInt(static_cast<long double>(x) + w.x - min.x),
             TruncToInt(static_cast<long double>(y) + w.y - min.y));
  }
}

void ArrangeLine(List* views, int x, int y, int dx, int dy) {
  long long i = 0;
  for (YarlNode* v : Items(views)) {
    int px = TruncToInt(static_cast<long double>(x) + i * static_cast<long double>(dx));
    int py = TruncToInt(static_cast<long double>(y) + i * static_cast<long double>(dy));
    v->SetXY(px, py);
    SetModelPosition(v->GetNode(), px, py);
    ++i;
  }
}

void ArrangeGrid(YarlWindow*, List* views, int x, int y, int spacing) {
  std::vector<YarlNode*> list = Items(views);
  if (list.empty()) return;
  long long r = static_cast<long long>(std::ceil(std::sqrt(static_cast<double>(list.size()))));
  long long i = 0;
  for (YarlNode* v : list) {
    long long column = i % r;
    long long row = i / r;
    int px = TruncToInt(static_cast<long double>(x) + column * static_cast<long double>(spacing));
    int py = TruncToInt(static_cast<long double>(y) + row * static_cast<long double>(spacing));
    v->SetXY(px, py);
    SetModelPosition(v->GetNode(), px, py);
    ++i;
  }
}

// --- tree layout ---

namespace {

constexpr int kTreeDepths = 64;

struct TreeState {
  std::unordered_set<const YarlNode*> visited;
  long long right[kTreeDepths] = {};
  int deepest = 0;
};

int CapDepth(int depth) { return depth >= kTreeDepths ? kTreeDepths - 1 : depth; }

int ToInt(long long v) { return TruncToInt(static_cast<long double>(v)); }

void ShiftPass(std::unordered_set<const YarlNode*>& visited, YarlNode* root, int depth,
               int shift) {
  struct Frame {
    YarlNode* view;
    int depth;
    long long shift;
    AvlIter iter;
    bool started;
  };
  std::vector<Frame> stack;
  auto enter = [&](YarlNode* v, int d, long long sh) {
    if (v == nullptr || !visited.insert(v).second) return false;
    long long s = v->GetY();
    v->SetXY(ToInt(v->GetX() + sh + s), ToInt(static_cast<long long>(d) * 100));
    stack.push_back(Frame{v, d, sh + s, nullptr, false});
    return true;
  };
  enter(root, depth, shift);
  while (!stack.empty()) {
    Frame& f = stack.back();
    YarlArc* a = f.started ? f.view->NextArc(f.iter, YarlNode::kOutArcs)
                           : f.view->FirstArc(f.iter, YarlNode::kOutArcs);
    f.started = true;
    if (a == nullptr) {
      stack.pop_back();
      continue;
    }
    int d = f.depth + 1;
    long long sh = f.shift;
    enter(a->GetDst(), d, sh);
  }
}

}  // namespace

int LayoutTree(YarlNode* root, int depth) {
  if (root == nullptr) return 0;
  TreeState state;
  if (root->GetWindow() != nullptr) state.visited.reserve(root->GetWindow()->YarlNodeCount());
  struct Frame {
    YarlNode* view;
    int depth;
    int deepestAtStart;
    AvlIter iter;
    bool started;
    bool hasChildren;
    long long first;
    long long last;
  };
  std::vector<Frame> stack;
  long long result = 0;
  bool haveResult = false;
  // The entry steps of one call; false (with result 0) for a view already placed.
  auto enter = [&](YarlNode* v, int d) {
    d = CapDepth(d);
    if (v == nullptr || !state.visited.insert(v).second) {
      result = 0;
      haveResult = true;
      return;
    }
    stack.push_back(Frame{v, d, state.deepest, nullptr, false, false, 0, 0});
  };
  enter(root, depth);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (haveResult) {
      // A child's answer.
      if (!f.hasChildren) f.first = result;
      f.last = result;
      f.hasChildren = true;
      haveResult = false;
    }
    YarlArc* a = f.started ? f.view->NextArc(f.iter, YarlNode::kOutArcs)
                           : f.view->FirstArc(f.iter, YarlNode::kOutArcs);
    f.started = true;
    if (a != nullptr) {
      enter(a->GetDst(), f.depth + 1);
      continue;
    }
    long long x = f.hasChildren ? (f.first + f.last) / 2 : 100;
    long long e = f.depth > f.deepestAtStart ? 0 : state.right[f.depth];
    long long s = e + 100 - x;
    if (s < 0 && f.depth < f.deepestAtStart) s = 0;
    if (s != 0 && f.hasChildren) {
      for (int d = f.depth + 1; d <= state.deepest && d < kTreeDepths; ++d) state.right[d] += s;
    }
    f.view->SetXY(ToInt(x), ToInt(s));
    state.right[f.depth] = x + s;
    if (state.deepest < f.depth) state.deepest = f.depth;
    result = x + s;
    haveResult = true;
    stack.pop_back();
  }
  if (depth == 0) {
    state.visited.clear();
    ShiftPass(state.visited, root, 0, 0);
  }
  return ToInt(result);
}

void LayoutTreeShift(YarlNode* view, int depth, int shift) {
  std::unordered_set<const YarlNode*> visited;
  if (view != nullptr && view->GetWindow() != nullptr) visited.reserve(view->GetWindow()->YarlNodeCount());
  ShiftPass(visited, view, depth, shift);
}

// --- hierarchy layout ---

namespace {

constexpr int kLevels = 200;

struct Level {
  // In the order the walk reached them; the level's list runs the other way.
  std::vector<GraphNode*> nodes;
  std::unordered_set<const GraphNode*> members;
  int count = 0;
  void Empty() {
    nodes.clear();
    members.clear();
    count = 0;
  }
};

struct HierarchyState {
  Level levels[kLevels];
  int limit = 199;
  int current = 0;
  int expected = 1;
  int next = 0;
  int widest = 1;
  int kind = 1;
  int type = -2;
  std::unordered_set<int> seen;
  std::unordered_set<int> shown;
  bool showsAny = false;
};

HierarchyState& H() {
  static HierarchyState state;
  return state;
}

int FilterEnqueue(GraphNode* node, void*) { return HierarchyEnqueue(node) ? 1 : 0; }

void VisitNode(GraphNode* node, void*) { HierarchyVisit(node); }

}  // namespace

void HierarchySlot(int index, int level, int width, int height, int base, int* x, int* y) {
  HierarchyState& h = H();
  int count = level >= 0 && level < kLevels ? h.levels[level].count : 0;
  long long step = width / (count + 1);
  long long row = height / (h.current + 1);
  if (x != nullptr) *x = TruncToInt(static_cast<long double>(base) + step * (index + 1LL));
  if (y != nullptr) *y = TruncToInt(static_cast<long double>(base) + static_cast<long double>(level) * row);
}

int HierarchyIndexOf(GraphNode* node, int level) {
  HierarchyState& h = H();
  if (level > h.current || level < 0 || level >= kLevels || node == nullptr) return -1;
  const Level& l = h.levels[level];
  for (std::size_t i = l.nodes.size(); i-- > 0;) {
    if (l.nodes[i]->GetId() == node->GetId()) return static_cast<int>(l.nodes.size() - 1 - i);
  }
  return -1;
}

bool HierarchyEnqueue(GraphNode* node) {
  HierarchyState& h = H();
  if (h.current >= h.limit - 1) return false;
  return h.seen.insert(node->GetId()).second;
}

int HierarchyCountChildren(GraphNode* node, int kind, int arcType) {
  HierarchyState& h = H();
  int n = 0;
  AvlIter it = nullptr;
  for (GraphArc* a = node->FirstAdj(it, kind); a != nullptr; a = node->NextAdj(it, kind)) {
    if (arcType != -2 && a->GetType() != arcType) continue;
    GraphNode* other = a->OtherEnd(node);
    if (other == nullptr || h.seen.count(other->GetId()) != 0) continue;
    if (h.showsAny && h.shown.count(other->GetId()) == 0) continue;
    ++n;
  }
  return n;
}

void HierarchyVisit(GraphNode* node) {
  HierarchyState& h = H();
  if (h.current >= h.limit) return;
  if (h.showsAny && h.shown.count(node->GetId()) == 0) return;
  --h.expected;
  if (h.expected < 0) {
    if (h.widest < h.next) h.widest = h.next;
    h.expected = h.next;
    ++h.current;
    h.levels[h.current].Empty();
    h.next = HierarchyCountChildren(node, h.kind, h.type);
    --h.expected;
  } else {
    h.next += HierarchyCountChildren(node, h.kind, h.type);
  }
  Level& l = h.levels[h.current];
  if (l.members.insert(node).second) {
    l.nodes.push_back(node);
    ++l.count;
  }
}

int HierarchyLevelCount(int level) {
  return level >= 0 && level < kLevels ? H().levels[level].count : 0;
}

int HierarchyCurrentLevel() { return H().current; }

void WindowArcHierarchy(int arcType, int direction, YarlWindow* window, YarlNode* root, int cx,
                        int cy, int depth, double angle) {
  HierarchyState& h = H();
  double radians = angle * 3.14159265358979323846 / 180.0;
  double sine = std::sin(radians);
  double cosine = std::cos(radians);
  // The range is checked first: depth + 1 of a depth near the int range would overflow.
  if (depth < 1 || depth > 198) {
    LogTrace("WindowArcHierarchy - Resetting depth from %d to %d", depth, 199);
    h.limit = 199;
  } else {
    h.limit = depth + 1;
  }
  bool level = arcType == GetEditorState()->GetLevelType();
  h.kind = direction == 0 ? (level ? 2 : 0) : (level ? 3 : 1);
  h.type = arcType;
  if (root == nullptr || window == nullptr) {
    std::fputs("NULL YarlNode in WindowArcHierarchy\n", stderr);
    return;
  }
  h.expected = 1;
  h.widest = 1;
  h.next = 0;
  h.current = 0;
  h.levels[0].Empty();
  h.seen.clear();
  h.shown.clear();
  h.showsAny = false;
  h.seen.reserve(window->YarlNodeCount());
  h.shown.reserve(window->YarlNodeCount());
  AvlIter it = nullptr;
  for (YarlNode* v = window->FirstYarlNode(it); v != nullptr; v = window->NextYarlNode(it)) {
    h.shown.insert(v->GetNode()->GetId());
    h.showsAny = true;
  }
  WalkCallbacks cb;
  cb.filter = FilterEnqueue;
  cb.nodeVisit = VisitNode;
  GraphNode::TreeBFS(root->GetNode(), arcType, direction == 0 ? 0 : 1, cb);

  long double b = root->GetBox();
  int height = TruncToInt((h.current + 1) * 4 * b * window->GetScaleY());
  int width = TruncToInt(2 * b * h.widest * static_cast<long double>(window->GetScaleX()));
  for (int t = 0; t <= h.current; ++t) {
    const Level& l = h.levels[t];
    int n = static_cast<int>(l.nodes.size());
    for (int i = 0; i < n; ++i) {
      GraphNode* node = l.nodes[n - 1 - i];
      int ox = 0;
      int oy = 0;
      HierarchySlot(i, t, width, height, 0, &ox, &oy);
      // In double precision, so that a quarter turn keeps rows and columns straight.
      double px = static_cast<double>(cx) + ox - width / 2;
      double py = direction == 0 ? static_cast<double>(cy) - oy : static_cast<double>(cy) + oy;
      double dx = px - cx;
      double dy = py - cy;
      int rx = TruncToInt(cx + dx * cosine - dy * sine);
      int ry = TruncToInt(cy + dx * sine + dy * cosine);
      YarlPoint w = window->Canvas2World(YarlPoint{rx, ry, 0});
      SetModelPosition(node, w.x, w.y);
      YarlNode* view = window->GetYarlNode(node);
      if (view == nullptr) {
        LogError("WindowArcHierarchy: Couldn't find YarlNode");
        continue;
      }
      view->SetXY(w.x, w.y);
    }
  }
}
