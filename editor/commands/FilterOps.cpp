// The filter command: per-window node marks and hidden labels, filtered views, and the
// saved and hidden node-type and arc-type filters.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "CommandOps.h"
#include "Cursors.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphNode.h"
#include "List.h"
#include "NumText.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"
#include "YclCommands.h"

namespace {

// The filtered views as they were at the first call: (window, node) ids, looked up again
// as each is handed out, so that a close or a new graph between the calls frees nothing
// the walk still holds.
struct FilteredWalk {
  // The (window id, node id) pairs taken by FirstFiltered.
  std::vector<std::pair<int, int>> items;
  // Index of the next pair to try.
  size_t next = 0;
};
// One walk shared by every call; a new FirstFiltered restarts it from the start.
FilteredWalk filteredWalk;

// Passes over pairs whose window, node or view has gone, or whose view is no longer filtered.
// Answers 0 once no pair remains.
int NextFiltered() {
  EditorState* state = GetEditorState();
  while (filteredWalk.next < filteredWalk.items.size()) {
    auto [windowId, nodeId] = filteredWalk.items[filteredWalk.next++];
    YarlWindow* window = state->WindowById(windowId);
    GraphNode* node = state->NodeById(nodeId);
    YarlNode* view = window != nullptr && node != nullptr ? window->GetYarlNode(node) : nullptr;
    if (view != nullptr && view->TestFlag(YarlNode::kFiltered)) return nodeId;
  }
  return 0;
}

int FirstFiltered() {
  EditorState* state = GetEditorState();
  filteredWalk.items.clear();
  filteredWalk.next = 0;
  // Views lacking a window or a node are left out of the snapshot.
  for (YarlNode* v = state->FirstFiltered(); v != nullptr; v = state->NextFiltered()) {
    if (v->GetWindow() != nullptr && v->GetNode() != nullptr)
      filteredWalk.items.emplace_back(v->GetWindow()->GetId(), v->GetNode()->GetId());
  }
  return NextFiltered();
}

bool NeedSelection() {
  // With nothing selected, posts the error and the caller does nothing.
  if (GetEditorState()->SelectedCount() > 0) return true;
  YarlError(YARL_ERROR, "At least one node must be selected");
  return false;
}

// The active window's views of the selected nodes.
std::vector<YarlNode*> SelectedViews(YarlWindow* active) {
  // Selected nodes with no view in the window are skipped.
  std::vector<YarlNode*> views;
  EditorState* state = GetEditorState();
  AvlIter it = nullptr;
  for (GraphNode* n = state->FirstSelected(it); n != nullptr; n = EditorState::NextSelected(it)) {
    if (YarlNode* v = active->GetYarlNode(n)) views.push_back(v);
  }
  return views;
}

// Types the domain does not have are ignored, so that no number in a script sizes the sets.
void EditSaved(FilterPair* pair, const char* word, bool arcs) {
  YarlDomain* domain = YinitGetDomain();
  int domainTypes = domain == nullptr ? 0 : arcs ? domain->NumArcTypes() : domain->NumNodeTypes();
  // "any" sets the saved bit of every type the domain has, growing the pair to t + 1 types before
  // each bit.
  if (std::strcmp(word, "any") == 0) {
    for (int t = 0; t < domainTypes; ++t) {
      pair->Grow(t + 1);
      pair->saved.SetBit(t);
    }
    return;
  }
  if (std::strcmp(word, "none") == 0) {
    pair->saved.ClearAll();
    return;
  }
  if (domain == nullptr) return;
  int type = arcs ? domain->ArcType(word) : domain->NodeType(word);
  // An unknown name or a type the domain lacks changes nothing.
  if (type < 0 || type >= domainTypes) return;
  pair->Grow(type + 1);
  // The saved bit becomes the opposite of the hidden bit, so copying saved into hidden (operation
  // 8) flips that type.
  if (pair->hidden.GetBit(type)) {
    pair->saved.ClearBit(type);
  } else {
    pair->saved.SetBit(type);
  }
}

int IsHidden(FilterPair* pair, const char* word, bool arcs) {
  YarlDomain* domain = YinitGetDomain();
  if (domain == nullptr) return 0;
  int type = arcs ? domain->ArcType(word) : domain->NodeType(word);
  // An unknown type, a missing domain or a type past the pair's count answers 0, meaning not
  // hidden.
  if (type < 0 || type >= pair->count) return 0;
  return pair->hidden.GetBit(type);
}

int Run(int op, const char* w2, const char* w3, const char* w1) {
  EditorState* state = GetEditorState();
  switch (op) {
    // 0 clears and 1 sets the mark on each selected view in the active window.
    case 0:
    case 1: {
      if (!NeedSelection()) return 0;
      YarlWindow* active = WindowGetActive();
      if (active == nullptr) return 0;
      for (YarlNode* v : SelectedViews(active)) {
        v->Draw();
        v->SetFlag(YarlNode::kMark, op == 1);
        v->Draw();
      }
      return 0;
    }
    case 2:
    case 3: {
      if (!NeedSelection()) return 0;
      YarlWindow* active = WindowGetActive();
      if (active == nullptr) return 0;
      // 2 hides and 3 shows the labels; the window is redisplayed once after all views are set.
      for (YarlNode* v : SelectedViews(active)) v->SetFlag(YarlNode::kHideLabel, op == 2);
      active->YarlDisplay();
      return 0;
    }
    case 4: {
      if (!NeedSelection()) return 0;
      YarlWindow* active = WindowGetActive();
      if (active == nullptr) return 0;
      List views;
      state->GetSelectedViews(&views, active);
      // 4 filters the active window to the selected views; 5 below removes the window's filter.
      state->FilterWindowNodes(&views, active);
      active->UpdateFilterMessage();
      active->YarlDisplay();
      return 0;
    }
    case 5: {
      YarlWindow* active = WindowGetActive();
      if (active == nullptr) return 0;
      state->UnfilterWindow(active);
      active->UpdateFilterMessage();
      active->YarlDisplay();
      return 0;
    }
    case 6:
    case 7:
    case 12:
    case 13: {
      YarlWindow* window = nullptr;
      if (!WindowByIdText(w3, &window)) return 0;
      // w3 names the window and w2 the type. 6 and 12 act on the arc filter, 7 and 13 on the node
      // filter. 6 and 7 edit the saved set, while 12 and 13 ask whether the type is hidden.
      bool arcs = op == 6 || op == 12;
      FilterPair* pair = arcs ? window->ArcFilter() : window->NodeFilter();
      if (pair == nullptr) return 0;
      if (op <= 7) {
        EditSaved(pair, w2, arcs);
        return 0;
      }
      return IsHidden(pair, w2, arcs);
    }
    case 8: {
      YarlWindow* window = nullptr;
      if (!WindowByIdText(w3, &window)) return 0;
      bool arc = std::strcmp(w3, "arc") == 0 || std::strcmp(w3, "any") == 0;
      bool node = std::strcmp(w3, "node") == 0 || std::strcmp(w3, "any") == 0;
      if (arc && window->ArcFilter() != nullptr) window->ArcFilter()->hidden.Copy(window->ArcFilter()->saved);
      if (node && window->NodeFilter() != nullptr)
        window->NodeFilter()->hidden.Copy(window->NodeFilter()->saved);
      window->UpdateFilterMessage();
      window->YarlDisplay();
      return 0;
    }
    // 9 starts the walk over filtered views, 10 continues it and 11 counts them.
    case 9:
      return FirstFiltered();
    case 10:
      return NextFiltered();
    case 11:
      return state->FilteredCount();
    default:
      YarlError(YARL_ERROR, "Unknown filter operation (%s)", w1);
      return 0;
  }
}

}  // namespace

// Missing words become empty strings. The operation number comes from the first word, and the
// answer is both appended to the result and returned.
int FilterOp(int argc, const char** argv, CharType* result) {
  const char* w1 = argc > 1 ? argv[1] : "";
  const char* w2 = argc > 2 ? argv[2] : "";
  const char* w3 = argc > 3 ? argv[3] : "";
  EditorSetCursor(CURSOR_BUSY);
  int answer = Run(NumAtoi(w1), w2, w3, w1);
  EditorSetCursor(CURSOR_NORMAL);
  AppendInt(answer, result);
  return answer;
}
