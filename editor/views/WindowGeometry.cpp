// The coordinates of a window: world, normalised, canvas and window pixels; fitting,
// zooming, node boxes, arc points and the hit tests.
#include <climits>
#include <cmath>
#include <vector>

#include "Config.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphNode.h"
#include "List.h"
#include "WindowRange.h"
#include "YarlArc.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

// One normalised unit is 10240 world units. NDC2World multiplies by this, so an x of 0.5 becomes
// 5120.
constexpr long double kWorldPerUnit = 10240.0L;
// The single-precision value of 1/10240.
constexpr float kUnitPerWorld = 9.765625e-05f;

// Holds a node box side, in canvas pixels, between 6 and 64. WindowNodeExtents passes 64 times the
// smaller scale, so a scale of 0.05 gives 3, which becomes 6, and a scale of 2 gives 128, which
// becomes 64.
int Clamp(int side) {
  if (side > 64) return 64;
  if (side < 6) return 6;
  return side;
}

int Saturate(long double v) { return TruncToInt(v); }

}  // namespace

// Casting a long double beyond int range to int is undefined, so NaN and both ends are tested
// first. Values inside the range truncate toward zero, so -2.7 gives -2.
int TruncToInt(long double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<long double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<long double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

// Each axis is multiplied in long double and then saturated, so a huge normalised x gives INT_MAX
// instead of overflowing.
YarlPoint YarlWindow::NDC2World(const YarlNdc& p) {
  return {Saturate(p.x * kWorldPerUnit), Saturate(p.y * kWorldPerUnit),
          Saturate(p.z * kWorldPerUnit)};
}

YarlPoint YarlWindow::NDC2World(float x, float y) { return NDC2World(YarlNdc{x, y, 0.0f}); }

// Multiplies by the single-precision reciprocal, widened. A world value converted to normalised
// and back need not return the same int.
YarlNdc YarlWindow::World2NDC(const YarlPoint& p) {
  return {static_cast<float>(p.x * static_cast<long double>(kUnitPerWorld)),
          static_cast<float>(p.y * static_cast<long double>(kUnitPerWorld)),
          static_cast<float>(p.z * static_cast<long double>(kUnitPerWorld))};
}

YarlNdc YarlWindow::World2NDC2d(const YarlPoint& p) {
  YarlNdc n = World2NDC(p);
  n.z = 0.0f;
  return n;
}

YarlNdc YarlWindow::World2NDC2d(int x, int y) { return World2NDC2d(YarlPoint{x, y, 0}); }

// Subtracts the origin, then multiplies by the scale; z passes through unscaled. With origin 100
// and scale 0.5, a world x of 300 gives canvas 100.
YarlPoint YarlWindow::World2Canvas(const YarlPoint& p) const {
  return {Saturate((static_cast<long double>(p.x) - originX_) * scaleX_),
          Saturate((static_cast<long double>(p.y) - originY_) * scaleY_), p.z};
}

YarlPoint YarlWindow::World2Canvas(int x, int y) const { return World2Canvas(YarlPoint{x, y, 0}); }

// Keeps the truncated long double and does not saturate, so callers can see canvas values beyond
// int.
void YarlWindow::World2CanvasWide(const YarlPoint& p, long double* x, long double* y) const {
  *x = std::trunc((static_cast<long double>(p.x) - originX_) * scaleX_);
  *y = std::trunc((static_cast<long double>(p.y) - originY_) * scaleY_);
}

// The inverse of World2Canvas. With scale 0.5 and origin 100, canvas 101 gives 202 and then 302. z
// uses the x scale and no origin. A NaN quotient, such as 0 over a zero scale, yields the origin.
YarlPoint YarlWindow::Canvas2World(const YarlPoint& p) const {
  // Truncated first, then moved by the origin, as a quotient of ints would be.
  auto axis = [](int v, float scale, int origin) {
    long double q = static_cast<long double>(v) / scale;
    if (std::isnan(q)) return Saturate(origin);
    return Saturate(std::trunc(q) + origin);
  };
  YarlPoint w;
  w.x = axis(p.x, scaleX_, originX_);
  w.y = axis(p.y, scaleY_, originY_);
  w.z = axis(p.z, scaleX_, 0);
  return w;
}

// FitScale keeps the stored scale within [kMinScale, kMaxScale] and turns NaN into 1. The label is
// updated after each change.
void YarlWindow::SetScaleX(float s) {
  scaleX_ = FitScale(s);
  UpdateLabel(nullptr, nullptr);
}

void YarlWindow::SetScaleY(float s) {
  scaleY_ = FitScale(s);
  UpdateLabel(nullptr, nullptr);
}

// Both origins are held within plus or minus kWorldLimit.
void YarlWindow::StoreOrigin(long double x, long double y) {
  originX_ = FitWorld(x);
  originY_ = FitWorld(y);
}

// A canvas smaller than the largest canvas is centred by half the slack. The origin is moved back
// by that offset in world units so world x lands at the offset. Example: maximum 1000, canvas 600,
// offset 200; at scale 0.5 the origin is x - 400, and x maps to canvas 200.
void YarlWindow::SetOrigin(int x, int y) {
  int maxWidth = 0;
  int maxHeight = 0;
  GetMaxCanvasDim(&maxWidth, &maxHeight);
  int width = 0;
  int height = 0;
  if (surface_ != nullptr) surface_->GetCanvasSize(width, height);
  int offsetX = width < maxWidth ? Saturate((static_cast<long double>(maxWidth) - width) * 0.5L) : 0;
  int offsetY =
      height < maxHeight ? Saturate((static_cast<long double>(maxHeight) - height) * 0.5L) : 0;
  if (surface_ != nullptr) {
    surface_->SetXOffset(offsetX);
    surface_->SetYOffset(offsetY);
  }
  StoreOrigin(static_cast<long double>(x) - Saturate(offsetX / static_cast<long double>(scaleX_)),
              static_cast<long double>(y) - Saturate(offsetY / static_cast<long double>(scaleY_)));
}

// Gives the bounds of the visible views' positions, that is their corners and not their boxes.
// Both outputs are zero when no view is visible.
void YarlWindow::GetWorldExtents(YarlPoint* min, YarlPoint* max, bool selectedOnly) {
  if (min == nullptr || max == nullptr) {
    LogError("NULL parameter in GetWorldExtents");
    return;
  }
  std::vector<YarlNode*> views;
  if (selectedOnly) {
    List list;
    GetEditorState()->GetSelectedViews(&list, this);
    for (void* v = list.First(); v != nullptr; v = list.Next()) views.push_back(static_cast<YarlNode*>(v));
  } else {
    AvlIter it = nullptr;
    for (YarlNode* v = FirstYarlNode(it); v != nullptr; v = NextYarlNode(it)) views.push_back(v);
  }
  bool any = false;
  *min = YarlPoint();
  *max = YarlPoint();
  for (YarlNode* v : views) {
    if (!NodeVisible(v)) continue;
    if (!any) {
      *min = {v->GetX(), v->GetY(), 0};
      *max = *min;
      any = true;
      continue;
    }
    if (v->GetX() < min->x) min->x = v->GetX();
    if (v->GetY() < min->y) min->y = v->GetY();
    if (v->GetX() > max->x) max->x = v->GetX();
    if (v->GetY() > max->y) max->y = v->GetY();
  }
}

// Takes the visible selected views, or all views when nothing is selected. s is the sum of
// distances from the extents' minimum and d is their imbalance. A view replaces the best only when
// both are no greater. From (0,0), view (10,0) has s 10 and d 10; view (5,5) has s 10 and d 0, so
// it wins. The result is (0,0) when no view is visible.
void YarlWindow::TopLeftNode(YarlPoint* out) {
  if (out == nullptr) return;
  *out = YarlPoint();
  List selected;
  GetEditorState()->GetSelectedViews(&selected, this);
  bool useSelected = selected.Count() != 0;
  std::vector<YarlNode*> candidates;
  if (useSelected) {
    for (void* v = selected.First(); v != nullptr; v = selected.Next()) {
      candidates.push_back(static_cast<YarlNode*>(v));
    }
  } else {
    AvlIter it = nullptr;
    for (YarlNode* v = FirstYarlNode(it); v != nullptr; v = NextYarlNode(it)) candidates.push_back(v);
  }
  YarlPoint min;
  YarlPoint max;
  GetWorldExtents(&min, &max, useSelected);
  bool taken = false;
  long long bestS = 0;
  long long bestD = 0;
  for (YarlNode* v : candidates) {
    if (!NodeVisible(v)) continue;
    long long dx = static_cast<long long>(v->GetX()) - min.x;
    long long dy = static_cast<long long>(v->GetY()) - min.y;
    long long s = dx + dy;
    long long d = dx > dy ? dx - dy : dy - dx;
    if (!taken || (s <= bestS && d <= bestD)) {
      taken = true;
      bestS = s;
      bestD = d;
      *out = {v->GetX(), v->GetY(), 0};
    }
  }
}

// Both scales are multiplied by percent/100, so 150 turns 0.5 into 0.75. A result out of range is
// alerted and then clamped. Only a non-positive percent returns false, and it leaves the scales
// untouched.
bool YarlWindow::ZoomScales() {
  int percent = GetEditorState()->GetZoomPercent();
  if (percent <= 0) {
    YarlError(YARL_ERROR, "Invalid zoom percentage %d", percent);
    return false;
  }
  long double sx = scaleX_ * (percent / 100.0L);
  long double sy = scaleY_ * (percent / 100.0L);
  if (!ScaleInRange(sx) || !ScaleInRange(sy)) {
    YarlError(YARL_ALERT, "Window scale %g,%g brought into range: %g,%g", static_cast<double>(sx),
              static_cast<double>(sy), static_cast<double>(FitScale(sx)),
              static_cast<double>(FitScale(sy)));
  }
  SetScaleX(FitScale(sx));
  SetScaleY(FitScale(sy));
  return true;
}

// Fits the extents plus a 64-unit margin into the canvas less 32 pixels, and 13 more vertically. A
// canvas 432 wide over an extent 736 wide gives 400/800 = 0.5. A result above 1, non-positive or
// non-finite becomes 1. When min equals max the scales are kept and the margin is counted at 1.
void YarlWindow::ScaleToFit(const YarlPoint& min, const YarlPoint& max) {
  int width = 0;
  int height = 0;
  if (surface_ != nullptr) surface_->GetCanvasSize(width, height);
  long double dx = static_cast<long double>(min.x) - max.x;
  long double dy = static_cast<long double>(min.y) - max.y;
  float sx = 1.0f;
  float sy = 1.0f;
  if (dx != 0 || dy != 0) {
    sx = static_cast<float>((static_cast<long double>(width) - 32) / (std::fabs(dx) + 64));
    sy = static_cast<float>((static_cast<long double>(height) - 32 - 13) / (std::fabs(dy) + 64));
    if (sx > 1.0f || sx <= 0.0f || !std::isfinite(sx)) sx = 1.0f;
    if (sy > 1.0f || sy <= 0.0f || !std::isfinite(sy)) sy = 1.0f;
    // Extents too wide for the smallest scale are fitted as far as it goes.
    SetScaleX(sx);
    SetScaleY(sy);
    // Read back because SetScale may have clamped, for example 5e-5 up to 1e-4. The 16-pixel
    // margin before min is then measured at the scale actually stored.
    sx = scaleX_;
    sy = scaleY_;
  }
  SetOrigin(Saturate(static_cast<long double>(min.x) - Saturate(16.0L / sx)),
            Saturate(static_cast<long double>(min.y) - Saturate(16.0L / sy)));
}

void YarlWindow::FitAll() {
  YarlPoint min;
  YarlPoint max;
  GetWorldExtents(&min, &max, false);
  ScaleToFit(min, max);
}

void YarlWindow::FitSelection() {
  YarlPoint min;
  YarlPoint max;
  GetWorldExtents(&min, &max, true);
  ScaleToFit(min, max);
}

// The target is found before the scales change. It then sits 16 canvas pixels in from the origin
// passed to SetOrigin.
void YarlWindow::Zoom() {
  YarlPoint t;
  TopLeftNode(&t);
  if (!ZoomScales()) return;
  SetOrigin(Saturate(static_cast<long double>(t.x) - Saturate(16.0L / scaleX_)),
            Saturate(static_cast<long double>(t.y) - Saturate(16.0L / scaleY_)));
}

void YarlWindow::ResetScale() {
  YarlPoint t;
  TopLeftNode(&t);
  SetScaleX(1.0f);
  SetScaleY(1.0f);
  // At scale 1, the 16-pixel margin is 16 world units.
  SetOrigin(Saturate(static_cast<long double>(t.x) - 16), Saturate(static_cast<long double>(t.y) - 16));
}

// Mode 2 refits only when a box is given. Mode 3 resets the scales but keeps the origin. A failed
// zoom and any other mode still redisplay.
void YarlWindow::ApplyScaleMode(bool boxGiven, const YarlPoint& min, const YarlPoint& max) {
  switch (GetEditorState()->GetScaleMode()) {
    case 1:
      FitAll();
      break;
    case 2:
      if (boxGiven) ScaleToFit(min, max);
      break;
    case 3:
      SetScaleX(1.0f);
      SetScaleY(1.0f);
      break;
    case 4:
      ZoomScales();
      break;
    default:
      break;
  }
  YarlDisplay();
}

// Any output may be null. The size is 0 by 0 without a surface.
void YarlWindow::GetViewport(int* originX, int* originY, int* width, int* height) {
  if (originX != nullptr) *originX = originX_;
  if (originY != nullptr) *originY = originY_;
  if (width == nullptr && height == nullptr) return;
  int w = 0;
  int h = 0;
  if (surface_ != nullptr) surface_->GetCanvasSize(w, h);
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
}

// Returns 0 for a null view. A view of another window is logged but still measured with this
// window's scales. At scale 0.25 the side is 16. The side is stored on the view as its box, and
// the canvas box runs from the view's position.
int YarlWindow::WindowNodeExtents(YarlNode* view, YarlPoint* min, YarlPoint* max) {
  if (view == nullptr) return 0;
  if (view->GetWindow() != this) {
    const char* label = view->GetNode() != nullptr ? view->GetNode()->GetLabel() : nullptr;
    LogError("YarlWindow::WindowNodeExtents - window!=this, node = %s", label != nullptr ? label : "");
  }
  int a = Saturate(static_cast<long double>(scaleX_) * 64);
  int b = Saturate(static_cast<long double>(scaleY_) * 64);
  int side = Clamp(a < b ? a : b);
  view->SetBox(static_cast<uint16_t>(side));
  YarlPoint lo = World2Canvas(view->GetX(), view->GetY());
  if (min != nullptr) *min = lo;
  if (max != nullptr) *max = {Saturate(static_cast<long double>(lo.x) + side),
                              Saturate(static_cast<long double>(lo.y) + side), 0};
  return side;
}

// The same box as WindowNodeExtents, converted back to world coordinates.
void YarlWindow::NodeExtents(YarlNode* view, YarlPoint* min, YarlPoint* max) {
  if (view != nullptr && view->GetWindow() != this) {
    LogError("YarlWindow::NodeExtents - nodes window != this");
  }
  YarlPoint lo;
  YarlPoint hi;
  WindowNodeExtents(view, &lo, &hi);
  if (min != nullptr) *min = Canvas2World(lo);
  if (max != nullptr) *max = Canvas2World(hi);
}

YarlPoint YarlWindow::ArcEndPoint(YarlNode* view) {
  YarlPoint min;
  int side = WindowNodeExtents(view, &min, nullptr);
  // Top centre of the box. The integer halving makes a side of 15 give 7.
  return Canvas2World(YarlPoint{Saturate(static_cast<long double>(min.x) + side / 2), min.y, 0});
}

// Bottom centre of the box. When the label shows, the point is lowered by one and a quarter times
// the ascent of "Aj", so an ascent of 12 adds 15 pixels.
YarlPoint YarlWindow::ArcStartPoint(YarlNode* view) {
  YarlPoint min;
  int side = WindowNodeExtents(view, &min, nullptr);
  long double y = static_cast<long double>(min.y) + side;
  if (view != nullptr && !view->TestFlag(YarlNode::kHideLabel) && surface_ != nullptr) {
    // Arcs start below the label.
    int ascent = 0;
    surface_->TextExtents("Aj", nullptr, nullptr, &ascent);
    y += ascent + ascent / 4;
  }
  return Canvas2World(
      YarlPoint{Saturate(static_cast<long double>(min.x) + side / 2), Saturate(y), 0});
}

// The side is rebuilt from the stored box through the canvas, clamped to 6..64, and tested back in
// world units with inclusive bounds. The first visible match in iteration order wins, and the
// iteration is ended before returning.
YarlNode* YarlWindow::FindNode(int x, int y) {
  AvlIter it = nullptr;
  for (YarlNode* v = FirstYarlNode(it); v != nullptr; v = NextYarlNode(it)) {
    YarlPoint c1 = World2Canvas(v->GetX(), v->GetY());
    long double bx = static_cast<long double>(v->GetX()) + v->GetBox();
    long double by = static_cast<long double>(v->GetY()) + v->GetBox();
    int c2x = Saturate((bx - originX_) * scaleX_);
    int c2y = Saturate((by - originY_) * scaleY_);
    long long sx = static_cast<long long>(c2x) - c1.x;
    long long sy = static_cast<long long>(c2y) - c1.y;
    long long s = sx < sy ? sx : sy;
    int side = s > 64 ? 64 : (s < 6 ? 6 : static_cast<int>(s));
    YarlPoint w1 = Canvas2World(c1);
    YarlPoint w2 = Canvas2World(YarlPoint{Saturate(static_cast<long double>(c1.x) + side),
                                          Saturate(static_cast<long double>(c1.y) + side), 0});
    if (!NodeVisible(v)) continue;
    if (w1.x <= x && x <= w2.x && w1.y <= y && y <= w2.y) {
      AvlSet::EndIteration(it);
      return v;
    }
  }
  return nullptr;
}

// The point is given in world units but tested in canvas pixels. Only kOutArcs lists are walked. A
// segment's box widened by 3 pixels filters first, then the distance to the line must be at most
// 3.
YarlArc* YarlWindow::FindArc(int x, int y, int z) {
  YarlPoint p = World2Canvas(YarlPoint{x, y, z});
  AvlIter it = nullptr;
  for (YarlNode* v = FirstYarlNode(it); v != nullptr; v = NextYarlNode(it)) {
    AvlIter ai = nullptr;
    for (YarlArc* arc = v->FirstArc(ai, YarlNode::kOutArcs); arc != nullptr;
         arc = v->NextArc(ai, YarlNode::kOutArcs)) {
      if (!ArcVisible(arc)) continue;
      YarlPoint a = World2Canvas(ArcStartPoint(arc->GetSrc()));
      YarlPoint b = World2Canvas(ArcEndPoint(arc->GetDst()));
      long double lox = (a.x < b.x ? a.x : b.x) - 3.0L;
      long double hix = (a.x > b.x ? a.x : b.x) + 3.0L;
      long double loy = (a.y < b.y ? a.y : b.y) - 3.0L;
      long double hiy = (a.y > b.y ? a.y : b.y) + 3.0L;
      if (p.x < lox || p.x > hix || p.y < loy || p.y > hiy) continue;
      // A vertical segment gets a very steep slope, so the distance comes out close to the
      // horizontal gap.
      long double m = a.x == b.x ? 20000000000.0L
                                 : (static_cast<long double>(a.y) - b.y) /
                                       (static_cast<long double>(a.x) - b.x);
      // Perpendicular distance from p to the line through a. For a at (0,0), b at (10,10) and p at
      // (5,8): m is 1, so the distance is 3/√2 ≈ 2.12, a hit.
      long double dist = std::fabs((p.y - m * p.x) - (a.y - m * a.x)) / std::sqrt(1 + m * m);
      if (dist <= 3.0L) {
        AvlSet::EndIteration(ai);
        AvlSet::EndIteration(it);
        return arc;
      }
    }
  }
  return nullptr;
}
