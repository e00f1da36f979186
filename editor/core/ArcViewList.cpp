/*
 * Counts live lists and keeps the view routines lent by the view layer. Find and Draw walk the
 * list through ForEach; because the callback gets only the item, the search state sits in
 * file-scope variables. The destructor empties the list and destroys each view when a destroy
 * routine is set.
 */
#include "ArcViewList.h"

namespace {

int numInstances = 0;
ArcViewList::DestroyView destroyView = nullptr;
ArcViewList::ViewWindow viewWindow = nullptr;
ArcViewList::DrawView drawView = nullptr;

// SimpleList walks only through ForEach, so the search state lives here.
const YarlWindow* wantedWindow = nullptr;
YarlArc* foundView = nullptr;

void* MatchWindow(void* item) {
  YarlArc* view = static_cast<YarlArc*>(item);
  // Only the first match is kept; later views of the same window are passed over.
  if (foundView == nullptr && view != nullptr && viewWindow(view) == wantedWindow) foundView = view;
  return nullptr;
}

void* DrawOne(void* item) {
  if (item != nullptr) drawView(static_cast<YarlArc*>(item));
  return nullptr;
}

}  // namespace

ArcViewList::ArcViewList() { ++numInstances; }

ArcViewList::~ArcViewList() {
  --numInstances;
  while (void* item = RemoveFirst()) {
    if (destroyView != nullptr) destroyView(static_cast<YarlArc*>(item));
  }
}

YarlArc* ArcViewList::Find(const YarlWindow* window) const {
  if (window == nullptr || viewWindow == nullptr) return nullptr;
  wantedWindow = window;
  foundView = nullptr;
  ForEach(MatchWindow);
  return foundView;
}

void ArcViewList::Draw() const {
  if (drawView != nullptr) ForEach(DrawOne);
}

int ArcViewList::NumInstances() { return numInstances; }

void ArcViewList::SetViewRoutines(DestroyView destroy, ViewWindow window, DrawView draw) {
  destroyView = destroy;
  viewWindow = window;
  drawView = draw;
}
