/*
 * Counts live lists and holds the two view routines, shared by every list, that the view layer
 * sets through SetViewRoutines.
 */
#include "NodeViewList.h"

namespace {

int numInstances = 0;
NodeViewList::DestroyView destroyView = nullptr;
NodeViewList::ViewWindow viewWindow = nullptr;

}  // namespace

NodeViewList::NodeViewList() : NodeViewList(1) {}

NodeViewList::NodeViewList(int flag) : flag_(flag) { ++numInstances; }

NodeViewList::~NodeViewList() {
  --numInstances;
  // Drains by count, so a null view is dropped without stopping the loop; without a destroy
  // routine the views are only removed.
  while (views_.Count() > 0) {
    YarlNode* view = static_cast<YarlNode*>(views_.RemoveFirst());
    if (view != nullptr && destroyView != nullptr) destroyView(view);
  }
}

YarlNode* NodeViewList::Find(const YarlWindow* window) {
  if (window == nullptr || viewWindow == nullptr) return nullptr;
  // Walks with the list's own cursor, so Find moves it.
  for (void* v = views_.First(); v != nullptr; v = views_.Next()) {
    YarlNode* view = static_cast<YarlNode*>(v);
    if (viewWindow(view) == window) return view;
  }
  return nullptr;
}

int NodeViewList::NumInstances() { return numInstances; }

void NodeViewList::SetViewRoutines(DestroyView destroy, ViewWindow window) {
  destroyView = destroy;
  viewWindow = window;
}
