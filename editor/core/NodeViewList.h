#pragma once

#include "List.h"

class YarlNode;
class YarlWindow;

// The views of one node in the windows, with the node's selection mark: 1 when the
// node is not selected, 0 when it is.
class NodeViewList {
 public:
  NodeViewList();
  explicit NodeViewList(int flag);
  // Destroys every view of the list.
  ~NodeViewList();
  NodeViewList(const NodeViewList&) = delete;
  NodeViewList& operator=(const NodeViewList&) = delete;

  int GetFlag() const { return flag_; }
  void SetFlag(int flag) { flag_ = flag; }
  List& Views() { return views_; }
  // The first view in the window; null for a null window.
  YarlNode* Find(const YarlWindow* window);

  static int NumInstances();

  // The view layer lies above this library: it lends the routines that destroy a view
  // and name its window.
  using DestroyView = void (*)(YarlNode* view);
  using ViewWindow = const YarlWindow* (*)(const YarlNode* view);
  static void SetViewRoutines(DestroyView destroy, ViewWindow window);

 private:
  int flag_;
  List views_;
};
