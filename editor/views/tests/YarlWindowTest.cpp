/*
 * Checks YarlWindow through the WindowFixture, whose surface records its calls and title instead
 * of drawing. It covers window numbering and titles, which constructor accepts which kind, the arc
 * types each mode follows, SetRootNode and Rebuild, and how rebuilding and destruction release the
 * editor state's references. The Geometry fixture places child nodes at chosen world points and
 * checks the NDC, world and canvas conversions, node box sides, fitting, zoom limits and hit
 * testing of nodes and arcs. Windows are made with Keep so the fixture owns them. Tests that
 * change the shared state's zoom percent or scale mode reset them before they end.
 */
#include <string>

#include <tcl.h>

#include "WindowFixture.h"
#include "WindowRange.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

class Windows : public WindowFixture {};

TEST_F(Windows, NumbersCountUpAndTheTitleShowsThem) {
  // LastNumber is the number handed out last, so the next window gets the one after it.
  int first = YarlWindow::LastNumber() + 1;
  YarlWindow* a = Keep(new YarlWindow(nullptr, YarlWindow::SCRATCH, 2, 4, 0, 0));
  YarlWindow* b = Keep(new YarlWindow(nullptr, YarlWindow::GENERAL, 2, 4, 0, 0));
  EXPECT_EQ(a->GetId(), first);
  EXPECT_EQ(b->GetId(), first + 1);
  // With no root node, the SCRATCH title ends in "<no node>", while the GENERAL title ends with an
  // empty name after the space.
  EXPECT_EQ(std::string(Surface(a)->GetTitle()), "Scratch - " + std::to_string(first) + " <no node>");
  EXPECT_EQ(std::string(Surface(b)->GetTitle()), "General - " + std::to_string(first + 1) + " ");
  // The first call on the surface is Create with the 1280 by 1024 area.
  EXPECT_EQ(Surface(a)->Calls().front(), "Create 0 0 1280 1024 0 0");
}

TEST_F(Windows, BaseWindowConstructorShowsTheChildrenOfItsRoot) {
  GraphNode* root = Node("Root");
  GraphNode* a = Node("a");
  GraphNode* b = Node("b");
  Arc(root, a, kLevel);
  Arc(root, b, kLevel);
  Arc(a, b, kCall);
  YarlWindow* w = Keep(new YarlWindow(root, YarlWindow::GENERAL, 2, 4, 0, 0));
  // The root itself is not shown, only its level children; the call arc a>b is shown because both
  // of its ends are.
  EXPECT_EQ(Shown(w), (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(ArcsShown(w), (std::multiset<std::string>{"a>b"}));
  EXPECT_EQ(w->GetDepth(), 1);
  EXPECT_EQ(w->GetShowAll(), 0);
  // Depth 1 along outgoing level arcs only.
  EXPECT_EQ(w->OutArcTypes().GetBit(kLevel), 1);
  EXPECT_EQ(w->InArcTypes().GetBit(kLevel), 0);
  EXPECT_EQ(w->GetRootNode(), root);
}

TEST_F(Windows, ModeTwoFollowsTheTypesBothWays) {
  GraphNode* r = Node("r");
  BitSet types(4);
  types.SetBit(kCall);
  auto roots = Set({r});
  // Mode 2 sets the given types for both incoming and outgoing arcs, and a null title gives
  // "General". Mode 1 (below) sets them for outgoing arcs only and keeps the title it is given.
  YarlWindow* w = Keep(new YarlWindow(roots.get(), types, 2, 0, -1, 0, 0, nullptr));
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(w->InArcTypes().GetBit(t), t == kCall ? 1 : 0);
    EXPECT_EQ(w->OutArcTypes().GetBit(t), t == kCall ? 1 : 0);
  }
  EXPECT_EQ(w->GetKind(), YarlWindow::GENERAL);
  EXPECT_EQ(w->GetTitle(), "General");
  YarlWindow* named = Keep(new YarlWindow(roots.get(), types, 1, 0, -1, 0, 0, "Callers"));
  EXPECT_EQ(named->GetTitle(), "Callers");
  EXPECT_EQ(named->InArcTypes().GetBit(kCall), 0);
  EXPECT_EQ(named->OutArcTypes().GetBit(kCall), 1);
}

TEST_F(Windows, ListConstructorTitlesByKindAndOverviewAlertsOnTwoRoots) {
  GraphNode* x = Node("x");
  GraphNode* y = Node("y");
  GraphNode* xc = Node("xc");
  GraphNode* yc = Node("yc");
  Arc(x, xc, kLevel);
  Arc(y, yc, kLevel);
  auto both = Set({x, y});
  // The projection constructor takes both roots without an alert.
  YarlWindow* p = Keep(new YarlWindow(both.get(), YarlWindow::PROJECTION, -1, 2, 4, 0, 0));
  EXPECT_EQ(p->GetTitle(), "Projection");
  // The dialog answers 0: the posting reports true and the window shows the tree of the
  // root with the smaller id.
  Tcl_Interp* interp = Tcl_CreateInterp();
  Tcl_Eval(interp, "proc w_yarlerr {args} { return $::answer }; set answer 0");
  // Registering the interpreter sends the constructor's dialog to w_yarlerr. It is unregistered at
  // the end so that no later test reaches this interpreter.
  SetYclInterpreter(interp);
  CaptureStderr();
  YarlWindow* o = Keep(new YarlWindow(both.get(), YarlWindow::OVERVIEW, -1, 2, 4, 0, 0));
  std::string err = GetCapturedStderr();
  YarlErrorStatus();
  EXPECT_NE(err.find("One node used as root for OVERVIEW window"), std::string::npos) << err;
  EXPECT_EQ(o->GetTitle(), "Overview");
  EXPECT_EQ(Shown(o), (std::set<std::string>{"x", "xc"}));
  EXPECT_EQ(std::string(Surface(o)->GetTitle()), "Overview - " + std::to_string(o->GetId()) + " x");
  // Answered 1, the window stays empty.
  Tcl_Eval(interp, "set answer 1");
  CaptureStderr();
  YarlWindow* s = Keep(new YarlWindow(both.get(), YarlWindow::OVERVIEW, -1, 2, 4, 0, 0));
  err = GetCapturedStderr();
  YarlErrorStatus();
  // Answer 1 leaves the window with no views at all.
  EXPECT_EQ(s->YarlNodeCount(), 0);
  SetYclInterpreter(nullptr);
  Tcl_DeleteInterp(interp);
}

TEST_F(Windows, ConstructorChecksWriteTheirLines) {
  CaptureStderr();
  // The constructor without the -1 argument refuses PROJECTION: it writes three lines and leaves
  // the title empty.
  YarlWindow* w = Keep(new YarlWindow(nullptr, YarlWindow::PROJECTION, 2, 4, 0, 0));
  std::string err = GetCapturedStderr();
  YarlErrorStatus();
  EXPECT_NE(err.find("Error: Should not call this constructor with this type"), std::string::npos);
  EXPECT_NE(err.find("YarlWindow::YarlWindow - "), std::string::npos);
  EXPECT_NE(err.find("Should use other constructor for PROJECTIONS"), std::string::npos);
  EXPECT_EQ(w->GetTitle(), "");
  CaptureStderr();
  AvlSet empty;
  // An empty root set is reported too.
  Keep(new YarlWindow(&empty, YarlWindow::PROJECTION, -1, 2, 4, 0, 0));
  EXPECT_NE(GetCapturedStderr().find("Empty list in YarlWindow::YarlWindow"), std::string::npos);
}

TEST_F(Windows, SetRootNodeClearsFiltersAndAddsTheLevelType) {
  GraphNode* r = Node("r");
  BitSet types(4);
  types.SetBit(kCall);
  auto roots = Set({r});
  YarlWindow* w = Keep(new YarlWindow(roots.get(), types, 1, 0, -1, 0, 0, nullptr));
  // The filters are set first so that SetRootNode's clearing of them can be seen.
  w->NodeFilter()->hidden.SetBit(1);
  w->NodeFilter()->saved.SetBit(0);
  w->ArcFilter()->hidden.SetBit(kUse);
  GraphNode* other = Node("other");
  w->SetRootNode(other);
  EXPECT_EQ(w->RootCount(), 1);
  EXPECT_EQ(w->GetRootNode(), other);
  EXPECT_EQ(w->NodeFilter()->hidden.GetBit(1), 0);
  EXPECT_EQ(w->NodeFilter()->saved.GetBit(0), 0);
  EXPECT_EQ(w->ArcFilter()->hidden.GetBit(kUse), 0);
  // SetRootNode adds the level type to both directions and keeps the call type set before.
  EXPECT_EQ(w->InArcTypes().GetBit(kLevel), 1);
  EXPECT_EQ(w->OutArcTypes().GetBit(kLevel), 1);
  EXPECT_EQ(w->OutArcTypes().GetBit(kCall), 1);
  EXPECT_EQ(std::string(Surface(w)->GetTitle()), "General - " + std::to_string(w->GetId()) + " other");
  CaptureStderr();
  // A null node is refused with a message, and the previous root stays.
  w->SetRootNode(nullptr);
  EXPECT_NE(GetCapturedStderr().find("set node of window to NULL!"), std::string::npos);
  EXPECT_EQ(w->GetRootNode(), other);
}

TEST_F(Windows, RebuildKeepsSettingsFollowsTheModelAndLeavesTheCountsAlone) {
  GraphNode* root = Node("Root");
  GraphNode* a = Node("a");
  GraphNode* b = Node("b", 1);
  GraphArc* toB = Arc(root, b, kLevel);
  Arc(root, a, kLevel);
  Arc(a, b, kCall);
  YarlWindow* w = Keep(new YarlWindow(root, YarlWindow::GENERAL, 2, 4, 0, 0));
  w->NodeFilter()->hidden.SetBit(1);
  // Setting the hidden bit by hand leaves FilteredNodes at 0, and Rebuild leaves it there too
  // (last check).
  EXPECT_EQ(w->FilteredNodes(), 0);
  // The model loses the arc to b.
  arcs_.erase(std::find(arcs_.begin(), arcs_.end(), toB));
  state->RemoveArc(toB->GetId());
  delete toB->GetViews();
  toB->SetViews(nullptr);
  delete toB;
  // Rebuild reads the model again: b is no longer reached from Root, so only a is shown and the
  // a>b arc goes with b.
  w->Rebuild();
  EXPECT_EQ(Shown(w), (std::set<std::string>{"a"}));
  EXPECT_TRUE(ArcsShown(w).empty());
  EXPECT_EQ(w->GetKind(), YarlWindow::GENERAL);
  EXPECT_EQ(w->GetRootNode(), root);
  EXPECT_EQ(w->GetDepth(), 1);
  EXPECT_EQ(w->NodeFilter()->hidden.GetBit(1), 1);
  EXPECT_EQ(w->FilteredNodes(), 0);
}

// Rebuilding and deleting drop the editor's references to the views that go.
TEST_F(Windows, RebuildTakesItsViewsOffTheFilteredListAndDeselectsItsArc) {
  GraphNode* root = Node("Root");
  GraphNode* a = Node("a");
  GraphNode* b = Node("b");
  Arc(root, a, kLevel);
  Arc(root, b, kLevel);
  GraphArc* ab = Arc(a, b, kCall);
  YarlWindow* w = Keep(new YarlWindow(root, YarlWindow::GENERAL, 2, 4, 0, 0));
  YarlWindow* other = Keep(new YarlWindow(root, YarlWindow::GENERAL, 2, 4, 0, 0));
  // Views of two windows are filtered, and an arc view of w is selected.
  state->FilterNode(w->GetYarlNode(a));
  state->FilterNode(other->GetYarlNode(b));
  state->SelectArc(w->GetYarlArc(ab));
  w->Rebuild();
  // Rebuilding w deselects its arc and drops only its own filtered view; other's view of b stays
  // listed.
  EXPECT_EQ(state->GetSelectedArc(), nullptr);
  ASSERT_EQ(state->FilteredViews()->Count(), 1);
  EXPECT_EQ(state->FilteredViews()->First(), other->GetYarlNode(b));
  state->SelectArc(other->GetYarlArc(ab));
  // Resetting the last holder destroys other, which again clears the selection and its filtered
  // view; pop_back then drops the empty holder.
  owned_.back().reset();
  owned_.pop_back();
  EXPECT_EQ(state->GetSelectedArc(), nullptr);
  EXPECT_EQ(state->FilteredViews()->Count(), 0);
}

// --- geometry ---

class Geometry : public WindowFixture {
 protected:
  // A window whose canvas fills the scroll region, at scale 1 and origin 0.
  YarlWindow* Plain(GraphNode* root = nullptr) {
    // Setting the canvas size, scales and origin after construction replaces what the constructor
    // fitted.
    YarlWindow* w = Keep(new YarlWindow(root, YarlWindow::SCRATCH, 2, 4, 0, 0));
    Surface(w)->SetCanvasSize(1280, 1024);
    w->SetScaleX(1.0f);
    w->SetScaleY(1.0f);
    w->SetOrigin(0, 0);
    return w;
  }
  // A SCRATCH window of a root whose children stand at these world points.
  YarlWindow* At(std::vector<std::pair<int, int>> points, bool plain = false) {
    GraphNode* root = Node("root");
    int i = 0;
    for (auto& p : points) {
      GraphNode* c = Node(("c" + std::to_string(i++)).c_str());
      // The node stores its position in NDC, so the world point is converted first.
      YarlNdc n = YarlWindow::World2NDC2d(p.first, p.second);
      c->SetPosition(n.x, n.y);
      Arc(root, c, kLevel);
    }
    // With plain false, the window keeps the scales and origin the constructor fitted to the
    // nodes.
    return plain ? Plain(root) : Keep(new YarlWindow(root, YarlWindow::SCRATCH, 2, 4, 0, 0));
  }
  YarlNode* ViewOf(YarlWindow* w, const char* label) {
    AvlIter it = nullptr;
    // Leaving the loop early needs EndIteration; a finished walk needs none.
    for (YarlNode* v = w->FirstYarlNode(it); v != nullptr; v = w->NextYarlNode(it)) {
      if (std::string(v->GetNode()->GetLabel()) == label) {
        AvlSet::EndIteration(it);
        return v;
      }
    }
    return nullptr;
  }
};

TEST_F(Geometry, ConversionsTruncateTowardsZeroAndSaturate) {
  // 0.5 NDC is 5120 world units, so one NDC unit is 10240. A tiny negative truncates to 0, not -1,
  // and values past int saturate at its limits.
  EXPECT_EQ(YarlWindow::NDC2World(0.5f, 0.0f).x, 5120);
  EXPECT_EQ(YarlWindow::NDC2World(-0.00001f, 0.0f).x, 0);
  EXPECT_EQ(YarlWindow::NDC2World(-0.5f, 1e9f).y, 2147483647);
  EXPECT_EQ(YarlWindow::NDC2World(-1e9f, 0.0f).x, -2147483647 - 1);
  EXPECT_FLOAT_EQ(YarlWindow::World2NDC2d(5120, -10240).x, 0.5f);
  EXPECT_FLOAT_EQ(YarlWindow::World2NDC2d(5120, -10240).y, -1.0f);
  YarlWindow* w = Plain();
  w->SetScaleX(0.5f);
  w->SetScaleY(0.5f);
  Surface(w)->SetCanvasSize(1280, 1024);
  w->SetOrigin(0, 0);
  // At scale 0.5, world 101 becomes canvas 50 (50.5 truncated) and 3 becomes 1. Going back doubles
  // them: 50 to 100, 1 to 2 and -3 to -6.
  YarlPoint c = w->World2Canvas(101, 3);
  EXPECT_EQ(c.x, 50);
  EXPECT_EQ(c.y, 1);
  YarlPoint back = w->Canvas2World(YarlPoint{50, 1, 0});
  EXPECT_EQ(back.x, 100);
  EXPECT_EQ(back.y, 2);
  EXPECT_EQ(w->Canvas2World(YarlPoint{-3, 0, 0}).x, -6);
  // The setters keep the scales in range, so conversions never divide by 0.
  w->SetScaleX(0.0f);
  // Scale 0 is held at the minimum: 5 pixels give 50000 world units, a scale of 0.0001. Scale 1e30
  // is held at 32: 1000 world units give 32000 pixels.
  EXPECT_EQ(w->Canvas2World(YarlPoint{5, 0, 0}).x, 50000);
  EXPECT_EQ(w->Canvas2World(YarlPoint{0, 0, 0}).x, 0);
  w->SetScaleX(1e30f);
  EXPECT_EQ(w->World2Canvas(1000, 0).x, 32000);
}

// The scales to set and the box side expected in pixels.
struct BoxCase {
  float sx;
  float sy;
  int side;
};

class BoxSides : public Geometry, public testing::WithParamInterface<BoxCase> {};

TEST_P(BoxSides, AreClampedAndStoredInTheView) {
  YarlWindow* w = At({{100, 200}}, true);
  w->SetScaleX(GetParam().sx);
  w->SetScaleY(GetParam().sy);
  YarlNode* v = ViewOf(w, "c0");
  YarlPoint min;
  YarlPoint max;
  // The side is 64 pixels times the smaller scale, kept within 6 and 64. For example, 0.05 gives
  // 3.2, raised to 6; 1.5 gives 96, cut to 64; and 0.5 with 0.25 gives 16. The box's left edge is
  // the node's canvas x.
  EXPECT_EQ(w->WindowNodeExtents(v, &min, &max), GetParam().side);
  EXPECT_EQ(v->GetBox(), GetParam().side);
  EXPECT_EQ(max.x - min.x, GetParam().side);
  EXPECT_EQ(min.x, w->World2Canvas(100, 200).x);
}

INSTANTIATE_TEST_SUITE_P(Scales, BoxSides,
                         testing::Values(BoxCase{1.0f, 1.0f, 64}, BoxCase{0.5f, 0.5f, 32},
                                         BoxCase{0.05f, 0.05f, 6}, BoxCase{1.5f, 1.5f, 64},
                                         BoxCase{0.5f, 0.25f, 16}));

TEST_F(Geometry, FittingOnA500By400Canvas) {
  // The extent is 436 + 64 = 500 wide and 291 + 64 = 355 high. Inside 16-pixel margins the canvas
  // leaves 468 by 368, so X scales by 468/500, and Y, which fits, stays at 1.
  YarlWindow* w = At({{0, 0}, {436, 291}});
  EXPECT_FLOAT_EQ(w->GetScaleX(), 468.0f / 500.0f);
  EXPECT_FLOAT_EQ(w->GetScaleY(), 1.0f);
  // 1280 by 1024 scrolled to the middle.
  EXPECT_EQ(Surface(w)->GetXOffset(), 390);
  EXPECT_EQ(Surface(w)->GetYOffset(), 312);
  // The origin is the margin and the offset converted to world units: 16 / 0.936 truncates to 17,
  // and 390 / 0.936 to 416.
  EXPECT_EQ(w->GetOriginX(), -17 - 416);
  EXPECT_EQ(w->GetOriginY(), -16 - 312);

  YarlWindow* narrow = At({{0, 0}, {0, 100}});
  // Both extents fit, and fitting does not raise the scales above 1.
  EXPECT_FLOAT_EQ(narrow->GetScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(narrow->GetScaleY(), 1.0f);
}

TEST_F(Geometry, FittingOneNodeOrNoneKeepsTheScales) {
  YarlWindow* one = At({{1000, 2000}});
  one->SetScaleX(0.5f);
  one->SetScaleY(0.5f);
  // With a single node, FitAll keeps the scales set by hand and only moves the origin.
  one->FitAll();
  EXPECT_FLOAT_EQ(one->GetScaleX(), 0.5f);
  YarlPoint c = one->World2Canvas(1000, 2000);
  YarlPoint window = Surface(one)->Canvas2Window(c.x, c.y, 0);
  // 16 world units: 8 pixels at this scale.
  EXPECT_EQ(window.x, 8);
  EXPECT_EQ(window.y, 8);

  YarlWindow* none = Keep(new YarlWindow(nullptr, YarlWindow::SCRATCH, 2, 4, 0, 0));
  // With no nodes, the origin is the 16 margin plus the scroll offsets, at scale 1.
  EXPECT_EQ(none->GetOriginX(), -16 - 390);
  EXPECT_EQ(none->GetOriginY(), -16 - 312);
}

TEST_F(Geometry, ZoomMultipliesWithinTheScaleRange) {
  YarlWindow* w = At({{0, 0}});
  // The default zoom percent, 150 (restored at the end), multiplies the scale by 1.5, giving 1.5
  // and then 2.25.
  w->Zoom();
  EXPECT_FLOAT_EQ(w->GetScaleX(), 1.5f);
  w->Zoom();
  EXPECT_FLOAT_EQ(w->GetScaleY(), 2.25f);
  YarlPoint c = w->World2Canvas(0, 0);
  EXPECT_EQ(c.x - Surface(w)->GetXOffset(), static_cast<int>(2.25f * 7));
  // A percentage that gives no positive scale is refused, in both kinds of zoom.
  for (int percent : {0, -100}) {
    // Percents of 0 and -100 would make the scale zero or negative and are refused. Scale mode 4
    // is the other way of zooming, and mode 1 is restored on each pass.
    state->SetZoomPercent(percent);
    w->Zoom();
    EXPECT_FLOAT_EQ(w->GetScaleX(), 2.25f);
    state->SetScaleMode(4);
    w->ApplyScaleMode(false, YarlPoint(), YarlPoint());
    EXPECT_FLOAT_EQ(w->GetScaleX(), 2.25f);
    state->SetScaleMode(1);
  }
  // Zooming stops at the ends of the range, in both kinds of zoom.
  state->SetZoomPercent(2000000000);
  for (int i = 0; i < 8; ++i) w->Zoom();
  EXPECT_EQ(w->GetScaleX(), kMaxScale);
  state->SetZoomPercent(1);
  state->SetScaleMode(4);
  for (int i = 0; i < 8; ++i) w->ApplyScaleMode(false, YarlPoint(), YarlPoint());
  EXPECT_EQ(w->GetScaleY(), kMinScale);
  // Scale mode 3 sets both scales back to 1.
  state->SetScaleMode(3);
  w->ApplyScaleMode(false, YarlPoint(), YarlPoint());
  EXPECT_FLOAT_EQ(w->GetScaleX(), 1.0f);
  EXPECT_FLOAT_EQ(w->GetScaleY(), 1.0f);
  // Shared state is restored for later tests.
  state->SetScaleMode(1);
  state->SetZoomPercent(150);
}

TEST_F(Geometry, TopLeftNodeTakesTheLaterOfEquallyGoodCandidates) {
  // The children at (0,10) and (10,0) are equally good candidates; TopLeftNode returns the one met
  // last in iteration.
  YarlWindow* w = At({{0, 10}, {10, 0}}, true);
  YarlNode* last = nullptr;
  AvlIter it = nullptr;
  for (YarlNode* v = w->FirstYarlNode(it); v != nullptr; v = w->NextYarlNode(it)) last = v;
  YarlPoint t;
  w->TopLeftNode(&t);
  EXPECT_EQ(t.x, last->GetX());
  EXPECT_EQ(t.y, last->GetY());
}

TEST_F(Geometry, FindNodeHitsTheBoxEdgesAndSkipsHiddenNodes) {
  YarlWindow* w = At({{100, 100}}, true);
  YarlNode* v = ViewOf(w, "c0");
  // This stores the 64-pixel box side in the view, which FindNode tests against. A hit takes x and
  // y from 100 through 164, edges included, so 99 and 165 miss.
  w->WindowNodeExtents(v, nullptr, nullptr);
  EXPECT_EQ(w->FindNode(100, 100), v);
  EXPECT_EQ(w->FindNode(164, 164), v);
  EXPECT_EQ(w->FindNode(165, 120), nullptr);
  EXPECT_EQ(w->FindNode(99, 120), nullptr);
  // A filtered view is never hit, even inside its box.
  v->SetFlag(YarlNode::kFiltered, true);
  EXPECT_EQ(w->FindNode(120, 120), nullptr);
}

TEST_F(Geometry, ArcPointsAndFindArcAtThreePixels) {
  YarlWindow* w = At({{0, 0}, {0, 300}, {200, 0}}, true);
  GraphNode* c0 = ViewOf(w, "c0")->GetNode();
  GraphNode* c1 = ViewOf(w, "c1")->GetNode();
  GraphNode* c2 = ViewOf(w, "c2")->GetNode();
  GraphArc* down = Arc(c0, c1, kCall);
  // Rebuild refits the window, so the plain geometry is set again after it.
  w->Rebuild();
  Surface(w)->SetCanvasSize(1280, 1024);
  w->SetScaleX(1.0f);
  w->SetScaleY(1.0f);
  w->SetOrigin(0, 0);
  YarlNode* v0 = ViewOf(w, "c0");
  // Below the box and the label's ascent (11, plus a quarter).
  YarlPoint start = w->ArcStartPoint(v0);
  EXPECT_EQ(start.x, 32);
  EXPECT_EQ(start.y, 64 + 11 + 2);
  v0->SetFlag(YarlNode::kHideLabel, true);
  // With the label hidden, the arc starts at the box's bottom edge.
  EXPECT_EQ(w->ArcStartPoint(v0).y, 64);
  YarlPoint end = w->ArcEndPoint(ViewOf(w, "c1"));
  EXPECT_EQ(end.x, 32);
  // The end point is the top middle of c1's box: 0 + 32 across, 300 down.
  EXPECT_EQ(end.y, 300);
  // A vertical arc from (32, 64) to (32, 300).
  EXPECT_EQ(w->FindArc(35, 150, 0), w->GetYarlArc(down));
  EXPECT_EQ(w->FindArc(30, 150, 0), w->GetYarlArc(down));
  EXPECT_EQ(w->FindArc(36, 150, 0), nullptr);
  // A horizontal arc: from c2's bottom middle to c0's top middle is not horizontal, so
  // check one at exactly 3 pixels on a level line from c2 to c1's neighbour.
  GraphArc* side = Arc(c2, c0, kCall);
  w->Rebuild();
  Surface(w)->SetCanvasSize(1280, 1024);
  w->SetScaleX(1.0f);
  w->SetScaleY(1.0f);
  w->SetOrigin(0, 0);
  ViewOf(w, "c2")->SetFlag(YarlNode::kHideLabel, true);
  // Moving c2 up by its box side puts its bottom edge at y 0, so with the label hidden the arc
  // runs level at y 0 to c0's top.
  ViewOf(w, "c2")->SetXY(200, -64);
  // From (232, 0) to (32, 0).
  EXPECT_EQ(w->FindArc(100, 3, 0), w->GetYarlArc(side));
  EXPECT_EQ(w->FindArc(100, -3, 0), w->GetYarlArc(side));
  // At 3 pixels above or below the arc hits, and at 4 it misses.
  EXPECT_EQ(w->FindArc(100, 4, 0), nullptr);
}

}  // namespace
