#pragma once

// gtest before the X headers, whose macros clash with its names.
#include "EditorFixture.h"
#include "TkTestInterp.h"
#include "YarleditSession.h"

#include <tk.h>

#include <cstdlib>
#include <string>

#include "YarlColorMap.h"
#include "YclCommands.h"

// The editor of EditorFixture with a real window on the test process's own X server,
// built by the script library in test mode (dialogs answer from a queue), and the
// commands registered. The window is a GENERAL window on Root, active; its Tk path is in
// path.
class TkEditor : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    ASSERT_FALSE(XvfbServer::Shared().Display().empty());
    setenv("DISPLAY", XvfbServer::Shared().Display().c_str(), 1);
    std::string error;
    interp_ = NewTkTestInterp(error);
    ASSERT_NE(interp_, nullptr) << error;
    ycl_register_commands(interp_);
    std::string setup = "wm withdraw .; source {" YARL_SOURCE_DIR "/ycl/lib/rc.ycl}";
    ASSERT_EQ(Tcl_Eval(interp_, setup.c_str()), TCL_OK) << Tcl_GetStringResult(interp_);
    BaseWindow::SetFactory(nullptr);
    testing::internal::CaptureStderr();
    if (GetColorMap() == nullptr) SetColorMap(new YarlColorMap());
    GetColorMap()->Update();
    window = new YarlWindow(root, YarlWindow::GENERAL, YinitGetDomain()->NumNodeTypes(),
                            YinitGetDomain()->NumArcTypes(), 20, 20);
    state->AddWindow(window);
    WindowSetActive(window);
    testing::internal::GetCapturedStderr();
    path = ".window" + std::to_string(window->GetId());
  }
  void TearDown() override {
    EditorFixture::TearDown();
    DeleteTkTestInterp(interp_);
  }
  // The script's result, or "error: " and the result when it fails.
  std::string Eval(const std::string& script) {
    int code = Tcl_Eval(interp_, script.c_str());
    std::string result = Tcl_GetStringResult(interp_);
    return code == TCL_OK ? result : "error: " + result;
  }
  std::string Message() { return Eval(path + ".frame.text cget -text"); }

  Tcl_Interp* interp_ = nullptr;
  YarlWindow* window = nullptr;
  std::string path;
};
