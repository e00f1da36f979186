/*
 * Brings world points, window sizes and window places into the ranges the header declares. Each
 * fitter alerts with what was asked and what it became, and returns true only when nothing
 * changed.
 */
#include "WindowRange.h"

#include <algorithm>
#include <climits>

#include "Diagnostics.h"

bool FitWorldPoint(int& x, int& y) {
  if (WorldInRange(x) && WorldInRange(y)) return true;
  YarlError(YARL_ALERT, "World position %d,%d brought into range: %d,%d", x, y, FitWorld(x),
            FitWorld(y));
  x = FitWorld(x);
  y = FitWorld(y);
  return false;
}

bool FitWindowSize(int boundWidth, int boundHeight, int& width, int& height, bool alert) {
  // A bound of 1920 turns 3000 into 1920, and a zero or negative size becomes 1.
  int fitWidth = std::max(1, std::min(width, boundWidth));
  int fitHeight = std::max(1, std::min(height, boundHeight));
  if (fitWidth == width && fitHeight == height) return true;
  if (alert) {
    YarlError(YARL_ALERT, "Window size %dx%d brought into range: %dx%d", width, height, fitWidth,
              fitHeight);
  }
  width = fitWidth;
  height = fitHeight;
  return false;
}

bool FitWindowGeometry(int screenWidth, int screenHeight, int& x, int& y, int& width, int& height) {
  // The size is fitted first. A later position change returns false whatever the size gave.
  bool sized = FitWindowSize(screenWidth, screenHeight, width, height);
  int fitX = std::clamp(x, -screenWidth, screenWidth);
  int fitY = std::clamp(y, -screenHeight, screenHeight);
  if (fitX == x && fitY == y) return sized;
  YarlError(YARL_ALERT, "Window position %d,%d brought into range: %d,%d", x, y, fitX, fitY);
  x = fitX;
  y = fitY;
  return false;
}

int OffsetPlace(int place, int by) {
  // The sum is taken in long long, so 2e9 plus 2e9 gives INT_MAX instead of wrapping.
  return static_cast<int>(std::clamp<long long>(static_cast<long long>(place) + by, INT_MIN, INT_MAX));
}
