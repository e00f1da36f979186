/*
 * Manages arc views. Each YarlArc enters its graph arc's view list on construction and leaves it
 * on destruction. Unless detached, it first takes itself out of its end node views' arc sets. End
 * views are not stored: each call looks them up through the end nodes' view lists by window.
 * Visibility and drawing go through the window routines, so with none set an arc counts as visible
 * but draws nothing.
 */
#include "YarlArc.h"

#include "ArcViewList.h"
#include "Diagnostics.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "NodeViewList.h"
#include "WindowRoutines.h"
#include "YarlNode.h"

namespace {

int instances = 0;

void DestroyView(YarlArc* view) { delete view; }

const YarlWindow* ViewWindow(const YarlArc* view) { return view->GetWindow(); }

void DrawView(YarlArc* view) { view->Draw(); }

YarlNode* ViewOf(GraphNode* node, const YarlWindow* window) {
  if (node == nullptr || window == nullptr || node->GetViews() == nullptr) return nullptr;
  return node->GetViews()->Find(window);
}

}  // namespace

ArcViewList* GraphArcGetActive(GraphArc* arc) {
  if (arc == nullptr) {
    LogError("NULL arc in GetActive()");
    return nullptr;
  }
  if (arc->GetViews() == nullptr) arc->SetViews(new ArcViewList());
  return arc->GetViews();
}

YarlArc::YarlArc(GraphArc* arc, YarlWindow* window) : arc_(arc), window_(window) {
  ++instances;
  // Hands the list the routines it uses to delete a view, read its window and draw it; every
  // construction passes the same three.
  ArcViewList::SetViewRoutines(DestroyView, ViewWindow, DrawView);
  if (ArcViewList* views = GraphArcGetActive(arc)) views->Prepend(this);
}

YarlArc::~YarlArc() {
  --instances;
  if (window_ != nullptr) {
    YarlNode* s = GetSrc();
    YarlNode* d = GetDst();
    if (s != nullptr) s->RemoveArc(this);
    // A loop has the same view at both ends, so it is removed only once.
    if (d != nullptr && d != s) d->RemoveArc(this);
  }
  if (arc_ != nullptr && arc_->GetViews() != nullptr) arc_->GetViews()->Remove(this);
}

int YarlArc::InstanceCount() { return instances; }

GraphArc* YarlArc::Detach() {
  window_ = nullptr;
  return arc_;
}

YarlNode* YarlArc::GetSrc() const {
  if (window_ == nullptr || arc_ == nullptr) return nullptr;
  return ViewOf(arc_->GetSource(), window_);
}

YarlNode* YarlArc::GetDst() const {
  if (window_ == nullptr || arc_ == nullptr) return nullptr;
  return ViewOf(arc_->GetDestination(), window_);
}

YarlNode* YarlArc::OtherEnd(const YarlNode* view) const {
  if (window_ == nullptr) return nullptr;
  YarlNode* s = GetSrc();
  // Any view other than the source gets the source, and the source gets the destination, so a loop
  // answers the view itself.
  return view != s ? s : GetDst();
}

bool YarlArc::IsVisible() {
  const WindowRoutines& r = GetWindowRoutines();
  if (window_ == nullptr) return false;
  return r.arcVisible == nullptr || r.arcVisible(window_, this);
}

void YarlArc::Draw() {
  if (arc_ == nullptr || window_ == nullptr) {
    LogError("NULL reference in YarlArc::Draw");
    return;
  }
  const WindowRoutines& r = GetWindowRoutines();
  if (IsVisible() && r.drawArc != nullptr) r.drawArc(window_, this);
}
