#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Collapse.h"
#include "EditorFixture.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "ModelCheck.h"
#include "NodeViewList.h"
#include "YclCommands.h"
#include "YsfLoad.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Root shows a, b, c and x in the base window; x has three arcs into the group and the
// group one arc back to x.
class Collapse : public EditorFixture {
 protected:
  enum { kCollapse = 4 };

  void SetUp() override {
    EditorFixture::SetUp();
    CaptureStderr();
    WindowSetActive(base);
    a = GutilNewNode(base, "a", kFunction, 10, 10)->GetNode();
    b = GutilNewNode(base, "b", kFunction, 100, 10)->GetNode();
    c = GutilNewNode(base, "c", kFunction, 200, 10)->GetNode();
    x = GutilNewNode(base, "x", kFunction, 10, 200)->GetNode();
    xa = Arc(kCall, x, a);
    xb = Arc(kCall, x, b);
    xc = Arc(kRef, x, c);
    bx = Arc(kCall, b, x);
    ab = Arc(kCall, a, b);
    base->Rebuild();
    GetCapturedStderr();
  }

  GraphArc* Arc(int type, GraphNode* s, GraphNode* d) { return new_grapharc(type, s, d, 0); }

  void Select(std::initializer_list<GraphNode*> nodes) {
    state->ClearSelection();
    for (GraphNode* n : nodes) state->SelectNode(n);
  }

  // Runs an operation, keeping what it posted.
  template <typename F>
  int Posting(F f) {
    CaptureStderr();
    int result = f();
    log = GetCapturedStderr();
    return result;
  }

  int CollapseSelection(const char* name = nullptr) {
    return Posting([&] { return EditCollapse(YarlPoint{300, 300, 0}, name, kCollapse); });
  }

  static std::vector<int> Contribs(const GraphArc* arc) {
    std::vector<int> ids;
    for (int i = 0; i < arc->GetNumContribs(); ++i) ids.push_back(arc->GetContrib(i));
    return ids;
  }

  GraphArc* Between(GraphNode* s, GraphNode* d, int type) {
    AvlIter it = nullptr;
    for (void* e = s->OutArcs().First(it); e != nullptr; e = AvlSet::Next(it)) {
      GraphArc* arc = static_cast<GraphArc*>(e);
      if (arc->GetDestination() == d && arc->GetType() == type) {
        AvlSet::EndIteration(it);
        return arc;
      }
    }
    return nullptr;
  }

  std::set<int> Parents(GraphNode* n) {
    std::set<int> ids;
    AvlIter it = nullptr;
    for (void* e = n->InArcs().First(it); e != nullptr; e = AvlSet::Next(it)) {
      GraphArc* arc = static_cast<GraphArc*>(e);
      if (arc->GetType() == kLevel) ids.insert(arc->GetSource()->GetId());
    }
    return ids;
  }

  // Nodes with names, types and levels; non-level arcs with ids; parents by id.
  using Model = std::tuple<std::set<std::tuple<int, std::string, int, int>>,
                           std::set<std::tuple<int, int, int, int>>, std::set<std::pair<int, int>>>;
  Model Snapshot() {
    Model m;
    AvlIter it = nullptr;
    for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) {
      std::get<0>(m).emplace(n->GetId(), n->GetLabel(), n->GetType(), n->GetLevel());
      AvlIter o = nullptr;
      for (void* e = n->OutArcs().First(o); e != nullptr; e = AvlSet::Next(o)) {
        GraphArc* arc = static_cast<GraphArc*>(e);
        int s = arc->GetSource()->GetId(), d = arc->GetDestination()->GetId();
        if (arc->GetType() == kLevel)
          std::get<2>(m).emplace(s, d);
        else
          std::get<1>(m).emplace(arc->GetId(), arc->GetType(), s, d);
      }
    }
    return m;
  }

  GraphNode *a, *b, *c, *x;
  GraphArc *xa, *xb, *xc, *bx, *ab;
  std::string log;
};

TEST_F(Collapse, GroupGetsOneCompositeArcEachWayWithEveryContributor) {
  Select({a, b, c});
  int id = CollapseSelection("group");
  GraphNode* g = state->NodeById(id);
  ASSERT_NE(g, nullptr) << log;
  EXPECT_STREQ(g->GetLabel(), "group");
  EXPECT_EQ(g->GetType(), kCollapse);
  EXPECT_EQ(Parents(g), std::set<int>{root->GetId()});
  for (GraphNode* n : {a, b, c}) {
    EXPECT_EQ(Parents(n), std::set<int>{id}) << n->GetLabel();
    EXPECT_EQ(n->GetLevel(), 2);
    EXPECT_EQ(n->GetViews() == nullptr || n->GetViews()->Views().Count() == 0, true);
  }
  // What a load computes: every arc from a leaf below x to a leaf below g.
  GraphArc* in = Between(x, g, kComposite);
  ASSERT_NE(in, nullptr);
  std::vector<int> list = Contribs(in);
  EXPECT_EQ(std::set<int>(list.begin(), list.end()), (std::set<int>{xc->GetId(), xb->GetId(), xa->GetId()}));
  EXPECT_EQ(list.size(), 3u);
  GraphArc* out = Between(g, x, kComposite);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Contribs(out), std::vector<int>{bx->GetId()});
  // The boundary arcs stay; the inner arc is no boundary.
  EXPECT_EQ(state->ArcById(xa->GetId()), xa);
  EXPECT_EQ(Between(a, b, kCall), ab);
  // Shown where asked, selected.
  YarlNode* view = base->GetYarlNode(g);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetX(), 300);
  EXPECT_EQ(view->IsDeselected(), 0);
  EXPECT_EQ(state->SelectedCount(), 1);
  EXPECT_NE(base->GetYarlArc(in), nullptr);
}

TEST_F(Collapse, DefaultNameAndCompositeBoundaryArcsPassTheirContributorsOn) {
  Select({a, b, c});
  GraphNode* g = state->NodeById(CollapseSelection());
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->GetLabel(), "collapse");
  GraphNode* h = state->NodeById(CollapseSelection("outer"));
  ASSERT_NE(h, nullptr) << log;
  GraphArc* in = Between(x, h, kComposite);
  ASSERT_NE(in, nullptr);
  std::vector<int> list = Contribs(in);
  EXPECT_EQ(std::set<int>(list.begin(), list.end()), (std::set<int>{xc->GetId(), xb->GetId(), xa->GetId()}));
  EXPECT_EQ(list.size(), 3u);
}

TEST_F(Collapse, HiddenSelectedNodeGetsTheNewNodeAsAnotherParent) {
  CaptureStderr();
  GraphNode* hidden = GutilCreateNode(x, "h", kFunction);
  GraphArc* ah = Arc(kCall, a, hidden);
  GetCapturedStderr();
  ASSERT_EQ(base->GetYarlNode(hidden), nullptr);
  Select({a, hidden});
  GraphNode* g = state->NodeById(CollapseSelection());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Parents(hidden), (std::set<int>{x->GetId(), g->GetId()}));
  // The arc to the hidden node crosses the boundary of what was shown.
  GraphArc* out = Between(g, hidden, kComposite);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Contribs(out), std::vector<int>{ah->GetId()});
}

TEST_F(Collapse, RootTheClipboardAndNodesAboveTheWindowRootAreRefused) {
  auto before = Snapshot();
  Select({a, root});
  EXPECT_EQ(CollapseSelection(), 0);
  EXPECT_NE(log.find("error: Node Root cannot be collapsed"), std::string::npos) << log;
  CaptureStderr();
  GraphNode* deep = GutilCreateNode(a, "deep", kFunction);
  GetCapturedStderr();
  base->SetRootNode(deep);
  Select({a});
  EXPECT_EQ(CollapseSelection(), 0);
  EXPECT_NE(log.find("error: Node a lies above the window's root, cannot collapse"),
            std::string::npos);
  base->SetRootNode(root);
  CaptureStderr();
  WindowDeleteArc(deep->AnyAdj(2));
  WindowDeleteNode(deep);
  GetCapturedStderr();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Collapse, ExpandRestoresNodesArcsAndLevels) {
  // b also hangs below x: it keeps x and does not come back to Root.
  CaptureStderr();
  GraphArc* second = Arc(kLevel, x, b);
  GetCapturedStderr();
  auto before = Snapshot();
  int ax = base->GetYarlNode(a)->GetX(), ay = base->GetYarlNode(a)->GetY();
  Select({a, b, c});
  GraphNode* g = state->NodeById(CollapseSelection());
  ASSERT_NE(g, nullptr);
  int gid = g->GetId();
  Select({g});
  EXPECT_EQ(Posting([] { return EditExpand(0); }), 1) << log;
  EXPECT_EQ(state->NodeById(gid), nullptr);
  auto after = Snapshot();
  EXPECT_EQ(std::get<1>(after), std::get<1>(before));
  EXPECT_EQ(std::get<0>(after), std::get<0>(before));
  auto parents = std::get<2>(before);
  parents.erase({root->GetId(), b->GetId()});
  EXPECT_EQ(std::get<2>(after), parents);
  EXPECT_EQ(Between(x, b, kLevel), second);
  // a and c are shown again, selected, at their places; b is not.
  ASSERT_NE(base->GetYarlNode(a), nullptr);
  EXPECT_EQ(base->GetYarlNode(b), nullptr);
  EXPECT_NEAR(base->GetYarlNode(a)->GetX(), ax, 1);
  EXPECT_NEAR(base->GetYarlNode(a)->GetY(), ay, 1);
  EXPECT_EQ(state->SelectedCount(), 2);
}

TEST_F(Collapse, ExpandGivesSingleParentChildrenToEveryParentAndTakesEveryArc) {
  Select({a, b});
  GraphNode* g = state->NodeById(CollapseSelection());
  ASSERT_NE(g, nullptr);
  CaptureStderr();
  Arc(kLevel, x, g);
  Arc(kCall, g, g);
  // A type number the domain does not have.
  Arc(9, c, g);
  GetCapturedStderr();
  int arcsBefore = state->ArcCount();
  Select({g});
  EXPECT_EQ(Posting([] { return EditExpand(0); }), 1) << log;
  for (GraphNode* n : {a, b}) EXPECT_EQ(Parents(n), (std::set<int>{root->GetId(), x->GetId()}));
  // Gone: root->g, x->g, the loop, c->g, two composites and g->a, g->b; made: four.
  EXPECT_EQ(state->ArcCount(), arcsBefore - 8 + 4);
  AvlIter it = nullptr;
  for (void* e = c->OutArcs().First(it); e != nullptr; e = AvlSet::Next(it))
    EXPECT_NE(static_cast<GraphArc*>(e)->GetType(), 9);
}

// A level cycle through the expanded node: its only-parent child keeps the parents it may
// have. Root takes no parent and is not shown again; no node becomes its own parent.
class ExpandUnderCycle : public Collapse, public testing::WithParamInterface<bool> {};

TEST_P(ExpandUnderCycle, MakesNoLevelArcIntoRootOrFromANodeToItself) {
  // Level arcs made past the commands' and the loader's refusal, as an older file held them.
  auto raw = [&](GraphNode* from, GraphNode* to) {
    GraphArc* arc = TestArcPastTheRules(from, to, kLevel);
    from->AddArc(arc);
    if (to != from) to->AddArc(arc);
    GutilCreateArc(arc);
  };
  const bool throughRoot = GetParam();
  {
    CaptureStderr();
    if (throughRoot) {
      raw(x, root);
    } else {
      WindowDeleteArc(Between(root, a, kLevel));
      Arc(kLevel, x, a);
      raw(a, x);
    }
    base->Rebuild();
    GetCapturedStderr();
    Select({x});
    EXPECT_EQ(Posting([] { return EditExpand(0); }), 1) << log;
    EXPECT_EQ(ModelConsistencyFault(), "");
    EXPECT_EQ(Parents(root), std::set<int>{});
    if (throughRoot) {
      EXPECT_EQ(base->GetYarlNode(root), nullptr);
    } else {
      EXPECT_EQ(Parents(a), std::set<int>{root->GetId()});
      EXPECT_NE(base->GetYarlNode(a), nullptr);
    }
  }
}

// x -> Root, and the cycle x -> a -> x.
INSTANTIATE_TEST_SUITE_P(Collapse, ExpandUnderCycle, testing::Bool());

TEST_F(Collapse, ExpandErrorsChangeNothing) {
  auto before = Snapshot();
  Select({});
  EXPECT_EQ(Posting([] { return EditExpand(0); }), 0);
  EXPECT_NE(log.find("error: Exactly one node must be selected"), std::string::npos);
  Select({a, b});
  EXPECT_EQ(Posting([] { return EditExpand(0); }), 0);
  EXPECT_NE(log.find("error: Exactly one node must be selected"), std::string::npos);
  Select({a});
  EXPECT_EQ(Posting([] { return EditExpand(0); }), 0);
  EXPECT_NE(log.find("error: Node a is a leaf node, cannot expand"), std::string::npos);
  CaptureStderr();
  GraphNode* shownChild = GutilNewNode(base, "s", kFunction, 50, 50)->GetNode();
  GraphArc* level = Arc(kLevel, a, shownChild);
  GetCapturedStderr();
  Select({a});
  EXPECT_EQ(Posting([] { return EditExpand(0); }), 0);
  EXPECT_NE(log.find("error: Expand is not allowed in this window"), std::string::npos);
  CaptureStderr();
  WindowDeleteArc(level);
  GetCapturedStderr();
  state->ClearSelection();
  state->SelectNode(root);
  CaptureStderr();
  YarlNode* rootView = new YarlNode(root, base);
  base->AddYarlNode(rootView);
  GetCapturedStderr();
  EXPECT_EQ(Posting([] { return EditExpand(0); }), 0);
  EXPECT_NE(log.find("error: Node Root is a root of the base window, cannot expand"),
            std::string::npos)
      << log;
  base->Rebuild();
  CaptureStderr();
  WindowDeleteArc(shownChild->AnyAdj(2));
  WindowDeleteNode(shownChild);
  GetCapturedStderr();
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(Collapse, ResetCompositeArcsTwiceEqualsOnce) {
  Select({a, b, c});
  GraphNode* g = state->NodeById(CollapseSelection());
  ASSERT_NE(g, nullptr);
  GraphArc* in = Between(x, g, kComposite);
  std::set<int> fromCollapse;
  for (int id : Contribs(in)) fromCollapse.insert(id);
  // Contributions are not saved; a load recomputes them.
  in->ClearContribs();
  // What a structured load runs after reading, once the command layer is installed.
  InstallCommands();
  ResetCompositeArcs();
  std::vector<int> once = Contribs(in);
  EXPECT_EQ(std::set<int>(once.begin(), once.end()), fromCollapse);
  reset_composite_arcs(root);
  EXPECT_EQ(Contribs(in), once);
  EXPECT_EQ(Contribs(Between(g, x, kComposite)), std::vector<int>{bx->GetId()});
}

// The single pass gives every composite arc the contributors, in the order, that the
// model's own computation gives it arc by arc; with several parents, composite arcs at
// every level and one to a node outside Root's hierarchy; and, as a file may hold them,
// level arcs back up that close cycles, one of them through Root.
class CollapseRandom : public Collapse, public testing::WithParamInterface<int> {};

TEST_P(CollapseRandom, ResetAgreesWithTheModelsComputationArcByArc) {
  std::mt19937 random(11);
  CaptureStderr();
  std::vector<GraphNode*> nodes{root, a, b, c, x};
  for (int i = 0; i < 120; ++i) {
    GraphNode* parent = nodes[random() % nodes.size()];
    nodes.push_back(GutilCreateNode(parent, "n", kFunction));
  }
  GraphNode* outside = GutilCreateNode(nullptr, "outside", kModule);
  GraphNode* outsideChild = GutilCreateNode(outside, "oc", kFunction);
  Arc(kLevel, outside, nodes[60]);
  for (int i = 0; i < 10; ++i) {
    GraphNode* p = nodes[1 + random() % 40];
    GraphNode* ch = nodes[41 + random() % 80];
    if (p->FindArc(ch, 3) == nullptr && ch->FindArc(p, 3) == nullptr) Arc(kLevel, p, ch);
  }
  // One draw per statement, so every compiler builds the same graph.
  for (int i = 0; i < 600; ++i) {
    int type = random() % 2 == 0 ? kCall : kRef;
    GraphNode* from = nodes[random() % nodes.size()];
    Arc(type, from, nodes[random() % nodes.size()]);
  }
  Arc(kCall, nodes[100], outsideChild);
  for (int i = 0; i < GetParam(); ++i) {
    GraphNode* below = nodes[41 + random() % 80];
    GraphNode* above = i == 0 ? root : nodes[1 + random() % 40];
    if (below->FindArc(above, 3) == nullptr && above->FindArc(below, 3) == nullptr) Arc(kLevel, below, above);
  }
  std::vector<GraphArc*> composites;
  for (int i = 0; i < 60; ++i) {
    GraphNode* from = nodes[random() % nodes.size()];
    composites.push_back(Arc(kComposite, from, nodes[random() % nodes.size()]));
  }
  composites.push_back(Arc(kComposite, root, outside));
  composites.push_back(Arc(kComposite, nodes[3], nodes[3]));
  GetCapturedStderr();
  std::vector<std::vector<int>> expected;
  for (GraphArc* arc : composites) {
    arc->ComputeContribs();
    expected.push_back(Contribs(arc));
    arc->ClearContribs();
    arc->AddContrib(1);
  }
  reset_composite_arcs(root);
  for (size_t i = 0; i < composites.size(); ++i) {
    EXPECT_EQ(Contribs(composites[i]), expected[i]) << i;
    // Beside the model check's own walk, one list at a time.
    EXPECT_TRUE(composites[i]->ContribsCurrent()) << i;
  }
  int total = 0;
  for (const auto& list : expected) total += static_cast<int>(list.size());
  EXPECT_GT(total, 60);
}

INSTANTIATE_TEST_SUITE_P(LevelCycles, CollapseRandom, testing::Values(0, 1, 8));

// Two chains of nesting forty deep, with second parents two up or far up the chain, level
// cycles on the chains, leaves at every depth and composite arcs from and to nodes at
// every depth: every list after the load's one pass, and each list read alone between
// calls made at the bottom and deleted, is what the model check's own walk gives.
struct DeepShape {
  const char* name;
  bool nearParents, farParents, acrossParents;
  int cycles;
};

void PrintTo(const DeepShape& shape, std::ostream* out) { *out << shape.name; }

class CollapseDeep : public Collapse, public testing::WithParamInterface<DeepShape> {};

TEST_P(CollapseDeep, ListsAtEveryDepthAreWhatTheModelsWalkGives) {
  const DeepShape& shape = GetParam();
  std::mt19937 random(3);
  CaptureStderr();
  auto level = [&](GraphNode* p, GraphNode* ch) {
    if (p != ch && p->FindArc(ch, 3) == nullptr && ch->FindArc(p, 3) == nullptr) Arc(kLevel, p, ch);
  };
  std::vector<std::vector<GraphNode*>> chains(2), leaves(2);
  std::vector<GraphArc*> composites;
  for (auto& chain : chains) {
    GraphNode* up = root;
    for (int i = 0; i < 40; ++i) chain.push_back(up = GutilCreateNode(up, "c", kModule));
    for (int i = 2; i < 40; ++i) {
      if (shape.nearParents) level(chain[i - 2], chain[i]);
      if (shape.farParents && i % 3 == 0) level(chain[random() % (i - 1)], chain[i]);
    }
    for (int k = 0; k < shape.cycles; ++k) level(chain[12 + 9 * k], chain[4 + 9 * k]);
  }
  // From the other chain and from a branch of its own.
  if (shape.acrossParents) {
    GraphNode* branch = GutilCreateNode(chains[0][5], "b", kModule);
    for (int i = 3; i < 40; i += 4) {
      level(chains[1][random() % 40], chains[0][i]);
      level(i % 8 == 3 ? branch : chains[0][random() % 40], chains[1][i]);
    }
    composites.push_back(Arc(kComposite, branch, chains[1][20]));
  }
  for (int side = 0; side < 2; ++side)
    for (int i = 0; i < 60; ++i)
      leaves[side].push_back(GutilCreateNode(chains[side][random() % 40], "l", kFunction));
  auto any = [&](int side) {
    bool leaf = random() % 3 == 0;
    GraphNode* chainNode = chains[side][random() % 40];
    GraphNode* leafNode = leaves[side][random() % 60];
    return leaf ? leafNode : chainNode;
  };
  for (int i = 0; i < 200; ++i) {
    GraphNode* from = leaves[0][random() % 60];
    Arc(random() % 2 == 0 ? kCall : kRef, from, leaves[random() % 4 == 0 ? 0 : 1][random() % 60]);
  }
  for (int i = 0; i < 70; ++i) {
    GraphNode* from = any(0);
    GraphNode* to = any(random() % 5 == 0 ? 0 : 1);
    if (GraphArc* c = Arc(kComposite, from, to)) composites.push_back(c);
  }
  GetCapturedStderr();
  reset_composite_arcs(root);
  int total = 0;
  for (size_t i = 0; i < composites.size(); ++i) {
    EXPECT_TRUE(composites[i]->ContribsCurrent()) << shape.name << " " << i;
    if (composites[i]->GetAttr("NumContribs") != nullptr) total += composites[i]->GetNumContribs();
  }
  EXPECT_GT(total, 200) << shape.name;
  for (int e = 0; e < 40; ++e) {
    GraphNode* deepest = leaves[0][random() % 60];
    GraphArc* call = Arc(kCall, deepest, leaves[1][random() % 60]);
    GraphArc* read = composites[random() % composites.size()];
    read->GetNumContribs();
    EXPECT_TRUE(read->ContribsCurrent()) << shape.name << " edit " << e;
    if (e % 2 == 0 && call != nullptr) WindowDeleteArc(call);
  }
  for (GraphArc* c : composites) c->GetNumContribs();
  for (size_t i = 0; i < composites.size(); ++i)
    EXPECT_TRUE(composites[i]->ContribsCurrent()) << shape.name << " at the end " << i;
}

INSTANTIATE_TEST_SUITE_P(Shapes, CollapseDeep,
                         testing::Values(DeepShape{"chains", false, false, false, 0},
                                         DeepShape{"second parents two up", true, false, false, 0},
                                         DeepShape{"second parents far up", false, true, false, 0},
                                         DeepShape{"second parents across", false, false, true, 0},
                                         DeepShape{"cycles", false, false, false, 3},
                                         DeepShape{"all together", true, true, true, 3}),
                         [](const testing::TestParamInfo<DeepShape>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// A chain deeper than it has composite arcs, as the nested edits meet it: a call at the
// bottom marks every list at once, and the lists read since are the few marked again by
// the next edit. Calls made and deleted, leaves moved and renumbered, lists read one or
// several at a time, and a list just read deleted and another made: every list read is
// what the model check's own walk gives, on the plain chain, with a level cycle above it
// and with second parents along it.
class CollapseNested : public Collapse, public testing::WithParamInterface<const char*> {};

TEST_P(CollapseNested, EveryListReadAfterEachEditIsWhatTheModelsWalkGives) {
  const std::string shape = GetParam();
  std::mt19937 random(7);
  CaptureStderr();
  constexpr int kDepth = 60;
  std::vector<GraphNode*> chain;
  for (GraphNode* up = root; chain.size() < kDepth;) chain.push_back(up = GutilCreateNode(up, "c", kModule));
  if (shape == "cycle") Arc(kLevel, chain[1], chain[0]);
  if (shape == "parents")
    for (int i = 2; i < kDepth; ++i) Arc(kLevel, chain[i - 2], chain[i]);
  GraphNode* d = GutilCreateNode(root, "d", kModule);
  std::vector<GraphNode*> ends, leaves{GutilCreateNode(chain.back(), "x", kFunction)};
  for (int i = 0; i < 4; ++i) ends.push_back(GutilCreateNode(d, "e", kFunction));
  for (int i = 0; i < 6; ++i) leaves.push_back(GutilCreateNode(chain[random() % kDepth], "l", kFunction));
  std::vector<GraphArc*> composites, calls;
  for (int i = 0; i < kDepth; i += 2) composites.push_back(Arc(kComposite, chain[i], d));
  // An arc made twice is the one already there.
  auto call = [&](GraphNode* from) {
    GraphArc* arc = Arc(kCall, from, ends[random() % ends.size()]);
    if (arc != nullptr && std::find(calls.begin(), calls.end(), arc) == calls.end()) calls.push_back(arc);
  };
  for (int i = 0; i < 8; ++i) call(leaves[random() % leaves.size()]);
  reset_composite_arcs(root);
  auto read = [&](size_t at, int e) {
    composites[at]->GetNumContribs();
    ASSERT_TRUE(composites[at]->ContribsCurrent()) << shape << " edit " << e << " list " << at;
  };
  for (int e = 0; e < 400; ++e) {
    GraphNode* leaf = leaves[random() % leaves.size()];
    switch (random() % 6) {
      case 0:
        call(leaf);
        break;
      case 1:
        if (!calls.empty()) {
          size_t at = random() % calls.size();
          WindowDeleteArc(calls[at]);
          calls.erase(calls.begin() + static_cast<long>(at));
        }
        break;
      case 2: {
        GraphNode* to = chain[random() % kDepth];
        GraphArc* up = leaf->AnyAdj(2);
        if (up != nullptr && leaf->FindArc(to, 2) == nullptr) {
          WindowDeleteArc(up);
          Arc(kLevel, to, leaf);
        }
        break;
      }
      case 3:
        leaf->SetId(state->NewId());
        break;
      case 4: {
        size_t at = random() % composites.size();
        read(at, e);
        WindowDeleteArc(composites[at]);
        GraphArc* made = nullptr;
        while (made == nullptr) {
          GraphNode* from = chain[random() % kDepth];
          if (from->FindArc(d, 1) == nullptr) made = Arc(kComposite, from, d);
        }
        composites[at] = made;
        break;
      }
      case 5:
        break;
    }
    // The top list first, as a window showing the chain's top reads it; then a few more.
    size_t reads = random() % 4;
    read(0, e);
    for (size_t k = 0; k < reads; ++k) read(random() % composites.size(), e);
    if (HasFatalFailure()) break;
  }
  for (size_t at = 0; at < composites.size(); ++at) read(at, -1);
  GetCapturedStderr();
}

INSTANTIATE_TEST_SUITE_P(Shapes, CollapseNested, testing::Values("chain", "cycle", "parents"));

// Leaves moved, given second parents and cut from them, renumbered, arcs made and deleted, between
// reads of one list at a time, so that what one edit marked meets what the next one
// walks; every list is read against the model's own walk at the end.
TEST_F(Collapse, EditsBetweenSingleReadsKeepEveryListCurrent) {
  std::mt19937 random(5);
  CaptureStderr();
  std::vector<GraphNode*> groups{root}, leaves;
  for (int i = 0; i < 12; ++i) groups.push_back(GutilCreateNode(groups[random() % groups.size()], "g", kModule));
  for (int i = 0; i < 150; ++i) leaves.push_back(GutilCreateNode(groups[1 + random() % 12], "f", kFunction));
  // An arc made twice is the one already there.
  std::vector<GraphArc*> calls;
  auto call = [&](GraphNode* from, GraphNode* to) {
    GraphArc* arc = Arc(kCall, from, to);
    if (arc != nullptr && std::find(calls.begin(), calls.end(), arc) == calls.end()) calls.push_back(arc);
  };
  for (int i = 0; i < 400; ++i) {
    GraphNode* from = leaves[random() % leaves.size()];
    call(from, leaves[random() % leaves.size()]);
  }
  std::vector<GraphArc*> composites;
  for (int i = 0; i < 30; ++i) {
    GraphNode* from = groups[1 + random() % 12];
    if (GraphArc* arc = Arc(kComposite, from, groups[1 + random() % 12])) composites.push_back(arc);
  }
  reset_composite_arcs(root);
  for (int e = 0; e < 1500; ++e) {
    GraphNode* leaf = leaves[random() % leaves.size()];
    GraphNode* group = groups[1 + random() % 12];
    switch (random() % 6) {
      case 0:
        call(leaf, leaves[random() % leaves.size()]);
        break;
      case 1:
        if (!calls.empty()) {
          size_t at = random() % calls.size();
          WindowDeleteArc(calls[at]);
          calls[at] = calls.back();
          calls.pop_back();
        }
        break;
      case 2: {
        GraphArc* up = leaf->AnyAdj(2);
        if (up != nullptr && leaf->FindArc(group, 2) == nullptr) WindowDeleteArc(up);
        if (leaf->FindArc(group, 2) == nullptr) Arc(kLevel, group, leaf);
        break;
      }
      case 3:
        if (leaf->FindArc(group, 2) == nullptr) Arc(kLevel, group, leaf);
        break;
      case 4: {
        GraphArc* up = leaf->AnyAdj(2);
        if (up != nullptr && leaf->FindArc(group, 2) != nullptr && up->GetSource() != group) WindowDeleteArc(up);
        break;
      }
      case 5:
        leaf->SetId(state->NewId());
        break;
    }
    GraphArc* read = composites[random() % composites.size()];
    Contribs(read);
    ASSERT_TRUE(read->ContribsCurrent()) << "edit " << e;
  }
  for (GraphArc* arc : composites) {
    Contribs(arc);
    EXPECT_TRUE(arc->ContribsCurrent());
  }
  GetCapturedStderr();
}

// The types a window shows a composite arc by, from the registry's arcs that the model's
// own walk finds between the leaves below its ends: no list is read.
GraphArc::TypeBits WalkedTypes(const GraphArc* arc) {
  GraphArc::TypeBits types;
  std::set<int> ends;
  for (GraphNode* leaf : GraphArc::LeavesBelow(arc->GetDestination())) ends.insert(leaf->GetId());
  for (GraphNode* leaf : GraphArc::LeavesBelow(arc->GetSource())) {
    AvlIter it = nullptr;
    for (GraphArc* a = leaf->FirstAdj(it, 1); a != nullptr; a = leaf->NextAdj(it, 1)) {
      if (a->GetDestination() == nullptr || ends.count(a->GetDestination()->GetId()) == 0) continue;
      if (const GraphArc* held = GetEditorState()->ArcById(a->GetId())) types.set(static_cast<size_t>(held->GetType()));
    }
  }
  return types;
}

// Random edits of every kind that changes a list, each followed by the types of every
// composite arc as a redraw reads them: arcs made, deleted and retyped (to and from the
// level and composite types), leaves moved and given second parents, groups collapsed and
// expanded, nodes renumbered, lists read. The types must be what the model gives at
// every step, however many edits passed since the list was last read.
TEST_F(Collapse, ContributorTypesAreWhatTheModelGivesAfterEveryEdit) {
  std::mt19937 random(17);
  CaptureStderr();
  std::vector<GraphNode*> groups, leaves;
  for (int i = 0; i < 8; ++i) groups.push_back(GutilCreateNode(root, "g", kModule));
  for (int i = 0; i < 4; ++i) groups.push_back(GutilCreateNode(groups[random() % groups.size()], "g", kModule));
  for (int i = 0; i < 80; ++i) leaves.push_back(GutilCreateNode(groups[random() % groups.size()], "f", kFunction));
  auto leaf = [&] { return leaves[random() % leaves.size()]; };
  auto group = [&] { return groups[random() % groups.size()]; };
  for (int i = 0; i < 200; ++i) {
    int type = random() % 3 == 0 ? kRef : kCall;
    GraphNode* from = leaf();
    Arc(type, from, leaf());
  }
  for (int i = 0; i < 16; ++i) {
    GraphNode* from = group();
    Arc(kComposite, from, group());
  }
  base->Rebuild();
  auto live = [&](std::vector<GraphNode*>& nodes) {
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [&](GraphNode* n) { return state->NodeById(n->GetId()) != n; }),
                nodes.end());
  };
  auto arcsOf = [&](bool composites) {
    std::vector<GraphArc*> arcs;
    AvlIter it = nullptr;
    for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) {
      AvlIter o = nullptr;
      for (void* e = n->OutArcs().First(o); e != nullptr; e = AvlSet::Next(o)) {
        GraphArc* arc = static_cast<GraphArc*>(e);
        if (composites ? arc->GetType() == kComposite : arc->GetType() != kLevel) arcs.push_back(arc);
      }
    }
    return arcs;
  };
  int collapses = 0, expands = 0;
  for (int e = 0; e < 700; ++e) {
    std::vector<GraphArc*> arcs = arcsOf(false);
    GraphArc* some = arcs.empty() ? nullptr : arcs[random() % arcs.size()];
    int step = static_cast<int>(random() % 11);
    switch (step) {
      case 0:
      case 1: {
        static const int kTypes[] = {kCall, kRef, kComposite};
        int type = kTypes[random() % 3];
        GraphNode* from = random() % 8 == 0 ? group() : leaf();
        Arc(type, from, leaf());
        break;
      }
      case 2:
        if (some != nullptr) WindowDeleteArc(some);
        break;
      case 3:
        if (some != nullptr) WindowSetArcType(some, static_cast<int>(random() % 4));
        break;
      case 4: {
        GraphNode* moved = leaf();
        GraphNode* to = group();
        GraphArc* up = moved->AnyAdj(2);
        if (up != nullptr && moved->FindArc(to, 2) == nullptr) WindowDeleteArc(up);
        if (moved->FindArc(to, 2) == nullptr) Arc(kLevel, to, moved);
        break;
      }
      case 5: {
        GraphNode* moved = leaf();
        GraphArc* up = moved->AnyAdj(2);
        if (random() % 2 == 0 && moved->FindArc(group(), 2) == nullptr) {
          Arc(kLevel, group(), moved);
        } else if (up != nullptr) {
          WindowDeleteArc(up);
        }
        break;
      }
      case 6: {
        base->Rebuild();
        state->ClearSelection();
        int picked = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < picked; ++k) state->SelectNode(random() % 3 == 0 ? leaf() : group());
        if (EditCollapse(YarlPoint{300, 300, 0}, nullptr, kCollapse) != 0) ++collapses;
        state->ClearSelection();
        break;
      }
      case 7: {
        base->Rebuild();
        std::vector<GraphNode*> collapsed;
        AvlIter it = nullptr;
        for (GraphArc* down = root->FirstAdj(it, 3); down != nullptr; down = root->NextAdj(it, 3))
          if (down->GetDestination()->GetType() == kCollapse) collapsed.push_back(down->GetDestination());
        if (collapsed.empty()) break;
        state->ClearSelection();
        state->SelectNode(collapsed[random() % collapsed.size()]);
        if (EditExpand(0) == 1) ++expands;
        state->ClearSelection();
        break;
      }
      case 8:
        WindowSetNodeId(random() % 2 == 0 ? leaf() : group(), state->NewId());
        break;
      default: {
        std::vector<GraphArc*> composites = arcsOf(true);
        if (!composites.empty()) Contribs(composites[random() % composites.size()]);
        break;
      }
    }
    live(leaves);
    live(groups);
    ASSERT_FALSE(leaves.empty());
    ASSERT_FALSE(groups.empty());
    for (const GraphArc* arc : arcsOf(true))
      ASSERT_EQ(arc->ContributorTypes(), WalkedTypes(arc)) << "edit " << e << " (step " << step << "), arc " << arc->GetId();
  }
  EXPECT_GT(collapses, 10);
  EXPECT_GT(expands, 3);
  EXPECT_EQ(ModelConsistencyFault(), "");
  GetCapturedStderr();
}

// An arc registered under the id of one in the lists pushes that one out of the registry,
// so that a list naming the id counts the newcomer's type; retyping the newcomer changes
// that count though no list it is in changes.
TEST_F(Collapse, AnArcPushedOutOfTheRegistryCountsUnderTheTypeOfTheOneHoldingItsId) {
  CaptureStderr();
  GraphNode* from = GutilCreateNode(root, "from", kModule);
  GraphNode* to = GutilCreateNode(root, "to", kModule);
  GraphNode* other = GutilCreateNode(root, "other", kModule);
  GraphNode* l0 = GutilCreateNode(from, "l0", kFunction);
  GraphNode* l1 = GutilCreateNode(to, "l1", kFunction);
  GraphNode* l2 = GutilCreateNode(other, "l2", kFunction);
  GraphArc* held = Arc(kCall, l0, l1);
  GraphArc* composite = Arc(kComposite, from, to);
  ASSERT_EQ(composite->ContributorTypes(), WalkedTypes(composite));
  GraphArc* newcomer = TestArcPastTheRules(l2, l1, kRef);
  newcomer->SetId(held->GetId());
  l2->AddArc(newcomer);
  l1->AddArc(newcomer);
  GutilCreateArc(newcomer);
  ASSERT_EQ(state->ArcById(held->GetId()), newcomer);
  EXPECT_EQ(composite->ContributorTypes(), WalkedTypes(composite));
  EXPECT_TRUE(composite->ContributorTypes().test(kRef));
  WindowSetArcType(newcomer, kCall);
  EXPECT_EQ(composite->ContributorTypes(), WalkedTypes(composite));
  GutilCreateArc(held);
  WindowSetArcType(held, kRef);
  EXPECT_EQ(composite->ContributorTypes(), WalkedTypes(composite));
  WindowDeleteArc(held);
  WindowDeleteArc(newcomer);
  EXPECT_EQ(composite->ContributorTypes(), WalkedTypes(composite));
  EXPECT_TRUE(composite->ContributorTypes().none());
  GetCapturedStderr();
}

// Deleting every registered arc at once, in id order, while a composite arc keeps the types
// of calls between leaves below its ends: unrelated calls (ids 100 on) and the composite
// arc's calls (200 and 201) go before the level arcs that make the leaves (900 on), and
// the registry is never asked about an arc already gone.
TEST_F(Collapse, DeletingEveryArcWhileTypesAreKeptAsksNoGoneArc) {
  CaptureStderr();
  GraphNode* from = GutilCreateNode(nullptr, "from", kModule);
  GraphNode* to = GutilCreateNode(nullptr, "to", kModule);
  std::vector<GraphNode*> leaves;
  for (int i = 0; i < 4; ++i) {
    leaves.push_back(GutilCreateNode(nullptr, "f", kFunction));
    new_grapharc(kLevel, i % 2 == 0 ? from : to, leaves.back(), 900 + i);
  }
  for (int i = 0; i < 32; ++i) new_grapharc(kCall, GutilCreateNode(nullptr, "u", kFunction), x, 100 + i);
  new_grapharc(kCall, leaves[0], leaves[1], 200);
  new_grapharc(kRef, leaves[2], leaves[3], 201);
  GraphArc* composite = new_grapharc(kComposite, from, to, 800);
  GraphArc::TypeBits both;
  both.set(kCall).set(kRef);
  EXPECT_EQ(composite->ContributorTypes(), both);
  GetCapturedStderr();
  EXPECT_GT(state->DeleteAllArcs(), 38);
  state->Reset();
}

// A file with the level cycle A > B > A below S, and leaf L below B calling X below P.
// Composite arcs above the cycle (from S), on it (from A) and below it (from L) each
// stand for L's call, as the walk with a visited set finds it; so do they when a level
// arc from S back to Root puts Root itself on a cycle.
TEST_F(Collapse, LevelCyclesInALoadedFileKeepTheLeavesBelowThem) {
  const std::string file =
      "n!type\t\"1!Root\"\t\"Unknown\"\n"
      "a!level\t1!101\t\"10!S\"\n"
      "a!level\t1!102\t\"20!P\"\n"
      "n!type\t\"10!S\"\t\"Module\"\n"
      "a!level\t10!111\t\"11!A\"\n"
      "a!composite\t10!301\t\"20!P\"\n"
      "n!type\t\"11!A\"\t\"Module\"\n"
      "a!level\t11!112\t\"12!B\"\n"
      "a!composite\t11!302\t\"20!P\"\n"
      "n!type\t\"12!B\"\t\"Module\"\n"
      "a!level\t12!113\t\"11!A\"\n"
      "a!level\t12!114\t\"13!L\"\n"
      "n!type\t\"13!L\"\t\"Function\"\n"
      "a!call\t13!201\t\"21!X\"\n"
      "a!composite\t13!303\t\"20!P\"\n"
      "n!type\t\"20!P\"\t\"Module\"\n"
      "a!level\t20!121\t\"21!X\"\n"
      "n!type\t\"21!X\"\t\"Function\"\n";
  for (const std::string& extra : {std::string(), std::string("a!level\t10!115\t\"1!Root\"\n")}) {
    CaptureStderr();
    state->Reset();
    ASSERT_EQ(LoadYSF(WriteFile("cycle.ysf", file + extra).c_str()), 6);
    root = GetRootNode();
    reset_composite_arcs(root);
    log = GetCapturedStderr();
    for (int id : {301, 302, 303}) {
      GraphArc* arc = state->ArcById(id);
      ASSERT_NE(arc, nullptr) << log;
      EXPECT_EQ(Contribs(arc), std::vector<int>{201}) << id << " " << extra;
      EXPECT_STREQ(arc->GetAttr("NumContribs"), "1") << id << " " << extra;
    }
  }
  base->SetRootNode(root);
}

}  // namespace
