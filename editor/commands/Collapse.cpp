/*
 * Implements collapse and expand of nodes in the active window, and recomputes composite arcs.
 * Collapse hangs a new node under the window's root and moves the selected nodes below it by level
 * arcs. It replaces their views with one view of the new node and adds one composite arc per
 * outside node that a shown selected node's plain arcs touch. Expand works the other way for one
 * selected node: its orphan children move up to its parents and get views, and the node is deleted
 * with every arc. The view helpers erase before deleting, and keep the editor's selected arc and
 * filter state clear of deleted views.
 */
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

// Binary search, so the id set must be in ascending order; EditCollapse builds it from nodes
// sorted by id.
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
  // The iteration is ended before each deletion and started again, so no arc view is deleted under
  // a live iterator. The loop stops once the view has no arcs.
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
  // Unlike the clipboard helper, this does not register the arc; callers call GutilCreateArc
  // themselves.
  GraphArc* arc = GutilMakeArc(source, destination, type);
  if (arc == nullptr) return nullptr;
  source->AddArc(arc);
  if (destination != source) destination->AddArc(arc);
  return arc;
}

// Composite arcs for the boundary arcs, one per outside node, newest boundary arc first.
void MakeComposites(GraphNode* made, const std::vector<GraphArc*>& boundary, bool entering) {
  int composite = GetEditorState()->GetCompositeType();
  // Keyed by the outside node's id, so a second boundary arc to the same outside node makes
  // nothing. Example: boundary arcs a→X, b→X and a→Y give two composites, made→X and made→Y.
  std::map<int, GraphArc*> byOutside;
  for (auto it = boundary.rbegin(); it != boundary.rend(); ++it) {
    GraphArc* arc = *it;
    GraphNode* outside = entering ? arc->GetSource() : arc->GetDestination();
    if (outside == nullptr) {
      LogError(entering ? "unexpected NULL src in EditCollapse()"
                        : "unexpected NULL dst in EditCollapse()");
      continue;
    }
    // Its list is computed when first read, once the collapsed nodes hang below it.
    if (byOutside.count(outside->GetId()) != 0) continue;
    GraphArc* comp = entering ? MakeArc(outside, made, composite) : MakeArc(made, outside, composite);
    if (comp == nullptr) continue;
    byOutside[outside->GetId()] = comp;
    GutilCreateArc(comp);
  }
}

// The ids of every node above the given one along level arcs, itself included.
std::unordered_set<int> AncestorsOf(GraphNode* node, int levelType) {
  // An iterative walk up entering arcs of the level type. Ids are marked when pushed, so a level
  // cycle ends the walk.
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

// Only non-level arcs count. An arc is boundary when its other end is null or missing from the
// sorted id set, so an arc between two members, or a loop, is neither entering nor leaving.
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
      // Each early return ends the selection walk first.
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
    // A shown node stores its view's place in normalized coordinates, so a later view can be put
    // back there, as EditExpand does.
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
  // Sorting by id makes shownIds ascending for Holds and fixes the order in which arcs are made
  // below.
  std::sort(shown.begin(), shown.end(), byId);
  std::sort(hidden.begin(), hidden.end(), byId);
  NodeIdSet shownIds;
  for (GraphNode* n : shown) shownIds.push_back(n->GetId());
  state->ClearSelection();

  std::vector<GraphArc*> entering, leaving;
  // Only shown nodes give boundary arcs, and the original arcs stay in the model.
  for (GraphNode* n : shown) {
    EraseNodeViews(n);
    CollectBoundaryArcs(n, shownIds, entering, leaving);
  }

  // The parent's level arcs to shown nodes are gathered first and deleted afterwards, so the set
  // being walked does not change. Hidden nodes keep this parent.
  std::vector<GraphArc*> doomed;
  for (void* a = parent->OutArcs().First(iter); a != nullptr; a = AvlSet::Next(iter)) {
    GraphArc* arc = static_cast<GraphArc*>(a);
    if (arc->GetType() == level && arc->GetDestination() != nullptr &&
        Holds(shownIds, arc->GetDestination()->GetId()))
      doomed.push_back(arc);
  }
  for (GraphArc* arc : doomed) WindowDeleteArc(arc);

  // With nothing selected, a childless node is still made.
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
  // Hidden nodes also go below the new node, but their levels are not updated.
  for (GraphNode* n : hidden) {
    if (GraphArc* arc = MakeArc(made, n, level)) GutilCreateArc(arc);
  }

  YarlNode* view = new YarlNode(made, window);
  view->SetXY(point.x, point.y);
  view->Draw();
  window->AddYarlNode(view);
  // The new view is connected and becomes the selection. The new node's id is returned, or 0 on
  // any failure.
  window->ConnectNode(view);
  state->SelectView(view);
  return made->GetId();
}

// Takes exactly one selected, shown, non-leaf node that is neither permanent nor a root of the
// base window. Returns 1 once it is expanded, or 0 after an error line; the argument is unused.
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
  // Fails before anything changes if any child already has a view in this window.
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
  // Other children keep their other parents and get no view here.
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
    // Example: with P→N and N→c, where c has no other parent, c gets P→c of the same type.
    GraphNode* p = up->GetSource();
    for (GraphNode* child : orphans)
      if (!LevelArcRefused(p, child, up->GetType())) {
        if (GraphArc* arc = MakeArc(p, child, up->GetType())) GutilCreateArc(arc);
      }
  }
  for (GraphArc* arc : doomed) WindowDeleteArc(arc);
  while (GraphArc* arc = node->AnyAdj(3)) WindowDeleteArc(arc);

  WindowDeleteNode(node);
  // If the window is no longer among the editor's windows after the deletion, no views are made,
  // yet the expand still counts as done.
  if (!state->HasWindow(window)) return 1;

  List views;
  // Each orphan gets a view at its stored position, drawn and added to the selection. The views
  // are then connected in one call.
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

// From Root, the composite arcs of nodes the hierarchy below it does not hold (a node cut
// loose, what it reaches) are recomputed too, so that a load leaves no list as the file's
// lack of them made it.
void reset_composite_arcs(GraphNode* node) {
  if (node == nullptr) return;
  EditorState* state = GetEditorState();
  int composite = state->GetCompositeType();
  NodeIndex below;
  // Depth-first down kind-3 arcs from the node, each node once by way of below. The composite arcs
  // leaving every node reached are gathered.
  std::vector<GraphNode*> stack{node};
  below.Emplace(node, 1);
  std::vector<GraphArc*> composites;
  auto take = [&](GraphNode* n) {
    AvlIter arcs = nullptr;
    for (void* a = n->OutArcs().First(arcs); a != nullptr; a = AvlSet::Next(arcs))
      if (static_cast<GraphArc*>(a)->GetType() == composite) composites.push_back(static_cast<GraphArc*>(a));
  };
  while (!stack.empty()) {
    GraphNode* n = stack.back();
    stack.pop_back();
    take(n);
    AvlIter iter = nullptr;
    for (GraphArc* a = n->FirstAdj(iter, 3); a != nullptr; a = n->NextAdj(iter, 3))
      if (below.Emplace(a->GetDestination(), 1).second) stack.push_back(a->GetDestination());
  }
  // Only from Root are nodes outside the hierarchy also scanned; Find gives a negative value for a
  // node not in below.
  if (node == GetRootNode()) {
    AvlIter iter = nullptr;
    for (GraphNode* n = state->FirstNode(iter); n != nullptr; n = EditorState::NextNode(iter))
      if (below.Find(n) < 0) take(n);
  }
  // All gathered lists are recomputed in one call.
  GraphArc::RecomputeLists(composites);
}
