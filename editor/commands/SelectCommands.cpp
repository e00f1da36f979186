// The selection, movement, layout-cursor and scale operations behind __select, __move,
// __cursor and __scale.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AvlSet.h"
#include "BaseWindow.h"
#include "CanvasEvents.h"
#include "CharType.h"
#include "CommandOps.h"
#include "Cursors.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Layouts.h"
#include "List.h"
#include "NumText.h"
#include "SelectAlgorithms.h"
#include "SelectCommands.h"
#include "SortNodes.h"
#include "WindowRange.h"
#include "YarlArc.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

// Starts as a default YarlPoint and changes only through CursorOp and SetLayoutCursor; MoveOp
// reads its x and y, while its z is kept through CursorOp's canvas conversion.
YarlPoint layoutCursor;
// The id the selection iteration last answered; the next one is the first above it, so
// a selection changed in between is read as it now is.
int iterationId = 0;

// Ends the iteration at once, so no AVL iterator stays open between Tcl calls; the walk's state is
// only the id kept in iterationId, 0 when nothing is selected.
int FirstSelectedId() {
  AvlIter it = nullptr;
  GraphNode* n = GetEditorState()->FirstSelected(it);
  AvlSet::EndIteration(it);
  iterationId = n != nullptr ? n->GetId() : 0;
  return iterationId;
}

// With selected ids 3, 7 and 9: FirstSelectedId answers 3, then this searches from 4 and answers
// 7, from 8 answers 9, from 10 finds nothing and answers 0, and it keeps answering 0 until
// FirstSelectedId starts again.
int NextSelectedId() {
  if (iterationId == 0) return 0;
  int key = iterationId + 1;
  AvlIter it = nullptr;
  GraphNode* n = static_cast<GraphNode*>(GetEditorState()->SelectedNodes()->FindFrom(it, &key, compare_id));
  AvlSet::EndIteration(it);
  iterationId = n != nullptr ? n->GetId() : 0;
  return iterationId;
}

// Runs the work with the window's drawing buffered.
template <typename F>
void Buffered(YarlWindow* window, F work) {
  // A window without a surface runs the work unbuffered; otherwise buffering and updating are
  // switched on before the work and off again in reverse order.
  BaseWindow* surface = window->GetSurface();
  if (surface != nullptr) {
    surface->BufferAll(1);
    surface->Updating(1);
  }
  work();
  if (surface != nullptr) {
    surface->Updating(0);
    surface->BufferAll(0);
  }
}

int IdOf(const char* text) { return EditorState::IdOfText(text); }

}  // namespace

YarlPoint GetLayoutCursor() { return layoutCursor; }

void SetLayoutCursor(const YarlPoint& point) { layoutCursor = point; }

int SelectOp(int op, int value, const char* text) {
  YarlWindow* window = WindowGetActive();
  if (window == nullptr) return 0;
  EditorState* state = GetEditorState();
  EditorSetCursor(CURSOR_BUSY);
  int arcType = state->GetArcType();
  List views;
  // Ops 14 to 20 answer queries or act on one id, so they skip gathering views; the views are
  // taken before any clearing below, so successors, trees and the like start from the old
  // selection.
  if (op < 14 || op > 20) state->GetSelectedViews(&views, window);
  // Ops other than these replace the selection when value is 0 and add to it otherwise; 18 to 20
  // also clear first when value is 0.
  bool keeps = op == 0 || op == 1 || (op >= 13 && op <= 17);
  if (!keeps && value == 0) Buffered(window, [&] { state->ClearSelection(); });
  float high = state->GetHighThreshold();
  float low = state->GetLowThreshold();
  // Without text the client/supplier ops keep to the window (1); otherwise the text is read as a
  // number.
  int windowOnly = text != nullptr ? NumAtoi(text) : 1;
  int answer = 0;
  // Query ops return their answer as it is and skip the message of the selected count.
  bool own = false;
  switch (op) {
    case 0: Buffered(window, [] { EditSelectAll(); }); break;
    case 1: Buffered(window, [&] { state->InvertSelection(); }); break;
    case 2: SelectSuccessors(&views, window, arcType); break;
    case 3: SelectPredecessors(&views, window, arcType); break;
    case 4: SelectSelfLoops(window, arcType); break;
    case 5: SelectTree(&views, window, 1, arcType); break;
    case 6: SelectTree(&views, window, 0, arcType); break;
    case 7: SelectByStrength(window, 0, high); break;
    case 8: SpreadSelection(window, &views, high); break;
    case 9: SelectByStrength(window, 1, low); break;
    case 10:
      // Only op 10 checks for the composite type; the error leaves the selection as the clearing
      // above left it.
      if (arcType == state->GetCompositeType()) {
        YarlError(YARL_ERROR, "Can't perform client/supplier on composite Arcs");
      } else {
        SelectClientSupplier(window, high, low, high, low, arcType, windowOnly);
      }
      break;
    case 11: SelectClientSupplierOf(window, &views, high, low, high, low, arcType, 0, windowOnly); break;
    case 12: SelectClientSupplierOf(window, &views, high, low, high, low, arcType, 1, windowOnly); break;
    case 13: Buffered(window, [&] { state->ClearSelection(); }); break;
    case 14: own = true; answer = FirstSelectedId(); break;
    case 15: own = true; answer = NextSelectedId(); break;
    case 16: own = true; answer = state->SelectedCount(); break;
    case 17:
      own = true;
      // 0 when no arc view is selected or the view has no arc.
      answer = state->GetSelectedArc() != nullptr && state->GetSelectedArc()->GetArc() != nullptr
                   ? state->GetSelectedArc()->GetArc()->GetId()
                   : 0;
      break;
    case 18: {
      // The id is tried as a node first, then as an arc; an id naming neither changes nothing.
      int id = IdOf(text);
      if (GraphNode* node = state->NodeById(id)) {
        state->SelectNode(node);
      } else if (GraphArc* arc = state->ArcById(id)) {
        state->SelectGraphArc(arc);
      }
      break;
    }
    case 19: {
      int id = IdOf(text);
      if (GraphNode* node = state->NodeById(id)) {
        state->DeselectNode(node);
      } else if (state->ArcById(id) != nullptr) {
        // DeselectArc takes no id: whichever arc is selected is deselected once the id names any
        // arc.
        state->DeselectArc();
      }
      break;
    }
    case 20: {
      YarlDomain* domain = YinitGetDomain();
      // -1, reported as an invalid type, when there is no text or no domain.
      int type = text != nullptr && domain != nullptr ? domain->NodeType(text) : -1;
      if (type < 0) {
        YarlError(YARL_ERROR, "Invalid node type %s", text != nullptr ? text : "");
      } else {
        SelectByNodeType(window, type);
      }
      break;
    }
    default: YarlError(YARL_ERROR, "Unrecognized select operation %d", op); break;
  }
  EditorSetCursor(CURSOR_NORMAL);
  if (own) return answer;
  // The count is of the editor's whole selection; it is shown, for example "1 node selected" or "3
  // nodes selected", and returned.
  int n = state->SelectedCount();
  char message[64];
  std::snprintf(message, sizeof message, "%d node%s selected", n, n == 1 ? "" : "s");
  if (window->GetSurface() != nullptr) window->GetSurface()->ShowMessage(message);
  return n;
}

int MoveOp(int argc, const char** argv, CharType*) {
  // Without an op the whole window is laid out (5); more than two arguments are refused before the
  // window is looked up.
  int op = argc > 1 ? NumAtoi(argv[1]) : 5;
  if (argc > 3) {
    YarlError(YARL_ERROR, "Wrong number of arguments (%d)", argc);
    return 0;
  }
  int id = argc > 2 ? NumAtoi(argv[2]) : 0;
  EditorState* state = GetEditorState();
  // Window id 0, also the default, means the active window.
  YarlWindow* window = id == 0 ? PeekActiveWindow() : state->WindowById(id);
  if (window == nullptr) {
    YarlError(YARL_ERROR, "Incorrect window (%d) specified", id);
    return 0;
  }
  EditorSetCursor(CURSOR_BUSY);
  int spacing = state->GetSpacing();
  int first[3] = {0, 0, 0};
  int second[3] = {0, 0, 0};
  // The last event's box is read before arranging so that ApplyScaleMode can rescale to it
  // afterwards.
  bool box = EventGetLastBox(first, second);
  List views;
  // Ops 0 to 4 need at least one selected view; op 5 takes every view; any other op reaches the
  // default error with no views.
  if (op >= 0 && op <= 4) {
    state->GetSelectedViews(&views, window);
    if (views.Count() == 0) {
      YarlError(YARL_ALERT, "At least one node must be selected");
      EditorSetCursor(CURSOR_NORMAL);
      return 0;
    }
  } else if (op == 5) {
    AvlIter it = nullptr;
    // Prepending and then reversing leaves the views in the window's own order.
    for (YarlNode* v = window->FirstYarlNode(it); v != nullptr; v = window->NextYarlNode(it)) views.Prepend(v);
    views.Reverse();
    if (views.Count() == 0) {
      YarlError(YARL_ALERT, "There are no nodes to lay out");
      EditorSetCursor(CURSOR_NORMAL);
      return 0;
    }
  }
  int cx = layoutCursor.x;
  int cy = layoutCursor.y;
  switch (op) {
    // The step passed to ArrangeLine decides the direction: x only for op 0, y only for op 1, both
    // for the diagonal op 3.
    case 0: SortNodesByX(views); ArrangeLine(&views, cx, cy, spacing, 0); break;
    case 1: SortNodesByY(views); ArrangeLine(&views, cx, cy, 0, spacing); break;
    case 2:
    case 5: SortNodesInGrid(views); ArrangeGrid(window, &views, cx, cy, spacing); break;
    case 3: SortNodesDiagonal(views); ArrangeLine(&views, cx, cy, spacing, spacing); break;
    case 4: ArrangeMoveTo(&views, cx, cy); break;
    default:
      EditorSetCursor(CURSOR_NORMAL);
      YarlError(YARL_ERROR, "Unknown edit operation (%s)", argc > 1 ? argv[1] : "");
      return 0;
  }
  YarlPoint a{first[0], first[1], first[2]};
  YarlPoint b{second[0], second[1], second[2]};
  window->ApplyScaleMode(box, a, b);
  EditorSetCursor(CURSOR_NORMAL);
  return 1;
}

int CursorOp(int x, int y) {
  YarlWindow* window = WindowGetActive();
  if (window == nullptr) return 0;
  // Without a surface the window coordinates are used as canvas ones, with the cursor's current z.
  YarlPoint canvas{x, y, layoutCursor.z};
  if (BaseWindow* surface = window->GetSurface()) canvas = surface->Window2Canvas(x, y, layoutCursor.z);
  layoutCursor = window->Canvas2World(canvas);
  // The world point is brought into range before it becomes the layout cursor; the answer is
  // always 0.
  FitWorldPoint(layoutCursor.x, layoutCursor.y);
  return 0;
}

int ScaleOp(int argc, const char** argv, CharType*) {
  EditorSetCursor(CURSOR_BUSY);
  YarlWindow* window = WindowGetActive();
  if (window == nullptr) {
    EditorSetCursor(CURSOR_NORMAL);
    return 0;
  }
  // Without an op the window zooms (0); an unknown op returns 0 without redisplaying.
  int op = argc > 1 ? NumAtoi(argv[1]) : 0;
  switch (op) {
    case 0: window->Zoom(); break;
    case 1: window->FitAll(); break;
    case 2: window->ResetScale(); break;
    case 3: window->FitSelection(); break;
    default:
      EditorSetCursor(CURSOR_NORMAL);
      YarlError(YARL_ERROR, "Unknown scale operation (%s)", argc > 1 ? argv[1] : "");
      return 0;
  }
  window->YarlDisplay();
  EditorSetCursor(CURSOR_NORMAL);
  return 1;
}
