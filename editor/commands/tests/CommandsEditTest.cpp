#include <gtest/gtest.h>
#include <tcl.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ClipboardEdit.h"
#include "Collapse.h"
#include "Cursors.h"
#include "Diagnostics.h"
#include "EditorFixture.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "HashNodeList.h"
#include "ModelCheck.h"
#include "SelectCommands.h"
#include "YarlDomain.h"
#include "YclCommands.h"
#include "YsfLoad.h"
#include "YsfSave.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The real commands in a plain interpreter over the editor of recording surfaces, with
// a dialog that answers from a queue. The base window shows a (10, 10), b (300, 10) and
// c (150, 200) below Root; a calls b, b calls c.
class Commands : public EditorFixture {
 protected:
  void SetUp() override {
    HashNodeList().FindId(0);
    EditorFixture::SetUp();
    interp = Tcl_CreateInterp();
    SetYclInterpreter(interp);
    SetProgramName("yarledit");
    ycl_register_commands(interp);
    Tcl_Eval(interp,
             "set ::answers {}; set ::posted {}\n"
             "proc w_yarlerr {path text kind} {\n"
             "  lappend ::posted $text\n"
             "  if {[llength $::answers] == 0} {return 0}\n"
             "  set a [lindex $::answers 0]; set ::answers [lrange $::answers 1 end]; return $a\n"
             "}");
    CaptureStderr();
    WindowSetActive(base);
    a = GutilNewNode(base, "a", kFunction, 10, 10)->GetNode();
    b = GutilNewNode(base, "b", kFunction, 300, 10)->GetNode();
    c = GutilNewNode(base, "c", kVariable, 150, 200)->GetNode();
    ab = GutilCreate_arc(a, b, kCall);
    bc = GutilCreate_arc(b, c, kCall);
    base->Rebuild();
    GetCapturedStderr();
    SetLayoutCursor(YarlPoint{0, 0, 0});
  }
  void TearDown() override {
    CaptureStderr();
    EditClearClipboard();
    GetCapturedStderr();
    SetYclInterpreter(nullptr);
    Tcl_DeleteInterp(interp);
    EditorFixture::TearDown();
  }

  // Runs the script; the result in result, what was posted in posted; checks the model.
  int Run(const std::string& script) {
    Tcl_Eval(interp, "set ::posted {}");
    CaptureStderr();
    int status = Tcl_Eval(interp, script.c_str());
    log = GetCapturedStderr();
    result = Tcl_GetStringResult(interp);
    Tcl_Eval(interp, "join $::posted |");
    posted = Tcl_GetStringResult(interp);
    EXPECT_EQ(ModelConsistencyFault({/*levelCycles=*/true}), "") << script;
    EXPECT_EQ(EditorCursorKind(), CURSOR_NORMAL) << script;
    return status;
  }
  void Select(std::initializer_list<GraphNode*> nodes) {
    state->ClearSelection();
    for (GraphNode* n : nodes) state->SelectNode(n);
  }
  std::set<std::string> Selected() {
    std::set<std::string> names;
    AvlIter it = nullptr;
    for (GraphNode* n = state->FirstSelected(it); n != nullptr; n = EditorState::NextSelected(it))
      names.insert(n->GetLabel());
    return names;
  }
  std::string Message() { return Surface(base)->Message(); }
  std::set<std::string> Registered() {
    std::set<std::string> names;
    AvlIter it = nullptr;
    for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) names.insert(n->GetLabel());
    return names;
  }
  std::string Id(const GraphNode* n) { return std::to_string(n->GetId()); }

  Tcl_Interp* interp = nullptr;
  std::string result, posted, log;
  GraphNode *a, *b, *c;
  GraphArc *ab, *bc;
};

using Names = std::set<std::string>;

struct SelectCase {
  const char* script;
  std::vector<const char*> before;
  const char* result;
  Names after;
  const char* posted;
};

class SelectTable : public Commands, public testing::WithParamInterface<SelectCase> {};

TEST_P(SelectTable, AnswersAndSelects) {
  const SelectCase& t = GetParam();
  // The strength and spreading rows assume these thresholds, whatever ran before.
  state->SetHighThreshold(-1);
  state->SetLowThreshold(1);
  state->ClearSelection();
  for (const char* n : t.before) state->SelectNode(Named(n));
  EXPECT_EQ(Run(t.script), TCL_OK);
  EXPECT_EQ(result, (*t.posted ? std::string("\nError: ") + t.posted : std::string()) + t.result)
      << t.script;
  EXPECT_EQ(Selected(), t.after) << t.script;
  EXPECT_EQ(posted, t.posted) << t.script;
}

INSTANTIATE_TEST_SUITE_P(
    Ops, SelectTable,
    testing::Values(SelectCase{"__select 0 1", {"a"}, "3", {"a", "b", "c"}, ""},
                    SelectCase{"__select 1", {"a"}, "2", {"b", "c"}, ""},
                    SelectCase{"__select 2 0", {"a"}, "1", {"b"}, ""},
                    SelectCase{"__select 2 1", {"a"}, "2", {"a", "b"}, ""},
                    SelectCase{"__select 3 0", {"c"}, "1", {"b"}, ""},
                    SelectCase{"__select 5 0", {"a"}, "3", {"a", "b", "c"}, ""},
                    SelectCase{"__select 6 0", {"b"}, "2", {"a", "b"}, ""},
                    SelectCase{"__select 8 0", {"c"}, "3", {"a", "b", "c"}, ""},
                    SelectCase{"__select 9 0", {}, "3", {"a", "b", "c"}, ""},
                    SelectCase{"__select 8 0", {}, "0", {}, "At least one node must be selected"},
                    SelectCase{"__select 13", {"a", "b"}, "0", {}, ""},
                    SelectCase{"__select 16", {"a", "b"}, "2", {"a", "b"}, ""},
                    SelectCase{"__select 17", {}, "0", {}, ""},
                    SelectCase{"__select 18 1 0", {"a"}, "1", {"a"}, ""},
                    SelectCase{"__select 19 1 x", {"a"}, "1", {"a"}, ""},
                    SelectCase{"__select 20 0 Variable", {"a"}, "1", {"c"}, ""},
                    SelectCase{"__select 20 0 3", {}, "1", {"c"}, ""},
                    SelectCase{"__select 20 0", {"a"}, "0", {}, "Invalid node type "},
                    SelectCase{"__select 20 1 Nothing", {"a"}, "1", {"a"}, "Invalid node type Nothing"},
                    SelectCase{"__select 21 1", {"a"}, "1", {"a"}, "Unrecognized select operation 21"},
                    SelectCase{"__select -1 1", {}, "0", {}, "Unrecognized select operation -1"}));

TEST_F(Commands, SelectMessagesIterationAndIds) {
  Select({a});
  Run("__select 2 1");
  EXPECT_EQ(Message(), "2 nodes selected");
  Run("__select 3 0");
  EXPECT_EQ(Message(), "1 node selected");
  Select({c, a});
  Surface(base)->ClearCalls();
  Run("__select 14");
  EXPECT_EQ(result, Id(a));
  Run("__select 15");
  EXPECT_EQ(result, Id(c));
  Run("__select 15");
  EXPECT_EQ(result, "0");
  EXPECT_EQ(Message(), "1 node selected");  // 14 and 15 show nothing
  Run("__select 18 0 " + Id(b));
  EXPECT_EQ(Selected(), Names{"b"});
  Run("__select 19 1 " + Id(b));
  EXPECT_EQ(Selected(), Names{});
  // An arc id selects the arc; 17 answers it, 19 drops it.
  Run("__select 18 1 " + std::to_string(ab->GetId()));
  Run("__select 17");
  EXPECT_EQ(result, std::to_string(ab->GetId()));
  Run("__select 19 1 " + std::to_string(ab->GetId()));
  Run("__select 17");
  EXPECT_EQ(result, "0");
}

TEST_F(Commands, ClientSupplierIsRefusedOnCompositeArcs) {
  state->SetArcType(kComposite);
  Run("__select 10 1");
  EXPECT_EQ(posted, "Can't perform client/supplier on composite Arcs");
  EXPECT_EQ(result.substr(result.size() - 1), "0");
  state->SetArcType(kCall);
  state->SetHighThreshold(-1);
  state->SetLowThreshold(1);
  Run("__select 10 0");
  EXPECT_EQ(Selected(), Names{});  // no two nodes share a supplier or a client
  Select({a});
  Run("__select 11 0 0");
  EXPECT_EQ(Selected(), Names{});
}

TEST_F(Commands, MoveArrangesFromTheLayoutCursor) {
  SetLayoutCursor(YarlPoint{1000, 2000, 0});
  Select({b, a});
  EXPECT_EQ(Run("__move 0"), TCL_OK);
  EXPECT_EQ(result, "");
  YarlNode* va = base->GetYarlNode(a);
  YarlNode* vb = base->GetYarlNode(b);
  EXPECT_EQ(va->GetX(), 1000);
  EXPECT_EQ(va->GetY(), 2000);
  EXPECT_EQ(vb->GetX(), 1000 + state->GetSpacing());
  EXPECT_EQ(vb->GetY(), 2000);
  Run("__move 1");
  Run("__move");
  EXPECT_EQ(posted, "");
  Run("__move 9");
  EXPECT_EQ(posted, "Unknown edit operation (9)");
  Run("__move 0 0 0");
  EXPECT_EQ(posted, "Wrong number of arguments (4)");
  Run("__move 0 99");
  EXPECT_EQ(posted, "Incorrect window (99) specified");
  state->ClearSelection();
  Run("__move 4");
  EXPECT_EQ(posted, "At least one node must be selected");
}

// The points a window's views stand on.
size_t Points(YarlWindow* w) {
  std::set<std::pair<int, int>> points;
  AvlIter it = nullptr;
  for (YarlNode* v = w->FirstYarlNode(it); v != nullptr; v = w->NextYarlNode(it)) points.insert({v->GetX(), v->GetY()});
  return points.size();
}

// A grid laid out from the world's corner is moved inwards whole rather than shrunk onto
// steps finer than the model holds there: a rebuild and a new window of the same nodes
// show as many points as the grid made; so do 20,000 nodes from near the corner.
TEST_F(Commands, GridsAtTheWorldsCornerKeepTheirPointsThroughARebuild) {
  const int edge = 1 << 24;
  CaptureStderr();
  for (int i = 0; i < 8; ++i) GutilNewNode(base, ("n" + std::to_string(i)).c_str(), kFunction, 40 * i, 300);
  YarlNode* corner = GutilNewNode(base, "corner", kFunction, 0, 0);
  GetCapturedStderr();
  corner->SetXY(edge, edge);
  YarlNdc ndc = YarlWindow::World2NDC2d(edge, edge);
  corner->GetNode()->SetPosition(ndc.x, ndc.y);
  Select({corner->GetNode()});
  Run("__scale 2; __cursor 16 16; __move 5");
  EXPECT_EQ(posted, "Layout of 12 nodes moved to stay within the world range");
  EXPECT_EQ(Points(base), 12u);
  // Every step as the spacing asks, from where the range lets the grid end.
  std::set<std::pair<int, int>> corners;
  AvlIter it = nullptr;
  for (YarlNode* v = base->FirstYarlNode(it); v != nullptr; v = base->NextYarlNode(it)) {
    EXPECT_EQ((edge - v->GetX()) % 100, 0);
    EXPECT_EQ((edge - v->GetY()) % 100, 0);
    corners.insert({v->GetX(), v->GetY()});
  }
  EXPECT_EQ(*corners.begin(), std::make_pair(edge - 300, edge - 200));
  Run("__file 6");
  EXPECT_EQ(Points(base), 12u);
  CaptureStderr();
  YarlWindow* fresh = new YarlWindow(GetRootNode(), YarlWindow::SCRATCH, 5, 4, 0, 0);
  state->AddWindow(fresh);
  GetCapturedStderr();
  EXPECT_EQ(Points(fresh), 12u);

  CaptureStderr();
  for (int i = 0; i < 20000 - 12; ++i) GutilNewNode(base, "m", kFunction, 0, 0);
  GetCapturedStderr();
  SetLayoutCursor(YarlPoint{16777000, 16777000, 0});
  Run("__move 5");
  EXPECT_EQ(Points(base), 20000u);
  Run("__file 6");
  EXPECT_EQ(Points(base), 20000u);
}

TEST_F(Commands, MoveWithoutNodesAndScaleOperations) {
  CaptureStderr();
  YarlWindow* empty = new YarlWindow(c, YarlWindow::SCRATCH, 5, 4, 0, 0);
  state->AddWindow(empty);
  GetCapturedStderr();
  Run("__move 5 " + std::to_string(empty->GetId()));
  EXPECT_EQ(posted, "There are no nodes to lay out");
  for (const char* op : {"0", "1", "2", "3"}) {
    Run(std::string("__scale ") + op);
    EXPECT_EQ(posted, "") << op;
  }
  Run("__scale 2");
  EXPECT_FLOAT_EQ(base->GetScaleX(), 1.0f);
  Surface(base)->ClearCalls();
  Run("__scale 7");
  EXPECT_EQ(posted, "Unknown scale operation (7)");
  for (const std::string& call : Surface(base)->Calls()) EXPECT_NE(call.find("Cursor"), std::string::npos) << call;
}

TEST_F(Commands, CursorStoresTheWorldPointUnderTheWindowPoint) {
  Run("__scale 2");
  Surface(base)->SetXOffset(40);
  Surface(base)->SetYOffset(30);
  Run("__cursor 10 20");
  YarlPoint p = GetLayoutCursor();
  YarlPoint expected = base->Canvas2World(YarlPoint{50, 50, 0});
  EXPECT_EQ(p.x, expected.x);
  EXPECT_EQ(p.y, expected.y);
}

TEST_F(Commands, EditWithoutWordsCollapsesAndCountsItsWords) {
  EXPECT_EQ(Run("__edit"), TCL_OK);
  EXPECT_EQ(posted, "Wrong number of arguments (1)");
  Run("__edit 55");
  EXPECT_EQ(posted, "Unknown edit operation (55)");
  Select({a, b});
  Run("__edit 4 {} grp");
  GraphNode* g = Named("grp");
  ASSERT_NE(g, nullptr) << posted;
  EXPECT_EQ(result, Id(g));
  Select({g});
  Run("__edit 3");
  EXPECT_EQ(posted, "");
  EXPECT_NE(base->GetYarlNode(a), nullptr);
  Select({a, b});
  Run("__edit 3");
  EXPECT_EQ(posted, "Exactly one node must be selected");
}

TEST_F(Commands, OtherWindowKindsAskBeforeEditing) {
  CaptureStderr();
  YarlWindow* scratch = new YarlWindow(root, YarlWindow::SCRATCH, 5, 4, 0, 0);
  state->AddWindow(scratch);
  WindowSetActive(scratch);
  GetCapturedStderr();
  Select({a, b});
  int nodes = state->NodeCount();
  Tcl_Eval(interp, "set ::answers {1}");
  Run("__edit 4 {} grp");
  EXPECT_EQ(posted, "This operation should not be done in this window");
  EXPECT_EQ(result, "\nAlert: This operation should not be done in this window");
  EXPECT_EQ(state->NodeCount(), nodes);
  Tcl_Eval(interp, "set ::answers {0}");
  Run("__edit 4 {} grp");
  EXPECT_EQ(state->NodeCount(), nodes + 1);
}

TEST_F(Commands, CutDeletesALoneSelectedArcAndRefusesRootAndClip) {
  state->ClearSelection();
  state->SelectGraphArc(ab);
  int id = ab->GetId();
  Run("__edit 0");
  EXPECT_EQ(state->ArcById(id), nullptr);
  EXPECT_EQ(base->GetYarlNode(a)->ArcCount(YarlNode::kAllArcs), 0);
  Select({root});
  Run("__edit 0");
  EXPECT_EQ(posted, "Node Root cannot be cut");
  Run("__edit 12 0 1");
  EXPECT_EQ(posted, "Node Root cannot be deleted");
  Select({a});
  Run("__edit 0");
  EXPECT_EQ(base->GetYarlNode(a), nullptr);
  Run("__edit 2");
  EXPECT_NE(base->GetYarlNode(a), nullptr);
  Select({b});
  Run("__edit 1");
  Run("__edit 2");
  EXPECT_EQ(state->NodeCount(), 5);  // Root, a, b, c and the copy of b
  Run("__edit 7");
  EXPECT_EQ(state->NodeCount(), 5);  // the pasted copy stays
}

// A level cycle through Root or the clipboard node, as a loaded file may hold: clearing
// the clipboard deletes only what neither Root nor the clipboard node holds, and never
// those two. Each case makes its cycle, cuts the node named and clears.
struct KeptCase {
  const char* name;
  const char* cut;   // the node cut
  std::set<std::string> deleted;
};

class ClearKeepsRootAndClip : public Commands, public testing::WithParamInterface<KeptCase> {};

// A level arc into Root or the clipboard node, made past the rules as an older file held it.
GraphArc* LevelArcPastTheRules(GraphNode* from, GraphNode* to) {
  GraphArc* arc = TestArcPastTheRules(from, to, EditorFixture::kLevel);
  from->AddArc(arc);
  to->AddArc(arc);
  GutilCreateArc(arc);
  return arc;
}

TEST_P(ClearKeepsRootAndClip, WhateverHangsAboveThem) {
  CaptureStderr();
  GraphNode* s = GutilCreateNode(root, "S", kModule);
  GraphNode* leaf = GutilCreateNode(s, "leaf", kFunction);
  GraphNode* h = GutilCreateNode(a, "H", kModule);
  std::string name = GetParam().name;
  if (name == "LeafAboveRoot") LevelArcPastTheRules(leaf, root);
  if (name == "RootsHiddenParent") LevelArcPastTheRules(h, root);
  base->Rebuild();
  GetCapturedStderr();
  std::set<std::string> before = Registered();
  Select({Named(GetParam().cut)});
  Tcl_Eval(interp, "__edit 0");
  if (name == "SAboveTheClipNode") LevelArcPastTheRules(s, GetClipNode());
  CaptureStderr();
  Tcl_Eval(interp, "__edit 7");
  log = GetCapturedStderr();
  std::set<std::string> deleted;
  std::set<std::string> after = Registered();
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::inserter(deleted, deleted.begin()));
  EXPECT_EQ(deleted, GetParam().deleted) << log;
  EXPECT_EQ(state->NodeById(1), root);
  EXPECT_EQ(GetRootNode(), root);
  EXPECT_EQ(base->GetRootNode(), root);
  EXPECT_EQ(log.find("Unable to delete"), std::string::npos) << log;
  EXPECT_EQ(GetClipNode()->AnyArc(), nullptr);
  // What the cycle through Root leaves is taken apart so tear-down finds a sound model.
  CaptureStderr();
  if (GraphArc* up = h->FindArc(root, 3)) WindowDeleteArc(up);
  GetCapturedStderr();
  EXPECT_EQ(ModelConsistencyFault(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cycles, ClearKeepsRootAndClip,
    testing::Values(KeptCase{"LeafAboveRoot", "S", {"S", "leaf"}},
                    KeptCase{"SAboveTheClipNode", "S", {"S", "leaf"}},
                    KeptCase{"RootsHiddenParent", "H", {}}),
    [](const testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

// Root and the clipboard node stay the tops of their hierarchies: no command makes a
// level arc into either.
TEST_F(Commands, NoLevelArcEntersRootOrTheClipNode) {
  GraphArc* toRoot = GutilCreate_arc(a, root, kCall);
  std::string clip = std::to_string(GetClipNode()->GetId());
  int arcs = state->ArcCount();
  for (const std::string& script :
       {"__edit 10 " + Id(c) + " 1 level", "__edit 10 " + Id(c) + " " + clip + " level",
        "__edit 10 " + clip + " " + clip + " level"}) {
    Run(script);
    EXPECT_NE(posted.find("cannot have a parent"), std::string::npos) << script << ": " << posted;
  }
  // A view of Root beside c, as a window over Root's parent would show it.
  YarlNode* shownRoot = new YarlNode(root, base);
  base->AddYarlNode(shownRoot);
  Select({c, root});
  Run("__edit 6 level");
  EXPECT_EQ(posted, "Node Root cannot have a parent");
  state->ClearSelection();
  base->ConnectNode(shownRoot);
  state->SelectGraphArc(toRoot);
  Run("__edit 9 level");
  EXPECT_EQ(posted, "Node Root cannot have a parent");
  EXPECT_EQ(toRoot->GetType(), kCall);
  CaptureStderr();
  EraseNodeViews(root);
  GetCapturedStderr();
  Run("__info 28 " + std::to_string(toRoot->GetId()) + " level");
  EXPECT_EQ(posted, "Node Root cannot have a parent");
  EXPECT_EQ(state->ArcCount(), arcs);
  EXPECT_EQ(root->AnyAdj(2), nullptr);
  EXPECT_EQ(GetClipNode()->AnyAdj(2), nullptr);
}

// No save writes an arc of the clipboard node but its level arcs to what it holds: the
// commands that make an arc or give it a type refuse any other where it is asked.
TEST_F(Commands, TheClipNodeTakesOnlyTheLevelArcsToWhatItHolds) {
  std::string clip = std::to_string(GetClipNode()->GetId());
  int arcs = state->ArcCount();
  for (const std::string& script : {"__edit 10 " + Id(c) + " " + clip + " call", "__edit 10 " + clip + " " + Id(c) + " call"}) {
    Run(script);
    EXPECT_EQ(posted, "The clipboard node takes no arcs but the level arcs to what it holds") << script;
  }
  EXPECT_EQ(state->ArcCount(), arcs);
  GraphArc* held = GutilCreate_arc(GetClipNode(), c, state->GetLevelType());
  ASSERT_NE(held, nullptr);
  Run("__info 28 " + std::to_string(held->GetId()) + " call");
  EXPECT_EQ(posted, "The clipboard node takes no arcs but the level arcs to what it holds");
  EXPECT_EQ(held->GetType(), state->GetLevelType());
}

// No type is cut to fit a field: a number past what a node's or an arc's type holds is
// refused where types are made and where commands name them, never stored as another type.
TEST_F(Commands, TypeNumbersPastTheFieldsAreRefused) {
  // The domain of the other tests again, whatever fails.
  struct Restore {
    ~Restore() {
      CaptureStderr();
      YinitSetDomain("d");
      GetCapturedStderr();
    }
  } restore;
  Run("for {set i 0} {$i < 252} {incr i} {__yarlparam 18 26 extra$i}; __yarlparam 18 24");
  EXPECT_EQ(result, "256");
  EXPECT_EQ(posted, "");
  Run("__yarlparam 18 26 more");
  EXPECT_EQ(result, "\nError: No more arc types: an arc's type holds 256-1");
  EXPECT_EQ(posted, "No more arc types: an arc's type holds 256");
  Run("for {set i 252} {$i < 300} {incr i} {__yarlparam 18 26 extra$i}; __yarlparam 18 24");
  EXPECT_EQ(result, "256");
  const int arcs = state->ArcCount();
  for (const std::string& script :
       {"__edit 10 " + Id(c) + " 1 258", "__edit 10 " + Id(a) + " " + Id(a) + " 258",
        "__edit 10 " + Id(a) + " " + Id(b) + " 300", "__edit 10 " + Id(a) + " " + Id(c) + " 256"}) {
    Run(script);
    EXPECT_NE(posted.find("Undefined arc type"), std::string::npos) << script << ": " << posted;
  }
  EXPECT_EQ(state->ArcCount(), arcs);
  EXPECT_EQ(root->AnyAdj(2), nullptr);
  Run("for {set i 0} {$i < 32763} {incr i} {__yarlparam 18 25 N$i}; __yarlparam 18 23");
  EXPECT_EQ(result, "32768");
  EXPECT_EQ(posted, "");
  Run("for {set i 32763} {$i < 32800} {incr i} {__yarlparam 18 25 N$i}; __yarlparam 18 23");
  EXPECT_EQ(result, "32768");
  EXPECT_NE(posted.find("No more node types: a node's type holds 32768"), std::string::npos);
  for (const char* type : {"32772", "32768", "N32766"}) {
    Run("__info 9 " + Id(a) + " " + type);
    EXPECT_EQ(a->GetType(), kFunction) << type;
    EXPECT_NE(posted.find("is undefined"), std::string::npos) << type << ": " << posted;
  }
}

// Every path that makes or changes an arc's type keeps the level rule: the flat reader's
// "lower type wins" step meets the refusal before the arc it would retype, and a change of
// which type is the level or the composite type is refused where the new roles would make
// a level arc into Root or a node's own parent, or make one type both.
TEST_F(Commands, EveryWayOfTypingAnArcKeepsTheLevelRule) {
  GraphArc* loop = GutilCreate_arc(a, a, kComposite);
  GraphArc* intoRoot = GutilCreate_arc(b, root, kComposite);
  ASSERT_NE(loop, nullptr);
  ASSERT_NE(intoRoot, nullptr);
  // A view of Root, as an overview on Root shows it.
  YarlNode* shownRoot = new YarlNode(root, base);
  base->AddYarlNode(shownRoot);
  for (const char* tuple : {"level a a\n", "level b Root\n"}) {
    Run("__operation 7 " + WriteFile("flat.ysf", tuple));
    EXPECT_NE(posted.find("cannot"), std::string::npos) << tuple << posted;
  }
  EXPECT_EQ(loop->GetType(), kComposite);
  EXPECT_EQ(intoRoot->GetType(), kComposite);
  CaptureStderr();
  EraseNodeViews(root);
  GetCapturedStderr();

  struct Case {
    const char* script;
    const char* posted;
  } cases[] = {
      {"__yarlparam 18 40 composite", "The level type and the composite type must differ"},
      {"__yarlparam 18 41 level", "The level type and the composite type must differ"},
      {"__yarlparam 18 40 call",
       "1 arc of that type would become level arcs into Root, the clipboard node or a node itself: refused"},
  };
  GraphArc* callLoop = GutilCreate_arc(c, c, kCall);
  ASSERT_NE(callLoop, nullptr);
  for (const Case& k : cases) {
    Run(k.script);
    EXPECT_EQ(posted, k.posted) << k.script;
    EXPECT_EQ(state->GetLevelType(), kLevel) << k.script;
    EXPECT_EQ(state->GetCompositeType(), kComposite) << k.script;
  }
  // Collapsing after the refusals makes no arc the sets cannot hold.
  WindowDeleteArc(loop);
  WindowDeleteArc(intoRoot);
  Select({a, b});
  Run("__edit 4 {} grp");
  EXPECT_NE(Named("grp"), nullptr);
  // Where nothing would become unsound, the roles change, and change back.
  WindowDeleteArc(callLoop);
  Run("__yarlparam 18 40 ref");
  EXPECT_EQ(posted, "");
  EXPECT_EQ(state->GetLevelType(), kRef);
  Run("__yarlparam 18 40 level");
  EXPECT_EQ(state->GetLevelType(), kLevel);
}

// A collapse centres the new node between selected nodes more than the int range apart.
TEST_F(Commands, CollapseCentresAWideSelection) {
  base->GetYarlNode(a)->SetXY(-1200000000, -1200000000);
  base->GetYarlNode(b)->SetXY(1200000000, 1200000000);
  Select({a, b});
  Run("__edit 4 {} wide");
  YarlNode* made = base->GetYarlNode(Named("wide"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetX(), 0);
  EXPECT_EQ(made->GetY(), 0);
}

// S holds s1 and s2, P holds p1; s1 and s2 call p1, and the composite arc S -> P stands
// for both calls. Whichever command deletes the call from s1, no list names it after,
// nor the arc a file then loads with its id: not the answer of __operation 14, not the
// composite arc a collapse of S makes from it.
class ContributorGone : public Commands, public testing::WithParamInterface<const char*> {};

TEST_P(ContributorGone, NoListNamesItNorAnArcGivenItsId) {
  CaptureStderr();
  GraphNode* s = GutilCreateNode(root, "S", kModule);
  GraphNode* p = GutilCreateNode(root, "P", kModule);
  GraphNode* s1 = GutilCreateNode(s, "s1", kFunction);
  GraphNode* s2 = GutilCreateNode(s, "s2", kFunction);
  GraphNode* p1 = GutilCreateNode(p, "p1", kFunction);
  GraphArc* s1p1 = GutilCreate_arc(s1, p1, kCall);
  GraphArc* s2p1 = GutilCreate_arc(s2, p1, kCall);
  GraphArc* sp = GutilCreate_arc(s, p, kComposite);
  reset_composite_arcs(root);
  base->Rebuild();
  GetCapturedStderr();
  ASSERT_EQ(sp->GetNumContribs(), 2);
  int gone = s1p1->GetId();
  Tcl_SetVar(interp, "s1p1", std::to_string(gone).c_str(), TCL_GLOBAL_ONLY);
  Tcl_SetVar(interp, "s1", Id(s1).c_str(), TCL_GLOBAL_ONLY);
  Run(GetParam());
  ASSERT_EQ(state->ArcById(gone), nullptr) << log;
  CaptureStderr();
  GraphArc* loaded = new_grapharc(kCall, a, c, gone);
  GetCapturedStderr();
  ASSERT_EQ(loaded->GetId(), gone);
  std::string live = " " + std::to_string(s2p1->GetId()) + " ";
  Run("__operation 14 " + std::to_string(sp->GetId()));
  EXPECT_EQ(result, live);
  Select({s});
  Run("__edit 4 {} M");
  GraphNode* m = Named("M");
  ASSERT_NE(m, nullptr);
  GraphArc* mp = m->FindArc(p, 1);
  ASSERT_NE(mp, nullptr);
  Run("__operation 14 " + std::to_string(mp->GetId()));
  EXPECT_EQ(result, live);
}

INSTANTIATE_TEST_SUITE_P(Paths, ContributorGone,
                         testing::Values("__edit 11 0 $s1p1", "__edit 12 0 $s1"));

// S holds sa and sb, P holds px and py; sa calls px, sb calls py, and the composite arc
// S -> P stands for both calls. An arc leaving the registry has each list naming it
// recomputed at once, as a load recomputes it: a raw attribute read right after the
// deletion sees the new list, and every read gives after a save and a load what it gave
// before. With no contributor left, the composite arc stands for itself, like any arc.
TEST_F(Commands, ContributorListsAreRecomputedAtOnceAsALoadDoes) {
  CaptureStderr();
  GraphNode* s = GutilCreateNode(root, "S", kModule);
  GraphNode* p = GutilCreateNode(root, "P", kModule);
  GraphNode* sa = GutilCreateNode(s, "sa", kFunction);
  GraphNode* sb = GutilCreateNode(s, "sb", kFunction);
  GraphNode* px = GutilCreateNode(p, "px", kFunction);
  GraphNode* py = GutilCreateNode(p, "py", kFunction);
  std::string ax = std::to_string(GutilCreate_arc(sa, px, kCall)->GetId());
  std::string by = std::to_string(GutilCreate_arc(sb, py, kCall)->GetId());
  std::string sp = std::to_string(GutilCreate_arc(s, p, kComposite)->GetId());
  reset_composite_arcs(root);
  GetCapturedStderr();
  Run("__edit 11 0 " + ax);
  Run("__info 24 " + sp + " NumContribs");
  EXPECT_EQ(result, "1");
  Run("__info 24 " + sp + " C0");
  EXPECT_EQ(result, by);
  auto reads = [&] {
    std::vector<std::string> answers;
    for (const char* read : {"__operation 14 ", "__info 24 {} NumContribs", "__info 24 {} C0"}) {
      std::string command = read;
      size_t at = command.find("{}");
      if (at != std::string::npos)
        command.replace(at, 2, sp);
      else
        command += sp;
      Run(command);
      answers.push_back(result);
    }
    return answers;
  };
  for (const std::string& gone : {by}) {
    Run("__edit 11 0 " + gone);
    std::vector<std::string> before = reads();
    EXPECT_EQ(before, (std::vector<std::string>{" " + sp + " ", "", ""}));
    std::string path = WriteFile("contribs.ysf", "");
    CaptureStderr();
    ASSERT_EQ(SaveYSF(path.c_str(), base), 0);
    state->Reset();
    LoadYSF(path.c_str());
    root = GetRootNode();
    reset_composite_arcs(root);
    base->SetRootNode(root);
    base->Rebuild();
    GetCapturedStderr();
    EXPECT_EQ(reads(), before);
  }
}

// S holds sa and sb, P holds px and py; sa calls px, and the composite arc S -> P stands
// for that call. Whatever edit changes what lies below its ends, every read of its list
// answers as it does after a save and a load.
class ContributorEdits : public Commands, public testing::WithParamInterface<const char*> {};

TEST_P(ContributorEdits, ReadsAnswerAsAfterASaveAndALoad) {
  CaptureStderr();
  GraphNode* s = GutilCreateNode(root, "S", kModule);
  GraphNode* p = GutilCreateNode(root, "P", kModule);
  GraphNode* sa = GutilCreateNode(s, "sa", kFunction);
  GraphNode* sb = GutilCreateNode(s, "sb", kFunction);
  GraphNode* px = GutilCreateNode(p, "px", kFunction);
  GraphNode* py = GutilCreateNode(p, "py", kFunction);
  GraphArc* ax = GutilCreate_arc(sa, px, kCall);
  std::string sp = std::to_string(GutilCreate_arc(s, p, kComposite)->GetId());
  reset_composite_arcs(root);
  base->Rebuild();
  GetCapturedStderr();
  YarlDomain* domain = YinitGetDomain();
  const std::pair<const char*, std::string> vars[] = {
      {"s", Id(s)}, {"p", Id(p)}, {"sa", Id(sa)}, {"sb", Id(sb)}, {"px", Id(px)}, {"py", Id(py)},
      {"ax", std::to_string(ax->GetId())}, {"sLevel", std::to_string(s->FindArc(sa, 3)->GetId())},
      {"call", domain->ArcTypeName(kCall)}, {"level", domain->ArcTypeName(kLevel)}};
  for (const auto& var : vars) Tcl_SetVar(interp, var.first, var.second.c_str(), TCL_GLOBAL_ONLY);
  Run(GetParam());
  ASSERT_EQ(log.find("Error"), std::string::npos) << log;
  auto reads = [&] {
    std::vector<std::string> answers;
    for (const char* read : {"__operation 14 ", "__info 24 {} NumContribs", "__info 24 {} C0", "__info 24 {} C1",
                             "__info 44 "}) {
      std::string command = read;
      size_t at = command.find("{}");
      if (at != std::string::npos)
        command.replace(at, 2, sp);
      else
        command += sp;
      Run(command);
      answers.push_back(result);
    }
    return answers;
  };
  std::vector<std::string> before = reads();
  std::string path = WriteFile("edits.ysf", "");
  CaptureStderr();
  ASSERT_EQ(SaveYSF(path.c_str(), base), 0);
  state->Reset();
  LoadYSF(path.c_str());
  root = GetRootNode();
  reset_composite_arcs(root);
  base->SetRootNode(root);
  base->Rebuild();
  GetCapturedStderr();
  EXPECT_EQ(reads(), before);
}

INSTANTIATE_TEST_SUITE_P(Edits, ContributorEdits,
                         testing::Values("__edit 10 $sb $py $call", "__edit 10 $sa $py $level",
                                         "__edit 10 $sb $sa $level", "__edit 11 0 $sLevel",
                                         "__info 28 $ax $level", "__edit 12 0 $px"));

// Every __yarlparam operation that names a type refuses, with an error, a name that the
// files would give back as another type or as none, and a name in use.
TEST_F(Commands, TypeNamesTheFilesCannotCarryAreRefused) {
  struct Case {
    const char* command;
    const char* posted;
  } cases[] = {
      {"__yarlparam 18 26 {is used by}", "arctype name 'is used by' holds a blank"},
      {"__yarlparam 18 26 anyuse", "reads as the any type"},
      {"__yarlparam 18 26 9refs", "begins with a digit"},
      {"__yarlparam 18 26 call", "arctype name 'call' is in use"},
      {"__yarlparam 18 25 {a b}", "holds a blank"},
      {"__yarlparam 18 25 3vars", "nodetype name '3vars' begins with a digit"},
      {"__yarlparam 18 25 Function", "is in use"},
      {"__yarlparam 18 36 ref 9refs", "begins with a digit"},
      {"__yarlparam 18 36 ref anyref", "reads as the any type"},
      {"__yarlparam 18 35 Variable 3vars", "begins with a digit"},
      {"__yarlparam 18 35 Variable {x y}", "holds a blank"},
      {"__yarlparam 18 25 Mod\\\\", "nodetype name 'Mod\\' ends in a backslash"},
      {"__yarlparam 18 35 Variable Var\\\\", "nodetype name 'Var\\' ends in a backslash"},
      {"__yarlparam 18 36 ref uses\\\\", "arctype name 'uses\\' ends in a backslash"},
      {"__yarlparam 18 36 ref call", "arctype name 'call' is in use"},
      {"__yarlparam 18 35 Variable Function", "nodetype name 'Function' is in use"},
      // A fact file's "type" and attribute tuples, and its end, would read as arcs.
      {"__yarlparam 18 36 ref type", "which a flat file reads as a node's type"},
      {"__yarlparam 18 36 ref file", "is an attribute name"},
      {"__yarlparam 18 26 loc", "is an attribute name"},
      {"__yarlparam 18 26 @end", "ends a file's reading"},
  };
  YarlDomain* domain = YinitGetDomain();
  int arcs = domain->NumArcTypes(), nodes = domain->NumNodeTypes();
  for (const Case& c : cases) {
    Run(c.command);
    EXPECT_NE(posted.find(c.posted), std::string::npos) << c.command << ": " << posted;
  }
  EXPECT_EQ(domain->NumArcTypes(), arcs);
  EXPECT_EQ(domain->NumNodeTypes(), nodes);
  EXPECT_STREQ(domain->ArcTypeName(kRef), "ref");
  EXPECT_STREQ(domain->NodeTypeName(kVariable), "Variable");
  Run("__yarlparam 18 26 uses");
  EXPECT_EQ(result, std::to_string(arcs));
  EXPECT_EQ(posted, "");
}

TEST_F(Commands, ArcsBetweenSelectedNodesAndByIds) {
  Select({a});
  Run("__edit 6 call");
  GraphArc* loop = a->FindArc(a, 1);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(result, std::to_string(loop->GetId()));
  Select({c, a});
  Run("__edit 6 ref");
  GraphArc* ca = c->FindArc(a, 1);
  ASSERT_NE(ca, nullptr);
  EXPECT_EQ(result, std::to_string(ca->GetId()));
  Run("__edit 6 99");
  EXPECT_EQ(posted, "Unknown arc type");
  Run("__edit 6");
  EXPECT_EQ(posted, "Wrong number of arguments (2)");
  Select({a, b, c});
  Run("__edit 6 call");
  EXPECT_EQ(posted, "one or two nodes must be seleted");
  // Nodes not both shown: one arc, however often it is asked for.
  CaptureStderr();
  GraphNode* h = GutilCreateNode(a, "h", kFunction);
  GetCapturedStderr();
  int arcs = state->ArcCount();
  Run("__edit 10 " + Id(h) + " " + Id(b) + " call");
  std::string first = result;
  Run("__edit 10 " + Id(h) + " " + Id(b) + " call");
  EXPECT_EQ(result, first);
  EXPECT_EQ(state->ArcCount(), arcs + 1);
  Run("__edit 10 " + Id(h) + " " + Id(b) + " 7");
  EXPECT_EQ(posted, "Undefined arc type (7)");
  Run("__edit 10 " + Id(h) + " zz call");
  EXPECT_EQ(posted, "Node zz not found");
}

TEST_F(Commands, RetypeCreateAndDelete) {
  Select({a, b});
  Run("__edit 8 Module");
  EXPECT_EQ(a->GetType(), kModule);
  EXPECT_EQ(b->GetType(), kModule);
  Run("__edit 8");
  EXPECT_EQ(posted, "Unknown node type");
  Run("__edit 9 ref");
  EXPECT_EQ(posted, "An arc must be selected");
  state->SelectGraphArc(bc);
  Run("__edit 9 12");
  EXPECT_EQ(posted, "Unknown arc type");
  Run("__edit 9 ref");
  EXPECT_EQ(bc->GetType(), kRef);
  EXPECT_EQ(result, std::to_string(bc->GetId()));
  Run("__edit 5 {} made 0 40 40");
  GraphNode* made = Named("made");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), 0);
  EXPECT_EQ(result, Id(made));
  EXPECT_NE(base->GetYarlNode(made), nullptr);
  Run("__edit 11 0 " + std::to_string(ab->GetId()));
  Run("__edit 12 0 " + Id(c));
  EXPECT_EQ(Named("c"), nullptr);
  // Deleting the root of another window closes it; the command goes on.
  CaptureStderr();
  YarlWindow* on = new YarlWindow(made, YarlWindow::SCRATCH, 5, 4, 0, 0);
  state->AddWindow(on);
  int number = on->GetId();
  GetCapturedStderr();
  Run("__edit 12 " + std::to_string(number) + " " + Id(made));
  EXPECT_EQ(state->WindowById(number), nullptr);
  Run("__edit 13 0 5000 5000");
  EXPECT_EQ(result, "");
}

TEST_F(Commands, NodeQueriesAndWindows) {
  Run("__node");
  EXPECT_EQ(posted, "Exactly one node must be selected");
  EXPECT_EQ(result, "\nError: Exactly one node must be selected");
  Run("__node 7 " + Id(b) + " any any 0 0");
  // Every type in turn, the level arc from Root too; leaving arcs before entering ones.
  EXPECT_EQ(result, Id(c) + " " + Id(a) + " " + Id(root));
  Run("__node 8 " + Id(b) + " call in 1 0");
  EXPECT_EQ(result, std::to_string(ab->GetId()));
  Run("__node 7 " + Id(b) + " any bogus 0 0");
  EXPECT_EQ(posted, "Invalid arc direction (bogus)");
  Tcl_Eval(interp, "set ::answers {0}");
  Run("__node 7 " + Id(b) + " {call nothing} out 0 0");
  EXPECT_EQ(posted, "Invalid arc type nothing");
  EXPECT_EQ(result, "\nAlert: Invalid arc type nothing" + Id(c));
  Tcl_Eval(interp, "set ::answers {1}");
  Run("__node 7 " + Id(b) + " {call nothing} out 0 0");
  EXPECT_EQ(result, "\nAlert: Invalid arc type nothing");
  Run("__node 7 " + Id(b) + " {} out 0 0");
  EXPECT_EQ(posted, "Invalid arc type set ");
  Run("__node 9 0 5000 5000");
  EXPECT_EQ(result, "");
  base->YarlDisplay();
  YarlNode* va = base->GetYarlNode(a);
  YarlPoint cp = base->World2Canvas(va->GetX() + 1, va->GetY() + 1);
  YarlPoint p = Surface(base)->Canvas2Window(cp.x, cp.y, 0);
  Run("__node 9 0 " + std::to_string(p.x) + " " + std::to_string(p.y));
  EXPECT_EQ(result, Id(a));
  Select({a, b});
  Run("__node 1 renamed {}");
  EXPECT_EQ(posted, "Exactly one node must be selected");
  Run("__node 1 renamed abc");
  EXPECT_EQ(posted, "Node abc not found");
  Run("__node 1 renamed " + Id(a));
  EXPECT_EQ(posted, "") << log;
  EXPECT_STREQ(a->GetLabel(), "renamed");
  EXPECT_EQ(result, std::to_string(base->GetId()));
  Run("__node 55");
  EXPECT_EQ(posted, "Unknown node operation (55)");
  Select({b});
  Run("__node 6");
  YarlWindow* general = PeekActiveWindow();
  ASSERT_NE(general, base);
  EXPECT_EQ(result, std::to_string(general->GetId()));
  EXPECT_EQ(general->GetKind(), YarlWindow::GENERAL);
  EXPECT_NE(general->GetYarlNode(c), nullptr);
  Run("__node 2");
  YarlWindow* overview = PeekActiveWindow();
  EXPECT_EQ(overview->GetKind(), YarlWindow::OVERVIEW);
  EXPECT_EQ(result, std::to_string(overview->GetId()));
}

}  // namespace
