/*
 * Implements the clipboard commands over the level hierarchy, where the clip node's children along
 * leaving level arcs are the clipboard. Cut detaches the selected nodes from the active window's
 * root and hangs them under the clip node. Copy makes fresh copies of the selected subtrees with
 * edit_duplicate_nodes, trims their level arcs to the copied set and swaps them in for the old
 * contents. Paste hangs the contents under a window's root as well and gives them views.
 * delete_all removes only what hangs solely from the nodes it deletes, using the four sets of
 * DeleteSets. Lists and arc sets are first copied into vectors, so arcs and nodes can be deleted
 * while those vectors are walked.
 */
#include "ClipboardEdit.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AvlSet.h"
#include "ClipBoard.h"
#include "Collapse.h"
#include "Diagnostics.h"
#include "DupList.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "List.h"
#include "YarlArc.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

// Adjacency kinds for FirstAdj and NextAdj: plain arcs in and out, then level arcs in and out.
// Collapse.cpp passes the bare value 3, which equals kLevelOut.
enum { kIn = 0, kOut = 1, kLevelIn = 2, kLevelOut = 3 };

const char* Label(const GraphNode* node) {
  return node != nullptr && node->GetLabel() != nullptr ? node->GetLabel() : "";
}

const char* Plural(int n, const char* many) { return n == 1 ? "" : many; }

// The list walk uses the list's own cursor, so the items are copied into a vector that callers can
// loop over while the list is walked again or changed.
std::vector<GraphNode*> Items(List* list) {
  std::vector<GraphNode*> items;
  for (void* e = list->First(); e != nullptr; e = list->Next()) items.push_back(static_cast<GraphNode*>(e));
  return items;
}

// A snapshot of the node's arcs of one kind, so callers may delete arcs while looping over it
// instead of over the live set.
std::vector<GraphArc*> Adjacent(GraphNode* node, int kind) {
  std::vector<GraphArc*> arcs;
  AvlIter it = nullptr;
  for (GraphArc* a = node->FirstAdj(it, kind); a != nullptr; a = node->NextAdj(it, kind)) arcs.push_back(a);
  return arcs;
}

// Destinations of the node's leaving level arcs, in set order; an arc with no destination is
// skipped.
std::vector<GraphNode*> Children(GraphNode* node) {
  std::vector<GraphNode*> children;
  AvlIter it = nullptr;
  for (GraphArc* a = node->FirstAdj(it, kLevelOut); a != nullptr; a = node->NextAdj(it, kLevelOut))
    if (a->GetDestination() != nullptr) children.push_back(a->GetDestination());
  return children;
}

// Every node reached from the starts along leaving level arcs, each once, in depth-first
// preorder (children in the order of the node's arc set); the set grows with them.
std::vector<GraphNode*> DepthFirst(const std::vector<GraphNode*>& starts, EditNodeSet& seen) {
  std::vector<GraphNode*> order;
  std::vector<GraphNode*> stack;
  for (GraphNode* start : starts) {
    if (start == nullptr) continue;
    stack.push_back(start);
    while (!stack.empty()) {
      GraphNode* n = stack.back();
      stack.pop_back();
      // A node reached along two paths is pushed twice but kept only on its first pop.
      if (!seen.insert(n).second) continue;
      order.push_back(n);
      std::vector<GraphNode*> children = Children(n);
      // Children are pushed in reverse, so they pop, and appear in the order, in arc-set order.
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (seen.count(*it) == 0) stack.push_back(*it);
    }
  }
  return order;
}

// Every node reached from the starts along leaving level arcs, in breadth-first order. Nodes are
// marked when queued, so each is queued once, and a start already in the set is not walked at all.
std::vector<GraphNode*> BreadthFirst(const std::vector<GraphNode*>& starts, EditNodeSet& seen) {
  std::vector<GraphNode*> order;
  std::deque<GraphNode*> queue;
  for (GraphNode* start : starts) {
    if (start == nullptr || !seen.insert(start).second) continue;
    queue.push_back(start);
    while (!queue.empty()) {
      GraphNode* n = queue.front();
      queue.pop_front();
      order.push_back(n);
      for (GraphNode* c : Children(n))
        if (seen.insert(c).second) queue.push_back(c);
    }
  }
  return order;
}

// Adds the arc to both ends' arc sets, only once for a loop, then registers it with
// GutilCreateArc.
GraphArc* Enter(GraphArc* arc) {
  arc->GetSource()->AddArc(arc);
  if (arc->GetDestination() != arc->GetSource()) arc->GetDestination()->AddArc(arc);
  GutilCreateArc(arc);
  return arc;
}

// A new arc entered into its ends' sets and registered; null, with an error line, when
// refused.
GraphArc* EnterAndRegister(GraphNode* source, GraphNode* destination, int type) {
  GraphArc* arc = GutilMakeArc(source, destination, type);
  return arc != nullptr ? Enter(arc) : nullptr;
}

// The arc of the type from the source to the destination, if the model has one.
GraphArc* ExistingArc(GraphNode* source, GraphNode* destination, int type) {
  // A search key built from type and ends is looked up in the source's leaving set with
  // compare_arcs; when no key can be built, there is no arc.
  GraphArc* key = GraphArc::SearchKey(type, source, destination);
  return key != nullptr ? static_cast<GraphArc*>(source->OutArcs().Find(key, compare_arcs)) : nullptr;
}

// Whether the node is the window root or lies above it along level arcs.
bool AtOrAbove(GraphNode* node, GraphNode* root) {
  // Walks up from the root along entering level arcs. Example: with N→R along a level arc,
  // AtOrAbove(N, R) is true, as is AtOrAbove(R, R).
  if (root == nullptr) return false;
  EditNodeSet seen;
  std::vector<GraphNode*> stack{root};
  while (!stack.empty()) {
    GraphNode* n = stack.back();
    stack.pop_back();
    if (n == node) return true;
    if (!seen.insert(n).second) continue;
    for (GraphArc* a : Adjacent(n, kLevelIn))
      if (a->GetSource() != nullptr) stack.push_back(a->GetSource());
  }
  return false;
}

}  // namespace

// Because of Prepend, the list holds the clip node's children in reverse arc-set order.
void ClipboardContents(List* list) {
  int n = 0;
  for (GraphNode* child : Children(GetClipNode())) {
    list->Prepend(child);
    ++n;
  }
  LogTrace("%d clipnode child%s added to cliplist", n, Plural(n, "ren"));
}

void ClipboardAdd(List* nodes) {
  GraphNode* clip = GetClipNode();
  // Each node hangs from the clip node by an arc of the editor's current level type. The logged
  // count includes nodes already present and arcs that were refused.
  int level = GetEditorState()->GetLevelType();
  int n = 0;
  for (GraphNode* node : Items(nodes)) {
    // The clip node holds each node once.
    if (ExistingArc(clip, node, level) == nullptr) EnterAndRegister(clip, node, level);
    ++n;
  }
  LogTrace("%d node%s added to the clipboard", n, Plural(n, "s"));
}

void DetachChildren(GraphNode* parent, List* nodes) {
  if (parent == nullptr) return;
  EditNodeSet set;
  for (GraphNode* node : Items(nodes)) set.insert(node);
  // All arcs are gathered before any is deleted; a listed node that is not a child of the parent
  // is ignored.
  std::vector<GraphArc*> doomed;
  for (GraphArc* a : Adjacent(parent, kLevelOut))
    if (set.count(a->GetDestination()) != 0) doomed.push_back(a);
  for (GraphArc* a : doomed) WindowDeleteArc(a);
}

// delete_all detaches the contents from the clip node and deletes only what nothing else holds. A
// pasted node still under a window's root is therefore held and survives.
void EditClearClipboard() {
  List contents;
  ClipboardContents(&contents);
  delete_all(&contents);
  RefreshClipWindow();
}

void EditCut() {
  EditorState* state = GetEditorState();
  LogTrace("EditCut: Cleaning up clipboard");
  EditClearClipboard();
  LogTrace("EditCut: %d selected nodes", state->SelectedCount());
  List list;
  state->GetSelectedNodes(&list);
  state->ClearSelection();
  LogTrace("EditCut: Update list to cut");
  EditNodeSet seen;
  // Views are erased for the selected nodes and for everything below them.
  for (GraphNode* n : BreadthFirst(Items(&list), seen)) EraseNodeViews(n);
  LogTrace("EditCut: disconnect parent");
  YarlWindow* active = PeekActiveWindow();
  // With no active window, the nodes keep their old parent and join the clipboard as well.
  if (active != nullptr) DetachChildren(active->GetRootNode(), &list);
  LogTrace("EditCut: Adding to the clipnode");
  ClipboardAdd(&list);
  RefreshClipWindow();
}

void edit_duplicate_node(GraphNode* node, DupList* pairs) {
  // The copy takes the label, type, level and position, but no arcs; edit_duplicate_nodes adds
  // those from the pairs.
  GraphNode* copy = new GraphNode(node->GetLabel());
  copy->SetType(node->GetType());
  copy->SetLevel(node->GetLevel());
  copy->SetPosition(node->GetX(), node->GetY());
  LogTrace("edit_duplicate_node: Duplicating node %s", Label(node));
  pairs->Add(copy, node, node->GetId());
}

void edit_duplicate_nodes(List* nodes, const EditNodeSet& collected, List* copies) {
  std::vector<GraphNode*> listed = Items(nodes);
  // One copy per node: a node reached along two paths takes every arc at its one copy.
  EditNodeSet seen;
  std::vector<GraphNode*> order = DepthFirst(listed, seen);
  if (order.empty()) return;
  // Sized for one pair per reached node.
  DupList pairs(static_cast<int>(order.size()));
  for (GraphNode* n : order) edit_duplicate_node(n, &pairs);
  // The copies of the listed nodes, in reverse list order because of Prepend.
  for (GraphNode* n : listed) copies->Prepend(pairs.FindFirst(n->GetId()));

  EditorState* state = GetEditorState();
  // Leaving arcs wait to enter any set until the external ones have; an arc to a copied node
  // leads to its copy.
  std::vector<GraphArc*> pending;
  for (int i = 0; i < pairs.Count(); ++i) {
    DupPair* pair = pairs.GetPair(i);
    GraphNode* copy = static_cast<GraphNode*>(pair->first);
    GraphNode* original = static_cast<GraphNode*>(pair->second);
    for (int kind : {kOut, kLevelOut}) {
      for (GraphArc* a : Adjacent(original, kind)) {
        GraphNode* destination = a->GetDestination();
        LogTrace("edit_duplicate_nodes: Creating an arc from %s to %s", Label(copy), Label(destination));
        // Example: with A→B and A→C both copied, A' gets arcs to B' and C'. With A→X and X
        // outside, A' gets an arc to X itself.
        if (collected.count(destination) == 0) {
          LogTrace("    External dst for arc, node = %s", Label(destination));
        } else {
          LogTrace("    Internal dst for arc, node = %s", Label(destination));
          destination = static_cast<GraphNode*>(pairs.FindFirst(destination->GetId()));
        }
        if (GraphArc* arc = GutilMakeArc(copy, destination, a->GetType())) pending.push_back(arc);
      }
    }
    for (int kind : {kIn, kLevelIn}) {
      for (GraphArc* a : Adjacent(original, kind)) {
        GraphNode* source = a->GetSource();
        // An entering arc from a copied node is skipped, since the leaving pass over its source's
        // copy makes it. An external source gets its arc into the copy at once.
        if (source == nullptr || collected.count(source) != 0) continue;
        LogTrace("edit_duplicate_nodes: EXTERNAL arc from %s to %s", Label(source), Label(copy));
        EnterAndRegister(source, copy, a->GetType());
      }
    }
    state->AddNode(copy);
  }
  // The pending arcs are entered and registered newest first.
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) Enter(*it);
}

void EditCopy(YarlWindow* window) {
  EditorState* state = GetEditorState();
  List selection;
  state->GetSelectedNodes(&selection);
  state->ClearSelection();
  std::vector<GraphNode*> listed = Items(&selection);
  EditNodeSet collected;
  // Only the filled set is wanted here: every node of the selected subtrees.
  DepthFirst(listed, collected);

  // The old contents are taken before the copies exist and cleared only after them, so
  // clearing cannot delete what is being copied.
  List old;
  ClipboardContents(&old);
  List copies;
  edit_duplicate_nodes(&selection, collected, &copies);
  // The copies inherited the originals' external entering arcs, including a level arc from the
  // window's root; this removes that arc.
  if (window != nullptr) DetachChildren(window->GetRootNode(), &copies);

  EditNodeSet copied;
  std::vector<GraphNode*> copiedOrder = DepthFirst(Items(&copies), copied);
  // Each copied node loses every level arc to or from a node outside the copied subtrees. The
  // copies then hang only from each other and, after ClipboardAdd, from the clip node. Plain arcs
  // to outside nodes stay.
  for (GraphNode* n : copiedOrder) {
    EraseNodeViews(n);
    std::vector<GraphArc*> doomed;
    for (GraphArc* a : Adjacent(n, kLevelIn))
      if (copied.count(a->GetSource()) == 0) doomed.push_back(a);
    for (GraphArc* a : Adjacent(n, kLevelOut))
      if (copied.count(a->GetDestination()) == 0) doomed.push_back(a);
    for (GraphArc* a : doomed) WindowDeleteArc(a);
  }
  delete_all(&old);
  ClipboardAdd(&copies);
  RefreshClipWindow();
}

void Paste(YarlWindow* window) {
  LogTrace("Paste - Getting the cliplist");
  List list;
  ClipboardContents(&list);
  LogTrace("Paste - Pasting the nodes");
  // Without a window, the contents are read but nothing changes.
  if (window == nullptr) return;
  GraphNode* root = window->GetRootNode();
  int level = GetEditorState()->GetLevelType();
  std::vector<GraphNode*> items = Items(&list);
  std::vector<YarlArc*> joined;
  for (GraphNode* node : items) {
    // A node already shown in this window is skipped. Pasted nodes also stay children of the clip
    // node.
    if (window->GetYarlNode(node) != nullptr) continue;
    // A node at or above the root would hang below itself.
    if (root != nullptr && AtOrAbove(node, root)) {
      YarlError(YARL_ERROR, "Node %s lies above the window's root, cannot paste", Label(node));
      continue;
    }
    node->UpdateLevel();
    // When the root has no level arc to the node yet, one is made and the level is computed again
    // with the new parent.
    if (root != nullptr && ExistingArc(root, node, level) == nullptr) {
      EnterAndRegister(root, node, level);
      node->UpdateLevel();
    }
    YarlNode* view = new YarlNode(node, window);
    YarlPoint p = YarlWindow::NDC2World(node->GetX(), node->GetY());
    view->SetXY(p.x, p.y);
    window->AddYarlNode(view);
    // Views are made only for leaving plain arcs to nodes already shown here. Each is attached to
    // this node's view now and to its destination's view after the loop, and a loop arc only once.
    for (GraphArc* a : Adjacent(node, kOut)) {
      if (a->GetDestination() == nullptr || window->GetYarlNode(a->GetDestination()) == nullptr) continue;
      YarlArc* arcView = new YarlArc(a, window);
      view->AddArc(arcView);
      joined.push_back(arcView);
    }
  }
  for (YarlArc* arcView : joined) {
    YarlNode* destination = arcView->GetDst();
    if (destination != nullptr && destination != arcView->GetSrc()) destination->AddArc(arcView);
  }
  EditNodeSet seen;
  // Levels are computed once more over the pasted subtrees, after every parent arc exists.
  for (GraphNode* n : DepthFirst(items, seen)) n->UpdateLevel();
}

int clean(GraphNode* node, DeleteSets& sets) {
  if (sets.visited.count(node) != 0 || sets.held.count(node) != 0) return 0;
  std::vector<GraphArc*> parents = Adjacent(node, kLevelIn);
  for (GraphArc* a : parents)
    if (sets.collected.count(a->GetSource()) == 0) return 0;
  // One trace line is written per parent.
  for (GraphArc* a : parents) {
    (void)a;
    LogTrace("clean: **** Adding node %s to clean list", Label(node));
  }
  sets.clean.insert(node);
  sets.visited.insert(node);
  return 1;
}

void delete_all(List* nodes) {
  std::vector<GraphNode*> listed = Items(nodes);
  if (listed.empty()) return;
  DeleteSets sets;
  BreadthFirst(listed, sets.collected);
  // The clip-node arcs must be gone before the held set is built; otherwise the clip node, lying
  // outside the subtrees, would hold every listed clipboard child.
  DetachChildren(GetClipNode(), nodes);

  // A parent outside the subtrees keeps its child and everything below it, also through
  // a parent inside them that stays; a cycle of level arcs inside them keeps nothing.
  // Root and the clipboard node are held whatever hangs above them.
  std::vector<GraphNode*> heldFromOutside;
  for (GraphNode* n : sets.collected) {
    if (IsPermanentNode(n)) {
      heldFromOutside.push_back(n);
      continue;
    }
    for (GraphArc* a : Adjacent(n, kLevelIn)) {
      if (sets.collected.count(a->GetSource()) == 0) {
        heldFromOutside.push_back(n);
        break;
      }
    }
  }
  // Everything below a held node is held too, along any path.
  BreadthFirst(heldFromOutside, sets.held);

  // Walks down from the listed nodes in list order, descending only past nodes that clean accepts.
  // Example: with A listed, A→B and C→B where C lies outside, B is held, so A can be deleted while
  // B and its subtree stay.
  std::vector<GraphNode*> stack(listed.rbegin(), listed.rend());
  while (!stack.empty()) {
    GraphNode* n = stack.back();
    stack.pop_back();
    if (sets.collected.count(n) == 0 || clean(n, sets) == 0) continue;
    std::vector<GraphNode*> children = Children(n);
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }

  // Deletion goes in ascending id order, so the sequence does not depend on the hash set. Each
  // node loses its views and every arc before it is deleted.
  std::vector<GraphNode*> doomed(sets.clean.begin(), sets.clean.end());
  std::sort(doomed.begin(), doomed.end(),
            [](const GraphNode* a, const GraphNode* b) { return a->GetId() < b->GetId(); });
  for (GraphNode* n : doomed) {
    EraseNodeViews(n);
    while (GraphArc* a = n->AnyArc()) WindowDeleteArc(a);
    WindowDeleteNode(n);
  }
  int count = static_cast<int>(doomed.size());
  LogTrace("delete_all: %d node%s deleted", count, Plural(count, "s"));
}
