#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "Layouts.h"
#include "List.h"
#include "WindowFixture.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Root holds a and b; a holds a1 and a2; b holds a2 as well. a1 and a2 call each other
// and a1 calls itself.
class Fills : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    root = Node("Root");
    a = Node("a");
    b = Node("b");
    a1 = Node("a1");
    a2 = Node("a2");
    Arc(root, a, kLevel);
    Arc(root, b, kLevel);
    Arc(a, a1, kLevel);
    Arc(a, a2, kLevel);
    Arc(b, a2, kLevel);
    Arc(a1, a2, kCall);
    Arc(a2, a1, kCall);
    loop = Arc(a1, a1, kCall);
  }
  YarlWindow* General(std::initializer_list<GraphNode*> roots, int in, int out, int showAll,
                      int depth) {
    BitSet inTypes(4);
    BitSet outTypes(4);
    if (in >= 0) inTypes.SetBit(in);
    if (out >= 0) outTypes.SetBit(out);
    auto set = Set(roots);
    return Keep(new YarlWindow(set.get(), inTypes, outTypes, showAll, depth, 0, 0, nullptr));
  }
  YarlWindow* Projection(std::initializer_list<GraphNode*> roots, int depth) {
    auto set = Set(roots);
    return Keep(new YarlWindow(set.get(), YarlWindow::PROJECTION, depth, 2, 4, 0, 0));
  }
  static std::map<std::string, std::pair<int, int>> Positions(YarlWindow* w) {
    std::map<std::string, std::pair<int, int>> out;
    AvlIter it = nullptr;
    for (YarlNode* v = w->FirstYarlNode(it); v != nullptr; v = w->NextYarlNode(it)) {
      out[v->GetNode()->GetLabel()] = {v->GetX(), v->GetY()};
    }
    return out;
  }

  GraphNode* root = nullptr;
  GraphNode* a = nullptr;
  GraphNode* b = nullptr;
  GraphNode* a1 = nullptr;
  GraphNode* a2 = nullptr;
  GraphArc* loop = nullptr;
};

TEST_F(Fills, OverviewShowsEachNodeOnceUnderItsFirstParentWithLabelsHidden) {
  YarlWindow* w = Keep(new YarlWindow(root, YarlWindow::OVERVIEW, -1, 2, 4, 0, 0));
  EXPECT_EQ(Shown(w), (std::set<std::string>{"Root", "a", "b", "a1", "a2"}));
  std::multiset<std::string> arcs = ArcsShown(w);
  EXPECT_EQ(arcs.size(), 4u);
  EXPECT_EQ(arcs.count("a>a2") + arcs.count("b>a2"), 1u);
  EXPECT_EQ(arcs.count("a1>a2"), 0u);
  AvlIter it = nullptr;
  for (YarlNode* v = w->FirstYarlNode(it); v != nullptr; v = w->NextYarlNode(it)) {
    EXPECT_TRUE(v->TestFlag(YarlNode::kHideLabel));
    EXPECT_FALSE(v->TestFlag(YarlNode::kMark));
  }
  EXPECT_EQ(Positions(w)["Root"], std::make_pair(100, 0));
}

TEST_F(Fills, ScratchShowsTheChildrenWithTheirArcsAndOneViewOfALoop) {
  YarlWindow* w = Keep(new YarlWindow(a, YarlWindow::SCRATCH, 2, 4, 0, 0));
  EXPECT_EQ(Shown(w), (std::set<std::string>{"a1", "a2"}));
  EXPECT_EQ(ArcsShown(w), (std::multiset<std::string>{"a1>a1", "a1>a2", "a2>a1"}));
  YarlNode* v = w->GetYarlNode(a1);
  EXPECT_EQ(v->ArcCount(YarlNode::kOutArcs), 2);
  EXPECT_EQ(v->ArcCount(YarlNode::kInArcs), 1);
  // No stored positions: a grid from (0, 0).
  std::set<std::pair<int, int>> points;
  for (auto& p : Positions(w)) points.insert(p.second);
  EXPECT_EQ(points, (std::set<std::pair<int, int>>{{0, 0}, {100, 0}}));
}

TEST_F(Fills, ScratchKeepsStoredPositionsWhenAnyViewIsPlaced) {
  GraphNode* p = Node("p");
  GraphNode* c[3] = {Node("c0"), Node("c1"), Node("c2")};
  for (GraphNode* n : c) Arc(p, n, kLevel);
  c[1]->SetPosition(0.5f, 0.25f);
  YarlWindow* w = Keep(new YarlWindow(p, YarlWindow::SCRATCH, 2, 4, 0, 0));
  auto pos = Positions(w);
  EXPECT_EQ(pos["c0"], std::make_pair(0, 0));
  EXPECT_EQ(pos["c1"], std::make_pair(5120, 2560));
  EXPECT_EQ(pos["c2"], std::make_pair(0, 0));

  GraphNode* q = Node("q");
  GraphNode* d[3] = {Node("d0"), Node("d1"), Node("d2")};
  for (GraphNode* n : d) Arc(q, n, kLevel);
  YarlWindow* grid = Keep(new YarlWindow(q, YarlWindow::SCRATCH, 2, 4, 0, 0));
  std::set<std::pair<int, int>> points;
  for (auto& e : Positions(grid)) points.insert(e.second);
  EXPECT_EQ(points, (std::set<std::pair<int, int>>{{0, 0}, {100, 0}, {0, 100}}));
  // The grid stores the model positions too.
  std::set<std::pair<float, float>> model;
  for (GraphNode* n : d) model.insert({n->GetX(), n->GetY()});
  EXPECT_TRUE(model.count({100 * 9.765625e-05f, 0.0f}));
}

TEST_F(Fills, ProjectionShowsTheLeavesOnceWithinTheDepth) {
  EXPECT_EQ(Shown(Projection({root}, -1)), (std::set<std::string>{"a1", "a2"}));
  EXPECT_EQ(Shown(Projection({root}, 0)), (std::set<std::string>{"Root"}));
  EXPECT_EQ(Shown(Projection({root}, 1)), (std::set<std::string>{"a", "b"}));
  YarlWindow* two = Projection({a, b}, -1);
  EXPECT_EQ(Shown(two), (std::set<std::string>{"a1", "a2"}));
  EXPECT_EQ(ArcsShown(two), (std::multiset<std::string>{"a1>a1", "a1>a2", "a2>a1"}));
  EXPECT_EQ(Shown(Projection({a1}, -1)), (std::set<std::string>{"a1"}));
}

TEST_F(Fills, GeneralChildrenOfTheRootsAndNotTheRoots) {
  YarlWindow* w = General({root}, -1, kLevel, 0, 1);
  EXPECT_EQ(Shown(w), (std::set<std::string>{"a", "b"}));
  YarlWindow* all = General({root}, -1, kLevel, 1, -1);
  EXPECT_EQ(Shown(all), (std::set<std::string>{"Root", "a", "b", "a1", "a2"}));
  // Level arcs are joined too.
  EXPECT_EQ(ArcsShown(all).count("Root>a"), 1u);
  EXPECT_EQ(ArcsShown(all).count("a1>a1"), 1u);
}

TEST_F(Fills, GeneralShowAllTerminatesOnACycle) {
  YarlWindow* w = General({a1}, -1, kCall, 1, -1);
  EXPECT_EQ(Shown(w), (std::set<std::string>{"a1", "a2"}));
  YarlNode* v = w->GetYarlNode(a1);
  EXPECT_EQ(w->GetYarlArc(loop), v->FindArc(v));
  EXPECT_EQ(v->ArcCount(YarlNode::kInArcs), 1);
}

TEST_F(Fills, GeneralEndNodesOfBothPasses) {
  GraphNode* c1 = Node("c1");
  GraphNode* c2 = Node("c2");
  GraphNode* c3 = Node("c3");
  Arc(c1, c2, kCall);
  Arc(c2, c3, kCall);
  // c1 has no caller: the end of the in pass; c3 calls nothing: the end of the out pass.
  EXPECT_EQ(Shown(General({c1}, kCall, kCall, 0, -1)), (std::set<std::string>{"c1", "c3"}));
  EXPECT_EQ(Shown(General({c2}, kCall, kCall, 0, -1)), (std::set<std::string>{"c1", "c3"}));
  // With a depth, only the nodes that far away.
  EXPECT_EQ(Shown(General({c1}, -1, kCall, 0, 2)), (std::set<std::string>{"c3"}));
}

// The visited set is kept from one root's out pass to the next root's in pass.
TEST_F(Fills, GeneralKeepsTheVisitedSetAcrossRoots) {
  GraphNode* r1 = Node("r1");
  GraphNode* r2 = Node("r2");
  GraphNode* u = Node("u");
  Arc(r1, r2, kCall);
  Arc(u, r2, kUse);
  EXPECT_EQ(Shown(General({r1, r2}, kUse, kCall, 1, -1)), (std::set<std::string>{"r1", "r2"}));
  EXPECT_EQ(Shown(General({r2}, kUse, kCall, 1, -1)), (std::set<std::string>{"r2", "u"}));
}

// A sibling's subtree may give a later sibling its view: the test of "has no view" comes
// when the recursion would make it.
TEST_F(Fills, GeneralTestsLaterSiblingsAfterEarlierSubtrees) {
  GraphNode* r = Node("r");
  GraphNode* x = Node("x");
  GraphNode* y = Node("y");
  Arc(r, x, kCall);
  Arc(r, y, kCall);
  Arc(x, y, kCall);
  // The model orders r's arcs by address: with x first, x's walk gives y its view at depth
  // 2 before r's arc to y is looked at; with y first, y is visited at depth 1 and shown
  // nowhere.
  AvlIter it = nullptr;
  int direction = 1;
  bool xFirst = r->FirstArc(it, kCall, direction)->GetDestination() == x;
  AvlSet::EndIteration(it);
  EXPECT_EQ(Shown(General({r}, -1, kCall, 0, 2)),
            xFirst ? std::set<std::string>{"y"} : std::set<std::string>{});
}

TEST_F(Fills, ConnectNodeJoinsTheNonLevelArcsAndDrawsThem) {
  YarlWindow* w = Keep(new YarlWindow(a, YarlWindow::SCRATCH, 2, 4, 0, 0));
  YarlNode* extra = new YarlNode(b, w);
  w->AddYarlNode(extra);
  GraphArc* ba1 = Arc(b, a1, kCall);
  GraphArc* a2b = Arc(a2, b, kUse);
  Surface(w)->ClearCalls();
  w->ConnectNode(extra);
  EXPECT_NE(w->GetYarlArc(ba1), nullptr);
  EXPECT_NE(w->GetYarlArc(a2b), nullptr);
  int lines = 0;
  for (const std::string& c : Surface(w)->Calls()) lines += c.rfind("DrawLine", 0) == 0;
  EXPECT_EQ(lines, 2);
}

TEST_F(Fills, LongChainsNeedNoDeepStack) {
  const int n = 100000;
  std::vector<GraphNode*> chain;
  for (int i = 0; i < n; ++i) chain.push_back(Node("n"));
  for (int i = 0; i + 1 < n; ++i) {
    Arc(chain[i], chain[i + 1], kLevel);
    Arc(chain[i], chain[i + 1], kCall);
  }
  YarlWindow* over = Keep(new YarlWindow(chain[0], YarlWindow::OVERVIEW, -1, 2, 4, 0, 0));
  EXPECT_EQ(over->YarlNodeCount(), n);
  EXPECT_EQ(over->GetYarlNode(chain[n - 1])->GetY(), (n - 1) * 100);
  owned_.clear();
  YarlWindow* proj = Projection({chain[0]}, -1);
  EXPECT_EQ(proj->YarlNodeCount(), 1);
  owned_.clear();
  YarlWindow* gen = General({chain[0]}, -1, kCall, 1, -1);
  EXPECT_EQ(gen->YarlNodeCount(), n);
  owned_.clear();
}

// What a GENERAL fill shows by a plain walk of the model: the nodes its rules pick, and
// every arc between two of them. The walk follows the fill's rules one by one and looks at
// every arc of every node it reaches, whatever the window shows.
struct PlainGeneral {
  int depth;
  int showAll;
  std::set<GraphNode*> shown;
  std::set<GraphNode*> visited;
  void Walk(GraphNode* node, const BitSet& types, int direction, int level) {
    if (depth != -1 && level > depth) return;
    if (!visited.insert(node).second) return;
    int count = 0;
    bool found = false;
    for (int t = 0; t < types.Size(); ++t) {
      if (!types.GetBit(t)) continue;
      ++count;
      AvlIter it = nullptr;
      int d = direction;
      if (node->FirstArc(it, t, d) != nullptr) found = true;
      AvlSet::EndIteration(it);
    }
    bool end = depth == -1 && !found && count > 0;
    if (showAll || end || level == depth) shown.insert(node);
    for (int t = 0; t < types.Size(); ++t) {
      if (!types.GetBit(t)) continue;
      std::vector<GraphNode*> others;
      AvlIter it = nullptr;
      int d = direction;
      for (GraphArc* a = node->FirstArc(it, t, d); a != nullptr; a = node->NextArc(it, t, d))
        others.push_back(direction == 1 ? a->GetDestination() : a->GetSource());
      for (GraphNode* other : others)
        if (shown.count(other) == 0) Walk(other, types, direction, level + 1);
    }
  }
};

// The ids of the arcs a window joins, each with the ids of its two ends' views' nodes.
std::set<int> JoinedArcs(YarlWindow* w) {
  std::set<int> out;
  AvlIter it = nullptr;
  for (YarlNode* v = w->FirstYarlNode(it); v != nullptr; v = w->NextYarlNode(it)) {
    AvlIter ai = nullptr;
    for (YarlArc* a = v->FirstArc(ai, YarlNode::kOutArcs); a != nullptr; a = v->NextArc(ai, YarlNode::kOutArcs)) {
      EXPECT_TRUE(out.insert(a->GetArc()->GetId()).second) << "arc " << a->GetArc()->GetId() << " joined twice";
      EXPECT_EQ(a->GetSrc(), v);
    }
  }
  return out;
}

// A composite arc's colour by its list as the window reads it: every contributor looked
// up, in order.
int PlainColour(const GraphArc* arc, const FilterPair* filter, int composite, bool* visible) {
  std::vector<int> types;
  for (int i = 0; i < arc->GetNumContribs(); ++i)
    if (const GraphArc* c = GetEditorState()->ArcById(arc->GetContrib(i))) types.push_back(c->GetType());
  if (types.empty()) types.push_back(arc->GetType());
  std::set<int> unhidden;
  for (int t : types)
    if (!filter->Hides(t)) unhidden.insert(t);
  *visible = !unhidden.empty();
  return unhidden.size() == 1 ? *unhidden.begin() : composite;
}

// Subsystems of many children shown beside few nodes (where the fill looks the shown
// nodes up in place of walking every child), composite arcs between them, and windows of
// every depth and both show rules: after each random edit and rebuild every window shows
// what a plain walk gives, and colours and shows each composite arc by its list.
TEST_F(Fills, GeneralRebuildsShowWhatAPlainWalkGives) {
  std::mt19937 random(55);
  std::vector<GraphNode*> tops, leaves;
  for (int g = 0; g < 5; ++g) {
    tops.push_back(Node("g"));
    Arc(root, tops.back(), kLevel);
  }
  for (int i = 0; i < 200; ++i) {
    leaves.push_back(Node("f", 1));
    Arc(tops[i % tops.size()], leaves.back(), kLevel);
  }
  // Few enough calls that the types below a pair of subsystems come and go.
  for (int i = 0; i < 40; ++i)
    Arc(leaves[random() % leaves.size()], leaves[random() % leaves.size()], i % 3 == 0 ? kUse : kCall);
  for (size_t g = 0; g < tops.size(); ++g) Arc(tops[g], tops[(g + 1) % tops.size()], kComposite);
  Arc(tops[0], tops[0], kCall);
  Arc(tops[1], leaves[7], kUse);
  struct Shape {
    std::vector<GraphNode*> roots;
    int in, out, showAll, depth;
  };
  const Shape shapes[] = {
      {{root}, -1, kLevel, 0, 1},     {{root}, -1, kLevel, 0, 2},      {{root}, -1, kLevel, 1, 1},
      {{root, tops[2]}, kLevel, kLevel, 0, 1}, {{tops[0]}, kCall, kCall, 1, 2}, {{leaves[3]}, kUse, kCall, 0, -1},
      {{tops[1]}, -1, kLevel, 1, -1},
  };
  std::vector<YarlWindow*> windows;
  std::vector<PlainGeneral> plain;
  for (const Shape& s : shapes) {
    BitSet in(4), out(4);
    if (s.in >= 0) in.SetBit(s.in);
    out.SetBit(s.out);
    auto set = std::make_unique<AvlSet>();
    for (GraphNode* n : s.roots) {
      int id = n->GetId();
      set->Store(&id, n, compare_id);
    }
    windows.push_back(Keep(new YarlWindow(set.get(), in, out, s.showAll, s.depth, 0, 0, nullptr)));
  }
  auto drop = [&](GraphArc* a) {
    delete a->GetViews();
    a->SetViews(nullptr);
    state->RemoveArc(a->GetId());
    arcs_.erase(std::find(arcs_.begin(), arcs_.end(), a));
    delete a;
  };
  int compared = 0;
  for (int edit = 0; edit < 240; ++edit) {
    GraphNode* x = leaves[random() % leaves.size()];
    GraphNode* y = leaves[random() % leaves.size()];
    switch (edit % 4) {
      case 0: Arc(x, y, random() % 2 == 0 ? kCall : kUse); break;
      case 1: {
        GraphArc* a = arcs_[random() % arcs_.size()];
        if (a->GetType() != kLevel || a->GetSource() != root) drop(a);
        break;
      }
      case 2:
        if (GraphArc* up = x->AnyAdj(2)) drop(up);
        Arc(tops[random() % tops.size()], x, kLevel);
        break;
      default: Arc(tops[random() % tops.size()], y, random() % 2 == 0 ? kCall : kUse); break;
    }
    for (size_t k = 0; k < windows.size(); ++k) {
      YarlWindow* w = windows[k];
      w->ArcFilter()->hidden.ClearAll();
      if (random() % 2 == 0) w->ArcFilter()->hidden.SetBit(random() % 2 == 0 ? kCall : kUse);
      w->Rebuild();
      PlainGeneral walk{shapes[k].depth, shapes[k].showAll, {}, {}};
      AvlIter it = nullptr;
      for (GraphNode* r = w->FirstRoot(it); r != nullptr; r = w->NextRoot(it)) {
        BitSet in(w->InArcTypes().Size()), out(w->OutArcTypes().Size());
        in.Copy(w->InArcTypes());
        out.Copy(w->OutArcTypes());
        walk.Walk(r, in, 0, 0);
        walk.visited.clear();
        walk.Walk(r, out, 1, 0);
      }
      std::set<GraphNode*> shown;
      it = nullptr;
      for (YarlNode* v = w->FirstYarlNode(it); v != nullptr; v = w->NextYarlNode(it)) shown.insert(v->GetNode());
      ASSERT_EQ(shown, walk.shown) << "window " << k << " after edit " << edit;
      std::set<int> between;
      for (GraphNode* n : shown) {
        AvlIter ai = nullptr;
        for (void* e = n->OutArcs().First(ai); e != nullptr; e = AvlSet::Next(ai))
          if (shown.count(static_cast<GraphArc*>(e)->GetDestination()) != 0) between.insert(static_cast<GraphArc*>(e)->GetId());
      }
      ASSERT_EQ(JoinedArcs(w), between) << "window " << k << " after edit " << edit;
      for (GraphNode* n : shown) {
        AvlIter ai = nullptr;
        int d = 1;
        for (GraphArc* a = n->FirstArc(ai, kComposite, d); a != nullptr; a = n->NextArc(ai, kComposite, d)) {
          YarlArc* view = w->GetYarlArc(a);
          if (view == nullptr) continue;
          bool visible = false;
          int colour = PlainColour(a, w->ArcFilter(), kComposite, &visible);
          EXPECT_EQ(w->ArcVisible(view), visible) << "window " << k << " after edit " << edit;
          if (visible) {
            EXPECT_EQ(w->ArcDisplayType(view), colour) << "window " << k << " after edit " << edit;
          }
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 1000);
  owned_.clear();
}

// --- layouts ---

class Layouts : public Fills {
 protected:
  // A window of views of fresh nodes, in a list in the order given.
  std::vector<YarlNode*> Views(YarlWindow* w, int n, List& list) {
    std::vector<YarlNode*> out;
    for (int i = 0; i < n; ++i) {
      YarlNode* v = new YarlNode(Node("v"), w);
      w->AddYarlNode(v);
      out.push_back(v);
    }
    for (int i = n; i-- > 0;) list.Prepend(out[i]);
    return out;
  }
};

// Every view within the world range, no two on one point nor on points the model would
// make one (what a rebuild reads back), and the one alert of a layout moved or shrunk to
// fit (none when it fits as it is).
void ExpectApartWithinTheWorld(YarlWindow* w, const std::string& alerts, size_t views,
                               const char* fitted = "shrunk") {
  std::set<std::pair<int, int>> points;
  std::set<std::pair<int, int>> kept;
  AvlIter it = nullptr;
  for (YarlNode* v = w->FirstYarlNode(it); v != nullptr; v = w->NextYarlNode(it)) {
    EXPECT_LE(std::abs(static_cast<long long>(v->GetX())), 1 << 24);
    EXPECT_LE(std::abs(static_cast<long long>(v->GetY())), 1 << 24);
    points.insert({v->GetX(), v->GetY()});
    YarlPoint back = YarlWindow::NDC2World(YarlWindow::World2NDC2d(v->GetX(), v->GetY()));
    kept.insert({back.x, back.y});
  }
  EXPECT_EQ(points.size(), views);
  EXPECT_EQ(kept.size(), views);
  if (fitted == nullptr) {
    EXPECT_EQ(alerts, "");
    return;
  }
  const std::string alert = "alert: Layout of " + std::to_string(views) + " nodes " + fitted +
                            " to stay within the world range";
  size_t first = alerts.find(alert);
  EXPECT_NE(first, std::string::npos) << alerts;
  EXPECT_EQ(alerts.find(alert, first + 1), std::string::npos) << alerts;
}

TEST_F(Layouts, GridRowsOfTheCeilingOfTheRoot) {
  YarlWindow* w = Keep(new YarlWindow(nullptr, YarlWindow::SCRATCH, 2, 4, 0, 0));
  List five;
  std::vector<YarlNode*> v = Views(w, 5, five);
  ArrangeGrid(w, &five, 10, 20, 50);
  EXPECT_EQ(std::make_pair(v[2]->GetX(), v[2]->GetY()), std::make_pair(110, 20));
  EXPECT_EQ(std::make_pair(v[3]->GetX(), v[3]->GetY()), std::make_pair(10, 70));
  EXPECT_EQ(std::make_pair(v[4]->GetX(), v[4]->GetY()), std::make_pair(60, 70));
  EXPECT_FLOAT_EQ(v[4]->GetNode()->GetX(), 60 * 9.765625e-05f);
  List nine;
  std::vector<YarlNode*> u = Views(w, 9, nine);
  ArrangeGrid(w, &nine, 0, 0, 100);
  EXPECT_EQ(std::make_pair(u[8]->GetX(), u[8]->GetY()), std::make_pair(200, 200));
  List one;
  std::vector<YarlNode*> o = Views(w, 1, one);
  ArrangeGrid(w, &one, 7, 8, 100);
  EXPECT_EQ(std::make_pair(o[0]->GetX(), o[0]->GetY()), std::make_pair(7, 8));
}

TEST_F(Layouts, LineAndMoveTo) {
  YarlWindow* w = Keep(new YarlWindow(nullptr, YarlWindow::SCRATCH, 2, 4, 0, 0));
  List list;
  std::vector<YarlNode*> v = Views(w, 3, list);
  ArrangeLine(&list, 5, 6, 0, 40);
  EXPECT_EQ(std::make_pair(v[2]->GetX(), v[2]->GetY()), std::make_pair(5, 86));
  EXPECT_FLOAT_EQ(v[2]->GetNode()->GetY(), 86 * 9.765625e-05f);
  // Model positions beyond (1, 1) are measured from (10240, 10240).
  v[0]->GetNode()->SetPosition(2.0f, 3.0f);
  v[1]->GetNode()->SetPosition(4.0f, 2.0f);
  v[2]->GetNode()->SetPosition(1.5f, 1.5f);
  ArrangeMoveTo(&list, 100, 200);
  EXPECT_EQ(std::make_pair(v[0]->GetX(), v[0]->GetY()), std::make_pair(100 + 10240, 200 + 20480));
  EXPECT_EQ(std::make_pair(v[2]->GetX(), v[2]->GetY()), std::make_pair(100 + 5120, 200 + 5120));
  EXPECT_FLOAT_EQ(v[0]->GetNode()->GetX(), 2.0f);
  v[1]->GetNode()->SetPosition(0.5f, 0.25f);
  ArrangeMoveTo(&list, 0, 0);
  EXPECT_EQ(std::make_pair(v[1]->GetX(), v[1]->GetY()), std::make_pair(0, 0));
}

TEST_F(Layouts, TreeOfTwoLeavesAndOfAnUnbalancedTree) {
  GraphNode* r = Node("r");
  GraphNode* l = Node("l");
  GraphNode* m = Node("m");
  Arc(r, l, kLevel);
  Arc(r, m, kLevel);
  auto pos = Positions(Keep(new YarlWindow(r, YarlWindow::OVERVIEW, -1, 2, 4, 0, 0)));
  EXPECT_EQ(pos["r"], std::make_pair(100, 0));
  std::set<std::pair<int, int>> leaves{pos["l"], pos["m"]};
  EXPECT_EQ(leaves, (std::set<std::pair<int, int>>{{50, 100}, {150, 100}}));

  // t over p (with p1, p2) and q; the order of p and q is the order of their views.
  GraphNode* t = Node("t");
  GraphNode* p = Node("p");
  GraphNode* q = Node("q");
  Arc(t, p, kLevel);
  Arc(t, q, kLevel);
  Arc(p, Node("p1"), kLevel);
  Arc(p, Node("p2"), kLevel);
  YarlWindow* w = Keep(new YarlWindow(t, YarlWindow::OVERVIEW, -1, 2, 4, 0, 0));
  pos = Positions(w);
  AvlIter it = nullptr;
  YarlArc* first = w->GetYarlNode(t)->FirstArc(it, YarlNode::kOutArcs);
  AvlSet::EndIteration(it);
  bool pFirst = first->GetArc()->GetDestination() == p;
  EXPECT_EQ(pos["t"], std::make_pair(100, 0));
  if (pFirst) {
    EXPECT_EQ(pos["p"], std::make_pair(50, 100));
    EXPECT_EQ(pos["q"], std::make_pair(150, 100));
    std::set<std::pair<int, int>> kids{pos["p1"], pos["p2"]};
    EXPECT_EQ(kids, (std::set<std::pair<int, int>>{{0, 200}, {100, 200}}));
  } else {
    EXPECT_EQ(pos["q"], std::make_pair(50, 100));
    EXPECT_EQ(pos["p"], std::make_pair(150, 100));
    std::set<std::pair<int, int>> kids{pos["p1"], pos["p2"]};
    EXPECT_EQ(kids, (std::set<std::pair<int, int>>{{100, 200}, {200, 200}}));
  }
}

TEST_F(Layouts, TreeReachingALeafTwicePlacesItOnce) {
  GraphNode* r = Node("r");
  GraphNode* x = Node("x");
  GraphNode* y = Node("y");
  GraphNode* c = Node("c");
  Arc(r, x, kCall);
  Arc(r, y, kCall);
  Arc(x, c, kCall);
  Arc(y, c, kCall);
  YarlWindow* w = General({r}, -1, kCall, 1, -1);
  LayoutTree(w->GetYarlNode(r), 0);
  auto pos = Positions(w);
  EXPECT_EQ(pos["r"], std::make_pair(100, 0));
  EXPECT_EQ(pos["c"], std::make_pair(50, 200));
  std::set<std::pair<int, int>> middle{pos["x"], pos["y"]};
  EXPECT_EQ(middle, (std::set<std::pair<int, int>>{{50, 100}, {150, 100}}));
}

TEST_F(Layouts, HierarchyRowsTurnAndStayWithinTheWindow) {
  GraphNode* r = Node("r");
  GraphNode* l[3] = {Node("l0"), Node("l1"), Node("l2")};
  for (GraphNode* n : l) Arc(r, n, kCall);
  GraphNode* deep = Node("deep");
  Arc(l[0], deep, kCall);
  YarlWindow* w = General({r}, -1, kCall, 1, 1);
  ASSERT_EQ(Shown(w).count("deep"), 0u);
  Surface(w)->SetCanvasSize(1280, 1024);
  w->SetScaleX(1.0f);
  w->SetScaleY(1.0f);
  w->SetOrigin(0, 0);
  WindowArcHierarchy(kCall, 1, w, w->GetYarlNode(r), 500, 100, 5, 0.0);
  EXPECT_EQ(HierarchyCurrentLevel(), 1);
  EXPECT_EQ(HierarchyLevelCount(1), 3);
  auto pos = Positions(w);
  EXPECT_EQ(pos["r"], std::make_pair(500, 100));
  std::set<std::pair<int, int>> row{pos["l0"], pos["l1"], pos["l2"]};
  EXPECT_EQ(row, (std::set<std::pair<int, int>>{{404, 356}, {500, 356}, {596, 356}}));
  EXPECT_EQ(HierarchyIndexOf(r, 0), 0);
  EXPECT_EQ(HierarchyIndexOf(r, 2), -1);

  WindowArcHierarchy(kCall, 1, w, w->GetYarlNode(r), 500, 100, 5, 90.0);
  pos = Positions(w);
  std::set<std::pair<int, int>> column{pos["l0"], pos["l1"], pos["l2"]};
  EXPECT_EQ(column, (std::set<std::pair<int, int>>{{244, 4}, {244, 100}, {244, 196}}));
  EXPECT_FLOAT_EQ(r->GetX(), 500 * 9.765625e-05f);

  // Turned points beyond the world range are brought within it, each on its own point.
  CaptureStderr();
  WindowArcHierarchy(kCall, 1, w, w->GetYarlNode(r), 2147483647, 2147483647, 5, 45.0);
  ExpectApartWithinTheWorld(w, GetCapturedStderr(), 4, "moved");
}

// Arrangements whose spacing or place would carry views past the world's edge: those
// larger than the range shrink (a grid of spacing 100000000, lines along each axis and the
// diagonal, a group moved whose model positions lie further apart than the world); those
// that fit in it move inwards whole (grids and lines started at the edge itself, of steps
// the model keeps apart there and of steps finer than it holds). A grid of steps finer
// than the model holds, within the range, is spread where it stands.
TEST_F(Layouts, ArrangementsPastTheWorldMoveOrShrinkAndKeepTheirViewsApart) {
  const int edge = 1 << 24;
  struct Case {
    const char* what;
    int n;
    int x, y, dx, dy;
    const char* fitted;
  };
  const Case cases[] = {
      {"grid", 12, 0, 0, 100000000, 0, "shrunk"},
      {"grid", 9, edge, -edge, 100, 0, "moved"},
      {"grid", 12, edge, edge, 100, 0, "moved"},
      {"grid", 20000, 16777000, 16777000, 100, 0, "moved"},
      {"grid", 400, edge - 5, -16777000, 1, 0, "moved"},
      {"grid", 400, 15000000, 12000000, 1, 0, nullptr},
      {"line", 12, 0, 0, 100000000, 0, "shrunk"},
      {"line", 12, 5, 7, 0, -2147483647, "shrunk"},
      {"line", 5, -edge, edge, -2147483647, 2147483647, "shrunk"},
      {"line", 40, edge, edge, 1, 1, "moved"},
      {"line", 12, edge, 0, 1, 0, "moved"},
      {"moveto", 3, edge - 10, 0, 0, 0, "shrunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " of " + std::to_string(c.n) + " at " +
                 std::to_string(c.x) + "," + std::to_string(c.y));
    YarlWindow* w = Keep(new YarlWindow(nullptr, YarlWindow::SCRATCH, 2, 4, 0, 0));
    List list;
    std::vector<YarlNode*> v = Views(w, c.n, list);
    CaptureStderr();
    if (std::string(c.what) == "grid") {
      ArrangeGrid(w, &list, c.x, c.y, c.dx);
    } else if (std::string(c.what) == "line") {
      ArrangeLine(&list, c.x, c.y, c.dx, c.dy);
    } else {
      v[0]->GetNode()->SetPosition(0.0f, 0.0f);
      v[1]->GetNode()->SetPosition(0.0001f, 0.0f);
      v[2]->GetNode()->SetPosition(1e6f, 1e6f);
      ArrangeMoveTo(&list, c.x, c.y);
    }
    ExpectApartWithinTheWorld(w, GetCapturedStderr(), static_cast<size_t>(c.n), c.fitted);
    if (c.x == edge && std::string(c.what) == "grid" && c.dx == 100) {
      // Moved whole: the spacing stays, the last row and column on the edge.
      const int columns = c.n == 9 ? 3 : 4;
      EXPECT_EQ(v[1]->GetX() - v[0]->GetX(), 100);
      EXPECT_EQ(v[columns]->GetY() - v[0]->GetY(), 100);
      EXPECT_EQ(v[columns - 1]->GetX(), edge);
      EXPECT_EQ(v[c.n - 1]->GetY(), std::min(c.y + 200, edge));
    }
    if (c.x == 0 && std::string(c.what) == "grid") {
      // Four columns and three rows spaced alike, shrunk to the range's width and moved
      // inwards so that the last column and row stand on the edge.
      int step = v[1]->GetX() - v[0]->GetX();
      EXPECT_EQ(std::make_pair(v[11]->GetX(), v[11]->GetY()), std::make_pair(edge, edge));
      EXPECT_EQ(v[3]->GetX(), edge);
      EXPECT_EQ(v[3]->GetX() - v[0]->GetX(), 3 * step);
      EXPECT_EQ(v[11]->GetY() - v[0]->GetY(), 2 * step);
      EXPECT_GT(3 * step, 2 * edge - 4);
      EXPECT_FLOAT_EQ(v[11]->GetNode()->GetY(), v[11]->GetY() * 9.765625e-05f);
    }
  }
  // Within the range nothing moves and nothing is said.
  YarlWindow* w = Keep(new YarlWindow(nullptr, YarlWindow::SCRATCH, 2, 4, 0, 0));
  List list;
  std::vector<YarlNode*> v = Views(w, 4, list);
  CaptureStderr();
  ArrangeGrid(w, &list, edge - 100, edge - 100, 100);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(std::make_pair(v[3]->GetX(), v[3]->GetY()), std::make_pair(edge, edge));
}

// Layouts place views only through their one fit (and the tree's first pass from a view
// not the root, which leaves a pending shift, not a place): a layout that set positions
// on its own would bypass the range.
TEST(LayoutSources, ViewsArePlacedOnlyThroughTheOneFit) {
  std::ifstream in(std::string(YARL_SOURCE_DIR) + "/editor/views/Layouts.cpp");
  ASSERT_TRUE(in) << "Layouts.cpp not found";
  std::string line;
  std::string function;
  std::vector<std::string> placing;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != ' ' && line.find('(') != std::string::npos) {
      function = line.substr(0, line.find('('));
    }
    if (line.find("SetXY(") != std::string::npos) placing.push_back(function);
  }
  EXPECT_EQ(placing, (std::vector<std::string>{"void PlaceWithinWorld", "int LayoutTree"}));
}

// The overview of a node with more children than the world's half holds at 100 units
// apart: its tree is centred on the node, so it fits, but the first pass, run from the
// left, once stopped the children beyond the world's edge on one point.
TEST_F(Layouts, OverviewPastTheWorldBeforeCentringKeepsItsChildrenApart) {
  GraphNode* top = Node("top");
  const int n = 170000;
  for (int i = 0; i < n; ++i) Arc(top, Node("c"), kLevel);
  CaptureStderr();
  YarlWindow* w = Keep(new YarlWindow(top, YarlWindow::OVERVIEW, -1, 2, 4, 0, 0));
  ExpectApartWithinTheWorld(w, GetCapturedStderr(), n + 1, nullptr);
  EXPECT_EQ(Positions(w)["top"], std::make_pair(100, 0));
}

// A hierarchy centred near the world's edge, and one turned by 30 degrees: each fits in
// the range, so it is moved, not shrunk.
TEST_F(Layouts, HierarchyPastTheWorldMovesInwards) {
  GraphNode* r = Node("r");
  for (int i = 0; i < 40; ++i) Arc(r, Node("l"), kCall);
  YarlWindow* w = General({r}, -1, kCall, 1, 1);
  Surface(w)->SetCanvasSize(1280, 1024);
  w->SetScaleX(1.0f);
  w->SetScaleY(1.0f);
  w->StoreOrigin((1 << 24) - 1000, (1 << 24) - 1000);
  for (double angle : {0.0, 30.0}) {
    CaptureStderr();
    WindowArcHierarchy(kCall, 1, w, w->GetYarlNode(r), 500, 500, 5, angle);
    ExpectApartWithinTheWorld(w, GetCapturedStderr(), 41, "moved");
  }
}

TEST_F(Layouts, HierarchyDepthOutsideTheRangeIsReset) {
  YarlWindow* w = General({root}, -1, kLevel, 1, -1);
  for (int depth : {0, 500}) {
    SetTraceFlag(true);
    CaptureStderr();
    WindowArcHierarchy(kLevel, 1, w, w->GetYarlNode(root), 0, 0, depth, 0.0);
    std::string err = GetCapturedStderr();
    SetTraceFlag(false);
    EXPECT_NE(err.find("WindowArcHierarchy - Resetting depth from " + std::to_string(depth) +
                       " to 199"),
              std::string::npos);
  }
  EXPECT_EQ(HierarchyCurrentLevel(), 2);
  CaptureStderr();
  WindowArcHierarchy(kLevel, 1, w, nullptr, 0, 0, 3, 0.0);
  EXPECT_EQ(GetCapturedStderr(), "NULL YarlNode in WindowArcHierarchy\n");
}

}  // namespace
