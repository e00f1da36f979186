#include "TkEditorFixture.h"

#include <regex>

#include "GutilViews.h"

namespace {

// What a command answers on real windows, whose message lines, titles and geometry the
// editor sets by evaluating scripts while the command runs: the texts posted first, then
// the command's own answer, and the status the dialog answers ask for.
class CommandAnswersOnTk : public TkEditor {
 protected:
  void SetUp() override {
    TkEditor::SetUp();
    testing::internal::CaptureStderr();
    a = GutilNewNode(window, "a", kFunction, 40, 40)->GetNode();
    b = GutilNewNode(window, "b", kFunction, 200, 40)->GetNode();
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

  GraphNode *a = nullptr, *b = nullptr;
  YarlWindow* projection = nullptr;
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
      // Tk refuses the size; its message is no part of the answer.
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
      // Tk refuses the size; its message is no part of the answer.
      {"__window 2 0 -5 -5", "", "%w", TCL_OK, nullptr},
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

}  // namespace
