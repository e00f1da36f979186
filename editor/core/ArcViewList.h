#pragma once

#include "SimpleList.h"

class YarlArc;
class YarlWindow;

// The views of one arc in the windows.
class ArcViewList : public SimpleList {
 public:
  ArcViewList();
  // Destroys every view of the list.
  ~ArcViewList();
  ArcViewList(const ArcViewList&) = delete;
  ArcViewList& operator=(const ArcViewList&) = delete;

  // The arc's view in the window; null for a null window.
  YarlArc* Find(const YarlWindow* window) const;
  void Draw() const;

  static int NumInstances();

  // The view layer lies above this library: it lends the routines that destroy, locate
  // and draw a view.
  using DestroyView = void (*)(YarlArc* view);
  using ViewWindow = const YarlWindow* (*)(const YarlArc* view);
  using DrawView = void (*)(YarlArc* view);
  static void SetViewRoutines(DestroyView destroy, ViewWindow window, DrawView draw);
};
