#pragma once

// A Tk interpreter on an X server of its own, with the script library loaded in test
// mode, for the tests (and measurements) of the drawing surface.

#include <tk.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "TkTestInterp.h"
#include "YarleditSession.h"

class TkSession {
 public:
  // Starts the server and the interpreter; Ok() tells whether both are up.
  TkSession() : server_(std::make_unique<XvfbServer>()) {
    if (server_->Display().empty()) return;
    setenv("DISPLAY", server_->Display().c_str(), 1);
    interp_ = NewTkTestInterp(error_);
    if (interp_ == nullptr) return;
    std::string rc = std::string(YARL_SOURCE_DIR) + "/ycl/lib/rc.ycl";
    // Until the editor registers __event, the bindings find this one.
    std::string setup = "wm withdraw .; source {" + rc + "}; proc __event {args} {lappend ::events $args}";
    if (Tcl_Eval(interp_, setup.c_str()) != TCL_OK) {
      error_ = Tcl_GetStringResult(interp_);
      return;
    }
    ok_ = true;
  }
  ~TkSession() { DeleteTkTestInterp(interp_); }
  TkSession(const TkSession&) = delete;
  TkSession& operator=(const TkSession&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  Tcl_Interp* Interp() const { return interp_; }
  // Evaluates a script; answers its result, or "error: " and the message.
  std::string Eval(const std::string& script) {
    int code = Tcl_Eval(interp_, script.c_str());
    std::string result = Tcl_GetStringResult(interp_);
    return code == TCL_OK ? result : "error: " + result;
  }

 private:
  std::unique_ptr<XvfbServer> server_;
  Tcl_Interp* interp_ = nullptr;
  bool ok_ = false;
  std::string error_;
};
