#pragma once

#include <cmath>

// The one range of the numbers that place or size things in the editor's windows. Every
// path that makes such a number (zooms, scale modes, fits, moves, drags, layouts, view
// files, commands, the configuration) brings it in here, and what is in range is taken
// as it is, so that whatever the editor saves reads back unchanged.
//
// World positions and origins stay within +-kWorldLimit and scales within
// [kMinScale, kMaxScale]: a world distance (at most twice the limit) times the largest
// scale stays within 2^30 canvas pixels, so that sizes, offsets and label widths can
// still be added in int, and 2^15 canvas pixels over the smallest scale stay within the
// limit. Both scale bounds print back exactly with "%g".
constexpr int kWorldLimit = 1 << 24;
constexpr float kMinScale = 1e-4f;
constexpr float kMaxScale = 32.0f;

inline bool WorldInRange(long double v) { return v >= -kWorldLimit && v <= kWorldLimit; }

// NaN counts as 0.
inline int FitWorld(long double v) {
  if (std::isnan(v)) return 0;
  if (v > kWorldLimit) return kWorldLimit;
  if (v < -kWorldLimit) return -kWorldLimit;
  return static_cast<int>(v);
}

// Judged as the single-precision value a window keeps.
inline bool ScaleInRange(long double s) {
  float f = static_cast<float>(s);
  return f >= kMinScale && f <= kMaxScale;
}

// NaN counts as 1, 0 and below as the smallest scale.
inline float FitScale(long double s) {
  if (std::isnan(s)) return 1.0f;
  float f = static_cast<float>(s);
  if (!(f >= kMinScale)) return kMinScale;
  if (f > kMaxScale) return kMaxScale;
  return f;
}

// A world point a command asks for, with an alert naming it when it lies beyond the range;
// false then.
bool FitWorldPoint(int& x, int& y);

// Toplevel sizes run from 1 to the screen's, places a screen's size either way: windows
// larger than the screen need pixmaps the display may not hold, and windows opened beside
// one another add to their places. Brings the four into range on a screen of that size,
// with an alert naming what was asked; false when something was changed.
bool FitWindowGeometry(int screenWidth, int screenHeight, int& x, int& y, int& width, int& height);
// A size alone within another (a configured frame within the screen, a canvas within its
// frame), with the same alert unless it is only derived again.
bool FitWindowSize(int boundWidth, int boundHeight, int& width, int& height, bool alert = true);

// A place moved by an offset, at the end of the int range rather than past it.
int OffsetPlace(int place, int by);
