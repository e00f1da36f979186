#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandOps.h"
#include "Cursors.h"
#include "RecordingWindow.h"
#include "RegexMatch.h"
#include "YclEditorFixture.h"
#include "YsfSave.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

class Operations : public YclEditor {
 protected:
  YarlWindow* Newest() { return static_cast<YarlWindow*>(state->Windows()->First()); }
  void Select(std::initializer_list<GraphNode*> nodes) {
    state->ClearSelection();
    for (GraphNode* n : nodes) state->SelectNode(n);
  }
};

TEST_F(Operations, ProjectionOfTheSelectionBesideTheActiveWindow) {
  Expect({{"__operation 0", "\nError: At least one node must be selected0"}});
  Select({a, b, c});
  int x = 0, y = 0;
  base->GetSurface()->GetPosition(x, y);
  Expect({{"__operation 0", "3"}});
  YarlWindow* w = Newest();
  ASSERT_NE(w, base);
  EXPECT_EQ(w->GetKind(), YarlWindow::PROJECTION);
  EXPECT_EQ(w->RootCount(), 3);
  EXPECT_EQ(WindowGetActive(), w);
  int wx = 0, wy = 0;
  w->GetSurface()->GetPosition(wx, wy);
  EXPECT_EQ(wx, x + 20);
  EXPECT_EQ(wy, y + 20);
}

TEST_F(Operations, KindGuardRefusesTheClipboardWindow) {
  Select({a});
  WindowSetActive(GetClipWindow());
  int windows = state->Windows()->Count();
  Expect({{"__operation 0", "\nError: Operation cannot be performed in this type of window1"}});
  EXPECT_EQ(state->Windows()->Count(), windows);
}

TEST_F(Operations, GeneralOfTheSelectionTakesTheCurrentArcType) {
  Select({a});
  Expect({{"__operation 12", "1"}});
  YarlWindow* w = Newest();
  EXPECT_EQ(w->GetKind(), YarlWindow::GENERAL);
  EXPECT_TRUE(w->OutArcTypes().GetBit(kCall));
  EXPECT_FALSE(w->OutArcTypes().GetBit(kRef));
}

TEST_F(Operations, SelectByNameClearsFirstOnlyWhenAsked) {
  Select({c});
  Expect({{"__operation 4 {^[ab]$} 0", "2"}});
  EXPECT_EQ(state->SelectedCount(), 2);
  EXPECT_EQ(Surface(base)->Message(), "2 matching nodes found");
  Select({c});
  Expect({{"__operation 4 {^a$} 1", "1"}});
  EXPECT_EQ(state->SelectedCount(), 2);
  EXPECT_EQ(Surface(base)->Message(), "1 matching node found");
  Expect({{"__operation 6 b 0", "1"}, {"__operation 6 nobody 0", "0"}});
  EXPECT_EQ(state->SelectedCount(), 0);
  Expect({{"__operation 3", "0"}});
  EXPECT_NE(err.find("bad op 3 in OperationOp()"), std::string::npos) << err;
}

// A search past its step budget stops with an error that names the pattern; the
// selection stays as it was, though the call asked to clear it first.
TEST_F(Operations, SelectByATooComplexPatternLeavesTheSelection) {
  std::string label;
  for (int i = 0; i < 200; ++i) label += static_cast<char>('a' + i % 26);
  state->RenameNode(b, label.c_str());
  Select({c});
  long budget = RegexSetStepBudget(1000000);
  Expect({{"__operation 4 {\\(.\\).*.*.*.*\\1x} 0",
           "\nError: Pattern \\(.\\).*.*.*.*\\1x is too complex: the search was stopped0"}});
  RegexSetStepBudget(budget);
  AvlIter it = nullptr;
  EXPECT_EQ(state->FirstSelected(it), c);
  AvlSet::EndIteration(it);
  EXPECT_EQ(state->SelectedCount(), 1);
  Expect({{"__operation 4 {^\\(.\\)\\1*$} 0", "2"}});
}

// With the budget as the editor sets it: a search whose elements are stepped onto about
// twelve million times, but whose repeats scan and give back characters some twenty
// billion times, is stopped; so are 500 labels of 500 characters, each well within the
// budget alone.
TEST_F(Operations, TheDefaultBudgetStopsASearchOfCubicWork) {
  std::string label;
  for (int i = 0; i < 5005; ++i) label += static_cast<char>('a' + i % 23);
  state->RenameNode(b, label.c_str());
  Expect({{"__operation 4 {\\(.\\).*.*x\\1} 0",
           "\nError: Pattern \\(.\\).*.*x\\1 is too complex: the search was stopped0"}});
  state->RenameNode(b, "b");
  testing::internal::CaptureStderr();
  for (int i = 0; i < 500; ++i) GutilNewNode(base, label.substr(static_cast<size_t>(i % 23), 500).c_str(), kFunction, 10, 40);
  testing::internal::GetCapturedStderr();
  Expect({{"__operation 4 {\\(.\\).*.*x\\1} 0",
           "\nError: Pattern \\(.\\).*.*x\\1 is too complex: the search was stopped0"},
          {"__operation 4 {^abc} 0", "22"}});
}

// One budget bounds the whole command, not each label: labels that each fit in it but
// together pass it stop the search all the same, and the next command starts afresh.
TEST_F(Operations, OneStepBudgetBoundsTheWholeCommand) {
  const char* pattern = "\\(.\\).*.*.*.*\\1x";
  std::string label;
  for (int i = 0; i < 30; ++i) label += static_cast<char>('a' + i % 26);
  // The least budget (within a factor of two) that one label fits in.
  long least = 1000;
  long budget = RegexSetStepBudget(least);
  while (RegexMatch(label.c_str(), pattern) < 0) RegexSetStepBudget(least *= 2);
  RegexSetStepBudget(4 * least);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 40; ++i) GutilNewNode(base, (label + std::to_string(i)).c_str(), kFunction, 10, 40 + i);
  testing::internal::GetCapturedStderr();
  Select({c});
  Expect({{"__operation 4 {\\(.\\).*.*.*.*\\1x} 0",
           "\nError: Pattern \\(.\\).*.*.*.*\\1x is too complex: the search was stopped0"},
          {"__operation 4 {^a$} 1", "1"}});
  RegexSetStepBudget(budget);
  EXPECT_EQ(state->SelectedCount(), 2);
  EXPECT_EQ(Surface(base)->Message(), "1 matching node found");
}

// Compiling is work of the command as matching is: a bracket list of a thousand ranges
// (about 98,000 steps to read) compiles into one small element, so the size limit never
// stops it. Past the budget it is too complex; within it, it is compiled once for all the
// labels, not once for each.
TEST_F(Operations, CompilingAPatternDrawsOnTheCommandsBudget) {
  std::string ranges;
  for (int i = 0; i < 1000; ++i) ranges += "!-~";
  std::string command = "__operation 4 {[" + ranges + "]zz} 0";
  CaptureStderr();
  for (int i = 0; i < 40; ++i) GutilNewNode(base, ("label" + std::to_string(i) + "zz").c_str(), kFunction, 10, 40 + i);
  GetCapturedStderr();
  long budget = RegexSetStepBudget(50000);
  // A pattern too long for the message is shown cut, so that the reason stays.
  EXPECT_EQ(Run(command), "\nError: Pattern " + ("[" + ranges).substr(0, 900) + "... is too complex: the search was stopped0");
  RegexSetStepBudget(300000);
  EXPECT_EQ(Run(command), "40");
  RegexSetStepBudget(budget);
}

TEST_F(Operations, YsfFilesThroughTheActiveWindow) {
  std::string path = dir_.File("g.ysf");
  Var("n", 0);
  Tcl_SetVar(interp, "path", path.c_str(), TCL_GLOBAL_ONLY);
  Expect({{"__operation 10 $path", "0"}});
  int before = state->NodeCount();
  Expect({{"__operation 9 $path", "3"}});
  EXPECT_EQ(state->NodeCount(), before + 3);
  EXPECT_EQ(state->NodeById(a->GetId()), a);
  Expect({{"__operation 9 /nonexistent/x.ysf", "-1"}});
  std::string flat = dir_.File("flat.ysf");
  Tcl_SetVar(interp, "flat", flat.c_str(), TCL_GLOBAL_ONLY);
  std::string written = Run("__operation 8 $flat");
  EXPECT_GE(std::stoi(written), 1);
}

TEST_F(Operations, ParentWindowNeedsAParent) {
  Expect({{"__operation 11", "\nError: This node has no parent0"}});
  Select({a});
  Expect({{"__operation 12", "1"}});
  YarlWindow* onA = Newest();
  ASSERT_EQ(onA->GetRootNode(), a);
  Expect({{"__operation 11", "1"}});
  YarlWindow* parent = Newest();
  ASSERT_NE(parent, onA);
  EXPECT_EQ(parent->GetKind(), YarlWindow::GENERAL);
  EXPECT_EQ(parent->GetRootNode(), root);
}

TEST_F(Operations, OpenGeneralFromListsAndItsOwnFailures) {
  Expect({
      {"__operation 13", "open_general: Must have one node selected for Open"},
      {"__operation 13 {a {b}", "open_general: Could not extract node list from a {b"},
      {"__operation 13 \"$a 777\"", "open_general: Could not find node 777"},
      {"__operation 13 $a {call nope}", "open_general: Invalid arc type nope"},
      {"__operation 14 999", "Operation: Could not find arc 999"},
      {"__operation 14 $ab", " $ab "},
  });
  EXPECT_EQ(Run("__operation 13 $a {} \\{"), "open_general: Could not extract arc type list from {");
  Expect({{"__operation 13 $a {} {call} 0 2 5 6 Mine", ""}});
  YarlWindow* w = Newest();
  EXPECT_EQ(w->GetKind(), YarlWindow::GENERAL);
  EXPECT_EQ(w->GetTitle(), "Mine");
  EXPECT_TRUE(w->OutArcTypes().GetBit(kCall));
  EXPECT_EQ(WindowGetActive(), w);
  int x = 0, y = 0;
  w->GetSurface()->GetPosition(x, y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  CharType result("");
  const char* words[] = {"__other", "13"};
  EXPECT_EQ(open_general(2, words, &result), 0);
  EXPECT_STREQ(result.Text(), "open_general: Invalid command __other, expected __operation");
  CharType flag("");
  const char* invalid[] = {"__operation", "77"};
  EXPECT_EQ(open_general(2, invalid, &flag), 0);
  EXPECT_STREQ(flag.Text(), "Operation: Invalid operation flag 77");
}

TEST_F(Operations, ContributorsOfACompositeArc) {
  ab->AddContrib(11);
  ab->AddContrib(12);
  Expect({{"__operation 14 $ab", " 11  12 "}});
}

TEST_F(Operations, HierarchyLayoutAroundTheSelectedNode) {
  Expect({{"__operation 1", "\nError: Exactly one node must be selected"}});
  Select({a});
  Expect({{"__operation 1 nope", "\nError: Unknown arc type nope"}});
  YarlNode* vb = base->GetYarlNode(b);
  Expect({{"__operation 1 call", ""}});
  int bx = vb->GetX(), by = vb->GetY();
  Expect({{"__operation 1 call 90", ""}});
  EXPECT_TRUE(vb->GetX() != bx || vb->GetY() != by);
  Expect({{"__operation 2", ""}});
}

}  // namespace
