#include "Collapse.h"

#include <algorithm>
#include <map>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "ArcViewList.h"
#include "AvlSet.h"
#include "ClipBoard.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "List.h"
#include "NodeIndex.h"
#include "NodeViewList.h"
#include "YarlArc.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

bool Holds(const NodeIdSet& set, int id) { return std::binary_search(set.begin(), set.end(), id); }

const char* Label(const GraphNode* node) {
  return node->GetLabel() != nullptr ? node->GetLabel() : "";
}

// Erases and deletes one arc view; the selected arc must not outlive it.
void DropArcView(YarlArc* view) {
  EditorState* state = GetEditorState();
  if (state->GetSelectedArc() == view) state->DeselectArc();
  view->Draw();
  delete view;
}

// Erases and deletes a node view with its arc views, and takes it off its window.
void DropNodeView(YarlNode* view) {
  AvlIter iter = nullptr;
  while (YarlArc* arc = view->FirstArc(iter, YarlNode::kAllArcs)) {
    AvlSet::EndIteration(iter);
    DropArcView(arc);
  }
  if (view->TestFlag(YarlNode::kFiltered)) GetEditorState()->UnfilterNode(view);
  view->Draw();
  if (YarlWindow* window = view->GetWindow()) window->RemoveYarlNode(view);
  delete view;
}

// An arc entered into its ends' sets; null, with an error line, when refused.
GraphArc* MakeArc(GraphNode* source, GraphNode* destination, int type) {
  GraphArc* arc = GutilMakeArc(source, destination, type);
  if (arc == nullptr) return nullptr;
  source->AddArc(arc);
  if (destination != source) destination->AddArc(arc);
  return arc;
}

void CopyContribs(GraphArc* from, GraphArc* to) {
  int n = from->GetNumContribs();
  for (int i = 0; i < n; ++i) to->AddContrib(from->GetContrib(i));
}

// Composite arcs for the boundary arcs, one per outside node, newest boundary arc first.
void MakeComposites(GraphNode* made, const std::vector<GraphArc*>& boundary, bool entering) {
  int composite = GetEditorState()->GetCompositeType();
  std::map<int, GraphArc*> byOutside;
  for (auto it = boundary.rbegin(); it != boundary.rend(); ++it) {
    GraphArc* arc = *it;
    GraphNode* outside = entering ? arc->GetSource() : arc->GetDestination();
    if (outside == nullptr) {
      LogError(entering ? "unexpected NULL src in EditCollapse()"
                        : "unexpected NULL dst in EditCollapse()");
      continue;
    }
    auto found = byOutside.find(outside->GetId());
    if (found != byOutside.end()) {
      CopyContribs(arc, found->second);
      continue;
    }
    GraphArc* comp = entering ? MakeArc(outside, made, composite) : MakeArc(made, outside, composite);
    if (comp == nullptr) continue;
    CopyContribs(arc, comp);
    byOutside[outside->GetId()] = comp;
    GutilCreateArc(comp);
  }
}

// The ids of every node above the given one along level arcs, itself included.
std::unordered_set<int> AncestorsOf(GraphNode* node, int levelType) {
  std::unordered_set<int> seen{node->GetId()};
  std::vector<GraphNode*> stack{node};
  while (!stack.empty()) {
    GraphNode* n = stack.back();
    stack.pop_back();
    AvlIter iter = nullptr;
    for (void* a = n->InArcs().First(iter); a != nullptr; a = AvlSet::Next(iter)) {
      GraphArc* arc = static_cast<GraphArc*>(a);
      if (arc->GetType() != levelType || arc->GetSource() == nullptr) continue;
      if (seen.insert(arc->GetSource()->GetId()).second) stack.push_back(arc->GetSource());
    }
  }
  return seen;
}

}  // namespace

void EraseNodeViews(GraphNode* node) {
  if (node == nullptr || node->GetViews() == nullptr) return;
  NodeViewList* views = node->GetViews();
  while (void* v = views->Views().First()) DropNodeView(static_cast<YarlNode*>(v));
}

void CollectBoundaryArcs(GraphNode* node, const NodeIdSet& set, std::vector<GraphArc*>& entering,
                         std::vector<GraphArc*>& leaving) {
  int level = GetEditorState()->GetLevelType();
  AvlIter iter = nullptr;
  for (void* a = node->InArcs().First(iter); a != nullptr; a = AvlSet::Next(iter)) {
    GraphArc* arc = static_cast<GraphArc*>(a);
    if (arc->GetType() == level) continue;
    GraphNode* source = arc->GetSource();
    if (source == nullptr || !Holds(set, source->GetId())) entering.push_back(arc);
  }
  for (void* a = node->OutArcs().First(iter); a != nullptr; a = AvlSet::Next(iter)) {
    GraphArc* arc = static_cast<GraphArc*>(a);
    if (arc->GetType() == level) continue;
    GraphNode* destination = arc->GetDestination();
    if (destination == nullptr || !Holds(set, destination->GetId())) leaving.push_back(arc);
  }
}

int EditCollapse(const YarlPoint& point, const char* name, int type) {
  YarlWindow* window = WindowGetActive();
  if (window == nullptr) return 0;
  GraphNode* parent = window->GetRootNode();
  if (parent == nullptr) {
    YarlError(YARL_ERROR, "NULL parent in EditCollapse()");
    return 0;
  }
  EditorState* state = GetEditorState();
  int level = state->GetLevelType();

  // A selected node at or above the parent would hang below itself.
  std::unordered_set<int> above = AncestorsOf(parent, level);
  AvlIter iter = nullptr;
  for (GraphNode* n = state->FirstSelected(iter); n != nullptr; n = EditorState::NextSelected(iter)) {
    if (IsPermanentNode(n)) {
      AvlSet::EndIteration(iter);
      YarlError(YARL_ERROR, "Node %s cannot be collapsed", Label(n));
      return 0;
    }
    if (above.count(n->GetId()) != 0) {
      AvlSet::EndIteration(iter);
      YarlError(YARL_ERROR, "Node %s lies above the window's root, cannot collapse", Label(n));
      return 0;
    }
  }

  std::vector<GraphNode*> shown, hidden;
  for (GraphNode* n = state->FirstSelected(iter); n != nullptr; n = EditorState::NextSelected(iter)) {
    n->UpdateLevel();
    if (YarlNode* view = window->GetYarlNode(n)) {
      YarlNdc ndc = YarlWindow::World2NDC2d(view->GetX(), view->GetY());
      n->SetPosition(ndc.x, ndc.y);
      shown.push_back(n);
    } else {
      hidden.push_back(n);
    }
  }
  auto byId = [](const GraphNode* a, const GraphNode* b) { return a->GetId() < b->GetId(); };
  std::sort(shown.begin(), shown.end(), byId);
  std::sort(hidden.begin(), hidden.end(), byId);
  NodeIdSet shownIds;
  for (GraphNode* n : shown) shownIds.push_back(n->GetId());
  state->ClearSelection();

  std::vector<GraphArc*> entering, leaving;
  for (GraphNode* n : shown) {
    EraseNodeViews(n);
    CollectBoundaryArcs(n, shownIds, entering, leaving);
  }

  std::vector<GraphArc*> doomed;
  for (void* a = parent->OutArcs().First(iter); a != nullptr; a = AvlSet::Next(iter)) {
    GraphArc* arc = static_cast<GraphArc*>(a);
    if (arc->GetType() == level && arc->GetDestination() != nullptr &&
        Holds(shownIds, arc->GetDestination()->GetId()))
      doomed.push_back(arc);
  }
  for (GraphArc* arc : doomed) WindowDeleteArc(arc);

  GraphNode* made = GutilCreateNode(parent, name != nullptr ? name : "collapse", type);
  MakeComposites(made, entering, true);
  MakeComposites(made, leaving, false);
  for (GraphNode* n : shown) {
    GraphArc* arc = MakeArc(made, n, level);
    if (arc == nullptr) continue;
    made->UpdateLevel();
    n->UpdateLevel();
    GutilCreateArc(arc);
  }
  for (GraphNode* n : hidden) {
    if (GraphArc* arc = MakeArc(made, n, level)) GutilCreateArc(arc);
  }

  YarlNode* view = new YarlNode(made, window);
  view->SetXY(point.x, point.y);
  view->Draw();
  window->AddYarlNode(view);
  window->ConnectNode(view);
  state->SelectView(view);
  return made->GetId();
}

int EditExpand(int) {
  YarlWindow* window = WindowGetActive();
  if (window == nullptr) return 0;
  EditorState* state = GetEditorState();
  AvlIter iter = nullptr;
  GraphNode* node = state->SelectedCount() == 1 ? state->FirstSelected(iter) : nullptr;
  AvlSet::EndIteration(iter);
  YarlNode* view = node != nullptr ? window->GetYarlNode(node) : nullptr;
  if (view == nullptr) {
    YarlError(YARL_ERROR, "Exactly one node must be selected");
    return 0;
  }
  int level = state->GetLevelType();
  if (node->AnyAdj(3) == nullptr) {
    YarlError(YARL_ERROR, "Node %s is a leaf node, cannot expand", Label(node));
    return 0;
  }
  // The base window holds its roots and Root for the whole run.
  YarlWindow* base = GetBaseWindow();
  if (IsPermanentNode(node) || (base != nullptr && base->FindRoot(node->GetId()) != nullptr)) {
    YarlError(YARL_ERROR, "Node %s is a root of the base window, cannot expand", Label(node));
    return 0;
  }
  std::vector<GraphNode*> children;
  for (void* a = node->OutArcs().First(iter); a != nullptr; a = AvlSet::Next(iter)) {
    GraphArc* arc = static_cast<GraphArc*>(a);
    if (arc->GetType() == level && arc->GetDestination() != nullptr)
      children.push_back(arc->GetDestination());
  }
  for (GraphNode* child : children) {
    if (window->GetYarlNode(child) != nullptr) {
      YarlError(YARL_ERROR, "Expand is not allowed in this window");
      return 0;
    }
  }

  state->ClearSelection();
  DropNodeView(view);

  // Children with no other parent, newest first as the list takes them.
  std::vector<GraphNode*> orphans;
  for (GraphNode* child : children) {
    if (child->NumArcs(level, 0) == 1 && !IsPermanentNode(child)) orphans.insert(orphans.begin(), child);
  }

  // Every arc of the node, whatever its type number: entering first, then leaving;
  // a loop once.
  std::vector<GraphArc*> doomed;
  std::vector<GraphArc*> parents;
  for (void* a = node->InArcs().First(iter); a != nullptr; a = AvlSet::Next(iter)) {
    GraphArc* arc = static_cast<GraphArc*>(a);
    doomed.push_back(arc);
    if (arc->GetType() == level && arc->GetSource() != node) parents.push_back(arc);
  }
  for (void* a = node->OutArcs().First(iter); a != nullptr; a = AvlSet::Next(iter)) {
    GraphArc* arc = static_cast<GraphArc*>(a);
    if (arc->GetType() != level && arc->GetDestination() != node) doomed.push_back(arc);
  }
  // Root and the clipboard node take no parent and no node its own: a child on a level
  // cycle through the node keeps only the parents it may have.
  for (GraphArc* up : parents) {
    GraphNode* p = up->GetSource();
    for (GraphNode* child : orphans)
      if (!LevelArcRefused(p, child, up->GetType())) {
        if (GraphArc* arc = MakeArc(p, child, up->GetType())) GutilCreateArc(arc);
      }
  }
  for (GraphArc* arc : doomed) WindowDeleteArc(arc);
  while (GraphArc* arc = node->AnyAdj(3)) WindowDeleteArc(arc);

  WindowDeleteNode(node);
  if (!state->HasWindow(window)) return 1;

  List views;
  for (GraphNode* child : orphans) {
    child->UpdateLevel();
    YarlPoint world = YarlWindow::NDC2World(child->GetX(), child->GetY());
    YarlNode* shown = new YarlNode(child, window);
    shown->SetXY(world.x, world.y);
    shown->Draw();
    state->SelectView(shown);
    window->AddYarlNode(shown);
    views.Prepend(shown);
  }
  window->ConnectNodes(&views);
  return 1;
}

namespace {

// For every leaf below the given nodes (a node without children is its own leaf), the
// given nodes above it.
std::unordered_map<const GraphNode*, std::vector<GraphNode*>> LeavesBelow(
    const std::vector<GraphNode*>& tops) {
  std::unordered_map<const GraphNode*, std::vector<GraphNode*>> leaves;
  std::unordered_set<const GraphNode*> seen;
  std::vector<GraphNode*> stack;
  for (GraphNode* top : tops) {
    seen.clear();
    stack.assign(1, top);
    seen.insert(top);
    while (!stack.empty()) {
      GraphNode* n = stack.back();
      stack.pop_back();
      bool children = false;
      AvlIter iter = nullptr;
      for (GraphArc* arc = n->FirstAdj(iter, 3); arc != nullptr; arc = n->NextAdj(iter, 3)) {
        if (arc->GetDestination() == nullptr) continue;
        children = true;
        if (seen.insert(arc->GetDestination()).second) stack.push_back(arc->GetDestination());
      }
      if (!children) leaves[n].push_back(top);
    }
  }
  return leaves;
}

void AddOnce(std::vector<int>& list, int value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

}  // namespace

// The contributors of a composite arc S -> D are the ordinary arcs from a leaf below S to
// a leaf below D, in the order of the source leaves' ids and then of each leaf's arc set.
// One walk gathers the hierarchy below the node with every node's ordinary arcs; one pass
// over the leaves' arcs then hands each arc to every composite arc between a node above
// its source and a node above its destination, which gives each list that order.
namespace {

void ResetBelow(GraphNode* node) {
  EditorState* state = GetEditorState();
  int level = state->GetLevelType();
  int composite = state->GetCompositeType();
  GraphArc::BeginContribPass();

  // The walk: nodes by index, their ordinary arcs in set order, the level arcs between them.
  NodeIndex index;
  std::vector<GraphNode*> nodes;
  std::vector<GraphArc*> arcs;
  arcs.reserve(static_cast<size_t>(state->ArcCount()));
  std::vector<size_t> arcsEnd;
  std::vector<char> hasChildren;
  std::vector<std::pair<int, int>> levelEdges;
  std::vector<GraphArc*> composites;
  auto indexOf = [&](GraphNode* n) {
    auto [at, fresh] = index.Emplace(n, static_cast<int>(nodes.size()));
    if (fresh) nodes.push_back(n);
    return at;
  };
  indexOf(node);
  for (size_t i = 0; i < nodes.size(); ++i) {
    GraphNode* n = nodes[i];
    bool children = false;
    AvlIter iter = nullptr;
    for (void* a = n->OutArcs().First(iter); a != nullptr; a = AvlSet::Next(iter)) {
      GraphArc* arc = static_cast<GraphArc*>(a);
      GraphNode* end = arc->GetDestination();
      if (end == nullptr) continue;
      if (arc->GetType() == level) {
        children = true;
        levelEdges.emplace_back(static_cast<int>(i), indexOf(end));
        continue;
      }
      if (arc->GetType() == composite) composites.push_back(arc);
      arcs.push_back(arc);
    }
    arcsEnd.push_back(arcs.size());
    hasChildren.push_back(children ? 1 : 0);
  }
  if (composites.empty()) {
    GraphArc::EndContribPass();
    return;
  }

  // The composite arcs leaving each source, with their destinations: a handful each.
  std::vector<std::vector<std::pair<const GraphNode*, size_t>>> leaving(nodes.size());
  std::vector<std::vector<int>> sourcesAbove(nodes.size()), destinationsAbove(nodes.size());
  std::vector<GraphNode*> outsideDestinations;
  for (size_t i = 0; i < composites.size(); ++i) {
    GraphNode* s = composites[i]->GetSource();
    GraphNode* d = composites[i]->GetDestination();
    int from = index.Find(s);
    leaving[from].emplace_back(d, i);
    AddOnce(sourcesAbove[from], from);
    int inside = index.Find(d);
    if (inside >= 0)
      AddOnce(destinationsAbove[inside], inside);
    else
      outsideDestinations.push_back(d);
  }
  // Down the hierarchy in topological order, each node passing on what lies above it.
  std::sort(levelEdges.begin(), levelEdges.end());
  auto childrenOf = [&](int p) {
    auto from = std::lower_bound(levelEdges.begin(), levelEdges.end(), std::make_pair(p, -1));
    auto to = std::lower_bound(from, levelEdges.end(), std::make_pair(p + 1, -1));
    return std::make_pair(from, to);
  };
  // True when the child gained something.
  auto passOn = [&](int p, int c) {
    size_t before = sourcesAbove[c].size() + destinationsAbove[c].size();
    for (int s : sourcesAbove[p]) AddOnce(sourcesAbove[c], s);
    for (int d : destinationsAbove[p]) AddOnce(destinationsAbove[c], d);
    return sourcesAbove[c].size() + destinationsAbove[c].size() != before;
  };
  std::vector<int> pending(nodes.size(), 0);
  for (const auto& edge : levelEdges) ++pending[edge.second];
  bool rootEntered = pending[0] > 0;
  std::vector<int> order{0};
  for (size_t k = 0; k < order.size(); ++k) {
    auto [edge, end] = childrenOf(order[k]);
    for (; edge != end; ++edge) {
      passOn(order[k], edge->second);
      if (--pending[edge->second] == 0 && edge->second != 0) order.push_back(edge->second);
    }
  }
  // A file may hold a cycle of level arcs: the nodes on it and below it never come free,
  // and a cycle through the start reaches it again after it has passed its sets on. From
  // those nodes, pass on until nothing changes; every node then holds what lies above it
  // as a walk with a visited set finds it.
  if (order.size() < nodes.size() || rootEntered) {
    std::vector<int> work{0};
    std::vector<char> queued(nodes.size(), 0);
    queued[0] = 1;
    for (size_t i = 1; i < nodes.size(); ++i) {
      if (pending[i] > 0) {
        work.push_back(static_cast<int>(i));
        queued[i] = 1;
      }
    }
    while (!work.empty()) {
      int p = work.back();
      work.pop_back();
      queued[p] = 0;
      auto [edge, end] = childrenOf(p);
      for (; edge != end; ++edge) {
        int c = edge->second;
        if (passOn(p, c) && !queued[c]) {
          work.push_back(c);
          queued[c] = 1;
        }
      }
    }
  }
  std::sort(outsideDestinations.begin(), outsideDestinations.end());
  outsideDestinations.erase(std::unique(outsideDestinations.begin(), outsideDestinations.end()),
                            outsideDestinations.end());
  auto outsideLeaves = LeavesBelow(outsideDestinations);

  std::vector<std::pair<int, int>> leaves;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!hasChildren[i] && !sourcesAbove[i].empty())
      leaves.emplace_back(nodes[i]->GetId(), static_cast<int>(i));
  }
  std::sort(leaves.begin(), leaves.end());
  std::vector<std::vector<int>> contribs(composites.size());
  auto hand = [&](GraphArc* arc, int s, const GraphNode* d) {
    for (const auto& [to, c] : leaving[s])
      if (to == d) contribs[c].push_back(arc->GetId());
  };
  for (const auto& leaf : leaves) {
    int i = leaf.second;
    for (size_t a = i == 0 ? 0 : arcsEnd[i - 1]; a < arcsEnd[i]; ++a) {
      GraphArc* arc = arcs[a];
      GraphNode* end = arc->GetDestination();
      int at = index.Find(end);
      if (at >= 0) {
        if (hasChildren[at]) continue;
        for (int s : sourcesAbove[i])
          for (int d : destinationsAbove[at]) hand(arc, s, nodes[d]);
      }
      if (outsideLeaves.empty()) continue;
      auto outside = outsideLeaves.find(end);
      if (outside == outsideLeaves.end()) continue;
      for (int s : sourcesAbove[i])
        for (GraphNode* d : outside->second) hand(arc, s, d);
    }
  }
  for (size_t i = 0; i < composites.size(); ++i) {
    composites[i]->ClearContribs();
    for (int id : contribs[i]) composites[i]->AddContrib(id);
  }
  GraphArc::EndContribPass();
}

}  // namespace

// From Root, the composite arcs of nodes the hierarchy below it does not hold (a node cut
// loose, what it reaches) are recomputed too, so that a load leaves no list as the file's
// lack of them made it.
void reset_composite_arcs(GraphNode* node) {
  if (node == nullptr) return;
  ResetBelow(node);
  if (node != GetRootNode()) return;
  EditorState* state = GetEditorState();
  int composite = state->GetCompositeType();
  NodeIndex below;
  std::vector<GraphNode*> stack{node};
  below.Emplace(node, 1);
  while (!stack.empty()) {
    GraphNode* n = stack.back();
    stack.pop_back();
    AvlIter iter = nullptr;
    for (GraphArc* a = n->FirstAdj(iter, 3); a != nullptr; a = n->NextAdj(iter, 3))
      if (below.Emplace(a->GetDestination(), 1).second) stack.push_back(a->GetDestination());
  }
  std::vector<GraphArc*> outside;
  AvlIter iter = nullptr;
  for (GraphNode* n = state->FirstNode(iter); n != nullptr; n = EditorState::NextNode(iter)) {
    if (below.Find(n) >= 0) continue;
    AvlIter arcs = nullptr;
    for (void* a = n->OutArcs().First(arcs); a != nullptr; a = AvlSet::Next(arcs))
      if (static_cast<GraphArc*>(a)->GetType() == composite) outside.push_back(static_cast<GraphArc*>(a));
  }
  for (GraphArc* arc : outside) arc->ComputeContribs();
}
