#pragma once

#include <tcl.h>

// "yarltest": the hook of the random editor sessions, registered only in test mode
// (YCL_TEST set). "yarltest check" answers the model's first fault, empty when sound;
// "yarltest ids" answers three lists: the ids of the registered nodes, of the registered
// arcs and of the windows.
void RegisterTestCommands(Tcl_Interp* interp);
