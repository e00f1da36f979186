#pragma once

#include <tk.h>

#include <cstdlib>
#include <string>

#include "Diagnostics.h"

// An interpreter with Tk on the X server named by DISPLAY, in the script library's test
// mode (dialogs answer from a queue) and with the editor's icon, which the frames carry;
// null, with the message in error, when Tcl or Tk does not start. The script library is
// loaded by the caller, which may first register commands its bindings need.
inline Tcl_Interp* NewTkTestInterp(std::string& error) {
  setenv("YCL_TEST", "1", 1);
  Tcl_Interp* interp = Tcl_CreateInterp();
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    error = Tcl_GetStringResult(interp);
    Tcl_DeleteInterp(interp);
    return nullptr;
  }
  SetYclInterpreter(interp);
  static const unsigned char icon[32 * 4] = {0xff};
  Tk_DefineBitmap(interp, Tk_GetUid("YarlIcon"), reinterpret_cast<const char*>(icon), 32, 32);
  return interp;
}

inline void DeleteTkTestInterp(Tcl_Interp* interp) {
  if (interp == nullptr) return;
  SetYclInterpreter(nullptr);
  Tcl_DeleteInterp(interp);
}
