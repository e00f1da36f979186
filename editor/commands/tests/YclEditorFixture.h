#pragma once

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>
#include <vector>

#include "Diagnostics.h"
#include "EditorFixture.h"
#include "GutilViews.h"
#include "YclCommands.h"
#include "YsfLoad.h"

// A script and the result it must give.
struct ScriptCase {
  const char* script;
  const char* result;
};

// The editor of EditorFixture with the commands in a plain interpreter whose error dialog
// answers 0. Root holds a, b and c in the base window; a calls b (arc ab) and refers to c
// (arc ac). The ids are in the script variables a, b, c, ab, ac, base and root.
class YclEditor : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    interp = Tcl_CreateInterp();
    SetYclInterpreter(interp);
    SetProgramName("yarledit");
    ycl_register_commands(interp);
    // Postings of earlier tests outside any command must not count in this one.
    YarlErrorStatus();
    Tcl_Eval(interp,
             "set ::posted {}\n"
             "proc w_yarlerr {path text kind} { lappend ::posted $text; return 0 }");
    testing::internal::CaptureStderr();
    WindowSetActive(base);
    a = GutilNewNode(base, "a", kFunction, 10, 10)->GetNode();
    b = GutilNewNode(base, "b", kFunction, 100, 10)->GetNode();
    c = GutilNewNode(base, "c", kVariable, 200, 10)->GetNode();
    ab = new_grapharc(kCall, a, b, 0);
    ac = new_grapharc(kRef, a, c, 0);
    base->Rebuild();
    testing::internal::GetCapturedStderr();
    Var("a", a->GetId());
    Var("b", b->GetId());
    Var("c", c->GetId());
    Var("ab", ab->GetId());
    Var("ac", ac->GetId());
    Var("base", base->GetId());
    Var("root", root->GetId());
  }

  void TearDown() override {
    SetYclInterpreter(nullptr);
    Tcl_DeleteInterp(interp);
    EditorFixture::TearDown();
  }

  void Var(const char* name, int value) {
    Tcl_SetVar(interp, name, std::to_string(value).c_str(), TCL_GLOBAL_ONLY);
  }

  // The command's result; its error stream in err.
  std::string Run(const std::string& script) {
    testing::internal::CaptureStderr();
    status = Tcl_Eval(interp, script.c_str());
    err = testing::internal::GetCapturedStderr();
    return Tcl_GetStringResult(interp);
  }

  // Runs the scripts in order; each result must equal its text with the id variables
  // substituted.
  void Expect(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
      std::string want = Run(std::string("subst -nocommands -nobackslashes {") + c.result + "}");
      std::string got = Run(c.script);
      EXPECT_EQ(got, want) << c.script << "\n" << err;
    }
  }

  // A projection of a and b, the newest window, active; its id in the variable w.
  YarlWindow* OpenProjection() {
    testing::internal::CaptureStderr();
    AvlSet set;
    for (GraphNode* n : {a, b}) {
      int id = n->GetId();
      set.Store(&id, n, compare_id);
    }
    YarlDomain* d = YinitGetDomain();
    YarlWindow* w = new YarlWindow(&set, YarlWindow::PROJECTION, -1, d->NumNodeTypes(),
                                   d->NumArcTypes(), 10, 20);
    state->AddWindow(w);
    WindowSetActive(w);
    testing::internal::GetCapturedStderr();
    Var("w", w->GetId());
    return w;
  }

  Tcl_Interp* interp = nullptr;
  GraphNode *a = nullptr, *b = nullptr, *c = nullptr;
  GraphArc *ab = nullptr, *ac = nullptr;
  int status = TCL_OK;
  std::string err;
};

