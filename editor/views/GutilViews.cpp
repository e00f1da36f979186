/*
 * Connects the graph model to its window views: nodes and arcs are made in the model first, then
 * given views that are added to windows and drawn. GutilSettleArcType turns the requested arc type
 * into the one actually made. RefuseArcOfType posts the same type errors as GutilNewArc and adds
 * the clipboard rule. Deleting a node works from the windows inwards: WindowRemoveRoot drops it
 * from window roots and disposes of windows left empty, then the node leaves the selection and
 * registries, loses its views, and is freed.
 */
#include "GutilViews.h"

#include <vector>

#include "ClipBoard.h"
#include "CommandScope.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "NodeViewList.h"
#include "YarlArc.h"
#include "YarlNode.h"
#include "YarlWindow.h"

YarlNode* GutilNewNode(YarlWindow* window, const char* name, int type, int x, int y) {
  if (window == nullptr) {
    LogError("NULL window in GutilNewNode");
    return nullptr;
  }
  GraphNode* node = GutilCreateNode(window->GetRootNode(), name != nullptr ? name : "new", type);
  YarlNode* view = new YarlNode(node, window);
  YarlPoint canvas{x, y, 0};
  // Without a surface, the window pixel is used unchanged as the canvas point.
  if (BaseWindow* surface = window->GetSurface()) canvas = surface->Window2Canvas(x, y, 0);
  YarlPoint world = window->Canvas2World(canvas);
  // Only windows other than OVERVIEW store the placement in the model; in an OVERVIEW window only
  // the view is positioned.
  if (window->GetKind() != YarlWindow::OVERVIEW) {
    YarlNdc ndc = YarlWindow::World2NDC2d(world);
    node->SetPosition(ndc.x, ndc.y);
  }
  view->SetXY(world.x, world.y);
  window->AddYarlNode(view);
  view->Draw();
  return view;
}

int GutilSettleArcType(const YarlWindow* window, int type) {
  EditorState* state = GetEditorState();
  if (window != nullptr && window->GetKind() == YarlWindow::OVERVIEW) return state->GetLevelType();
  // The current arc type may itself be the any-type, which no arc can carry.
  if (type == -1) type = state->GetArcType();
  // For example, with level type 0 the any-type (-2) settles to 1, and with any other level type
  // it settles to 0.
  if (type == -2) return state->GetLevelType() == 0 ? 1 : 0;
  return type;
}

GraphArc* GutilNewArc(YarlWindow* window, int type, YarlNode* source, YarlNode* destination) {
  if (window == nullptr) {
    LogError("NULL window in GutilNewArc");
    return nullptr;
  }
  // SCRATCH windows never gain arcs, whatever type is asked for.
  if (window->GetKind() == YarlWindow::SCRATCH) return nullptr;
  type = GutilSettleArcType(window, type);
  GraphNode* src = source != nullptr ? source->GetNode() : nullptr;
  GraphNode* dst = destination != nullptr ? destination->GetNode() : nullptr;
  if (src == nullptr || dst == nullptr) {
    LogError("null src or dst in GutilNewArc!");
    return nullptr;
  }
  if (type < 0) {
    LogError("invalid arctype %d in GutilNewArc", type);
    return nullptr;
  }
  // Refused before an arc already there is answered: its caller may retype that arc.
  ArcTypeFault fault = ArcTypeFaultOf(src, dst, type);
  if (fault != ArcTypeFault::kNone) {
    YarlError(YARL_ERROR, "%s", ArcTypeFaultText(fault, src, dst, type).c_str());
    return nullptr;
  }
  if (GraphArc* existing = src->FindArc(dst, 1)) return existing;
  // The nodes' sets hold one level arc between two nodes: a second would push the first
  // out of them while it stays registered.
  if (type == GetEditorState()->GetLevelType()) {
    if (GraphArc* existing = src->FindArc(dst, 3)) return existing;
  }
  GraphArc* arc = GutilTypeArc(nullptr, src, dst, type);
  if (arc == nullptr) return nullptr;
  src->AddArc(arc);
  // A self-loop is registered on its one node once, not twice; the view is treated the same way
  // below.
  if (dst != src) dst->AddArc(arc);
  // A new level arc changes the destination's level, so that level is recomputed before the view
  // is drawn.
  if (type == GetEditorState()->GetLevelType()) dst->UpdateLevel();
  GutilCreateArc(arc);
  YarlArc* view = new YarlArc(arc, window);
  source->AddArc(view);
  if (destination != source) destination->AddArc(view);
  view->Draw();
  return nullptr;
}

bool RefuseArcOfType(const GraphNode* source, const GraphNode* destination, int type) {
  ArcTypeFault fault = ArcTypeFaultOf(source, destination, type);
  if (fault != ArcTypeFault::kNone) {
    YarlError(YARL_ERROR, "%s", ArcTypeFaultText(fault, source, destination, type).c_str());
    return true;
  }
  const GraphNode* clip = PeekClipNode();
  // Passes when there is no clipboard node, or when the clipboard node is not the destination and
  // is either not the source or the arc is a level arc. Having the clipboard as destination, or as
  // source of a non-level arc, falls through to the refusal.
  if (clip == nullptr || (destination != clip && (source != clip || type == GetEditorState()->GetLevelType()))) {
    return false;
  }
  YarlError(YARL_ERROR, "The clipboard node takes no arcs but the level arcs to what it holds");
  return true;
}

void WindowRemoveRoot(GraphNode* node) {
  if (node == nullptr) return;
  EditorState* state = GetEditorState();
  YarlWindow* base = GetBaseWindow();
  int id = node->GetId();
  std::vector<YarlWindow*> orphans;
  // Iterates a copy because disposing of windows below changes the state's window list.
  ItemList copy(*state->Windows());
  for (void* w = copy.First(); w != nullptr; w = copy.Next()) {
    YarlWindow* window = static_cast<YarlWindow*>(w);
    if (window == base || window->FindRoot(id) == nullptr) continue;
    window->RemoveRoot(id);
    // Inserting at the front disposes of orphans in the reverse of the order they were found.
    if (window->RootCount() == 0) orphans.insert(orphans.begin(), window);
  }
  for (YarlWindow* window : orphans) {
    // While a command holds objects, the window is closed through the state rather than torn down
    // here.
    if (CommandHoldsObjects()) {
      state->CloseWindow(window);
      continue;
    }
    state->UnfilterWindow(window);
    YarlArc* selected = state->GetSelectedArc();
    // The selected arc's view goes away with its window, so the selection is dropped before the
    // window is removed.
    if (selected != nullptr && selected->GetWindow() == window) state->DeselectArc();
    state->RemoveWindow(window);
    if (IsClipWindow(window)) {
      DeleteClipWindow();
    } else {
      delete window;
    }
  }
}

void WindowDeleteNode(GraphNode* node) {
  if (node == nullptr) {
    LogError("NULL node in WindowDeleteNode()");
    return;
  }
  if (IsPermanentNode(node)) {
    LogError("Node %s is never deleted", node->GetLabel());
    return;
  }
  // Roots are removed first, so windows left empty by this node are disposed of before the node
  // itself is.
  WindowRemoveRoot(node);
  EditorState* state = GetEditorState();
  state->DeselectNode(node);
  state->RemoveNode(node);
  if (NodeViewList* views = node->GetViews()) {
    for (void* v = views->Views().First(); v != nullptr; v = views->Views().Next()) {
      YarlNode* view = static_cast<YarlNode*>(v);
      // A view still on the filtered list would be left there dangling.
      if (view->TestFlag(YarlNode::kFiltered)) state->UnfilterNode(view);
      if (YarlWindow* window = view->GetWindow()) window->RemoveYarlNode(view);
    }
    // Cleared before the list is freed, so the node never points at freed memory.
    node->SetViews(nullptr);
    delete views;
  }
  // Deleting the root node leaves the root unset rather than pointing at a freed node.
  if (node == GetRootNode()) SetRootNode(nullptr);
  delete node;
}
