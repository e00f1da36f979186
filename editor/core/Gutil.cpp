#include "Gutil.h"

#include "ArcViewList.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"

namespace {

const char* NameOf(const GraphNode* node) {
  if (node == nullptr || node->GetLabel() == nullptr) return "";
  return node->GetLabel();
}

void EnterArc(GraphArc* arc) {
  arc->GetSource()->AddArc(arc);
  if (arc->GetDestination() != arc->GetSource()) arc->GetDestination()->AddArc(arc);
}

void TakeOutArc(GraphArc* arc) {
  arc->GetSource()->RemoveArc(arc);
  if (arc->GetDestination() != arc->GetSource()) arc->GetDestination()->RemoveArc(arc);
}

}  // namespace

GraphArc* GutilCreate_arc(GraphNode* source, GraphNode* destination, int type) {
  if (source == nullptr || destination == nullptr) {
    LogError("NULL src or dst in GutilCreate_arc");
    return nullptr;
  }
  GraphArc* arc = new GraphArc(source, destination, type);
  EnterArc(arc);
  // The new parent must already be among the entering arcs when the level is counted.
  if (type == GetEditorState()->GetLevelType()) destination->UpdateLevel();
  GutilCreateArc(arc);
  return arc;
}

GraphNode* GutilCreateNode(GraphNode* parent, const char* name, int type) {
  GraphNode* node = new GraphNode(name);
  node->SetType(type);
  if (parent != nullptr) {
    GutilCreate_arc(parent, node, GetEditorState()->GetLevelType());
    node->UpdateLevel();
  }
  WindowCreateNode(node);
  return node;
}

GraphNode* GutilGetNode(int id) { return GetEditorState()->NodeById(id); }

GraphArc* GutilGetArc(int id) { return GetEditorState()->ArcById(id); }

void GutilCreateArc(GraphArc* arc) {
  EditorState* state = GetEditorState();
  if (state->AddArc(arc) != 0) return;
  GraphArc* held = state->ArcById(arc->GetId());
  if (held != nullptr) {
    LogError("GutilCreateArc: GraphArc from %s to %s already exists!", NameOf(held->GetSource()),
             NameOf(held->GetDestination()));
  } else {
    LogError("GutilCreateArc: editor GraphArc not found!!!");
  }
  LogError("    duplicate id = %d, arc from %s to %s", arc->GetId(), NameOf(arc->GetSource()),
           NameOf(arc->GetDestination()));
}

int WindowCreateNode(GraphNode* node) {
  int result = GetEditorState()->AddNode(node);
  if (result == 0) LogError("WindowCreateNode: Node already exists. HELP!");
  return result;
}

int WindowRenameNode(GraphNode* node, const char* name) {
  EditorState* state = GetEditorState();
  state->RemoveNode(node);
  node->SetLabel(name);
  return state->AddNode(node);
}

int WindowSetNodeId(GraphNode* node, int id) {
  EditorState* state = GetEditorState();
  state->RemoveNode(node);
  node->SetId(id);
  return state->AddNode(node);
}

bool WindowDeleteArc(GraphArc* arc) {
  if (arc == nullptr) {
    LogError("NULL arc in WindowDeleteArc()");
    return false;
  }
  EditorState* state = GetEditorState();
  bool held = state->ArcById(arc->GetId()) == arc;
  if (held) {
    state->RemoveArc(arc->GetId());
  } else {
    LogError("arc (%d) is missing from editor arc set", arc->GetId());
  }
  // The selected arc may be one of the views about to go, registered or not.
  state->DeselectArc();
  ArcViewList* views = arc->GetViews();
  arc->SetViews(nullptr);
  delete views;
  delete arc;
  return held;
}

bool WindowSetArcType(GraphArc* arc, int type) {
  if (arc == nullptr) return false;
  ArcViewList* views = arc->GetViews();
  if (views != nullptr) views->Draw();
  TakeOutArc(arc);
  int old = arc->GetType();
  arc->SetType(type);
  // Entering an arc equal to one there would push that one out of both sets.
  bool taken = arc->GetSource()->OutArcs().Find(arc, compare_arcs) != nullptr;
  if (taken) arc->SetType(old);
  EnterArc(arc);
  if (views != nullptr) views->Draw();
  return !taken;
}
