#include "TkEditorFixture.h"

#include <regex>
#include <tuple>

#include "CanvasEvents.h"
#include "GutilViews.h"
#include "SelectCommands.h"
#include "YsfLoad.h"

namespace {

// What a command answers on real windows, whose message lines, titles and geometry the
// editor sets by evaluating scripts while the command runs: the texts posted first, then
// the command's own answer, and the status the dialog answers ask for.
class CommandAnswersOnTk : public TkEditor {
 protected:
  void SetUp() override {
    TkEditor::SetUp();
    ConfigSet("TMPDIR", dir_.path().c_str());  // reports of the statistics commands
    scaleMode = state->GetScaleMode();
    high = state->GetHighThreshold();
    low = state->GetLowThreshold();
    inherit = state->GetInheritView();
    detail = state->GetReportDetail();
    testing::internal::CaptureStderr();
    a = GutilNewNode(window, "a", kFunction, 40, 40)->GetNode();
    b = GutilNewNode(window, "b", kFunction, 200, 40)->GetNode();
    c = GutilNewNode(window, "c", kFunction, 120, 200)->GetNode();
    // a and b share the supplier c.
    new_grapharc(kCall, a, c, 0);
    new_grapharc(kCall, b, c, 0);
    window->Rebuild();
    aId = a->GetId();
    bId = b->GetId();
    cId = c->GetId();
    AvlSet set;
    for (GraphNode* n : {a, b}) {
      int id = n->GetId();
      set.Store(&id, n, compare_id);
    }
    YarlDomain* d = YinitGetDomain();
    projection = new YarlWindow(&set, YarlWindow::PROJECTION, -1, d->NumNodeTypes(),
                                d->NumArcTypes(), 10, 20);
    state->AddWindow(projection);
    WindowSetActive(window);
    window->YarlDisplay();
    testing::internal::GetCapturedStderr();
    Eval("update");
  }

  // Back to the settings, windows and view of the set-up, with a selected; a window that
  // a row closed, or a node or arc that it took away, is made again.
  void Restore() {
    EventGesture(1, 3, 0, 0, 0);
    EventGesture(2, 3, 0, 0, 0);
    for (bool again = true; again;) {
      again = false;
      for (YarlWindow* w = state->FirstWindow(); w != nullptr; w = state->NextWindow()) {
        if (w != base && w != window && w != projection) {
          state->CloseWindow(w);
          again = true;
          break;
        }
      }
    }
    if (!state->HasWindow(projection)) projection = nullptr;
    if (!state->HasWindow(window)) {
      window = new YarlWindow(root, YarlWindow::GENERAL, YinitGetDomain()->NumNodeTypes(),
                              YinitGetDomain()->NumArcTypes(), 20, 20);
      state->AddWindow(window);
    }
    WindowSetActive(window);
    while (window->GetSurface()->DrawingSuppressed()) window->GetSurface()->Drawing(1);
    state->SetOverviewDepth(-1);
    state->SetProjectionDepth(-1);
    state->SetHierarchyDepth(10);
    state->SetZoomPercent(150);
    state->SetScaleMode(scaleMode);
    state->SetSpacing(100);
    state->SetHighThreshold(high);
    state->SetLowThreshold(low);
    state->SetArcType(kCall);
    state->SetMoveConstraint(0);
    state->SetAllViews(0);
    state->SetInheritView(inherit);
    state->SetReportDetail(detail);
    state->ClearSelection();
    // a and b calling c, in the window.
    bool changed = false;
    for (auto [node, id, name] : {std::tie(a, aId, "a"), std::tie(b, bId, "b"), std::tie(c, cId, "c")}) {
      GraphNode* n = state->NodeById(id);
      if (n == nullptr || window->GetYarlNode(n) == nullptr) {
        node = GutilNewNode(window, name, kFunction, 40, 40)->GetNode();
        id = node->GetId();
        changed = true;
      }
    }
    for (GraphNode* from : {a, b}) {
      GraphArc* arc = from->FindArc(c, 1);
      if (arc == nullptr || arc->GetType() != kCall) {
        new_grapharc(kCall, from, c, 0);
        changed = true;
      }
    }
    if (changed) window->Rebuild();
    state->SelectNode(a);
    SetLayoutCursor(YarlPoint{0, 0, 0});
    window->SetScaleX(1.0f);
    window->SetScaleY(1.0f);
    window->SetOrigin(0, 0);
  }

  GraphNode *a = nullptr, *b = nullptr, *c = nullptr;
  YarlWindow* projection = nullptr;
  int aId = 0, bId = 0, cId = 0;  // a row may cut, collapse or delete them
  int scaleMode = 0, inherit = 0, detail = 0;
  float high = 0, low = 0;
};

struct AnswerCase {
  const char* script;      // %w: the active window's id, %p: the projection's id
  const char* answers;     // queued dialog answers
  const char* result;      // a regular expression for the whole result
  int status;
  const char* message;     // the active window's message line afterwards, or null
};

TEST_F(CommandAnswersOnTk, PostedTextsStayAheadOfTheAnswer) {
  const AnswerCase cases[] = {
      {"__select 21 1", "", "\nError: Unrecognized select operation 21" "2", TCL_OK,
       "2 nodes selected"},
      {"__select 20 1 nosuch", "", "\nError: Invalid node type nosuch" "2", TCL_OK,
       "2 nodes selected"},
      {"__yarlparam 13 3; __select 10", "",
       "\nError: Can't perform client/supplier on composite Arcs" "0", TCL_OK,
       "0 nodes selected"},
      {"__select 21 1", "2", "\nError: Unrecognized select operation 21" "2", TCL_ERROR,
       "2 nodes selected"},
      // A window of another kind: the alert, answered 0, and the work goes on and shows.
      {"__window 0 %p; __edit 1", "0", "\nAlert: This operation should not be done in this window",
       TCL_OK, nullptr},
      {"__window 0 %p; __edit 5 {} n %p 10 10", "0",
       "\nAlert: This operation should not be done in this window[0-9]+", TCL_OK, nullptr},
      // Evaluations whose result is the answer keep it.
      {"execfg echo hi", "", "hi", TCL_OK, nullptr},
      {"execfg -catch false", "", "child process exited abnormally", TCL_OK, nullptr},
      {"proc visit {id kind} { __select 21; return junk }; __file 11 visit", "", "", TCL_OK,
       nullptr},
      // A size Tk would refuse: the alert ahead of the answer, and no text of Tk's.
      {"__window 2 0 -5 -5", "", "\nAlert: Window size -5x-5 brought into range: 1x1%w", TCL_OK,
       nullptr},
  };
  for (const AnswerCase& c : cases) {
    WindowSetActive(window);
    state->SetArcType(kCall);
    state->SelectNode(a);
    state->SelectNode(b);
    std::string script = std::regex_replace(c.script, std::regex("%w"), std::to_string(window->GetId()));
    script = std::regex_replace(script, std::regex("%p"), std::to_string(projection->GetId()));
    std::string want = std::regex_replace(c.result, std::regex("%w"), std::to_string(window->GetId()));
    Eval(std::string("set ::ycl::answers {") + c.answers + "}");
    testing::internal::CaptureStderr();
    int status = Tcl_Eval(interp_, script.c_str());
    std::string got = Tcl_GetStringResult(interp_);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::regex_match(got, std::regex(want))) << script << "\ngot: " << got << "\n" << err;
    EXPECT_EQ(status, c.status) << script;
    if (c.message != nullptr) {
      EXPECT_EQ(Message(), c.message) << script;
    }
  }
  state->SetArcType(kCall);
}

// Every number a command reads from a script, at the edges of what a word can say: each
// command answers, the process survives (under the sanitizers too) and the editor goes on.
// The sizes of __window 2 are not here: what the window system accepts is not the
// commands' own arithmetic. sleep is not here: a large count blocks by design.
TEST_F(CommandAnswersOnTk, HostileNumbersLeaveTheEditorUsable) {
  const char* const words[] = {"2147483647", "-2147483648", "4294967296", "1e300", "-1e300",
                               "nan",        "NaN",         ""};
  // %n: the hostile word; %w: the window's id; %a: node a's id. Each row starts with a
  // selected, where a and b share the supplier c.
  const char* const scripts[] = {
      "__select %n", "__select 0 %n", "__select 18 1 %n", "__select 19 0 %n",
      "__select 11 1 %n", "__move %n", "__move 5 %n", "__cursor %n %n; __move 5",
      "__cursor %n; __move 3", "__cursor %n -%n; __move 4", "__yarlparam 9 %n; __move 5",
      "__yarlparam 9 %n; __move 3", "__event press_select %w %n %n",
      "__event press_select %w 1 1; __event drag_select %w %n %n; __event release_select %w %n %n",
      "__event press_adjust %w %n %n; __event release_adjust %w %n %n",
      "__event expose %w %n %n %n %n", "__event xscroll %w %n", "__event yscroll %w %n",
      "__scale %n", "for {set i 0} {$i < 45} {incr i} {__scale 0}; __scale 3", "__yarlparam 3 %n; __scale 0; __scale 0", "__yarlparam 3 %n; __scale 0; __yarlparam 3 %n; __scale 0",
      "__yarlparam 4 4; __yarlparam 3 %n; __move 5", "__node %n", "__node 7 %n call out %n %n",
      "__node 8 %a call out 1 %n", "__node 9 %w %n %n", "__node 9 %n 1 1", "__node 1 n %n",
      "__edit %n", "__edit 5 %n n %w %n %n", "__edit 5 {} n %w %n %n", "__edit 10 %n %n call", "__edit 11 %w %n",
      "__edit 12 %w %n", "__edit 13 %w %n %n", "__edit 4 %n n", "__edit 6 %n", "__edit 8 %n",
      "__file 12 %n", "__filter %n", "__filter 6 %n %w", "__filter 12 call %n",
      "__filter 13 %n %n", "__filter 8 %n", "__statistics %n", "__operation %n",
      "__operation 4 a %n", "__operation 1 call %n", "__operation 2 %n %n",
      "__operation 13 %a call call %n %n %n %n t", "__operation 14 %n", "__server %n",
      "__server 14 %n %n", "__view %n", "__yarlparam %n", "__yarlparam %n %n",
      "__yarlparam 0 %n; __node 2", "__yarlparam 1 %n; __operation 0",
      "__yarlparam 2 %n; __operation 1", "__yarlparam 2 %n; __operation 2",
      "__yarlparam 10 %n; __yarlparam 11 %n; __select 7; __select 8; __select 9; __select 10",
      "__yarlparam 10 %n; __yarlparam 11 -%n; __select 11 1; __select 12 1",
      "__yarlparam 10 %n; __yarlparam 11 -1; __select 10; __select 11 1; __select 12 1",
      "__yarlparam 13 %n; __select 2; __select 5; __operation 12; __edit 6",
      "__yarlparam 12 %n; __yarlparam 14 %n; __yarlparam 15 %n; __yarlparam 48 %n; __statistics",
      "__yarlparam 18 %n", "__yarlparam 18 20 %n", "__yarlparam 18 22 %n",
      "__yarlparam 18 33 %n", "__yarlparam 18 17 %n", "__yarlparam 52 %n",
      "__window %n", "__window 0 %n", "__window 1 %w %n %n", "__window 9 %w %n",
      "__window 11 %w %n", "__window 12 %w %n", "__window 14 %w %n",
      "__window 15 %w %n; __window 15 %w %n", "__window 20 %w %n %n any", "__window %n %w %n %n",
      "__cursor %n %n", "__cursor %n", "__info %n", "__info 0 %n", "__info 1 %n",
      "__info 8 %a {%n %n}; __file 1; __info 1 %a; __info 33 %a",
      "__info 32 %a {%n %n}; __info 33 %a", "__info 35 call {%n %n %n}",
      "__info 37 Function {%n 0 0}", "__info 52 %n", "__info 61 YARLDOMAIN %n",
      "__info 17 %a call %n", "__special %n", "__special 0 %n %n %n %n %n",
      "__special 1 %n %n %n %n", "__special 1 10 20 3 %n",
      "__file %n"};
  for (const char* pattern : scripts) {
    for (const char* word : words) {
      std::string script = std::regex_replace(pattern, std::regex("%n"), word);
      script = std::regex_replace(script, std::regex("%w"), std::to_string(window->GetId()));
      script = std::regex_replace(script, std::regex("%a"), std::to_string(aId));
      Eval("set ::ycl::answers {}");
      testing::internal::CaptureStderr();
      Restore();
      int status = Tcl_Eval(interp_, script.c_str());
      std::string result = Tcl_GetStringResult(interp_);
      Eval("update");
      Restore();
      state->ClearSelection();
      // Usable: the window still redraws, selects and answers.
      EXPECT_EQ(Eval("__file 1; __select 0"), std::to_string(window->YarlNodeCount())) << script;
      std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(status, TCL_OK) << script << "\n" << result << "\n" << err;
    }
  }
}

}  // namespace
