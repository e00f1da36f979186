#include "TestCommands.h"

#include <cstring>
#include <string>
#include <vector>

#include "ClipBoard.h"
#include "CommandScope.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "ItemList.h"
#include "ModelCheck.h"
#include "YarlDomain.h"
#include "YarlWindow.h"

namespace {

std::string TypeText(const char* name, int type) { return name != nullptr ? name : "#" + std::to_string(type); }

// What a save from Root holds of the model, one list per node and arc, types by name:
// {N id type label attributes} and {A id type source destination attributes strength
// contributors}, attributes as a name-value list in name order, contributors only for
// composite arcs. What the clipboard alone holds is left out, as the save leaves it;
// with all, nothing is, and the clip node comes first.
Tcl_Obj* ModelLines(Tcl_Interp* interp, bool all) {
  EditorState* state = GetEditorState();
  YarlDomain* domain = YinitGetDomain();
  ClipboardOnly clipboard;
  auto clipOnly = [&](const GraphNode* n) { return !all && clipboard.Holds(n); };
  Tcl_Obj* lines = Tcl_NewListObj(0, nullptr);
  auto add = [&](std::vector<std::string> words) {
    Tcl_Obj* line = Tcl_NewListObj(0, nullptr);
    for (const std::string& w : words) Tcl_ListObjAppendElement(interp, line, Tcl_NewStringObj(w.data(), static_cast<int>(w.size())));
    Tcl_ListObjAppendElement(interp, lines, line);
  };
  auto listOf = [](const std::vector<std::string>& words) {
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const std::string& w : words) Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(w.data(), static_cast<int>(w.size())));
    Tcl_IncrRefCount(list);
    std::string text = Tcl_GetString(list);
    Tcl_DecrRefCount(list);
    return text;
  };
  int composite = state->GetCompositeType();
  AvlIter it = nullptr;
  GraphNode* clip = all ? PeekClipNode() : nullptr;
  for (GraphNode* n = clip != nullptr ? clip : state->FirstNode(it); n != nullptr;
       n = n == clip ? state->FirstNode(it) : EditorState::NextNode(it)) {
    if (clipOnly(n)) continue;
    std::vector<std::string> attrs;
    AvlIter a = nullptr;
    for (const char* name = n->FirstAttr(a); name != nullptr; name = GraphNode::NextAttr(a)) {
      attrs.push_back(name);
      attrs.push_back(n->GetAttr(name));
    }
    add({"N", std::to_string(n->GetId()), TypeText(domain != nullptr ? domain->NodeTypeName(n->GetType()) : nullptr, n->GetType()),
         n->GetLabel() != nullptr ? n->GetLabel() : "", listOf(attrs)});
    AvlIter o = nullptr;
    for (void* e = n->OutArcs().First(o); e != nullptr; e = AvlSet::Next(o)) {
      GraphArc* arc = static_cast<GraphArc*>(e);
      if (clipOnly(arc->GetDestination())) continue;
      std::vector<std::string> arcAttrs;
      AvlIter b = nullptr;
      for (const char* name = arc->FirstAttr(b); name != nullptr; name = GraphArc::NextAttr(b)) {
        if (GraphArc::NamesContribList(name)) continue;
        arcAttrs.push_back(name);
        arcAttrs.push_back(arc->GetAttr(name));
      }
      std::vector<std::string> contribs;
      int strength = arc->GetNumContribs();
      if (arc->GetType() == composite)
        for (int i = 0; i < strength; ++i) contribs.push_back(std::to_string(arc->GetContrib(i)));
      add({"A", std::to_string(arc->GetId()),
           TypeText(domain != nullptr ? domain->ArcTypeName(arc->GetType()) : nullptr, arc->GetType()),
           std::to_string(n->GetId()), std::to_string(arc->GetDestination()->GetId()), listOf(arcAttrs),
           std::to_string(strength), listOf(contribs)});
    }
  }
  return lines;
}

int TestCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if ((argc == 2 || (argc == 3 && std::strcmp(argv[2], "detached") == 0)) &&
      std::strcmp(argv[1], "check") == 0) {
    // "detached" is still taken: a node without a level parent is never a fault now.
    // Level arcs made by id may close a cycle, so cycles are no fault either.
    ModelCheckOptions options;
    std::string fault = ModelConsistencyFault(options);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(fault.c_str(), -1));
    return TCL_OK;
  }
  if (argc == 2 && std::strcmp(argv[1], "ids") == 0) {
    EditorState* state = GetEditorState();
    Tcl_Obj* nodes = Tcl_NewListObj(0, nullptr);
    Tcl_Obj* arcs = Tcl_NewListObj(0, nullptr);
    Tcl_Obj* windows = Tcl_NewListObj(0, nullptr);
    AvlIter it = nullptr;
    for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) {
      Tcl_ListObjAppendElement(interp, nodes, Tcl_NewIntObj(n->GetId()));
      AvlIter a = nullptr;
      for (void* e = n->OutArcs().First(a); e != nullptr; e = AvlSet::Next(a))
        Tcl_ListObjAppendElement(interp, arcs, Tcl_NewIntObj(static_cast<GraphArc*>(e)->GetId()));
    }
    ItemList copy(*state->Windows());
    for (void* w = copy.First(); w != nullptr; w = copy.Next())
      Tcl_ListObjAppendElement(interp, windows, Tcl_NewIntObj(static_cast<YarlWindow*>(w)->GetId()));
    Tcl_Obj* all[] = {nodes, arcs, windows};
    Tcl_SetObjResult(interp, Tcl_NewListObj(3, all));
    return TCL_OK;
  }
  if ((argc == 2 || (argc == 3 && std::strcmp(argv[2], "all") == 0)) && std::strcmp(argv[1], "model") == 0) {
    Tcl_SetObjResult(interp, ModelLines(interp, argc == 3));
    return TCL_OK;
  }
  Tcl_SetResult(interp, const_cast<char*>("usage: yarltest check ?detached?|ids|model ?all?"), TCL_STATIC);
  return TCL_ERROR;
}

}  // namespace

void RegisterTestCommands(Tcl_Interp* interp) {
  // Its checks and lists read the model and the windows as they stand.
  RegisterCommand(interp, "yarltest", TestCmd, {CommandAccess::kReading, nullptr, nullptr});
}
