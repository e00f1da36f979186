#include "Layouts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "List.h"
#include "NodeViewList.h"
#include "WindowRange.h"
#include "YarlArc.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

void SetModelPosition(GraphNode* node, int x, int y) {
  if (node == nullptr) return;
  YarlNdc n = YarlWindow::World2NDC2d(x, y);
  node->SetPosition(n.x, n.y);
}

// Where a layout would put a view with no bound on the world.
struct Placement {
  YarlNode* view;
  long double x;
  long double y;
};

struct Fitted {
  int x;
  int y;
  bool operator==(const Fitted& o) const { return x == o.x && y == o.y; }
  bool operator<(const Fitted& o) const { return x != o.x ? x < o.x : y < o.y; }
};

int FloorInRange(long double v) {
  return FitWorld(std::floor(std::clamp<long double>(v, -kWorldLimit, kWorldLimit)));
}

// Where the model puts back a view placed at v (either axis): what a rebuild, a save and
// a reload read. Model positions are single-precision fractions of the world, so points
// one unit apart may share one, while points two apart never do within the range.
int Kept(int v) { return YarlWindow::NDC2World(YarlWindow::World2NDC2d(v, 0)).x; }
constexpr long double kKeptApart = 2;

// Two views the unbounded layout keeps apart that the model would put on one point.
bool Piled(const std::vector<Placement>& wanted, const std::vector<Fitted>& fitted) {
  // The kept point as one key beside its view, so that the sort moves plain pairs.
  std::vector<std::pair<uint64_t, std::size_t>> kept(fitted.size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    YarlPoint back = YarlWindow::NDC2World(YarlWindow::World2NDC2d(fitted[i].x, fitted[i].y));
    uint64_t x = static_cast<uint32_t>(back.x) ^ 0x80000000u;
    uint64_t y = static_cast<uint32_t>(back.y) ^ 0x80000000u;
    kept[i] = {x << 32 | y, i};
  }
  std::sort(kept.begin(), kept.end());
  for (std::size_t i = 1; i < kept.size(); ++i) {
    const Placement& a = wanted[kept[i - 1].second];
    const Placement& b = wanted[kept[i].second];
    if (kept[i - 1].first == kept[i].first && (a.x != b.x || a.y != b.y)) return true;
  }
  return false;
}

// The values of one axis kept in order, each distinct value on a point the model keeps
// apart from its neighbours': each as near where it was fitted as the one before allows,
// then, should that pass the range's end, each drawn back before the one after it.
void SpreadAxis(const std::vector<Placement>& wanted, std::vector<Fitted>& fitted, bool onX) {
  auto value = [onX](const Placement& p) { return onX ? p.x : p.y; };
  auto place = [onX](Fitted& f) -> int& { return onX ? f.x : f.y; };
  std::vector<std::size_t> order(wanted.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return value(wanted[a]) < value(wanted[b]); });
  // One place per distinct value, first where the fit put it (the fit keeps the order).
  std::vector<long long> spot;
  std::vector<std::size_t> rank(wanted.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    std::size_t i = order[k];
    if (k == 0 || value(wanted[i]) != value(wanted[order[k - 1]])) spot.push_back(place(fitted[i]));
    rank[i] = spot.size() - 1;
  }
  auto kept = [](long long v) { return Kept(static_cast<int>(v)); };
  for (std::size_t k = 1; k < spot.size(); ++k) {
    long long next = spot[k - 1] + 1;
    while (kept(next) == kept(spot[k - 1])) ++next;
    spot[k] = std::max(spot[k], next);
  }
  if (spot.back() > kWorldLimit) {
    spot.back() = kWorldLimit;
    for (std::size_t k = spot.size() - 1; k-- > 0;) {
      long long before = spot[k + 1] - 1;
      while (kept(before) == kept(spot[k + 1])) --before;
      spot[k] = std::min(spot[k], before);
    }
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) place(fitted[i]) = FloorInRange(spot[rank[i]]);
}

// The one way a layout places its views: where the unbounded layout puts them when that
// lies within the world range. A layout that would pass the range's edge is moved inwards
// by whole units, as far as the edge needs; only one larger than the range is first shrunk
// towards the layout's anchor (the point it starts from) by one factor on both axes, so
// that rows stay straight and turns keep their angles. A layout of even steps gives its
// step, so that they stay even when shrunk. One alert says which. No two views the layout
// keeps apart are placed where the model would put them on one point: should the steps be
// finer than the model holds at their place, each axis is spread in order instead.
void PlaceWithinWorld(std::vector<Placement>& wanted, long double anchorX, long double anchorY,
                      bool setModel, long double step = 0) {
  if (wanted.empty()) return;
  long double minX = wanted[0].x;
  long double maxX = minX;
  long double minY = wanted[0].y;
  long double maxY = minY;
  for (const Placement& p : wanted) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const long double room = 2.0L * kWorldLimit;
  long double factor = 1.0L;
  if (maxX - minX > room) factor = room / (maxX - minX);
  if (maxY - minY > room) factor = std::min(factor, room / (maxY - minY));
  step = std::fabs(step);
  const bool shrunk = factor < 1.0L;
  if (shrunk && step > 0 && factor * step >= 1) factor = std::floor(factor * step) / step;
  anchorX = std::clamp<long double>(anchorX, -kWorldLimit, kWorldLimit);
  anchorY = std::clamp<long double>(anchorY, -kWorldLimit, kWorldLimit);
  auto scaled = [factor](long double anchor, long double v) {
    return factor == 1.0L ? std::floor(v) : std::floor(anchor + (v - anchor) * factor);
  };
  // Whole units that bring one axis's ends within the range.
  auto inwards = [&](long double anchor, long double low, long double high) {
    long double lo = scaled(anchor, low);
    long double hi = scaled(anchor, high);
    if (hi > kWorldLimit) return std::max<long double>(kWorldLimit - hi, -kWorldLimit - lo);
    if (lo < -kWorldLimit) return std::min<long double>(-kWorldLimit - lo, kWorldLimit - hi);
    return 0.0L;
  };
  const long double shiftX = inwards(anchorX, minX, maxX);
  const long double shiftY = inwards(anchorY, minY, maxY);
  std::vector<Fitted> fitted(wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    fitted[i] = {FloorInRange(scaled(anchorX, wanted[i].x) + shiftX),
                 FloorInRange(scaled(anchorY, wanted[i].y) + shiftY)};
  }
  // Moved as a whole, steps the model keeps apart stay apart.
  if ((shrunk || step < kKeptApart) && Piled(wanted, fitted)) {
    SpreadAxis(wanted, fitted, true);
    SpreadAxis(wanted, fitted, false);
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    wanted[i].view->SetXY(fitted[i].x, fitted[i].y);
    if (setModel) SetModelPosition(wanted[i].view->GetNode(), fitted[i].x, fitted[i].y);
  }
  // Said once every view stands where it goes: the posting lets other commands run.
  if (shrunk) {
    YarlError(YARL_ALERT, "Layout of %zu nodes shrunk to stay within the world range",
              wanted.size());
  } else if (shiftX != 0 || shiftY != 0) {
    YarlError(YARL_ALERT, "Layout of %zu nodes moved to stay within the world range",
              wanted.size());
  }
}

std::vector<YarlNode*> Items(List* views) {
  std::vector<YarlNode*> out;
  if (views == nullptr) return out;
  for (void* v = views->First(); v != nullptr; v = views->Next()) out.push_back(static_cast<YarlNode*>(v));
  return out;
}

}  // namespace

void ArrangeMoveTo(List* views, int x, int y) {
  std::vector<YarlNode*> list = Items(views);
  YarlPoint min = YarlWindow::NDC2World(1.0f, 1.0f);
  for (YarlNode* v : list) {
    YarlPoint w = YarlWindow::NDC2World(v->GetNode()->GetX(), v->GetNode()->GetY());
    if (w.x < min.x) min.x = w.x;
    if (w.y < min.y) min.y = w.y;
  }
  std::vector<Placement> wanted;
  wanted.reserve(list.size());
  for (YarlNode* v : list) {
    YarlPoint w = YarlWindow::NDC2World(v->GetNode()->GetX(), v->GetNode()->GetY());
    wanted.push_back({v, static_cast<long double>(x) + w.x - min.x,
                      static_cast<long double>(y) + w.y - min.y});
  }
  PlaceWithinWorld(wanted, x, y, false);
}

void ArrangeLine(List* views, int x, int y, int dx, int dy) {
  std::vector<Placement> wanted;
  long long i = 0;
  for (YarlNode* v : Items(views)) {
    wanted.push_back({v, static_cast<long double>(x) + i * static_cast<long double>(dx),
                      static_cast<long double>(y) + i * static_cast<long double>(dy)});
    ++i;
  }
  PlaceWithinWorld(wanted, x, y, true,
                   std::max(std::fabs(static_cast<long double>(dx)), std::fabs(static_cast<long double>(dy))));
}

void ArrangeGrid(YarlWindow*, List* views, int x, int y, int spacing) {
  std::vector<YarlNode*> list = Items(views);
  if (list.empty()) return;
  long long r = static_cast<long long>(std::ceil(std::sqrt(static_cast<double>(list.size()))));
  std::vector<Placement> wanted;
  wanted.reserve(list.size());
  long long i = 0;
  for (YarlNode* v : list) {
    long long column = i % r;
    long long row = i / r;
    wanted.push_back({v, static_cast<long double>(x) + column * static_cast<long double>(spacing),
                      static_cast<long double>(y) + row * static_cast<long double>(spacing)});
    ++i;
  }
  PlaceWithinWorld(wanted, x, y, true, spacing);
}

// --- tree layout ---

namespace {

constexpr int kTreeDepths = 64;

// A view's x after the first pass and the shift still pending for it.
struct TreeSpot {
  long long x;
  long long shift;
};

struct TreeState {
  std::unordered_set<const YarlNode*> visited;
  std::unordered_map<YarlNode*, TreeSpot> spots;
  long long right[kTreeDepths] = {};
  int deepest = 0;
};

int CapDepth(int depth) { return depth >= kTreeDepths ? kTreeDepths - 1 : depth; }

int ToInt(long long v) { return TruncToInt(static_cast<long double>(v)); }

// The second pass, into where each view would go with no bound on the world.
void ShiftPass(std::unordered_set<const YarlNode*>& visited,
               const std::unordered_map<YarlNode*, TreeSpot>& spots, YarlNode* root,
               int depth, long long shift, std::vector<Placement>& wanted) {
  struct Frame {
    YarlNode* view;
    int depth;
    long long shift;
    AvlIter iter;
    bool started;
  };
  std::vector<Frame> stack;
  auto enter = [&](YarlNode* v, int d, long long sh) {
    if (v == nullptr || !visited.insert(v).second) return false;
    auto found = spots.find(v);
    TreeSpot spot = found != spots.end() ? found->second : TreeSpot{v->GetX(), v->GetY()};
    wanted.push_back({v, static_cast<long double>(spot.x) + sh + spot.shift,
                      static_cast<long double>(d) * 100});
    stack.push_back(Frame{v, d, sh + spot.shift, nullptr, false});
    return true;
  };
  enter(root, depth, shift);
  while (!stack.empty()) {
    Frame& f = stack.back();
    YarlArc* a = f.started ? f.view->NextArc(f.iter, YarlNode::kOutArcs)
                           : f.view->FirstArc(f.iter, YarlNode::kOutArcs);
    f.started = true;
    if (a == nullptr) {
      stack.pop_back();
      continue;
    }
    int d = f.depth + 1;
    long long sh = f.shift;
    enter(a->GetDst(), d, sh);
  }
}

}  // namespace

int LayoutTree(YarlNode* root, int depth) {
  if (root == nullptr) return 0;
  TreeState state;
  if (root->GetWindow() != nullptr) state.visited.reserve(root->GetWindow()->YarlNodeCount());
  struct Frame {
    YarlNode* view;
    int depth;
    int deepestAtStart;
    AvlIter iter;
    bool started;
    bool hasChildren;
    long long first;
    long long last;
  };
  std::vector<Frame> stack;
  long long result = 0;
  bool haveResult = false;
  // The entry steps of one call; false (with result 0) for a view already placed.
  auto enter = [&](YarlNode* v, int d) {
    d = CapDepth(d);
    if (v == nullptr || !state.visited.insert(v).second) {
      result = 0;
      haveResult = true;
      return;
    }
    stack.push_back(Frame{v, d, state.deepest, nullptr, false, false, 0, 0});
  };
  enter(root, depth);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (haveResult) {
      // A child's answer.
      if (!f.hasChildren) f.first = result;
      f.last = result;
      f.hasChildren = true;
      haveResult = false;
    }
    YarlArc* a = f.started ? f.view->NextArc(f.iter, YarlNode::kOutArcs)
                           : f.view->FirstArc(f.iter, YarlNode::kOutArcs);
    f.started = true;
    if (a != nullptr) {
      enter(a->GetDst(), f.depth + 1);
      continue;
    }
    long long x = f.hasChildren ? (f.first + f.last) / 2 : 100;
    long long e = f.depth > f.deepestAtStart ? 0 : state.right[f.depth];
    long long s = e + 100 - x;
    if (s < 0 && f.depth < f.deepestAtStart) s = 0;
    if (s != 0 && f.hasChildren) {
      for (int d = f.depth + 1; d <= state.deepest && d < kTreeDepths; ++d) state.right[d] += s;
    }
    state.spots[f.view] = TreeSpot{x, s};
    state.right[f.depth] = x + s;
    if (state.deepest < f.depth) state.deepest = f.depth;
    result = x + s;
    haveResult = true;
    stack.pop_back();
  }
  if (depth == 0) {
    state.visited.clear();
    std::vector<Placement> wanted;
    wanted.reserve(state.spots.size());
    ShiftPass(state.visited, state.spots, root, 0, 0, wanted);
    PlaceWithinWorld(wanted, 0, 0, false);
  } else {
    // A pass not from the root leaves the pending shift in y, for the second pass.
    for (const auto& [view, spot] : state.spots) {
      view->SetXY(ToInt(spot.x), ToInt(spot.shift));
    }
  }
  return ToInt(result);
}

void LayoutTreeShift(YarlNode* view, int depth, int shift) {
  std::unordered_set<const YarlNode*> visited;
  if (view != nullptr && view->GetWindow() != nullptr) visited.reserve(view->GetWindow()->YarlNodeCount());
  std::vector<Placement> wanted;
  ShiftPass(visited, {}, view, depth, shift, wanted);
  PlaceWithinWorld(wanted, 0, 0, false);
}

// --- hierarchy layout ---

namespace {

constexpr int kLevels = 200;

struct Level {
  // In the order the walk reached them; the level's list runs the other way.
  std::vector<GraphNode*> nodes;
  std::unordered_set<const GraphNode*> members;
  int count = 0;
  void Empty() {
    nodes.clear();
    members.clear();
    count = 0;
  }
};

struct HierarchyState {
  Level levels[kLevels];
  int limit = 199;
  int current = 0;
  int expected = 1;
  int next = 0;
  int widest = 1;
  int kind = 1;
  int type = -2;
  std::unordered_set<int> seen;
  std::unordered_set<int> shown;
  bool showsAny = false;
};

HierarchyState& H() {
  static HierarchyState state;
  return state;
}

int FilterEnqueue(GraphNode* node, void*) { return HierarchyEnqueue(node) ? 1 : 0; }

void VisitNode(GraphNode* node, void*) { HierarchyVisit(node); }

}  // namespace

void HierarchySlot(int index, int level, int width, int height, int base, int* x, int* y) {
  HierarchyState& h = H();
  int count = level >= 0 && level < kLevels ? h.levels[level].count : 0;
  long long step = width / (count + 1);
  long long row = height / (h.current + 1);
  if (x != nullptr) *x = TruncToInt(static_cast<long double>(base) + step * (index + 1LL));
  if (y != nullptr) *y = TruncToInt(static_cast<long double>(base) + static_cast<long double>(level) * row);
}

int HierarchyIndexOf(GraphNode* node, int level) {
  HierarchyState& h = H();
  if (level > h.current || level < 0 || level >= kLevels || node == nullptr) return -1;
  const Level& l = h.levels[level];
  for (std::size_t i = l.nodes.size(); i-- > 0;) {
    if (l.nodes[i]->GetId() == node->GetId()) return static_cast<int>(l.nodes.size() - 1 - i);
  }
  return -1;
}

bool HierarchyEnqueue(GraphNode* node) {
  HierarchyState& h = H();
  if (h.current >= h.limit - 1) return false;
  return h.seen.insert(node->GetId()).second;
}

int HierarchyCountChildren(GraphNode* node, int kind, int arcType) {
  HierarchyState& h = H();
  int n = 0;
  AvlIter it = nullptr;
  for (GraphArc* a = node->FirstAdj(it, kind); a != nullptr; a = node->NextAdj(it, kind)) {
    if (arcType != -2 && a->GetType() != arcType) continue;
    GraphNode* other = a->OtherEnd(node);
    if (other == nullptr || h.seen.count(other->GetId()) != 0) continue;
    if (h.showsAny && h.shown.count(other->GetId()) == 0) continue;
    ++n;
  }
  return n;
}

void HierarchyVisit(GraphNode* node) {
  HierarchyState& h = H();
  if (h.current >= h.limit) return;
  if (h.showsAny && h.shown.count(node->GetId()) == 0) return;
  --h.expected;
  if (h.expected < 0) {
    if (h.widest < h.next) h.widest = h.next;
    h.expected = h.next;
    ++h.current;
    h.levels[h.current].Empty();
    h.next = HierarchyCountChildren(node, h.kind, h.type);
    --h.expected;
  } else {
    h.next += HierarchyCountChildren(node, h.kind, h.type);
  }
  Level& l = h.levels[h.current];
  if (l.members.insert(node).second) {
    l.nodes.push_back(node);
    ++l.count;
  }
}

int HierarchyLevelCount(int level) {
  return level >= 0 && level < kLevels ? H().levels[level].count : 0;
}

int HierarchyCurrentLevel() { return H().current; }

void WindowArcHierarchy(int arcType, int direction, YarlWindow* window, YarlNode* root, int cx,
                        int cy, int depth, double angle) {
  HierarchyState& h = H();
  double radians = angle * 3.14159265358979323846 / 180.0;
  double sine = std::sin(radians);
  double cosine = std::cos(radians);
  // The range is checked first: depth + 1 of a depth near the int range would overflow.
  if (depth < 1 || depth > 198) {
    LogTrace("WindowArcHierarchy - Resetting depth from %d to %d", depth, 199);
    h.limit = 199;
  } else {
    h.limit = depth + 1;
  }
  bool level = arcType == GetEditorState()->GetLevelType();
  h.kind = direction == 0 ? (level ? 2 : 0) : (level ? 3 : 1);
  h.type = arcType;
  if (root == nullptr || window == nullptr) {
    std::fputs("NULL YarlNode in WindowArcHierarchy\n", stderr);
    return;
  }
  h.expected = 1;
  h.widest = 1;
  h.next = 0;
  h.current = 0;
  h.levels[0].Empty();
  h.seen.clear();
  h.shown.clear();
  h.showsAny = false;
  h.seen.reserve(window->YarlNodeCount());
  h.shown.reserve(window->YarlNodeCount());
  AvlIter it = nullptr;
  for (YarlNode* v = window->FirstYarlNode(it); v != nullptr; v = window->NextYarlNode(it)) {
    h.shown.insert(v->GetNode()->GetId());
    h.showsAny = true;
  }
  WalkCallbacks cb;
  cb.filter = FilterEnqueue;
  cb.nodeVisit = VisitNode;
  GraphNode::TreeBFS(root->GetNode(), arcType, direction == 0 ? 0 : 1, cb);

  long double b = root->GetBox();
  int height = TruncToInt((h.current + 1) * 4 * b * window->GetScaleY());
  int width = TruncToInt(2 * b * h.widest * static_cast<long double>(window->GetScaleX()));
  // Canvas to world as Canvas2World converts, but with no bound on the world.
  auto world = [window](long double canvas, bool onX) {
    long double scale = onX ? window->GetScaleX() : window->GetScaleY();
    long double q = std::trunc(canvas / scale);
    if (std::isnan(q)) q = 0;
    return q + (onX ? window->GetOriginX() : window->GetOriginY());
  };
  std::vector<Placement> wanted;
  for (int t = 0; t <= h.current; ++t) {
    const Level& l = h.levels[t];
    int n = static_cast<int>(l.nodes.size());
    for (int i = 0; i < n; ++i) {
      GraphNode* node = l.nodes[n - 1 - i];
      int ox = 0;
      int oy = 0;
      HierarchySlot(i, t, width, height, 0, &ox, &oy);
      // In double precision, so that a quarter turn keeps rows and columns straight.
      double px = static_cast<double>(cx) + ox - width / 2;
      double py = direction == 0 ? static_cast<double>(cy) - oy : static_cast<double>(cy) + oy;
      double dx = px - cx;
      double dy = py - cy;
      long double rx = std::trunc(static_cast<long double>(cx + dx * cosine - dy * sine));
      long double ry = std::trunc(static_cast<long double>(cy + dx * sine + dy * cosine));
      YarlNode* view = window->GetYarlNode(node);
      if (view == nullptr) {
        LogError("WindowArcHierarchy: Couldn't find YarlNode");
        SetModelPosition(node, FitWorld(world(rx, true)), FitWorld(world(ry, false)));
        continue;
      }
      wanted.push_back({view, world(rx, true), world(ry, false)});
    }
  }
  PlaceWithinWorld(wanted, world(cx, true), world(cy, false), true);
}
