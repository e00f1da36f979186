// The half of EditorState that draws views and reaches windows: the selection, the
// selected arc, the filtered views, the window list, the reset and the GLOBAL section.

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ArcViewList.h"
#include "CommandScope.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "NodeViewList.h"
#include "NumText.h"
#include "WindowRange.h"
#include "YarlArc.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

// Every change of a mark is drawn around, so the exclusive-or drawing follows it; only
// the boxes change with it.
void SetMark(NodeViewList* views, int flag) {
  auto boxes = [views] {
    for (void* v = views->Views().First(); v != nullptr; v = views->Views().Next()) {
      static_cast<YarlNode*>(v)->DrawBox();
    }
  };
  boxes();
  views->SetFlag(flag);
  boxes();
}

bool InSet(const AvlSet* nodes, const GraphNode* node) {
  int id = node->GetId();
  return nodes->Find(&id, compare_id) == node;
}

// The views of the node that the node-set operations act on.
void ViewsConcerned(GraphNode* node, YarlWindow* active, bool all, std::vector<YarlNode*>& out) {
  out.clear();
  NodeViewList* views = node->GetViews();
  if (views == nullptr) return;
  if (!all) {
    if (YarlNode* v = views->Find(active)) out.push_back(v);
    return;
  }
  for (void* v = views->Views().First(); v != nullptr; v = views->Views().Next()) {
    out.push_back(static_cast<YarlNode*>(v));
  }
}

}  // namespace

void EditorState::SelectNode(GraphNode* node) {
  if (node == nullptr) {
    YarlError(YARL_ALERT, "NULL node pointer");
    return;
  }
  int id = node->GetId();
  if (selected_->Find(&id, compare_id) != nullptr) return;
  currentNode_ = node;
  selected_->Store(&id, node, compare_id);
  if (NodeViewList* views = node->GetViews()) SetMark(views, 0);
}

void EditorState::DeselectNode(GraphNode* node) {
  if (node == nullptr) {
    YarlError(YARL_ALERT, "NULL graph node");
    return;
  }
  int id = node->GetId();
  NodeViewList* views = node->GetViews();
  if (views != nullptr && views->GetFlag() != 0) {
    // Unmarked, so nothing is drawn; a node selected before it had views still leaves the set.
    if (selected_->Find(&id, compare_id) == node) selected_->Remove(&id, node, compare_id);
    if (currentNode_ == node) currentNode_ = nullptr;
    return;
  }
  selected_->Remove(&id, node, compare_id);
  if (currentNode_ == node) currentNode_ = nullptr;
  if (views != nullptr) SetMark(views, 1);
}

void EditorState::SelectView(YarlNode* view) {
  if (view == nullptr) {
    YarlError(YARL_ALERT, "NULL node pointer");
    return;
  }
  YarlWindow* window = view->GetWindow();
  if (window != nullptr && !window->NodeVisible(view)) return;
  SelectNode(view->GetNode());
}

void EditorState::DeselectView(YarlNode* view) {
  if (view == nullptr) {
    YarlError(YARL_ALERT, "NULL graph node");
    return;
  }
  DeselectNode(view->GetNode());
}

void EditorState::SelectInRect(YarlWindow* window, const int first[3], const int second[3]) {
  if (window == nullptr) {
    YarlError(YARL_ERROR, "NULL yarl window");
    return;
  }
  int x0 = std::min(first[0], second[0]);
  int x1 = std::max(first[0], second[0]);
  int y0 = std::min(first[1], second[1]);
  int y1 = std::max(first[1], second[1]);
  FilterPair* filter = window->NodeFilter();
  std::vector<YarlNode*> hits;
  AvlIter it = nullptr;
  for (YarlNode* v = window->FirstYarlNode(it); v != nullptr; v = window->NextYarlNode(it)) {
    GraphNode* node = v->GetNode();
    if (node == nullptr || v->TestFlag(YarlNode::kFiltered)) continue;
    if (filter != nullptr && filter->Hides(node->GetType())) continue;
    YarlPoint min;
    YarlPoint max;
    window->NodeExtents(v, &min, &max);
    if (max.x < x0 || min.x > x1 || max.y < y0 || min.y > y1) continue;
    hits.push_back(v);
  }
  for (YarlNode* v : hits) {
    if (v->IsDeselected()) {
      SelectNode(v->GetNode());
    } else {
      DeselectNode(v->GetNode());
    }
  }
}

void EditorState::ClearSelection() {
  AvlIter it = nullptr;
  for (void* n = selected_->First(it); n != nullptr; n = AvlSet::Next(it)) {
    NodeViewList* views = static_cast<GraphNode*>(n)->GetViews();
    if (views != nullptr && views->GetFlag() == 0) SetMark(views, 1);
  }
  selected_->Clear();
  currentNode_ = nullptr;
}

void EditorState::InvertSelection() {
  YarlWindow* active = WindowGetActive();
  if (active == nullptr) return;
  std::vector<YarlNode*> unselected;
  AvlIter it = nullptr;
  for (YarlNode* v = active->FirstYarlNode(it); v != nullptr; v = active->NextYarlNode(it)) {
    if (v->GetNode() != nullptr && v->IsDeselected()) unselected.push_back(v);
  }
  ClearSelection();
  for (YarlNode* v : unselected) SelectView(v);
}

GraphNode* EditorState::FirstSelected(AvlIter& iter) const {
  return static_cast<GraphNode*>(selected_->First(iter));
}

GraphNode* EditorState::NextSelected(AvlIter& iter) {
  return static_cast<GraphNode*>(AvlSet::Next(iter));
}

int EditorState::SelectedCount() const { return static_cast<int>(selected_->Count()); }

void EditorState::GetSelectedNodes(List* list) {
  if (list == nullptr) return;
  list->Empty();
  AvlIter it = nullptr;
  for (void* n = selected_->First(it); n != nullptr; n = AvlSet::Next(it)) list->Prepend(n);
}

void EditorState::DrawNodeSet(AvlSet* nodes) {
  if (nodes == nullptr) return;
  bool all = allViews_ != 0;
  YarlWindow* active = all ? nullptr : WindowGetActive();
  if (!all && active == nullptr) return;
  std::vector<YarlNode*> views;
  AvlIter it = nullptr;
  for (void* n = nodes->First(it); n != nullptr; n = AvlSet::Next(it)) {
    ViewsConcerned(static_cast<GraphNode*>(n), active, all, views);
    for (YarlNode* v : views) {
      v->Draw();
      AvlIter ai = nullptr;
      for (YarlArc* a = v->FirstArc(ai, YarlNode::kAllArcs); a != nullptr;
           a = v->NextArc(ai, YarlNode::kAllArcs)) {
        YarlNode* other = a->OtherEnd(v);
        GraphNode* otherNode = other != nullptr ? other->GetNode() : nullptr;
        // An arc between two views of the set is drawn from the lower-addressed end only.
        bool draw = otherNode == nullptr || !InSet(nodes, otherNode) || other == v ||
                    !std::less<const YarlNode*>()(other, v);
        if (draw) a->Draw();
      }
    }
  }
}

void EditorState::MoveNodeSet(AvlSet* nodes, long long dx, long long dy) {
  if (nodes == nullptr || (dx == 0 && dy == 0)) return;
  bool all = allViews_ != 0;
  YarlWindow* active = all ? nullptr : WindowGetActive();
  if (!all && active == nullptr) return;
  std::vector<YarlNode*> views;
  AvlIter it = nullptr;
  for (void* n = nodes->First(it); n != nullptr; n = AvlSet::Next(it)) {
    ViewsConcerned(static_cast<GraphNode*>(n), active, all, views);
    // A move as far as the world range reaches, then the views stop at its ends.
    for (YarlNode* v : views) {
      v->Move(FitWorld(static_cast<long double>(v->GetX()) + dx),
              FitWorld(static_cast<long double>(v->GetY()) + dy));
    }
  }
}

void EditorState::SelectGraphArc(GraphArc* arc) {
  YarlWindow* active = WindowGetActive();
  if (active == nullptr) return;
  YarlArc* view = active->GetYarlArc(arc);
  if (view == nullptr) {
    YarlError(YARL_ALERT, "Arc not found in window");
    return;
  }
  SelectArc(view);
}

void EditorState::DeselectGraphArc(GraphArc* arc) {
  YarlWindow* active = WindowGetActive();
  if (active == nullptr) return;
  YarlArc* view = active->GetYarlArc(arc);
  if (view == nullptr) {
    YarlError(YARL_ALERT, "Arc not found in window");
    return;
  }
  if (view == selectedArc_) DeselectArc();
}

void EditorState::FilterNodes(List* views) {
  if (views == nullptr) return;
  for (void* v = views->First(); v != nullptr; v = views->Next()) FilterNode(static_cast<YarlNode*>(v));
}

void EditorState::FilterWindowNodes(List* views, YarlWindow* window) {
  if (views == nullptr) return;
  for (void* v = views->First(); v != nullptr; v = views->Next()) {
    YarlNode* view = static_cast<YarlNode*>(v);
    if (view->GetWindow() == window) FilterNode(view);
  }
}

// Both rebuild the list in one pass: taking views off one at a time scans the whole list
// for each of them.
void EditorState::UnfilterWindow(YarlWindow* window) {
  std::vector<YarlNode*> keep;
  std::vector<YarlNode*> mine;
  for (void* v = filtered_->First(); v != nullptr; v = filtered_->Next()) {
    YarlNode* view = static_cast<YarlNode*>(v);
    (view->GetWindow() == window ? mine : keep).push_back(view);
  }
  if (mine.empty()) return;
  while (filtered_->Count() > 0) filtered_->RemoveFirst();
  for (auto it = keep.rbegin(); it != keep.rend(); ++it) filtered_->Prepend(*it);
  for (YarlNode* v : mine) v->SetFlag(YarlNode::kFiltered, false);
}

void EditorState::UnfilterAll() {
  std::vector<YarlNode*> all;
  for (void* v = filtered_->First(); v != nullptr; v = filtered_->Next()) {
    if (v != nullptr) all.push_back(static_cast<YarlNode*>(v));
  }
  while (filtered_->Count() > 0) filtered_->RemoveFirst();
  for (YarlNode* v : all) v->SetFlag(YarlNode::kFiltered, false);
}

YarlNode* EditorState::FirstFiltered() { return static_cast<YarlNode*>(filtered_->First()); }

YarlNode* EditorState::NextFiltered() { return static_cast<YarlNode*>(filtered_->Next()); }

int EditorState::FilteredCount() const { return filtered_->Count(); }

void EditorState::AddWindow(YarlWindow* window) {
  if (window != nullptr) windows_->Prepend(window);
}

void EditorState::RemoveWindow(YarlWindow* window) {
  if (window == nullptr) return;
  if (window == PeekActiveWindow()) WindowSetActive(GetBaseWindow());
  windows_->Remove(window);
}

bool EditorState::HasWindow(YarlWindow* window) const {
  return window != nullptr && windows_->Find(window) != nullptr;
}

YarlWindow* EditorState::FirstWindow() { return static_cast<YarlWindow*>(windows_->First()); }

YarlWindow* EditorState::NextWindow() { return static_cast<YarlWindow*>(windows_->Next()); }

YarlWindow* EditorState::WindowById(int number) {
  ItemList copy(*windows_);
  for (void* w = copy.First(); w != nullptr; w = copy.Next()) {
    if (static_cast<YarlWindow*>(w)->GetId() == number) return static_cast<YarlWindow*>(w);
  }
  return nullptr;
}

void EditorState::RedisplayAll() {
  ItemList copy(*windows_);
  for (void* w = copy.First(); w != nullptr; w = copy.Next()) static_cast<YarlWindow*>(w)->YarlDisplay();
}

void EditorState::CloseWindow(YarlWindow* window) {
  if (window == nullptr) {
    LogError("NULL window in EditorState::CloseWindow");
    return;
  }
  // Asked from within a posting or a script that a running command started: that command
  // may still hold the window, its nodes and views. Its toplevel may be gone already; the
  // surface then draws nothing until the close.
  if (CommandHoldsObjects()) {
    int id = window->GetId();
    RunWhenCommandReturns([id] {
      EditorState* state = GetEditorState();
      if (YarlWindow* held = state->WindowById(id)) state->CloseWindow(held);
    });
    return;
  }
  UnfilterWindow(window);
  DeselectArc();
  WindowSetActive(GetBaseWindow());
  if (BaseWindow* surface = window->GetSurface()) surface->Hide();
  windows_->Remove(window);
  if (window->GetKind() == YarlWindow::SCRATCH && IsClipWindow(window)) {
    DeleteClipWindow();
  } else {
    delete window;
  }
}

void EditorState::CloseAllButBase() {
  ItemList copy(*windows_);
  ClearSelection();
  DeselectArc();
  UnfilterAll();
  YarlWindow* base = GetBaseWindow();
  WindowSetActive(base);
  for (void* w = copy.First(); w != nullptr; w = copy.Next()) {
    YarlWindow* window = static_cast<YarlWindow*>(w);
    if (window == base) {
      window->DestroyChildren();
    } else {
      CloseWindow(window);
    }
  }
  WindowSetActive(base);
}

void EditorState::CloseAllWindows() {
  CloseAllButBase();
  YarlWindow* base = GetBaseWindow();
  while (windows_->Count() > 0) windows_->RemoveFirst();
  ForgetEditorWindows();
  delete base;
}

void EditorState::Reset() {
  ClearSelection();
  DeselectArc();
  UnfilterAll();

  // Every node the registries know, each once, and every arc at them or registered.
  std::vector<GraphNode*> nodes;
  std::unordered_set<GraphNode*> doomed;
  auto gatherNode = [&](void* e) {
    GraphNode* node = static_cast<GraphNode*>(e);
    if (doomed.insert(node).second) nodes.push_back(node);
  };
  for (AvlSet* set : {nodesById_, displaced_, nodesByName_}) {
    AvlIter it = nullptr;
    for (void* e = set->First(it); e != nullptr; e = AvlSet::Next(it)) gatherNode(e);
  }
  std::vector<GraphArc*> arcs;
  std::unordered_set<GraphArc*> seen;
  auto gatherArc = [&](void* e) {
    if (seen.insert(static_cast<GraphArc*>(e)).second) arcs.push_back(static_cast<GraphArc*>(e));
  };
  {
    AvlIter it = nullptr;
    for (void* e = arcsById_->First(it); e != nullptr; e = AvlSet::Next(it)) gatherArc(e);
  }
  for (GraphNode* node : nodes) {
    for (const AvlSet* set : {&node->OutArcs(), &node->InArcs()}) {
      AvlIter it = nullptr;
      for (void* e = set->First(it); e != nullptr; e = AvlSet::Next(it)) gatherArc(e);
    }
  }

  // Views of arcs first, while their end views still exist; then the arcs leave their
  // ends: a node that outlives the reset (the clipboard node) must not keep them.
  for (GraphArc* arc : arcs) {
    ArcViewList* views = arc->GetViews();
    arc->SetViews(nullptr);
    delete views;
    for (GraphNode* end : {arc->GetSource(), arc->GetDestination()}) {
      if (end != nullptr && doomed.count(end) == 0) end->RemoveArc(arc);
      if (arc->GetSource() == arc->GetDestination()) break;
    }
    arc->SetSource(nullptr);
    arc->SetDestination(nullptr);
  }

  if (nodesById_->Count() + displaced_->Count() != nodesByName_->Count()) {
    YarlError(YARL_ERROR, "Node sets are corrupt");
  }
  // The windows stay for their callers to refill, but must not name nodes that are gone.
  {
    ItemList copy(*windows_);
    std::vector<int> gone;
    for (void* w = copy.First(); w != nullptr; w = copy.Next()) {
      YarlWindow* window = static_cast<YarlWindow*>(w);
      gone.clear();
      AvlIter it = nullptr;
      for (GraphNode* r = window->FirstRoot(it); r != nullptr; r = window->NextRoot(it)) {
        if (doomed.count(r) != 0) gone.push_back(r->GetId());
      }
      for (int id : gone) window->RemoveRoot(id);
    }
  }
  for (GraphNode* node : nodes) {
    if (NodeViewList* views = node->GetViews()) {
      for (void* v = views->Views().First(); v != nullptr; v = views->Views().Next()) {
        if (YarlWindow* window = static_cast<YarlNode*>(v)->GetWindow()) {
          window->RemoveYarlNode(static_cast<YarlNode*>(v));
        }
      }
      node->SetViews(nullptr);
      delete views;
    }
    if (node == GetRootNode()) SetRootNode(nullptr);
    delete node;
  }
  nodesById_->Clear();
  displaced_->Clear();
  nodesByName_->Clear();
  nodeCount_ = 0;

  for (GraphArc* arc : arcs) delete arc;
  arcsById_->Clear();
  arcCount_ = 0;

  idCounter_ = kIdStart;
}

int EditorState::WriteGlobal(FILE* file) {
  std::fprintf(file, "GLOBAL\n");
  std::fprintf(file, "%d   ", SelectedCount());
  AvlIter it = nullptr;
  for (void* n = selected_->First(it); n != nullptr; n = AvlSet::Next(it)) {
    std::fprintf(file, "%d ", static_cast<GraphNode*>(n)->GetId());
  }
  std::fprintf(file, "\n");
  GraphArc* arc = selectedArc_ != nullptr ? selectedArc_->GetArc() : nullptr;
  std::fprintf(file, "%d\n", arc != nullptr ? arc->GetId() : -1);
  // A view filtered twice is on the list twice but is one hidden view: a second entry
  // would hide another view of its node on reading.
  std::vector<const YarlNode*> views;
  std::unordered_set<const void*> seen;
  for (void* v = filtered_->First(); v != nullptr; v = filtered_->Next()) {
    if (seen.insert(v).second) views.push_back(static_cast<const YarlNode*>(v));
  }
  std::fprintf(file, "%d   ", static_cast<int>(views.size()));
  for (const YarlNode* v : views) {
    GraphNode* node = v->GetNode();
    std::fprintf(file, "%d ", node != nullptr ? node->GetId() : 0);
  }
  std::fprintf(file, "\n");
  return 1;
}

// The filter entries name nodes, not views: an entry that a window block's hidden view
// accounts for was applied (or dropped with a view the window no longer shows) by that
// block, and hides no other view of the node. Entries no block accounts for (a hand-made
// file, a view in a window no block holds) hide the node's first view.
int EditorState::ReadGlobal(FILE* file, const std::vector<int>* blockHidden) {
  char word[64];
  if (std::fscanf(file, "%63s", word) != 1 || std::strcmp(word, "GLOBAL") != 0) {
    LogAlert("Error - Corrupt GLOBAL section");
    return 0;
  }
  int count = 0;
  if (!NumRead(file, count)) {
    LogAlert("Error - Corrupt selection section");
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    int id = 0;
    if (!NumRead(file, id)) {
      LogAlert("Error - Corrupt selection list");
      return 0;
    }
    if (GraphNode* node = NodeById(id)) {
      SelectNode(node);
    } else {
      LogAlert("Warning: Selected node doesn't exist, ignored!");
    }
  }
  int arcId = -1;
  if (NumRead(file, arcId) && arcId != -1) {
    if (GraphArc* arc = ArcById(arcId)) SelectGraphArc(arc);
  }
  std::unordered_map<int, int> accounted;
  if (blockHidden != nullptr)
    for (int id : *blockHidden) ++accounted[id];
  if (!NumRead(file, count)) {
    LogAlert("Error - Corrupt filter section");
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    int id = 0;
    if (!NumRead(file, id)) {
      LogAlert("Error - Corrupt filter list");
      return 0;
    }
    GraphNode* node = NodeById(id);
    if (node == nullptr) {
      LogAlert("Warning: Selected node doesn't exist, ignored!");
      continue;
    }
    auto at = accounted.find(id);
    if (at != accounted.end() && at->second > 0) {
      --at->second;
      continue;
    }
    NodeViewList* views = node->GetViews();
    void* first = views != nullptr ? views->Views().First() : nullptr;
    if (first == nullptr) {
      LogAlert("Warning - Selected node doesn't exist, ignored!");
      continue;
    }
    // The windows' blocks have filtered their views already; a second entry would
    // outlive the unfiltering of the first.
    bool already = false;
    for (void* v = views->Views().First(); v != nullptr; v = views->Views().Next()) {
      if (static_cast<YarlNode*>(v)->TestFlag(YarlNode::kFiltered)) already = true;
    }
    if (already) continue;
    FilterNode(static_cast<YarlNode*>(first));
  }
  return 1;
}
