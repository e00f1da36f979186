#include "TKWindow.h"

#include <tk.h>
#include <tkInt.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "BckStore.h"
#include "CommandScope.h"
#include "Config.h"
#include "Diagnostics.h"
#include "List.h"
#include "WindowRange.h"
#include "YarlColorMap.h"

namespace {

// The handler through which the canvas widget repaints itself.
constexpr unsigned long kCanvasHandlerMask = ExposureMask | StructureNotifyMask | FocusChangeMask;
// Beyond this, coordinates are clipped before they reach 16-bit X requests.
constexpr int kSafeCoordinate = 16000;
// Inputs are bounded so that sums of coordinates and sizes cannot overflow.
constexpr int kMaxCoordinate = BaseWindow::kCanvasBound;

// Class-wide state, made by the first window.
bool firstDone = false;
Display* display = nullptr;
GC gc = nullptr;
unsigned long canvasPixel = 0;
unsigned long blackPixel = 0;
// Drawn where a colour map has no entry (and before one exists).
unsigned long fallbackPixel = 0;
Tk_Cursor watchCursor = nullptr;
Tk_Cursor arrowCursor = nullptr;
// The font every window draws its labels with. A named font changes in place ("font
// configure", or "font create" of one deleted while in use), and its X font with it: the
// font is reached only through Use, which notices the new X font and forgets the widths
// measured with the old one. A text's width depends on nothing but the text and the font,
// and measuring it costs the font layer a round trip to the server, so each text is
// measured once per font; the keys point into the texts kept beside them, and a cache
// grown past its limit starts again.
class CanvasFont {
 public:
  Tk_Font Use() {
    if (font_ == nullptr) return nullptr;
    Font id = Tk_FontId(font_);
    if (id != seen_) {
      seen_ = id;
      ClearWidths();
      if (gc != nullptr && id != None) XSetFont(display, gc, id);
    }
    return font_;
  }
  // Takes over the font (the previous one is released) and a copy of its name.
  void Set(Tk_Font font, const char* name) {
    if (font_ != nullptr) Tk_FreeFont(font_);
    font_ = font;
    name_ = name;
    seen_ = None;
    Use();
  }
  const char* Name() const { return name_.c_str(); }
  int Width(const char* text) {
    Tk_Font font = Use();
    std::string_view key(text);
    auto found = widths_.find(key);
    if (found != widths_.end()) return found->second;
    if (widths_.size() >= kLimit) ClearWidths();
    int width = Tk_TextWidth(font, text, static_cast<int>(key.size()));
    texts_.emplace_back(key);
    widths_.emplace(texts_.back(), width);
    return width;
  }

 private:
  void ClearWidths() {
    widths_.clear();
    texts_.clear();
  }

  static constexpr std::size_t kLimit = 1 << 18;
  Tk_Font font_ = nullptr;
  Font seen_ = None;
  std::string name_;
  std::deque<std::string> texts_;
  std::unordered_map<std::string_view, int> widths_;
};

CanvasFont canvasFont;
int drawingCounter = 0;
List windows;
bool (*shiftHook)() = nullptr;
bool handlerInstalled = false;

// What the exclusive-or context holds, so unchanged attributes cost no request.
unsigned long currentForeground = 0;
int currentWidth = -1;

// Text: glyphs rendered into a scratch pixmap cleared to 0, then combined with the
// exclusive-or context, since the font renderer ignores the drawing function.
Pixmap scratch = None;
GC scratchGc = nullptr;   // the glyphs' colour
GC scratchClear = nullptr;  // pixel 0
unsigned long scratchPixel = 0;
int scratchWidth = 0;
int scratchHeight = 0;

// The canvas widget still has to free itself when its window goes; only that event is
// passed on to its handler.
struct ForwardedHandler {
  Tk_EventProc* proc;
  ClientData data;
};

void ForwardDestroy(ClientData data, XEvent* event) {
  ForwardedHandler* forward = static_cast<ForwardedHandler*>(data);
  if (event->type != DestroyNotify) return;
  forward->proc(forward->data, event);
  delete forward;
}

int Bound(int v) { return std::max(-kMaxCoordinate, std::min(kMaxCoordinate, v)); }

void SetForeground(unsigned long figurePixel) {
  // The two exclusive-or passes (canvas colour, then the figure's) in one.
  unsigned long pixel = canvasPixel ^ figurePixel;
  if (pixel != currentForeground) {
    XSetForeground(display, gc, pixel);
    currentForeground = pixel;
  }
}

// The width the next figure is drawn with; the context gets it when a figure is sent.
int wantedWidth = 0;

void SetLineWidth(int width) { wantedWidth = width; }

void ApplyLineWidth(int width) {
  if (width != currentWidth) {
    // One pixel wide is drawn with the server's thin-line algorithm: the same pixels on
    // axis-parallel lines, and several times faster than a wide line of width 1.
    XSetLineAttributes(display, gc, static_cast<unsigned>(width == 1 ? 0 : width), LineSolid,
                       CapNotLast,
                       JoinBevel);
    currentWidth = width;
  }
}

void CopyMode(unsigned long pixel) {
  XSetFunction(display, gc, GXcopy);
  XSetForeground(display, gc, pixel);
  currentForeground = pixel;
}

void XorMode() { XSetFunction(display, gc, GXxor); }

unsigned long NodePixel(int index) {
  YarlColorMap* map = GetColorMap();
  return map != nullptr && map->Count() > 0 ? map->NodePixel(index) : fallbackPixel;
}

unsigned long ArcPixel(int index) {
  YarlColorMap* map = GetColorMap();
  return map != nullptr && map->Count() > 0 ? map->ArcPixel(index) : fallbackPixel;
}

unsigned long ContrastPixel() {
  YarlColorMap* map = GetColorMap();
  return map != nullptr && map->Count() > 0 ? map->ContrastPixel() : fallbackPixel;
}

bool Safe(int v) { return v >= -kSafeCoordinate && v <= kSafeCoordinate; }

// Fills segs[n] with the segment, clipped to the drawable when it reaches beyond what X
// coordinates hold; false when nothing of it is left.
bool MakeSegment(XSegment& seg, int x1, int y1, int x2, int y2, int width, int height,
                 int margin) {
  if (!(Safe(x1) && Safe(y1) && Safe(x2) && Safe(y2))) {
    double a = x1;
    double b = y1;
    double c = x2;
    double d = y2;
    if (!BaseWindow::ClipSegment(a, b, c, d, -margin, -margin, width + margin, height + margin)) {
      return false;
    }
    x1 = static_cast<int>(a < 0 ? a - 0.5 : a + 0.5);
    y1 = static_cast<int>(b < 0 ? b - 0.5 : b + 0.5);
    x2 = static_cast<int>(c < 0 ? c - 0.5 : c + 0.5);
    y2 = static_cast<int>(d < 0 ? d - 0.5 : d + 0.5);
  }
  seg.x1 = static_cast<short>(x1);
  seg.y1 = static_cast<short>(y1);
  seg.x2 = static_cast<short>(x2);
  seg.y2 = static_cast<short>(y2);
  return true;
}

// Texts enter a command as one word and reach the script exactly: in plain braces when
// that is safe, else quoted as a list element with backslashes.
std::string Word(const char* text) {
  if (text == nullptr) text = "";
  int depth = 0;
  bool braces = true;
  for (const char* p = text; *p != '\0' && braces; ++p) {
    if (*p == '\\') {
      if (p[1] == '\0' || p[1] == '\n') braces = false;
      else ++p;
    } else if (*p == '{') {
      ++depth;
    } else if (*p == '}') {
      if (--depth < 0) braces = false;
    }
  }
  if (braces && depth == 0) return std::string("{") + text + "}";
  int flags = 0;
  int size = Tcl_ScanElement(text, &flags);
  std::string out(static_cast<size_t>(size) + 1, '\0');
  int n = Tcl_ConvertElement(text, &out[0], flags | TCL_DONT_USE_BRACES);
  out.resize(static_cast<size_t>(n));
  return out;
}

Tk_Window LookUp(const std::string& path) {
  Tcl_Interp* interp = YclInterpreter();
  if (interp == nullptr) return nullptr;
  Tk_Window main = Tk_MainWindow(interp);
  if (main == nullptr) return nullptr;
  Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
  Tk_Window found = Tk_NameToWindow(interp, path.c_str(), main);
  Tcl_RestoreInterpState(interp, state);
  return found;
}

std::vector<TKWindow*> LiveWindows() {
  std::vector<TKWindow*> all;
  static std::vector<TKWindow*>* collecting = nullptr;
  collecting = &all;
  windows.ForEach([](void* w) -> void* {
    collecting->push_back(static_cast<TKWindow*>(w));
    return nullptr;
  });
  collecting = nullptr;
  return all;
}

void EnsureScratch(Drawable on, int width, int height, int depth) {
  if (scratch != None && width <= scratchWidth && height <= scratchHeight) return;
  if (scratch != None) Tk_FreePixmap(display, scratch);
  scratchWidth = std::max(width, scratchWidth);
  scratchHeight = std::max(height, scratchHeight);
  scratch = Tk_GetPixmap(display, on, scratchWidth, scratchHeight, depth);
  if (scratchGc == nullptr) {
    XGCValues values{};
    values.function = GXcopy;
    values.graphics_exposures = False;
    scratchGc = XCreateGC(display, scratch, GCFunction | GCGraphicsExposures, &values);
    scratchClear = XCreateGC(display, scratch, GCFunction | GCGraphicsExposures, &values);
    XSetForeground(display, scratchClear, 0);
    XSetForeground(display, scratchGc, 0);
  }
}

// The font layer brackets every text it draws with an error handler, and every tenth one
// it drops makes it wait for the server. While a window buffers, dropped handlers are left
// to pile up (each still covers its own requests) and are cleared in one wait when the
// buffering ends, so a redraw waits once rather than once for every ten labels.
TkDisplay* tkDisplay = nullptr;
int heldHandlers = 0;
constexpr int kHeldHandlerLimit = 1 << 16;

void ReleaseHandlers() {
  if (heldHandlers == 0 || tkDisplay == nullptr) return;
  heldHandlers = 0;
  tkDisplay->deleteCount = 9;
  Tk_DeleteErrorHandler(Tk_CreateErrorHandler(display, -1, -1, -1, nullptr, nullptr));
}

void DrawChars(Drawable drawable, GC context, const char* text, int n, int x, int y,
               bool buffering) {
  if (buffering && tkDisplay != nullptr) {
    if (heldHandlers >= kHeldHandlerLimit) ReleaseHandlers();
    tkDisplay->deleteCount = 0;
    ++heldHandlers;
  }
  Tk_DrawChars(display, drawable, context, canvasFont.Use(), text, n, x, y);
}


Tk_Window MainWindow() {
  Tcl_Interp* interp = YclInterpreter();
  return interp != nullptr ? Tk_MainWindow(interp) : nullptr;
}

// The configured frame (toplevel) size, in range for the screen new windows go to, and
// the canvas size, in range for that frame, which holds the canvas; alerted where a window
// is built, silently where a size is derived again.
struct FrameSizes {
  int screenWidth = 32767;
  int screenHeight = 32767;
  int frameWidth = 0;
  int frameHeight = 0;
  int canvasWidth = 0;
  int canvasHeight = 0;
};

FrameSizes ConfiguredSizes(bool alert) {
  FrameSizes s;
  if (Tk_Window main = MainWindow()) {
    s.screenWidth = WidthOfScreen(Tk_Screen(main));
    s.screenHeight = HeightOfScreen(Tk_Screen(main));
  }
  GetRootFrameDim(&s.frameWidth, &s.frameHeight);
  GetRootWindowDim(&s.canvasWidth, &s.canvasHeight);
  FitWindowSize(s.screenWidth, s.screenHeight, s.frameWidth, s.frameHeight, alert);
  FitWindowSize(s.frameWidth, s.frameHeight, s.canvasWidth, s.canvasHeight, alert);
  return s;
}

// The canvas is the toplevel less what the frame puts round it.
int CanvasSide(int toplevel, int frameLess, int screen) {
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(toplevel) + frameLess, 1, screen));
}

// What the smallest canvas shows: one pixel, with the 15 that every visible size counts.
constexpr int kLeastVisible = 1 + 15;

// No X error ends the editor: one that no narrower handler took is reported and dropped.
int ReportXError(ClientData, XErrorEvent* event) {
  char text[160] = "";
  XGetErrorText(event->display, event->error_code, text, sizeof text);
  LogError("X error ignored: %s (request %d.%d)", text, event->request_code, event->minor_code);
  return 0;
}

// While a window buffers, figures of one drawable, width and colour are gathered and sent
// in one request. Exclusive-or drawing does not depend on the order of its figures, so
// the pixels are those of drawing them one by one; whatever copies, clears or frees a
// drawable sends the gathered figures first, and so does the event loop when idle.
struct Batch {
  Drawable drawable;
  int width;  // -1: filled rectangles
  unsigned long pixel;
  std::vector<XSegment> segments;
  std::vector<XRectangle> rectangles;
};

std::vector<Batch> batches;
bool flushScheduled = false;

void FlushWhenIdle(ClientData);

void FlushBatches() {
  if (flushScheduled) {
    Tcl_CancelIdleCall(FlushWhenIdle, nullptr);
    flushScheduled = false;
  }
  for (Batch& b : batches) {
    SetForeground(b.pixel);
    if (b.width < 0) {
      if (!b.rectangles.empty()) {
        XFillRectangles(display, b.drawable, gc, b.rectangles.data(),
                        static_cast<int>(b.rectangles.size()));
      }
    } else {
      ApplyLineWidth(b.width);
      if (!b.segments.empty()) {
        XDrawSegments(display, b.drawable, gc, b.segments.data(),
                      static_cast<int>(b.segments.size()));
      }
    }
  }
  batches.clear();
}

void FlushWhenIdle(ClientData) {
  flushScheduled = false;
  FlushBatches();
}

Batch& BatchFor(Drawable drawable, int width, unsigned long pixel) {
  if (!flushScheduled) {
    Tcl_DoWhenIdle(FlushWhenIdle, nullptr);
    flushScheduled = true;
  }
  for (Batch& b : batches) {
    if (b.drawable == drawable && b.width == width && b.pixel == pixel) return b;
  }
  batches.push_back(Batch{drawable, width, pixel, {}, {}});
  return batches.back();
}

}  // namespace

TKWindow::TKWindow(int width, int height, int scrollWidth, int scrollHeight, int x, int y)
    : BaseWindow("tk") {
  ClearDirty();
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, ".window%d", GetId());
  path_.Assign(buffer);
  std::string path = buffer;

  // An X error while the first window is built must not end the editor either.
  if (!handlerInstalled) {
    if (Tk_Window main = MainWindow()) {
      Tk_CreateErrorHandler(Tk_Display(main), -1, -1, -1, ReportXError, nullptr);
      handlerInstalled = true;
    }
  }
  FrameSizes sizes = ConfiguredSizes(true);
  if (width == 0) width = sizes.frameWidth;
  if (height == 0) height = sizes.frameHeight;
  FitWindowGeometry(sizes.screenWidth, sizes.screenHeight, x, y, width, height);
  scrollWidth_ = scrollWidth;
  scrollHeight_ = scrollHeight;
  int canvasWidth = CanvasSide(width, sizes.canvasWidth - sizes.frameWidth, sizes.screenWidth);
  int canvasHeight =
      CanvasSide(height, sizes.canvasHeight - sizes.frameHeight, sizes.screenHeight);

  std::snprintf(buffer, sizeof buffer, "canvas_build %s %d \"\" %d %d %d %d %d %d", path.c_str(),
                GetId(), canvasWidth, canvasHeight, scrollWidth, scrollHeight, x, y);
  exec_command_held(buffer);
  // The toplevel takes the size it records at once: left to the canvas it holds, it would
  // differ from the size a view saves, and offsets centred for its canvas would not fit the
  // window that view reads back.
  std::snprintf(buffer, sizeof buffer, "wm geometry %s %dx%d+%d+%d", path.c_str(), width, height,
                x, y);
  exec_command_held(buffer);

  toplevel_ = LookUp(path);
  if (toplevel_ == nullptr) {
    LogError("NULL base window for tk window");
  } else {
    Tk_MapWindow(toplevel_);
    Tk_CreateEventHandler(toplevel_, StructureNotifyMask, DestroyedProc, this);
  }
  Tk_Window canvas = LookUp(path + ".frame.canvas");
  Tk_Window xscroll = LookUp(path + ".frame.xscroll");
  Tk_Window yscroll = LookUp(path + ".frame.yscroll");
  if (toplevel_ == nullptr || canvas == nullptr || xscroll == nullptr || yscroll == nullptr) {
    LogError("Null canvaswin || xscrollwin || yscrollwin in DrawBox");
    return;
  }
  canvas_ = canvas;

  TkEventHandler* found = nullptr;
  for (TkEventHandler* h = reinterpret_cast<TkWindow*>(canvas)->handlerList; h != nullptr;
       h = h->nextPtr) {
    if (h->mask == kCanvasHandlerMask) {
      found = h;
      break;
    }
  }
  if (found == nullptr) {
    LogError("default canvas event handler is not deleted");
  } else {
    ForwardedHandler* forward = new ForwardedHandler{found->proc, found->clientData};
    Tk_DeleteEventHandler(canvas, kCanvasHandlerMask, forward->proc, forward->data);
    Tk_CreateEventHandler(canvas, StructureNotifyMask, ForwardDestroy, forward);
  }
  // A change of any font in use makes Tk tell every widget that the world changed, and the
  // canvas would repaint itself blank over the drawing: its window is drawn whole instead.
  static const Tk_ClassProcs kCanvasProcs = {sizeof(Tk_ClassProcs), WorldChangedProc, nullptr,
                                             nullptr};
  Tk_SetClassProcs(canvas, &kCanvasProcs, this);
  Tk_CreateEventHandler(canvas, StructureNotifyMask, CanvasDestroyedProc, this);
  Tk_MapWindow(canvas);
  if (!Tk_IsMapped(canvas)) LogTrace("canvas is not mapped");
  // A repaint the canvas scheduled before its handler went would paint over the first
  // drawing.
  exec_command_held("update idletasks");
  if (canvas_ == nullptr) return;  // destroyed by a script meanwhile
  Tk_MakeWindowExist(canvas);

  if (!firstDone) {
    firstDone = true;
    display = Tk_Display(canvas);
    tkDisplay = TkGetDisplay(display);
    ColorEntry canvasColor;
    GetCanvasColor(canvasColor);
    canvasPixel = canvasColor.pixel;
    ColorEntry black;
    GetBackgroundColor(black);
    blackPixel = black.pixel;
    bool dark = canvasColor.red == 0 && canvasColor.green == 0 && canvasColor.blue == 0;
    int screen = Tk_ScreenNumber(canvas);
    fallbackPixel = dark ? WhitePixel(display, screen) : BlackPixel(display, screen);
    XGCValues values{};
    values.function = GXxor;
    values.foreground = canvasPixel;
    values.background = blackPixel;
    values.line_style = LineSolid;
    // Copies come from pixmaps, which are never obscured.
    values.graphics_exposures = False;
    gc = XCreateGC(display, Tk_WindowId(canvas),
                   GCFunction | GCForeground | GCBackground | GCLineStyle | GCGraphicsExposures,
                   &values);
    currentForeground = canvasPixel;
    Tcl_Interp* interp = YclInterpreter();
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    watchCursor = Tk_GetCursor(interp, toplevel_, Tk_GetUid("watch"));
    arrowCursor = Tk_GetCursor(interp, toplevel_, Tk_GetUid("arrow"));
    Tcl_RestoreInterpState(interp, state);
    const char* configured = ConfigGet("GRAPHFONT");
    std::string name = configured != nullptr && configured[0] != '\0'
                           ? configured
                           : "-*-helvetica-medium-r-normal--*-120-*-*-*-*-*-*";
    SetFont(name.c_str());
    if (canvasFont.Use() == nullptr) SetFont("fixed");
  }

  store_ = new BckStore(display, Tk_WindowId(canvas), scrollWidth, scrollHeight,
                        Tk_Depth(canvas));
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  windows.Prepend(this);
  listed_ = true;
  Clear();
  LogTrace("TKWindow - done window construction");
}

TKWindow::~TKWindow() {
  FlushBatches();
  delete store_;
  store_ = nullptr;
  if (canvas_ != nullptr) {
    Tk_DeleteEventHandler(canvas_, StructureNotifyMask, CanvasDestroyedProc, this);
    Tk_SetClassProcs(canvas_, nullptr, nullptr);
  }
  if (toplevel_ != nullptr) {
    Tk_DeleteEventHandler(toplevel_, StructureNotifyMask, DestroyedProc, this);
    exec_command_held(std::string("bind ") + path_.Text() + " <Destroy> {}");
    exec_command_held(std::string("bind ") + path_.Text() + " <Expose> {}");
    exec_command_held(std::string("destroy ") + path_.Text());
    toplevel_ = nullptr;
    canvas_ = nullptr;
  }
  if (listed_) windows.Remove(this);
}

void TKWindow::DestroyedProc(void* data, XEvent* event) {
  if (event->type != DestroyNotify) return;
  FlushBatches();
  TKWindow* self = static_cast<TKWindow*>(data);
  self->toplevel_ = nullptr;
  self->canvas_ = nullptr;
}

void TKWindow::WorldChangedProc(void* data) {
  TKWindow* self = static_cast<TKWindow*>(data);
  // A redraw now would draw nothing.
  if (drawingCounter != 0) {
    self->lostWhileHeld_ = true;
    return;
  }
  self->Lost();
}

// A script may destroy the canvas (or its frame) and leave the toplevel: from then on the
// window draws nothing and no operation reaches the freed widget.
void TKWindow::CanvasDestroyedProc(void* data, XEvent* event) {
  if (event->type == ConfigureNotify) {
    static_cast<TKWindow*>(data)->CutOffsetsToCanvas();
    return;
  }
  if (event->type != DestroyNotify) return;
  FlushBatches();
  static_cast<TKWindow*>(data)->canvas_ = nullptr;
}

// Offsets held for a smaller canvas are cut to what the canvas shows once it is laid out
// larger, however it came to its size (a resize, a border dragged, a view read back), so
// that it never shows past the scroll region and a view saved reads back as it is; the
// canvas is then painted again at them, after the command or event at hand.
void TKWindow::CutOffsetsToCanvas() {
  if (!Usable() || !CanvasLaidOut()) return;
  int x = xOffset_;
  int y = yOffset_;
  ScrollTo(x, true);
  ScrollTo(y, false);
  if (x == xOffset_ && y == yOffset_) return;
  char buffer[200];
  std::snprintf(buffer, sizeof buffer,
                "event generate %s.frame.canvas <Expose> -x 0 -y 0 -width %d -height %d -when tail",
                path_.Text(), Tk_Width(canvas_), Tk_Height(canvas_));
  exec_command_held(buffer);
}

const char* TKWindow::GetTitle() const { return title_.Text() != nullptr ? title_.Text() : ""; }

void TKWindow::SetTitle(const char* text) {
  title_.Assign(text != nullptr ? text : "");
  if (!Usable()) return;
  exec_command_held(std::string("wm title ") + path_.Text() + " " + Word(text));
}

void TKWindow::NormalCursor() {
  if (Usable() && arrowCursor != nullptr) Tk_DefineCursor(toplevel_, arrowCursor);
}

void TKWindow::BusyCursor() {
  if (Usable() && watchCursor != nullptr) Tk_DefineCursor(toplevel_, watchCursor);
}

void TKWindow::ShowMessage(const char* text) {
  if (!Usable()) return;
  exec_command_held(std::string(path_.Text()) + ".frame.text configure -text " + Word(text));
}

void TKWindow::ClearMessage() { ShowMessage(""); }

void TKWindow::Restack(int aboveOrBelow, BaseWindow* other) {
  if (!Usable()) return;
  TKWindow* sibling = dynamic_cast<TKWindow*>(other);
  Tk_Window otherTop = sibling != nullptr ? sibling->toplevel_ : nullptr;
  Tk_RestackWindow(toplevel_, aboveOrBelow == kBelow ? Below : Above, otherTop);
}

void TKWindow::DestroyChildren() {
  if (!Usable()) return;
  exec_command_held(std::string("canvas_destroy_children ") + path_.Text());
}

void TKWindow::Hide() {
  if (!Usable()) return;
  exec_command_held(std::string("wm withdraw ") + path_.Text());
}

void TKWindow::Show() {
  if (!Usable()) return;
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "wm geometry %s %dx%d+%d+%d", path_.Text(), width_,
                height_, x_, y_);
  exec_command_held(buffer);
  if (!iconified_) exec_command_held(std::string("wm deiconify ") + path_.Text());
}

void TKWindow::GetPosition(int& x, int& y) {
  x = x_;
  y = y_;
}

void TKWindow::Move(int x, int y) { SetGeometry(x, y, width_, height_); }

void TKWindow::SetGeometry(int x, int y, int width, int height) {
  if (!Usable()) return;
  Screen* screen = Tk_Screen(toplevel_);
  FitWindowGeometry(WidthOfScreen(screen), HeightOfScreen(screen), x, y, width, height);
  // Its alert's dialog serves the window manager, which may have destroyed the toplevel.
  if (!Usable()) return;
  if (x == Tk_X(toplevel_) && y == Tk_Y(toplevel_) && width == Tk_Width(toplevel_) &&
      height == Tk_Height(toplevel_)) {
    return;
  }
  bool resized = width != width_ || height != height_;
  if (resized) sizePending_ = true;
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  // An iconified window takes its new size at once and its place at the next Show: a size
  // kept for later left offsets held for the canvas it still had, which a view saved with
  // the new size and which were cut once reading showed the window at that size.
  char buffer[160];
  if (!iconified_) {
    std::snprintf(buffer, sizeof buffer, "wm geometry %s %dx%d+%d+%d", path_.Text(), width,
                  height, x, y);
  } else if (resized) {
    std::snprintf(buffer, sizeof buffer, "wm geometry %s %dx%d", path_.Text(), width, height);
  } else {
    return;
  }
  exec_command_held(buffer);
  CutOffsetsToCanvas();
}

const char* TKWindow::GetFont() { return canvasFont.Name(); }

void TKWindow::SetFont(const char* name) {
  if (name == nullptr) name = "";
  LogTrace("SetFont <%s>", name);
  if (canvas_ == nullptr) return;
  Tcl_Interp* interp = YclInterpreter();
  if (interp == nullptr) {
    LogError("Unable to find specified canvas font %s.", name);
    return;
  }
  Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
  Tk_Font found = Tk_GetFont(interp, canvas_, name);
  Tcl_RestoreInterpState(interp, state);
  if (found == nullptr) {
    LogError("Unable to find specified canvas font %s.", name);
    return;
  }
  canvasFont.Set(found, name);
}

void TKWindow::SetIconified(int flag) {
  if (!Usable()) return;
  char value = static_cast<char>(flag != 0);
  if (value == iconified_) return;
  iconified_ = value;
  if (iconified_) {
    exec_command_held(std::string("wm iconify ") + path_.Text());
  } else {
    Show();
  }
}

void TKWindow::ScrollTo(int offset, bool horizontal) {
  if (!Usable()) return;
  int vw = 0;
  int vh = 0;
  GetCanvasSize(vw, vh);
  int visible = horizontal ? vw : vh;
  int size = horizontal ? scrollWidth_ : scrollHeight_;
  // Offsets are cut to the part a laid-out canvas shows; before that, only to what the
  // smallest canvas shows, so that a window keeps the offsets it is given (a view read back)
  // whatever size its canvas turns out to have.
  int shown = CanvasLaidOut() ? visible : kLeastVisible;
  if (static_cast<long long>(offset) + shown >= size) offset = size - shown;
  if (offset < 0) offset = 0;
  double total = size != 0 ? size : 1;
  // As many digits as a double holds: the script library turns the first fraction back
  // into this offset, and six decimals of a region of millions of pixels lose steps.
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, "%s.frame.%cscroll set %.17g %.17g", path_.Text(),
                horizontal ? 'x' : 'y', offset / total, (offset + visible) / total);
  exec_command_held(buffer);
  (horizontal ? xOffset_ : yOffset_) = offset;
}

void TKWindow::SetXOffset(int offset) { ScrollTo(offset, true); }

void TKWindow::SetYOffset(int offset) { ScrollTo(offset, false); }

YarlPoint TKWindow::Window2Canvas2d(int x, int y) { return Scrolled(x, y, 0, xOffset_, yOffset_); }

YarlPoint TKWindow::Canvas2Window2d(int x, int y) {
  return Scrolled(x, y, 0, -static_cast<long long>(xOffset_), -static_cast<long long>(yOffset_));
}

YarlPoint TKWindow::Window2Canvas(int x, int y, int z) { return Scrolled(x, y, z, xOffset_, yOffset_); }

YarlPoint TKWindow::Canvas2Window(int x, int y, int z) {
  return Scrolled(x, y, z, -static_cast<long long>(xOffset_), -static_cast<long long>(yOffset_));
}

int TKWindow::GetDepth() { return canvas_ != nullptr ? Tk_Depth(canvas_) : 0; }

void TKWindow::GetSize(uint16_t& width, uint16_t& height) {
  width = static_cast<uint16_t>(width_);
  height = static_cast<uint16_t>(height_);
}

void TKWindow::Resize(int width, int height) { SetGeometry(x_, y_, width, height); }

// A size set that Tk has not applied yet is applied now, so that fits and scrolls work
// with the canvas the window will show: the toplevel ends at whatever size the window
// manager, the user or the script library leaves it, which need not be the size asked.
void TKWindow::SettleSize() {
  if (!sizePending_ || settling_ || toplevel_ == nullptr || canvas_ == nullptr) return;
  if (!Tk_IsMapped(toplevel_)) return;
  settling_ = true;
  exec_command_held("update idletasks");
  settling_ = false;
  sizePending_ = false;
}

// A canvas not yet laid out at the size set last, or left unmapped by a toplevel too small
// to hold it, keeps a size of some earlier geometry: nothing to cut offsets against.
bool TKWindow::CanvasLaidOut() {
  if (canvas_ == nullptr || toplevel_ == nullptr) return false;
  SettleSize();
  if (sizePending_ && Tk_Width(toplevel_) == width_ && Tk_Height(toplevel_) == height_) {
    sizePending_ = false;
  }
  if (sizePending_) return false;
  for (Tk_Window w = canvas_; w != nullptr && w != toplevel_; w = Tk_Parent(w)) {
    if (!Tk_IsMapped(w)) return false;
  }
  return true;
}

void TKWindow::GetCanvasSize(int& width, int& height) {
  // The canvas's own size once it is laid out: the frame around it decides it, and a
  // size worked out from the toplevel's leaves rows and columns that no copy reaches.
  SettleSize();
  int w = canvas_ != nullptr ? Tk_Width(canvas_) : 0;
  int h = canvas_ != nullptr ? Tk_Height(canvas_) : 0;
  if (w <= 1 || h <= 1) {
    FrameSizes sizes = ConfiguredSizes(false);
    w = CanvasSide(width_, sizes.canvasWidth - sizes.frameWidth, sizes.screenWidth);
    h = CanvasSide(height_, sizes.canvasHeight - sizes.frameHeight, sizes.screenHeight);
  }
  width = w + 15;
  height = h + 15;
}

void TKWindow::DrawableSize(bool onPixmap, int& width, int& height) const {
  if (onPixmap) {
    width = store_->GetWidth();
    height = store_->GetHeight();
  } else {
    width = Tk_Width(canvas_);
    height = Tk_Height(canvas_);
  }
}

void TKWindow::Clear() {
  if (!Usable()) return;
  FlushBatches();
  ReleaseStoreShortOfCanvas();
  CopyMode(canvasPixel);
  unsigned fillWidth = static_cast<unsigned>(std::max(0, std::min(scrollWidth_, 32767)));
  unsigned fillHeight = static_cast<unsigned>(std::max(0, std::min(scrollHeight_, 32767)));
  // The pixmap is kept, taken or given up first: a window that gives it up while it
  // buffers draws straight onto its canvas from now on, which must be cleared too.
  UpdateBackingStore();
  if (drawDirect_ && canvas_ != nullptr) {
    // All the canvas shows, which a window enlarged past its scroll region makes more.
    unsigned shownWidth = std::max(fillWidth, static_cast<unsigned>(Tk_Width(canvas_)));
    unsigned shownHeight = std::max(fillHeight, static_cast<unsigned>(Tk_Height(canvas_)));
    if (shownWidth > 0 && shownHeight > 0) {
      XFillRectangle(display, Tk_WindowId(canvas_), gc, 0, 0, shownWidth, shownHeight);
    }
  }
  if (store_->IsMapped()) {
    if (fillWidth > 0 && fillHeight > 0) {
      XFillRectangle(display, store_->GetDrawable(), gc, 0, 0, fillWidth, fillHeight);
    }
    if (!drawDirect_) {
      YarlPoint corner = Window2Canvas2d(0, 0);
      int vw = 0;
      int vh = 0;
      GetCanvasSize(vw, vh);
      AddDirty(corner.x, corner.y, vw, vh);
    }
  }
  XorMode();
}

void TKWindow::RectangleOn(unsigned long drawable, bool onPixmap, int x, int y, int w, int h,
                           bool filled, unsigned long pixel) {
  int dw = 0;
  int dh = 0;
  DrawableSize(onPixmap, dw, dh);
  SetForeground(pixel);
  if (filled) {
    // One request sets the pixels of h lines one pixel wide.
    long long x0 = std::max(0, x);
    long long y0 = std::max(0, y);
    long long x1 = std::min<long long>(static_cast<long long>(x) + w, dw);
    long long y1 = std::min<long long>(static_cast<long long>(y) + h, dh);
    if (x1 <= x0 || y1 <= y0) return;
    if (buffering_) {
      BatchFor(drawable, -1, pixel)
          .rectangles.push_back(XRectangle{static_cast<short>(x0), static_cast<short>(y0),
                                           static_cast<unsigned short>(x1 - x0),
                                           static_cast<unsigned short>(y1 - y0)});
      return;
    }
    XFillRectangle(display, drawable, gc, static_cast<int>(x0), static_cast<int>(y0),
                   static_cast<unsigned>(x1 - x0), static_cast<unsigned>(y1 - y0));
    return;
  }
  // A one-pixel outline is four one-pixel bars, filled: the pixels of the four sides
  // walked round the rectangle with CapNotLast, each drawn once, and fills are the fastest
  // request the server has. (Two sides starting at one corner would erase it.)
  if (w >= 1 && h >= 1 && Safe(x) && Safe(y) && Safe(x + w) && Safe(y + h)) {
    auto bar = [](int bx, int by, int bw, int bh) {
      return XRectangle{static_cast<short>(bx), static_cast<short>(by),
                        static_cast<unsigned short>(bw), static_cast<unsigned short>(bh)};
    };
    XRectangle sides[4] = {bar(x, y, w, 1), bar(x + w, y, 1, h), bar(x + 1, y + h, w, 1),
                           bar(x, y + 1, 1, h)};
    if (buffering_) {
      Batch& b = BatchFor(drawable, -1, pixel);
      b.rectangles.insert(b.rectangles.end(), sides, sides + 4);
      return;
    }
    XFillRectangles(display, drawable, gc, sides, 4);
    return;
  }
  int margin = wantedWidth + 2;
  XSegment segs[4];
  int n = 0;
  n += MakeSegment(segs[n], x, y, x + w, y, dw, dh, margin);
  n += MakeSegment(segs[n], x + w, y, x + w, y + h, dw, dh, margin);
  n += MakeSegment(segs[n], x + w, y + h, x, y + h, dw, dh, margin);
  n += MakeSegment(segs[n], x, y + h, x, y, dw, dh, margin);
  if (n == 0) return;
  if (buffering_) {
    Batch& b = BatchFor(drawable, wantedWidth, pixel);
    b.segments.insert(b.segments.end(), segs, segs + n);
    return;
  }
  ApplyLineWidth(wantedWidth);
  XDrawSegments(display, drawable, gc, segs, n);
}

void TKWindow::LineOn(unsigned long drawable, bool onPixmap, int x1, int y1, int x2, int y2,
                      int width, unsigned long pixel) {
  int dw = 0;
  int dh = 0;
  DrawableSize(onPixmap, dw, dh);
  XSegment seg;
  if (!MakeSegment(seg, x1, y1, x2, y2, dw, dh, width + 2)) return;
  if (buffering_) {
    BatchFor(drawable, wantedWidth, pixel).segments.push_back(seg);
    return;
  }
  ApplyLineWidth(wantedWidth);
  SetForeground(pixel);
  XDrawLine(display, drawable, gc, seg.x1, seg.y1, seg.x2, seg.y2);
}

void TKWindow::TextOn(unsigned long drawable, bool onPixmap, const char* text, int left, int top,
                      int w, int h, int ascent, unsigned long pixel) {
  Tk_Font font = canvasFont.Use();
  if (font == nullptr || w <= 0 || h <= 0) return;
  int dw = 0;
  int dh = 0;
  DrawableSize(onPixmap, dw, dh);
  int ix = std::max(0, left);
  int iy = std::max(0, top);
  long long ex = std::min<long long>(static_cast<long long>(left) + w, dw);
  long long ey = std::min<long long>(static_cast<long long>(top) + h, dh);
  if (ex <= ix || ey <= iy) return;
  int iw = static_cast<int>(ex - ix);
  int ih = static_cast<int>(ey - iy);
  EnsureScratch(drawable, iw, ih, Tk_Depth(canvas_));
  XFillRectangle(display, scratch, scratchClear, 0, 0, static_cast<unsigned>(iw),
                 static_cast<unsigned>(ih));
  if ((canvasPixel ^ pixel) != scratchPixel) {
    scratchPixel = canvasPixel ^ pixel;
    XSetForeground(display, scratchGc, scratchPixel);
  }
  const char* s = text;
  int n = static_cast<int>(std::strlen(text));
  int dx = left - ix;
  if (dx < -kSafeCoordinate || w > kSafeCoordinate) {
    // Only the characters over the visible part are drawn, so glyph positions stay small.
    int skipped = 0;
    int bytes = Tk_MeasureChars(font, s, n, ix - left, 0, &skipped);
    s += bytes;
    n -= bytes;
    dx += skipped;
    int used = 0;
    n = Tk_MeasureChars(font, s, n, iw - dx, TK_PARTIAL_OK, &used);
  }
  DrawChars(scratch, scratchGc, s, n, dx, top + ascent - iy, buffering_ != 0);
  XCopyArea(display, scratch, drawable, gc, 0, 0, static_cast<unsigned>(iw),
            static_cast<unsigned>(ih), ix, iy);
}

void TKWindow::DrawBox(int x, int y, int z, int size, int color, int selected) {
  if (drawingCounter != 0) return;
  if (counting_) ++drawSum_;
  x = Bound(x);
  y = Bound(y);
  size = Bound(size);
  DrawRectangle(x, y, z, x + size, y + size, z + size, selected ? 3 : 1, color, 0);
}

void TKWindow::DrawRectangle(int x1, int y1, int, int x2, int y2, int, int lineWidth, int color,
                             int screenOnly) {
  if (drawingCounter != 0 || !Usable()) return;
  if (!Tk_IsMapped(canvas_)) LogTrace("canvas is not mapped");
  if (x1 == x2 || y1 == y2) return;
  x1 = Bound(x1);
  y1 = Bound(y1);
  x2 = Bound(x2);
  y2 = Bound(y2);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  int w = x2 - x1;
  int h = y2 - y1;
  unsigned long pixel = NodePixel(color);
  bool filled = lineWidth >= 2;
  int fx = x1;
  int fy = y1;
  int fw = w;
  int fh = h;
  if (!filled) {
    SetLineWidth(lineWidth <= 0 ? 0 : 1);
    fw = w - 1;
    fh = h - 1;
  }
  if (!screenOnly && store_->IsMapped()) {
    AddDirty(x1, y1, w, h);
    RectangleOn(store_->GetDrawable(), true, fx, fy, fw, fh, filled, pixel);
  }
  if (screenOnly || drawDirect_) {
    YarlPoint p = Canvas2Window(fx, fy, 0);
    RectangleOn(Tk_WindowId(canvas_), false, p.x, p.y, fw, fh, filled, pixel);
  }
}

void TKWindow::DrawLine(int x1, int y1, int, int x2, int y2, int, int lineWidth, int color) {
  if (drawingCounter != 0 || !Usable()) return;
  if (lineWidth < 1) lineWidth = 1;
  lineWidth = std::min(lineWidth, 32767);
  unsigned long pixel = ArcPixel(color);
  SetLineWidth(lineWidth);
  if (counting_) ++drawSum_;
  double a = x1;
  double b = y1;
  double c = x2;
  double d = y2;
  if (!ClipToCanvasBound(a, b, c, d)) return;
  x1 = static_cast<int>(std::lround(a));
  y1 = static_cast<int>(std::lround(b));
  x2 = static_cast<int>(std::lround(c));
  y2 = static_cast<int>(std::lround(d));
  if (store_->IsMapped()) {
    int e = (lineWidth + 1) & ~1;
    int bx = std::min(x1, x2) - e / 2;
    int by = std::min(y1, y2) - e / 2;
    int bw = std::abs(x2 - x1) + e;
    int bh = std::abs(y2 - y1) + e;
    AddDirty(bx, by, bw, bh);
    LineOn(store_->GetDrawable(), true, x1, y1, x2, y2, lineWidth, pixel);
    if (drawDirect_) CopyFromStore(bx, by, bw, bh);
    return;
  }
  if (drawDirect_) {
    YarlPoint a = Canvas2Window(x1, y1, 0);
    YarlPoint b = Canvas2Window(x2, y2, 0);
    LineOn(Tk_WindowId(canvas_), false, a.x, a.y, b.x, b.y, lineWidth, pixel);
  }
}

void TKWindow::DrawText(const char* text, int x, int y, int) {
  if (drawingCounter != 0 || !Usable()) return;
  if (text == nullptr) text = "";
  unsigned long pixel = ContrastPixel();
  int w = 0;
  int h = 0;
  int a = 0;
  TextExtents(text, &w, &h, &a);
  x = Bound(x);
  y = Bound(y);
  int left = x - w / 2;
  if (counting_) ++drawSum_;
  if (store_->IsMapped()) {
    AddDirty(left, y, w, h);
    TextOn(store_->GetDrawable(), true, text, left, y, w, h, a, pixel);
    if (drawDirect_) CopyFromStore(left, y, w, h);
    return;
  }
  if (drawDirect_) {
    YarlPoint p = Canvas2Window(left, y, 0);
    TextOn(Tk_WindowId(canvas_), false, text, p.x, p.y, w, h, a, pixel);
  }
}

void TKWindow::DrawTextAnchored(const char* text, int x, int y, int z, int anchor) {
  if (drawingCounter != 0 || !Usable()) return;
  if (text == nullptr) text = "";
  int w = 0;
  int h = 0;
  int a = 0;
  TextExtents(text, &w, &h, &a);
  x = Bound(x);
  y = Bound(y);
  switch (anchor) {
    case 1: y += a; break;
    case 2: x -= w / 2; y += a; break;
    case 3: x -= w / 2; break;
    case 4: x += w / 2; y += a; break;
    case 5: x += w / 2; break;
    case 6: y += a / 2; break;
    default: break;
  }
  DrawText(text, x, y, z);
}

void TKWindow::TextExtents(const char* text, int* width, int* height, int* ascent) {
  Tk_Font font = canvasFont.Use();
  if (font == nullptr) {
    if (width != nullptr) *width = 0;
    if (height != nullptr) *height = 0;
    if (ascent != nullptr) *ascent = 0;
    return;
  }
  if (width != nullptr) {
    *width = text != nullptr ? canvasFont.Width(text) : 0;
  }
  if (height != nullptr || ascent != nullptr) {
    Tk_FontMetrics metrics;
    Tk_GetFontMetrics(font, &metrics);
    if (height != nullptr) *height = metrics.ascent + metrics.descent;
    if (ascent != nullptr) *ascent = metrics.ascent;
  }
}

bool TKWindow::DrawingSuppressed() { return drawingCounter != 0; }

void TKWindow::Drawing(int flag) {
  if (flag == 0) {
    ++drawingCounter;
  } else if (--drawingCounter < 0) {
    LogAlert("unbalanced Drawing() commands");
    drawingCounter = 0;
  }
  if (drawingCounter != 0) return;
  for (TKWindow* w : LiveWindows()) {
    if (!w->lostWhileHeld_) continue;
    w->lostWhileHeld_ = false;
    w->Lost();
  }
}

void TKWindow::BufferAll(int flag) {
  for (TKWindow* w : LiveWindows()) w->Buffering(flag);
}

void TKWindow::Updating(int) {}

void TKWindow::Redrawing(int) {}

void TKWindow::Buffering(int flag) {
  FlushBatches();
  if (flag == 0) ReleaseHandlers();
  buffering_ = counting_ = flag;
  drawDirect_ = 1;
  if (store_ != nullptr && store_->IsMapped()) {
    drawDirect_ = flag == 0;
    if (drawDirect_ && dirtyWidth_ != 0 && dirtyHeight_ != 0) {
      CopyFromStore(dirtyX_, dirtyY_, dirtyWidth_, dirtyHeight_);
    }
  }
  if (!drawDirect_) ClearDirty();
  if (!counting_) ++drawSamples_;
}

void TKWindow::BufferingNoCopy(int flag) {
  FlushBatches();
  if (flag == 0) ReleaseHandlers();
  buffering_ = flag;
  drawDirect_ = store_ != nullptr && store_->IsMapped() ? flag == 0 : 1;
  if (!drawDirect_) ClearDirty();
}

bool TKWindow::HasBackingStore() {
  ReleaseStoreShortOfCanvas();
  return store_ != nullptr && store_->IsMapped();
}

// A pixmap as large as the scroll region serves only while the canvas shows no more than
// it holds: a window enlarged past it, or scrolled so, draws straight onto its canvas, so
// that a redraw or an exposure covers all the canvas shows.
bool TKWindow::StoreCoversCanvas() const {
  if (store_ == nullptr || canvas_ == nullptr) return false;
  long long right = static_cast<long long>(xOffset_) + Tk_Width(canvas_);
  long long bottom = static_cast<long long>(yOffset_) + Tk_Height(canvas_);
  return right <= store_->GetWidth() && bottom <= store_->GetHeight();
}

void TKWindow::ReleaseStoreShortOfCanvas() {
  if (store_ != nullptr && store_->IsMapped() && !StoreCoversCanvas()) DropStore();
}

void TKWindow::CopyFromStore(int x, int y, int width, int height) {
  if (!HasBackingStore() || canvas_ == nullptr) return;
  FlushBatches();
  int vw = 0;
  int vh = 0;
  GetCanvasSize(vw, vh);
  AddDirty(x, y, width, height);
  YarlPoint w = Canvas2Window2d(dirtyX_, dirtyY_);
  // A region far off the window cuts down by more than an int holds.
  long long across = dirtyWidth_;
  long long down = dirtyHeight_;
  if (w.x < 0) {
    int start = Window2Canvas2d(0, w.y).x;
    across -= static_cast<long long>(start) - dirtyX_;
    dirtyX_ = start;
    w.x = 0;
  }
  if (w.y < 0) {
    int start = Window2Canvas2d(w.x, 0).y;
    down -= static_cast<long long>(start) - dirtyY_;
    dirtyY_ = start;
    w.y = 0;
  }
  across = std::min(across, static_cast<long long>(vw) - w.x);
  down = std::min(down, static_cast<long long>(vh) - w.y);
  dirtyWidth_ = static_cast<int>(std::clamp<long long>(across, INT_MIN, INT_MAX));
  dirtyHeight_ = static_cast<int>(std::clamp<long long>(down, INT_MIN, INT_MAX));
  if (dirtyWidth_ > 0 && dirtyHeight_ > 0) {
    XSetFunction(display, gc, GXcopy);
    XCopyArea(display, store_->GetDrawable(), Tk_WindowId(canvas_), gc, dirtyX_, dirtyY_,
              static_cast<unsigned>(dirtyWidth_), static_cast<unsigned>(dirtyHeight_), w.x, w.y);
    XorMode();
    ClearDirty();
  }
}

void TKWindow::RefreshAll() {
  int vw = 0;
  int vh = 0;
  GetCanvasSize(vw, vh);
  CopyFromStore(xOffset_, yOffset_, vw, vh);
}

void TKWindow::DropStore() {
  FlushBatches();
  if (store_ != nullptr) store_->Unmap();
  drawDirect_ = 1;
  ClearDirty();
}

bool TKWindow::ShiftDown() {
  if (shiftHook != nullptr) return shiftHook();
  if (canvas_ == nullptr) return false;
  Window root;
  Window child;
  int rootX;
  int rootY;
  int winX;
  int winY;
  unsigned mask = 0;
  XQueryPointer(display, Tk_WindowId(canvas_), &root, &child, &rootX, &rootY, &winX, &winY,
                &mask);
  return (mask & ShiftMask) != 0;
}

void TKWindow::UpdateBackingStore() {
  if (store_ == nullptr) return;
  ReleaseStoreShortOfCanvas();
  int budget = BckStore::Available();
  unsigned average = drawSamples_ != 0 ? drawSum_ / static_cast<unsigned>(drawSamples_) : drawSum_;
  drawSum_ = average;
  drawSamples_ = 1;
  bool holds = store_->IsMapped();
  if (!holds && (average < 20 || budget <= 0 || !StoreCoversCanvas())) return;
  if (budget >= 2) {
    if (!holds) store_->Map();
    if (store_->IsMapped()) drawDirect_ = buffering_ == 0;
    return;
  }
  TKWindow* busiest = this;
  unsigned best = average;
  for (TKWindow* w : LiveWindows()) {
    if (w == this || w->store_ == nullptr || w->store_->IsMapped()) continue;
    unsigned a = w->drawSamples_ != 0 ? w->drawSum_ / static_cast<unsigned>(w->drawSamples_)
                                      : w->drawSum_;
    if (a > best) {
      best = a;
      busiest = w;
    }
  }
  if (holds) {
    if (busiest == this) return;
    store_->Unmap();
    drawDirect_ = 1;
    buffering_ = 0;
  } else if (busiest == this) {
    store_->Map();
    if (store_->IsMapped()) drawDirect_ = buffering_ == 0;
  }
}

void TKWindow::ClearDirty() {
  dirtyX_ = dirtyY_ = INT32_MAX;
  dirtyWidth_ = dirtyHeight_ = 0;
}

void TKWindow::AddDirty(int x, int y, int width, int height) {
  long long nx = x;
  long long ny = y;
  long long nw = width;
  long long nh = height;
  if (nw < 0) {
    nx += nw;
    nw = -nw;
  }
  if (nh < 0) {
    ny += nh;
    nh = -nh;
  }
  if (dirtyWidth_ != 0 && dirtyHeight_ != 0) {
    long long x0 = std::min<long long>(dirtyX_, nx);
    long long y0 = std::min<long long>(dirtyY_, ny);
    long long x1 = std::max<long long>(static_cast<long long>(dirtyX_) + dirtyWidth_, nx + nw);
    long long y1 = std::max<long long>(static_cast<long long>(dirtyY_) + dirtyHeight_, ny + nh);
    nx = x0;
    ny = y0;
    nw = x1 - x0;
    nh = y1 - y0;
  }
  auto clamp = [](long long v) {
    return static_cast<int>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
  };
  dirtyX_ = clamp(nx);
  dirtyY_ = clamp(ny);
  dirtyWidth_ = clamp(nw);
  dirtyHeight_ = clamp(nh);
}

void TKWindow::GetDirty(int& x, int& y, int& width, int& height) const {
  x = dirtyX_;
  y = dirtyY_;
  width = dirtyWidth_;
  height = dirtyHeight_;
}

unsigned long TKWindow::CanvasWindow() const {
  return canvas_ != nullptr ? Tk_WindowId(canvas_) : 0;
}

Display* TKWindow::GetDisplay() { return display; }

unsigned long TKWindow::CanvasPixel() { return canvasPixel; }

int TKWindow::DrawingCounter() { return drawingCounter; }

void TKWindow::ForEachWindow(void (*visit)(TKWindow* window, void* data), void* data) {
  for (TKWindow* w : LiveWindows()) visit(w, data);
}

void TKWindow::SetShiftHook(bool (*hook)()) { shiftHook = hook; }
