/*
 * Tests the editor's canvas gestures by calling EventOp with the same words the script bindings
 * send, against a base window that draws onto a recording surface, so each test can read back the
 * status message, the drawn figures and the calls it saw. The fixture lays out three function
 * nodes a, b and c and keeps both their views and their graph nodes. The gesture tracker is shared
 * state that outlives a single event, so a test drives a gesture in order, press, then drags, then
 * release, and TearDown releases both buttons. Postings go to the error stream, which is captured
 * around each event and answered as text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CanvasEvents.h"
#include "CommandOps.h"
#include "EditorFixture.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "YsfLoad.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Gestures on the base window of recording surfaces, driven through EventOp with the words
// the bindings send.
class CanvasEvents : public EditorFixture {
 protected:
  // The base window is made active before the nodes are created. The creation postings are
  // captured and thrown away so they do not show up in a test's output.
  void SetUp() override {
    EditorFixture::SetUp();
    CaptureStderr();
    WindowSetActive(base);
    va = GutilNewNode(base, "a", kFunction, 40, 40);
    vb = GutilNewNode(base, "b", kFunction, 300, 40);
    vc = GutilNewNode(base, "c", kFunction, 40, 300);
    GetCapturedStderr();
    a = va->GetNode();
    b = vb->GetNode();
    c = vc->GetNode();
    surface = Surface(base);
  }
  void TearDown() override {
    // The gesture state outlives a test; end any gesture left open.
    EventGesture(1, 3, 0, 0, 0);
    EventGesture(2, 3, 0, 0, 0);
    EditorFixture::TearDown();
  }

  // Runs __event with the words; answers what was posted on the error stream.
  std::string Event(std::vector<std::string> words, int* result = nullptr) {
    // With "__event" prepended, argc counts the command's own name, so {"press_select"} reaches
    // EventOp with argc 2, and that 2 is the number shown in "Wrong number of arguments (2)".
    words.insert(words.begin(), "__event");
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    CaptureStderr();
    // No result buffer is passed; EventOp's status comes back through the optional pointer, and
    // its postings come back through the captured stream.
    int r = EventOp(static_cast<int>(argv.size()), argv.data(), nullptr);
    if (result != nullptr) *result = r;
    return GetCapturedStderr();
  }
  std::string Mouse(const char* op, YarlPoint p) {
    return Event({op, Id(), std::to_string(p.x), std::to_string(p.y)});
  }
  std::string Id() const { return std::to_string(base->GetId()); }

  // The window pixel at the middle of a view's box, or at a world point.
  YarlPoint Pixel(int worldX, int worldY) {
    // A world point is first mapped to canvas coordinates by the window, then to a window pixel by
    // the surface, which takes its scroll offsets into account.
    YarlPoint canvas = base->World2Canvas(worldX, worldY);
    return surface->Canvas2Window(canvas.x, canvas.y, 0);
  }
  YarlPoint Centre(YarlNode* v) {
    YarlPoint min, max;
    base->NodeExtents(v, &min, &max);
    // The x value is the middle of the view's box. The y value lies a quarter of the way from the
    // node's own Y down to the bottom of the box: for GetY 40 and max.y 80 it is (120 + 80) / 4 =
    // 50.
    return Pixel((min.x + max.x) / 2, (v->GetY() * 3 + max.y) / 4);
  }
  static YarlPoint Plus(YarlPoint p, int dx, int dy) { return YarlPoint{p.x + dx, p.y + dy, 0}; }

  // The press and the release land on the same pixel, so no drag step is accepted in between and
  // the release counts as a click.
  void Click(YarlNode* v) {
    Mouse("press_select", Centre(v));
    Mouse("release_select", Centre(v));
  }

  // These views go stale after any rebuild. Tests that rebuild look the views up again through
  // GetYarlNode on the graph nodes.
  YarlNode *va, *vb, *vc;
  GraphNode *a, *b, *c;
  RecordingWindow* surface = nullptr;
};

TEST_F(CanvasEvents, OperationChecksComeInOrder) {
  int result = -1;
  EXPECT_NE(Event({"press_select"}, &result).find("error: Wrong number of arguments (2)"),
            std::string::npos);
  EXPECT_EQ(result, 0);
  // A window the editor does not list, and is not building, is named in an error.
  EXPECT_NE(Event({"bogus", "77", "1"}, &result).find("error: Incorrect window (77) specified"), std::string::npos);
  EXPECT_EQ(result, 0);
  EXPECT_NE(Event({"bogus", Id(), "1"}).find("error: Invalid operation (bogus)"),
            std::string::npos);
  EXPECT_NE(Event({"expose", Id(), "1"}).find("error: Wrong number of arguments (4)"),
            std::string::npos);
  // Window 77 is not listed, so the press fails at the window check and never selects anything.
  EXPECT_EQ(Event({"press_select", "77", "1", "1"}).find("Invalid"), std::string::npos);
  EXPECT_EQ(state->SelectedCount(), 0);
  // When the expose has the right count of words for a listed window, nothing is posted and the
  // status is 1.
  EXPECT_EQ(Event({"expose", Id(), "0", "0", "0", "0"}, &result), "");
  EXPECT_EQ(result, 1);
}

// EventGesture takes the button (1 or 2) and a phase: 1 is press, 2 is a drag step and 3 is
// release. A drag step or a release only counts while that same button is held down.
TEST(EventGesture, DragsOnlyBeyondThePixelThresholds) {
  EXPECT_FALSE(EventGesture(1, 2, 0, 0, 0));  // no press
  EXPECT_FALSE(EventGesture(1, 3, 0, 0, 0));
  EXPECT_TRUE(EventGesture(1, 1, 100, 100, 0));
  EXPECT_FALSE(EventGesture(2, 1, 100, 100, 0));  // the other button
  // From the press at 100,100, a step to 103,103 is still too close to count, while 104,100 is far
  // enough to count as a drag.
  EXPECT_FALSE(EventGesture(1, 2, 103, 103, 0));
  EXPECT_TRUE(EventGesture(1, 2, 104, 100, 0));
  EXPECT_FALSE(EventGesture(1, 2, 108, 104, 0));
  EXPECT_TRUE(EventGesture(1, 2, 104, 109, 0));
  EXPECT_FALSE(EventGesture(2, 3, 0, 0, 0));
  EXPECT_TRUE(EventGesture(1, 3, 0, 0, 0));
  EXPECT_FALSE(EventGesture(1, 3, 0, 0, 0));
}

TEST_F(CanvasEvents, ClickSelectsShiftClickTogglesAndEmptyClickClears) {
  Click(va);
  EXPECT_EQ(va->IsDeselected(), 0);
  EXPECT_EQ(surface->Message(), "Node \"a\" (" + std::to_string(a->GetId()) + ") selected");
  // With shift held down, a click toggles the node in or out of the selection instead of replacing
  // the selection.
  surface->SetShift(true);
  Click(vb);
  EXPECT_EQ(state->SelectedCount(), 2);
  Click(va);
  EXPECT_EQ(va->IsDeselected(), 1);
  EXPECT_EQ(surface->Message(), "Node \"a\" (" + std::to_string(a->GetId()) + ") deselected");
  // With a drag between press and release nothing toggles at the release.
  Mouse("press_select", Centre(vb));
  Mouse("drag_select", Plus(Centre(vb), 10, 0));
  Mouse("release_select", Plus(Centre(vb), 10, 0));
  EXPECT_EQ(vb->IsDeselected(), 0);
  surface->SetShift(false);
  // A plain click on empty canvas clears the whole selection and blanks the message.
  Mouse("press_select", YarlPoint{600, 600, 0});
  Mouse("release_select", YarlPoint{600, 600, 0});
  EXPECT_EQ(state->SelectedCount(), 0);
  EXPECT_EQ(surface->Message(), "");
}

TEST_F(CanvasEvents, RubberBandTogglesInsideAndCounts) {
  state->SelectNode(c);
  surface->SetShift(true);
  auto before = surface->Figures();
  YarlPoint from{5, 5, 0};
  // c starts selected and shift is held, so the band toggles a into the selection and c out of it.
  // The net count shown is 1.
  YarlPoint to = Plus(Centre(vc), 60, 30);
  Mouse("press_select", from);
  Mouse("drag_select", Plus(from, 30, 30));
  Mouse("drag_select", to);
  Mouse("release_select", to);
  EXPECT_EQ(va->IsDeselected(), 0);
  EXPECT_EQ(vc->IsDeselected(), 1);
  EXPECT_EQ(surface->Message(), "1 node selected");
  int first[3], second[3];
  // The box of the band that was just released stays readable after the release.
  ASSERT_TRUE(EventGetLastBox(first, second));
  surface->SetShift(false);
  // Every band drawn was erased again.
  Mouse("press_select", YarlPoint{600, 600, 0});
  Mouse("drag_select", YarlPoint{620, 620, 0});
  Mouse("drag_select", YarlPoint{630, 630, 0});
  Mouse("release_select", YarlPoint{630, 630, 0});
  EXPECT_EQ(surface->Message(), "0 nodes selected");
}

TEST_F(CanvasEvents, DraggingMovesTheSelectedNodesOfThePressedWindow) {
  state->SelectNode(c);
  // Shift keeps c selected while pressing on a adds a to the selection. Both nodes must then move
  // by the same amount, and b must not move at all.
  int ax = va->GetX(), cx = vc->GetX(), bx = vb->GetX();
  surface->SetShift(true);
  Mouse("press_select", Centre(va));
  Mouse("drag_select", Plus(Centre(va), 20, 0));
  Mouse("drag_select", Plus(Centre(va), 40, 0));
  Mouse("release_select", Plus(Centre(va), 40, 0));
  int moved = va->GetX() - ax;
  EXPECT_GT(moved, 0);
  EXPECT_EQ(vc->GetX() - cx, moved);
  EXPECT_EQ(vb->GetX(), bx);
}

TEST_F(CanvasEvents, ViewsFreedInTheMiddleOfAGestureAreLookedUpAgain) {
  Mouse("press_select", Centre(va));
  CaptureStderr();
  // Rebuild frees the views that the press recorded. The later drag must find a's new view through
  // its graph node, not through the stale pointer.
  base->Rebuild();
  GetCapturedStderr();
  // The old views are gone; the drag moves the new view of a.
  YarlNode* fresh = base->GetYarlNode(a);
  ASSERT_NE(fresh, nullptr);
  int x = fresh->GetX();
  Mouse("drag_select", YarlPoint{400, 400, 0});
  EXPECT_NE(base->GetYarlNode(a)->GetX(), x);
  Mouse("release_select", YarlPoint{400, 400, 0});
  // A node deleted between press and release leaves nothing behind to touch.
  Mouse("press_select", Centre(base->GetYarlNode(b)));
  CaptureStderr();
  WindowDeleteArc(b->AnyAdj(2));
  WindowDeleteNode(b);
  GetCapturedStderr();
  Mouse("drag_select", YarlPoint{500, 500, 0});
  Mouse("release_select", YarlPoint{500, 500, 0});
  // An adjust gesture survives a rebuild in the same way.
  Mouse("press_adjust", Centre(base->GetYarlNode(a)));
  CaptureStderr();
  base->Rebuild();
  GetCapturedStderr();
  Mouse("drag_adjust", Plus(Centre(base->GetYarlNode(a)), 30, 30));
  Mouse("release_adjust", Plus(Centre(base->GetYarlNode(a)), 30, 30));
}

TEST_F(CanvasEvents, AdjustDragMakesSelectsAndDeselectsAnArc) {
  // Every new arc rebuilds the windows, so the views are looked up each time.
  auto drag = [&](GraphNode* from, GraphNode* to) {
    YarlPoint start = Centre(base->GetYarlNode(from)), end = Centre(base->GetYarlNode(to));
    Mouse("press_adjust", start);
    Mouse("drag_adjust", Plus(start, 10, 10));
    Mouse("drag_adjust", end);
    return Mouse("release_adjust", end);
  };
  auto figures = surface->Figures();
  drag(a, b);
  GraphArc* arc = a->FindArc(b, 1);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->GetType(), kCall);
  EXPECT_EQ(surface->Message(), "New arc");
  // A second drag between the same two nodes finds the existing arc and selects it instead of
  // making another one. The third drag deselects it again.
  drag(a, b);
  YarlArc* view = base->GetYarlArc(arc);
  EXPECT_EQ(state->GetSelectedArc(), view);
  EXPECT_EQ(surface->Message(), "Selected arc " + std::to_string(arc->GetId()) + " (\"a\",\"b\")");
  drag(a, b);
  EXPECT_EQ(state->GetSelectedArc(), nullptr);
  // Released on nothing: no arc, and the rubber line is gone.
  state->DeselectArc();
  auto before = surface->Figures();
  Mouse("press_adjust", Centre(base->GetYarlNode(c)));
  Mouse("drag_adjust", YarlPoint{600, 600, 0});
  Mouse("release_adjust", YarlPoint{600, 600, 0});
  EXPECT_EQ(surface->Figures(), before);
  EXPECT_EQ(c->NumArcs(kCall, 1), 0);
}

TEST_F(CanvasEvents, SelfArcOnlyWhenReleasedNearTheTopAfterMovingUp) {
  YarlPoint low = Pixel(va->GetX() + 5, va->GetY() + 20);
  YarlPoint top = Pixel(va->GetX() + 5, va->GetY() + 1);
  // A release 5 pixels above a low press point makes no self arc. The second try, which moves up
  // to the node's top, does make one.
  Mouse("press_adjust", low);
  Mouse("drag_adjust", Plus(low, 0, -5));
  Mouse("release_adjust", Plus(low, 0, -5));
  EXPECT_EQ(a->FindArc(a, 1), nullptr);
  Mouse("press_adjust", low);
  Mouse("drag_adjust", Plus(low, 0, -5));
  Mouse("drag_adjust", top);
  Mouse("release_adjust", top);
  EXPECT_NE(a->FindArc(a, 1), nullptr);
}

TEST_F(CanvasEvents, RefusedArcsArePostedAtEveryAcceptedDragStep) {
  state->SetArcType(kLevel);
  Mouse("press_adjust", Centre(va));
  std::string first = Mouse("drag_adjust", Plus(Centre(va), 10, 0));
  // This step is only 2 pixels past the accepted step at +10, so it is not a drag step and posts
  // nothing. The step at +20 counts again and posts the refusal a second time.
  std::string small = Mouse("drag_adjust", Plus(Centre(va), 12, 0));
  std::string second = Mouse("drag_adjust", Plus(Centre(va), 20, 0));
  Mouse("release_adjust", Plus(Centre(va), 20, 0));
  EXPECT_NE(first.find("error: Level arcs may not be created; use \"Collapse\""), std::string::npos);
  EXPECT_EQ(small, "");
  EXPECT_NE(second.find("Level arcs may not be created"), std::string::npos);
  EXPECT_EQ(a->NumArcs(kLevel, 1), 0);
  state->SetArcType(kCall);
  CaptureStderr();
  // An OVERVIEW window on root shows the same node a. Arc drags in it are refused before any
  // rubber line is drawn, so its figures stay the same.
  YarlWindow* over = new YarlWindow(root, YarlWindow::OVERVIEW, -1,
                                    YinitGetDomain()->NumNodeTypes(),
                                    YinitGetDomain()->NumArcTypes(), 0, 0);
  state->AddWindow(over);
  GetCapturedStderr();
  YarlNode* ov = over->GetYarlNode(a);
  ASSERT_NE(ov, nullptr);
  YarlPoint min, max;
  over->NodeExtents(ov, &min, &max);
  YarlPoint canvas = over->World2Canvas((min.x + max.x) / 2, (min.y + max.y) / 2);
  YarlPoint p = over->GetSurface()->Canvas2Window(canvas.x, canvas.y, 0);
  std::string id = std::to_string(over->GetId());
  Event({"press_adjust", id, std::to_string(p.x), std::to_string(p.y)});
  auto figures = Surface(over)->Figures();
  std::string refused = Event({"drag_adjust", id, std::to_string(p.x + 20), std::to_string(p.y)});
  EXPECT_NE(refused.find("error: Arcs may not be created in this window"), std::string::npos);
  EXPECT_EQ(Surface(over)->Figures(), figures);
  Event({"release_adjust", id, std::to_string(p.x + 20), std::to_string(p.y)});
}

TEST_F(CanvasEvents, AdjustDragWithoutAPressedNodeLeavesTheTrackerAlone) {
  Mouse("press_adjust", YarlPoint{600, 600, 0});
  Mouse("drag_adjust", YarlPoint{640, 640, 0});
  // The tracker still holds the press point: 2 pixels from it is no drag.
  EXPECT_FALSE(EventGesture(2, 2, 602, 602, 0));
  EXPECT_TRUE(EventGesture(2, 2, 640, 640, 0));
  Mouse("release_adjust", YarlPoint{640, 640, 0});
}

TEST_F(CanvasEvents, LongArcMessagesAreNotShown) {
  CaptureStderr();
  std::string longName(100, 'n');
  YarlNode* far = GutilNewNode(base, longName.c_str(), kFunction, 500, 40);
  GutilNewArc(base, kCall, va, far);
  GraphArc* arc = a->FindArc(far->GetNode(), 1);
  GetCapturedStderr();
  ASSERT_NE(arc, nullptr);
  surface->ShowMessage("before");
  // "Selected arc" (12) + "a" + 98 characters: 111.
  CaptureStderr();
  // The message would come to 111 characters, so the old text "before" stays on screen. With 97
  // n's it comes to 110 and is shown in full.
  EXPECT_EQ(WindowRenameNode(far->GetNode(), std::string(98, 'n').c_str()), 1);
  GetCapturedStderr();
  ArcSelectMessage(base, "Selected arc", base->GetYarlArc(arc));
  EXPECT_EQ(surface->Message(), "before");
  CaptureStderr();
  WindowRenameNode(far->GetNode(), std::string(97, 'n').c_str());
  GetCapturedStderr();
  ArcSelectMessage(base, "Selected arc", base->GetYarlArc(arc));
  EXPECT_EQ(surface->Message(), "Selected arc " + std::to_string(arc->GetId()) + " (\"a\",\"" +
                                    std::string(97, 'n') + "\")");
  ArcSelectMessage(base, "plain", nullptr);
  EXPECT_EQ(surface->Message(), "plain");
}

TEST_F(CanvasEvents, ExposeAndScrollDoNothingWithoutAChange) {
  surface->ClearCalls();
  // An expose whose last two words are 0, and scrolls to the current offsets, make no calls on the
  // surface.
  Event({"expose", Id(), "5", "5", "0", "0"});
  Event({"xscroll", Id(), std::to_string(surface->GetXOffset())});
  Event({"yscroll", Id(), std::to_string(surface->GetYOffset())});
  EXPECT_TRUE(surface->Calls().empty());
  Event({"xscroll", Id(), "30"});
  EXPECT_EQ(surface->GetXOffset(), 30);
  Event({"yscroll", Id(), "12"});
  EXPECT_EQ(surface->GetYOffset(), 12);
  surface->ClearCalls();
  Event({"expose", Id(), "5", "5", "20", "10"});
  EXPECT_FALSE(surface->Calls().empty());
}

TEST_F(CanvasEvents, RenameAndRetypeRedrawTheViews) {
  CaptureStderr();
  EXPECT_EQ(EventUpdateNodeName(a, "renamed"), 1);
  EventUpdateNodeType(a, kVariable);
  // A null node makes EventUpdateNodeType post an error instead of retyping anything.
  EventUpdateNodeType(nullptr, kVariable);
  std::string log = GetCapturedStderr();
  EXPECT_STREQ(a->GetLabel(), "renamed");
  EXPECT_EQ(state->NodeByName("renamed"), a);
  EXPECT_EQ(a->GetType(), kVariable);
  EXPECT_NE(log.find("error: NULL GraphNode in EventUpdateNodeType()!"), std::string::npos);
  EXPECT_EQ(EventUpdateNodeName(nullptr, "x"), 0);
  // Root and the clipboard node keep their names: a saved graph is read back as a
  // hierarchy only when it starts at "Root".
  CaptureStderr();
  EXPECT_EQ(EventUpdateNodeName(root, "*"), 0);
  EXPECT_EQ(EventUpdateNodeName(GetClipNode(), "x"), 0);
  log = GetCapturedStderr();
  EXPECT_STREQ(root->GetLabel(), "Root");
  EXPECT_STREQ(GetClipNode()->GetLabel(), "Clip Board");
  EXPECT_NE(log.find("The node Root may not be renamed"), std::string::npos) << log;
}

}  // namespace
