// The window-opening operations of __operation: projections and GENERAL windows of the
// selection or of lists of ids, the hierarchy layout around a node, selection by name, YSF
// files, the parent's window and the contributors of a composite arc.

#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CharType.h"
#include "Collapse.h"
#include "CommandOps.h"
#include "Cursors.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Layouts.h"
#include "NodeEditOps.h"
#include "NumText.h"
#include "SelectAlgorithms.h"
#include "WindowRange.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"
#include "YsfLoad.h"
#include "YsfSave.h"

namespace {

// Each window kind maps to one bit, so an operation lists the kinds it accepts as an OR of these;
// for example, Projection passes 8|1|16 and so refuses only SCRATCH windows.
enum { kProjectionFlag = 1, kScratchFlag = 4, kOverviewFlag = 8, kGeneralFlag = 16 };

// Maps a window kind to its bit. Any kind not named here, GENERAL included, counts as a general
// window.
int KindFlag(int kind) {
  switch (kind) {
    case YarlWindow::OVERVIEW: return kOverviewFlag;
    case YarlWindow::SCRATCH: return kScratchFlag;
    case YarlWindow::PROJECTION: return kProjectionFlag;
    default: return kGeneralFlag;
  }
}

// True when the window's kind bit is in the accepted mask. Otherwise it posts the error and gives
// false, so callers return before building anything.
bool KindGuard(YarlWindow* window, int accepted) {
  if ((KindFlag(window->GetKind()) & accepted) != 0) return true;
  YarlError(YARL_ERROR, "Operation cannot be performed in this type of window");
  return false;
}

// Where a new window goes: 20 right of and 20 below the active window's toplevel.
void NewPosition(YarlWindow* active, int* x, int* y) {
  *x = 0;
  *y = 0;
  // With no active window or no surface, the base stays at 0,0, so the offset is applied from the
  // origin.
  if (active != nullptr && active->GetSurface() != nullptr) active->GetSurface()->GetPosition(*x, *y);
  *x = OffsetPlace(*x, 20);
  *y = OffsetPlace(*y, 20);
}

// Registers, activates, shows, raises and draws a new window. Filters are copied from the passed
// active window only when inherit-view is on.
void ShowNewWindow(YarlWindow* window, YarlWindow* active) {
  if (active != nullptr && GetEditorState()->GetInheritView()) window->CopyFilters(active);
  GetEditorState()->AddWindow(window);
  WindowSetActive(window);
  if (BaseWindow* surface = window->GetSurface()) surface->Show();
  WindowRaise(window);
  window->YarlDisplay();
}

// The selected nodes keyed by id; false, with the error, when there are none.
bool SelectedSet(AvlSet& set) {
  EditorState* state = GetEditorState();
  AvlIter it = nullptr;
  for (GraphNode* n = state->FirstSelected(it); n != nullptr; n = EditorState::NextSelected(it)) {
    int id = n->GetId();
    set.Store(&id, n, compare_id);
  }
  // The error is posted only after the loop, so an empty selection gives an empty set and false.
  if (set.Count() > 0) return true;
  YarlError(YARL_ERROR, "At least one node must be selected");
  return false;
}

// The domain's arc type count, or 0 when no domain is loaded; bit sets sized from it are then
// empty.
int DomainArcTypes() {
  YarlDomain* d = YinitGetDomain();
  return d != nullptr ? d->NumArcTypes() : 0;
}

int DomainNodeTypes() {
  YarlDomain* d = YinitGetDomain();
  return d != nullptr ? d->NumNodeTypes() : 0;
}

// Lays out the hierarchy around the one selected node in the active window. Op 1 passes 1 to
// WindowArcHierarchy and op 2 passes 0. The optional argv[2] names the arc type, otherwise the
// editor's current one is used; the optional argv[3] gives the angle, otherwise 0. Returns 1 only
// when the layout ran.
int Hierarchy(int op, int argc, const char** argv) {
  YarlWindow* active = WindowGetActive();
  if (active == nullptr) return 0;
  EditorState* state = GetEditorState();
  if (state->SelectedCount() != 1) {
    YarlError(YARL_ERROR, "Exactly one node must be selected");
    return 0;
  }
  AvlIter it = nullptr;
  GraphNode* node = state->FirstSelected(it);
  // Only the first selected node is needed, so the iteration is ended at once.
  AvlSet::EndIteration(it);
  // The node's view in this window supplies the world position that the layout centres on, after
  // conversion to canvas coordinates.
  YarlNode* view = active->GetYarlNode(node);
  if (view == nullptr) {
    LogAlert("no YarlNode for selected node");
    return 0;
  }
  const char* typeWord = argc > 2 ? argv[2] : "";
  int type = state->GetArcType();
  // An empty or missing type word keeps the state's arc type, which may be the any-type -2. A
  // named type is looked up, and -1 means unknown or no domain.
  if (typeWord[0] != '\0') {
    YarlDomain* domain = YinitGetDomain();
    type = domain != nullptr ? domain->ArcType(typeWord) : -1;
    if (type == -1) {
      YarlError(YARL_ERROR, "Unknown arc type %s", typeWord);
      return 0;
    }
  }
  double angle = argc > 3 && argv[3][0] != '\0' ? NumAtof(argv[3]) : 0.0;
  YarlPoint centre = active->World2Canvas(view->GetX(), view->GetY());
  WindowArcHierarchy(type, op == 1 ? 1 : 0, active, view, centre.x, centre.y,
                     state->GetHierarchyDepth(), angle);
  WindowRaise(active);
  active->YarlDisplay();
  return 1;
}

// A Tcl list of arc types (names, numbers or "any") into the set; false, with the result
// set, when it cannot be read.
bool ArcTypeList(const char* word, BitSet& set, CharType* result) {
  // The set is sized to the domain's types and cleared first, so a list with no items leaves it
  // empty.
  set.SetSize(DomainArcTypes());
  set.ClearAll();
  int count = 0;
  const char** items = nullptr;
  if (Tcl_SplitList(nullptr, word, &count, &items) != TCL_OK) {
    result->Assign((std::string("open_general: Could not extract arc type list from ") + word).c_str());
    return false;
  }
  YarlDomain* domain = YinitGetDomain();
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) {
    int type = domain != nullptr ? domain->ArcType(items[i]) : -1;
    // The domain's -2 answer is read as "any" and sets every bit. The loop still reads the
    // remaining items, which only set bits already set.
    if (type == -2) {
      set.SetAll();
    } else if (type < 0 || type >= set.Size()) {
      result->Assign((std::string("open_general: Invalid arc type ") + items[i]).c_str());
      ok = false;
    } else {
      set.SetBit(type);
    }
  }
  // The array from Tcl_SplitList is freed whether or not every item was read.
  Tcl_Free(reinterpret_cast<char*>(items));
  return ok;
}

// Builds a GENERAL window from Tcl words. argv[2] is a list of node ids, argv[3] and argv[4] are
// the in and out arc type lists, and then come the flag, depth, x, y and argv[9]. Missing words
// read as empty. The first fault returns 0 with its message in result.
int GeneralFromLists(int argc, const char** argv, CharType* result) {
  YarlWindow* active = WindowGetActive();
  if (active == nullptr) return 0;
  auto word = [argc, argv](int i) { return i < argc ? argv[i] : ""; };
  int count = 0;
  const char** items = nullptr;
  if (Tcl_SplitList(nullptr, word(2), &count, &items) != TCL_OK) {
    result->Assign((std::string("open_general: Could not extract node list from ") + word(2)).c_str());
    return 0;
  }
  AvlSet nodes;
  bool ok = true;
  // An empty id list is refused with the one-node message, and ok being false skips the loop.
  if (count == 0) {
    result->Assign("open_general: Must have one node selected for Open");
    ok = false;
  }
  EditorState* state = GetEditorState();
  for (int i = 0; i < count && ok; ++i) {
    int id = EditorState::IdOfText(items[i]);
    LogTrace("open_general: node id = %d", id);
    GraphNode* node = state->NodeById(id);
    if (node == nullptr) {
      result->Assign((std::string("open_general: Could not find node ") + items[i]).c_str());
      ok = false;
      break;
    }
    nodes.Store(&id, node, compare_id);
  }
  Tcl_Free(reinterpret_cast<char*>(items));
  // The items are freed before this return, so every path after a successful split frees them
  // once.
  if (!ok) return 0;
  BitSet in;
  BitSet out;
  // The in list is read first, and the out list is read only when it succeeds, so result holds the
  // first bad list's message.
  if (!ArcTypeList(word(3), in, result) || !ArcTypeList(word(4), out, result)) return 0;
  int flag = NumAtoi(word(5));
  int depth = NumAtoi(word(6));
  LogTrace("level = %d", depth);
  int x = NumAtoi(word(7));
  int y = NumAtoi(word(8));
  YarlWindow* window = new YarlWindow(&nodes, in, out, flag, depth, x, y, word(9));
  ShowNewWindow(window, active);
  return 1;
}

// Appends the contributor ids of the arc whose id is in argv[2], each written as " %d ".
// Contributors 4 and 9 give " 4  9 ". An unknown id puts the error in result and returns 0.
int Contributors(int argc, const char** argv, CharType* result) {
  int id = EditorState::IdOfText(argc > 2 ? argv[2] : "");
  GraphArc* arc = GetEditorState()->ArcById(id);
  char text[48];
  if (arc == nullptr) {
    std::snprintf(text, sizeof text, "%d", id);
    result->Assign((std::string("Operation: Could not find arc ") + text).c_str());
    return 0;
  }
  std::string ids;
  int n = arc->GetNumContribs();
  for (int i = 0; i < n; ++i) {
    std::snprintf(text, sizeof text, " %d ", arc->GetContrib(i));
    ids += text;
  }
  result->Append(ids.c_str());
  return 1;
}

// Opens a PROJECTION window of the selected nodes at the offset place, with the projection depth
// and the domain's node and arc type counts. A SCRATCH active window is refused by the guard.
void Projection(YarlWindow* active) {
  if (!KindGuard(active, kOverviewFlag | kProjectionFlag | kGeneralFlag)) return;
  AvlSet set;
  if (!SelectedSet(set)) return;
  int x = 0, y = 0;
  NewPosition(active, &x, &y);
  YarlWindow* window = new YarlWindow(&set, YarlWindow::PROJECTION,
                                      GetEditorState()->GetProjectionDepth(), DomainNodeTypes(),
                                      DomainArcTypes(), x, y);
  ShowNewWindow(window, active);
}

// Opens a GENERAL window of the selection with an arc type set taken from the current type. The
// any-type -2 sets every type except the one named "refractive". A valid type sets only its own
// bit. Any other value leaves the set empty.
void GeneralOfSelection(YarlWindow* active) {
  AvlSet set;
  if (!SelectedSet(set)) return;
  BitSet types(DomainArcTypes());
  int current = GetEditorState()->GetArcType();
  if (current == -2) {
    types.SetAll();
    YarlDomain* domain = YinitGetDomain();
    int refractive = domain != nullptr ? domain->ArcType("refractive") : -1;
    // The range check stops a domain without "refractive" (answer -1) from clearing a bit.
    if (refractive >= 0 && refractive < types.Size()) types.ClearBit(refractive);
  } else if (current >= 0 && current < types.Size()) {
    types.SetBit(current);
  }
  int x = 0, y = 0;
  NewPosition(active, &x, &y);
  YarlWindow* window = new YarlWindow(&set, types, 1, 0, 1, x, y, nullptr);
  ShowNewWindow(window, active);
}

// Selects nodes by name and returns how many matched. The exact path uses SelectByExactName;
// otherwise ViewsByName gathers the views first. A value of 0 clears the selection before
// selecting, and any other value adds to it. The count is shown on the surface when there is one.
int ByName(YarlWindow* active, bool exact, const char* text, int value) {
  BaseWindow* surface = active->GetSurface();
  // The search comes first, so that one stopped as too complex leaves the selection.
  std::vector<YarlNode*> views;
  if (!exact && !ViewsByName(text, views)) return 0;
  if (value == 0) {
    if (surface != nullptr) {
      // Buffering and update mode wrap the clear and are switched off in reverse order.
      surface->BufferAll(1);
      surface->Updating(1);
    }
    GetEditorState()->ClearSelection();
    if (surface != nullptr) {
      surface->Updating(0);
      surface->BufferAll(0);
    }
  }
  // On the exact path this is 0 until SelectByExactName's count replaces it.
  int found = static_cast<int>(views.size());
  if (exact)
    found = SelectByExactName(text);
  else
    for (YarlNode* v : views) GetEditorState()->SelectView(v);
  if (surface != nullptr) {
    char message[64];
    // A found count of 1 gives "1 matching node found"; a count of 3 gives "3 matching nodes
    // found".
    std::snprintf(message, sizeof message, "%d matching node%s found", found, found == 1 ? "" : "s");
    surface->ShowMessage(message);
  }
  return found;
}

}  // namespace

// Tcl entry for the __operation words that answer in result. argv[1] of 1 or 2 runs the hierarchy
// layout, 13 opens a GENERAL window from lists, and 14 gives a composite arc's contributors. There
// is a single exit, so the busy cursor set on entry is always reset.
int open_general(int argc, const char** argv, CharType* result) {
  EditorSetCursor(CURSOR_BUSY);
  const char* command = argc > 0 ? argv[0] : "";
  int answer = 0;
  // Only the first 11 characters are compared, so any command starting with "__operation" passes.
  if (std::strncmp(command, "__operation", 11) != 0) {
    result->Assign((std::string("open_general: Invalid command ") + command + ", expected " +
                    "__operation").c_str());
  } else {
    const char* word = argc > 1 ? argv[1] : "";
    switch (NumAtoi(word)) {
      case 1:
      case 2:
        answer = Hierarchy(NumAtoi(word), argc, argv);
        break;
      case 13:
        answer = GeneralFromLists(argc, argv, result);
        break;
      case 14:
        answer = Contributors(argc, argv, result);
        break;
      default:
        result->Assign((std::string("Operation: Invalid operation flag ") + word).c_str());
        break;
    }
  }
  EditorSetCursor(CURSOR_NORMAL);
  return answer;
}

// Runs the numbered operations on the active window and returns the selection count, unless the
// operation gives its own answer (ops 4, 6, 7, 8, 9 and 10). With no active window it returns 0
// after resetting the cursor.
int OperationOp(int op, const char* text, int value) {
  EditorSetCursor(CURSOR_BUSY);
  YarlWindow* active = WindowGetActive();
  if (active == nullptr) {
    EditorSetCursor(CURSOR_NORMAL);
    return 0;
  }
  // A null text becomes empty, so the YSF and name operations always receive a string.
  if (text == nullptr) text = "";
  EditorState* state = GetEditorState();
  int answer = state->SelectedCount();
  switch (op) {
    case 0:
      Projection(active);
      break;
    case 4:
    case 6:
      answer = ByName(active, op == 6, text, value);
      break;
    case 7:
      answer = ReadYSF(text);
      break;
    case 8:
      answer = WriteYSF(text);
      break;
    case 9:
      answer = LoadYSF(text);
      // A -1 answer from LoadYSF skips the reset. Any other answer resets composite arcs from the
      // root, when there is one.
      if (answer != -1) {
        LogTrace("Resetting composite arcs");
        if (GraphNode* root = GetRootNode()) reset_composite_arcs(root);
        LogTrace("Done resetting composite arcs");
      }
      break;
    case 10:
      answer = SaveYSF(text, active);
      break;
    case 11: {
      GraphNode* root = active->GetRootNode();
      // The parent is the source of the arc that AnyAdj(2) gives for the window's root node. No
      // root, no arc or no source posts the error.
      GraphArc* arc = root != nullptr ? root->AnyAdj(2) : nullptr;
      if (arc == nullptr || arc->GetSource() == nullptr) {
        YarlError(YARL_ERROR, "This node has no parent");
        break;
      }
      // A null window from OpenGeneralWindow is not checked, and the answer stays the selection
      // count.
      OpenGeneralWindow(arc->GetSource());
      break;
    }
    case 12:
      GeneralOfSelection(active);
      break;
    default:
      LogError("bad op %d in OperationOp()", op);
      break;
  }
  EditorSetCursor(CURSOR_NORMAL);
  return answer;
}
