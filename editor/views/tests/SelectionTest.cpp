/*
 * Exercises the editor's selection, filtering and window bookkeeping on top of EditorFixture's
 * recording base window. The Selection fixture adds functions a and b, joined by a call arc, to
 * the base window. The helpers turn figure sets into diffs and line counts, build id-keyed AvlSets
 * of nodes for windows and set operations, and write or read the GLOBAL section through a
 * temporary file. Drawing checks compare figure sets before and after, since a redraw toggles
 * figures. Model checks go through EditorState, the Window* and Gutil* calls and
 * ModelConsistencyFault.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "Gutil.h"
#include "ModelCheck.h"
#include "GutilViews.h"
#include "NodeViewList.h"

namespace {

using Figures = std::set<RecordedFigure>;

// What changed on a surface: the figures drawn an odd number of times since `before`.
Figures Changed(const Figures& before, const Figures& after) {
  Figures out;
  // set_symmetric_difference needs both inputs in the same order the sets use, so the comparator
  // is RecordedFigure's own operator<.
  std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                std::inserter(out, out.end()),
                                [](const RecordedFigure& a, const RecordedFigure& b) { return a < b; });
  return out;
}

int Lines(const Figures& figures) {
  return static_cast<int>(std::count_if(figures.begin(), figures.end(), [](const RecordedFigure& f) {
    return f.kind == RecordedFigure::kLine;
  }));
}

// Each node is keyed by its id under compare_id, the layout the window constructors, DrawNodeSet
// and MoveNodeSet take here. The caller owns the returned set.
std::unique_ptr<AvlSet> SetOf(std::initializer_list<GraphNode*> nodes) {
  auto set = std::make_unique<AvlSet>();
  for (GraphNode* n : nodes) {
    int id = n->GetId();
    set->Store(&id, n, compare_id);
  }
  return set;
}

std::string GlobalText(EditorState* state) {
  // WriteGlobal writes to a FILE, so the text goes through a temporary file and is read back one
  // character at a time to get it exactly.
  FILE* f = std::tmpfile();
  state->WriteGlobal(f);
  std::rewind(f);
  std::string text;
  for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

// Stderr is captured only around ReadGlobal, so err holds only that call's alerts. The result is
// passed back unchanged: 1 where the section was taken and 0 where it was refused.
int ReadGlobalText(EditorState* state, const std::string& text, std::string* err) {
  FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  testing::internal::CaptureStderr();
  int result = state->ReadGlobal(f);
  *err = testing::internal::GetCapturedStderr();
  std::fclose(f);
  return result;
}

// Two functions a -> b (call) shown in the base window at known places.
class Selection : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    testing::internal::CaptureStderr();
    va = GutilNewNode(base, "a", kFunction, 10, 10);
    vb = GutilNewNode(base, "b", kFunction, 200, 10);
    // Stderr is captured while the nodes and arc are made, so alerts from set-up do not reach the
    // test output.
    GutilNewArc(base, kCall, va, vb);
    testing::internal::GetCapturedStderr();
    a = va->GetNode();
    b = vb->GetNode();
    // ab is the call arc made just above, looked up from a.
    ab = a->FindArc(b, 1);
  }
  YarlNode* va = nullptr;
  YarlNode* vb = nullptr;
  GraphNode* a = nullptr;
  GraphNode* b = nullptr;
  GraphArc* ab = nullptr;
};

TEST_F(Selection, SelectingTwiceOrDeselectingAnUnselectedNodeDrawsNothing) {
  RecordingWindow* s = Surface(base);
  state->SelectNode(a);
  // The view flag reads 0 while the node is selected and 1 once it is deselected.
  EXPECT_EQ(a->GetViews()->GetFlag(), 0);
  EXPECT_EQ(state->GetCurrentNode(), a);
  s->ClearCalls();
  state->SelectNode(a);
  state->DeselectNode(b);
  // Selecting a again and deselecting b, which was never selected, both leave the surface's call
  // log empty.
  EXPECT_TRUE(s->Calls().empty());
  EXPECT_EQ(state->SelectedCount(), 1);
  Figures before = s->Figures();
  state->DeselectNode(a);
  EXPECT_FALSE(s->Calls().empty());
  EXPECT_EQ(a->GetViews()->GetFlag(), 1);
  EXPECT_EQ(state->GetCurrentNode(), nullptr);
  EXPECT_EQ(state->SelectedCount(), 0);
  testing::internal::CaptureStderr();
  state->SelectNode(nullptr);
  state->DeselectNode(nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("alert: NULL node pointer\n"), std::string::npos);
  EXPECT_NE(err.find("alert: NULL graph node\n"), std::string::npos);
}

TEST_F(Selection, RectangleTogglesAndSkipsHiddenTypesAndFilteredViews) {
  // One rectangle large enough to cover every view. Its two corners are passed in either order,
  // and both orders select the same area.
  int wide[2][3] = {{-100000, -100000, 0}, {100000, 100000, 0}};
  state->SelectNode(a);
  // The rectangle toggles rather than adds. Here a, already selected, is deselected and b is
  // selected.
  state->SelectInRect(base, wide[1], wide[0]);
  EXPECT_EQ(va->IsDeselected(), 1);
  EXPECT_EQ(vb->IsDeselected(), 0);
  state->FilterNode(vb);
  // The filtered vb is skipped, so only a toggles back. b stays selected from the previous
  // rectangle.
  state->SelectInRect(base, wide[0], wide[1]);
  EXPECT_EQ(va->IsDeselected(), 0);
  EXPECT_EQ(vb->IsDeselected(), 0);
  state->UnfilterNode(vb);
  // The base window knows no node types; a projection hides one of its five.
  YarlWindow* other = new YarlWindow(SetOf({a, b}).get(), YarlWindow::PROJECTION, 0, 5, 4, 0, 0);
  state->AddWindow(other);
  other->NodeFilter()->hidden.SetBit(kFunction);
  // Both a and b are Function nodes, so hiding that type makes the rectangle in this window touch
  // nothing and the count stays at 2.
  state->SelectInRect(other, wide[0], wide[1]);
  EXPECT_EQ(state->SelectedCount(), 2);
  other->NodeFilter()->hidden.ClearBit(kFunction);
  state->SelectInRect(other, wide[0], wide[1]);
  EXPECT_EQ(state->SelectedCount(), 0);
  // A third toggle selects both again, which the count of 2 after the rectangle beside them
  // depends on.
  state->SelectInRect(other, wide[0], wide[1]);
  // A rectangle beside both boxes touches neither.
  YarlPoint min, max;
  base->NodeExtents(vb, &min, &max);
  // The rectangle starts one unit past vb's maximum corner, so it misses vb. a lies further left,
  // so it misses a as well.
  int beside[2][3] = {{max.x + 1, max.y + 1, 0}, {max.x + 50, max.y + 50, 0}};
  state->SelectInRect(base, beside[0], beside[1]);
  EXPECT_EQ(state->SelectedCount(), 2);
  testing::internal::CaptureStderr();
  state->SelectInRect(nullptr, wide[0], wide[1]);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("error: NULL yarl window\n"), std::string::npos);
}

TEST_F(Selection, InvertSelectsTheOthersOfTheActiveWindow) {
  state->SelectNode(a);
  // Inversion toggles every view of the active window: a was selected and ends unselected, and b
  // is now selected.
  state->InvertSelection();
  EXPECT_EQ(state->SelectedCount(), 1);
  EXPECT_EQ(va->IsDeselected(), 1);
  EXPECT_EQ(vb->IsDeselected(), 0);
  auto list = std::make_unique<List>();
  GraphNode* c = GutilNewNode(base, "c", kFunction, 300, 300)->GetNode();
  state->SelectNode(c);
  state->SelectNode(a);
  list->Prepend(root);
  // The root prepended beforehand does not come back. The list holds the three selected nodes, c,
  // a and b, ordered from highest id to lowest.
  state->GetSelectedNodes(list.get());
  std::vector<GraphNode*> got;
  for (void* n = list->First(); n != nullptr; n = list->Next()) got.push_back(static_cast<GraphNode*>(n));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_TRUE(got[0]->GetId() > got[1]->GetId() && got[1]->GetId() > got[2]->GetId());
}

TEST_F(Selection, DrawingASetDrawsASharedArcOnce) {
  RecordingWindow* s = Surface(base);
  auto both = SetOf({a, b});
  Figures before = s->Figures();
  // Both boxes and the single arc between them are drawn once each.
  state->DrawNodeSet(both.get());
  Figures changed = Changed(before, s->Figures());
  // Both boxes and the arc toggled; an arc drawn twice would have left no line.
  EXPECT_GT(Lines(changed), 0);
  state->DrawNodeSet(both.get());
  // Drawing the same set a second time toggles everything back, restoring the surface exactly.
  EXPECT_EQ(s->Figures(), before);
  auto one = SetOf({a});
  // A set holding only a still draws the arc to b. The second call toggles it away again before
  // the test ends.
  state->DrawNodeSet(one.get());
  EXPECT_GT(Lines(Changed(before, s->Figures())), 0);
  state->DrawNodeSet(one.get());
}

TEST_F(Selection, MovingASetMovesTheActiveWindowsViewsOnly) {
  auto set = SetOf({a});
  YarlWindow* other = new YarlWindow(SetOf({a, b}).get(), YarlWindow::PROJECTION, 0, 5, 4, 0, 0);
  state->AddWindow(other);
  YarlNode* vo = other->GetYarlNode(a);
  ASSERT_NE(vo, nullptr);
  int ox = vo->GetX();
  int x = va->GetX();
  RecordingWindow* s = Surface(base);
  s->ClearCalls();
  // A zero move leaves the view where it was.
  state->MoveNodeSet(set.get(), 0, 0);
  EXPECT_EQ(va->GetX(), x);
  state->MoveNodeSet(set.get(), 30, 40);
  EXPECT_EQ(va->GetX(), x + 30);
  // With SetAllViews(0) only the active window's view moves, and the projection's view of a keeps
  // its x.
  EXPECT_EQ(vo->GetX(), ox);
  state->SetAllViews(1);
  // Once all views are on, the 5-unit move reaches both the base view and the projection view.
  state->MoveNodeSet(set.get(), 5, 0);
  EXPECT_EQ(va->GetX(), x + 35);
  EXPECT_EQ(vo->GetX(), ox + 5);
  state->SetAllViews(0);
}

TEST_F(Selection, GlobalSectionIsWrittenExactly) {
  state->SelectNode(b);
  state->SelectNode(a);
  char expected[128];
  // Selected b and then a, yet the ids are written as a then b. The line gives the count, three
  // spaces, then each id followed by a space. -1 stands for no selected arc, and the last line
  // lists the filtered views in the same form.
  std::snprintf(expected, sizeof expected, "GLOBAL\n2   %d %d \n-1\n0   \n", a->GetId(), b->GetId());
  EXPECT_EQ(GlobalText(state), expected);
  state->ClearSelection();
  state->SelectGraphArc(ab);
  state->FilterNode(vb);
  state->FilterNode(va);
  // Filtering vb before va also writes the ids in the order a, b. The arc line now carries ab's
  // id.
  std::snprintf(expected, sizeof expected, "GLOBAL\n0   \n%d\n2   %d %d \n", ab->GetId(), a->GetId(),
                b->GetId());
  EXPECT_EQ(GlobalText(state), expected);
}

TEST_F(Selection, GlobalSectionReadsBackSelectionArcAndFilters) {
  state->SelectNode(a);
  state->SelectGraphArc(ab);
  state->FilterNode(vb);
  std::string text = GlobalText(state);
  // Everything the section records is cleared, so reading it back must restore the selection, the
  // arc and the filter.
  state->ClearSelection();
  state->DeselectArc();
  state->UnfilterAll();
  std::string err;
  EXPECT_EQ(ReadGlobalText(state, text, &err), 1);
  EXPECT_EQ(err, "");
  // Writing again after the read gives the same text, so selection order and spacing survive a
  // round trip.
  EXPECT_EQ(GlobalText(state), text);
  EXPECT_EQ(state->GetSelectedArc(), base->GetYarlArc(ab));
  EXPECT_TRUE(vb->TestFlag(YarlNode::kFiltered));
}

// One malformed GLOBAL text, the value ReadGlobal must return for it and the alert text it must
// print.
struct GlobalCase {
  const char* text;
  int result;
  const char* message;
};

class GlobalReading : public Selection, public testing::WithParamInterface<GlobalCase> {};

TEST_P(GlobalReading, ReportsEachFault) {
  const GlobalCase& c = GetParam();
  std::string err;
  EXPECT_EQ(ReadGlobalText(state, c.text, &err), c.result);
  // Each message is looked for as a whole line, from the "alert: " prefix through to the newline.
  EXPECT_NE(err.find(std::string("alert: ") + c.message + "\n"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GlobalReading,
    testing::Values(GlobalCase{"", 0, "Error - Corrupt GLOBAL section"},
                    GlobalCase{"VIEW 0", 0, "Error - Corrupt GLOBAL section"},
                    GlobalCase{"GLOBAL\nx", 0, "Error - Corrupt selection section"},
                    GlobalCase{"GLOBAL\n2   1 ", 0, "Error - Corrupt selection list"},
                    GlobalCase{"GLOBAL\n1 999\n-1\n0\n", 1, "Warning: Selected node doesn't exist, ignored!"},
                    GlobalCase{"GLOBAL\n0\n-1\n", 0, "Error - Corrupt filter section"},
                    GlobalCase{"GLOBAL\n0\n-1\n2 999", 0, "Error - Corrupt filter list"},
                    GlobalCase{"GLOBAL\n0\n-1\n1 999\n", 1, "Warning: Selected node doesn't exist, ignored!"},
                    // Root is shown nowhere, so it has no view to filter.
                    GlobalCase{"GLOBAL\n0\n-1\n1 1\n", 1, "Warning - Selected node doesn't exist, ignored!"}));

TEST_F(Selection, FilteredListAndArcSelectionByWindow) {
  YarlWindow* other = new YarlWindow(SetOf({a, b}).get(), YarlWindow::PROJECTION, 0, 5, 4, 0, 0);
  state->AddWindow(other);
  List views;
  views.Prepend(va);
  views.Prepend(other->GetYarlNode(a));
  views.Prepend(vb);
  // Only base's views from the list are filtered. The projection's view of a is left alone, giving
  // 2.
  state->FilterWindowNodes(&views, base);
  EXPECT_EQ(state->FilteredCount(), 2);
  EXPECT_EQ(state->FirstFiltered(), va);  // most recently filtered first
  EXPECT_EQ(state->NextFiltered(), vb);
  state->FilterNodes(&views);
  EXPECT_EQ(state->FilteredCount(), 5);
  // Unfiltering base drops its views and leaves only the projection's view of a filtered.
  state->UnfilterWindow(base);
  EXPECT_EQ(state->FilteredCount(), 1);
  EXPECT_FALSE(va->TestFlag(YarlNode::kFiltered));
  EXPECT_TRUE(other->GetYarlNode(a)->TestFlag(YarlNode::kFiltered));
  state->UnfilterAll();
  EXPECT_EQ(state->FilteredCount(), 0);
  Figures before = Surface(base)->Figures();
  state->SelectGraphArc(ab);
  EXPECT_EQ(state->GetSelectedArc(), base->GetYarlArc(ab));
  // Selecting the arc in the base window changes the base surface.
  EXPECT_NE(Surface(base)->Figures(), before);
  // An overview shows level arcs only, so the call has no view there.
  YarlWindow* over = new YarlWindow(root, YarlWindow::OVERVIEW, -1, 5, 4, 0, 0);
  state->AddWindow(over);
  WindowSetActive(over);
  testing::internal::CaptureStderr();
  // The overview is active and has no view of the call arc. The deselect alerts and keeps the
  // selection.
  state->DeselectGraphArc(ab);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("alert: Arc not found in window\n"),
            std::string::npos);
  EXPECT_NE(state->GetSelectedArc(), nullptr);
  WindowSetActive(base);
  state->DeselectGraphArc(ab);
  EXPECT_EQ(state->GetSelectedArc(), nullptr);
  // With base active again the deselect succeeds, and it toggles the arc's figures back to how
  // they were before the selection.
  EXPECT_EQ(Surface(base)->Figures(), before);
  state->RedisplayAll();
  // RedisplayAll also redraws windows that are not active, such as the projection.
  EXPECT_FALSE(Surface(other)->Calls().empty());
}

TEST_F(Selection, ClosingAWindowThatIsNotActiveStillActivatesTheBase) {
  YarlWindow* other = new YarlWindow(SetOf({a}).get(), YarlWindow::PROJECTION, 0, 5, 4, 0, 0);
  state->AddWindow(other);
  // The newest window comes first, and the base follows it.
  EXPECT_EQ(state->FirstWindow(), other);
  EXPECT_EQ(state->NextWindow(), base);
  EXPECT_EQ(state->WindowById(other->GetId()), other);
  WindowSetActive(other);
  EXPECT_NE(std::string(Surface(other)->GetTitle()).find("<<ACTIVE>>"), std::string::npos);
  EXPECT_EQ(std::string(Surface(base)->GetTitle()).find("<<ACTIVE>>"), std::string::npos);
  Surface(other)->ClearCalls();
  WindowSetActive(other);
  // Activating the window that is already active draws nothing, the title included.
  EXPECT_TRUE(Surface(other)->Calls().empty());
  WindowSetActive(base);
  YarlNode* vo = other->GetYarlNode(a);
  state->FilterNode(vo);
  state->SelectGraphArc(ab);
  testing::internal::CaptureStderr();
  // The projection is closed while base is active. The filter on its view and the selected arc are
  // still cleared, and base keeps the active marker.
  state->CloseWindow(other);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(WindowGetActive(), base);
  EXPECT_FALSE(state->HasWindow(other));
  EXPECT_EQ(state->FilteredCount(), 0);
  EXPECT_EQ(state->GetSelectedArc(), nullptr);
  EXPECT_NE(std::string(Surface(base)->GetTitle()).find("<<ACTIVE>>"), std::string::npos);
}

TEST_F(Selection, ClipboardWindowIsMadeAgainAfterClosing) {
  GraphNode* clip = GetClipNode();
  EXPECT_EQ(state->NodeById(clip->GetId()), clip);
  testing::internal::CaptureStderr();
  YarlWindow* w = GetClipWindow();
  // While the clipboard window is open, GetClipWindow returns that same window.
  EXPECT_EQ(GetClipWindow(), w);
  EXPECT_EQ(w->GetKind(), YarlWindow::SCRATCH);
  EXPECT_EQ(state->FirstWindow(), w);
  EXPECT_EQ(RefreshClipWindow(), w);
  WindowSetActive(w);
  // Closing the clipboard window while it is active hands the active role to base.
  state->CloseWindow(w);
  EXPECT_EQ(WindowGetActive(), base);
  YarlWindow* again = GetClipWindow();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(IsClipWindow(again));
  int x = 0, y = 0;
  GetRootLocation(&x, &y);
  int sx = 0, sy = 0;
  Surface(again)->GetPosition(sx, sy);
  // A reopened clipboard window is placed at the root location.
  EXPECT_EQ(sx, x);
  EXPECT_EQ(sy, y);
}

TEST_F(Selection, CloseAllButBaseKeepsOnlyTheBase) {
  state->AddWindow(new YarlWindow(SetOf({a}).get(), YarlWindow::PROJECTION, 0, 5, 4, 0, 0));
  testing::internal::CaptureStderr();
  GetClipWindow();
  state->SelectNode(a);
  // Closing every window but the base also clears the selection, and base ends active.
  state->CloseAllButBase();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(state->Windows()->Count(), 1);
  EXPECT_EQ(state->FirstWindow(), base);
  EXPECT_EQ(state->SelectedCount(), 0);
  EXPECT_EQ(WindowGetActive(), base);
}

TEST_F(Selection, NewArcFollowsTheTypeRules) {
  testing::internal::CaptureStderr();
  // An ordinary arc already joining them is answered, of whatever type.
  EXPECT_EQ(GutilNewArc(base, kRef, va, vb), ab);
  // Type -1 makes the reverse arc b to a with the current arc type, kCall, and returns null.
  EXPECT_EQ(GutilNewArc(base, -1, vb, va), nullptr);
  GraphArc* back = b->FindArc(a, 1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetType(), kCall);  // the current arc type
  // A loop enters the view once.
  int outs = va->ArcCount(YarlNode::kOutArcs);
  // Type -2 makes a loop on a of type 0, again returning null. The loop adds one out-arc and one
  // in-arc to the view.
  EXPECT_EQ(GutilNewArc(base, -2, va, va), nullptr);
  EXPECT_EQ(a->FindArc(a, 1)->GetType(), 0);
  EXPECT_EQ(va->ArcCount(YarlNode::kOutArcs), outs + 1);
  EXPECT_EQ(va->ArcCount(YarlNode::kInArcs), 1);
  state->SetLevelType(0);
  // With the level type at 0, GutilSettleArcType turns -2 into 1. With the arc type set to -2, it
  // turns -1 into 0.
  EXPECT_EQ(GutilSettleArcType(base, -2), 1);
  state->SetLevelType(kLevel);
  state->SetArcType(-2);
  EXPECT_EQ(GutilSettleArcType(base, -1), 0);
  state->SetArcType(kCall);
  // A scratch window makes nothing.
  YarlWindow* clip = GetClipWindow();
  int arcs = state->ArcCount();
  YarlNode* c1 = GutilNewNode(clip, "c1", kFunction, 0, 0);
  YarlNode* c2 = GutilNewNode(clip, "c2", kFunction, 0, 0);
  EXPECT_EQ(GutilNewArc(clip, kCall, c1, c2), nullptr);
  // Each node made in the clipboard window gets a level arc from the clipboard node, giving 2
  // arcs. The call arc between them is refused.
  EXPECT_EQ(state->ArcCount(), arcs + 2);  // the two level arcs from the clipboard node
  EXPECT_EQ(c1->GetNode()->FindArc(c2->GetNode(), 1), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("error"), std::string::npos) << err;
}

TEST_F(Selection, NewNodeIsANamedChildOfTheRootWhereThePointerWas) {
  testing::internal::CaptureStderr();
  // A null name becomes "new", and the node becomes a level-1 child of Root.
  YarlNode* v = GutilNewNode(base, nullptr, kModule, 40, 60);
  testing::internal::GetCapturedStderr();
  GraphNode* n = v->GetNode();
  EXPECT_STREQ(n->GetLabel(), "new");
  EXPECT_EQ(n->GetLevel(), 1);
  EXPECT_NE(root->FindArc(n, 3), nullptr);
  // The view position is the pointer taken from window to canvas to world. The model's x is that
  // world point in NDC.
  YarlPoint world = base->Canvas2World(Surface(base)->Window2Canvas(40, 60, 0));
  EXPECT_EQ(v->GetX(), world.x);
  EXPECT_EQ(v->GetY(), world.y);
  EXPECT_FLOAT_EQ(n->GetX(), YarlWindow::World2NDC2d(world).x);
  YarlWindow* over = new YarlWindow(root, YarlWindow::OVERVIEW, -1, 5, 4, 0, 0);
  state->AddWindow(over);
  testing::internal::CaptureStderr();
  GraphNode* m = GutilNewNode(over, "m", kModule, 400, 300)->GetNode();
  testing::internal::GetCapturedStderr();
  // A node made in an overview gets model coordinates 0, 0 whatever the pointer position.
  EXPECT_EQ(m->GetX(), 0.0f);
  EXPECT_EQ(m->GetY(), 0.0f);
}

TEST_F(Selection, DeletingTheOnlyRootOfTwoWindowsClosesThemButNotTheBase) {
  YarlWindow* one = new YarlWindow(SetOf({a}).get(), YarlWindow::PROJECTION, 0, 5, 4, 0, 0);
  // Both windows are rooted only at a: one through a set, the other as an overview.
  YarlWindow* two = new YarlWindow(a, YarlWindow::OVERVIEW, -1, 5, 4, 0, 0);
  state->AddWindow(one);
  state->AddWindow(two);
  base->SetRootNode(a);
  state->FilterNode(one->GetYarlNode(a));
  state->SelectNode(a);
  // The level arc from Root to b is selected in the overview of Root. Deleting a must leave it
  // selected.
  GraphArc* level = root->FindArc(b, 3);
  ASSERT_NE(level, nullptr);
  YarlWindow* three = new YarlWindow(root, YarlWindow::OVERVIEW, -1, 5, 4, 0, 0);
  state->AddWindow(three);
  WindowSetActive(three);
  state->SelectGraphArc(level);
  ASSERT_NE(state->GetSelectedArc(), nullptr);
  WindowSetActive(base);
  testing::internal::CaptureStderr();
  WindowDeleteArc(ab);
  AvlIter it = nullptr;
  std::vector<GraphArc*> arcs;
  // The arcs are collected first and deleted afterwards, because deleting them during the walk
  // would change the adjacency set being iterated.
  for (GraphArc* x = a->FirstAdj(it, 2); x != nullptr; x = a->NextAdj(it, 2)) arcs.push_back(x);
  for (GraphArc* x : arcs) WindowDeleteArc(x);
  // Deleting a closes both windows rooted only at a. The base survives even though a was its root.
  WindowDeleteNode(a);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("error"), std::string::npos) << err;
  EXPECT_EQ(base->RootCount(), 1);  // the base keeps its root
  base->SetRootNode(root);
  EXPECT_FALSE(state->HasWindow(one));
  EXPECT_FALSE(state->HasWindow(two));
  EXPECT_TRUE(state->HasWindow(three));
  // Deleting Root closes the overview of Root, and the arc selected in it goes with it.
  std::vector<GraphArc*> rootArcs;
  // Root's arcs are collected before deleting, as with a. They include the selected level arc to
  // b, so deleting them clears the selected arc.
  for (GraphArc* x = root->FirstAdj(it, 3); x != nullptr; x = root->NextAdj(it, 3)) rootArcs.push_back(x);
  testing::internal::CaptureStderr();
  for (GraphArc* x : rootArcs) WindowDeleteArc(x);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(state->GetSelectedArc(), nullptr);
  WindowSetActive(three);
  GraphArc* loop = nullptr;
  testing::internal::CaptureStderr();
  // An overview makes level arcs, and none may enter Root: the loop is made apart.
  loop = GutilCreate_arc(root, root, kRef);
  ASSERT_NE(loop, nullptr);
  // The loop was made directly rather than from the overview, so its view is connected into the
  // overview by hand before it is selected there.
  three->ConnectNode(three->GetYarlNode(root));
  state->SelectGraphArc(loop);
  WindowSetActive(base);
  testing::internal::GetCapturedStderr();
  ASSERT_NE(state->GetSelectedArc(), nullptr);
  testing::internal::CaptureStderr();
  // Removing Root closes its overview, and the arc selected there is deselected along with it.
  WindowRemoveRoot(root);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(state->HasWindow(three));
  EXPECT_EQ(state->GetSelectedArc(), nullptr);
  EXPECT_EQ(state->Windows()->Count(), 1);
  EXPECT_EQ(state->SelectedCount(), 0);
  EXPECT_EQ(state->FilteredCount(), 0);
}

TEST_F(Selection, RetypingALoopAndDeletingAnUnregisteredArc) {
  testing::internal::CaptureStderr();
  GutilNewArc(base, kCall, va, va);
  GraphArc* loop = a->FindArc(a, 1);
  ASSERT_NE(loop, nullptr);
  // Retyping a loop keeps it reachable from a's arc lookup.
  WindowSetArcType(loop, kRef);
  EXPECT_EQ(loop->GetType(), kRef);
  EXPECT_EQ(a->FindArc(a, 1), loop);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("error"), std::string::npos);
  // The stray arc is attached to both nodes but never registered with the editor state.
  // WindowDeleteArc refuses it and names its id in the error.
  GraphArc* stray = TestArcPastTheRules(a, b, kRef);
  a->AddArc(stray);
  b->AddArc(stray);
  int id = stray->GetId();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(WindowDeleteArc(stray));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("error: arc (" + std::to_string(id) +
                                                         ") is missing from editor arc set\n"),
            std::string::npos);
  testing::internal::CaptureStderr();
  EXPECT_EQ(GutilCreate_arc(nullptr, a, kRef), nullptr);
  WindowDeleteArc(nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("error: NULL src or dst in GutilCreate_arc\n"), std::string::npos);
  EXPECT_NE(err.find("error: NULL arc in WindowDeleteArc()\n"), std::string::npos);
}

// The arc sets hold one arc of a type from one node to another: a retype onto the type
// of another arc between the same ends is refused and both arcs stay where they were.
TEST_F(Selection, RetypingOntoAnArcAlreadyThereIsRefused) {
  testing::internal::CaptureStderr();
  GraphArc* ref = GutilCreate_arc(a, b, kRef);
  GraphArc* call = ab;
  GraphArc* back = GutilCreate_arc(b, a, kCall);
  // A ref arc already runs from a to b, so the call arc cannot become a ref. The reverse arc b to
  // a can.
  EXPECT_FALSE(WindowSetArcType(call, kRef));
  EXPECT_EQ(call->GetType(), kCall);
  EXPECT_TRUE(WindowSetArcType(back, kRef));
  EXPECT_TRUE(WindowSetArcType(ref, kComposite));
  testing::internal::GetCapturedStderr();
  for (GraphArc* arc : {ref, call, back}) {
    // After the refusal and the two retypes, each arc is still found in its source's out-set and
    // its destination's in-set.
    EXPECT_EQ(arc->GetSource()->OutArcs().Find(arc, compare_arcs), arc);
    EXPECT_EQ(arc->GetDestination()->InArcs().Find(arc, compare_arcs), arc);
  }
  EXPECT_EQ(ModelConsistencyFault(), "");
}

TEST_F(Selection, RenamingAndReidentifyingKeepTheRegistriesRight) {
  EXPECT_EQ(WindowRenameNode(a, "alpha"), 1);
  EXPECT_EQ(state->NodeByName("alpha"), a);
  EXPECT_EQ(state->NodeByName("a"), nullptr);
  // Setting the id updates the id registry and raises the id counter to the new id.
  EXPECT_EQ(WindowSetNodeId(a, 5000000), 1);
  EXPECT_EQ(state->NodeById(5000000), a);
  EXPECT_EQ(state->GetIdCounter(), 5000000);
  EXPECT_EQ(GutilGetNode(5000000), a);
  // The Gutil lookups find the node under its new id and still find the call arc.
  EXPECT_EQ(GutilGetArc(ab->GetId()), ab);
}

}  // namespace
