/*
 * Turns the canvas event commands of a window (press, drag and release of two buttons, expose,
 * scroll, destroy) into editor actions. EventOp checks the window number and event name against a
 * table and calls one handler; each mouse handler passes first through EventGesture, which lets
 * one button's gesture run at a time and drops small moves. Button 1 selects nodes and arcs, moves
 * the selected set or draws a selection band; button 2 draws a rubber line from the pressed node
 * and makes an arc on release. The handlers share the file-level Tracker and Gesture.
 */
#include "CanvasEvents.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AvlSet.h"
#include "BaseWindow.h"
#include "CharType.h"
#include "ClipBoard.h"
#include "CommandOps.h"
#include "CommandScope.h"
#include "Cursors.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "GutilViews.h"
#include "NodeViewList.h"
#include "NumText.h"
#include "WindowRebuild.h"
#include "YarlArc.h"
#include "YarlNode.h"
#include "YarlWindow.h"
#include "YclCommands.h"

namespace {

// Marks a point not yet set; IsSet needs all three coordinates to differ from it.
const int kUnset = -999;

// button holds the gesture's button, 0 when none; phase is 1 after the press and 2 once a drag
// passed the threshold; last is the point of the last event let through.
struct Tracker {
  int button = 0;
  int phase = 0;
  int last[3] = {0, 0, 0};
};

// The state the mouse operations share. Views may be freed between the events of a
// gesture (a rebuild, a delete by a script), so the pressed node and the moving set are
// kept as ids and looked up again at each event.
struct Gesture {
  bool shift = false;
  int dragged = 0;
  int pressedWindow = 0;
  int pressedNode = 0;
  // ReleaseSelect reads it so that a shift-click without a drag toggles: a node selected before
  // the press is deselected.
  int wasDeselected = 1;
  YarlPoint press{kUnset, kUnset, kUnset};
  YarlPoint bandEnd{kUnset, kUnset, kUnset};
  YarlPoint move{kUnset, kUnset, kUnset};
  // Ids of the selected nodes with a view in the pressed window, taken at the press.
  std::vector<int> moving;
};

Tracker tracker;
Gesture gesture;

bool IsSet(const YarlPoint& p) { return p.x != kUnset && p.y != kUnset && p.z != kUnset; }
void Unset(YarlPoint& p) { p = YarlPoint{kUnset, kUnset, kUnset}; }

GraphNode* NodeWithId(int id) {
  // Id 0 stands for no node; a node on the clipboard is found before the editor state's nodes are
  // searched.
  if (id == 0) return nullptr;
  GraphNode* clip = GetClipNode();
  if (clip != nullptr && clip->GetId() == id) return clip;
  return GetEditorState()->NodeById(id);
}

// The view under the last press, when its window and node still exist.
YarlNode* PressedView() {
  if (gesture.pressedNode == 0) return nullptr;
  YarlWindow* window = GetEditorState()->WindowById(gesture.pressedWindow);
  GraphNode* node = NodeWithId(gesture.pressedNode);
  return window != nullptr && node != nullptr ? window->GetYarlNode(node) : nullptr;
}

void SetPressed(YarlWindow* window, YarlNode* view) {
  gesture.pressedWindow = window->GetId();
  // 0 when the press hit no node, which makes PressedView null and turns button 1 drags into band
  // drawing.
  gesture.pressedNode = view != nullptr && view->GetNode() != nullptr ? view->GetNode()->GetId() : 0;
}

// Drags and the release are judged in the window the gesture began in: the pointer's
// grab sends them to its canvas wherever the pointer is, and its pressed view lives there.
YarlWindow* GestureWindow() { return GetEditorState()->WindowById(gesture.pressedWindow); }

// Window pixels go to canvas coordinates through the surface, then to world coordinates; without a
// surface the pixel is taken as the canvas point.
YarlPoint WorldPoint(YarlWindow* window, int x, int y) {
  YarlPoint canvas{x, y, 0};
  if (BaseWindow* surface = window->GetSurface()) canvas = surface->Window2Canvas(x, y, 0);
  return window->Canvas2World(canvas);
}

void ShowMessage(YarlWindow* window, const char* text) {
  if (window != nullptr && window->GetSurface() != nullptr) window->GetSurface()->ShowMessage(text);
}

void NodeMessage(YarlWindow* window, YarlNode* view) {
  GraphNode* node = view->GetNode();
  std::string text = std::string("Node \"") + (node->GetLabel() != nullptr ? node->GetLabel() : "") +
                     "\" (" + std::to_string(node->GetId()) + ")" +
                     (view->IsDeselected() ? " deselected" : " selected");
  ShowMessage(window, text.c_str());
}

// Redraws between these reach the screen as one copy.
void BufferOn(YarlWindow* window) {
  if (BaseWindow* s = window->GetSurface()) {
    s->BufferAll(1);
    s->Updating(1);
  }
}
void BufferOff(YarlWindow* window) {
  if (BaseWindow* s = window->GetSurface()) {
    s->Updating(0);
    s->BufferAll(0);
  }
}

// The moving set as the model's node set, with the nodes that still exist.
void MovingSet(AvlSet& set) {
  for (int id : gesture.moving) {
    // Ids whose node is gone are skipped, so a node deleted during a drag is no longer moved.
    if (GraphNode* node = NodeWithId(id)) set.Store(&id, node, compare_id);
  }
}

void DrawBand(YarlWindow* window, const YarlPoint& end) {
  window->DrawRectangle(gesture.press, end, 1, 0, 1);
}

void SelectOtherArc(YarlWindow* window, YarlArc* arc) {
  EditorState* state = GetEditorState();
  // Pressing the arc already selected deselects it; another arc replaces the selection.
  if (arc == state->GetSelectedArc()) {
    state->DeselectArc();
    return;
  }
  state->DeselectArc();
  state->SelectArc(arc);
  ArcSelectMessage(window, "Selected arc", arc);
}

void PressSelect(YarlWindow* window, int x, int y) {
  EditorState* state = GetEditorState();
  gesture.shift = ShiftKeyDown();
  if (!EventGesture(1, 1, x, y, 0)) return;
  WindowSetActive(window);
  WindowRaise(window);
  YarlPoint p = WorldPoint(window, x, y);
  // move starts at the press point: each drag moves the set by its distance from the last move.
  gesture.move = gesture.press = p;
  Unset(gesture.bandEnd);
  gesture.wasDeselected = 1;
  gesture.dragged = 0;
  YarlNode* view;
  // With shift the selection grows instead of being cleared, and an arc under the point is
  // toggled.
  if (gesture.shift) {
    view = window->FindNode(p.x, p.y);
    if (view != nullptr) {
      gesture.wasDeselected = view->IsDeselected();
      state->SelectView(view);
    } else if (YarlArc* arc = window->FindArc(p.x, p.y, p.z)) {
      SelectOtherArc(window, arc);
    }
  } else {
    state->DeselectArc();
    // The redraws of the cleared selection are buffered into one copy.
    BufferOn(window);
    state->ClearSelection();
    BufferOff(window);
    if (BaseWindow* s = window->GetSurface()) s->ClearMessage();
    view = window->FindNode(p.x, p.y);
    if (view != nullptr) {
      gesture.wasDeselected = view->IsDeselected();
      if (gesture.wasDeselected) state->SelectView(view);
      NodeMessage(window, view);
    } else if (YarlArc* arc = window->FindArc(p.x, p.y, p.z)) {
      state->SelectArc(arc);
      ArcSelectMessage(window, "Selected arc", arc);
    }
  }
  SetPressed(window, view);
  // Taken after the press changed the selection, and only from nodes shown in this window.
  gesture.moving.clear();
  AvlIter iter = nullptr;
  for (GraphNode* n = state->FirstSelected(iter); n != nullptr; n = EditorState::NextSelected(iter)) {
    if (window->GetYarlNode(n) != nullptr) gesture.moving.push_back(n->GetId());
  }
}

void DragSelect(YarlWindow* window, int x, int y) {
  // The window named by the event is replaced by the one the gesture began in; a drag whose window
  // was closed does nothing.
  if (!EventGesture(1, 2, x, y, 0) || (window = GestureWindow()) == nullptr) return;
  YarlPoint p = WorldPoint(window, x, y);
  if (PressedView() != nullptr) {
    // Only a change in x or y moves the set, the difference taken in long long so that ints far
    // apart cannot overflow. Example: move at (10, 20), pointer at (15, 20): the set moves by 5
    // and 0.
    if (p.x != gesture.move.x || p.y != gesture.move.y) {
      EditorState* state = GetEditorState();
      AvlSet set;
      MovingSet(set);
      BaseWindow* surface = window->GetSurface();
      if (surface != nullptr) surface->BufferAll(1);
      state->DrawNodeSet(&set);
      state->MoveNodeSet(&set, static_cast<long long>(p.x) - gesture.move.x,
                         static_cast<long long>(p.y) - gesture.move.y);
      state->DrawNodeSet(&set);
      if (surface != nullptr) surface->BufferAll(0);
      gesture.move = p;
    }
  } else {
    // The band already drawn is drawn again at its old end to remove it before the new one.
    if (IsSet(gesture.bandEnd)) DrawBand(window, gesture.bandEnd);
    gesture.bandEnd = p;
    DrawBand(window, p);
  }
  // Set for every drag let through, even one that moved nothing.
  gesture.dragged = 1;
}

void ReleaseSelect(YarlWindow* window, int x, int y) {
  if (!EventGesture(1, 3, x, y, 0) || (window = GestureWindow()) == nullptr) return;
  YarlPoint p = WorldPoint(window, x, y);
  EditorState* state = GetEditorState();
  if (YarlNode* view = PressedView()) {
    // Plain presses selected at the press; only a shift-click without a drag toggles here.
    if (gesture.shift && !gesture.dragged) {
      if (gesture.wasDeselected == 0)
        state->DeselectView(view);
      else
        state->SelectView(view);
      NodeMessage(window, view);
    }
  } else if (gesture.dragged) {
    // The band is removed before the nodes in the rectangle from press to release are selected.
    if (IsSet(gesture.bandEnd)) DrawBand(window, gesture.bandEnd);
    int first[3] = {gesture.press.x, gesture.press.y, gesture.press.z};
    int second[3] = {p.x, p.y, p.z};
    BufferOn(window);
    state->SelectInRect(window, first, second);
    BufferOff(window);
    int n = state->SelectedCount();
    // Example: 1 gives "1 node selected", 3 gives "3 nodes selected".
    std::string text = std::to_string(n) + " node" + (n == 1 ? "" : "s") + " selected";
    ShowMessage(window, text.c_str());
  }
}

void PressAdjust(YarlWindow* window, int x, int y) {
  gesture.shift = ShiftKeyDown();
  if (!EventGesture(2, 1, x, y, 0)) return;
  WindowSetActive(window);
  WindowRaise(window);
  // Unset so that the first drag draws a line without erasing one.
  Unset(gesture.move);
  gesture.press = WorldPoint(window, x, y);
  Unset(gesture.bandEnd);
  gesture.dragged = 0;
  SetPressed(window, window->FindNode(gesture.press.x, gesture.press.y));
}

void RubberLine(YarlWindow* window, YarlNode* from, const YarlPoint& to, int type) {
  window->DrawLine(window->ArcStartPoint(from), to, 1, type);
}

void DragAdjust(YarlWindow* window, int x, int y) {
  YarlNode* pressed = PressedView();
  // Checked before EventGesture, so with no node under the press the tracker never sees the drag
  // and stays in phase 1.
  if (pressed == nullptr) return;
  if (!EventGesture(2, 2, x, y, 0) || (window = GestureWindow()) == nullptr) return;
  YarlPoint p = WorldPoint(window, x, y);
  EditorState* state = GetEditorState();
  int type = state->GetArcType();
  // Arcs are made only in a GENERAL window and never of the level type; the error is reported at
  // each drag.
  if (window->GetKind() != YarlWindow::GENERAL || type == state->GetLevelType()) {
    if (window->GetKind() == YarlWindow::GENERAL)
      YarlError(YARL_ERROR, "Level arcs may not be created; use \"Collapse\"");
    else
      YarlError(YARL_ERROR, "Arcs may not be created in this window");
    return;
  }
  // The old line is drawn again to remove it, then the new one is drawn.
  if (IsSet(gesture.move)) RubberLine(window, pressed, gesture.move, type);
  gesture.move = p;
  RubberLine(window, pressed, p, type);
  gesture.dragged = 1;
}

void ReleaseAdjust(YarlWindow* window, int x, int y) {
  // A release without a drag makes no arc.
  if (!EventGesture(2, 3, x, y, 0) || !gesture.dragged) return;
  if ((window = GestureWindow()) == nullptr) return;
  YarlPoint p = WorldPoint(window, x, y);
  YarlNode* pressed = PressedView();
  if (pressed == nullptr || !IsSet(gesture.move)) return;
  EditorState* state = GetEditorState();
  int type = state->GetArcType();
  YarlNode* target = window->FindNode(p.x, p.y);
  // The rubber line is removed whatever follows, a release over no node included.
  RubberLine(window, pressed, gesture.move, type);
  if (target == nullptr) return;
  // EventGetLastBox then gives this gesture's press and release points.
  gesture.bandEnd = p;
  // A line back to the pressed node counts only as a loop: the release at most 2 past the node's y
  // and the press more than 3 beyond the release. Example: node y 100, press y 110, release y 101:
  // 101 <= 102 and 110 > 104, accepted.
  bool accepted = target != pressed ||
                  (p.y <= pressed->GetY() + 2LL && gesture.press.y > p.y + 3LL);
  if (!accepted) return;
  // An arc already there is selected or deselected instead of doubled.
  if (YarlArc* existing = pressed->FindArc(target)) {
    SelectOtherArc(window, existing);
    return;
  }
  GutilNewArc(window, type, pressed, target);
  WindowRebuildAll();
  // The rebuild may close this window, so the message is shown only if the state still lists it.
  if (state->HasWindow(window)) ShowMessage(window, "New arc");
}

void Expose(YarlWindow* window, int x, int y, int width, int height) {
  BaseWindow* surface = window->GetSurface();
  if (surface == nullptr) return;
  YarlPoint corner = surface->Window2Canvas(x, y, 0);
  // A zero-sized expose copies nothing; without backing store the window is repainted before the
  // copy.
  if (width == 0 && height == 0) return;
  if (!surface->HasBackingStore()) window->Repaint();
  surface->CopyFromStore(corner.x, corner.y, width, height);
}

void Scroll(YarlWindow* window, int offset, bool horizontal) {
  BaseWindow* surface = window->GetSurface();
  if (surface == nullptr) return;
  // Scrolling to the offset already set does nothing.
  if (offset == (horizontal ? surface->GetXOffset() : surface->GetYOffset())) return;
  if (horizontal)
    surface->SetXOffset(offset);
  else
    surface->SetYOffset(offset);
  if (!surface->HasBackingStore()) window->Repaint();
  surface->RefreshAll();
}

void Destroy(YarlWindow* window) {
  // The editor keeps its base window for the whole run; its surface stops drawing once
  // the toplevel is gone, and the base window is closed only when the editor quits.
  if (window == GetBaseWindow()) return;
  GetEditorState()->CloseWindow(window);
}

struct EventRow {
  const char* name;
  int words;
};

const int kDestroyEvent = 9;
// words is the argc each event takes: command, event name, window number and the event's own
// numbers, so expose with x, y, width and height takes 7.
const EventRow kEvents[] = {
    {"drag_select", 5},    {"drag_adjust", 5},   {"press_select", 5}, {"press_adjust", 5},
    {"release_select", 5}, {"release_adjust", 5}, {"expose", 7},       {"xscroll", 4},
    {"yscroll", 4},        {"destroy", 3},
};

}  // namespace

int EventIndex(const char* name) {
  // -1 for a name not in the table.
  for (int i = 0; i < static_cast<int>(sizeof kEvents / sizeof kEvents[0]); ++i) {
    if (std::strcmp(kEvents[i].name, name) == 0) return i;
  }
  return -1;
}

// A press starts a gesture only when none runs; a drag of the same button passes only after moving
// more than 3 in x or y from the press, then more than 4 from the last passed point; its release
// always passes and ends the gesture. Example: press at (10, 10), drag to (13, 12) dropped, to
// (14, 10) passed, then (18, 10) dropped, as 4 is not more than 4.
bool EventGesture(int button, int kind, int x, int y, int z) {
  if (button == tracker.button) {
    if (kind == 3) {
      tracker.button = 0;
      tracker.phase = 0;
      return true;
    }
    // Taken in long long so that coordinates at the ends of int do not overflow.
    long long dx = std::llabs(static_cast<long long>(x) - tracker.last[0]);
    long long dy = std::llabs(static_cast<long long>(y) - tracker.last[1]);
    int limit = tracker.phase == 1 ? 3 : 4;
    if (tracker.phase >= 1 && (dx > limit || dy > limit)) {
      tracker.last[0] = x;
      tracker.last[1] = y;
      tracker.last[2] = z;
      tracker.phase = 2;
      return true;
    }
    return false;
  }
  if (tracker.button == 0 && kind == 1) {
    tracker.button = button;
    tracker.phase = 1;
    tracker.last[0] = x;
    tracker.last[1] = y;
    tracker.last[2] = z;
    return true;
  }
  return false;
}

void EventEndGesture() {
  // Read before the reset, to know which feedback to remove.
  int button = tracker.button;
  if (button == 0) return;
  tracker.button = 0;
  tracker.phase = 0;
  // Feedback drawn in exclusive-or would stay on the canvas: it is drawn once more.
  YarlWindow* window = GestureWindow();
  if (window == nullptr) return;
  YarlNode* pressed = PressedView();
  if (button == 1 && pressed == nullptr && IsSet(gesture.bandEnd)) {
    DrawBand(window, gesture.bandEnd);
    Unset(gesture.bandEnd);
  } else if (button == 2 && pressed != nullptr && IsSet(gesture.move)) {
    RubberLine(window, pressed, gesture.move, GetEditorState()->GetArcType());
    Unset(gesture.move);
  }
}

bool EventGetLastBox(int first[3], int second[3]) {
  // False after a press until a band drag or an arc release has set bandEnd.
  if (!IsSet(gesture.press) || !IsSet(gesture.bandEnd)) return false;
  first[0] = gesture.press.x;
  first[1] = gesture.press.y;
  first[2] = gesture.press.z;
  second[0] = gesture.bandEnd.x;
  second[1] = gesture.bandEnd.y;
  second[2] = gesture.bandEnd.z;
  return true;
}

namespace {

void DrawViews(GraphNode* node) {
  NodeViewList* views = node->GetViews();
  if (views == nullptr) return;
  // Collected first, so that no Draw runs during the list's own First and Next walk.
  std::vector<YarlNode*> list;
  for (void* v = views->Views().First(); v != nullptr; v = views->Views().Next())
    list.push_back(static_cast<YarlNode*>(v));
  for (YarlNode* view : list) view->Draw();
}

}  // namespace

int EventUpdateNodeName(GraphNode* node, const char* name) {
  // A node that keeps its name returns 0 without drawing.
  if (node == nullptr || NodeKeepsItsName(node)) return 0;
  DrawViews(node);
  int result = GetEditorState()->RenameNode(node, name);
  DrawViews(node);
  return result;
}

void EventUpdateNodeType(GraphNode* node, int type) {
  if (node == nullptr) {
    LogError("NULL GraphNode in EventUpdateNodeType()!");
    return;
  }
  DrawViews(node);
  node->SetType(type);
  DrawViews(node);
}

void ArcSelectMessage(YarlWindow* window, const char* text, YarlArc* arc) {
  if (arc == nullptr) {
    ShowMessage(window, text);
    return;
  }
  YarlNode* source = arc->GetSrc();
  YarlNode* destination = arc->GetDst();
  if (source == nullptr || destination == nullptr) {
    LogError("NULL node in ArcSelectMessage()");
    return;
  }
  const char* s = source->GetNode()->GetLabel() != nullptr ? source->GetNode()->GetLabel() : "";
  const char* d =
      destination->GetNode()->GetLabel() != nullptr ? destination->GetNode()->GetLabel() : "";
  // Text and labels past 110 characters leave the message unshown, not cut.
  if (std::strlen(text) + std::strlen(s) + std::strlen(d) > 110) return;
  std::string message = std::string(text) + " " + std::to_string(arc->GetArc()->GetId()) +
                        " (\"" + s + "\",\"" + d + "\")";
  ShowMessage(window, message.c_str());
}

int EventOp(int argc, const char** argv, CharType*) {
  if (argc < 3) return YarlError(YARL_ERROR, "Wrong number of arguments (%d)", argc);
  // NumAtoi stops at the ends of int, so a huge window number reads as INT_MAX and finds no window
  // rather than wrapping to a small one.
  int number = NumAtoi(argv[2]);
  YarlWindow* window = GetEditorState()->WindowById(number);
  int index = EventIndex(argv[1]);
  // The window being built gets Tk's events before the editor lists it: they are dropped,
  // and its close waits for the command building it.
  if (window == nullptr && YarlWindow::BeingBuilt(number)) {
    if (index == kDestroyEvent) {
      // Looked up again by number when the command returns, as by then it may be listed or already
      // closed.
      RunWhenCommandReturns([number] {
        EditorState* state = GetEditorState();
        if (YarlWindow* built = state->WindowById(number)) Destroy(built);
      });
    }
    return 0;
  }
  // A close put off until a command returned may find its window closed by another.
  if (window == nullptr && index == kDestroyEvent) return 0;
  if (window == nullptr) return YarlError(YARL_ERROR, "Incorrect window (%d) specified", number);
  if (index < 0) return YarlError(YARL_ERROR, "Invalid operation (%s)", argv[1]);
  // Expose reads argv[5] and argv[6] only after this count check has passed.
  if (!CheckArgCount(argc, kEvents[index].words)) return 0;
  int a = argc > 3 ? NumAtoi(argv[3]) : 0;
  int b = argc > 4 ? NumAtoi(argv[4]) : 0;
  switch (index) {
    case 0: DragSelect(window, a, b); break;
    case 1: DragAdjust(window, a, b); break;
    case 2: PressSelect(window, a, b); break;
    case 3: PressAdjust(window, a, b); break;
    case 4: ReleaseSelect(window, a, b); break;
    case 5: ReleaseAdjust(window, a, b); break;
    case 6: Expose(window, a, b, NumAtoi(argv[5]), NumAtoi(argv[6])); break;
    case 7: Scroll(window, a, true); break;
    case 8: Scroll(window, a, false); break;
    case kDestroyEvent: Destroy(window); break;
  }
  // 1 for a handled event; dropped events and a refused count return 0.
  return 1;
}
