// The fills by kind: the node and arc views a window shows, made from its roots. The
// walks keep their own stacks, so that long chains of the model cannot exhaust the
// call stack; each stack frame tests what the recursive form would test at the same
// moment.
#include <algorithm>
#include <functional>
#include <unordered_set>
#include <vector>

#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Layouts.h"
#include "List.h"
#include "NodeViewList.h"
#include "YarlArc.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

AvlSet overviewVisited;
AvlSet projectionVisited;
AvlSet projectionShown;

bool InSet(const AvlSet& set, const GraphNode* node) {
  int id = node->GetId();
  return set.Find(&id, compare_id) != nullptr;
}

void Enter(AvlSet& set, GraphNode* node) {
  int id = node->GetId();
  if (set.Find(&id, compare_id) == nullptr) set.Store(&id, node, compare_id);
}

}  // namespace

void WindowFillSetsClear() {
  overviewVisited.Clear();
  projectionVisited.Clear();
  projectionShown.Clear();
}

YarlNode* YarlWindow::AddView(GraphNode* node) {
  YarlNode* view = new YarlNode(node, this);
  AddYarlNode(view);
  return view;
}

void YarlWindow::JoinArc(GraphArc* arc) {
  YarlArc* view = new YarlArc(arc, this);
  if (YarlNode* src = view->GetSrc()) src->AddArc(view);
  if (arc->GetSource() != nullptr && arc->GetDestination() != nullptr &&
      arc->GetSource()->GetId() != arc->GetDestination()->GetId()) {
    if (YarlNode* dst = view->GetDst()) dst->AddArc(view);
  }
}

template <typename JoinArcs>
void YarlWindow::PlaceViews(JoinArcs join) {
  List placedList;
  bool placed = false;
  std::unordered_set<int> joined;
  std::vector<YarlNode*> views;
  AvlIter it = nullptr;
  for (YarlNode* v = FirstYarlNode(it); v != nullptr; v = NextYarlNode(it)) views.push_back(v);
  for (YarlNode* v : views) {
    GraphNode* node = v->GetNode();
    YarlPoint w = NDC2World(node->GetX(), node->GetY());
    v->SetXY(w.x, w.y);
    if (w.x != 0 || w.y != 0) placed = true;
    placedList.Prepend(v);
    join(v, joined);
  }
  if (YarlNodeCount() > 1 && !placed) {
    ArrangeGrid(this, &placedList, 0, 0, GetEditorState()->GetSpacing());
  }
}

void YarlWindow::InitOverview(GraphNode* root) {
  if (root == nullptr) {
    LogError("NULL reference in YarlWindow::InitOverview");
    return;
  }
  YarlNode* rootView = AddView(root);
  overviewVisited.Clear();
  Enter(overviewVisited, root);
  AddOverviewChildren(rootView);
  LayoutTree(rootView, 0);
  AvlIter it = nullptr;
  for (YarlNode* v = FirstYarlNode(it); v != nullptr; v = NextYarlNode(it)) {
    v->SetFlag(YarlNode::kHideLabel, true);
    v->SetFlag(YarlNode::kMark, false);
  }
}

void YarlWindow::AddOverviewChildren(YarlNode* parent) {
  if (parent == nullptr) return;
  struct Frame {
    YarlNode* view;
    AvlIter iter;
    bool started;
  };
  std::vector<Frame> stack;
  Enter(overviewVisited, parent->GetNode());
  stack.push_back(Frame{parent, nullptr, false});
  while (!stack.empty()) {
    Frame& f = stack.back();
    GraphNode* node = f.view->GetNode();
    GraphArc* arc = f.started ? node->NextAdj(f.iter, 3) : node->FirstAdj(f.iter, 3);
    f.started = true;
    if (arc == nullptr) {
      stack.pop_back();
      continue;
    }
    GraphNode* child = arc->GetDestination();
    if (child == nullptr || InSet(overviewVisited, child)) continue;
    YarlNode* childView = AddView(child);
    YarlArc* arcView = new YarlArc(arc, this);
    f.view->AddArc(arcView);
    childView->AddArc(arcView);
    // The child's walk runs before the parent's next arc is looked at.
    Enter(overviewVisited, child);
    stack.push_back(Frame{childView, nullptr, false});
  }
}

void YarlWindow::InitScratch(GraphNode* root) {
  if (root == nullptr) return;
  AvlIter it = nullptr;
  for (GraphArc* a = root->FirstAdj(it, 3); a != nullptr; a = root->NextAdj(it, 3)) {
    if (a->GetDestination() != nullptr) AddView(a->GetDestination());
  }
  PlaceViews([this](YarlNode* v, std::unordered_set<int>& joined) {
    GraphNode* node = v->GetNode();
    AvlIter ai = nullptr;
    for (GraphArc* a = node->FirstAdj(ai, 1); a != nullptr; a = node->NextAdj(ai, 1)) {
      if (GetYarlNode(a->GetDestination()) == nullptr) continue;
      if (joined.insert(a->GetId()).second) JoinArc(a);
    }
  });
}

void YarlWindow::InitProjection(AvlSet* roots) {
  projectionShown.Clear();
  if (roots != nullptr) {
    // The fill may enter roots while it runs; walk a copy.
    std::vector<GraphNode*> list;
    AvlIter it = nullptr;
    for (void* r = roots->First(it); r != nullptr; r = AvlSet::Next(it)) {
      list.push_back(static_cast<GraphNode*>(r));
    }
    for (GraphNode* r : list) {
      projectionVisited.Clear();
      AddProjectionChildren(r, depth_, 0);
    }
  }
  PlaceViews([this](YarlNode* v, std::unordered_set<int>& joined) {
    GraphNode* node = v->GetNode();
    AvlIter ai = nullptr;
    for (GraphArc* a = node->FirstAdj(ai, 1); a != nullptr; a = node->NextAdj(ai, 1)) {
      GraphNode* dst = a->GetDestination();
      if (dst == nullptr || !InSet(projectionShown, dst)) continue;
      if (joined.insert(a->GetId()).second) JoinArc(a);
    }
  });
}

void YarlWindow::AddProjectionChildren(GraphNode* node, int limit, int level) {
  struct Frame {
    GraphNode* node;
    int level;
    AvlIter iter;
    bool started;
  };
  std::vector<Frame> stack;
  // The entry steps of one call; true when the call goes on to its children.
  auto enter = [&](GraphNode* n, int lv) {
    if (limit != -1 && lv > limit) return false;
    Enter(projectionVisited, n);
    if (n->AnyAdj(3) == nullptr || lv == limit) {
      if (!InSet(projectionShown, n)) {
        Enter(projectionShown, n);
        AddView(n);
      }
      return false;
    }
    return true;
  };
  if (node == nullptr || !enter(node, level)) return;
  stack.push_back(Frame{node, level, nullptr, false});
  while (!stack.empty()) {
    Frame& f = stack.back();
    GraphArc* arc = f.started ? f.node->NextAdj(f.iter, 3) : f.node->FirstAdj(f.iter, 3);
    f.started = true;
    if (arc == nullptr) {
      stack.pop_back();
      continue;
    }
    GraphNode* dst = arc->GetDestination();
    if (dst == nullptr || InSet(projectionVisited, dst)) continue;
    int childLevel = f.level + 1;
    if (enter(dst, childLevel)) stack.push_back(Frame{dst, childLevel, nullptr, false});
  }
}

void YarlWindow::InitGeneral(AvlSet* roots, const BitSet& inTypes, const BitSet& outTypes,
                             int showAll, int depth) {
  inTypes_.Copy(inTypes);
  outTypes_.Copy(outTypes);
  depth_ = depth;
  showAll_ = static_cast<uint8_t>(showAll);
  AvlSet visited;
  std::vector<GraphNode*> list;
  if (roots != nullptr) {
    AvlIter it = nullptr;
    for (void* r = roots->First(it); r != nullptr; r = AvlSet::Next(it)) {
      list.push_back(static_cast<GraphNode*>(r));
    }
  }
  for (GraphNode* r : list) {
    int id = r->GetId();
    if (roots_.Find(&id, compare_id) == nullptr) roots_.Store(&id, r, compare_id);
    InitGeneral(r, inTypes_, 0, showAll, depth, 0, &visited);
    visited.Clear();
    InitGeneral(r, outTypes_, 1, showAll, depth, 0, &visited);
  }
  std::vector<GraphNode*> shown;
  std::vector<GraphArc*> arcs;
  PlaceViews([this, &shown, &arcs](YarlNode* v, std::unordered_set<int>& joined) {
    ArcsToShown(v->GetNode(), shown, arcs);
    for (GraphArc* a : arcs)
      if (joined.insert(a->GetId()).second) JoinArc(a);
  });
}

namespace {

// The distinct types of the node's leaving arcs, ascending; stops past the limit.
bool LeavingTypes(GraphNode* node, std::vector<int>& types, size_t limit) {
  types.clear();
  for (int t = 0; t <= GraphArc::kMaxType; ++t) {
    GraphArc* key = GraphArc::SearchKey(t, node, nullptr);
    AvlIter it = nullptr;
    // Destination and source null: the first arc of type t or above.
    GraphArc* a = static_cast<GraphArc*>(node->OutArcs().FindFrom(it, key, compare_arcs));
    AvlSet::EndIteration(it);
    if (a == nullptr) break;
    if (types.size() == limit) {
      GraphNode::ProbeArc();
      return false;
    }
    types.push_back(a->GetType());
    t = a->GetType();
  }
  return true;
}

}  // namespace

// The arcs leaving the node whose destination the window shows, in the order of the
// node's set. A node with more arcs than the window's nodes times its arc types (a
// subsystem of thousands of children among a few shown ones) looks each shown node up
// under each type, so that it costs what the window shows.
void YarlWindow::ArcsToShown(GraphNode* node, std::vector<GraphNode*>& shown, std::vector<GraphArc*>& out) {
  out.clear();
  size_t arcs = node->OutArcs().Count();
  size_t views = nodeViews_.Count();
  static std::vector<int> types;
  if (views > 0 && arcs > 4 * views && LeavingTypes(node, types, arcs / (4 * views))) {
    if (shown.empty()) {
      AvlIter it = nullptr;
      for (YarlNode* v = FirstYarlNode(it); v != nullptr; v = NextYarlNode(it)) shown.push_back(v->GetNode());
      // The order of the set: destinations by address.
      std::sort(shown.begin(), shown.end(), std::less<GraphNode*>());
    }
    for (int t : types) {
      for (GraphNode* destination : shown) {
        GraphArc* key = GraphArc::SearchKey(t, node, destination);
        if (void* a = node->OutArcs().Find(key, compare_arcs)) out.push_back(static_cast<GraphArc*>(a));
      }
    }
    // The key is the nodes' shared probe: left clear, as their searches leave it.
    GraphNode::ProbeArc();
    return;
  }
  AvlIter ai = nullptr;
  int direction = 1;
  for (GraphArc* a = node->FirstArc(ai, -2, direction); a != nullptr; a = node->NextArc(ai, -2, direction)) {
    if (GetYarlNode(a->GetDestination()) != nullptr) out.push_back(a);
  }
}

void YarlWindow::InitGeneral(GraphNode* start, const BitSet& types, int direction, int showAll,
                             int depth, int level, AvlSet* visited) {
  if (start == nullptr || visited == nullptr) return;
  struct Frame {
    GraphNode* node;
    int level;
    int type;
    int dir;
    AvlIter iter;
    bool started;
  };
  std::vector<Frame> stack;
  int size = types.Size();
  // The entry steps of one call; true when the call goes on to its arcs.
  auto enter = [&](GraphNode* node, int lv) {
    if (depth != -1 && lv > depth) return false;
    if (InSet(*visited, node)) return false;
    Enter(*visited, node);
    int count = 0;
    bool found = false;
    for (int t = 0; t < size; ++t) {
      if (!types.GetBit(t)) continue;
      ++count;
      if (found) continue;
      AvlIter it = nullptr;
      int d = direction;
      if (node->FirstArc(it, t, d) != nullptr) {
        AvlSet::EndIteration(it);
        found = true;
      }
    }
    bool end = depth == -1 && !found && count > 0;
    if (GetYarlNode(node) == nullptr && (showAll || end || lv == depth)) AddView(node);
    // At the depth every other node is a level too deep: its arcs are not walked, so that
    // a subsystem of thousands of children costs what the window shows.
    return depth == -1 || lv < depth;
  };
  if (!enter(start, level)) return;
  stack.push_back(Frame{start, level, -1, direction, nullptr, false});
  while (!stack.empty()) {
    Frame& f = stack.back();
    GraphArc* arc = nullptr;
    if (f.started) arc = f.node->NextArc(f.iter, f.type, f.dir);
    while (arc == nullptr) {
      // The next type of the set.
      int t = f.type + 1;
      while (t < size && !types.GetBit(t)) ++t;
      if (t >= size) break;
      f.type = t;
      f.dir = direction;
      f.started = true;
      arc = f.node->FirstArc(f.iter, t, f.dir);
    }
    if (arc == nullptr) {
      stack.pop_back();
      continue;
    }
    GraphNode* other = direction == 1 ? arc->GetDestination() : arc->GetSource();
    if (other == nullptr || GetYarlNode(other) != nullptr) continue;
    int childLevel = f.level + 1;
    if (enter(other, childLevel)) {
      stack.push_back(Frame{other, childLevel, -1, direction, nullptr, false});
    }
  }
}

void YarlWindow::ConnectNodes(List* views) {
  if (views == nullptr) return;
  std::unordered_set<int> joined;
  std::vector<YarlNode*> list;
  for (void* v = views->First(); v != nullptr; v = views->Next()) {
    list.push_back(static_cast<YarlNode*>(v));
  }
  auto join = [&](YarlNode* v, GraphArc* a, GraphNode* otherNode) {
    YarlNode* other = GetYarlNode(otherNode);
    if (other == nullptr || !joined.insert(a->GetId()).second) return;
    YarlArc* view = new YarlArc(a, this);
    view->Draw();
    v->AddArc(view);
    if (other != v) other->AddArc(view);
  };
  for (YarlNode* v : list) {
    GraphNode* node = v->GetNode();
    AvlIter it = nullptr;
    for (GraphArc* a = node->FirstAdj(it, 0); a != nullptr; a = node->NextAdj(it, 0)) {
      join(v, a, a->GetSource());
    }
    for (GraphArc* a = node->FirstAdj(it, 1); a != nullptr; a = node->NextAdj(it, 1)) {
      join(v, a, a->GetDestination());
    }
  }
}

void YarlWindow::ConnectNode(YarlNode* view) {
  List list;
  list.Prepend(view);
  ConnectNodes(&list);
}
