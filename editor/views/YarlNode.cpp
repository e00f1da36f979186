/*
 * Manages node views. Each YarlNode enters its graph node's view list on construction and leaves
 * it on destruction. It keeps its arc views in two AVL sets, ordered by the address of the view at
 * the other end. An arc goes into the out set when this view is its source, otherwise into the in
 * set. Iterating over all arcs walks the out set and then the in set with one iterator. Move
 * applies the overview and move-constraint rules before it writes the position back to the graph
 * node.
 */
#include "YarlNode.h"

#include <functional>

#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "NodeViewList.h"
#include "WindowRoutines.h"
#include "YarlArc.h"

namespace {

int instances = 0;

void DestroyView(YarlNode* view) { delete view; }

const YarlWindow* ViewWindow(const YarlNode* view) { return view->GetWindow(); }

int ComparePointers(const void* a, const void* b) {
  // std::less gives a total order even between unrelated pointers, which the built-in < does not
  // promise.
  if (std::less<const void*>()(a, b)) return -1;
  return a == b ? 0 : 1;
}

const char* LabelOf(const YarlNode* view) {
  if (view == nullptr || view->GetNode() == nullptr) return "";
  const char* label = view->GetNode()->GetLabel();
  return label != nullptr ? label : "";
}

}  // namespace

int compare_out_arc(const void* key, const void* element) {
  return ComparePointers(key, static_cast<const YarlArc*>(element)->GetDst());
}

int compare_in_arc(const void* key, const void* element) {
  return ComparePointers(key, static_cast<const YarlArc*>(element)->GetSrc());
}

NodeViewList* GraphNodeGetActive(GraphNode* node) {
  if (node == nullptr) {
    LogError("NULL node in GetActive()");
    return nullptr;
  }
  // The list is made with flag 1, which IsDeselected reads as not selected.
  if (node->GetViews() == nullptr) node->SetViews(new NodeViewList(1));
  return node->GetViews();
}

YarlNode::YarlNode(GraphNode* node, YarlWindow* window)
    : window_(window), node_(node), out_(1), in_(1) {
  ++instances;
  NodeViewList::SetViewRoutines(DestroyView, ViewWindow);
  if (NodeViewList* views = GraphNodeGetActive(node)) views->Views().Prepend(this);
}

YarlNode::~YarlNode() {
  --instances;
  if (node_ == nullptr) {
    LogError("NULL node in YarlNode destructor");
  } else if (NodeViewList* views = node_->GetViews()) {
    // Removes every entry of this view, in case it was entered more than once.
    while (views->Views().Remove(this) != nullptr) {
    }
  }
}

int YarlNode::InstanceCount() { return instances; }

int YarlNode::IsDeselected() const {
  if (node_ == nullptr || node_->GetViews() == nullptr) return 1;
  return node_->GetViews()->GetFlag();
}

void YarlNode::AddArc(YarlArc* arc) {
  if (arc == nullptr) return;
  YarlNode* s = arc->GetSrc();
  YarlNode* d = arc->GetDst();
  // Only logged: the store below still runs.
  if (s == nullptr || d == nullptr) {
    LogError("attempt to insert yarlarc %d when undefined!",
             arc->GetArc() != nullptr ? arc->GetArc()->GetId() : 0);
  }
  // A loop has its source equal to this view, so it goes into the out set only.
  if (s == this) {
    out_.Store(d, arc, compare_out_arc);
  } else {
    in_.Store(s, arc, compare_in_arc);
  }
}

YarlArc* YarlNode::RemoveArc(YarlArc* arc) {
  if (arc == nullptr) return nullptr;
  YarlNode* s = arc->GetSrc();
  void* removed;
  // Picks the set the same way AddArc did, so the arc's ends must not have changed since it was
  // added.
  if (s == this) {
    removed = out_.Remove(arc->GetDst(), arc, compare_out_arc);
  } else {
    removed = in_.Remove(s, arc, compare_in_arc);
  }
  if (removed == nullptr) {
    GraphArc* a = arc->GetArc();
    const char* from = "";
    const char* to = "";
    if (a != nullptr && a->GetSource() != nullptr && a->GetSource()->GetLabel() != nullptr) {
      from = a->GetSource()->GetLabel();
    }
    if (a != nullptr && a->GetDestination() != nullptr &&
        a->GetDestination()->GetLabel() != nullptr) {
      to = a->GetDestination()->GetLabel();
    }
    YarlError(YARL_ERROR, "Unable to remove arc %s -> %s", from, to);
  }
  return static_cast<YarlArc*>(removed);
}

YarlArc* YarlNode::FindArc(const YarlNode* other) const {
  return static_cast<YarlArc*>(out_.Find(other, compare_out_arc));
}

YarlArc* YarlNode::FirstArc(AvlIter& iter, int mode) const {
  if (mode == kInArcs) return static_cast<YarlArc*>(in_.First(iter));
  void* first = out_.First(iter);
  // With no out arcs, all-arcs mode starts directly in the in set.
  if (first == nullptr && mode == kAllArcs) first = in_.First(iter);
  return static_cast<YarlArc*>(first);
}

YarlArc* YarlNode::NextArc(AvlIter& iter, int mode) const {
  // Read before the step: its source tells whether the walk was still in the out set.
  const YarlArc* last = static_cast<const YarlArc*>(AvlSet::Current(iter));
  void* next = AvlSet::Next(iter);
  // A source equal to this view means the walk was in the out set, so it continues with the in
  // set; an in arc's source is another view, so the walk ends there.
  if (next == nullptr && mode == kAllArcs && last != nullptr && last->GetSrc() == this) {
    next = in_.First(iter);
  }
  return static_cast<YarlArc*>(next);
}

int YarlNode::ArcCount(int mode) const {
  switch (mode) {
    case kInArcs: return static_cast<int>(in_.Count());
    case kOutArcs: return static_cast<int>(out_.Count());
    default: return static_cast<int>(in_.Count() + out_.Count());
  }
}

void YarlNode::DrawWith(void (*routine)(YarlWindow*, YarlNode*)) {
  if (window_ == nullptr) {
    LogError("NULL self in YarlNode::Draw()");
    return;
  }
  if (routine != nullptr) routine(window_, this);
}

void YarlNode::Draw() { DrawWith(GetWindowRoutines().drawNode); }

void YarlNode::DrawBox() { DrawWith(GetWindowRoutines().drawNodeBox); }

bool YarlNode::IsVisible() {
  const WindowRoutines& r = GetWindowRoutines();
  if (window_ == nullptr) return false;
  return r.nodeVisible == nullptr || r.nodeVisible(window_, this);
}

void YarlNode::Move(int x, int y) {
  // Both coordinates are fitted to the world range first, so the rules below keep fitted values.
  x = FitWorld(x);
  y = FitWorld(y);
  bool overview = WindowIsOverview(window_);
  // An OVERVIEW view moves only horizontally, and its graph node's position is not written.
  if (overview) y = y_;
  int constraint = GetEditorState()->GetMoveConstraint();
  // Constraint 1 keeps x and 2 keeps y; any other value leaves the move free.
  if (constraint == 1) x = x_;
  if (constraint == 2) y = y_;
  if (!overview && node_ != nullptr) {
    // The node stores world units as fractions of 10240: x = 5120 is written as 0.5.
    node_->SetPosition(static_cast<float>(x) / 10240.0f, static_cast<float>(y) / 10240.0f);
  }
  x_ = x;
  y_ = y;
}

int YarlNode::Extent(YarlPoint& min, YarlPoint& max) const {
  int width = 0;
  int ascent = 0;
  if (BaseWindow* surface = WindowSurface(window_)) {
    surface->TextExtents(LabelOf(this), &width, nullptr, &ascent);
  }
  min = {x_, y_, 0};
  max = {x_ + box_, y_ + box_, 0};
  // A label wider than the box is centred on it: a box of 64 with a label 100 wide gives min.x = x
  // + 32 - 50 - 1 = x - 19 and max.x = x + 81.
  if (box_ / 2 < width / 2 + 1) {
    min.x = x_ + box_ / 2 - width / 2 - 1;
    max.x = min.x + width;
  }
  // The extent grows in y by the label's ascent, which is also the answer.
  max.y += ascent;
  return ascent;
}
