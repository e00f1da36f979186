/*
 * Implements a BaseWindow without a display for tests. Each call is appended as a formatted line
 * to calls_, and drawing calls also toggle a figure in a set, so the set holds exactly the figures
 * drawn an odd number of times since the last Clear. A single counter shared by all instances,
 * changed through Drawing, suppresses every drawing call on every surface. Each surface adds
 * itself to a list when built and removes itself when destroyed, and BufferAll reaches all of them
 * through that list. Positions and sizes pass through FitWindowGeometry against a fixed screen
 * size.
 */
#include "RecordingWindow.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "Config.h"
#include "Diagnostics.h"
#include "WindowRange.h"

namespace {

// Sizes and places are kept in the range of a screen the size of the test display's.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// Shared by every surface: Drawing(0) raises it and any other flag lowers it, and while it is
// above zero each Draw call returns before recording anything.
int drawingCounter = 0;
// Holds the surfaces in construction order; the constructor appends and the destructor erases.
std::vector<RecordingWindow*> live;

}  // namespace

// Compares all stored fields in turn, so the set tells apart figures that differ in any one of
// them. z is never stored, so figures differing only in z are the same figure.
bool RecordedFigure::operator<(const RecordedFigure& o) const {
  return std::tie(kind, x1, y1, x2, y2, lineWidth, color, text) <
         std::tie(o.kind, o.x1, o.y1, o.x2, o.y2, o.lineWidth, o.color, o.text);
}

bool RecordedFigure::operator==(const RecordedFigure& o) const {
  return std::tie(kind, x1, y1, x2, y2, lineWidth, color, text) ==
         std::tie(o.kind, o.x1, o.y1, o.x2, o.y2, o.lineWidth, o.color, o.text);
}

std::string RecordedFigure::Describe() const {
  char buffer[128];
  // Indexed by kind, which must be 0, 1 or 2. A rectangle from (10,20) to (30,40) with width 1 and
  // colour 5 reads "rectangle 10 20 30 40 w1 c5"; text longer than the buffer is cut short.
  static const char* const names[] = {"rectangle", "line", "text"};
  std::snprintf(buffer, sizeof buffer, "%s %d %d %d %d w%d c%d", names[kind], x1, y1, x2, y2,
                lineWidth, color);
  std::string s = buffer;
  if (kind == kText) s += " \"" + text + "\"";
  return s;
}

RecordingWindow::RecordingWindow(int width, int height, int scrollWidth, int scrollHeight, int x,
                                 int y)
    : BaseWindow("recording"),
      x_(x),
      y_(y),
      width_(width),
      height_(height),
      scrollWidth_(scrollWidth),
      scrollHeight_(scrollHeight) {
  // Recorded before the zero sizes are replaced, so the call line shows the size as it was asked
  // for.
  Record("Create %d %d %d %d %d %d", width, height, scrollWidth, scrollHeight, x, y);
  // As on Tk, a size of 0 stands for the configured frame size.
  int frameWidth = 0;
  int frameHeight = 0;
  GetRootFrameDim(&frameWidth, &frameHeight);
  if (width_ == 0) width_ = frameWidth;
  if (height_ == 0) height_ = frameHeight;
  // Position and size are fitted to the fixed screen range before the surface joins the live list.
  FitWindowGeometry(kScreenWidth, kScreenHeight, x_, y_, width_, height_);
  live.push_back(this);
}

RecordingWindow::~RecordingWindow() { live.erase(std::find(live.begin(), live.end(), this)); }

BaseWindow* RecordingWindow::Make(int width, int height, int scrollWidth, int scrollHeight, int x,
                                  int y) {
  return new RecordingWindow(width, height, scrollWidth, scrollHeight, x, y);
}

const std::vector<RecordingWindow*>& RecordingWindow::Live() { return live; }

// vsnprintf cuts each recorded line at 511 characters.
void RecordingWindow::Record(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  calls_.emplace_back(buffer);
}

// Drawing a figure a second time removes it, so two identical DrawLine calls leave no line in the
// set.
void RecordingWindow::Toggle(const RecordedFigure& figure) {
  auto found = figures_.find(figure);
  if (found != figures_.end()) {
    figures_.erase(found);
  } else {
    figures_.insert(figure);
  }
}

void RecordingWindow::SetTextMetrics(int charWidth, int height, int ascent) {
  charWidth_ = charWidth;
  textHeight_ = height;
  textAscent_ = ascent;
}

void RecordingWindow::SetCanvasSize(int width, int height) {
  canvasWidth_ = width;
  canvasHeight_ = height;
}

void RecordingWindow::SetTitle(const char* text) {
  title_ = text != nullptr ? text : "";
  Record("SetTitle %s", title_.c_str());
}

void RecordingWindow::NormalCursor() {
  cursor_ = "arrow";
  Record("NormalCursor");
}

void RecordingWindow::BusyCursor() {
  cursor_ = "watch";
  Record("BusyCursor");
}

void RecordingWindow::ShowMessage(const char* text) {
  message_ = text != nullptr ? text : "";
  Record("ShowMessage %s", message_.c_str());
}

void RecordingWindow::ClearMessage() {
  message_.clear();
  Record("ClearMessage");
}

void RecordingWindow::Restack(int aboveOrBelow, BaseWindow* other) {
  // A null other is recorded as id 0.
  Record("Restack %d %d", aboveOrBelow, other != nullptr ? other->GetId() : 0);
}

void RecordingWindow::DestroyChildren() { Record("DestroyChildren"); }

void RecordingWindow::Hide() { Record("Hide"); }

// Records the current, already fitted geometry.
void RecordingWindow::Show() { Record("Show %d %d %d %d", x_, y_, width_, height_); }

void RecordingWindow::GetPosition(int& x, int& y) {
  x = x_;
  y = y_;
}

// Goes through SetGeometry with the current size, so a move is fitted and recorded in the same way
// as a full geometry change.
void RecordingWindow::Move(int x, int y) { SetGeometry(x, y, width_, height_); }

void RecordingWindow::SetGeometry(int x, int y, int width, int height) {
  FitWindowGeometry(kScreenWidth, kScreenHeight, x, y, width, height);
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  // Records the fitted values, not the ones passed in.
  Record("SetGeometry %d %d %d %d", x, y, width, height);
}

void RecordingWindow::SetFont(const char* name) {
  font_ = name != nullptr ? name : "";
  Record("SetFont %s", font_.c_str());
}

void RecordingWindow::SetIconified(int flag) {
  iconified_ = flag;
  Record("SetIconified %d", flag);
}

void RecordingWindow::SetXOffset(int offset) {
  xOffset_ = offset;
  Record("SetXOffset %d", offset);
}

void RecordingWindow::SetYOffset(int offset) {
  yOffset_ = offset;
  Record("SetYOffset %d", offset);
}

YarlPoint RecordingWindow::Window2Canvas2d(int x, int y) { return Scrolled(x, y, 0, xOffset_, yOffset_); }

YarlPoint RecordingWindow::Canvas2Window2d(int x, int y) {
  // The offsets are widened before negation, so negating the smallest int does not overflow.
  return Scrolled(x, y, 0, -static_cast<long long>(xOffset_), -static_cast<long long>(yOffset_));
}

YarlPoint RecordingWindow::Window2Canvas(int x, int y, int z) { return Scrolled(x, y, z, xOffset_, yOffset_); }

YarlPoint RecordingWindow::Canvas2Window(int x, int y, int z) {
  return Scrolled(x, y, z, -static_cast<long long>(xOffset_), -static_cast<long long>(yOffset_));
}

// Width and height are cast to 16 bits on the way out.
void RecordingWindow::GetSize(uint16_t& width, uint16_t& height) {
  width = static_cast<uint16_t>(width_);
  height = static_cast<uint16_t>(height_);
}

void RecordingWindow::Resize(int width, int height) { SetGeometry(x_, y_, width, height); }

void RecordingWindow::GetCanvasSize(int& width, int& height) {
  width = canvasWidth_;
  height = canvasHeight_;
}

void RecordingWindow::Clear() {
  figures_.clear();
  Record("Clear");
}

void RecordingWindow::DrawBox(int x, int y, int z, int size, int color, int selected) {
  if (drawingCounter != 0) return;
  // The box counts once here; the DrawRectangle it calls does not count, so a box never counts
  // twice. DrawBox(10,10,0,5,c,1) gives a rectangle from (10,10) to (15,15) with line width 3.
  if (counting_) ++drawSum_;
  Record("DrawBox %d %d %d %d %d %d", x, y, z, size, color, selected);
  DrawRectangle(x, y, z, x + size, y + size, z + size, selected ? 3 : 1, color, 0);
}

void RecordingWindow::DrawRectangle(int x1, int y1, int z1, int x2, int y2, int z2, int lineWidth,
                                    int color, int screenOnly) {
  if (drawingCounter != 0) return;
  Record("DrawRectangle %d %d %d %d %d %d %d %d %d", x1, y1, z1, x2, y2, z2, lineWidth, color,
         screenOnly);
  // A rectangle with zero width or height is recorded as a call but adds or removes no figure.
  if (x1 == x2 || y1 == y2) return;
  RecordedFigure f;
  f.kind = RecordedFigure::kRectangle;
  // Corners are sorted, so (30,40)-(10,20) and (10,20)-(30,40) are the same figure and cancel each
  // other out.
  f.x1 = std::min(x1, x2);
  f.y1 = std::min(y1, y2);
  f.x2 = std::max(x1, x2);
  f.y2 = std::max(y1, y2);
  f.lineWidth = lineWidth;
  f.color = color;
  Toggle(f);
}

void RecordingWindow::DrawLine(int x1, int y1, int z1, int x2, int y2, int z2, int lineWidth,
                               int color) {
  if (drawingCounter != 0) return;
  // Width is raised before recording, so the call line shows the raised value. Line ends are kept
  // as given, so (0,0)-(5,5) and (5,5)-(0,0) are different figures.
  if (lineWidth < 1) lineWidth = 1;
  if (counting_) ++drawSum_;
  Record("DrawLine %d %d %d %d %d %d %d %d", x1, y1, z1, x2, y2, z2, lineWidth, color);
  RecordedFigure f;
  f.kind = RecordedFigure::kLine;
  f.x1 = x1;
  f.y1 = y1;
  f.x2 = x2;
  f.y2 = y2;
  f.lineWidth = lineWidth;
  f.color = color;
  Toggle(f);
}

void RecordingWindow::DrawText(const char* text, int x, int y, int z) {
  if (drawingCounter != 0) return;
  if (text == nullptr) text = "";
  if (counting_) ++drawSum_;
  Record("DrawText %s %d %d %d", text, x, y, z);
  RecordedFigure f;
  f.kind = RecordedFigure::kText;
  f.x1 = x;
  f.y1 = y;
  f.text = text;
  Toggle(f);
}

void RecordingWindow::DrawTextAnchored(const char* text, int x, int y, int z, int anchor) {
  if (drawingCounter != 0) return;
  if (text == nullptr) text = "";
  // Measures with the set metrics and shifts the point, then records only the DrawText call. With
  // the defaults, "abc" under anchor 2 gives w = 21 and a = 11, so x moves left by 10 and y moves
  // down by 11. Anchors outside 1 to 6 leave the point unchanged.
  int w = 0;
  int a = 0;
  TextExtents(text, &w, nullptr, &a);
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

void RecordingWindow::TextExtents(const char* text, int* width, int* height, int* ascent) {
  if (width != nullptr) {
    *width = charWidth_ * static_cast<int>(text != nullptr ? std::strlen(text) : 0);
  }
  if (height != nullptr) *height = textHeight_;
  if (ascent != nullptr) *ascent = textAscent_;
}

bool RecordingWindow::DrawingSuppressed() { return drawingCounter != 0; }

void RecordingWindow::Drawing(int flag) {
  // Flag 0 suppresses drawing and any other flag releases it. A release with nothing suppressed
  // logs an alert and resets the counter to 0. The call is recorded even while drawing is
  // suppressed.
  if (flag == 0) {
    ++drawingCounter;
  } else if (--drawingCounter < 0) {
    LogAlert("unbalanced Drawing() commands");
    drawingCounter = 0;
  }
  Record("Drawing %d", flag);
}

void RecordingWindow::BufferAll(int flag) {
  // Reaches every live surface, including this one.
  for (RecordingWindow* w : live) w->Buffering(flag);
}

void RecordingWindow::Updating(int flag) { Record("Updating %d", flag); }

void RecordingWindow::Redrawing(int flag) { Record("Redrawing %d", flag); }

void RecordingWindow::Buffering(int flag) {
  // Buffering and counting follow the same flag, and each time buffering ends the sample count
  // goes up by one. drawSum_ counts the boxes, lines and texts drawn while counting is on.
  // BufferingNoCopy changes only buffering_.
  buffering_ = counting_ = flag;
  if (!counting_) ++drawSamples_;
  Record("Buffering %d", flag);
}

void RecordingWindow::BufferingNoCopy(int flag) {
  buffering_ = flag;
  Record("BufferingNoCopy %d", flag);
}

void RecordingWindow::CopyFromStore(int x, int y, int width, int height) {
  Record("CopyFromStore %d %d %d %d", x, y, width, height);
}

void RecordingWindow::RefreshAll() { Record("RefreshAll"); }

void RecordingWindow::DropStore() { Record("DropStore"); }
