// What a window shows and how: visibility, boxes, arcs, labels, the full redraw, the
// title and the message line.
#include <cmath>
#include <cstdio>
#include <string>

#include "Cursors.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "NodeViewList.h"
#include "Startup.h"
#include "YarlArc.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

// Upper bound on the title length. UpdateLabel trims the roots part to 129 characters less the
// extra's share and adds "..."; the extra fills what remains. For example, a 140-character label
// with extra "abc" (e = 5) keeps 124 characters, plus "..." gives 127, plus two spaces gives 129,
// and "abc" brings it to 132.
constexpr std::size_t kTitleLimit = 132;

// Returns "" for a missing node or label, so callers can append the result to a std::string
// without a null check.
const char* LabelOf(const GraphNode* node) {
  return node != nullptr && node->GetLabel() != nullptr ? node->GetLabel() : "";
}

// The types a composite arc is shown and coloured by: its registered contributors', or
// its own when it has none (it stands for itself). Kept with the arc's list, so a redraw
// looks up no contributor.
GraphArc::TypeBits ShownTypes(const GraphArc* arc) {
  GraphArc::TypeBits types = arc->ContributorTypes();
  // An arc with no registered contributors gets its own type bit, so the set is never empty.
  if (types.none()) types.set(static_cast<size_t>(arc->GetType()));
  return types;
}

}  // namespace

// A node is visible when it has a graph node, the node filter does not hide its type, and it is
// not flagged kFiltered.
bool YarlWindow::NodeVisible(YarlNode* view) const {
  if (view == nullptr || view->GetNode() == nullptr) return false;
  if (nodeFilter_ != nullptr && nodeFilter_->Hides(view->GetNode()->GetType())) return false;
  return !view->TestFlag(YarlNode::kFiltered);
}

bool YarlWindow::ArcVisible(YarlArc* view) const {
  if (view == nullptr || view->GetArc() == nullptr) return false;
  const GraphArc* arc = view->GetArc();
  int type = arc->GetType();
  // Overview windows skip the type filter for the arc's own type. A composite arc is still checked
  // below against its shown types.
  if (kind_ != OVERVIEW && arcFilter_ != nullptr && arcFilter_->Hides(type)) return false;
  // Without a filter every contributor shows: the list is not read.
  if (type == GetEditorState()->GetCompositeType() && arcFilter_ != nullptr) {
    GraphArc::TypeBits types = ShownTypes(arc);
    bool shown = false;
    // Stops at the first shown type the filter lets through. For example, with types {2,5} and 2
    // hidden, shown becomes true at t = 5.
    for (int t = 0; t <= GraphArc::kMaxType && !shown; ++t) shown = types.test(static_cast<size_t>(t)) && !arcFilter_->Hides(t);
    if (!shown) return false;
  }
  YarlNode* src = view->GetSrc();
  YarlNode* dst = view->GetDst();
  if (src == nullptr || dst == nullptr) return false;
  // A filtered end hides the arc. So does kHideOutArcs on the source or kHideInArcs on the
  // destination.
  if (src->TestFlag(YarlNode::kFiltered) || dst->TestFlag(YarlNode::kFiltered)) return false;
  if (src->TestFlag(YarlNode::kHideOutArcs) || dst->TestFlag(YarlNode::kHideInArcs)) return false;
  // The node filter applies to both endpoint types, so hiding either end's type hides the arc.
  if (nodeFilter_ != nullptr && (nodeFilter_->Hides(src->GetNode()->GetType()) ||
                                 nodeFilter_->Hides(dst->GetNode()->GetType()))) {
    return false;
  }
  return true;
}

// Returns 0 without an arc. Plain arcs keep their own type. A composite arc takes the colour of
// its only unhidden shown type. For example, with {2,5} and 5 hidden it is coloured 2; with
// neither or both hidden it stays composite.
int YarlWindow::ArcDisplayType(YarlArc* view) const {
  if (view == nullptr || view->GetArc() == nullptr) return 0;
  const GraphArc* arc = view->GetArc();
  int composite = GetEditorState()->GetCompositeType();
  if (arc->GetType() != composite) return arc->GetType();
  // One shown type colours the arc; two or more, or none, give the composite type.
  GraphArc::TypeBits types = ShownTypes(arc);
  int shared = -1;
  for (int t = 0; t <= GraphArc::kMaxType; ++t) {
    if (!types.test(static_cast<size_t>(t)) || (arcFilter_ != nullptr && arcFilter_->Hides(t))) continue;
    if (shared != -1) return composite;
    shared = t;
  }
  return shared != -1 ? shared : composite;
}

// Each arc is drawn once, from its source's out-list, right after that node. Skipping the in-lists
// avoids drawing each arc a second time.
void YarlWindow::DrawAll() {
  if (surface_ == nullptr) {
    LogError("NULL self or window in DrawAll");
    return;
  }
  AvlIter it = nullptr;
  for (YarlNode* v = FirstYarlNode(it); v != nullptr; v = NextYarlNode(it)) {
    v->Draw();
    AvlIter ai = nullptr;
    for (YarlArc* a = v->FirstArc(ai, YarlNode::kOutArcs); a != nullptr;
         a = v->NextArc(ai, YarlNode::kOutArcs)) {
      a->Draw();
    }
  }
}

void YarlWindow::DrawNode(YarlNode* view, bool withLabel) {
  if (surface_ == nullptr || !NodeVisible(view)) return;
  YarlPoint min;
  YarlPoint max;
  int side = WindowNodeExtents(view, &min, &max);
  // Nodes that are not deselected get a thick outline of 3; deselected nodes get 1. The node type
  // doubles as the colour.
  int width = view->IsDeselected() == 0 ? 3 : 1;
  surface_->DrawRectangle(min.x, min.y, 0, max.x, max.y, 0, width, view->GetNode()->GetType(), 0);
  const char* label = view->GetNode()->GetLabel();
  if (withLabel && !view->TestFlag(YarlNode::kHideLabel) && label != nullptr && *label != '\0') {
    // The label sits at the horizontal centre of the box, at its lower edge (min.y plus the side
    // length returned by WindowNodeExtents).
    surface_->DrawTextAnchored(label, TruncToInt(static_cast<long double>(min.x) + side / 2),
                               TruncToInt(static_cast<long double>(min.y) + side), 0, 0);
  }
}

void YarlWindow::DrawArc(YarlArc* view) {
  if (surface_ == nullptr || view == nullptr || view->GetArc() == nullptr) return;
  YarlNode* src = view->GetSrc();
  YarlNode* dst = view->GetDst();
  if (src == nullptr || dst == nullptr) return;
  long double ax;
  long double ay;
  long double bx;
  long double by;
  World2CanvasWide(ArcStartPoint(src), &ax, &ay);
  World2CanvasWide(ArcEndPoint(dst), &bx, &by);
  // An inconsistent arc draws 5 wide and a consistent one 1 wide. Being the selected arc overrides
  // both with 3.
  int width = view->GetArc()->GetConsistent() ? 1 : 5;
  if (GetEditorState()->GetSelectedArc() == view) width = 3;
  int color = ArcDisplayType(view);
  // Only draw level 3 bends arcs; every other level draws a straight segment.
  if (GetStartupOptions().drawLevel != 3) {
    DrawCanvasLine(ax, ay, bx, by, width, color);
    return;
  }
  // Bent: through the midpoint moved by the segment turned a quarter turn.
  long double dx = bx - ax;
  long double dy = by - ay;
  long double mx = ax + dx * 0.5L;
  long double my = ay + dy * 0.5L;
  // e is the quarter-turned segment measured from the truncated midpoint, and d is its length.
  long double ex = std::trunc(mx - dy) - std::trunc(mx);
  long double ey = std::trunc(my + dx) - std::trunc(my);
  float d = static_cast<float>(std::sqrt(ex * ex + ey * ey));
  // The scaling happens only when d is below one pixel; longer offsets are used as they are.
  if (10.0L / d > 10.0L) {
    long double k = (10.0L / d) / 10.0L;
    dx /= k;
    dy /= k;
  }
  // The bend point is the midpoint plus (-dy, dx). For example, from (0,0) to (20,0) the midpoint
  // is (10,0) and the bend point is (10,20): it lies as far off the midpoint as the segment is
  // long.
  long double px = std::trunc(mx - dy);
  long double py = std::trunc(my + dx);
  DrawCanvasLine(ax, ay, px, py, width, color);
  DrawCanvasLine(px, py, bx, by, width, color);
}

void YarlWindow::DrawLine(const YarlPoint& a, const YarlPoint& b, int lineWidth, int color) {
  if (surface_ == nullptr) return;
  long double ax;
  long double ay;
  long double bx;
  long double by;
  World2CanvasWide(a, &ax, &ay);
  World2CanvasWide(b, &bx, &by);
  DrawCanvasLine(ax, ay, bx, by, lineWidth, color);
}

void YarlWindow::DrawCanvasLine(long double x1, long double y1, long double x2, long double y2,
                                int lineWidth, int color) {
  double a = static_cast<double>(x1);
  double b = static_cast<double>(y1);
  double c = static_cast<double>(x2);
  double d = static_cast<double>(y2);
  // Wide canvas coordinates can overflow when narrowed to double; such lines are dropped rather
  // than passed to the clipper.
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)) return;
  // Returns early when the clipper finds the segment entirely outside the canvas bound.
  if (!BaseWindow::ClipToCanvasBound(a, b, c, d)) return;
  // Ends that were cut land between pixels; the others are whole already.
  surface_->DrawLine(static_cast<int>(std::lround(a)), static_cast<int>(std::lround(b)), 0,
                     static_cast<int>(std::lround(c)), static_cast<int>(std::lround(d)), 0,
                     lineWidth, color);
}

void YarlWindow::DrawRectangle(const YarlPoint& a, const YarlPoint& b, int lineWidth, int color,
                               int screenOnly) {
  if (surface_ == nullptr) return;
  YarlPoint p = World2Canvas(a);
  YarlPoint q = World2Canvas(b);
  surface_->DrawRectangle(p.x, p.y, p.z, q.x, q.y, q.z, lineWidth, color, screenOnly);
}

void YarlWindow::DrawBox(const YarlPoint& p, int size, int lineWidth, int color) {
  if (surface_ == nullptr) return;
  YarlPoint c = World2Canvas(p);
  float smaller = scaleX_ < scaleY_ ? scaleX_ : scaleY_;
  // A non-positive size is a fixed pixel side, -size, whatever the zoom. A positive size is scaled
  // by the smaller axis scale; for example, size 10 at scales 0.5 and 0.8 gives 5.
  int s = size <= 0 ? -size : TruncToInt(static_cast<long double>(size) * smaller);
  surface_->DrawRectangle(c.x, c.y, c.z, TruncToInt(static_cast<long double>(c.x) + s),
                          TruncToInt(static_cast<long double>(c.y) + s), c.z, lineWidth, color, 0);
}

void YarlWindow::Redraw(bool copy, bool trace) {
  if (trace) LogTrace("YarlDisplay");
  if (surface_ == nullptr) return;
  // A zero draw count is seeded with twice the number of visible nodes before the suppression
  // check, so even a suppressed redraw leaves it set.
  if (surface_->GetDrawCount() == 0) surface_->SetDrawCount(2 * CountVisibleNodes());
  // A suppressed redraw returns before the cursor or any mode changes, so there is nothing to
  // undo.
  if (surface_->DrawingSuppressed()) return;
  EditorSetCursor(CURSOR_BUSY);
  // The buffering mode turned on here must be the one turned off after drawing. Updating and
  // Redrawing are nested inside it and released in reverse order.
  if (copy) {
    surface_->Buffering(1);
  } else {
    surface_->BufferingNoCopy(1);
  }
  surface_->Updating(1);
  surface_->Redrawing(1);
  surface_->Clear();
  DrawAll();
  surface_->Redrawing(0);
  surface_->Updating(0);
  if (copy) {
    surface_->Buffering(0);
  } else {
    surface_->BufferingNoCopy(0);
  }
  EditorSetCursor(CURSOR_NORMAL);
}

// Full redraw with a trace entry and the copying buffer mode.
void YarlWindow::YarlDisplay() { Redraw(true, true); }

// Quiet redraw with the no-copy buffer mode.
void YarlWindow::Repaint() { Redraw(false, false); }

void YarlWindow::UpdateLabel(const char* title, const char* extra) {
  // A null title keeps the previous one; the window number is appended to every label.
  if (title != nullptr) title_ = title;
  char number[32];
  std::snprintf(number, sizeof number, " - %d ", id_);
  std::string label = title_ + number;
  switch (kind_) {
    case OVERVIEW:
    case SCRATCH: {
      GraphNode* root = GetRootNode();
      label += root != nullptr ? LabelOf(root) : "<no node>";
      break;
    }
    case PROJECTION:
    case GENERAL: {
      AvlIter it = nullptr;
      bool first = true;
      // Projection and general windows list every root's label, separated by "/".
      for (GraphNode* r = FirstRoot(it); r != nullptr; r = NextRoot(it)) {
        if (!first) label += "/";
        label += LabelOf(r);
        first = false;
      }
      break;
    }
    default:
      // An unknown window kind leaves the current title untouched.
      LogError("Unknown type in YarlWindow::UpdateLabel()");
      return;
  }
  // Once set, the extra text stays in every later title; a null extra does not clear it.
  if (extra != nullptr) {
    extraLabel_ = extra;
    hasExtra_ = true;
  }
  // The extra takes its own length plus the two separating spaces.
  std::size_t e = hasExtra_ ? extraLabel_.size() + 2 : 0;
  if (label.size() + e > kTitleLimit) {
    long keep = 129 - static_cast<long>(e);
    label.resize(keep > 0 ? static_cast<std::size_t>(keep) : 0);
    label += "...";
  }
  if (hasExtra_) {
    label += "  ";
    // room is the space left under the limit, so the extra is cut rather than the total going
    // over.
    std::size_t room = label.size() < kTitleLimit ? kTitleLimit - label.size() : 0;
    label += extraLabel_.substr(0, room);
  }
  if (surface_ != nullptr) surface_->SetTitle(label.c_str());
}

void YarlWindow::UpdateFilterMessage() {
  // Counts every node view, visible or not, and subtracts the visible ones.
  filteredNodes_ = YarlNodeCount() - CountVisibleNodes();
  // Called before arcViewTotal_ is read, because CountVisibleArcs is what refreshes that total.
  int visibleArcs = CountVisibleArcs();
  filteredArcs_ = arcViewTotal_ - visibleArcs;
  char text[96];
  std::snprintf(text, sizeof text, "    Filtered: %d node%s, %d arc%s", filteredNodes_,
                filteredNodes_ == 1 ? "" : "s", filteredArcs_, filteredArcs_ == 1 ? "" : "s");
  filterText_ = text;
  if (surface_ != nullptr) surface_->ShowMessage((arcTypeText_ + filterText_).c_str());
}

void YarlWindow::SetArcTypeMessage(const char* name) {
  arcTypeText_ = std::string("ArcType: ") + (name != nullptr ? name : "");
  // filterText_ begins with its own spaces, so UpdateFilterMessage adds no separator.
  if (surface_ != nullptr) surface_->ShowMessage((arcTypeText_ + " " + filterText_).c_str());
}

void YarlWindow::CopyFilters(const YarlWindow* other) {
  if (other == nullptr) return;
  // Copies the hidden set and the count. The saved set is only resized to that count and cleared,
  // not copied. A missing filter on either side skips that pair.
  auto copy = [](FilterPair* to, const FilterPair* from) {
    if (to == nullptr || from == nullptr) return;
    to->hidden.Copy(from->hidden);
    to->count = from->count;
    to->saved.SetSize(from->count);
    to->saved.ClearAll();
  };
  copy(nodeFilter_, other->nodeFilter_);
  copy(arcFilter_, other->arcFilter_);
  UpdateFilterMessage();
}

int YarlWindow::CountNodesOfType(int type) const {
  int n = 0;
  AvlIter it = nullptr;
  for (YarlNode* v = FirstYarlNode(it); v != nullptr; v = NextYarlNode(it)) {
    if (v->GetNode()->GetType() == type) ++n;
  }
  return n;
}

int YarlWindow::CountVisibleNodes() const {
  int n = 0;
  AvlIter it = nullptr;
  for (YarlNode* v = FirstYarlNode(it); v != nullptr; v = NextYarlNode(it)) {
    if (NodeVisible(v)) ++n;
  }
  return n;
}

int YarlWindow::CountVisibleNodesOfType(int type) const {
  int n = 0;
  AvlIter it = nullptr;
  for (YarlNode* v = FirstYarlNode(it); v != nullptr; v = NextYarlNode(it)) {
    if (v->GetNode()->GetType() == type && NodeVisible(v)) ++n;
  }
  return n;
}

int YarlWindow::CountArcsOfType(int type) const {
  int n = 0;
  AvlIter it = nullptr;
  for (YarlNode* v = FirstYarlNode(it); v != nullptr; v = NextYarlNode(it)) {
    AvlIter ai = nullptr;
    for (YarlArc* a = v->FirstArc(ai, YarlNode::kOutArcs); a != nullptr;
         a = v->NextArc(ai, YarlNode::kOutArcs)) {
      if (a->GetArc()->GetType() == type) ++n;
    }
  }
  return n;
}

// -2 means any type.
int YarlWindow::CountVisibleArcs() { return CountVisibleArcsOfType(-2); }

// Also stores the number of all out-arc views, visible or not, in arcViewTotal_ as a side effect.
int YarlWindow::CountVisibleArcsOfType(int type) {
  int all = 0;
  int visible = 0;
  AvlIter it = nullptr;
  for (YarlNode* v = FirstYarlNode(it); v != nullptr; v = NextYarlNode(it)) {
    AvlIter ai = nullptr;
    for (YarlArc* a = v->FirstArc(ai, YarlNode::kOutArcs); a != nullptr;
         a = v->NextArc(ai, YarlNode::kOutArcs)) {
      ++all;
      if ((type == -2 || a->GetArc()->GetType() == type) && ArcVisible(a)) ++visible;
    }
  }
  arcViewTotal_ = all;
  return visible;
}
