// The node and edit operations behind __node and __edit.
#include "NodeEditOps.h"

#include <tcl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ArcTypeSet.h"
#include "AvlSet.h"
#include "BaseWindow.h"
#include "CanvasEvents.h"
#include "CharType.h"
#include "ClipBoard.h"
#include "ClipboardEdit.h"
#include "Collapse.h"
#include "CommandOps.h"
#include "Cursors.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "NumText.h"
#include "WindowRange.h"
#include "WindowRebuild.h"
#include "YarlArc.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"
#include "YclCommands.h"

namespace {

// Null for a word beyond argc.
const char* Word(int argc, const char** argv, int n) { return n < argc ? argv[n] : nullptr; }

bool Empty(const char* text) { return text == nullptr || text[0] == '\0'; }

// Never null, so it can be passed straight to printf.
const char* Label(const GraphNode* node) {
  return node != nullptr && node->GetLabel() != nullptr ? node->GetLabel() : "";
}

// The pointer's low 31 bits as an int; used only to label objects in debug printouts.
int Handle(const void* p) { return static_cast<int>(reinterpret_cast<uintptr_t>(p) & 0x7fffffff); }

// 0 without a domain, so loops over the types then do nothing.
int NumArcTypes() {
  YarlDomain* domain = YinitGetDomain();
  return domain != nullptr ? domain->NumArcTypes() : 0;
}

// The node type by name or number; -1 when the domain has no such type.
int NodeTypeOf(const char* text) {
  YarlDomain* domain = YinitGetDomain();
  return domain != nullptr && text != nullptr ? domain->NodeType(text) : -1;
}

// The arc type by name or number; -1 for a number the domain does not have, and for -2
// (any) unless the caller gives the any-type a meaning.
int ArcTypeOf(const char* text, bool anyAllowed) {
  YarlDomain* domain = YinitGetDomain();
  if (domain == nullptr || Empty(text)) return -1;
  int type = domain->ArcType(text);
  if (type == -2) return anyAllowed ? -2 : -1;
  return type >= 0 && type < domain->NumArcTypes() ? type : -1;
}

// Null unless exactly one node is selected; the iteration is ended by hand because it is never run
// to its end.
GraphNode* TheOneSelected() {
  EditorState* state = GetEditorState();
  if (state->SelectedCount() != 1) return nullptr;
  AvlIter it = nullptr;
  GraphNode* node = state->FirstSelected(it);
  AvlSet::EndIteration(it);
  return node;
}

// The arc that leads from the source to the destination, of any kind.
GraphArc* ArcFromTo(GraphNode* source, GraphNode* destination, int type) {
  AvlIter it = nullptr;
  for (int kind : {1, 3}) {
    for (GraphArc* a = source->FirstAdj(it, kind); a != nullptr; a = source->NextAdj(it, kind)) {
      if (a->GetDestination() == destination && (type < 0 || a->GetType() == type)) {
        AvlSet::EndIteration(it);
        return a;
      }
    }
  }
  return nullptr;
}

// Window coordinates are mapped to canvas coordinates through the surface when there is one,
// otherwise taken as canvas coordinates, and then mapped to world.
YarlPoint WorldPoint(YarlWindow* window, int x, int y) {
  YarlPoint canvas{x, y, 0};
  if (BaseWindow* surface = window->GetSurface()) canvas = surface->Window2Canvas(x, y, 0);
  return window->Canvas2World(canvas);
}

// Where a new window goes: beside the active one.
bool NewWindowPlace(YarlWindow** active, int* x, int* y) {
  *active = PeekActiveWindow();
  if (*active == nullptr || (*active)->GetSurface() == nullptr) {
    YarlError(YARL_ERROR, "No base window");
    return false;
  }
  (*active)->GetSurface()->GetPosition(*x, *y);
  *x = OffsetPlace(*x, 20);
  *y = OffsetPlace(*y, 20);
  return true;
}

// Filters are copied only while views are inherited; the window is then registered and made active
// before it is painted, shown and raised, and the busy cursor is cleared.
void ShowNewWindow(YarlWindow* window, YarlWindow* active) {
  EditorState* state = GetEditorState();
  if (state->GetInheritView()) window->CopyFilters(active);
  state->AddWindow(window);
  WindowSetActive(window);
  window->Repaint();
  if (window->GetSurface() != nullptr) window->GetSurface()->Show();
  WindowRaise(window);
  EditorSetCursor(CURSOR_NORMAL);
}

// A missing base window gives 0, but a wrong selection posts an error and still gives 1.
int OpenOverview(CharType* result) {
  YarlWindow* active = nullptr;
  int x = 0, y = 0;
  if (!NewWindowPlace(&active, &x, &y)) return 0;
  GraphNode* node = TheOneSelected();
  if (node == nullptr) {
    YarlError(YARL_ERROR, "Exactly one node must be selected");
    return 1;
  }
  EditorSetCursor(CURSOR_BUSY);
  YarlDomain* domain = YinitGetDomain();
  // The overview is rooted at the selected node and uses the editor's overview depth and the
  // domain's node and arc type counts.
  YarlWindow* window = new YarlWindow(node, YarlWindow::OVERVIEW, GetEditorState()->GetOverviewDepth(),
                                      domain != nullptr ? domain->NumNodeTypes() : 0, NumArcTypes(), x, y);
  ShowNewWindow(window, active);
  AppendInt(window->GetId(), result);
  return 1;
}

// Neighbours (op 7) or arcs (op 8) of a node.
int Adjacency(int op, int argc, const char** argv, CharType* result) {
  if (!CheckArgCount(argc, 7)) return 0;
  int count = 0;
  const char** names = nullptr;
  Tcl_Interp* interp = YclInterpreter();
  // An empty type list is rejected as well; the interpreter result is reset so the split's error
  // text does not remain in it.
  if (interp == nullptr || Tcl_SplitList(interp, argv[3], &count, &names) != TCL_OK || count == 0) {
    if (names != nullptr) Tcl_Free(reinterpret_cast<char*>(names));
    if (interp != nullptr) Tcl_ResetResult(interp);
    YarlError(YARL_ERROR, "Invalid arc type set %s", argv[3]);
    return 0;
  }
  ArcTypeSet types;
  bool parsed = ParseArcTypeList(count, names, types);
  Tcl_Free(reinterpret_cast<char*>(names));
  if (!parsed) return 0;
  int visibleOnly = NumAtoi(argv[5]);
  GraphNode* node = nullptr;
  YarlWindow* window = nullptr;
  if (!NodeByIdText(argv[2], &node) || !WindowByIdText(argv[6], &window)) return 0;
  for (int t = 0; t < NumArcTypes(); ++t) {
    // Types beyond the set's size are skipped, even if the domain has them.
    if (t >= types.Size() || !types.GetBit(t)) continue;
    // Parsed inside the loop, so it is read once for each selected type; an invalid word ends the
    // command with 0.
    int direction = ParseArcDirection(argv[4]);
    if (direction < 0) return 0;
    AvlIter it = nullptr;
    for (GraphArc* a = node->FirstArc(it, t, direction); a != nullptr; a = node->NextArc(it, t, direction)) {
      // Views are looked up only when visibility matters.
      YarlArc* view = visibleOnly ? window->GetYarlArc(a) : nullptr;
      bool arcShown = view != nullptr && view->IsVisible();
      if (op == 7) {
        GraphNode* other = a->OtherEnd(node);
        if (visibleOnly) {
          YarlNode* otherView = window->GetYarlNode(other);
          // A neighbour is listed only when both the arc and the neighbour's view are visible.
          if (!arcShown || otherView == nullptr || !otherView->IsVisible()) continue;
        }
        if (other != nullptr) AppendInt(other->GetId(), result);
      } else {
        if (visibleOnly && !arcShown) continue;
        AppendInt(a->GetId(), result);
      }
    }
  }
  return 1;
}

// Debug listing to standard output of the node's arcs of every type in one direction.
void PrintArcs(GraphNode* node, int direction) {
  YarlDomain* domain = YinitGetDomain();
  int types = domain != nullptr ? domain->NumArcTypes() : 0;
  for (int t = 0; t < types; ++t) {
    int d = direction;
    AvlIter it = nullptr;
    for (GraphArc* a = node->FirstArc(it, t, d); a != nullptr; a = node->NextArc(it, t, d)) {
      std::printf("%d %d %d: %d %d  %s %s\n", Handle(a), a->GetId(), a->GetType(), Handle(a->GetSource()),
                  Handle(a->GetDestination()), Label(a->GetSource()), Label(a->GetDestination()));
    }
  }
}

void PrintArcViews(YarlNode* view, int mode) {
  AvlIter it = nullptr;
  for (YarlArc* a = view->FirstArc(it, mode); a != nullptr; a = view->NextArc(it, mode))
    std::printf("src=%d dst=%d\n", Handle(a->GetSrc()), Handle(a->GetDst()));
}

GraphNode* FirstSelectedNode() {
  AvlIter it = nullptr;
  GraphNode* node = GetEditorState()->FirstSelected(it);
  AvlSet::EndIteration(it);
  return node;
}

// Only permanent nodes are refused; the message names the action, e.g. "cut".
bool Removable(GraphNode* node, const char* what) {
  if (!IsPermanentNode(node)) return true;
  YarlError(YARL_ERROR, "Node %s cannot be %s", Label(node), what);
  return false;
}

// Every selected node is checked before anything changes, so one permanent node aborts the whole
// cut with 0.
int Cut(CharType*) {
  EditorState* state = GetEditorState();
  AvlIter it = nullptr;
  for (GraphNode* n = state->FirstSelected(it); n != nullptr; n = EditorState::NextSelected(it)) {
    if (!Removable(n, "cut")) {
      AvlSet::EndIteration(it);
      return 0;
    }
  }
  EditorSetCursor(CURSOR_BUSY);
  // A selected arc with no selected nodes is removed on its own; when nodes are selected too, the
  // arc is only deselected and EditCut handles the nodes.
  if (YarlArc* view = state->GetSelectedArc()) {
    GraphArc* arc = view->GetArc();
    state->DeselectArc();
    if (state->SelectedCount() == 0) {
      view->Draw();
      WindowDeleteArc(arc);
      EditorSetCursor(CURSOR_NORMAL);
      return 1;
    }
  }
  EditCut();
  EditorSetCursor(CURSOR_NORMAL);
  return 1;
}

// argv[2] is a node type name, empty for the editor's collapse type; argv[3] is a label, empty for
// none. The new id is both appended and returned, so an id of 0 reads as failure.
int Collapse(int argc, const char** argv, CharType* result) {
  if (!CheckArgCount(argc, 4)) return 0;
  EditorState* state = GetEditorState();
  if (state->SelectedCount() == 0) {
    YarlError(YARL_ERROR, "At least one node must be selected");
    return 0;
  }
  int type = Empty(argv[2]) ? state->GetCollapseType() : NodeTypeOf(argv[2]);
  if (type < 0) {
    YarlError(YARL_ERROR, "Unknown node type");
    return 0;
  }
  YarlWindow* window = WindowGetActive();
  if (window == nullptr) return 0;
  EditorSetCursor(CURSOR_BUSY);
  state->DeselectArc();
  YarlPoint min, max;
  window->GetWorldExtents(&min, &max, true);
  // The extent may span more than the int range; the midpoint lies within it.
  auto mid = [](int lo, int hi) { return static_cast<int>(lo + (static_cast<long long>(hi) - lo) / 2); };
  YarlPoint centre{mid(min.x, max.x), mid(min.y, max.y), 0};
  int id = EditCollapse(centre, Empty(argv[3]) ? nullptr : argv[3], type);
  EditorSetCursor(CURSOR_NORMAL);
  AppendInt(id, result);
  return id;
}

// Words: argv[2] type (empty for type 0), argv[3] label, argv[4] window id, argv[5] and argv[6]
// coordinates. Every window is rebuilt afterwards, even when no node was made.
int CreateNode(int argc, const char** argv, CharType* result) {
  if (!CheckArgCount(argc, 7)) return 0;
  int type = Empty(argv[2]) ? 0 : NodeTypeOf(argv[2]);
  if (type < 0) {
    YarlError(YARL_ERROR, "Unknown node type");
    return 0;
  }
  YarlWindow* window = nullptr;
  if (!WindowByIdText(argv[4], &window)) return 0;
  EditorSetCursor(CURSOR_BUSY);
  YarlNode* view = GutilNewNode(window, Empty(argv[3]) ? nullptr : argv[3], type, NumAtoi(argv[5]),
                                NumAtoi(argv[6]));
  if (view != nullptr && view->GetNode() != nullptr) AppendInt(view->GetNode()->GetId(), result);
  WindowRebuildAll();
  EditorSetCursor(CURSOR_NORMAL);
  return 1;
}

// With one node selected, the arc loops from the current node to itself; with two, it runs from
// the other selected node to the current one.
int CreateArcBetweenSelected(int argc, const char** argv, CharType* result) {
  if (!CheckArgCount(argc, 3)) return 0;
  YarlWindow* window = WindowGetActive();
  if (window == nullptr) return 0;
  EditorState* state = GetEditorState();
  int n = state->SelectedCount();
  if (n != 1 && n != 2) {
    YarlError(YARL_ERROR, "one or two nodes must be seleted");
    return 0;
  }
  // The any-type (-2) is let through to GutilNewArc here.
  int type = ArcTypeOf(argv[2], true);
  if (type == -1) {
    YarlError(YARL_ERROR, "Unknown arc type");
    return 0;
  }
  GraphNode* destination = state->GetCurrentNode();
  GraphNode* source = destination;
  if (n == 2) {
    AvlIter it = nullptr;
    source = state->FirstSelected(it);
    // The first selected node is used unless it is the current node, in which case the next one is
    // taken.
    if (source == destination) source = EditorState::NextSelected(it);
    AvlSet::EndIteration(it);
  }
  YarlNode* sourceView = window->GetYarlNode(source);
  YarlNode* destinationView = window->GetYarlNode(destination);
  if (sourceView == nullptr || destinationView == nullptr) {
    YarlError(YARL_ERROR, "Both arc endpoints must be in the active window");
    return 0;
  }
  EditorSetCursor(CURSOR_BUSY);
  GutilNewArc(window, type, sourceView, destinationView);
  EditorSetCursor(CURSOR_NORMAL);
  // The id answered is that of the first arc of any type found from source to destination.
  if (GraphArc* arc = ArcFromTo(source, destination, -1)) AppendInt(arc->GetId(), result);
  return 1;
}

// The selection is copied first, so every retype runs after the selection walk has ended.
int RetypeNodes(int argc, const char** argv) {
  // A missing or empty type word gives -1 and the error.
  int type = Empty(Word(argc, argv, 2)) ? -1 : NodeTypeOf(argv[2]);
  if (type < 0) {
    YarlError(YARL_ERROR, "Unknown node type");
    return 0;
  }
  EditorState* state = GetEditorState();
  EditorSetCursor(CURSOR_BUSY);
  std::vector<GraphNode*> nodes;
  AvlIter it = nullptr;
  for (GraphNode* n = state->FirstSelected(it); n != nullptr; n = EditorState::NextSelected(it)) nodes.push_back(n);
  for (GraphNode* n : nodes) EventUpdateNodeType(n, type);
  EditorSetCursor(CURSOR_NORMAL);
  return 1;
}

int RetypeArc(int argc, const char** argv, CharType* result) {
  YarlArc* view = GetEditorState()->GetSelectedArc();
  if (view == nullptr || view->GetArc() == nullptr) {
    YarlError(YARL_ERROR, "An arc must be selected");
    return 0;
  }
  // The any-type is refused here, since a single arc needs one type.
  int type = ArcTypeOf(Word(argc, argv, 2), false);
  if (type < 0) {
    YarlError(YARL_ERROR, "Unknown arc type");
    return 0;
  }
  GraphArc* arc = view->GetArc();
  EditorSetCursor(CURSOR_BUSY);
  // The arc's views are erased before the new type and drawn again after it.
  bool retyped = RetypeArcOrSay(arc, type);
  EditorSetCursor(CURSOR_NORMAL);
  if (!retyped) return 0;
  AppendInt(arc->GetId(), result);
  return 1;
}

// Words: argv[2] source id, argv[3] destination id, argv[4] arc type. When both nodes are shown in
// the active window, the arc is made through the views; otherwise directly on the graph.
int CreateArcByIds(int argc, const char** argv, CharType* result) {
  if (!CheckArgCount(argc, 5)) return 0;
  YarlWindow* window = WindowGetActive();
  if (window == nullptr) return 0;
  GraphNode* source = nullptr;
  GraphNode* destination = nullptr;
  if (!NodeByIdText(argv[2], &source) || !NodeByIdText(argv[3], &destination)) return 0;
  int type = ArcTypeOf(argv[4], false);
  if (type < 0) {
    YarlError(YARL_ERROR, "Undefined arc type (%s)", argv[4]);
    return 0;
  }
  // RefuseArcOfType posts its own reason when it refuses the arc.
  if (RefuseArcOfType(source, destination, type)) return 0;
  YarlNode* sourceView = window->GetYarlNode(source);
  YarlNode* destinationView = window->GetYarlNode(destination);
  if (sourceView != nullptr && destinationView != nullptr) {
    EditorSetCursor(CURSOR_BUSY);
    GutilNewArc(window, type, sourceView, destinationView);
    EditorSetCursor(CURSOR_NORMAL);
    if (GraphArc* arc = ArcFromTo(source, destination, -1)) AppendInt(arc->GetId(), result);
    return 1;
  }
  // An equal arc is the arc asked for: the sets hold one.
  GraphArc* arc = ArcFromTo(source, destination, type);
  if (arc == nullptr) {
    // A self-loop is added to its node only once.
    arc = GutilTypeArc(nullptr, source, destination, type);
    if (arc == nullptr) return 0;
    source->AddArc(arc);
    if (destination != source) destination->AddArc(arc);
    GutilCreateArc(arc);
  }
  // Rebuilt so the window reflects the new or existing arc.
  window->Rebuild();
  AppendInt(arc->GetId(), result);
  return 1;
}

int DeleteArc(int argc, const char** argv, CharType* result) {
  if (!CheckArgCount(argc, 4)) return 0;
  YarlWindow* window = nullptr;
  GraphArc* arc = nullptr;
  if (!WindowByIdText(argv[2], &window) || !ArcByIdText(argv[3], &arc)) return 0;
  // The id is read before the arc is deleted.
  int id = arc->GetId();
  WindowDeleteArc(arc);
  window->YarlDisplay();
  AppendInt(id, result);
  return 1;
}

int DeleteNode(int argc, const char** argv, CharType* result) {
  if (!CheckArgCount(argc, 4)) return 0;
  YarlWindow* window = nullptr;
  GraphNode* node = nullptr;
  if (!WindowByIdText(argv[2], &window) || !NodeByIdText(argv[3], &node)) return 0;
  if (!Removable(node, "deleted")) return 0;
  // The window is remembered by number, because its pointer may no longer be valid after the
  // deletion.
  int number = window->GetId();
  while (GraphArc* a = node->AnyArc()) WindowDeleteArc(a);
  int id = node->GetId();
  WindowDeleteNode(node);
  // Removing a root may have closed the window.
  if (YarlWindow* still = GetEditorState()->WindowById(number)) still->YarlDisplay();
  AppendInt(id, result);
  return 1;
}

// Words: argv[2] window id, argv[3] and argv[4] window coordinates. No arc under the point gives
// an empty result and still 1.
int ArcUnderPoint(int argc, const char** argv, CharType* result) {
  if (!CheckArgCount(argc, 5)) return 0;
  YarlWindow* window = nullptr;
  if (!WindowByIdText(argv[2], &window)) return 0;
  YarlPoint p = WorldPoint(window, NumAtoi(argv[3]), NumAtoi(argv[4]));
  YarlArc* view = window->FindArc(p.x, p.y, p.z);
  if (view != nullptr && view->GetArc() != nullptr) {
    AppendInt(view->GetArc()->GetId(), result);
  } else {
    result->Assign("");
  }
  return 1;
}

}  // namespace

// "in" gives 0, "out" 1 and "any" 2; anything else posts an error and gives -1.
int ParseArcDirection(const char* text) {
  if (text != nullptr) {
    if (std::strcmp(text, "in") == 0) return 0;
    if (std::strcmp(text, "out") == 0) return 1;
    if (std::strcmp(text, "any") == 0) return 2;
  }
  YarlError(YARL_ERROR, "Invalid arc direction (%s)", text != nullptr ? text : "");
  return -1;
}

// "any" selects every type and ends the parse, ignoring the names after it. An invalid name raises
// an alert: a 0 reply fails the parse, and any other reply skips the name, so {flow bogus} can
// still select flow.
bool ParseArcTypeList(int count, const char* const* names, ArcTypeSet& types) {
  types.ClearAll();
  YarlDomain* domain = YinitGetDomain();
  for (int i = 0; i < count; ++i) {
    int type = domain != nullptr ? domain->ArcType(names[i]) : -1;
    if (type == -2) {
      for (int t = 0; t < types.Size(); ++t) types.SetBit(t);
      return true;
    }
    if (type < 0 || type >= types.Size()) {
      if (YarlError(YARL_ALERT, "Invalid arc type %s", names[i]) == 0) return false;
      continue;
    }
    types.SetBit(type);
  }
  return true;
}

// Only a general window passes; for another kind, the reply to the alert decides.
bool CheckGeneralWindow(const char* windowText) {
  YarlWindow* window = nullptr;
  if (!WindowByIdText(windowText, &window)) return false;
  if (window->GetKind() == YarlWindow::GENERAL) return true;
  return YarlError(YARL_ALERT, "This operation should not be done in this window") != 0;
}

// With the any-type current, every type but the one named "refractive" is shown; otherwise only
// the current type is, or none when it is out of range. The window has the node as its single
// root, keyed by id.
YarlWindow* OpenGeneralWindow(GraphNode* node) {
  YarlWindow* active = nullptr;
  int x = 0, y = 0;
  if (!NewWindowPlace(&active, &x, &y)) return nullptr;
  EditorSetCursor(CURSOR_BUSY);
  EditorState* state = GetEditorState();
  LogTrace("Creating a window");
  ArcTypeSet types;
  LogTrace("After creating arc types");
  int current = state->GetArcType();
  LogTrace("current type = %d", current);
  YarlDomain* domain = YinitGetDomain();
  if (current == -2) {
    for (int t = 0; t < types.Size(); ++t) types.SetBit(t);
    int refractive = domain != nullptr ? domain->ArcType("refractive") : -1;
    if (refractive >= 0 && refractive < types.Size()) types.ClearBit(refractive);
  } else if (current >= 0 && current < types.Size()) {
    types.SetBit(current);
  }
  AvlSet roots;
  int id = node->GetId();
  roots.Store(&id, node, compare_id);
  YarlWindow* window = new YarlWindow(&roots, types, 1, 0, 1, x, y, nullptr);
  ShowNewWindow(window, active);
  LogTrace("Done creating a window");
  return window;
}

// No op word means op 6, a general window on the selected node.
int NodeOp(int argc, const char** argv, CharType* result) {
  int op = argc > 1 ? NumAtoi(argv[1]) : 6;
  EditorState* state = GetEditorState();
  switch (op) {
    case 0: {
      GraphNode* node = TheOneSelected();
      if (node == nullptr) {
        YarlError(YARL_ERROR, "Exactly one node must be selected");
        // As with the overview, a wrong selection posts an error but returns 1.
        return 1;
      }
      OpenNodeEditor(node);
      YarlWindow* active = WindowGetActive();
      if (active == nullptr) return 0;
      AppendInt(active->GetId(), result);
      return 1;
    }
    case 1: {
      // argv[2] is the new name; argv[3] is a node id, or empty to rename the single selected
      // node.
      if (!CheckArgCount(argc, 4)) return 0;
      GraphNode* node = nullptr;
      if (Empty(argv[3])) {
        node = TheOneSelected();
        if (node == nullptr) {
          YarlError(YARL_ERROR, "Exactly one node must be selected");
          return 0;
        }
      } else if (!NodeByIdText(argv[3], &node)) {
        return 0;
      }
      EventUpdateNodeName(node, argv[2]);
      YarlWindow* active = WindowGetActive();
      if (active == nullptr) return 0;
      AppendInt(active->GetId(), result);
      return 1;
    }
    case 2: return OpenOverview(result);
    case 6: {
      GraphNode* node = TheOneSelected();
      if (node == nullptr) {
        YarlError(YARL_ERROR, "Exactly one node must be selected");
        return 1;
      }
      YarlWindow* window = OpenGeneralWindow(node);
      if (window == nullptr) return 0;
      AppendInt(window->GetId(), result);
      return 1;
    }
    case 7:
    case 8: return Adjacency(op, argc, argv, result);
    case 9: {
      if (!CheckArgCount(argc, 5)) return 0;
      YarlWindow* window = nullptr;
      if (!WindowByIdText(argv[2], &window)) return 0;
      // Op 9 answers the node under a point given in window coordinates, or an empty result when
      // there is none.
      YarlPoint p = WorldPoint(window, NumAtoi(argv[3]), NumAtoi(argv[4]));
      YarlNode* view = window->FindNode(p.x, p.y);
      if (view != nullptr && view->GetNode() != nullptr) {
        AppendInt(view->GetNode()->GetId(), result);
      } else {
        result->Assign("");
      }
      return 1;
    }
    case 99: {
      // Ops 99 and 100 print the first selected node's arcs, or its arc views in the active
      // window, to standard output.
      GraphNode* node = FirstSelectedNode();
      if (node == nullptr) return 1;
      std::printf("ARC_OUT\n");
      PrintArcs(node, 1);
      std::printf("ARC_IN\n");
      PrintArcs(node, 0);
      std::fflush(stdout);
      return 1;
    }
    case 100: {
      GraphNode* node = FirstSelectedNode();
      YarlWindow* active = PeekActiveWindow();
      YarlNode* view = node != nullptr && active != nullptr ? active->GetYarlNode(node) : nullptr;
      if (view == nullptr) return 1;
      std::printf("\nOUT yarlarcs\n");
      PrintArcViews(view, YarlNode::kOutArcs);
      std::printf("IN yarlarcs\n");
      PrintArcViews(view, YarlNode::kInArcs);
      std::fflush(stdout);
      return 1;
    }
    default:
      (void)state;
      YarlError(YARL_ERROR, "Unknown node operation (%s)", Word(argc, argv, 1) != nullptr ? argv[1] : "");
      return 0;
  }
}

int EditOp(int argc, const char** argv, CharType* result) {
  // No op word means op 4, collapse.
  int op = argc > 1 ? NumAtoi(argv[1]) : 4;
  bool checked = (op >= 0 && op <= 6) || (op >= 9 && op <= 12);
  // Ops 0 to 6 and 9 to 12 need a general window; only op 5 passes a window id word, argv[4], and
  // the others pass null.
  if (checked && !CheckGeneralWindow(op == 5 ? Word(argc, argv, 4) : nullptr)) return 0;
  EditorState* state = GetEditorState();
  switch (op) {
    case 0:
      if (!CheckArgCount(argc, 2)) return 0;
      return Cut(result);
    case 1: {
      if (!CheckArgCount(argc, 2)) return 0;
      YarlWindow* window = WindowGetActive();
      if (window == nullptr) return 0;
      // The window is remembered by number and looked up again after the copy.
      int number = window->GetId();
      EditorSetCursor(CURSOR_BUSY);
      EditCopy(window);
      // Clearing the old contents may have closed the window.
      if (YarlWindow* still = state->WindowById(number)) still->Rebuild();
      EditorSetCursor(CURSOR_NORMAL);
      return 1;
    }
    case 2: {
      if (!CheckArgCount(argc, 2)) return 0;
      YarlWindow* window = WindowGetActive();
      if (window == nullptr) return 0;
      EditorSetCursor(CURSOR_BUSY);
      Paste(window);
      // The paste is followed by a rebuild of the same window.
      window->Rebuild();
      EditorSetCursor(CURSOR_NORMAL);
      return 1;
    }
    case 3:
      if (!CheckArgCount(argc, 2)) return 0;
      if (TheOneSelected() == nullptr) {
        YarlError(YARL_ERROR, "Exactly one node must be selected");
        return 0;
      }
      EditorSetCursor(CURSOR_BUSY);
      state->DeselectArc();
      EditExpand(0);
      EditorSetCursor(CURSOR_NORMAL);
      return 1;
    case 4: return Collapse(argc, argv, result);
    case 5: return CreateNode(argc, argv, result);
    case 6: return CreateArcBetweenSelected(argc, argv, result);
    case 7:
      if (!CheckArgCount(argc, 2)) return 0;
      EditorSetCursor(CURSOR_BUSY);
      EditClearClipboard();
      EditorSetCursor(CURSOR_NORMAL);
      return 1;
    case 8: return RetypeNodes(argc, argv);
    case 9: return RetypeArc(argc, argv, result);
    case 10: return CreateArcByIds(argc, argv, result);
    case 11: return DeleteArc(argc, argv, result);
    case 12: return DeleteNode(argc, argv, result);
    case 13: return ArcUnderPoint(argc, argv, result);
    case 97: state->DumpArcs(); return 1;
    case 98: state->DumpNodes(); return 1;
    // The op word itself, argv[1], is passed to the name dump.
    case 99: state->DumpNames(argv[1]); return 1;
    default:
      YarlError(YARL_ERROR, "Unknown edit operation (%s)", Word(argc, argv, 1) != nullptr ? argv[1] : "");
      return 0;
  }
}
