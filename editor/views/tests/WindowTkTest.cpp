// gtest before the X headers, whose macros clash with its names.
#include "WindowFixture.h"
#include "TkTestInterp.h"
#include "YarleditSession.h"

#include <tk.h>

#include <cstdlib>
#include <string>

namespace {

// Real Tk windows on the test process's own X server, built by the script library.
class WindowsOnTk : public WindowFixture {
 protected:
  // DISPLAY must point at the shared Xvfb server before NewTkTestInterp runs, since Tk reads it
  // when it connects.
  void SetUp() override {
    WindowFixture::SetUp();
    BaseWindow::SetFactory(nullptr);
    ASSERT_FALSE(XvfbServer::Shared().Display().empty());
    setenv("DISPLAY", XvfbServer::Shared().Display().c_str(), 1);
    std::string error;
    interp_ = NewTkTestInterp(error);
    ASSERT_NE(interp_, nullptr) << error;
    // Withdraws the main toplevel, loads the rc.ycl script library and defines __event as a
    // procedure that takes any arguments and does nothing.
    std::string setup = "wm withdraw .; source {" YARL_SOURCE_DIR "/ycl/lib/rc.ycl}; proc __event {args} {}";
    ASSERT_EQ(Tcl_Eval(interp_, setup.c_str()), TCL_OK) << Tcl_GetStringResult(interp_);
  }
  // The windows the fixture owns are released while the interpreter still exists; destroying a
  // window removes its toplevel, as the test's last check shows.
  void TearDown() override {
    WindowFixture::TearDown();
    DeleteTkTestInterp(interp_);
  }
  // Prefixing failures with "error: " makes a failed Tcl command show its message in the EXPECT_EQ
  // output rather than a bare mismatch.
  std::string Eval(const std::string& script) {
    int code = Tcl_Eval(interp_, script.c_str());
    std::string result = Tcl_GetStringResult(interp_);
    return code == TCL_OK ? result : "error: " + result;
  }

  Tcl_Interp* interp_ = nullptr;
};

TEST_F(WindowsOnTk, EachKindOpensItsOwnToplevel) {
  GraphNode* root = Node("Root");
  GraphNode* a = Node("a");
  GraphNode* b = Node("b", 1);
  Arc(root, a, kLevel);
  Arc(root, b, kLevel);
  Arc(a, b, kCall);
  auto roots = Set({root});
  // One window of each kind; the OVERVIEW and PROJECTION constructors take an extra -1, and
  // PROJECTION takes a set of roots.
  YarlWindow* windows[] = {
      Keep(new YarlWindow(root, YarlWindow::OVERVIEW, -1, 3, 4, 10, 10)),
      Keep(new YarlWindow(root, YarlWindow::SCRATCH, 3, 4, 20, 20)),
      Keep(new YarlWindow(roots.get(), YarlWindow::PROJECTION, -1, 3, 4, 30, 30)),
      Keep(new YarlWindow(root, YarlWindow::GENERAL, 3, 4, 40, 40)),
  };
  const char* titles[] = {"Overview", "Scratch", "Projection", "General"};
  for (int k = 0; k < 4; ++k) {
    YarlWindow* w = windows[k];
    // Each window's Tk path is ".window" followed by its id, and its surface carries the same id.
    std::string path = ".window" + std::to_string(w->GetId());
    EXPECT_EQ(w->GetSurface()->GetId(), w->GetId());
    EXPECT_EQ(Eval("winfo exists " + path), "1");
    EXPECT_EQ(Eval("wm title " + path), std::string(titles[k]) + " - " + std::to_string(w->GetId()) + " Root");
    w->YarlDisplay();
  }
  // The GENERAL window over Root shows Root's two level children, a and b.
  EXPECT_EQ(windows[3]->YarlNodeCount(), 2);
  std::string path = ".window" + std::to_string(windows[0]->GetId());
  // Destroying the kept windows removes their toplevels.
  owned_.clear();
  EXPECT_EQ(Eval("winfo exists " + path), "0");
}

}  // namespace
