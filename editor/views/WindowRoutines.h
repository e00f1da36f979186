#pragma once

class BaseWindow;
class YarlArc;
class YarlNode;
class YarlWindow;

// The windows lie above the views and the surface: they lend the routines through which a
// view reaches its window, and through which the cursors reach a window's surface. Until
// they are set, a window has no surface, is no OVERVIEW window, shows every view and
// draws nothing.
struct WindowRoutines {
  BaseWindow* (*surface)(const YarlWindow* window) = nullptr;
  bool (*isOverview)(const YarlWindow* window) = nullptr;
  bool (*nodeVisible)(YarlWindow* window, YarlNode* view) = nullptr;
  bool (*arcVisible)(YarlWindow* window, YarlArc* view) = nullptr;
  void (*drawNode)(YarlWindow* window, YarlNode* view) = nullptr;
  // The box alone: what changes with the selection mark.
  void (*drawNodeBox)(YarlWindow* window, YarlNode* view) = nullptr;
  void (*drawArc)(YarlWindow* window, YarlArc* view) = nullptr;
};

void SetWindowRoutines(const WindowRoutines& routines);
const WindowRoutines& GetWindowRoutines();

// The calls through the routines, with their defaults.
BaseWindow* WindowSurface(const YarlWindow* window);
bool WindowIsOverview(const YarlWindow* window);
