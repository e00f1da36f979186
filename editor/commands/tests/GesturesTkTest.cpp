#include "TkEditorFixture.h"

#include "CanvasEvents.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "TKWindow.h"

namespace {

bool shiftDown = false;

// A real window of the editor whose canvas bindings reach the registered __event. The
// tests press, drag and release with "event generate" and read the message line from the
// label.
class GesturesOnTk : public TkEditor {
 protected:
  void SetUp() override {
    TkEditor::SetUp();
    TKWindow::SetShiftHook([] { return shiftDown; });
    shiftDown = false;
    testing::internal::CaptureStderr();
    va = GutilNewNode(window, "a", kFunction, 40, 40);
    vb = GutilNewNode(window, "b", kFunction, 200, 40);
    window->YarlDisplay();
    testing::internal::GetCapturedStderr();
    a = va->GetNode();
    b = vb->GetNode();
    canvas = path + ".frame.canvas";
    Eval("update");
  }
  void TearDown() override {
    EventGesture(1, 3, 0, 0, 0);
    EventGesture(2, 3, 0, 0, 0);
    TKWindow::SetShiftHook(nullptr);
    TkEditor::TearDown();
  }

  // The window pixel in the upper part of a node's box.
  YarlPoint At(GraphNode* node) {
    YarlNode* v = window->GetYarlNode(node);
    YarlPoint min, max;
    window->NodeExtents(v, &min, &max);
    YarlPoint c = window->World2Canvas((min.x + max.x) / 2, (v->GetY() * 3 + max.y) / 4);
    return window->GetSurface()->Canvas2Window(c.x, c.y, 0);
  }
  void Send(const std::string& event, YarlPoint p, int state = 0) {
    std::string script = "event generate " + canvas + " " + event + " -x " + std::to_string(p.x) +
                         " -y " + std::to_string(p.y);
    if (state != 0) script += " -state " + std::to_string(state);
    ASSERT_EQ(Eval(script), "") << script;
  }
  // A press, moves through the points given, and the release, with button 1 or 3.
  void Gesture(int button, YarlPoint from, std::initializer_list<YarlPoint> moves) {
    std::string b = std::to_string(button);
    Send("<ButtonPress-" + b + ">", from);
    YarlPoint last = from;
    for (YarlPoint p : moves) {
      Send("<Motion>", p, button == 1 ? 256 : 1024);
      last = p;
    }
    Send("<ButtonRelease-" + b + ">", last);
  }
  static YarlPoint Plus(YarlPoint p, int dx, int dy) { return YarlPoint{p.x + dx, p.y + dy, 0}; }

  YarlNode *va, *vb;
  GraphNode *a, *b;
  std::string canvas;
};

TEST_F(GesturesOnTk, ClickShiftClickAndEmptyClick) {
  Gesture(1, At(a), {});
  EXPECT_EQ(state->SelectedCount(), 1);
  EXPECT_EQ(Message(), "Node \"a\" (" + std::to_string(a->GetId()) + ") selected");
  shiftDown = true;
  Gesture(1, At(b), {});
  EXPECT_EQ(state->SelectedCount(), 2);
  Gesture(1, At(a), {});
  EXPECT_EQ(window->GetYarlNode(a)->IsDeselected(), 1);
  EXPECT_EQ(Message(), "Node \"a\" (" + std::to_string(a->GetId()) + ") deselected");
  shiftDown = false;
  Gesture(1, YarlPoint{5, 300, 0}, {});
  EXPECT_EQ(state->SelectedCount(), 0);
  EXPECT_EQ(Message(), "");
}

TEST_F(GesturesOnTk, RubberBandAndDraggingSelectedNodes) {
  YarlPoint far = Plus(At(b), 60, 40);
  Gesture(1, YarlPoint{2, 2, 0}, {YarlPoint{30, 30, 0}, far});
  EXPECT_EQ(state->SelectedCount(), 2);
  EXPECT_EQ(Message(), "2 nodes selected");
  int ax = va->GetX(), ay = va->GetY(), bx = vb->GetX(), by = vb->GetY();
  // Shift keeps the selection at the press; both selected nodes move with the pointer.
  shiftDown = true;
  Gesture(1, At(a), {Plus(At(a), 0, 20), Plus(At(a), 0, 60)});
  shiftDown = false;
  EXPECT_EQ(va->GetX(), ax);
  EXPECT_EQ(vb->GetX(), bx);
  EXPECT_GT(va->GetY() - ay, 0);
  EXPECT_EQ(vb->GetY() - by, va->GetY() - ay);
  EXPECT_EQ(state->SelectedCount(), 2);
}

TEST_F(GesturesOnTk, AdjustDragDrawsANewArc) {
  YarlPoint to = At(b);
  Gesture(3, At(a), {Plus(At(a), 10, 10), to});
  GraphArc* arc = a->FindArc(b, 1);
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->GetType(), kCall);
  EXPECT_EQ(Message(), "New arc");
  Gesture(3, At(a), {Plus(At(a), 10, 10), At(b)});
  EXPECT_EQ(Message(), "Selected arc " + std::to_string(arc->GetId()) + " (\"a\",\"b\")");
  state->SetArcType(kLevel);
  Eval("set ::ycl::posted {}");
  // The refusal's posting ends the gesture: the later drag posts nothing more.
  Gesture(3, At(a), {Plus(At(a), 10, 0), Plus(At(a), 20, 0)});
  EXPECT_EQ(Eval("llength [ycl_test_posted]"), "1");
  state->SetArcType(kCall);
}

TEST_F(GesturesOnTk, ScrollAndDestroyEvents) {
  Eval(path + ".frame.xscroll set 0 0.5");
  ASSERT_EQ(Eval("__event xscroll " + std::to_string(window->GetId()) + " 40"), "");
  EXPECT_EQ(window->GetSurface()->GetXOffset(), 40);
  // An event for a window the editor does not list, and is not building, is an error.
  Eval("set ::ycl::posted {}");
  EXPECT_EQ(Eval("__event press_select 999 1 1"), "\nError: Incorrect window (999) specified");
  EXPECT_EQ(Eval("llength [ycl_test_posted]"), "1");
  int count = YarlWindow::InstanceCount();
  Eval("destroy " + path);
  EXPECT_EQ(YarlWindow::InstanceCount(), count - 1);
  EXPECT_FALSE(state->HasWindow(window));
}

// A script that destroys a window's canvas or frame closes the window: the commands
// then answer as for any closed window, and nothing reaches the freed canvas.
TEST_F(GesturesOnTk, DestroyedCanvasOrFrameClosesTheWindow) {
  for (const char* part : {".frame.canvas", ".frame"}) {
    testing::internal::CaptureStderr();
    YarlWindow* w = new YarlWindow(root, YarlWindow::GENERAL, YinitGetDomain()->NumNodeTypes(),
                                   YinitGetDomain()->NumArcTypes(), 30, 30);
    state->AddWindow(w);
    testing::internal::GetCapturedStderr();
    std::string id = std::to_string(w->GetId());
    std::string top = ".window" + id;
    Eval("update");
    std::string answer = Eval("destroy " + top + part + "; __window 26 " + id + " 0 0 fixed");
    EXPECT_NE(answer.find("Window " + id + " not found"), std::string::npos) << part << answer;
    EXPECT_EQ(Eval("__event expose " + id + " 0 0 1 1"), "\nError: Incorrect window (" + id + ") specified") << part;
    EXPECT_FALSE(state->HasWindow(w)) << part;
    Eval("update");
    EXPECT_EQ(Eval("winfo exists " + top), "0") << part;
  }
}

int quitAsked = -1;

// The window manager's close, sent as a window manager sends it.
void SendDeleteWindow(const std::string& wrapperId) {
  Display* d = TKWindow::GetDisplay();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = std::stoul(wrapperId, nullptr, 0);
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
  XSync(d, False);
}

// Closing the main window (the first the editor built) goes the way of Quit, question
// included: declined, the window stays. Any other window just closes.
TEST_F(GesturesOnTk, WindowManagerCloseOfTheMainWindowIsQuit) {
  ASSERT_EQ(Eval("set ::ycl::main"), path);
  YclOps().quit = [](int ask) {
    quitAsked = ask;
    return 0;
  };
  quitAsked = -1;
  SendDeleteWindow(Eval("wm frame " + path));
  Eval("update");
  EXPECT_EQ(quitAsked, 1);
  EXPECT_EQ(Eval("winfo exists " + path), "1");
  EXPECT_TRUE(state->HasWindow(window));

  testing::internal::CaptureStderr();
  YarlWindow* other = new YarlWindow(root, YarlWindow::GENERAL, YinitGetDomain()->NumNodeTypes(),
                                     YinitGetDomain()->NumArcTypes(), 30, 30);
  state->AddWindow(other);
  testing::internal::GetCapturedStderr();
  Eval("update");
  quitAsked = -1;
  SendDeleteWindow(Eval("wm frame .window" + std::to_string(other->GetId())));
  Eval("update");
  EXPECT_EQ(quitAsked, -1);
  EXPECT_FALSE(state->HasWindow(other));
  ResetYclOps();
}

// The real editor's main window is its base window; declining the question keeps it.
TEST(GesturesYarledit, ClosingTheMainWindowAsksAsQuitDoes) {
  YarleditSession s;
  RunResult r = s.RunScript(
      "update\nset close [wm protocol .window1 WM_DELETE_WINDOW]\n"
      "ycl_test_answers 1\nuplevel #0 $close\nupdate\n"
      "puts \"declined [winfo exists .window1] [ycl_test_posted]\"\n"
      "ycl_test_answers 0\nuplevel #0 $close\nputs never\nexit 3\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("declined 1 {Alert {Really quit?}}\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("never"), std::string::npos) << r.out;
}

// The base window of the real editor is never closed by its destroy event: the editor
// goes on, and its commands still reach the base window.
TEST(GesturesYarledit, DestroyingTheBaseWindowLeavesTheEditorRunning) {
  YarleditSession s;
  RunResult r = s.RunScript(
      "update\ndestroy .window1\nupdate\n"
      "__event expose 1 0 0 10 10\n__event xscroll 1 5\n"
      "puts \"after [winfo exists .window1]\"\nexit 0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("after 0\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
}

}  // namespace
