/*
 * Tests node and arc views and the view-list helpers without a real window layer. SetUp installs
 * global WindowRoutines whose callbacks treat each YarlWindow pointer as a FakeWindow, so surface
 * lookups, overview and arc-visibility queries and draw calls go to fields the tests set and read.
 * Node and Arc build the model, and View and ArcView wrap it in views. TearDown frees the views
 * before the model objects, then checks that both view instance counters are back at their SetUp
 * values. Further suites cover moves under the editor's move constraint, label extents, sorting of
 * view lists and cursor changes across the editor's window list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ArcViewList.h"
#include "Cursors.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "List.h"
#include "NodeViewList.h"
#include "RecordingWindow.h"
#include "SortNodes.h"
#include "WindowRoutines.h"
#include "YarlArc.h"
#include "YarlNode.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// A stand-in for the window layer: a surface, a kind, and a record of what was drawn.
struct FakeWindow {
  RecordingWindow surface{0, 0, 1280, 1024, 0, 0};
  // Answered by the isOverview routine; MoveTest sets it per case.
  bool overview = false;
  // Answered by arcVisible for every arc, whatever arc is asked about.
  bool showArcs = true;
  // drawNode appends "node <label>" and drawArc appends "arc <source label>", so a test can check
  // both the order of draws and which ones were skipped.
  std::vector<std::string> drawn;
};

// Valid only because every YarlWindow pointer the tests hand out comes from Window(), which is the
// address of a FakeWindow; the const_cast serves routines that take a const pointer.
FakeWindow* Fake(const YarlWindow* w) {
  return reinterpret_cast<FakeWindow*>(const_cast<YarlWindow*>(w));
}

class Views : public testing::Test {
 protected:
  // The routines are global, so TearDown restores a default WindowRoutines to stop later suites
  // calling into this fixture's lambdas.
  void SetUp() override {
    WindowRoutines r;
    r.surface = [](const YarlWindow* w) -> BaseWindow* { return &Fake(w)->surface; };
    r.isOverview = [](const YarlWindow* w) { return Fake(w)->overview; };
    r.arcVisible = [](YarlWindow* w, YarlArc*) { return Fake(w)->showArcs; };
    r.drawNode = [](YarlWindow* w, YarlNode* v) {
      Fake(w)->drawn.push_back(std::string("node ") + v->GetNode()->GetLabel());
    };
    r.drawArc = [](YarlWindow* w, YarlArc* a) {
      Fake(w)->drawn.push_back(std::string("arc ") + a->GetArc()->GetSource()->GetLabel());
    };
    SetWindowRoutines(r);
    // Each test starts unconstrained; MoveTest changes this per case.
    GetEditorState()->SetMoveConstraint(0);
    // Saved so TearDown can tell whether a test leaked or over-freed views.
    nodeViews_ = YarlNode::InstanceCount();
    arcViews_ = YarlArc::InstanceCount();
  }
  // Owned views go first, then model arcs before the nodes they join. Each model object's view
  // list is deleted and its pointer cleared, so the object never points at a freed list when it is
  // itself deleted.
  void TearDown() override {
    arcViewsOwned_.clear();
    nodeViewsOwned_.clear();
    for (GraphArc* a : arcs_) {
      delete a->GetViews();
      a->SetViews(nullptr);
      delete a;
    }
    for (GraphNode* n : nodes_) {
      delete n->GetViews();
      n->SetViews(nullptr);
      delete n;
    }
    EXPECT_EQ(YarlNode::InstanceCount(), nodeViews_);
    EXPECT_EQ(YarlArc::InstanceCount(), arcViews_);
    SetWindowRoutines(WindowRoutines());
  }

  YarlWindow* Window(FakeWindow& w) { return reinterpret_cast<YarlWindow*>(&w); }
  GraphNode* Node(const char* label) {
    nodes_.push_back(new GraphNode(label));
    return nodes_.back();
  }
  // A self-loop is added to its node once, so the node never holds the same arc twice.
  GraphArc* Arc(GraphNode* from, GraphNode* to) {
    GraphArc* a = TestArcPastTheRules(from, to, 1);
    from->AddArc(a);
    if (to != from) to->AddArc(a);
    arcs_.push_back(a);
    return a;
  }
  // The view is owned by the fixture and freed in TearDown, or earlier by popping it off the
  // vector.
  YarlNode* View(GraphNode* node, FakeWindow& w) {
    nodeViewsOwned_.push_back(std::make_unique<YarlNode>(node, Window(w)));
    return nodeViewsOwned_.back().get();
  }
  // An arc view entered into its ends, as the window fills do.
  YarlArc* ArcView(GraphArc* arc, FakeWindow& w) {
    YarlArc* a = new YarlArc(arc, Window(w));
    a->GetSrc()->AddArc(a);
    // The same loop guard as in Arc: a loop's view is entered into its one end once.
    if (a->GetDst() != a->GetSrc()) a->GetDst()->AddArc(a);
    arcViewsOwned_.emplace_back(a);
    return a;
  }
  // Resetting the owner frees the view but leaves a null entry, so the other entries keep their
  // places and TearDown's clear passes over it.
  void Destroy(YarlArc* a) {
    for (auto& p : arcViewsOwned_) {
      if (p.get() == a) p.reset();
    }
  }
  // Collects in visit order, with one iterator shared by FirstArc and NextArc; an empty vector
  // means the mode found no arcs.
  static std::vector<YarlArc*> Walk(YarlNode* v, int mode) {
    std::vector<YarlArc*> out;
    AvlIter it = nullptr;
    for (YarlArc* a = v->FirstArc(it, mode); a != nullptr; a = v->NextArc(it, mode)) {
      out.push_back(a);
    }
    return out;
  }

  FakeWindow window_;
  std::vector<GraphNode*> nodes_;
  std::vector<GraphArc*> arcs_;
  // Arc views go before node views, as a window empties itself.
  std::vector<std::unique_ptr<YarlNode>> nodeViewsOwned_;
  std::vector<std::unique_ptr<YarlArc>> arcViewsOwned_;
  int nodeViews_ = 0;
  int arcViews_ = 0;
};

// The view in window_ is made second, yet the node's list gives it first, so new views go to the
// head. Find still tells the two views apart by window. Popping v takes the list from two views to
// one and the counter back down by one.
TEST_F(Views, NewNodeViewStartsMarkedAtOriginAndHeadsItsNodesList) {
  GraphNode* n = Node("a");
  FakeWindow other;
  YarlNode* first = View(n, other);
  YarlNode* v = View(n, window_);
  EXPECT_EQ(v->GetFlags(), 16);
  EXPECT_EQ(v->GetBox(), 64);
  EXPECT_EQ(v->GetX(), 0);
  EXPECT_EQ(v->GetY(), 0);
  EXPECT_EQ(v->ArcCount(YarlNode::kAllArcs), 0);
  ASSERT_NE(n->GetViews(), nullptr);
  EXPECT_EQ(n->GetViews()->GetFlag(), 1);
  EXPECT_EQ(v->IsDeselected(), 1);
  EXPECT_EQ(n->GetViews()->Views().First(), v);
  EXPECT_EQ(n->GetViews()->Find(Window(window_)), v);
  EXPECT_EQ(n->GetViews()->Find(Window(other)), first);
  EXPECT_EQ(YarlNode::InstanceCount(), nodeViews_ + 2);
  nodeViewsOwned_.pop_back();
  EXPECT_EQ(n->GetViews()->Views().Count(), 1);
  EXPECT_EQ(YarlNode::InstanceCount(), nodeViews_ + 1);
}

// va holds ab and the loop as out arcs: out count 2, in count 0, all count 2. Destroying the loop
// takes the out count to 1, and destroying ab empties both ends. FindArc(va) on va finds the loop,
// while FindArc(va) on vb finds nothing, since ab leaves b rather than entering it.
TEST_F(Views, ArcViewsSitInTheirEndsAndLoopsInTheOutArcsOnly) {
  GraphNode* a = Node("a");
  GraphNode* b = Node("b");
  YarlNode* va = View(a, window_);
  YarlNode* vb = View(b, window_);
  YarlArc* ab = ArcView(Arc(a, b), window_);
  YarlArc* loop = ArcView(Arc(a, a), window_);
  EXPECT_EQ(ab->GetSrc(), va);
  EXPECT_EQ(ab->GetDst(), vb);
  EXPECT_EQ(ab->OtherEnd(va), vb);
  EXPECT_EQ(ab->OtherEnd(vb), va);
  EXPECT_EQ(va->ArcCount(YarlNode::kOutArcs), 2);
  EXPECT_EQ(va->ArcCount(YarlNode::kInArcs), 0);
  EXPECT_EQ(vb->ArcCount(YarlNode::kInArcs), 1);
  EXPECT_EQ(va->ArcCount(YarlNode::kAllArcs), 2);
  EXPECT_EQ(va->FindArc(vb), ab);
  EXPECT_EQ(va->FindArc(va), loop);
  EXPECT_EQ(vb->FindArc(va), nullptr);
  EXPECT_EQ(GraphArcGetActive(ab->GetArc())->Find(Window(window_)), ab);

  Destroy(loop);
  EXPECT_EQ(va->ArcCount(YarlNode::kOutArcs), 1);
  EXPECT_EQ(va->ArcCount(YarlNode::kInArcs), 0);
  Destroy(ab);
  EXPECT_EQ(va->ArcCount(YarlNode::kAllArcs), 0);
  EXPECT_EQ(vb->ArcCount(YarlNode::kAllArcs), 0);
}

// va has out arcs ab and the loop and the in arc ca, so the mixed walk has three entries and the
// in arc comes last.
TEST_F(Views, IterationOverBothSetsGoesFromOutArcsToInArcs) {
  GraphNode* a = Node("a");
  GraphNode* b = Node("b");
  GraphNode* c = Node("c");
  YarlNode* va = View(a, window_);
  YarlNode* vb = View(b, window_);
  View(c, window_);
  YarlArc* ab = ArcView(Arc(a, b), window_);
  YarlArc* ca = ArcView(Arc(c, a), window_);
  YarlArc* loop = ArcView(Arc(a, a), window_);
  std::vector<YarlArc*> all = Walk(va, YarlNode::kAllArcs);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2], ca);
  EXPECT_EQ(Walk(va, YarlNode::kOutArcs).size(), 2u);
  EXPECT_EQ(Walk(va, YarlNode::kInArcs), std::vector<YarlArc*>{ca});
  // No out arcs: the walk starts with the in arcs; no arcs at all: nothing.
  EXPECT_EQ(Walk(vb, YarlNode::kAllArcs), std::vector<YarlArc*>{ab});
  GraphNode* d = Node("d");
  EXPECT_TRUE(Walk(View(d, window_), YarlNode::kAllArcs).empty());
  (void)loop;
}

// After Detach the view has no source and returns its model arc. Destroying it leaves va's out set
// unchanged at 1, while the model arc's view list no longer finds the window.
TEST_F(Views, DetachedArcViewLeavesTheNodeViewsAlone) {
  GraphNode* a = Node("a");
  GraphNode* b = Node("b");
  YarlNode* va = View(a, window_);
  View(b, window_);
  YarlArc* ab = ArcView(Arc(a, b), window_);
  GraphArc* arc = ab->GetArc();
  EXPECT_EQ(ab->Detach(), arc);
  EXPECT_EQ(ab->GetSrc(), nullptr);
  EXPECT_EQ(ab->OtherEnd(va), nullptr);
  Destroy(ab);
  EXPECT_EQ(va->ArcCount(YarlNode::kOutArcs), 1);  // the window frees the set itself
  EXPECT_EQ(arc->GetViews()->Find(Window(window_)), nullptr);
}

// stray was never entered into its ends, so RemoveArc reports the failure and returns null.
TEST_F(Views, FailuresAreReported) {
  GraphNode* a = Node("a");
  GraphNode* b = Node("b");
  YarlNode* va = View(a, window_);
  YarlNode* vb = View(b, window_);
  YarlArc* ab = ArcView(Arc(a, b), window_);
  YarlArc* stray = new YarlArc(Arc(b, a), Window(window_));
  CaptureStderr();
  EXPECT_EQ(va->RemoveArc(stray), nullptr);
  std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("Unable to remove arc b -> a"), std::string::npos) << err;
  delete stray;  // its ends never held it: two more reports
  GraphNode* c = Node("c");
  // c has no view in window_, so the arc has no destination view. AddArc reports that, yet the
  // later RemoveArc returns the arc, which shows it was inserted anyway; it is removed before the
  // delete.
  YarlArc* dangling = new YarlArc(Arc(a, c), Window(window_));
  CaptureStderr();
  va->AddArc(dangling);
  err = GetCapturedStderr();
  EXPECT_NE(err.find("attempt to insert yarlarc"), std::string::npos) << err;
  EXPECT_NE(err.find("when undefined!"), std::string::npos);
  EXPECT_EQ(va->RemoveArc(dangling), dangling);
  delete dangling;
  CaptureStderr();
  // Both lookups are expected to return null and write a message to stderr rather than fail.
  EXPECT_EQ(GraphNodeGetActive(nullptr), nullptr);
  EXPECT_EQ(GraphArcGetActive(nullptr), nullptr);
  err = GetCapturedStderr();
  EXPECT_NE(err.find("NULL node in GetActive()"), std::string::npos);
  EXPECT_NE(err.find("NULL arc in GetActive()"), std::string::npos);
  (void)vb;
  (void)ab;
}

// One row of MoveTest; modelMoves says whether the node's stored model position should follow the
// view.
struct MoveCase {
  const char* name;
  bool overview;
  int constraint;
  int x, y;  // expected position after Move(200, 300) from (10, 20)
  bool modelMoves;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveTest : public Views, public testing::WithParamInterface<MoveCase> {};

// Case KeepX: constraint 1 holds x at 10 while y goes to 300, and the model becomes (10/10240,
// 300/10240). In the overview cases the model keeps (0.5, 0.25) whatever the view does. The
// constraint goes back to 0 before the checks.
TEST_P(MoveTest, FollowsKindAndConstraint) {
  const MoveCase& c = GetParam();
  window_.overview = c.overview;
  GetEditorState()->SetMoveConstraint(c.constraint);
  GraphNode* n = Node("n");
  n->SetPosition(0.5f, 0.25f);
  YarlNode* v = View(n, window_);
  v->SetXY(10, 20);
  v->Move(200, 300);
  GetEditorState()->SetMoveConstraint(0);
  EXPECT_EQ(v->GetX(), c.x);
  EXPECT_EQ(v->GetY(), c.y);
  if (c.modelMoves) {
    EXPECT_FLOAT_EQ(n->GetX(), static_cast<float>(c.x) / 10240.0f);
    EXPECT_FLOAT_EQ(n->GetY(), static_cast<float>(c.y) / 10240.0f);
  } else {
    EXPECT_FLOAT_EQ(n->GetX(), 0.5f);
    EXPECT_FLOAT_EQ(n->GetY(), 0.25f);
  }
}

// Each instance is named by its case's name field, matching PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveTest,
    testing::Values(MoveCase{"General", false, 0, 200, 300, true},
                    MoveCase{"Overview", true, 0, 200, 20, false},
                    MoveCase{"KeepX", false, 1, 10, 300, true},
                    MoveCase{"KeepY", false, 2, 200, 20, true},
                    MoveCase{"OverviewKeepX", true, 1, 10, 20, false}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

// The metrics give 7 pixels a character, and Extent returns the third value, which is also added
// to max.y. "ab" is 14 pixels wide and fits the 64-unit box, so the extent is the box itself from
// (100, 200).
TEST_F(Views, ExtentWidensTheBoxForALongLabel) {
  window_.surface.SetTextMetrics(7, 14, 11);
  YarlNode* shortLabel = View(Node("ab"), window_);
  shortLabel->SetXY(100, 200);
  YarlPoint min;
  YarlPoint max;
  EXPECT_EQ(shortLabel->Extent(min, max), 11);
  EXPECT_EQ(min.x, 100);
  EXPECT_EQ(min.y, 200);
  EXPECT_EQ(max.x, 164);
  EXPECT_EQ(max.y, 264 + 11);

  // 140 pixels is wider than the box, so the extent is the label centred on the box: min.x = 100 +
  // 32 - 70 - 1 = 61 and max.x = 201.
  YarlNode* longLabel = View(Node("a label of 20 chars."), window_);  // 140 pixels
  longLabel->SetXY(100, 200);
  longLabel->Extent(min, max);
  EXPECT_EQ(min.x, 100 + 32 - 70 - 1);
  EXPECT_EQ(max.x, min.x + 140);
  // The edge: box/2 == width/2 + 1 keeps the box.
  YarlNode* edge = View(Node("abcdefghi"), window_);  // 63 pixels: 32 < 31 + 1 is false
  // Never placed, so the view sits at the origin and the kept box spans 0 to 64.
  edge->Extent(min, max);
  EXPECT_EQ(min.x, 0);
  EXPECT_EQ(max.x, 64);
}

// The second draw of ab and the draw through the arc's active list both happen while showArcs is
// false, so neither is recorded.
TEST_F(Views, DrawGoesThroughTheWindowAndArcsOnlyWhenVisible) {
  GraphNode* a = Node("a");
  GraphNode* b = Node("b");
  YarlNode* va = View(a, window_);
  View(b, window_);
  YarlArc* ab = ArcView(Arc(a, b), window_);
  va->Draw();
  ab->Draw();
  window_.showArcs = false;
  ab->Draw();
  GraphArcGetActive(ab->GetArc())->Draw();
  EXPECT_EQ(window_.drawn, (std::vector<std::string>{"node a", "arc a"}));
  EXPECT_TRUE(va->IsVisible());
}

// These views have no fixture owner; deleting the node's view list alone brings the counter back,
// so the list owns its views.
TEST_F(Views, DeletingANodesViewListDeletesItsViews) {
  GraphNode* a = Node("a");
  new YarlNode(a, Window(window_));
  new YarlNode(a, Window(window_));
  EXPECT_EQ(YarlNode::InstanceCount(), nodeViews_ + 2);
  delete a->GetViews();
  a->SetViews(nullptr);
  EXPECT_EQ(YarlNode::InstanceCount(), nodeViews_);
}

// Sorting: the views' ids are their positions in the list before sorting.
class Sorting : public Views {
 protected:
  // Views are built in index order and prepended last to first, so list order is index order and
  // each label is the view's index.
  List Make(const std::vector<std::pair<int, int>>& points) {
    List list;
    std::vector<YarlNode*> views;
    for (size_t i = 0; i < points.size(); ++i) {
      YarlNode* v = View(Node(std::to_string(i).c_str()), window_);
      v->SetXY(points[i].first, points[i].second);
      views.push_back(v);
    }
    for (auto it = views.rbegin(); it != views.rend(); ++it) list.Prepend(*it);
    return list;
  }
  // Labels joined by single spaces; an empty list gives "".
  static std::string Order(List& list) {
    std::string s;
    for (void* v = list.First(); v != nullptr; v = list.Next()) {
      if (!s.empty()) s += ' ';
      s += static_cast<YarlNode*>(v)->GetNode()->GetLabel();
    }
    return s;
  }
};

// x values 5, 3, 5, 1 sort to 1, 3, 5, 5, and the two 5s keep their order (0 before 2). The same
// holds for the equal y values 2 of views 0 and 1. The diagonal case puts (0, 1) before (9, 2).
TEST_F(Sorting, ByOneCoordinateKeepsEqualViewsInOrder) {
  List byX = Make({{5, 0}, {3, 0}, {5, 0}, {1, 0}});
  SortNodesByX(byX);
  EXPECT_EQ(Order(byX), "3 1 0 2");
  List byY = Make({{0, 2}, {0, 2}, {0, -1}, {0, 7}});
  SortNodesByY(byY);
  EXPECT_EQ(Order(byY), "2 0 1 3");
  List diagonal = Make({{9, 2}, {0, 1}});
  SortNodesDiagonal(diagonal);
  EXPECT_EQ(Order(diagonal), "1 0");
}

TEST_F(Sorting, GridMakesRowsOfTheRoundedUpRoot) {
  // Five views: rows of three and two, each row by x.
  List five = Make({{30, 0}, {10, 1}, {20, 2}, {5, 10}, {1, 11}});
  SortNodesInGrid(five);
  EXPECT_EQ(Order(five), "1 2 0 4 3");
  // Four views make rows of two: the two lowest y values (views 0 and 1) form the first row,
  // ordered by x as 1 then 0; views 3 (x 2) and 2 (x 8) form the second.
  List four = Make({{9, 0}, {1, 1}, {8, 5}, {2, 6}});
  SortNodesInGrid(four);
  EXPECT_EQ(Order(four), "1 0 3 2");
  List one = Make({{4, 4}});
  SortNodesInGrid(one);
  EXPECT_EQ(Order(one), "0");
  // An empty list is accepted and stays empty.
  List none;
  SortNodesInGrid(none);
  EXPECT_EQ(none.Count(), 0);
}

// The true differences here do not fit in an int, and Compare is still expected to give the right
// sign both ways. Equal y values compare as 0.
TEST_F(Sorting, ComparatorsGiveTheSignOfTheDifference) {
  YarlNode* a = View(Node("a"), window_);
  YarlNode* b = View(Node("b"), window_);
  a->SetXY(-2147483647, 5);
  b->SetXY(2147483647, 5);
  EXPECT_LT(CompareNodeX(a, b), 0);
  EXPECT_GT(CompareNodeX(b, a), 0);
  EXPECT_EQ(CompareNodeY(a, b), 0);
}

// Prepending second last puts it at the head of the editor's window list.
TEST_F(Views, CursorsChangeOnlyWhenTheKindChanges) {
  ItemList* list = GetEditorState()->Windows();
  EXPECT_FALSE(ShiftKeyDown());
  FakeWindow second;
  list->Prepend(Window(window_));
  list->Prepend(Window(second));
  EditorSetCursor(CURSOR_NORMAL);  // already the kind set: nothing
  EditorSetCursor(CURSOR_BUSY);
  EditorSetCursor(CURSOR_BUSY);
  EXPECT_EQ(EditorCursorKind(), CURSOR_BUSY);
  // Kind 7 changes no window, but being remembered makes the next CURSOR_NORMAL a real change.
  // That is why each window records exactly BusyCursor then NormalCursor.
  EditorSetCursor(7);  // no window changes, but the kind is remembered
  EditorSetCursor(CURSOR_NORMAL);
  for (FakeWindow* w : {&window_, &second}) {
    std::vector<std::string> cursors;
    for (const std::string& call : w->surface.Calls()) {
      if (call.find("Cursor") != std::string::npos) cursors.push_back(call);
    }
    EXPECT_EQ(cursors, (std::vector<std::string>{"BusyCursor", "NormalCursor"}));
  }
  // The Shift key is asked of the first window's surface.
  second.surface.SetShift(true);
  EXPECT_TRUE(ShiftKeyDown());
  // With second removed, window_ is the head and its surface reports no Shift.
  list->Remove(Window(second));
  EXPECT_FALSE(ShiftKeyDown());
  // The list is emptied so the editor's global window list keeps no pointers to this test's
  // FakeWindows.
  list->Remove(Window(window_));
  CaptureStderr();
  // A null node gets 0 and an alert on stderr.
  EXPECT_EQ(OpenNodeEditor(nullptr), 0);
  EXPECT_NE(GetCapturedStderr().find("alert: Node editor not supported"), std::string::npos);
}

}  // namespace
