// The file and server commands: closing and redisplaying windows, the database, a new
// graph, the visitor walk over the whole graph, the busy cursor and quitting; and the
// server hooks.

#include <tcl.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "ClipboardEdit.h"
#include "Collapse.h"
#include "CommandOps.h"
#include "Config.h"
#include "Cursors.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Startup.h"
#include "YarlColorMap.h"
#include "YarlDomain.h"
#include "YarlArc.h"
#include "YarlWindow.h"
#include "YsfLoad.h"
#include "YsfSave.h"

namespace {

void NewGraph(const char* domain) {
  if (RefuseDomainChoice()) return;
  EditorState* state = GetEditorState();
  LogTrace("Closing windows");
  state->CloseAllButBase();
  LogTrace("Clearing and deleting clipboard");
  EditClearClipboard();
  YarlWindow* base = GetBaseWindow();
  LogTrace("Emptying the root window");
  if (base != nullptr) {
    base->DeleteYarlNodes();
    int x = 100, y = 200, width = 529, height = 456;
    GetRootLocation(&x, &y);
    GetRootFrameDim(&width, &height);
    if (BaseWindow* surface = base->GetSurface()) surface->SetGeometry(x, y, width, height);
    base->SetScaleX(1.0f);
    base->UpdateLabel(nullptr, nullptr);
    base->SetScaleY(1.0f);
    base->UpdateLabel(nullptr, nullptr);
  }
  LogTrace("Resetting the editor");
  state->Reset();
  ConfigReinit();
  YinitSetDomain(domain != nullptr && domain[0] != '\0' ? domain : nullptr);
  GraphNode* root = EnsureRootNode();
  if (base != nullptr) {
    base->SetRootNode(root);
    base->Rebuild();
  }
  if (YarlColorMap* map = GetColorMap()) map->Update();
  NewGraphHook();
}

// The visitor's results are not used: none becomes the command's result, and none is made
// into a text, which for a list the visitor grows at each call costs the list's length.
// Unheld: the visitor runs commands on purpose.
void Evaluate(const std::string& command) { exec_command_dropping_result(command.c_str()); }

// Every node once in id order, each arc right after the first of its ends. The visitor may
// change the graph: the walk takes the node ids first and looks each node and arc up again
// before visiting it, so what has gone is passed over and nodes made meanwhile are not
// visited.
void Visit(const char* procedure) {
  EditorState* state = GetEditorState();
  std::string proc = procedure != nullptr ? procedure : "";
  std::vector<int> nodes;
  nodes.reserve(static_cast<size_t>(state->NodeCount()));
  AvlIter it = nullptr;
  for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it))
    nodes.push_back(n->GetId());
  std::unordered_set<int> visited;
  visited.reserve(static_cast<size_t>(state->ArcCount()) + 1);
  std::vector<int> arcs;
  for (int id : nodes) {
    GraphNode* node = state->NodeById(id);
    if (node == nullptr) continue;
    Evaluate(proc + " " + std::to_string(id) + " node");
    node = state->NodeById(id);
    if (node == nullptr) continue;
    arcs.clear();
    int direction = 2;
    AvlIter ai = nullptr;
    for (GraphArc* arc = node->FirstArc(ai, -2, direction); arc != nullptr;
         arc = node->NextArc(ai, -2, direction)) {
      arcs.push_back(arc->GetId());
    }
    for (int arcId : arcs) {
      if (!visited.insert(arcId).second) continue;
      if (state->ArcById(arcId) == nullptr) continue;
      Evaluate(proc + " " + std::to_string(arcId) + " arc");
    }
  }
}

}  // namespace

int FileOp(int op, const char* text) {
  if (op == 12) {
    EditorSetCursor(text != nullptr && std::string(text) == "wait" ? CURSOR_BUSY : CURSOR_NORMAL);
    return 0;
  }
  EditorSetCursor(CURSOR_BUSY);
  EditorState* state = GetEditorState();
  YarlWindow* base = GetBaseWindow();
  switch (op) {
    case 0:
      state->CloseAllButBase();
      break;
    case 1:
      if (YarlWindow* active = PeekActiveWindow()) active->YarlDisplay();
      break;
    case 2: {
      YarlWindow* active = PeekActiveWindow();
      if (active == nullptr) break;
      if (active == base) {
        YarlError(YARL_ERROR, "This window may not be closed");
        break;
      }
      state->CloseWindow(active);
      if (base != nullptr) base->YarlDisplay();
      break;
    }
    case 3:
      DbSaveYSF();
      break;
    case 4:
      if (DbLoadYSF() != -1) {
        if (GraphNode* root = GetRootNode()) reset_composite_arcs(root);
      }
      if (base != nullptr) base->Rebuild();
      break;
    case 6: {
      YarlWindow* active = WindowGetActive();
      if (active == nullptr) break;
      YarlArc* arc = state->GetSelectedArc();
      if (arc != nullptr && arc->GetWindow() == active) state->DeselectArc();
      state->ClearSelection();
      state->UnfilterWindow(active);
      active->Rebuild();
      break;
    }
    case 7: {
      YarlWindow* clip = GetClipWindow();
      if (clip == nullptr) break;
      if (BaseWindow* surface = clip->GetSurface()) surface->Show();
      clip->YarlDisplay();
      break;
    }
    case 10:
      NewGraph(text);
      break;
    case 11:
      Visit(text);
      break;
    case 20:
      QuitOp(1);
      break;
    default:
      YarlError(YARL_ERROR, "Invalid operation (%d)", op);
      break;
  }
  EditorSetCursor(CURSOR_NORMAL);
  return 0;
}

int ServerOp(int op, const char*, const char*) {
  EditorSetCursor(CURSOR_BUSY);
  switch (op) {
    case 14:
      ServerHook14();
      break;
    case 15:
      ServerHook15();
      break;
    case 21:
    case 22:
      ServerHook21();
      break;
    default:
      EditorSetCursor(CURSOR_NORMAL);
      YarlError(YARL_ERROR, "Invalid operation (%d)", op);
      return 0;
  }
  EditorSetCursor(CURSOR_NORMAL);
  return 1;
}
