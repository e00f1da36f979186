#include "TestCommands.h"

#include <cstring>
#include <string>

#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "ItemList.h"
#include "ModelCheck.h"
#include "YarlWindow.h"

namespace {

int TestCmd(ClientData, Tcl_Interp* interp, int argc, const char** argv) {
  if ((argc == 2 || (argc == 3 && std::strcmp(argv[2], "detached") == 0)) &&
      std::strcmp(argv[1], "check") == 0) {
    ModelCheckOptions options;
    options.levelCycles = true;
    options.detachedTops = argc == 3;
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
  Tcl_SetResult(interp, const_cast<char*>("usage: yarltest check ?detached?|ids"), TCL_STATIC);
  return TCL_ERROR;
}

}  // namespace

void RegisterTestCommands(Tcl_Interp* interp) {
  Tcl_CreateCommand(interp, "yarltest", TestCmd, nullptr, nullptr);
}
