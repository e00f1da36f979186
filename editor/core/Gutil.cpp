/*
 * Builds and changes the graph for the editor: it checks, makes, retypes and deletes arcs, makes,
 * renames and renumbers nodes, and sets the level and composite arc roles. An arc lives both in
 * its end nodes' sets and in the editor state's registry. An arc is entered into its nodes before
 * the destination's level is recounted and before it is registered. A level arc may not lead into
 * Root or the clipboard node, nor from a node to itself.
 */
#include "Gutil.h"

#include <cstdio>
#include <vector>

#include "ArcViewList.h"
#include "ClipBoard.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"

namespace {

const char* NameOf(const GraphNode* node) {
  if (node == nullptr || node->GetLabel() == nullptr) return "";
  return node->GetLabel();
}

// A self-loop is entered once, because AddArc on its single node fills both of that node's sets.
void EnterArc(GraphArc* arc) {
  arc->GetSource()->AddArc(arc);
  if (arc->GetDestination() != arc->GetSource()) arc->GetDestination()->AddArc(arc);
}

void TakeOutArc(GraphArc* arc) {
  arc->GetSource()->RemoveArc(arc);
  if (arc->GetDestination() != arc->GetSource()) arc->GetDestination()->RemoveArc(arc);
}

GraphNode* rootNode = nullptr;

}  // namespace

// The first fault found wins: a missing end, then a type past the field, then the level rule. A
// level arc from Root into Root reports kParentOfTop, not kOwnParent.
ArcTypeFault ArcTypeFaultOf(const GraphNode* source, const GraphNode* destination, int type) {
  if (source == nullptr || destination == nullptr) return ArcTypeFault::kNoEnd;
  if (!GraphArc::TypeFits(type)) return ArcTypeFault::kPastField;
  if (!LevelArcRefused(source, destination, type)) return ArcTypeFault::kNone;
  return IsPermanentNode(destination) ? ArcTypeFault::kParentOfTop : ArcTypeFault::kOwnParent;
}

void SetRootNode(GraphNode* node) { rootNode = node; }

GraphNode* GetRootNode() { return rootNode; }

bool IsPermanentNode(const GraphNode* node) {
  return node != nullptr && (node == rootNode || node == PeekClipNode());
}

bool LevelArcRefused(const GraphNode* source, const GraphNode* destination, int type) {
  if (type != GetEditorState()->GetLevelType()) return false;
  return IsPermanentNode(destination) || (destination != nullptr && destination == source);
}

// Given an arc, its own ends are used; given none, a new arc is made but entered nowhere. Any
// fault returns null and leaves an existing arc as it was. An unchanged type returns the arc
// untouched.
GraphArc* GutilTypeArc(GraphArc* arc, GraphNode* source, GraphNode* destination, int type, ArcTypeFault* fault) {
  if (arc != nullptr) {
    source = arc->GetSource();
    destination = arc->GetDestination();
  }
  ArcTypeFault why = ArcTypeFaultOf(source, destination, type);
  if (why == ArcTypeFault::kNone && arc == nullptr) {
    arc = new GraphArc(source, destination, type);
  } else if (why == ArcTypeFault::kNone && type != arc->GetType()) {
    ArcViewList* views = arc->GetViews();
    if (views != nullptr) views->Draw();
    // The arc leaves its nodes' sets before its type changes, since its place in them follows
    // compare_arcs. It is entered again in every case, with the old type if the new one clashed.
    TakeOutArc(arc);
    int old = arc->GetType();
    arc->SetType(type);
    // Entering an arc equal to one there would push that one out of both sets.
    if (source->OutArcs().Find(arc, compare_arcs) != nullptr) {
      arc->SetType(old);
      why = ArcTypeFault::kTaken;
    }
    EnterArc(arc);
    // A parent gained or lost.
    int level = GetEditorState()->GetLevelType();
    if (why == ArcTypeFault::kNone && (old == level || type == level)) destination->UpdateLevel();
    if (views != nullptr) views->Draw();
  }
  if (fault != nullptr) *fault = why;
  return why == ArcTypeFault::kNone ? arc : nullptr;
}

GraphArc* GutilMakeArc(GraphNode* source, GraphNode* destination, int type) {
  ArcTypeFault fault = ArcTypeFault::kNone;
  GraphArc* arc = GutilTypeArc(nullptr, source, destination, type, &fault);
  if (arc == nullptr) LogError("%s", ArcTypeFaultText(fault, source, destination, type).c_str());
  return arc;
}

std::string ArcTypeFaultText(ArcTypeFault fault, const GraphNode* source, const GraphNode* destination, int type) {
  switch (fault) {
    case ArcTypeFault::kNone: return "";
    case ArcTypeFault::kNoEnd: return "An arc needs a source and a destination";
    case ArcTypeFault::kPastField:
      return "Arc type " + std::to_string(type) + " is past the " + std::to_string(GraphArc::kMaxType + 1) +
             " arc types an arc can hold";
    case ArcTypeFault::kParentOfTop: return std::string("Node ") + NameOf(destination) + " cannot have a parent";
    case ArcTypeFault::kOwnParent: return std::string("Node ") + NameOf(destination) + " cannot be its own parent";
    case ArcTypeFault::kTaken:
      return std::string("An arc of that type already leads from ") + NameOf(source) + " to " + NameOf(destination);
  }
  return "";
}

// A negative role keeps the current one, and unchanged roles succeed at once. A refusal returns
// false with the reason set. A success sets the reason only when arcs were deleted.
bool GutilSetArcRoles(int level, int composite, bool convert, std::string* reason) {
  EditorState* state = GetEditorState();
  int oldLevel = state->GetLevelType(), oldComposite = state->GetCompositeType();
  if (level < 0) level = oldLevel;
  if (composite < 0) composite = oldComposite;
  if (level == oldLevel && composite == oldComposite) return true;
  char text[200];
  if (level == composite) {
    if (reason != nullptr) *reason = "The level type and the composite type must differ";
    return false;
  }
  // Asked of every arc of the new level type as the new roles would see it.
  state->SetLevelType(level);
  std::vector<GraphNode*> sources;
  AvlIter it = nullptr;
  // Every editor node plus the clipboard node. Only leaving arcs are read, so each arc is judged
  // once.
  for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) sources.push_back(n);
  if (GraphNode* clip = PeekClipNode()) sources.push_back(clip);
  std::vector<GraphArc*> unsound;
  for (GraphNode* n : sources) {
    int leaving = 1;
    for (GraphArc* a = n->FirstArc(it, level, leaving); a != nullptr; a = n->NextArc(it, level, leaving)) {
      if (LevelArcRefused(a->GetSource(), a->GetDestination(), a->GetType())) unsound.push_back(a);
    }
  }
  if (!unsound.empty() && !convert) {
    state->SetLevelType(oldLevel);
    std::snprintf(text, sizeof text,
                  "%zu arc%s of that type would become level arcs into Root, the clipboard node or a node "
                  "itself: refused",
                  unsound.size(), unsound.size() == 1 ? "" : "s");
    if (reason != nullptr) *reason = text;
    return false;
  }
  // With convert set, the offending arcs are deleted before the composite type changes, and every
  // node's level is recounted under the new level type.
  for (GraphArc* a : unsound) WindowDeleteArc(a);
  state->SetCompositeType(composite);
  if (level != oldLevel) {
    for (GraphNode* n : sources) n->UpdateLevel();
  }
  if (!unsound.empty() && reason != nullptr) {
    std::snprintf(text, sizeof text, "%zu arc%s that would have been level arcs into Root, the clipboard node or a "
                  "node itself deleted", unsound.size(), unsound.size() == 1 ? "" : "s");
    *reason = text;
  }
  return true;
}

GraphArc* GutilCreate_arc(GraphNode* source, GraphNode* destination, int type) {
  if (source == nullptr || destination == nullptr) {
    LogError("NULL src or dst in GutilCreate_arc");
    return nullptr;
  }
  GraphArc* arc = GutilMakeArc(source, destination, type);
  if (arc == nullptr) return nullptr;
  EnterArc(arc);
  // The new parent must already be among the entering arcs when the level is counted.
  if (type == GetEditorState()->GetLevelType()) destination->UpdateLevel();
  GutilCreateArc(arc);
  return arc;
}

// A type past the field leaves type 0. If the level arc from the parent is refused, the node has
// no parent and stays at level 0.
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

// A non-zero AddArc means registered. On failure only errors are logged, and the arc stays in its
// nodes' sets.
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

// The node is out of the editor's set while its id, which Hash and isEqual follow, changes.
int WindowSetNodeId(GraphNode* node, int id) {
  EditorState* state = GetEditorState();
  state->RemoveNode(node);
  node->SetId(id);
  return state->AddNode(node);
}

// Removes the registry entry only when the id maps to this very arc, and returns whether it did.
// The views are detached and freed, then the arc.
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

// True when the retype succeeded or the arc already had that type.
bool WindowSetArcType(GraphArc* arc, int type) {
  return arc != nullptr && GutilTypeArc(arc, nullptr, nullptr, type) != nullptr;
}
