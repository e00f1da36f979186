/*
 * These tests drive the editor's __info and __window commands through the YclEditor fixture. Each
 * Expect pair gives a script and the text it must return, and a failure comes back as a newline
 * followed by "Error:". The rows of one Expect run in order on the fixture's nodes a, b, c, arc
 * ab, base window and state, so a later row often reads what an earlier one set. Some tests also
 * check the model directly: flags, colours, window surfaces and the model consistency check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Config.h"
#include "Gutil.h"
#include "ModelCheck.h"
#include "NodeViewList.h"
#include "YclEditorFixture.h"

namespace {

using WindowInfo = YclEditor;

// Rows build on each other. The attribute "file" set by opcode 10 is read back by 4, position 5 6
// set by 8 is read by 1, and retyping to Module turns opcode 3's answer from 2 to 1. Once a is
// renamed alpha, lookup 5 0 alpha yields $a. Opcode 40 answers the name the first time and empty
// the second, once the attribute is gone.
TEST_F(WindowInfo, NodeOperations) {
  // The position is taken from a's view in the base window before any row moves it, so the first
  // position query compares against the starting coordinates.
  YarlNode* view = base->GetYarlNode(a);
  std::string position = std::to_string(view->GetX()) + " " + std::to_string(view->GetY());
  Expect({
      {"__info 0 $a", "a"},
      {"__info 1 $a", position.c_str()},
      {"__info 3 $a", "2"},
      {"__info 5 0 b", "$b"},
      {"__info 5 0 nobody", "\nError: Node nobody not found"},
      {"__info 6 $a", "1"},
      {"__info 4 $a", "\nError: No node attribute specified"},
      {"__info 10 $a file", "\nError: No node attribute value specified"},
      {"__info 10 $a file x.c", ""},
      {"__info 4 $a file", "x.c"},
      {"__info 4 $a loc", ""},
      {"__info 14 $a", "1"},
      {"__info 8 $a {5 6}", ""},
      {"__info 1 $a", "5 6"},
      {"__info 8 $a bogus", "\nError: Invalid node position bogus"},
      {"__info 9 $a Module", ""},
      {"__info 3 $a", "1"},
      {"__info 9 $a Nope", "\nError: Node type \"Nope\" is undefined!"},
      {"__info 17 $a call", "1"},
      {"__info 17 $b call in", "1"},
      {"__info 17 $b call out", "0"},
      {"__info 17 $b call", "0"},
      {"__info 17 $a any", "2"},
      {"__info 17 $a bogus", "\nError: Arc type \"bogus\" is undefined!"},
      {"__info 18 $a", ""},
      {"__info 19 $a", "0"},
      {"__info 7 $a alpha", ""},
      {"__info 7 $root alpha", "\nError: The node Root may not be renamed"},
      {"__info 0 $root", "Root"},
      {"__info 0 $a", "alpha"},
      {"__info 5 0 alpha", "$a"},
      {"__info 40 $a file", "file"},
      {"__info 40 $a file", ""},
      {"__info 40 $a", "\nError: No node attribute specified"},
      {"__info 0 999", "\nError: Node 999 not found"},
      {"__info 31 $a", "\nError: Arc $a not found"},
  });
  // Selecting a turns opcode 18 from empty to 1. Opcode 15 then filters a, shown by FilteredCount
  // 1 and the kFiltered flag, and 16 brings the count back to 0.
  state->SelectNode(a);
  Expect({{"__info 18 $a", "1"}});
  Expect({{"__info 15 $a", ""}});
  EXPECT_EQ(state->FilteredCount(), 1);
  EXPECT_TRUE(base->GetYarlNode(a)->TestFlag(YarlNode::kFiltered));
  Expect({{"__info 16 $a", ""}});
  EXPECT_EQ(state->FilteredCount(), 0);
}

// With a projection open, c has no view there. Opcode 6 answers 0 instead of failing, while
// opcodes 1 and 15 fail with the node's name.
TEST_F(WindowInfo, NodeWithoutViewInActiveWindow) {
  OpenProjection();
  Expect({
      {"__info 6 $c", "0"},
      {"__info 1 $c", "\nError: Yarlnode \"c\" does not exist"},
      {"__info 15 $c", "\nError: Yarlnode \"c\" does not exist"},
  });
}

// A position stored with opcode 32 reads back unchanged through 33. "{1 2 3x}" is taken without
// output, but a word with no numbers is refused.
TEST_F(WindowInfo, CanvasPositionsRoundTripThroughTheModel) {
  Expect({
      {"__info 32 $a {120 64}", ""},
      {"__info 33 $a", "120 64"},
      {"__info 32 $a {1 2 3x}", ""},
      {"__info 32 $a nothing", "\nError: Invalid node position nothing"},
  });
}

// Opcodes 42 and 43 walk ab's attributes, yielding weight and then empty, and 44 counts them.
// Opcode 41 answers the name once and empty once the attribute is deleted. Retyping to ref turns
// 23 from 1 to 0. For a missing arc, the lookup error comes before the invalid-operation error.
TEST_F(WindowInfo, ArcOperations) {
  Expect({
      {"__info 21 $ab", "$a"},
      {"__info 22 $ab", "$b"},
      {"__info 23 $ab", "1"},
      {"__info 20 $ab", "\nError: Arc names have not been implemented"},
      {"__info 27 $ab", "\nError: Arc names have not been implemented"},
      {"__info 29 $ab weight", "\nError: No arc attribute value specified"},
      {"__info 29 $ab {} 3", "\nError: No arc attribute specified"},
      {"__info 29 $ab weight 3", ""},
      {"__info 24 $ab weight", "3"},
      {"__info 42 $ab", "weight"},
      {"__info 43 $ab", ""},
      {"__info 44 $ab", "1"},
      {"__info 41 $ab weight", "weight"},
      {"__info 41 $ab weight", ""},
      {"__info 28 $ab ref", ""},
      {"__info 23 $ab", "0"},
      {"__info 28 $ab nope", "\nError: Invalid arc type nope"},
      {"__info 25 $ab", "\nError: Invalid operation (25)"},
      {"__info 25 999", "\nError: Arc 999 not found"},
  });
}

// Numbers past int in type words, positions and ids never wrap onto small ones: types
// are refused, positions brought into the world with an alert, and an id that names
// nothing is named as written.
TEST_F(WindowInfo, NumbersPastIntNeverWrap) {
  // 4294967300 would wrap to 4 in 32 bits; it is refused instead, and a keeps type 2. The x of
  // 4294967396 is first held at 2147483647 and then brought to 16777216, the value read back. The
  // id word "007x" is reported as arc 7.
  Expect({
      {"__info 9 $a 4294967300", "\nError: Node type \"4294967300\" is undefined!"},
      {"__info 3 $a", "2"},
      {"__yarlparam 18 19 4294967300", "-1"},
      {"__yarlparam 18 19 2", "2"},
      {"__edit 10 $a $b 4294967296", "\nError: Undefined arc type (4294967296)"},
      {"__info 8 $a {4294967396 7}",
       "\nAlert: World position 2147483647,7 brought into range: 16777216,7"},
      {"__info 1 $a", "16777216 7"},
      {"__info 28 -1 call", "\nError: Arc -1 not found"},
      {"__info 28 007x call", "\nError: Arc 7 not found"},
  });
}

// A contributor list is computed from the graph: a script neither sets nor deletes it,
// and a plain arc stands for itself.
TEST_F(WindowInfo, ContributorListsAreTheEditorsOwn) {
  // Operation 14 lists the contributors of ab, which for a plain arc is ab itself. The list is the
  // same before and after the refused set and delete.
  Expect({
      {"__info 29 $ab NumContribs 2147483647", "\nError: Arc attribute NumContribs is a contributor list, which the editor computes"},
      {"__operation 14 $ab", " $ab "},
      {"__info 29 $ab C0 7", "\nError: Arc attribute C0 is a contributor list, which the editor computes"},
      {"__info 41 $ab C0", "\nError: Arc attribute C0 is a contributor list, which the editor computes"},
      {"__operation 14 $ab", " $ab "},
  });
  // Every name a save passes over as a list's, not only the ones the list writes.
  for (const char* name : {"C0x", "C1x", "C01", "C-1", "C+3", "C00", "C1.5", "C2147483648"}) {
    // The refusal text, the set command and the delete command are built per name, so each name is
    // tried both ways.
    std::string refused = std::string("\nError: Arc attribute ") + name + " is a contributor list, which the editor computes";
    std::string set = std::string("__info 29 $ab ") + name + " v";
    std::string del = std::string("__info 41 $ab ") + name;
    Expect({{set.c_str(), refused.c_str()}, {del.c_str(), refused.c_str()}});
  }
  // ab has no attributes at first. "Cx1" and "C" are not list names, so both are stored and the
  // count becomes 2.
  Expect({{"__info 44 $ab", "0"}, {"__info 29 $ab Cx1 v", ""}, {"__info 29 $ab C v", ""}, {"__info 44 $ab", "2"}});
}

// An id word names an id only inside the range, read whole: none wraps onto Root's 1
// or another node's id. A retype onto the type of another arc between the same two
// nodes is refused.
TEST_F(WindowInfo, IdsAreReadWholeAndRetypesKeepArcsApart) {
  // Adding 2^32 gives a number whose low 32 bits equal ab's id. The lookup must fail and name the
  // whole number. Likewise 4294967297 and -4294967295 both reduce to Root's id 1 modulo 2^32.
  std::string wrappedArc = std::to_string(ab->GetId() + 4294967296LL);
  std::string notFound = "\nError: Arc " + wrappedArc + " not found";
  std::string deleteWrapped = "__edit 11 0 " + wrappedArc;
  Expect({
      {"__info 0 4294967297", "\nError: Node 4294967297 not found"},
      {"__info 0 -4294967295", "\nError: Node -4294967295 not found"},
      {"__info 21 [expr {$ab + 4294967296}]", notFound.c_str()},
      {"__edit 10 4294967297 $a call", "\nError: Node 4294967297 not found"},
      {deleteWrapped.c_str(), notFound.c_str()},
      {"__window 20 0 [expr {$a + 4294967296}] $b any", "0"},
      {"__window 20 0 $a $b any", "$ab"},
  });
  // The stderr output of the direct arc creation is captured and discarded, so it stays out of the
  // test log.
  testing::internal::CaptureStderr();
  // A second arc of type ref from a to b makes the retype of ab onto ref collide. ab then keeps
  // type 1, and a retype to composite still succeeds.
  GraphArc* ref = GutilCreate_arc(a, b, kRef);
  testing::internal::GetCapturedStderr();
  Expect({
      {"__info 28 $ab ref", "\nError: An arc of type ref already leads from a to b"},
      {"__info 23 $ab", "1"},
      {"__info 28 $ab composite", ""},
  });
  // The ref arc remains among a's out arcs, and the model check finds no fault after the refused
  // retype.
  EXPECT_EQ(a->OutArcs().Find(ref, compare_arcs), ref);
  EXPECT_EQ(ModelConsistencyFault(), "");
}

// Colour components are read back as 255 255 7 from {300 -1 7}. Argument counts include the
// command word, so "__info" alone counts 1 and four arguments count 6.
TEST_F(WindowInfo, TypesColoursSetsConfigurationAndVersion) {
  Expect({
      {"__info 35 call {300 -1 7}", ""},
      {"__info 34 call", "255 255 7"},
      {"__info 37 Module {1 2 3}", ""},
      {"__info 36 Module", "1 2 3"},
      {"__info 34 nope", "\nError: Invalid arc type nope"},
      {"__info 36 nope", "\nError: GETNODECOLOR: Invalid node type nope"},
      {"__info 37 nope {1 2 3}", "\nError: Invalid node type nope"},
      {"__info 35 call {1 2}", "\nError: Invalid color specification 1 2"},
      {"__info 35 call", "\nError: Invalid color specification "},
      {"__info 35 call {a {b}", "\nError: Invalid color specification a {b"},
      {"__info 39 nope", "\nError: Invalid node type nope"},
      {"__info 52 5", ""},
      {"__info 51", "vok"},
      {"__info 51", "\nError: Tcl-accessible sets are not implemented"},
      {"__info 52 5", ""},
      {"__info 52 3", ""},
      {"__info 56", "3"},
      {"__info 57", "2"},
      {"__info 54 5", "vok"},
      {"__info 53 5", ""},
      {"__info 54 5", ""},
      {"__info 55", ""},
      {"__info 57", ""},
      {"__info 62 YARLTESTKEY {$YARL/x}", ""},
      {"__info 70", "19-Nov-2002"},
      {"__info 71", "0"},
      {"__info 99", ""},
      {"__info", "\nError: Wrong number of arguments (1)"},
      {"__info 1 2 3 4 5", "\nError: Wrong number of arguments (6)"},
  });
  DomainColor color;
  // The domain keeps each component scaled by 256, so 255 is stored as 65280.
  ASSERT_TRUE(YinitGetDomain()->GetArcColor(kCall, color));
  EXPECT_EQ(color.red, 255 * 256);
  EXPECT_EQ(color.green, 255 * 256);
  EXPECT_EQ(color.blue, 7 * 256);
  // With flag 1, opcode 61 returns the value as configured. Without it, the answer matches
  // ConfigGet's expanded value.
  EXPECT_EQ(Run("__info 61 YARLTESTKEY 1"), "$YARL/x");
  std::string expanded = ConfigGet("YARLTESTKEY");
  EXPECT_EQ(Run("__info 61 YARLTESTKEY"), expanded);
}

// Opcode 12 starts the attribute walk and 13 continues it. Deleting loc, the next attribute,
// between calls lets the walk go on to zeta and then end empty.
TEST_F(WindowInfo, AttributeWalkSurvivesDeletionsBetweenCalls) {
  a->SetAttr("file", "f");
  a->SetAttr("loc", "1");
  a->SetAttr("zeta", "z");
  Expect({
      {"__info 12 $a", "file"},
      {"__info 40 $a loc", "loc"},
      {"__info 13 $a", "zeta"},
      {"__info 13 $a", ""},
  });
  Expect({{"__info 12 $a", "file"}});
  testing::internal::CaptureStderr();
  state->Reset();
  testing::internal::GetCapturedStderr();
  // After the reset node a no longer exists. subst fills in its old id, so the expected error
  // names the same number the command saw.
  EXPECT_EQ(Run("__info 13 $a"), Run("subst {\nError: Node $a not found}"));
}

// Viewport values are handed to Tcl so rows can compare against them. Each failing __window row
// ends with the returned window id, or with 0 when the window is missing or refused.
TEST_F(WindowInfo, WindowOperations) {
  YarlWindow* w = OpenProjection();
  BaseWindow* s = w->GetSurface();
  int ox = 0, oy = 0, width = 0, height = 0;
  w->GetViewport(&ox, &oy, &width, &height);
  Var("width", width);
  Var("height", height);
  Var("ox", ox);
  Var("oy", oy);
  Expect({
      {"__window 0 0", "$base"},
      {"__window 0 $w", "$w"},
      {"__window 1 $w 30 40", "$w"},
      {"__window 21 $w", "30"},
      {"__window 22 $w", "40"},
      {"__window 2 $w 300 200", "$w"},
      {"__window 4 $w", "$w"},
      {"__window 7 $w 0 0 hello", "$w"},
      {"__window 16 $w", "$width"},
      {"__window 17 $w", "$height"},
      {"__window 18 $w", "$ox"},
      {"__window 19 $w", "$oy"},
      {"__window 11 $w 1", "2"},
      {"__window 25 $w", "2"},
      {"__window 20 $w $a $b call", "$ab"},
      {"__window 20 $w $a $b any", "$ab"},
      {"__window 20 $w $a $b ref", "0"},
      {"__window 20 $w $a $b nope", "0"},
      {"__window 20 $w $b $a any", "0"},
      {"__window 26 $w 0 0 courier", "$w"},
      {"__window 99 $w", "\nError: Invalid operation (99)$w"},
      {"__window 0 77", "\nError: Window 77 not found0"},
      {"__window 3 $base", "\nError: This window may not be closed0"},
  });
  // These checks show the effects of the rows above: $w is the active window, iconified, sized
  // 300x200, showing "hello" in courier.
  EXPECT_EQ(WindowGetActive(), w);
  EXPECT_EQ(s->IsIconified(), 1);
  uint16_t sw = 0, sh = 0;
  s->GetSize(sw, sh);
  EXPECT_EQ(sw, 300);
  EXPECT_EQ(sh, 200);
  EXPECT_EQ(Surface(w)->Message(), "hello");
  EXPECT_STREQ(s->GetFont(), "courier");
  // Afterwards the surface is no longer iconified, the message is empty and the base window is
  // active again. Closing with opcode 3 then drops $w from the state.
  Expect({{"__window 5 $w", "$w"}, {"__window 8 $w", "$w"}, {"__window 0 0", "$base"}});
  EXPECT_EQ(s->IsIconified(), 0);
  EXPECT_EQ(Surface(w)->Message(), "");
  EXPECT_EQ(WindowGetActive(), base);
  Expect({{"__window 3 $w", "$w"}});
  EXPECT_FALSE(state->HasWindow(w));
}

// The node walk started on the base window with opcode 9 is continued by opcode 10 even when $w is
// named. It must give the base window's own order reversed, then 0.
TEST_F(WindowInfo, IterationsRunInReverseAndContinueWhateverWindowIsNamed) {
  OpenProjection();
  // The base window's views in its own order, reversed.
  std::vector<int> own;
  AvlIter it = nullptr;
  for (YarlNode* v = base->FirstYarlNode(it); v != nullptr; v = base->NextYarlNode(it))
    own.push_back(v->GetNode()->GetId());
  std::vector<int> got;
  got.push_back(std::stoi(Run("__window 9 $base 1")));
  for (int i = 0; i < 3; ++i) got.push_back(std::stoi(Run("__window 10 $w")));
  std::vector<int> want(own.rbegin(), own.rend());
  want.push_back(0);
  EXPECT_EQ(got, want);

  // Opcode 23 starts a walk that yields $b, and 24 continues it to $a and then 0.
  Expect({
      {"__window 23 $w", "$b"},
      {"__window 24 0", "$a"},
      {"__window 24 0", "0"},
  });
  // The base window's arcs, out arcs of each view in its own order, reversed; arc sets
  // follow addresses, so the order is read from the window rather than written down.
  std::vector<int> arcs;
  it = nullptr;
  for (YarlNode* v = base->FirstYarlNode(it); v != nullptr; v = base->NextYarlNode(it)) {
    AvlIter ai = nullptr;
    for (YarlArc* arc = v->FirstArc(ai, YarlNode::kOutArcs); arc != nullptr;
         arc = v->NextArc(ai, YarlNode::kOutArcs)) {
      // Arc views with no model arc behind them are left out of the expected list.
      if (arc->GetArc() != nullptr) arcs.push_back(arc->GetArc()->GetId());
    }
  }
  std::vector<int> wantArcs(arcs.rbegin(), arcs.rend());
  wantArcs.push_back(0);
  std::vector<int> gotArcs{std::stoi(Run("__window 12 $base 1"))};
  // The loop stops at the 0 that ends the walk, or once it has more entries than expected, so a
  // walk that never ends cannot hang the test.
  while (gotArcs.back() != 0 && gotArcs.size() <= wantArcs.size())
    gotArcs.push_back(std::stoi(Run("__window 13 0")));
  EXPECT_EQ(gotArcs, wantArcs);
  // Three entries means two arcs followed by the terminating 0.
  EXPECT_EQ(wantArcs.size(), 3u);
}

// After the projection closes, continuing its node walk fails with a trailing 0, and continuing
// its arc walk simply answers 0. After a reset, opcode 24 fails in the same way.
TEST_F(WindowInfo, IterationsOverClosedWindowsAnswerAsForMissingNodes) {
  OpenProjection();
  // The projection's own order follows addresses; only what comes after closing counts.
  EXPECT_NE(Run("__window 9 $w 1"), "0");
  Expect({{"__window 12 $w 1", "$ab"}, {"__window 23 $w", "$b"}});
  Expect({{"__window 3 $w", "$w"}});
  Expect({
      {"__window 10 0", "\nError: Node does not exist0"},
      {"__window 13 0", "0"},
  });
  testing::internal::CaptureStderr();
  state->Reset();
  testing::internal::GetCapturedStderr();
  Expect({{"__window 24 0", "\nError: Node does not exist0"}});
}

// A window closed from within a posting (the window manager's close, or a script's destroy,
// while the dialog is up) stays until the command that posted returns: that command goes
// on with the window, its nodes and views, and the close is carried out after it.
TEST_F(WindowInfo, ClosesDuringAPostingWaitForTheCommandToReturn) {
  // Each case pairs a command that posts a range alert with a close to run from inside that
  // posting.
  struct Case {
    const char* posting;
    const char* close;
  };
  const Case cases[] = {
      {"__yarlparam 3 1000; __scale 0; __scale 0", "__event destroy $::w"},
      {"__yarlparam 3 1000; __scale 0; __scale 0", "__window 3 $::w"},
      {"__info 8 $a {99999999 0}", "__event destroy $::w"},
      {"__info 8 $a {99999999 0}", "__file 0"},
  };
  // The proc runs the close only once, since it clears ::close first. It then records the position
  // of the window, which must still answer while the command is unfinished.
  Tcl_Eval(interp,
           "proc w_yarlerr {path text kind} {\n"
           "  if {$::close ne {}} {\n"
           "    set c $::close; set ::close {}\n"
           "    uplevel #0 $c\n"
           "    lappend ::during [__window 21 $::w]\n"
           "  }\n"
           "  return 0\n"
           "}");
  for (const Case& c : cases) {
    YarlWindow* w = OpenProjection();
    int id = w->GetId();
    Tcl_SetVar(interp, "close", c.close, TCL_GLOBAL_ONLY);
    Tcl_SetVar(interp, "during", "", TCL_GLOBAL_ONLY);
    std::string result = Run(c.posting);
    // The range alert in the result shows that the posting happened.
    EXPECT_NE(result.find("brought into range"), std::string::npos) << c.posting << ": " << result;
    std::string during = Tcl_GetVar(interp, "during", TCL_GLOBAL_ONLY);
    EXPECT_EQ(during.find("Error"), std::string::npos) << c.posting << " / " << c.close << ": " << during;
    // Once the command has returned, the window is gone, nothing was freed under the command, and
    // the model is consistent.
    EXPECT_EQ(state->WindowById(id), nullptr) << c.posting << " / " << c.close;
    EXPECT_EQ(YarlWindow::FreedUnderCommand(), 0) << err;
    EXPECT_EQ(ModelConsistencyFault({}), "");
    // Parameter 3 goes back to 100, so the next case starts from the same zoom percentage.
    Run("__yarlparam 3 100");
  }
}

}  // namespace
