/*
 * Holds one shared copy of the window routines; the two wrappers answer null or false when the
 * window or the wanted routine is missing.
 */
#include "WindowRoutines.h"

namespace {

WindowRoutines routines;

}  // namespace

void SetWindowRoutines(const WindowRoutines& r) { routines = r; }

const WindowRoutines& GetWindowRoutines() { return routines; }

BaseWindow* WindowSurface(const YarlWindow* window) {
  if (window == nullptr || routines.surface == nullptr) return nullptr;
  return routines.surface(window);
}

bool WindowIsOverview(const YarlWindow* window) {
  return window != nullptr && routines.isOverview != nullptr && routines.isOverview(window);
}
