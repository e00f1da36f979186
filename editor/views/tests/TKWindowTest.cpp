/*
 * Tests TKWindow, a drawing surface built on Tk, against one interpreter and X server shared by
 * the whole binary. The Surface fixture makes windows, drives their drawing, buffering, geometry,
 * scrolling and pixmap calls, then reads pixels back with XGetImage or asks Tk through Eval.
 * Figures are drawn in exclusive-or, so drawing one twice must restore every pixel. Pixmaps come
 * from a budget shared by all windows and set by NUMBACKSTORES, so TearDown destroys the windows
 * before it resets the budget and restores the count of 2 that most tests expect.
 */
#include <gtest/gtest.h>
#include <X11/Xutil.h>
#include <tk.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BckStore.h"
#include "Config.h"
#include "TKWindow.h"
#include "TkSession.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// One interpreter and server for the whole binary: the surface's class-wide state (its
// display, graphics context and font) lives for the process, and Tk keeps its display.
TkSession* sharedSession = nullptr;

namespace {

// Creates the shared session before the first test and deletes it after the last, so every fixture
// sees one interpreter and one display.
class SessionEnvironment : public testing::Environment {
 public:
  void SetUp() override { sharedSession = new TkSession(); }
  void TearDown() override {
    delete sharedSession;
    sharedSession = nullptr;
  }
};

// Called at namespace scope so the environment is registered during static initialisation, before
// RUN_ALL_TESTS. gtest takes ownership of the object, and the variable exists only to force the
// call.
const auto* const environment = testing::AddGlobalTestEnvironment(new SessionEnvironment);

// A reference rather than a copy, because sharedSession is still null when this is initialised and
// only gets its value in the environment's SetUp.
TkSession*& session = sharedSession;

using Pixels = std::vector<char>;

// Owns the windows a test makes and puts back the class-wide state that tests change: the pixmap
// budget, NUMBACKSTORES and the shift hook.
class Surface : public testing::Test {
 protected:
  void SetUp() override {
    // Stops the test with the session's error text if the interpreter or server did not start.
    // Emptying ::events gives each test a fresh log for the checks that read it after script
    // bindings run.
    ASSERT_TRUE(session != nullptr && session->Ok()) << (session ? session->Error() : "");
    session->Eval("set ::events {}");
  }
  void TearDown() override {
    // Windows go first, so their pixmaps return to the budget before ResetBudget runs. A true
    // shift hook left behind would make ShiftDown true in later tests.
    windows_.clear();
    BckStore::ResetBudget();
    ConfigSet("NUMBACKSTORES", "2");
    TKWindow::SetShiftHook(nullptr);
  }

  // The default 600 by 500 scroll region is the size that Store snaps. Settle lets Tk map the
  // window before any pixel is read.
  TKWindow* Make(int scrollWidth = 600, int scrollHeight = 500, int x = 0, int y = 0) {
    windows_.push_back(std::make_unique<TKWindow>(0, 0, scrollWidth, scrollHeight, x, y));
    Settle();
    return windows_.back().get();
  }
  // Resets the owning pointer but keeps its slot, so other windows stay valid and TearDown's clear
  // skips the null.
  void Drop(TKWindow* w) {
    for (auto& p : windows_) {
      if (p.get() == w) p.reset();
    }
  }
  // Lets Tk map and lay out what it has pending.
  static void Settle() { session->Eval("update"); }
  static std::string Eval(const std::string& s) { return session->Eval(s); }

  // XSync sends pending drawing to the server before reading. The raw bytes include row padding,
  // so two snaps compare equal only when every byte matches. A failed read gives an empty vector.
  static Pixels Snap(unsigned long drawable, int width, int height) {
    Display* d = TKWindow::GetDisplay();
    XSync(d, False);
    XImage* image = XGetImage(d, drawable, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    Pixels out(image->data, image->data + image->bytes_per_line * image->height);
    XDestroyImage(image);
    return out;
  }
  // The screen snap covers the top-left 400 by 300 of the canvas window, inside its 500 by 400
  // request. Store snaps the whole 600 by 500 pixmap.
  static Pixels Screen(TKWindow* w) { return Snap(w->CanvasWindow(), 400, 300); }
  static Pixels Store(TKWindow* w) { return Snap(w->Store()->GetDrawable(), 600, 500); }
  // The pixels that differ from the canvas colour, as a bounding box.
  static bool Box(TKWindow* w, int& x0, int& y0, int& x1, int& y1, int* count = nullptr) {
    // Starts with x0 and y0 huge and x1 and y1 at -1, so the first differing pixel sets all four.
    // When this returns false the bounds keep those values. The count is only added to, so callers
    // must zero it first.
    Display* d = TKWindow::GetDisplay();
    XSync(d, False);
    XImage* image = XGetImage(d, w->CanvasWindow(), 0, 0, 400, 300, AllPlanes, ZPixmap);
    bool any = false;
    x0 = y0 = 1 << 30;
    x1 = y1 = -1;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 400; ++x) {
        if (XGetPixel(image, x, y) == TKWindow::CanvasPixel()) continue;
        any = true;
        if (count != nullptr) ++*count;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
    XDestroyImage(image);
    return any;
  }
  // A window that holds a pixmap: its redraws average enough draw operations.
  TKWindow* MakeStored() {
    // The pixmap is granted at Clear. The budget tests show a count of 19 is refused and 20 is
    // accepted, so 100 is well past that.
    TKWindow* w = Make();
    w->SetDrawCount(100);
    w->Clear();
    EXPECT_TRUE(w->HasBackingStore());
    return w;
  }

  // Every surface made in the test, owned here, with null slots for dropped ones.
  std::vector<std::unique_ptr<TKWindow>> windows_;
};

TEST_F(Surface, ConstructionBuildsTheFrameAndSilencesTheCanvas) {
  TKWindow* w = Make();
  std::string path = w->Path();
  // Each toplevel is named after the window's id.
  EXPECT_EQ(path, ".window" + std::to_string(w->GetId()));
  EXPECT_TRUE(w->NameIs("tk"));
  EXPECT_TRUE(w->HasCanvas());
  EXPECT_EQ(Eval("winfo ismapped " + path + ".frame.canvas"), "1");
  // The default frame of 529 by 456 holds a canvas of 500 by 400.
  EXPECT_EQ(Eval("winfo reqwidth " + path + ".frame.canvas"), "500");
  EXPECT_EQ(Eval("winfo reqheight " + path + ".frame.canvas"), "400");
  uint16_t width = 0;
  uint16_t height = 0;
  w->GetSize(width, height);
  // The frame is reported at 529 by 456, around the 500 by 400 canvas.
  EXPECT_EQ(width, 529);
  EXPECT_EQ(height, 456);
  EXPECT_EQ(w->IsDrawDirect(), 1);
  EXPECT_FALSE(w->HasBackingStore());
  EXPECT_GT(w->GetDepth(), 0);
  EXPECT_STRNE(w->GetFont(), "");

  // The canvas widget no longer repaints itself when exposed.
  Pixels before = Screen(w);
  // A synthetic Expose on the canvas. An unchanged snap shows the widget no longer repaints
  // itself.
  Eval("event generate " + path + ".frame.canvas <Expose> -x 0 -y 0 -width 300 -height 300");
  Settle();
  EXPECT_EQ(Screen(w), before);

  std::vector<TKWindow*> listed;
  TKWindow* second = Make();
  // Expects newest first: second, then w.
  TKWindow::ForEachWindow([](TKWindow* t, void* data) {
    static_cast<std::vector<TKWindow*>*>(data)->push_back(t);
  }, &listed);
  EXPECT_EQ(listed, (std::vector<TKWindow*>{second, w}));

  // Deleting the surface destroys the toplevel, and the canvas widget still frees itself.
  Drop(w);
  Settle();
  EXPECT_EQ(Eval("winfo exists " + path), "0");
  EXPECT_EQ(Eval("info commands " + path + ".frame.canvas"), "");
  // No destroy entry in ::events means deleting the surface ran no script Destroy binding.
  EXPECT_EQ(Eval("lsearch -index 0 $::events destroy"), "-1");
}

TEST_F(Surface, AHalfBuiltSurfaceDoesNothing) {
  // Replaces canvas_build with a proc that only makes a toplevel, so the surface gets no canvas or
  // scroll bars.
  Eval("rename canvas_build real_canvas_build; proc canvas_build {path args} {toplevel $path}");
  CaptureStderr();
  TKWindow* w = Make();
  std::string err = GetCapturedStderr();
  // Restored right after construction so the assertions below run with the real builder in place.
  Eval("rename canvas_build {}; rename real_canvas_build canvas_build");
  EXPECT_NE(err.find("Null canvaswin || xscrollwin || yscrollwin in DrawBox"), std::string::npos)
      << err;
  EXPECT_FALSE(w->HasCanvas());
  int count = 0;
  // A surface without its canvas is not listed.
  TKWindow::ForEachWindow([](TKWindow*, void* n) { ++*static_cast<int*>(n); }, &count);
  EXPECT_EQ(count, 0);
  // Every call below must do nothing, and so print nothing.
  CaptureStderr();
  w->Clear();
  w->DrawBox(0, 0, 0, 10, 0, 1);
  w->DrawLine(0, 0, 0, 10, 10, 0, 1, 0);
  w->DrawText("x", 5, 5, 0);
  w->SetTitle("t");
  w->ShowMessage("m");
  w->Show();
  w->Hide();
  w->SetXOffset(10);
  w->SetIconified(1);
  w->BusyCursor();
  w->Buffering(1);
  w->Buffering(0);
  w->RefreshAll();
  w->DropStore();
  EXPECT_EQ(GetCapturedStderr(), "");
  std::string path = w->Path();
  Drop(w);
  EXPECT_EQ(Eval("winfo exists " + path), "0");

  // With canvas_build gone entirely, construction reports a null base window instead.
  Eval("rename canvas_build real_canvas_build");
  CaptureStderr();
  Make();
  err = GetCapturedStderr();
  Eval("rename real_canvas_build canvas_build");
  EXPECT_NE(err.find("NULL base window for tk window"), std::string::npos) << err;
}

// One figure of each kind, drawn through the surface.
struct FigureCase {
  // Used as the case's printed name and in the generated test names.
  const char* name;
  // Draws the figure onto the given window.
  std::function<void(TKWindow*)> draw;
};

// Makes gtest print the case's name instead of the bytes of the struct.
void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.name; }

// Each figure is run on a window that draws directly and on one that holds a pixmap.
class Figures : public Surface, public testing::WithParamInterface<std::tuple<FigureCase, bool>> {};

TEST_P(Figures, DrawnTwiceLeaveTheCanvasAsItWas) {
  const FigureCase& figure = std::get<0>(GetParam());
  bool stored = std::get<1>(GetParam());
  TKWindow* w = stored ? MakeStored() : Make();
  Pixels screen = Screen(w);
  Pixels store = stored ? Store(w) : Pixels();
  // The first draw must change the screen. The second, in exclusive-or, must erase it.
  figure.draw(w);
  EXPECT_NE(Screen(w), screen) << "the figure shows";
  // ScreenOnly passes 1 as the last argument of DrawRectangle and is expected to leave the pixmap
  // untouched, so its pixmap is not checked for a change.
  if (stored && std::string(figure.name) != "ScreenOnly") {
    EXPECT_NE(Store(w), store);
  }
  figure.draw(w);
  EXPECT_EQ(Screen(w), screen);
  if (stored) {
    EXPECT_EQ(Store(w), store);
  }
}

// Names are the figure plus Stored or Direct, such as BoxStored. The huge and far coordinates, and
// the 6000-character text, exercise how drawing is bounded.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Figures,
    testing::Combine(
        testing::Values(
            FigureCase{"Box", [](TKWindow* w) { w->DrawBox(20, 30, 0, 40, 0, 0); }},
            FigureCase{"SelectedBox", [](TKWindow* w) { w->DrawBox(20, 30, 0, 40, 0, 1); }},
            FigureCase{"OutlineWidth0",
                       [](TKWindow* w) { w->DrawRectangle(70, 60, 0, 10, 10, 0, 0, 2, 0); }},
            FigureCase{"FilledWidth5",
                       [](TKWindow* w) { w->DrawRectangle(10, 10, 0, 70, 60, 0, 5, 1, 0); }},
            FigureCase{"ScreenOnly",
                       [](TKWindow* w) { w->DrawRectangle(5, 5, 0, 100, 90, 0, 1, 0, 1); }},
            FigureCase{"LineWidth0", [](TKWindow* w) { w->DrawLine(5, 5, 0, 200, 90, 0, 0, 0); }},
            FigureCase{"LineWidth2", [](TKWindow* w) { w->DrawLine(7, 9, 0, 300, 33, 0, 2, 0); }},
            FigureCase{"LineWidth3",
                       [](TKWindow* w) { w->DrawLine(200, 5, 0, 5, 150, 0, 3, 1); }},
            FigureCase{"LineWidth6",
                       [](TKWindow* w) { w->DrawLine(50, 20, 0, 50, 250, 0, 6, 0); }},
            FigureCase{"Text", [](TKWindow* w) { w->DrawText("Node Aj", 100, 100, 0); }},
            FigureCase{"AnchoredText",
                       [](TKWindow* w) { w->DrawTextAnchored("label", 100, 100, 0, 2); }},
            FigureCase{"LongText",
                       [](TKWindow* w) { w->DrawText(std::string(6000, 'W').c_str(), 150, 60, 0); }},
            FigureCase{"TextCutOnTheLeft", [](TKWindow* w) { w->DrawText("cut label", 0, 60, 0); }},
            FigureCase{"HugeBox",
                       [](TKWindow* w) { w->DrawBox(10, 10, 0, 2000000000, 0, 1); }},
            FigureCase{"FarLine", [](TKWindow* w) {
                         // Both ends are far off the canvas in opposite directions, yet part of
                         // the line must still show.
                         w->DrawLine(-3000000, -2000000, 0, 3000000, 2000000, 0, 2, 0);
                       }}),
        testing::Values(false, true)),
    [](const testing::TestParamInfo<std::tuple<FigureCase, bool>>& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "Stored" : "Direct");
    });

// A line given with a far end is cut along itself before its ends are bounded: at x = 310
// a line of slope 0.3 from (10, 20) passes y = 110, on the screen and through the pixmap.
TEST_F(Surface, FarLinesKeepTheirSlope) {
  // A first line from (10, 20) toward (1000000010, 300000020) has slope 0.3, so at x = 310 it is
  // at y = 20 + 0.3 * 300 = 110. A second line from (310, 290) with the same slope is at y = 290 -
  // 90 = 200 at x = 10. Column 310 must therefore hold 110 and 290, and column 10 must hold 20 and
  // 200.
  for (bool stored : {false, true}) {
    TKWindow* w = stored ? MakeStored() : Make();
    w->DrawLine(10, 20, 0, 1000000010, 300000020, 0, 1, 0);
    w->DrawLine(310, 290, 0, -1999999690, -599999710, 0, 1, 0);
    Display* d = TKWindow::GetDisplay();
    XSync(d, False);
    XImage* image = XGetImage(d, w->CanvasWindow(), 0, 0, 400, 300, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    std::vector<int> at310;
    std::vector<int> at10;
    for (int y = 0; y < 300; ++y) {
      if (XGetPixel(image, 310, y) != TKWindow::CanvasPixel()) at310.push_back(y);
      if (XGetPixel(image, 10, y) != TKWindow::CanvasPixel()) at10.push_back(y);
    }
    XDestroyImage(image);
    EXPECT_EQ(at310, (std::vector<int>{110, 290})) << (stored ? "stored" : "direct");
    EXPECT_EQ(at10, (std::vector<int>{20, 200})) << (stored ? "stored" : "direct");
    Drop(w);
  }
}

TEST_F(Surface, OutlinesAndFillsCoverTheirRectangleOnce) {
  for (bool buffered : {false, true}) {
    TKWindow* w = buffered ? MakeStored() : Make();
    // When true, the outline goes to the pixmap and reaches the screen at Buffering(0).
    w->Buffering(buffered);
    w->DrawRectangle(10, 10, 0, 30, 30, 0, 1, 0, 0);  // an outline 20 pixels square
    w->Buffering(0);
    int x0, y0, x1, y1;
    int count = 0;
    ASSERT_TRUE(Box(w, x0, y0, x1, y1, &count));
    // Corners 10 to 30 cover pixels 10 to 29. The border of a 20 by 20 square is 4 * 20 - 4 = 76 =
    // 4 * 19 pixels.
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(y0, 10);
    EXPECT_EQ(x1, 29);
    EXPECT_EQ(y1, 29);
    EXPECT_EQ(count, 4 * 19);  // every pixel of the border, corners included
    // Redrawing the outline erases it, so the box is the only thing counted next: x 40 to 59 and y
    // 50 to 69.
    w->DrawRectangle(10, 10, 0, 30, 30, 0, 1, 0, 0);
    w->DrawBox(40, 50, 0, 20, 0, 1);  // filled: 20 lines of 20 pixels
    count = 0;
    ASSERT_TRUE(Box(w, x0, y0, x1, y1, &count));
    EXPECT_EQ(count, 400);
    EXPECT_EQ(x0, 40);
    EXPECT_EQ(y1, 69);
  }
}

TEST_F(Surface, ThinWidthsAllDrawOnePixelLines) {
  TKWindow* w = Make();
  Pixels blank = Screen(w);
  // Widths 0 and -4 must draw exactly the pixels of width 1, which is why a width-1 line erases
  // them.
  for (int width : {0, -4}) {
    w->DrawLine(5, 5, 0, 200, 90, 0, width, 0);
    EXPECT_NE(Screen(w), blank);
    w->DrawLine(5, 5, 0, 200, 90, 0, 1, 0);  // the same pixels: erased
    EXPECT_EQ(Screen(w), blank) << width;
  }
  w->DrawRectangle(10, 10, 0, 50, 40, 0, 0, 0, 0);
  w->DrawRectangle(10, 10, 0, 50, 40, 0, 1, 0, 0);
  EXPECT_EQ(Screen(w), blank);
}

TEST_F(Surface, BufferedDrawingReachesTheScreenWhenBufferingEnds) {
  // Drawn directly in a second window to give the image the buffered window must match.
  TKWindow* direct = MakeStored();
  direct->DrawBox(20, 30, 0, 40, 0, 1);
  direct->DrawLine(5, 5, 0, 200, 90, 0, 3, 0);
  Pixels expected = Screen(direct);

  TKWindow* w = MakeStored();
  Pixels blank = Screen(w);
  int samples = w->DrawSamples();
  w->Buffering(1);
  EXPECT_EQ(w->IsDrawDirect(), 0);
  w->DrawBox(20, 30, 0, 40, 0, 1);
  w->DrawLine(5, 5, 0, 200, 90, 0, 3, 0);
  EXPECT_EQ(Screen(w), blank);
  // SetDrawCount(100) seeded the sum at 100, and each of the two operations added one.
  EXPECT_EQ(w->DrawSum(), 102u);  // the seeded average and two operations
  w->Buffering(0);
  EXPECT_EQ(Screen(w), expected);
  // Ending a buffered redraw records one sample and empties the dirty area.
  EXPECT_EQ(w->DrawSamples(), samples + 1);
  int x, y, width, height;
  w->GetDirty(x, y, width, height);
  EXPECT_EQ(width, 0);

  // Without copying, the screen stays behind until a refresh.
  w->BufferingNoCopy(1);
  w->DrawBox(20, 30, 0, 40, 0, 1);
  w->BufferingNoCopy(0);
  EXPECT_EQ(Screen(w), expected);
  w->RefreshAll();
  EXPECT_NE(Screen(w), expected);
}

TEST_F(Surface, DrawingCounterSuppressesEveryWindowButNotClear) {
  TKWindow* a = Make();
  TKWindow* b = Make();
  Pixels blank = Screen(b);
  // The counter is class-wide, so Drawing(0) on a silences b too.
  a->Drawing(0);
  EXPECT_TRUE(b->DrawingSuppressed());
  b->DrawBox(10, 10, 0, 30, 0, 1);
  b->DrawText("x", 50, 50, 0);
  b->DrawLine(0, 0, 0, 90, 90, 0, 1, 0);
  EXPECT_EQ(Screen(b), blank);
  a->Drawing(1);
  b->DrawBox(10, 10, 0, 30, 0, 1);
  EXPECT_NE(Screen(b), blank);
  a->Drawing(0);
  // Clear still works while drawing is suppressed, and blanks the box drawn above.
  b->Clear();
  a->Drawing(1);
  EXPECT_EQ(Screen(b), blank);
  CaptureStderr();
  // A Drawing(1) with no matching Drawing(0) prints an alert and leaves the counter at 0 rather
  // than below it.
  a->Drawing(1);
  EXPECT_NE(GetCapturedStderr().find("alert: unbalanced Drawing() commands"), std::string::npos);
  EXPECT_EQ(TKWindow::DrawingCounter(), 0);
}

TEST_F(Surface, TextLiesWithinItsExtents) {
  TKWindow* w = Make();
  int width = 0;
  int height = 0;
  int ascent = 0;
  w->TextExtents("Hello World", &width, &height, &ascent);
  ASSERT_GT(width, 0);
  ASSERT_GT(ascent, 0);
  ASSERT_GE(height, ascent);
  w->DrawText("Hello World", 200, 100, 0);
  int x0, y0, x1, y1;
  ASSERT_TRUE(Box(w, x0, y0, x1, y1));
  // The text must be centred on x and hang below y, within the reported width and height.
  EXPECT_GE(x0, 200 - width / 2);
  EXPECT_LT(x1, 200 - width / 2 + width);
  EXPECT_GE(y0, 100);
  EXPECT_LT(y1, 100 + height);
}

// Widths are kept per text, and a new font measures them anew.
TEST_F(Surface, TextWidthsFollowTheFont) {
  TKWindow* w = Make();
  // Returning to fixed checks that widths kept for a text are measured again after the font
  // changes.
  for (const char* name : {"fixed", "Helvetica 24", "fixed"}) {
    w->SetFont(name);
    for (const char* text : {"Node Aj", "a much longer label"}) {
      int width = 0;
      w->TextExtents(text, &width, nullptr, nullptr);
      // Compared with what Tk's own font measure gives for the same font and display.
      EXPECT_EQ(std::to_string(width),
                Eval("font measure {" + std::string(name) + "} -displayof " + w->Path() +
                     " {" + text + "}"))
          << name << ": " << text;
    }
  }
}

TEST_F(Surface, TitlesAndMessagesReachTheScriptsExactly) {
  TKWindow* w = Make();
  // Braces, brackets, dollars, quotes and backslashes must pass through unevaluated. Evaluating
  // [exit 3] would end the interpreter.
  const char* texts[] = {"plain", "", "{braced} text", "a } b {", "[exit 3] $env(HOME) \"q\"",
                         "ends in \\", "back\\\nslash newline", "a\\{b", "tab\there; set x 1",
                         "{"};
  std::string path = w->Path();
  for (const char* text : texts) {
    w->SetTitle(text);
    EXPECT_EQ(Eval("wm title " + path), text);
    EXPECT_STREQ(w->GetTitle(), text);
    w->ShowMessage(text);
    EXPECT_EQ(Eval(path + ".frame.text cget -text"), text);
  }
  w->ClearMessage();
  EXPECT_EQ(Eval(path + ".frame.text cget -text"), "");
}

TEST_F(Surface, GeometryChangesOnlyWhatDiffers) {
  TKWindow* w = Make(600, 500, 10, 20);
  std::string path = w->Path();
  // Wraps wm in a proc that logs every call and then forwards it to the renamed original.
  Eval("rename wm tk_wm; proc wm {args} {lappend ::wmlog $args; tk_wm {*}$args}; set ::wmlog {}");
  w->Show();
  Settle();
  // Show sets the geometry and then deiconifies.
  EXPECT_EQ(Eval("set ::wmlog"), "{geometry " + path + " 529x456+10+20} {deiconify " + path + "}");
  Eval("set ::wmlog {}");
  // Same values as now, so no wm call is made.
  w->SetGeometry(10, 20, 529, 456);
  EXPECT_EQ(Eval("set ::wmlog"), "");
  w->Move(30, 40);
  Settle();
  EXPECT_EQ(Eval("set ::wmlog"), "{geometry " + path + " 529x456+30+40}");
  Eval("set ::wmlog {}");
  w->SetIconified(1);
  w->Move(50, 60);
  int x = 0;
  int y = 0;
  // The position is updated at once, even while iconified.
  w->GetPosition(x, y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 60);
  w->SetIconified(0);
  EXPECT_EQ(Eval("set ::wmlog"), "{iconify " + path + "} {geometry " + path +
                                     " 529x456+50+60} {deiconify " + path + "}");
  // Puts the real wm back before the size checks below use Tk.
  Eval("rename wm {}; rename tk_wm wm");

  // The canvas's own size, plus 15, after any geometry change.
  Settle();
  int cw = 0;
  int ch = 0;
  w->GetCanvasSize(cw, ch);
  // GetCanvasSize reports the canvas's actual size plus 15.
  EXPECT_EQ(cw, std::stoi(Eval("winfo width " + path + ".frame.canvas")) + 15);
  EXPECT_EQ(ch, std::stoi(Eval("winfo height " + path + ".frame.canvas")) + 15);
}

// The visible part is the canvas's own size, whatever the frame around it gives it: a
// refresh from the pixmap reaches every row and column of the canvas, and a page of the
// scroll bar is as wide as the canvas.
TEST_F(Surface, RefreshesAndPagesCoverTheWholeCanvas) {
  TKWindow* w = MakeStored();
  w->Show();
  Settle();
  w->Move(20, 30);  // a move keeps the size the canvas has now
  Settle();
  std::string canvas = std::string(w->Path()) + ".frame.canvas";
  int width = std::stoi(Eval("winfo width " + canvas));
  int height = std::stoi(Eval("winfo height " + canvas));
  // The frame must give the canvas more rows than the 400 it asked for, or the check below would
  // prove nothing.
  ASSERT_GT(height, 400) << "the frame gives the canvas more rows than it asked for";
  w->BufferingNoCopy(1);
  // A filled rectangle over the whole 600 by 500 region, drawn into the pixmap only. The refresh
  // must then paint the last row and column of the canvas.
  w->DrawRectangle(0, 0, 0, 600, 500, 0, 5, 1, 0);
  w->BufferingNoCopy(0);
  w->RefreshAll();
  Display* d = TKWindow::GetDisplay();
  XSync(d, False);
  XImage* image = XGetImage(d, w->CanvasWindow(), 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  unsigned long painted = XGetPixel(image, 0, 0);
  EXPECT_NE(painted, TKWindow::CanvasPixel());
  int unpainted = 0;
  for (int y = 0; y < height; ++y) unpainted += XGetPixel(image, width - 1, y) != painted;
  for (int x = 0; x < width; ++x) unpainted += XGetPixel(image, x, height - 1) != painted;
  XDestroyImage(image);
  EXPECT_EQ(unpainted, 0) << width << "x" << height;

  session->Eval("set ::events {}");
  std::string bar = std::string(w->Path()) + ".frame.xscroll";
  // Runs the horizontal scroll bar's command for one page. The logged event must carry the
  // canvas's width as the page size.
  Eval("{*}[" + bar + " cget -command] scroll 1 pages");
  EXPECT_EQ(Eval("set ::events"), "{xscroll " + std::to_string(w->GetId()) + " " +
                                      std::to_string(width) + "}");
}

// A window enlarged past its scroll region while it holds a pixmap draws straight onto
// its canvas: a pixmap only as large as the region would leave what the canvas shows
// beyond it blank, a redraw included.
TEST_F(Surface, AWindowEnlargedPastItsPixmapRedrawsAllItShows) {
  TKWindow* w = MakeStored();
  w->Show();
  Settle();
  w->SetXOffset(40);
  // Makes the canvas larger than the 600 by 500 pixmap while the view is offset by 40.
  w->Resize(1000, 800);
  Settle();
  std::string canvas = std::string(w->Path()) + ".frame.canvas";
  int width = std::stoi(Eval("winfo width " + canvas));
  int height = std::stoi(Eval("winfo height " + canvas));
  int offset = w->GetXOffset();
  ASSERT_GT(offset + width, 600) << "the canvas shows more than the pixmap holds";
  for (int pass = 0; pass < 2; ++pass) {
    w->Buffering(1);
    w->Clear();
    w->DrawRectangle(100, 20, 0, 140, 60, 0, 5, 1, 0);  // within the pixmap's region
    w->DrawRectangle(620, 20, 0, 660, 60, 0, 5, 1, 0);  // beyond it
    w->Buffering(0);
    Display* d = TKWindow::GetDisplay();
    XSync(d, False);
    XImage* image = XGetImage(d, w->CanvasWindow(), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // Canvas pixels sit at region x minus the offset. y = 40 is inside both rectangles and y = 70
    // is below them.
    unsigned long inside = XGetPixel(image, 120 - offset, 40);
    EXPECT_NE(inside, TKWindow::CanvasPixel()) << "pass " << pass;
    EXPECT_EQ(XGetPixel(image, 640 - offset, 40), inside) << "pass " << pass;
    EXPECT_EQ(XGetPixel(image, 640 - offset, 70), TKWindow::CanvasPixel()) << "pass " << pass;
    XDestroyImage(image);
  }
  // Being enlarged past its region made the window give up its pixmap.
  EXPECT_FALSE(w->HasBackingStore());
}

TEST_F(Surface, ScrollingIsClampedAndSetsTheBars) {
  TKWindow* w = Make(1000, 800);
  std::string path = w->Path();
  int vw = 0;
  int vh = 0;
  w->GetCanvasSize(vw, vh);
  auto bars = [](double first, double last) {
    return Eval("list [expr {double(" + std::to_string(first) + ")}] [expr {double(" +
                std::to_string(last) + ")}]");
  };
  w->SetXOffset(5000);
  // Offsets are clamped to the region less the visible size: 5000 becomes 1000 - vw.
  EXPECT_EQ(w->GetXOffset(), 1000 - vw);
  // The scroll bar shows the visible part as fractions of the 1000-wide region.
  EXPECT_EQ(Eval(path + ".frame.xscroll get"), bars((1000 - vw) / 1000.0, 1.0));
  w->SetYOffset(-7);
  EXPECT_EQ(w->GetYOffset(), 0);
  EXPECT_EQ(Eval(path + ".frame.yscroll get"), bars(0.0, vh / 800.0));
  w->SetYOffset(100);
  EXPECT_EQ(w->GetYOffset(), 100);
  // With the x offset at 1000 - vw and the y offset at 100, window (1, 2) maps to canvas (1 + 1000
  // - vw, 102), and z passes through unchanged.
  int left = 1 + 1000 - vw;
  YarlPoint p = w->Window2Canvas(1, 2, 3);
  EXPECT_EQ(p.x, left);
  EXPECT_EQ(p.y, 102);
  EXPECT_EQ(p.z, 3);
  p = w->Canvas2Window2d(left, 102);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 2);
}

TEST_F(Surface, CopiesFromTheStoreAreClippedToTheVisiblePart) {
  TKWindow* w = MakeStored();
  w->ClearDirty();
  // A copy right of the visible part leaves a negative dirty width, not an empty one.
  w->CopyFromStore(560, 10, 30, 30);  // right of the visible part
  int x, y, width, height;
  w->GetDirty(x, y, width, height);
  EXPECT_EQ(x, 560);
  EXPECT_LE(width, 0);
  EXPECT_NE(width, 0);

  w->ClearDirty();
  w->SetXOffset(50);
  w->CopyFromStore(10, 10, 100, 30);  // cut on the left at the offset
  w->GetDirty(x, y, width, height);
  EXPECT_EQ(width, 0);

  // AddDirty turns negative sizes round and grows to hold both.
  w->AddDirty(20, 20, -10, -5);
  // (20, 20, -10, -5) becomes x 10 to 20 and y 15 to 20. Adding x and y 40 to 45 gives the union x
  // 10, y 15, width 35, height 30.
  w->AddDirty(40, 40, 5, 5);
  w->GetDirty(x, y, width, height);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 15);
  EXPECT_EQ(width, 35);
  EXPECT_EQ(height, 30);

  // Giving up the pixmap turns direct drawing back on and empties the dirty area.
  w->DropStore();
  EXPECT_FALSE(w->HasBackingStore());
  EXPECT_EQ(w->IsDrawDirect(), 1);
  w->GetDirty(x, y, width, height);
  EXPECT_EQ(width, 0);
}

TEST_F(Surface, WithTwoPixmapsTheBusyWindowsTakeThemInTurn) {
  TKWindow* a = Make();
  TKWindow* b = Make();
  TKWindow* c = Make();
  // NUMBACKSTORES is 2 here, restored by TearDown.
  EXPECT_EQ(BckStore::Available(), 2);
  c->SetDrawCount(19);
  // A count of 19 gets no pixmap, and the count becomes the draw sum.
  c->Clear();
  EXPECT_FALSE(c->HasBackingStore());
  EXPECT_EQ(c->DrawSum(), 19u);
  // In this order a and b take the two pixmaps and c, though it asks just as hard, gets none.
  for (TKWindow* w : {a, b, c}) {
    w->SetDrawCount(20);
    w->Clear();
  }
  EXPECT_TRUE(a->HasBackingStore());
  EXPECT_TRUE(b->HasBackingStore());
  EXPECT_FALSE(c->HasBackingStore());
  EXPECT_EQ(BckStore::Available(), 0);
  // Destroying a returns its pixmap, which c takes at its next Clear while still drawing directly.
  Drop(a);
  EXPECT_EQ(BckStore::Available(), 1);
  c->Clear();
  EXPECT_TRUE(c->HasBackingStore());
  EXPECT_EQ(c->IsDrawDirect(), 1);

  // Map on a store that holds a pixmap, Unmap on one without: the budget stays.
  c->Store()->Map();
  EXPECT_EQ(BckStore::Available(), 0);
  TKWindow* d = Make();
  d->Store()->Unmap();
  EXPECT_EQ(BckStore::Available(), 0);
}

TEST_F(Surface, WithOnePixmapTheHolderKeepsItOnATie) {
  BckStore::ResetBudget();
  // Restores the budget first so the single pixmap is available to this test.
  ConfigSet("NUMBACKSTORES", "1");
  TKWindow* a = Make();
  TKWindow* b = Make();
  EXPECT_EQ(BckStore::Available(), 1);
  a->SetDrawCount(30);
  a->Clear();
  EXPECT_TRUE(a->HasBackingStore());
  b->SetDrawCount(30);
  // b's equal count of 30 is a tie, so a keeps the pixmap and b's Clear gets nothing.
  a->Clear();
  EXPECT_TRUE(a->HasBackingStore());
  b->Clear();
  EXPECT_FALSE(b->HasBackingStore());
  b->SetDrawCount(31);
  a->Buffering(1);
  // The pixmap passes only when the other window's count is higher. Giving it up also ends a's
  // buffering.
  a->Clear();  // b redraws more: a gives its pixmap up
  EXPECT_FALSE(a->HasBackingStore());
  EXPECT_EQ(a->IsDrawDirect(), 1);
  EXPECT_EQ(a->IsBuffering(), 0);
  b->Clear();
  EXPECT_TRUE(b->HasBackingStore());
}

// A window that gives its pixmap up while it buffers a redraw draws straight onto its
// canvas from then on: the clear reaches the canvas too, or the redraw lands on what the
// canvas showed before and, drawn in exclusive-or, mixes with it.
TEST_F(Surface, AWindowThatGivesItsPixmapUpInAClearClearsItsCanvas) {
  BckStore::ResetBudget();
  ConfigSet("NUMBACKSTORES", "1");
  TKWindow* b = Make();
  // Made after b so that it is stacked above b, making its whole canvas readable.
  TKWindow* a = Make();  // above b, so that its canvas shows whole
  a->SetDrawCount(30);
  a->Clear();
  ASSERT_TRUE(a->HasBackingStore());
  a->DrawBox(20, 30, 0, 40, 0, 1);
  int x0, y0, x1, y1;
  ASSERT_TRUE(Box(a, x0, y0, x1, y1));
  b->SetDrawCount(31);
  a->Buffering(1);
  // a loses the pixmap to b inside a buffered Clear. Its canvas must be blank, so the earlier box
  // is gone.
  a->Clear();
  ASSERT_FALSE(a->HasBackingStore());
  EXPECT_FALSE(Box(a, x0, y0, x1, y1)) << x0 << "," << y0 << " " << x1 << "," << y1;
  // Ends the buffering started above.
  a->Buffering(0);
}

TEST_F(Surface, StoresThatCannotBeMadeCostNothing) {
  BckStore::ResetBudget();
  // A budget of 0 means no window gets a pixmap, however many operations it draws.
  ConfigSet("NUMBACKSTORES", "0");
  TKWindow* none = Make();
  none->SetDrawCount(500);
  none->Clear();
  EXPECT_FALSE(none->HasBackingStore());
  Drop(none);

  BckStore::ResetBudget();
  ConfigSet("NUMBACKSTORES", "2");
  // A 40000-wide region is refused a pixmap without taking from the budget, which stays at 2.
  TKWindow* huge = Make(40000, 500);
  huge->SetDrawCount(500);
  huge->Clear();
  EXPECT_FALSE(huge->HasBackingStore());
  EXPECT_EQ(BckStore::Available(), 2);
  huge->DrawBox(10, 10, 0, 20, 0, 1);  // still drawn on the screen
  int x0, y0, x1, y1;
  EXPECT_TRUE(Box(huge, x0, y0, x1, y1));
}

TEST_F(Surface, DeletionRunsNoScriptBindingAndSurvivesAnEarlierDestroy) {
  TKWindow* w = Make();
  Drop(w);
  Settle();
  // The script's bindings wrote to ::events during the drop, but none of the entries is a destroy.
  EXPECT_NE(Eval("set ::events"), "");  // the script's bindings were there
  EXPECT_EQ(Eval("lsearch -index 0 $::events destroy"), "-1");

  TKWindow* gone = Make();
  std::string path = gone->Path();
  // Clears the Destroy binding and destroys the toplevel from the script, so the surface's calls
  // and its deletion then meet a widget that no longer exists.
  Eval("bind " + path + " <Destroy> {}; destroy " + path);
  CaptureStderr();
  gone->DrawBox(0, 0, 0, 10, 0, 0);
  gone->SetTitle("after");
  Drop(gone);
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(Surface, ShiftComesFromTheHookOrThePointer) {
  TKWindow* w = Make();
  // No hook is set, so the result comes from the pointer's state.
  EXPECT_FALSE(w->ShiftDown());
  // The hook overrides the pointer. TearDown removes it.
  TKWindow::SetShiftHook([] { return true; });
  EXPECT_TRUE(w->ShiftDown());
}

TEST_F(Surface, RestackAndFonts) {
  TKWindow* a = Make();
  TKWindow* b = Make();
  a->Restack(BaseWindow::kAbove, b);
  Settle();
  EXPECT_EQ(Eval("wm stackorder " + std::string(b->Path()) + " isbelow " + a->Path()), "1");
  // kBelow with no sibling lowers a beneath every other window, which puts it below b.
  a->Restack(BaseWindow::kBelow, nullptr);
  Settle();
  EXPECT_EQ(Eval("wm stackorder " + std::string(a->Path()) + " isbelow " + b->Path()), "1");

  std::string before = a->GetFont();
  CaptureStderr();
  // An unknown font spec prints an alert and keeps the old font, and the interpreter goes on
  // working.
  a->SetFont("-nosuchoption 5");
  EXPECT_NE(GetCapturedStderr().find("Unable to find specified canvas font -nosuchoption 5."),
            std::string::npos);
  EXPECT_EQ(a->GetFont(), before);
  EXPECT_EQ(Eval("set x ok"), "ok");
  a->SetFont("fixed");
  // The font is class-wide, so setting it on a changes b too.
  EXPECT_STREQ(b->GetFont(), "fixed");
}

}  // namespace
