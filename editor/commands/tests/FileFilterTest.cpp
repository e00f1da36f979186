/*
 * Tests the editor's __file, __filter and __server commands on the YclEditor fixture, which
 * supplies the state, the base window, nodes a, b and c, arc ab and the Tcl interpreter. Expect
 * runs each command and compares its answer text, errors included. The tests then check the editor
 * state and windows directly. The FileFilter fixture gives every test its own configuration file
 * through CFGFILE.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Config.h"
#include "Cursors.h"
#include "YclEditorFixture.h"

namespace {

// Each test gets a fresh configuration file. The base SetUp must run first, since WriteFile and
// ConfigSet come from the fixture it prepares.
class FileFilter : public YclEditor {
 protected:
  void SetUp() override {
    YclEditor::SetUp();
    // A new graph rereads the configuration file's directory keys.
    ConfigSet("CFGFILE", WriteFile("yarlcfg.env", "# test\n").c_str());
  }
};

// Closing the projection leaves the base window active. The same close on the base window is then
// refused. Unknown operation numbers, negative ones included, are echoed back in the error.
TEST_F(FileFilter, FileOperations) {
  YarlWindow* w = OpenProjection();
  Expect({{"__file 2", ""}});
  EXPECT_FALSE(state->HasWindow(w));
  EXPECT_EQ(WindowGetActive(), base);
  Expect({
      {"__file 2", "\nError: This window may not be closed"},
      {"__file 5", "\nError: Invalid operation (5)"},
      {"__file 21", "\nError: Invalid operation (21)"},
      {"__file -1", "\nError: Invalid operation (-1)"},
      {"__file 1", ""},
      {"__file 12 wait", ""},
  });
  // "__file 12 wait" leaves the busy cursor up until "__file 12 go". A wait followed by a bare
  // "__file 12" also ends on the normal cursor.
  EXPECT_EQ(EditorCursorKind(), CURSOR_BUSY);
  Expect({{"__file 12 go", ""}});
  EXPECT_EQ(EditorCursorKind(), CURSOR_NORMAL);
  Expect({{"__file 12 wait", ""}, {"__file 12", ""}});
  EXPECT_EQ(EditorCursorKind(), CURSOR_NORMAL);

  // The second projection gives the filtered node a view outside the base window. "__file 6" must
  // clear both the selection and the filter from there.
  OpenProjection();
  state->SelectNode(a);
  state->FilterNode(WindowGetActive()->GetYarlNode(b));
  Expect({{"__file 6", ""}});
  EXPECT_EQ(state->SelectedCount(), 0);
  EXPECT_EQ(state->FilteredCount(), 0);
  Expect({{"__file 7", ""}});
  ASSERT_NE(GetClipWindow(), nullptr);
  EXPECT_TRUE(state->HasWindow(GetClipWindow()));
  // "__file 0" leaves a single window, even after a projection and the clip window were opened.
  Expect({{"__file 0", ""}});
  EXPECT_EQ(state->Windows()->Count(), 1);
}

TEST_F(FileFilter, NewGraphLeavesOnlyRootAndTheBaseWindowAtItsPlace) {
  OpenProjection();
  state->SelectNode(a);
  base->SetScaleX(3.0f);
  base->GetSurface()->SetGeometry(1, 2, 3, 4);
  // The scale and geometry set above are there to show that a new graph resets them.
  Expect({{"__file 10", ""}});
  EXPECT_EQ(state->NodeCount(), 1);
  ASSERT_NE(GetRootNode(), nullptr);
  EXPECT_EQ(GetRootNode()->GetId(), 1);
  EXPECT_STREQ(GetRootNode()->GetLabel(), "Root");
  EXPECT_EQ(state->Windows()->Count(), 1);
  EXPECT_EQ(base->GetRootNode(), GetRootNode());
  EXPECT_FLOAT_EQ(base->GetScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(base->GetScaleY(), 1.0f);
  int x = 0, y = 0, w = 0, h = 0;
  GetRootLocation(&x, &y);
  GetRootFrameDim(&w, &h);
  int sx = 0, sy = 0;
  base->GetSurface()->GetPosition(sx, sy);
  uint16_t sw = 0, sh = 0;
  base->GetSurface()->GetSize(sw, sh);
  // The base surface must sit exactly on the root's location and frame, whatever SetGeometry(1, 2,
  // 3, 4) left.
  EXPECT_EQ(std::vector<int>({sx, sy, sw, sh}), std::vector<int>({x, y, w, h}));
  EXPECT_EQ(YinitGetDomain()->NumNodeTypes(), 5);
}

TEST_F(FileFilter, VisitorSeesEveryNodeOnceAndEachArcRightAfterItsFirstEnd) {
  // A self-arc on c has the same node at both ends. It must still be reported once, right after c.
  new_grapharc(kRef, c, c, 0);
  Tcl_Eval(interp, "set ::seen {}; proc visit {id kind} { lappend ::seen $kind $id }");
  Expect({{"__file 11 visit", ""}});
  std::string seen = Tcl_GetVar(interp, "seen", TCL_GLOBAL_ONLY);
  std::vector<std::pair<std::string, int>> items;
  std::stringstream in(seen);
  std::string kind;
  // Reads back the "kind id" pairs that visit appended.
  for (int id; in >> kind >> id;) items.emplace_back(kind, id);
  std::vector<int> nodes;
  std::map<int, int> arcSeen;
  int lastNode = 0;
  for (auto& [k, id] : items) {
    if (k == "node") {
      nodes.push_back(id);
      lastNode = id;
      continue;
    }
    ++arcSeen[id];
    GraphArc* arc = state->ArcById(id);
    ASSERT_NE(arc, nullptr);
    // The smaller end id is the node the walk reaches first. For the c-to-c arc both ends give c's
    // id.
    int first = std::min(arc->GetSource()->GetId(), arc->GetDestination()->GetId());
    EXPECT_EQ(lastNode, first) << "arc " << id;
  }
  std::vector<int> all;
  AvlIter it = nullptr;
  // Nodes must arrive in the state's own FirstNode/NextNode order.
  for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) all.push_back(n->GetId());
  EXPECT_EQ(nodes, all);
  EXPECT_EQ(static_cast<int>(arcSeen.size()), state->ArcCount());
  for (auto& [id, n] : arcSeen) EXPECT_EQ(n, 1) << "arc " << id;
}

// What the visitor returns is dropped as it is: a list it grows and returns at every call
// is never made into a text, which would cost the list's length at each call.
TEST_F(FileFilter, VisitorsAnswersAreNeverMadeIntoTexts) {
  // Each call counts whether ::items already carries a string form before it is grown.
  Tcl_Eval(interp,
           "set ::items {}\n"
           "set ::texts 0\n"
           "proc visit {id kind} {\n"
           "  if {[llength $::items] &&\n"
           "      ![string match {*no string representation*} [tcl::unsupported::representation $::items]]} {\n"
           "    incr ::texts\n"
           "  }\n"
           "  lappend ::items $id\n"
           "}");
  Expect({{"__file 11 visit", ""}});
  // More than five items show the walk ran far enough. A count of 0 means no call saw a string
  // form.
  ASSERT_EQ(Tcl_Eval(interp, "list [expr {[llength $::items] > 5}] $::texts"), TCL_OK);
  EXPECT_STREQ(Tcl_GetStringResult(interp), "1 0");
}

TEST_F(FileFilter, VisitorThatStartsANewGraphEndsTheWalkOverWhatHasGone) {
  Tcl_Eval(interp,
           "set ::seen {}\n"
           "proc visit {id kind} {\n"
           "  lappend ::seen $kind\n"
           "  if {$kind eq {node} && $id == $::a} { __file 10 }\n"
           "}");
  Expect({{"__file 11 visit", ""}});
  std::string seen = Tcl_GetVar(interp, "seen", TCL_GLOBAL_ONLY);
  // Root and its three level arcs, then a; everything after it has gone.
  EXPECT_EQ(seen, "node arc arc arc node");
  EXPECT_EQ(state->NodeCount(), 1);
}

TEST_F(FileFilter, DatabaseLoadIntoAGraphKeepsItsIds) {
  // DBDIR points at the fixture's temporary directory, so both database operations work there.
  ConfigSet("DBDIR", dir_.path().c_str());
  Expect({{"__file 3", ""}});
  int before = state->NodeCount();
  Expect({{"__file 4", ""}});
  // Three nodes are added while a, b and ab still resolve to the same objects by id.
  EXPECT_EQ(state->NodeCount(), before + 3);
  EXPECT_EQ(state->NodeById(a->GetId()), a);
  EXPECT_EQ(state->NodeById(b->GetId()), b);
  EXPECT_EQ(state->ArcById(ab->GetId()), ab);
  EXPECT_EQ(base->YarlNodeCount(), 6);
}

TEST_F(FileFilter, MarksLabelsAndFilteredViews) {
  // Every __filter answer ends in "0". With nothing selected, operations 0 and 4 refuse.
  Expect({
      {"__filter 0", "\nError: At least one node must be selected0"},
      {"__filter 4", "\nError: At least one node must be selected0"},
      {"__filter 77", "\nError: Unknown filter operation (77)0"},
      {"__filter 9", "0"},
      {"__filter 11", "0"},
  });
  state->SelectNode(a);
  state->SelectNode(b);
  YarlNode* va = base->GetYarlNode(a);
  Expect({{"__filter 0", "0"}});
  EXPECT_FALSE(va->TestFlag(YarlNode::kMark));
  Expect({{"__filter 1", "0"}, {"__filter 2", "0"}});
  EXPECT_TRUE(va->TestFlag(YarlNode::kMark));
  EXPECT_TRUE(va->TestFlag(YarlNode::kHideLabel));
  Expect({{"__filter 3", "0"}, {"__filter 4", "0"}, {"__filter 11", "2"}});
  EXPECT_FALSE(va->TestFlag(YarlNode::kHideLabel));
  EXPECT_TRUE(va->TestFlag(YarlNode::kFiltered));
  // Operations 9 and 10 return the filtered nodes one per call, then 0. Their order is not fixed,
  // so both orders are accepted.
  std::string first = Run("__filter 9");
  std::string second = Run("__filter 10");
  EXPECT_EQ(Run("__filter 10"), "0");
  std::string ids = Run("subst {$a $b}");
  EXPECT_TRUE(first + " " + second == ids || second + " " + first == ids) << first << " " << second;
  Expect({{"__filter 5", "0"}, {"__filter 11", "0"}});
  EXPECT_FALSE(va->TestFlag(YarlNode::kFiltered));
}

TEST_F(FileFilter, FilteredWalkPassesOverViewsOfAClosedWindow) {
  YarlWindow* w = OpenProjection();
  state->FilterNode(base->GetYarlNode(c));
  state->FilterNode(w->GetYarlNode(a));
  // The walk returns a from w. Once w is closed, it moves on to c in the base window instead of
  // w's freed views.
  Expect({{"__filter 9", "$a"}, {"__window 3 $w", "$w"}, {"__filter 10", "$c"}, {"__filter 10", "0"}});
}

TEST_F(FileFilter, SavedAndHiddenTypeFilters) {
  YarlWindow* w = OpenProjection();
  FilterPair* arcs = w->ArcFilter();
  FilterPair* nodes = w->NodeFilter();
  Expect({{"__filter 6 any", "0"}, {"__filter 8 0 arc", "0"}});
  // "any" hides all four arc types, so no arc stays visible.
  for (int t = 0; t < 4; ++t) EXPECT_TRUE(arcs->hidden.GetBit(t)) << t;
  EXPECT_EQ(w->CountVisibleArcs(), 0);
  // "__filter 12 call" answers 1 while calls are hidden and 0 once "none" shows them again.
  Expect({{"__filter 12 call", "1"}, {"__filter 6 none", "0"}, {"__filter 8 0 arc", "0"},
          {"__filter 12 call", "0"}});
  EXPECT_EQ(w->CountVisibleArcs(), 1);
  // The saved bit is the opposite of the hidden one, whatever it was before.
  Expect({{"__filter 6 call", "0"}, {"__filter 6 call", "0"}});
  EXPECT_TRUE(arcs->saved.GetBit(kCall));
  Expect({{"__filter 7 Function $base", "0"}});
  EXPECT_FALSE(nodes->saved.GetBit(kFunction));
  EXPECT_TRUE(base->NodeFilter()->count == 0 || base->NodeFilter()->saved.GetBit(kFunction));
  Expect({{"__filter 7 Function", "0"}, {"__filter 8 $base node", "0"}, {"__filter 13 Function", "1"},
          {"__filter 13 Function $base", "0"}, {"__filter 13 Nope", "0"}});
  // Numbers the domain has no type for size nothing.
  Expect({{"__filter 6 99999999", "0"}, {"__filter 6 -5", "0"}, {"__filter 7 4000", "0"}});
  // Out-of-range numbers leave the type counts at four arc types and five node types.
  EXPECT_EQ(arcs->count, 4);
  EXPECT_EQ(nodes->count, 5);
  EXPECT_EQ(arcs->saved.Size(), 4);
  Expect({{"__filter 12 99999999", "0"}, {"__filter 6 call 77", "\nError: Incorrect window (77) specified0"}});
}

TEST_F(FileFilter, ServerHooks) {
  // Operations 14, 15, 21 and 22 answer empty; 16 is rejected as invalid.
  Expect({{"__server 14", ""}, {"__server 15 x y", ""}, {"__server 21", ""}, {"__server 22", ""},
          {"__server 16", "\nError: Invalid operation (16)"}});
}

}  // namespace
