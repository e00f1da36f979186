/*
 * Gives every drawing surface a copied name, an id from one counter shared by all surface kinds,
 * scroll conversions that leave points unchanged, and a drawing-rate average. Create calls through
 * a file-wide factory pointer that starts at the Tk surface, and Lost calls a file-wide handler;
 * the static setters change both. The clipping routines work in doubles, so a line can be cut
 * before its ends become int canvas pixels.
 */
#include "BaseWindow.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "TKWindow.h"

namespace {

int lastId = 0;

BaseWindow* MakeTKWindow(int width, int height, int scrollWidth, int scrollHeight, int x, int y) {
  return new TKWindow(width, height, scrollWidth, scrollHeight, x, y);
}

BaseWindow::Factory factory = MakeTKWindow;
BaseWindow::LostHandler lostHandler = nullptr;

char* CopyText(const char* text) {
  size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

}  // namespace

BaseWindow::BaseWindow(const char* name)
    : name_(CopyText(name != nullptr ? name : "")), id_(++lastId) {}

BaseWindow::~BaseWindow() { delete[] name_; }

bool BaseWindow::NameIs(const char* text) const {
  return text != nullptr && std::strcmp(name_, text) == 0;
}

const char* BaseWindow::GetName() const { return name_; }

int BaseWindow::GetId() const { return id_; }

void BaseWindow::DestroyChildren() {}

void BaseWindow::SetXOffset(int) {}

void BaseWindow::SetYOffset(int) {}

int BaseWindow::GetXOffset() { return 0; }

int BaseWindow::GetYOffset() { return 0; }

YarlPoint BaseWindow::Window2Canvas2d(int x, int y) { return {x, y, 0}; }

YarlPoint BaseWindow::Canvas2Window2d(int x, int y) { return {x, y, 0}; }

YarlPoint BaseWindow::Window2Canvas(int x, int y, int z) { return {x, y, z}; }

YarlPoint BaseWindow::Canvas2Window(int x, int y, int z) { return {x, y, z}; }

// Adds in long long so the sum cannot overflow, then clamps: x = INT_MAX - 5 with dx = 10 gives
// INT_MAX, not a wrapped negative value.
YarlPoint BaseWindow::Scrolled(int x, int y, int z, long long dx, long long dy) {
  auto at = [](int v, long long by) {
    return static_cast<int>(std::clamp<long long>(v + by, INT_MIN, INT_MAX));
  };
  return {at(x, dx), at(y, dy), z};
}

void BaseWindow::SetDrawCount(int n) {
  drawSum_ = static_cast<unsigned>(n);
  drawSamples_ = 1;
}

// Integer average of drawSum_ over drawSamples_; with no samples it answers the sum itself, which
// is 0 at start.
int BaseWindow::GetDrawCount() {
  if (drawSamples_ == 0) return static_cast<int>(drawSum_);
  return static_cast<int>(drawSum_ / static_cast<unsigned>(drawSamples_));
}

bool BaseWindow::ShiftDown() { return false; }

// A null factory restores the Tk surface, so Create never calls a null pointer.
void BaseWindow::SetFactory(Factory f) { factory = f != nullptr ? f : MakeTKWindow; }

BaseWindow* BaseWindow::Create(int width, int height, int scrollWidth, int scrollHeight, int x,
                               int y) {
  return factory(width, height, scrollWidth, scrollHeight, x, y);
}

int BaseWindow::LastId() { return lastId; }

void BaseWindow::SetLostHandler(LostHandler handler) { lostHandler = handler; }

void BaseWindow::Lost() {
  if (lostHandler != nullptr) lostHandler(id_);
}

bool BaseWindow::ClipSegment(double& x1, double& y1, double& x2, double& y2, double xmin,
                             double ymin, double xmax, double ymax) {
  // Liang-Barsky: the ends move along the segment, never across it.
  double dx = x2 - x1;
  double dy = y2 - y1;
  double t0 = 0.0;
  double t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    double r = q[i] / p[i];
    if (p[i] < 0.0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  // Both new ends are computed from the original x1, y1, so the new first end waits until x2, y2
  // are set. Example: (-10,5)-(10,5) in [0,10]x[0,10] gives t0 = 0.5, t1 = 1, and ends (0,5),
  // (10,5).
  double nx1 = x1 + t0 * dx;
  double ny1 = y1 + t0 * dy;
  x2 = x1 + t1 * dx;
  y2 = y1 + t1 * dy;
  x1 = nx1;
  y1 = ny1;
  return true;
}

bool BaseWindow::ClipToCanvasBound(double& x1, double& y1, double& x2, double& y2) {
  return ClipSegment(x1, y1, x2, y2, -kCanvasBound, -kCanvasBound, kCanvasBound, kCanvasBound);
}
