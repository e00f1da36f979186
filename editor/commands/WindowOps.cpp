// The window command's operations: activation, geometry, closing, messages, counts and
// the iterations over a window's nodes, arcs and roots that the scripts run one call at a
// time.

#include <algorithm>
#include <vector>

#include "CommandOps.h"
#include "Cursors.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "YarlArc.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

// An iteration kept between calls holds ids, not views: a close, a delete or a new graph
// between two calls may free what it would otherwise point at. Items are in the reverse of
// the window's own order.
struct IdList {
  // The id of the window the items came from; each item is checked against it again when taken,
  // since the window may close between calls.
  int window = 0;
  std::vector<int> ids;
  // Index of the next item to hand out; once it reaches the end, Take keeps answering false until
  // Start is called again.
  size_t next = 0;

  // Discards whatever an iteration in progress had left, so starting anew on one window ends any
  // earlier iteration of the same kind.
  void Start(int windowId) {
    window = windowId;
    ids.clear();
    next = 0;
  }
  // The collectors call this last, so a walk that yields 4, 7, 9 is handed out as 9, 7, 4.
  void Reverse() { std::reverse(ids.begin(), ids.end()); }
  bool Take(int& id) {
    if (next >= ids.size()) return false;
    id = ids[next++];
    return true;
  }
};

// One list per kind, shared by all windows: a node iteration on one window ends a node iteration
// on another, while arc and root iterations go on undisturbed.
IdList nodeList;
IdList arcList;
IdList rootList;

// The node of the next item of the node-view list, or 0 at its end; an item whose view has
// gone posts the error a missing node gives.
int NextNodeItem() {
  int id = 0;
  if (!nodeList.Take(id)) return 0;
  EditorState* state = GetEditorState();
  YarlWindow* window = state->WindowById(nodeList.window);
  GraphNode* node = state->NodeById(id);
  // Only existence is checked here, so a node hidden after collection is still answered. An error
  // answers 0 like the end, but the item is used up, so the next call moves on to the following
  // one.
  if (window == nullptr || node == nullptr || window->GetYarlNode(node) == nullptr) {
    YarlError(YARL_ERROR, "Node does not exist");
    return 0;
  }
  return id;
}

int NextArcItem() {
  int id = 0;
  if (!arcList.Take(id)) return 0;
  EditorState* state = GetEditorState();
  YarlWindow* window = state->WindowById(arcList.window);
  GraphArc* arc = state->ArcById(id);
  if (window == nullptr || arc == nullptr || window->GetYarlArc(arc) == nullptr) {
    YarlError(YARL_ERROR, "Arc does not exist");
    return 0;
  }
  return id;
}

int NextRootItem() {
  int id = 0;
  if (!rootList.Take(id)) return 0;
  // Roots are checked only for the node; a window closed since collection does not stop the
  // iteration.
  if (GetEditorState()->NodeById(id) == nullptr) {
    YarlError(YARL_ERROR, "Node does not exist");
    return 0;
  }
  return id;
}

void CollectNodes(YarlWindow* window, bool all) {
  nodeList.Start(window->GetId());
  AvlIter it = nullptr;
  for (YarlNode* v = window->FirstYarlNode(it); v != nullptr; v = window->NextYarlNode(it)) {
    // Views without a node are never collected; all also takes hidden views.
    if (v->GetNode() == nullptr) continue;
    if (all || v->IsVisible()) nodeList.ids.push_back(v->GetNode()->GetId());
  }
  nodeList.Reverse();
}

void CollectArcs(YarlWindow* window, bool all) {
  arcList.Start(window->GetId());
  AvlIter it = nullptr;
  // Arcs are reached through each node view's out arcs; all also takes hidden arc views.
  for (YarlNode* v = window->FirstYarlNode(it); v != nullptr; v = window->NextYarlNode(it)) {
    AvlIter ai = nullptr;
    for (YarlArc* a = v->FirstArc(ai, YarlNode::kOutArcs); a != nullptr;
         a = v->NextArc(ai, YarlNode::kOutArcs)) {
      if (a->GetArc() == nullptr) continue;
      if (all || a->IsVisible()) arcList.ids.push_back(a->GetArc()->GetId());
    }
  }
  arcList.Reverse();
}

void CollectRoots(YarlWindow* window) {
  rootList.Start(window->GetId());
  AvlIter it = nullptr;
  for (GraphNode* r = window->FirstRoot(it); r != nullptr; r = window->NextRoot(it))
    rootList.ids.push_back(r->GetId());
  rootList.Reverse();
}

int ArcTest(YarlWindow* window, int a, int b, const char* text) {
  EditorState* state = GetEditorState();
  GraphNode* from = state->NodeById(a);
  GraphNode* to = state->NodeById(b);
  if (from == nullptr || to == nullptr) return 0;
  GraphArc* arc = from->FindArc(to, 1);
  if (arc == nullptr) return 0;
  YarlArc* view = window->GetYarlArc(arc);
  if (view == nullptr || !view->IsVisible()) return 0;
  YarlDomain* domain = YinitGetDomain();
  // Without a domain the type is -1 and matches only arcs of type -1; -2 from the domain matches
  // any type. The answer is the arc's id, or 0 when nodes, arc or visible view are missing.
  int type = domain != nullptr ? domain->ArcType(text) : -1;
  if (type == -2 || type == arc->GetType()) return arc->GetId();
  return 0;
}

}  // namespace

int WindowOp(int op, int windowId, int a, int b, const char* text) {
  // Zero for windowId means the base window for op 0 and the active window for every other op;
  // having none answers 0 without an error.
  if (text == nullptr) text = "";
  YarlWindow* window = nullptr;
  if (windowId == 0) {
    window = op == 0 ? GetBaseWindow() : WindowGetActive();
    if (window == nullptr) return 0;
  } else {
    window = GetEditorState()->WindowById(windowId);
    if (window == nullptr) {
      YarlError(YARL_ERROR, "Window %d not found", windowId);
      return 0;
    }
  }
  EditorSetCursor(CURSOR_BUSY);
  // Ops that set no answer of their own, such as move or resize, answer the window's id, and so
  // does an invalid op.
  int answer = window->GetId();
  BaseWindow* surface = window->GetSurface();
  switch (op) {
    case 0: {
      YarlWindow* active = PeekActiveWindow();
      // The active window is compared with the requested id, not with the id of the window found.
      if (active == nullptr || active->GetId() != windowId) {
        WindowSetActive(window);
        WindowRaise(window);
        // Only a surface without backing store needs the explicit repaint after raising.
        if (surface != nullptr && !surface->HasBackingStore()) window->Repaint();
      }
      break;
    }
    case 1:
      if (surface != nullptr) surface->Move(a, b);
      break;
    case 2:
      if (surface != nullptr) surface->Resize(a, b);
      break;
    case 3:
      if (window == GetBaseWindow()) {
        YarlError(YARL_ERROR, "This window may not be closed");
        answer = 0;
        break;
      }
      // Closing the active window displays the base window before the close.
      if (window == PeekActiveWindow() && GetBaseWindow() != nullptr) GetBaseWindow()->YarlDisplay();
      GetEditorState()->CloseWindow(window);
      break;
    case 4:
    case 5:
      if (surface != nullptr) surface->SetIconified(op == 4 ? 1 : 0);
      break;
    // Op 6 does nothing but find the window, answering its id, or 0 after an error.
    case 6:
      break;
    case 7:
      if (surface != nullptr) surface->ShowMessage(text);
      break;
    case 8:
      if (surface != nullptr) surface->ClearMessage();
      break;
    case 9:
      // Ops 9, 12 and 23 start an iteration and answer its first item; 10, 13 and 24 continue it.
      // A non-zero a takes hidden views too.
      CollectNodes(window, a != 0);
      answer = NextNodeItem();
      break;
    case 10:
      answer = NextNodeItem();
      break;
    case 11:
      answer = a != 0 ? window->YarlNodeCount() : window->CountVisibleNodes();
      break;
    case 12:
      CollectArcs(window, a != 0);
      answer = NextArcItem();
      break;
    case 13:
      answer = NextArcItem();
      break;
    case 14:
      answer = a == 0 ? window->CountVisibleArcs() : window->ArcViewTotal();
      break;
    case 15:
      if (surface != nullptr) surface->Drawing(a);
      break;
    case 16:
    case 17:
    case 18:
    case 19: {
      EditorSetCursor(CURSOR_NORMAL);
      int ox = 0, oy = 0, width = 0, height = 0;
      window->GetViewport(&ox, &oy, &width, &height);
      // 16 answers width, 17 height, 18 the x origin and 19 the y origin.
      answer = op == 16 ? width : op == 17 ? height : op == 18 ? ox : oy;
      break;
    }
    case 20:
      answer = ArcTest(window, a, b, text);
      break;
    case 21:
    case 22: {
      int x = 0, y = 0;
      // Without a surface both coordinates answer 0.
      if (surface != nullptr) surface->GetPosition(x, y);
      answer = op == 21 ? x : y;
      break;
    }
    case 23:
      CollectRoots(window);
      answer = NextRootItem();
      break;
    case 24:
      answer = NextRootItem();
      break;
    case 25:
      answer = window->RootCount();
      break;
    case 26:
      if (surface != nullptr) surface->SetFont(text);
      // The window is redisplayed even when it has no surface to take the font.
      window->YarlDisplay();
      break;
    default:
      YarlError(YARL_ERROR, "Invalid operation (%d)", op);
      break;
  }
  EditorSetCursor(CURSOR_NORMAL);
  return answer;
}
