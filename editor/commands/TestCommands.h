#pragma once

#include <tcl.h>

// "yarltest": the hook of the random editor sessions, registered only in test mode
// (YCL_TEST set). "yarltest check" answers the model's first fault, empty when sound;
// "yarltest ids" answers three lists: the ids of the registered nodes, of the registered
// arcs and of the windows; "yarltest model" answers what a save from Root holds of the
// model, node by node and arc by arc (see ModelLines).
void RegisterTestCommands(Tcl_Interp* interp);
