/*
 * Tests a YarlWindow's display bookkeeping and drawing, read back from its RecordingWindow
 * surface: the status message, title, recorded calls and recorded figures. The Display fixture
 * gives a parent p with three children joined to it by level arcs, three call arcs among the
 * children, and a SCRATCH window of p over them. Tests change filters, view flags, selection,
 * scale and the startup drawLevel, then draw or rebuild and compare what the surface recorded.
 * Global state the tests touch (the editor's arc type and selected arc, drawLevel) is put back
 * before each test ends.
 */
#include <cmath>
#include <string>
#include <vector>

#include "Startup.h"
#include "WindowFixture.h"

namespace {

// A SCRATCH window of p over n1 (type A), n2 (type B) and n3 (type A), placed apart, with
// calls n1 -> n2, n2 -> n3 and n1 -> n3.
class Display : public WindowFixture {
 protected:
  // The children stand 200 world units apart along x, with a model y raised by 0.05. n1 and n3
  // have type 0 and n2 type 1. The window is made last so its fill sees every arc.
  void SetUp() override {
    WindowFixture::SetUp();
    p = Node("p");
    n1 = Node("n1", 0);
    n2 = Node("n2", 1);
    n3 = Node("n3", 0);
    int i = 0;
    for (GraphNode* n : {n1, n2, n3}) {
      YarlNdc pos = YarlWindow::World2NDC2d(200 * i++, 0);
      n->SetPosition(pos.x, pos.y + 0.05f);
      Arc(p, n, kLevel);
    }
    a12 = Arc(n1, n2, kCall);
    a23 = Arc(n2, n3, kCall);
    a13 = Arc(n1, n3, kCall);
    w = Keep(new YarlWindow(p, YarlWindow::SCRATCH, 2, 4, 0, 0));
  }
  // The window drawn at scale 1 from origin 0 on a canvas as large as its scroll region.
  void Plain() {
    // At scale 1 and origin 0, canvas pixels equal world units, so expected coordinates can be
    // written as plain world values.
    Surface(w)->SetCanvasSize(1280, 1024);
    w->SetScaleX(1.0f);
    w->SetScaleY(1.0f);
    w->SetOrigin(0, 0);
  }
  // Keeps only the recorded figures of one kind, in recording order.
  std::vector<RecordedFigure> Figures(int kind) {
    std::vector<RecordedFigure> out;
    for (const RecordedFigure& f : Surface(w)->Figures()) {
      if (f.kind == kind) out.push_back(f);
    }
    return out;
  }
  // The window's view of a model arc; RebuildS may be needed first for arcs made after the window.
  YarlArc* View(GraphArc* a) { return w->GetYarlArc(a); }

  GraphNode* p = nullptr;
  GraphNode* n1 = nullptr;
  GraphNode* n2 = nullptr;
  GraphNode* n3 = nullptr;
  GraphArc* a12 = nullptr;
  GraphArc* a23 = nullptr;
  GraphArc* a13 = nullptr;
  YarlWindow* w = nullptr;
};

TEST_F(Display, FilterMessageWordForWord) {
  // "level" is padded to the width of the longer type names, so the "Filtered" part stays in one
  // column (compare "call ").
  EXPECT_EQ(Surface(w)->Message(), "ArcType: level    Filtered: 0 nodes, 0 arcs");
  // Hiding node type 1 hides n2, the only type-1 node, along with a12 and a23, which touch it.
  // That gives "1 node, 2 arcs", with the noun in the singular.
  w->NodeFilter()->hidden.SetBit(1);
  w->UpdateFilterMessage();
  EXPECT_EQ(Surface(w)->Message(), "ArcType: level    Filtered: 1 node, 2 arcs");
  EXPECT_EQ(w->FilteredNodes(), 1);
  EXPECT_EQ(w->FilteredArcs(), 2);
  EXPECT_EQ(w->ArcViewTotal(), 3);
  w->SetArcTypeMessage("call");
  EXPECT_EQ(Surface(w)->Message(), "ArcType: call     Filtered: 1 node, 2 arcs");
  // The editor's arc type reaches every window on its list.
  state->Windows()->Prepend(w);
  state->SetArcType(kUse);
  state->Windows()->Remove(w);
  EXPECT_EQ(w->ArcTypeText(), "ArcType: use");
  state->SetArcType(kLevel);
}

TEST_F(Display, CountsAndCopiedFilters) {
  // n1 and n3 are type 0, and all three child arcs are calls.
  EXPECT_EQ(w->CountNodesOfType(0), 2);
  EXPECT_EQ(w->CountArcsOfType(kCall), 3);
  n2->SetType(0);
  w->NodeFilter()->hidden.SetBit(0);
  // With n2 switched to type 0 too, hiding type 0 hides every child.
  EXPECT_EQ(w->CountVisibleNodes(), 0);
  n2->SetType(1);
  EXPECT_EQ(w->CountVisibleNodesOfType(1), 1);
  // n2 is visible again, but each call arc has an end at n1 or n3, which are still hidden.
  EXPECT_EQ(w->CountVisibleArcsOfType(kCall), 0);
  w->NodeFilter()->hidden.ClearBit(0);
  w->ArcFilter()->hidden.SetBit(kCall);
  EXPECT_EQ(w->CountVisibleArcs(), 0);
  // Filtering lowers the visible count but never the total of arc views.
  EXPECT_EQ(w->ArcViewTotal(), 3);

  YarlWindow* other = Keep(new YarlWindow(p, YarlWindow::SCRATCH, 2, 4, 0, 0));
  other->ArcFilter()->saved.SetBit(kUse);
  // The copy carries the hidden call bit and also overwrites other's saved set, clearing its use
  // bit, and it updates other's message to 3 filtered arcs.
  other->CopyFilters(w);
  EXPECT_EQ(other->ArcFilter()->hidden.GetBit(kCall), 1);
  EXPECT_EQ(other->ArcFilter()->saved.GetBit(kUse), 0);
  EXPECT_EQ(other->FilteredArcs(), 3);
  EXPECT_EQ(Surface(other)->Message(), "ArcType: level    Filtered: 0 nodes, 3 arcs");
}

TEST_F(Display, ViewFlagsHideNodesAndArcsByDirection) {
  YarlNode* v1 = w->GetYarlNode(n1);
  YarlNode* v2 = w->GetYarlNode(n2);
  // Hiding n1's out arcs hides a12, which leaves n1, but not a23.
  v1->SetFlag(YarlNode::kHideOutArcs, true);
  EXPECT_FALSE(w->ArcVisible(View(a12)));
  EXPECT_TRUE(w->ArcVisible(View(a23)));
  v1->SetFlag(YarlNode::kHideOutArcs, false);
  // Hiding n2's in arcs hides a12, which enters n2, and leaves a23, which leaves n2.
  v2->SetFlag(YarlNode::kHideInArcs, true);
  EXPECT_FALSE(w->ArcVisible(View(a12)));
  EXPECT_TRUE(w->ArcVisible(View(a23)));
  v2->SetFlag(YarlNode::kHideInArcs, false);
  // A filtered node hides itself and both arcs touching it; a13 does not touch n2 and stays
  // visible.
  v2->SetFlag(YarlNode::kFiltered, true);
  EXPECT_FALSE(w->NodeVisible(v2));
  EXPECT_FALSE(w->ArcVisible(View(a12)));
  EXPECT_FALSE(w->ArcVisible(View(a23)));
  EXPECT_TRUE(w->ArcVisible(View(a13)));
}

TEST_F(Display, OverviewKeepsItsLevelArcsUnderTheArcFilter) {
  // arcs_[0] is p -> n1, the first level arc made in SetUp. The overview shows it even with level
  // hidden, while the general window of the same root hides it.
  YarlWindow* over = Keep(new YarlWindow(p, YarlWindow::OVERVIEW, -1, 2, 4, 0, 0));
  over->ArcFilter()->hidden.SetBit(kLevel);
  YarlArc* level = over->GetYarlArc(arcs_[0]);
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(over->ArcVisible(level));
  BitSet types(4);
  types.SetBit(kLevel);
  auto roots = Set({p});
  YarlWindow* general = Keep(new YarlWindow(roots.get(), types, 1, 1, -1, 0, 0, nullptr));
  general->ArcFilter()->hidden.SetBit(kLevel);
  EXPECT_FALSE(general->ArcVisible(general->GetYarlArc(arcs_[0])));
}

TEST_F(Display, CompositeArcsFollowTheirContributors) {
  GraphNode* x = Node("x");
  GraphNode* y = Node("y");
  GraphArc* call = Arc(x, y, kCall);
  GraphArc* use = Arc(y, x, kUse);
  GraphArc* comp = Arc(n3, n1, kComposite);
  // Rebuild makes views for arcs created after the window.
  w->Rebuild();
  YarlArc* v = View(comp);
  ASSERT_NE(v, nullptr);
  // Without recorded contributors the arc stands for itself.
  EXPECT_TRUE(w->ArcVisible(v));
  EXPECT_EQ(w->ArcDisplayType(v), kComposite);
  // Lists made by hand, in place of what the graph gives.
  comp->ClearContribs();
  comp->AddContrib(call->GetId());
  comp->AddContrib(use->GetId());
  EXPECT_EQ(w->ArcDisplayType(v), kComposite);
  // With use hidden, call is the only shown contributor, so the arc takes call's type; with every
  // contributor hidden, the arc is hidden.
  w->ArcFilter()->hidden.SetBit(kUse);
  EXPECT_EQ(w->ArcDisplayType(v), kCall);
  w->ArcFilter()->hidden.SetBit(kCall);
  EXPECT_FALSE(w->ArcVisible(v));
  w->ArcFilter()->hidden.ClearBit(kCall);
  // Hiding the composite type hides the arc even while a contributor's type is shown.
  w->ArcFilter()->hidden.SetBit(kComposite);
  EXPECT_FALSE(w->ArcVisible(v));
  // Contributors that name no registered arc are passed over.
  w->ArcFilter()->hidden.ClearAll();
  GraphArc* lone = Arc(n3, n2, kComposite);
  lone->ClearContribs();
  // The unknown id is skipped, so use is the only contributor left and gives the type.
  lone->AddContrib(999999999);
  lone->AddContrib(use->GetId());
  w->Rebuild();
  EXPECT_EQ(w->ArcDisplayType(View(lone)), kUse);
}

TEST_F(Display, BoxesLabelsAndLineWidths) {
  // a13 is inconsistent, n1 is selected and a23 is the selected arc, so each of the three call
  // arcs is drawn in a different state.
  a13->SetConsistent(0);
  Select(n1);
  state->SelectArc(View(a23));
  Plain();
  w->YarlDisplay();
  std::vector<std::string> calls = Surface(w)->Calls();
  std::vector<RecordedFigure> boxes = Figures(RecordedFigure::kRectangle);
  ASSERT_EQ(boxes.size(), 3u);
  for (const RecordedFigure& f : boxes) {
    EXPECT_EQ(f.x2 - f.x1, 64);
    // Only the selected node's box has width 3; the boxes are matched to n1 by their left edge.
    EXPECT_EQ(f.lineWidth, f.x1 == w->GetYarlNode(n1)->GetX() ? 3 : 1) << f.Describe();
  }
  std::multiset<int> widths;
  for (const RecordedFigure& f : Figures(RecordedFigure::kLine)) widths.insert(f.lineWidth);
  // The three call arcs come out with widths 1, 3 and 5, one width each.
  EXPECT_EQ(widths, (std::multiset<int>{1, 3, 5}));
  std::set<std::string> labels;
  for (const RecordedFigure& f : Figures(RecordedFigure::kText)) labels.insert(f.text);
  EXPECT_EQ(labels, (std::set<std::string>{"n1", "n2", "n3"}));
  // Drawn again, everything is erased.
  w->DrawAll();
  EXPECT_TRUE(Surface(w)->Figures().empty());
  state->DeselectArc();
}

TEST_F(Display, RedrawSequencesAndSuppression) {
  RecordingWindow* s = Surface(w);
  s->ClearCalls();
  w->YarlDisplay();
  std::vector<std::string> calls = s->Calls();
  std::vector<std::string> frame;
  for (const std::string& c : calls) {
    // Draw calls and cursor calls are dropped, which leaves the frame: three nested on/off pairs
    // around a single Clear.
    if (c.rfind("Draw", 0) != 0 && c.find("Cursor") == std::string::npos) frame.push_back(c);
  }
  EXPECT_EQ(frame, (std::vector<std::string>{"Buffering 1", "Updating 1", "Redrawing 1", "Clear",
                                             "Redrawing 0", "Updating 0", "Buffering 0"}));
  s->ClearCalls();
  w->Repaint();
  EXPECT_EQ(s->Calls().front(), "BufferingNoCopy 1");
  EXPECT_EQ(s->Calls().back(), "BufferingNoCopy 0");

  // With drawing switched off, a display still counts 6 draws and never clears; drawing is
  // switched back on before the test ends.
  s->SetDrawCount(0);
  s->Drawing(0);
  s->ClearCalls();
  w->YarlDisplay();
  EXPECT_EQ(s->GetDrawCount(), 6);
  for (const std::string& c : s->Calls()) EXPECT_NE(c, "Clear");
  s->Drawing(1);
}

TEST_F(Display, BentArcsAtDrawingLevelThree) {
  Plain();
  YarlNode* v1 = w->GetYarlNode(n1);
  YarlNode* v2 = w->GetYarlNode(n2);
  v1->SetFlag(YarlNode::kHideLabel, true);
  // From (0, 0) to (100, 0): the start is the bottom middle, the end the top middle.
  v1->SetXY(-32, -64);
  v2->SetXY(68, 0);
  GetStartupOptions().drawLevel = 3;
  Surface(w)->ClearCalls();
  w->DrawArc(View(a12));
  // Both ends now meet at (10, 10). The bent arc is still drawn as two lines, each of zero length.
  v2->SetXY(-22, 10);
  v1->SetXY(-22, -54);
  w->DrawArc(View(a12));
  GetStartupOptions().drawLevel = 0;
  EXPECT_EQ(Surface(w)->Calls(),
            (std::vector<std::string>{"DrawLine 0 0 0 50 100 0 1 2", "DrawLine 50 100 0 100 0 0 1 2",
                                      "DrawLine 10 10 0 10 10 0 1 2", "DrawLine 10 10 0 10 10 0 1 2"}));
}

// Far ends are cut along the line, never bounded one coordinate at a time, so an arc
// keeps its direction however far its ends lie; what lies wholly beyond is not drawn.
TEST_F(Display, FarArcsKeepTheirDirection) {
  // One arc from (0, 0) to b at the given scale; drawLevel 3 bends it.
  struct Case {
    int drawLevel;
    YarlPoint b;
    float scale;
  };
  const Case cases[] = {
      // The largest scale: canvas (3.2e8, 9.6e7), past what the surface draws; slope 0.3.
      {0, {10000000, 3000000, 0}, 32.0f},
      {3, {10000000, 3000000, 0}, 32.0f},
      {0, {-16000000, 5600000, 0}, 20.0f},
      {0, {16777216, 16777216, 0}, 32.0f},  // the far corner of the world range
  };
  YarlNode* v1 = w->GetYarlNode(n1);
  YarlNode* v2 = w->GetYarlNode(n2);
  for (const Case& c : cases) {
    // Plain resets the canvas and origin for each case before that case's scale is set.
    Plain();
    w->SetScaleX(c.scale);
    w->SetScaleY(c.scale);
    v1->SetXY(0, 0);
    v2->SetXY(c.b.x, c.b.y);
    GetStartupOptions().drawLevel = c.drawLevel;
    Surface(w)->Clear();
    w->DrawArc(View(a12));
    GetStartupOptions().drawLevel = 0;
    // The true ends in canvas pixels, in wide arithmetic.
    YarlPoint a = w->World2Canvas(w->ArcStartPoint(v1));
    YarlPoint e = w->ArcEndPoint(v2);
    ASSERT_EQ(w->GetScaleX(), c.scale);
    // The end in canvas pixels is computed by hand from the view's end point, the window's origin
    // and the case's scale.
    long double bx = (static_cast<long double>(e.x) - w->GetOriginX()) * c.scale;
    long double by = (static_cast<long double>(e.y) - w->GetOriginY()) * c.scale;
    if (c.drawLevel == 3) {
      long double dx = bx - a.x;
      long double dy = by - a.y;
      // The same bend as in BentArcsAtDrawingLevelThree: the midpoint moved by (-dy, +dx),
      // truncated.
      long double mx = a.x + dx / 2;
      long double my = a.y + dy / 2;
      bx = std::trunc(mx - dy);
      by = std::trunc(my + dx);
    }
    std::vector<RecordedFigure> lines = Figures(RecordedFigure::kLine);
    // A bent arc is two lines; the first runs from the start towards the bend.
    ASSERT_EQ(lines.size(), c.drawLevel == 3 ? 2u : 1u) << c.b.x;
    const RecordedFigure& f = lines[0];
    EXPECT_EQ(f.x1, a.x);
    EXPECT_EQ(f.y1, a.y);
    // The drawn end lies on the true line, within a pixel.
    long double cross = (bx - a.x) * (f.y2 - a.y) - (by - a.y) * (f.x2 - a.x);
    long double length = std::hypot(bx - a.x, by - a.y);
    EXPECT_LE(std::fabs(cross) / length, 1.0L) << c.b.x << " drawn to " << f.x2 << "," << f.y2;
  }

  // Both ends far off on one side, past what the surface draws: nothing of the arc can show.
  Plain();
  w->SetScaleX(32.0f);
  w->SetScaleY(32.0f);
  v1->SetXY(2147483000, 2147483000);
  v2->SetXY(2147483000, -2147483000);
  // Positions are held to 1 << 24 on each axis, so both ends sit at the same far x.
  EXPECT_EQ(v1->GetX(), 1 << 24);
  GetStartupOptions().drawLevel = 3;
  Surface(w)->Clear();
  w->DrawArc(View(a12));
  GetStartupOptions().drawLevel = 0;
  // Even bent, with both ends far to one side of the canvas, the arc draws nothing.
  EXPECT_TRUE(Figures(RecordedFigure::kLine).empty());
}

TEST_F(Display, DrawBoxSizesInPixelsOrWorldUnits) {
  Plain();
  w->SetScaleX(0.5f);
  w->SetScaleY(0.25f);
  Surface(w)->ClearCalls();
  // Size -7 gives a 7-pixel square at (40 * 0.5, 40 * 0.25) = (20, 10) whatever the scale. Size
  // 100 gives 25 pixels on both axes, even though the two scales differ.
  w->DrawBox(YarlPoint{40, 40, 0}, -7, 1, 2);
  w->DrawBox(YarlPoint{40, 40, 0}, 100, 1, 2);
  EXPECT_EQ(Surface(w)->Calls(), (std::vector<std::string>{"DrawRectangle 20 10 0 27 17 0 1 2 0",
                                                           "DrawRectangle 20 10 0 45 35 0 1 2 0"}));
}

TEST_F(Display, TitlesAreCutAt132) {
  // A window title is the kind, the window id and the root's label.
  std::string n = std::to_string(w->GetId());
  EXPECT_EQ(std::string(Surface(w)->GetTitle()), "Scratch - " + n + " p");
  std::string prefix = "Scratch - " + n + " ";
  // The label brings the whole title to 140 characters; it is cut to 132, and the last three
  // characters are "...".
  p->SetLabel(std::string(140 - prefix.size(), 'x').c_str());
  w->UpdateLabel(nullptr, nullptr);
  std::string title = Surface(w)->GetTitle();
  EXPECT_EQ(title.size(), 132u);
  EXPECT_EQ(title.substr(129), "...");
  // With a tag the title stays at 132, and the dots and two spaces come before the tag.
  w->UpdateLabel(nullptr, "<<ACTIVE>>");
  title = Surface(w)->GetTitle();
  EXPECT_EQ(title.size(), 132u);
  EXPECT_EQ(title.substr(117), "...  <<ACTIVE>>");
  p->SetLabel("p");
  w->UpdateLabel(nullptr, "");
  // An empty tag still adds the two spaces.
  EXPECT_EQ(std::string(Surface(w)->GetTitle()), prefix + "p  ");

  // The roots in id order: b before a.
  GraphNode* b = Node("b");
  GraphNode* a = Node("a");
  // a gets a higher id than b, so id order and creation order disagree; the title joins the roots
  // with '/'.
  a->SetId(b->GetId() + 2);
  auto roots = Set({a, b});
  YarlWindow* proj = Keep(new YarlWindow(roots.get(), YarlWindow::PROJECTION, -1, 2, 4, 0, 0));
  EXPECT_EQ(std::string(Surface(proj)->GetTitle()),
            "Projection - " + std::to_string(proj->GetId()) + " b/a");
}

}  // namespace
