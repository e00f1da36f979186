/*
 * Tests GraphNode and GraphArc on small hand-built models: adjacency kinds and typed iteration
 * over arcs, attributes, checks on level and type, depth-first and breadth-first walks with
 * callbacks and filters, and the contributor lists that composite arcs keep of the ordinary arcs
 * between the leaves below their ends. The Model fixture sets the level type to kLevel and the
 * composite type to 250 for each test and restores both afterwards. It owns every node and arc it
 * makes and deletes the arcs before the nodes. Derived fixtures build a tree (Walks), a typed hub
 * (TypedArcs), grouped leaves (Contribs) and large generated shapes (ContribShapes,
 * ContribRandom). The generated shapes check the single-pass RecomputeLists against each arc's own
 * ComputeContribs. The last test drives the view lists through routines that count their calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ArcViewList.h"
#include "BitSet.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "HashNodeList.h"
#include "NodeViewList.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Arcs of this type link a parent to a child. SetUp installs it as the state's level type.
constexpr int kLevel = 2;

// A small model of nodes and arcs that frees itself: arcs first, as a reset does.
class Model : public testing::Test {
 protected:
  // No type these tests use is the composite type but where a test says so.
  void SetUp() override {
    // The level and composite types live in the shared state, so their old values are saved here
    // and put back in TearDown.
    savedLevel_ = GetEditorState()->GetLevelType();
    savedComposite_ = GetEditorState()->GetCompositeType();
    GetEditorState()->SetLevelType(kLevel);
    GetEditorState()->SetCompositeType(250);
  }
  void TearDown() override {
    // Arcs go first because deleting an arc takes it out of its end nodes' sets
    // (SelfLoopIsDeliveredOnce shows the count dropping), and that needs the nodes to still exist.
    for (GraphArc* a : arcs_) delete a;
    for (GraphNode* n : nodes_) delete n;
    GetEditorState()->SetLevelType(savedLevel_);
    GetEditorState()->SetCompositeType(savedComposite_);
  }
  GraphNode* Node(const char* label) {
    nodes_.push_back(new GraphNode(label));
    return nodes_.back();
  }
  // The arc is linked into both ends but never registered with the state. Its id still comes from
  // the shared counter.
  GraphArc* Arc(GraphNode* from, GraphNode* to, int type) {
    GraphArc* a = TestArcPastTheRules(from, to, type);
    from->AddArc(a);
    to->AddArc(a);
    arcs_.push_back(a);
    return a;
  }
  // Call this before a test deletes an arc itself, so TearDown does not delete it a second time.
  // The arc must be in the list.
  void Forget(GraphArc* a) { arcs_.erase(std::find(arcs_.begin(), arcs_.end(), a)); }

  // The kinds, as AdjacencyKindsSeparateLevelArcs pins them, are: 0 for entering ordinary arcs, 1
  // for leaving ordinary arcs, 2 for entering level arcs and 3 for leaving level arcs. After the
  // last arc the cursor must be back at nullptr.
  static std::vector<GraphArc*> Adj(GraphNode* n, int kind) {
    std::vector<GraphArc*> out;
    AvlIter it = nullptr;
    for (GraphArc* a = n->FirstAdj(it, kind); a != nullptr; a = n->NextAdj(it, kind)) out.push_back(a);
    EXPECT_EQ(it, nullptr);
    return out;
  }
  // Direction 1 gives leaving arcs, 0 gives entering arcs and 2 gives both. A type of -2 takes
  // every type.
  static std::vector<GraphArc*> Arcs(GraphNode* n, int type, int direction) {
    std::vector<GraphArc*> out;
    AvlIter it = nullptr;
    int d = direction;
    for (GraphArc* a = n->FirstArc(it, type, d); a != nullptr; a = n->NextArc(it, type, d)) {
      out.push_back(a);
    }
    EXPECT_EQ(it, nullptr);
    return out;
  }
  // Sorting by pointer lets tests compare contents whose order the node's sets do not fix.
  static std::vector<GraphArc*> Sorted(std::vector<GraphArc*> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  std::vector<GraphNode*> nodes_;
  std::vector<GraphArc*> arcs_;
  int savedLevel_ = 0;
  int savedComposite_ = 0;
};

TEST_F(Model, AdjacencyKindsSeparateLevelArcs) {
  GraphNode* n = Node("n");
  GraphNode* x = Node("x");
  GraphNode* parent = Node("parent");
  GraphArc* t0 = Arc(n, x, 0);
  GraphArc* lv = Arc(n, x, kLevel);
  GraphArc* t5 = Arc(n, x, 5);
  GraphArc* in3 = Arc(x, n, 3);
  GraphArc* up = Arc(parent, n, kLevel);

  struct Case {
    int kind;
    std::vector<GraphArc*> expected;
  } cases[] = {{0, {in3}}, {1, {t0, t5}}, {2, {up}}, {3, {lv}}};
  for (const Case& c : cases) {
    EXPECT_EQ(Adj(n, c.kind), c.expected) << "kind " << c.kind;
    // AnyAdj returns the first arc of the kind's walk.
    EXPECT_EQ(n->AnyAdj(c.kind), c.expected.front()) << "kind " << c.kind;
  }
  EXPECT_EQ(Arcs(n, -2, 1), (std::vector<GraphArc*>{t0, lv, t5}));
  EXPECT_EQ(Sorted(Arcs(n, -2, 2)), Sorted({t0, lv, t5, in3, up}));
  EXPECT_EQ(Arcs(n, 5, 1), std::vector<GraphArc*>{t5});
  EXPECT_TRUE(Arcs(n, 5, 0).empty());
  // Both level arcs count in direction 2. In the all-types counts, direction 0 gives in3 and up,
  // and direction 1 gives t0, lv and t5.
  EXPECT_EQ(n->NumArcs(kLevel, 2), 2);
  EXPECT_EQ(n->NumArcsAllTypes(0), 2);
  EXPECT_EQ(n->NumArcsAllTypes(1), 3);
  // FindArc with direction 0 finds the arc entering from x, and with direction 1 the arc leaving
  // to x. A null or unconnected node gives nullptr.
  EXPECT_EQ(n->FindArc(x, 0), in3);
  EXPECT_EQ(n->FindArc(x, 1), t0);
  EXPECT_EQ(n->FindArc(parent, 1), nullptr);
  EXPECT_EQ(n->FindArc(nullptr, 1), nullptr);
  EXPECT_EQ(n->AnyArc(), t0);
  EXPECT_EQ(parent->AnyArc(), up);

  CaptureStderr();
  AvlIter it = nullptr;
  // Kinds past 3 are refused. FirstAdj and NextAdj each return nullptr with an error line.
  EXPECT_EQ(n->FirstAdj(it, 4), nullptr);
  EXPECT_EQ(n->NextAdj(it, 7), nullptr);
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit error: problem in FirstAdj\nyarledit error: problem in NextAdj\n");
}

TEST_F(Model, SelfLoopIsDeliveredOnce) {
  GraphNode* n = Node("n");
  GraphNode* m = Node("m");
  GraphArc* loop = Arc(n, n, 4);
  GraphArc* in = Arc(m, n, 4);
  GraphArc* out = Arc(n, m, 4);
  // The loop sits in both the entering and the leaving set of n, yet the both-ways walk yields it
  // once, so three arcs come back. NumArcsAllTypes(2) counts it twice and gives 4.
  EXPECT_EQ(Sorted(Arcs(n, 4, 2)), Sorted({loop, in, out}));
  EXPECT_EQ(Arcs(n, 4, 0).size(), 2u);  // one direction alone still sees the loop
  EXPECT_EQ(n->NumArcs(4, 2), 3);
  EXPECT_EQ(n->NumArcsAllTypes(2), 4);
  // OtherEnd of a loop is the node itself, and a null node gives nullptr.
  EXPECT_EQ(loop->OtherEnd(n), n);
  EXPECT_EQ(in->OtherEnd(n), m);
  EXPECT_EQ(in->OtherEnd(nullptr), nullptr);

  // Destroying the loop takes it out of both sets without a complaint.
  CaptureStderr();
  // Destroying the arc removes it from n's sets, so the type 4 count drops from 3 to 2.
  Forget(loop);
  delete loop;
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(n->NumArcs(4, 2), 2);
}

TEST_F(Model, OnlySelfLoopInDirectionTwo) {
  GraphNode* n = Node("n");
  GraphArc* loop = Arc(n, n, 4);
  // With only the loop, the both-ways walk and NumArcs still give one, while the all-types count
  // in direction 2 gives two.
  EXPECT_EQ(Arcs(n, 4, 2), std::vector<GraphArc*>{loop});
  EXPECT_EQ(n->NumArcs(4, 2), 1);
  EXPECT_EQ(n->NumArcsAllTypes(2), 2);
}

TEST_F(Model, OtherEndComparesIds) {
  GraphNode* a = Node("a");
  GraphNode* b = Node("b");
  GraphNode* twin = Node("twin");
  GraphArc* arc = Arc(a, b, 0);
  twin->SetId(a->GetId());
  // OtherEnd matches the given node by id, not by pointer. twin carries a's id, so the far end b
  // comes back.
  EXPECT_EQ(arc->OtherEnd(twin), b);
}

TEST_F(Model, LevelTypeTwoFiftyFiveEndsTheSkip) {
  // With the level type set to 255, the type 255 arc counts as a level arc. Kind 1 then sees only
  // the type 0 arc, and kind 3 sees one level arc.
  GetEditorState()->SetLevelType(255);
  GraphNode* n = Node("n");
  GraphNode* x = Node("x");
  GraphNode* child = Node("child");
  GraphArc* plain = Arc(n, x, 0);
  Arc(n, child, 255);
  EXPECT_EQ(Adj(n, 1), std::vector<GraphArc*>{plain});
  EXPECT_EQ(Adj(n, 3).size(), 1u);
  // Only level arcs: the skip past them finds nothing and stops.
  EXPECT_TRUE(Adj(child, 0).empty());
  EXPECT_EQ(child->AnyAdj(0), nullptr);
}

TEST_F(Model, UpdateLevelAndFlag) {
  GraphNode* child = Node("child");
  GraphNode* p0 = Node("p0");
  GraphNode* p3 = Node("p3");
  p3->SetLevel(3);
  // UpdateLevel gives one more than the highest level among the node's level parents, and 0 when
  // there are none. Here parents at 0 and 3 give 4, and the ordinary arc from other does not
  // count. It also clears the flag.
  child->UpdateLevel();
  EXPECT_EQ(child->GetLevel(), 0);
  Arc(p0, child, kLevel);
  Arc(p3, child, kLevel);
  Arc(Node("other"), child, 0);
  child->SetFlag(1);
  EXPECT_EQ(child->GetFlag(), 1);
  child->UpdateLevel();
  EXPECT_EQ(child->GetLevel(), 4);
  EXPECT_EQ(child->GetFlag(), 0);

  CaptureStderr();
  // Level 32768 and types 32768 and -1 are refused, each with an error. Level 32767 and type 7 are
  // accepted.
  child->SetType(5);
  child->SetLevel(32768);
  child->SetType(32768);
  child->SetType(-1);
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit error: bad level in GraphNode::SetLevel(int)\n"
            "yarledit error: bad nodetype in GraphNode::SetType()\n"
            "yarledit error: bad nodetype in GraphNode::SetType()\n");
  // Refused whole, never cut to another type.
  EXPECT_EQ(child->GetType(), 5);
  child->SetType(7);
  child->SetLevel(32767);
  EXPECT_EQ(child->GetType(), 7);
  EXPECT_EQ(child->GetLevel(), 32767);
}

TEST_F(Model, PredecessorsAndSuccessors) {
  GraphNode* n = Node("n");
  GraphNode* a = Node("a");
  GraphNode* b = Node("b");
  GraphNode* c = Node("c");
  GraphNode* parent = Node("parent");
  Arc(n, a, 0);
  Arc(n, b, 5);
  Arc(c, n, 0);
  Arc(parent, n, kLevel);
  HashNodeList succ, pred, typed, parents;
  // GetSuccessors and GetPredecessors follow ordinary arcs of every type, so the level parent is
  // not in pred.
  n->GetSuccessors(succ);
  n->GetPredecessors(pred);
  // Kind 1 with type 5 keeps only b. Kind 2 with -2 gives the level parents.
  n->GetSuccessor(typed, 1, 5);
  n->GetPredecessor(parents, 2, -2);
  EXPECT_EQ(succ.Count(), 2);
  EXPECT_NE(succ.FindId(a->GetId()), nullptr);
  EXPECT_NE(succ.FindId(b->GetId()), nullptr);
  EXPECT_EQ(pred.Count(), 1);
  EXPECT_EQ(pred.FindId(c->GetId()), c);
  EXPECT_EQ(typed.Count(), 1);
  EXPECT_EQ(typed.FindId(b->GetId()), b);
  EXPECT_EQ(parents.FindId(parent->GetId()), parent);

  CaptureStderr();
  HashNodeList wrong;
  // Kind 1 for predecessors and kind 0 for successors are refused with errors.
  n->GetPredecessor(wrong, 1, -2);
  n->GetSuccessor(wrong, 0, -2);
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit error: GraphNode::GetPredecessor - Invalid arc type\n"
            "yarledit error: GraphNode::GetSuccessor - Invalid arc type\n");
}

TEST_F(Model, AttributesAreCopiedAndOrdered) {
  GraphNode* n = Node("n");
  GraphArc* a = Arc(n, Node("m"), 0);
  EXPECT_EQ(n->NumAttrs(), 0);
  // PrintAttrs returns -1 when there are no attributes and 0 once it has printed name-value pairs.
  EXPECT_EQ(n->PrintAttrs(), -1);
  EXPECT_EQ(a->PrintAttrs(), -1);
  AvlIter it = nullptr;
  EXPECT_EQ(n->FirstAttr(it), nullptr);
  std::string value = "one";
  // SetAttr returns 0 when it adds a name and 1 when it replaces one. The value is copied, so
  // changing the caller's string afterwards leaves "one".
  EXPECT_EQ(n->SetAttr("size", value.c_str()), 0);
  value = "changed";
  EXPECT_STREQ(n->GetAttr("size"), "one");
  EXPECT_EQ(n->SetAttr("size", "two"), 1);
  EXPECT_EQ(n->SetAttr("color", "red"), 0);
  // Names come back in name order: color before size, although size was set first.
  EXPECT_STREQ(n->FirstAttr(it), "color");
  EXPECT_STREQ(GraphNode::NextAttr(it), "size");
  EXPECT_EQ(GraphNode::NextAttr(it), nullptr);
  EXPECT_EQ(n->NumAttrs(), 2);
  // DelAttr returns 1 when it removes a name and 0 when the name is absent.
  EXPECT_EQ(n->DelAttr("color"), 1);
  EXPECT_EQ(n->DelAttr("color"), 0);
  EXPECT_EQ(n->GetAttr("color"), nullptr);
  CaptureStdout();
  EXPECT_EQ(n->PrintAttrs(), 0);
  EXPECT_NE(GetCapturedStdout().find("size two"), std::string::npos);

  // Arc attributes follow the same rules, using the static GraphArc::NextAttr.
  EXPECT_EQ(a->SetAttr("weight", "3"), 0);
  EXPECT_EQ(a->SetAttr("weight", "4"), 1);
  EXPECT_STREQ(a->GetAttr("weight"), "4");
  EXPECT_STREQ(a->FirstAttr(it), "weight");
  EXPECT_EQ(GraphArc::NextAttr(it), nullptr);
  EXPECT_EQ(a->DelAttr("weight"), 1);
  EXPECT_EQ(a->NumAttrs(), 0);
}

TEST_F(Model, CopyToSharesTheViewList) {
  GraphNode* n = Node("from");
  GraphNode* m = Node("to");
  NodeViewList views;
  n->SetViews(&views);
  n->SetType(3);
  n->SetLevel(2);
  n->SetPosition(0.5f, -1.25f);
  m->SetFlag(1);
  // CopyTo carries over the label, type, level, position and the view list pointer. It clears m's
  // flag and leaves m its own id.
  n->CopyTo(*m);
  EXPECT_STREQ(m->GetLabel(), "from");
  EXPECT_EQ(m->GetType(), 3);
  EXPECT_EQ(m->GetLevel(), 2);
  EXPECT_EQ(m->GetFlag(), 0);
  EXPECT_EQ(m->GetX(), 0.5f);
  EXPECT_EQ(m->GetY(), -1.25f);
  EXPECT_EQ(m->GetViews(), &views);
  EXPECT_NE(m->GetId(), n->GetId());
  // The view pointers are cleared because views is local and goes away before TearDown deletes the
  // nodes.
  n->SetViews(nullptr);
  m->SetViews(nullptr);
  n->SetLabel(nullptr);
  EXPECT_EQ(n->GetLabel(), nullptr);
  // isEqual is true for the node itself and false for another node or null. Hash is the node's id.
  EXPECT_TRUE(n->isEqual(n));
  EXPECT_FALSE(n->isEqual(m));
  EXPECT_FALSE(n->isEqual(nullptr));
  EXPECT_EQ(n->Hash(), static_cast<unsigned>(n->GetId()));
}

TEST_F(Model, FailedRemovalNamesTheArc) {
  GraphNode* a = Node("a");
  GraphNode* b = Node("b");
  GraphNode* c = Node("c");
  GraphArc* arc = Arc(a, b, 0);
  CaptureStderr();
  // Removing an arc from a node whose sets do not hold it writes two error lines, naming the arc's
  // id and then its end labels.
  c->RemoveArc(arc);
  EXPECT_EQ(GetCapturedStderr(), "yarledit error: can't remove GraphArc " + std::to_string(arc->GetId()) +
                                     " from set\nyarledit error: (arc src a, dst b)\n");
}

// A tree: r -> a, b; a -> c, d (level arcs), and an ordinary arc d -> b.
class Walks : public Model {
 protected:
  // The tree gives four level arcs. The ordinary arc d -> b joins two nodes in different subtrees.
  void SetUp() override {
    Model::SetUp();
    r = Node("r");
    a = Node("a");
    b = Node("b");
    c = Node("c");
    d = Node("d");
    Arc(r, a, kLevel);
    Arc(r, b, kLevel);
    Arc(a, c, kLevel);
    Arc(a, d, kLevel);
    Arc(d, b, 0);
  }
  // Destinations of the node's leaving level arcs, in set order. The expected walk orders are
  // built from this because the order of a set is not pinned.
  std::vector<GraphNode*> Children(GraphNode* n) {
    std::vector<GraphNode*> out;
    for (GraphArc* arc : Adj(n, 3)) out.push_back(arc->GetDestination());
    return out;
  }
  static void Visit(GraphNode* n, void* data) {
    static_cast<std::vector<GraphNode*>*>(data)->push_back(n);
  }
  // Counts every arc the walk passes along.
  static void CountArc(GraphArc*, void* data) { ++*static_cast<int*>(data); }

  GraphNode *r, *a, *b, *c, *d;
};

TEST_F(Walks, DepthFirstTakesTheLastPushedChildFirst) {
  std::vector<GraphNode*> order;
  int arcs = 0;
  // Kind 3 follows leaving level arcs only, so the four tree arcs are counted and d -> b is not.
  GraphNode::PlainDFS(r, 3, Visit, CountArc, &order, &arcs);
  // The stack delivers a node's children in the reverse of their set order.
  std::vector<GraphNode*> expected{r};
  std::vector<GraphNode*> top = Children(r);
  // If the set order is a, b and then c, d, the expected order is r, b, a, d, c: each child comes
  // before its own children, and the children are reversed at every step.
  for (auto it = top.rbegin(); it != top.rend(); ++it) {
    expected.push_back(*it);
    std::vector<GraphNode*> below = Children(*it);
    expected.insert(expected.end(), below.rbegin(), below.rend());
  }
  EXPECT_EQ(order, expected);
  EXPECT_EQ(arcs, 4);
}

TEST_F(Walks, BreadthFirstGoesLevelByLevel) {
  std::vector<GraphNode*> order;
  WalkCallbacks cb;
  cb.nodeVisit = Visit;
  cb.nodeData = &order;
  // Type kLevel with direction 1 follows leaving level arcs. All of r's children come before any
  // grandchild.
  GraphNode::TreeBFS(r, kLevel, 1, cb);
  std::vector<GraphNode*> expected{r};
  for (GraphNode* child : Children(r)) expected.push_back(child);
  for (GraphNode* child : Children(r)) {
    for (GraphNode* grandchild : Children(child)) expected.push_back(grandchild);
  }
  EXPECT_EQ(order, expected);

  // Upwards from a leaf: direction 0 follows the entering level arcs.
  order.clear();
  GraphNode::TreeDFS(c, kLevel, 0, cb);
  EXPECT_EQ(order, (std::vector<GraphNode*>{c, a, r}));
  // An ordinary type picks kind 0 or 1.
  order.clear();
  GraphNode::TreeDFS(d, 0, 1, cb);
  // From d, the leaving type 0 arc reaches b, and there the walk ends.
  EXPECT_EQ(order, (std::vector<GraphNode*>{d, b}));
}

TEST_F(Walks, FilterDecidesWhichNodesEnter) {
  std::vector<GraphNode*> order;
  WalkCallbacks cb;
  cb.nodeVisit = Visit;
  cb.nodeData = &order;
  // A filter returning 0 keeps a node out of the walk along with everything below it. Excluding a
  // leaves r and b, and excluding the start r gives no visit at all.
  cb.filter = [](GraphNode* n, void* data) { return n != static_cast<GraphNode*>(data) ? 1 : 0; };
  cb.filterData = a;
  GraphNode::KindDFS(r, 3, -2, cb);
  EXPECT_EQ(order, (std::vector<GraphNode*>{r, b}));
  order.clear();
  cb.filterData = r;
  GraphNode::KindBFS(r, 3, -2, cb);
  EXPECT_TRUE(order.empty());
}

TEST_F(Walks, TypeSetWalkFollowsChosenTypes) {
  BitSet types(8);
  types.SetBit(0);
  types.SetBit(kLevel);
  std::vector<GraphNode*> order;
  WalkCallbacks cb;
  cb.nodeVisit = Visit;
  cb.nodeData = &order;
  // Types {0, kLevel} in direction 1 reach a's level children and then b through the type 0 arc
  // from d.
  GraphNode::TypeSetBFS(a, types, 1, cb);
  std::vector<GraphNode*> expected{a};
  for (GraphNode* child : Children(a)) expected.push_back(child);
  expected.push_back(b);  // from d through the type 0 arc
  EXPECT_EQ(order, expected);
  order.clear();
  types.ClearBit(kLevel);
  // With only type 0 left, a has no leaving type 0 arc, so a alone is visited.
  GraphNode::TypeSetDFS(a, types, 1, cb);
  EXPECT_EQ(order, std::vector<GraphNode*>{a});
}

// A hub with leaving arcs of types 0, 5 and 7 and a level child, entering arcs of types 5
// and 0 and a level parent: each typed walk and the typed predecessor lookup take only
// the arcs their type or set of types names.
class TypedArcs : public Model {
 protected:
  void SetUp() override {
    Model::SetUp();
    hub = Node("hub");
    for (const char* name : {"x0", "y5", "z7", "child", "p5", "q0", "parent"}) named[name] = Node(name);
    Arc(hub, named["x0"], 0);
    Arc(hub, named["y5"], 5);
    Arc(hub, named["z7"], 7);
    Arc(hub, named["child"], kLevel);
    Arc(named["p5"], hub, 5);
    Arc(named["q0"], hub, 0);
    Arc(named["parent"], hub, kLevel);
  }
  static void Visit(GraphNode* n, void* data) {
    static_cast<std::set<std::string>*>(data)->insert(n->GetLabel());
  }
  // The nodes a walk (depth first or not) reaches, the hub included; both orders must
  // reach the same.
  template <typename W>
  std::set<std::string> Reached(W walk) {
    // Index 0 collects the breadth-first run and index 1 the depth-first run. Sets mean only which
    // nodes are reached is compared, not the order.
    std::set<std::string> reached[2];
    for (bool depthFirst : {false, true}) {
      WalkCallbacks cb;
      cb.nodeVisit = Visit;
      cb.nodeData = &reached[depthFirst];
      walk(depthFirst, cb);
    }
    EXPECT_EQ(reached[0], reached[1]);
    return reached[1];
  }
  static std::set<std::string> WithHub(std::set<std::string> names) {
    names.insert("hub");
    return names;
  }
  GraphNode* hub = nullptr;
  std::map<std::string, GraphNode*> named;
};

struct KindWalkCase {
  int kind;
  int type;
  std::set<std::string> reached;
};

class TypedKindWalks : public TypedArcs, public testing::WithParamInterface<KindWalkCase> {};

// Every node hung on the hub has no further arc of the followed kind, so each walk reaches exactly
// the direct neighbours named in the case.
TEST_P(TypedKindWalks, FollowOnlyTheType) {
  const KindWalkCase& c = GetParam();
  EXPECT_EQ(Reached([&](bool depthFirst, const WalkCallbacks& cb) {
              if (depthFirst)
                GraphNode::KindDFS(hub, c.kind, c.type, cb);
              else
                GraphNode::KindBFS(hub, c.kind, c.type, cb);
            }),
            WithHub(c.reached));
}

// Kind 1 with -2 takes every ordinary type, yet it still leaves child out. Kind 0 with -2 gives
// both entering ordinary arcs.
INSTANTIATE_TEST_SUITE_P(Cases, TypedKindWalks,
                         testing::Values(KindWalkCase{1, 5, {"y5"}}, KindWalkCase{1, 0, {"x0"}},
                                         KindWalkCase{1, -2, {"x0", "y5", "z7"}}, KindWalkCase{0, 5, {"p5"}},
                                         KindWalkCase{0, -2, {"p5", "q0"}},
                                         // Level kinds take no type.
                                         KindWalkCase{3, 5, {"child"}}, KindWalkCase{2, 0, {"parent"}}));

struct TypeSetCase {
  std::vector<int> types;
  int direction;
  std::set<std::string> reached;
};

class TypeSetWalks : public TypedArcs, public testing::WithParamInterface<TypeSetCase> {};

TEST_P(TypeSetWalks, FollowOnlyTheSetTypes) {
  const TypeSetCase& c = GetParam();
  BitSet types(8);
  for (int t : c.types) types.SetBit(t);
  EXPECT_EQ(Reached([&](bool depthFirst, const WalkCallbacks& cb) {
              if (depthFirst)
                GraphNode::TypeSetDFS(hub, types, c.direction, cb);
              else
                GraphNode::TypeSetBFS(hub, types, c.direction, cb);
            }),
            WithHub(c.reached));
}

// Direction 2 goes both ways, so type 0 reaches x0 going out and q0 coming in. kLevel in a set is
// followed like any other type. An empty set reaches only the hub.
INSTANTIATE_TEST_SUITE_P(Cases, TypeSetWalks,
                         testing::Values(TypeSetCase{{5, 7}, 1, {"y5", "z7"}}, TypeSetCase{{0}, 1, {"x0"}},
                                         TypeSetCase{{7}, 1, {"z7"}}, TypeSetCase{{5}, 0, {"p5"}},
                                         TypeSetCase{{0}, 2, {"x0", "q0"}}, TypeSetCase{{kLevel}, 0, {"parent"}},
                                         TypeSetCase{{}, 2, {}}));

TEST_F(TypedArcs, TypedPredecessorLookup) {
  auto names = [](HashNodeList& list) {
    std::set<std::string> out;
    unsigned pos = 0;
    // HashNodeList is read by position: First sets pos and Next moves it until nullptr.
    for (YarlObject* e = list.First(pos); e != nullptr; e = list.Next(pos))
      out.insert(static_cast<GraphNode*>(e)->GetLabel());
    return out;
  };
  HashNodeList five, zero, all, parents;
  // Kind 0 filters entering ordinary arcs by type, with -2 taking them all. Kind 2 ignores the
  // type and returns the level parent.
  hub->GetPredecessor(five, 0, 5);
  hub->GetPredecessor(zero, 0, 0);
  hub->GetPredecessor(all, 0, -2);
  hub->GetPredecessor(parents, 2, 5);
  EXPECT_EQ(names(five), std::set<std::string>{"p5"});
  EXPECT_EQ(names(zero), std::set<std::string>{"q0"});
  EXPECT_EQ(names(all), (std::set<std::string>{"p5", "q0"}));
  EXPECT_EQ(names(parents), std::set<std::string>{"parent"});
}

TEST_F(Walks, BothDirectionsAtOnceAreRefused) {
  std::vector<GraphNode*> order;
  WalkCallbacks cb;
  cb.nodeVisit = Visit;
  cb.nodeData = &order;
  CaptureStderr();
  // Tree walks refuse direction 2. Each writes an error and visits nothing.
  GraphNode::TreeDFS(r, kLevel, 2, cb);
  GraphNode::TreeBFS(r, kLevel, 2, cb);
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit error: GraphNode::TreeDFS - DFS illegal on IN & OUT arcs simultaneously\n"
            "yarledit error: GraphNode::TreeBFS - BFS illegal on IN & OUT arcs simultaneously\n");
  EXPECT_TRUE(order.empty());
}

TEST_F(Model, UnfilteredWalkStopsOnACycleButRepeatsDagNodes) {
  GraphNode* x = Node("x");
  GraphNode* y = Node("y");
  GraphNode* z = Node("z");
  Arc(x, y, 0);
  Arc(y, z, 0);
  Arc(z, x, 0);
  Arc(z, z, 0);
  std::vector<GraphNode*> order;
  auto visit = [](GraphNode* n, void* data) { static_cast<std::vector<GraphNode*>*>(data)->push_back(n); };
  // Around the cycle x -> y -> z -> x the depth-first walk visits each node once and stops. z's
  // self-loop adds nothing.
  GraphNode::PlainDFS(x, 1, visit, nullptr, &order);
  EXPECT_EQ(order, (std::vector<GraphNode*>{x, y, z}));
  order.clear();
  // Following entering arcs from y gives y, then x, then z.
  GraphNode::PlainBFS(y, 0, visit, nullptr, &order);
  EXPECT_EQ(order, (std::vector<GraphNode*>{y, x, z}));

  // A diamond is walked as before: the shared node is reached twice.
  GraphNode* top = Node("top");
  GraphNode* left = Node("left");
  GraphNode* right = Node("right");
  GraphNode* bottom = Node("bottom");
  Arc(top, left, 0);
  Arc(top, right, 0);
  Arc(left, bottom, 0);
  Arc(right, bottom, 0);
  order.clear();
  GraphNode::PlainBFS(top, 1, visit, nullptr, &order);
  // With no filter nothing stops a second arrival, so bottom comes once through each of its two
  // parents, and there are five visits in all.
  EXPECT_EQ(std::count(order.begin(), order.end(), bottom), 2);
  EXPECT_EQ(order.size(), 5u);
}

TEST_F(Model, ArcTypeIdAndConsistentFlag) {
  GraphNode* a = Node("a");
  GraphNode* b = Node("b");
  GraphArc* arc = Arc(a, b, 3);
  // An arc made by TestArcPastTheRules starts with the consistent flag set to 1.
  EXPECT_EQ(arc->GetConsistent(), 1);
  EXPECT_EQ(arc->GetSource(), a);
  EXPECT_EQ(arc->GetDestination(), b);
  CaptureStderr();
  // A type past the field is refused whole, never cut to another type.
  ArcTypeFault fault = ArcTypeFault::kNone;
  EXPECT_EQ(GutilTypeArc(arc, nullptr, nullptr, 256, &fault), nullptr);
  EXPECT_EQ(fault, ArcTypeFault::kPastField);
  int afterType = arc->GetType();
  // -1 is refused as well, leaving type 3. 255 is accepted, so arc types run from 0 to 255.
  EXPECT_EQ(GutilTypeArc(arc, nullptr, nullptr, -1, &fault), nullptr);
  int afterNegative = arc->GetType();
  EXPECT_EQ(GutilTypeArc(arc, nullptr, nullptr, 255, &fault), arc);
  // SetConsistent(2) and SetId(-7) each write an error. The flag ends up 0 and the id stays as it
  // was.
  arc->SetConsistent(2);
  int afterFlag = arc->GetConsistent();
  int id = arc->GetId();
  arc->SetId(-7);
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit error: bad GraphArc consistent flag 2\n"
            "yarledit error: bad GraphArc id -7\n");
  EXPECT_EQ(afterType, 3);
  EXPECT_EQ(afterNegative, 3);
  EXPECT_EQ(afterFlag, 0);
  EXPECT_EQ(arc->GetId(), id);
  arc->SetConsistent(1);
  EXPECT_EQ(arc->GetType(), 255);
  // Ids beyond any packed field are stored whole and quietly.
  CaptureStderr();
  arc->SetId(5000000);
  arc->SetId(2147483000);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(arc->GetId(), 2147483000);
}

TEST_F(Model, ContributorAttributes) {
  GraphArc* arc = Arc(Node("a"), Node("b"), 0);
  // A new arc lists itself as its one contributor.
  EXPECT_EQ(arc->GetNumContribs(), 1);
  EXPECT_EQ(arc->GetContrib(0), arc->GetId());
  arc->AddContrib(11);
  arc->AddContrib(12);
  arc->AddContrib(13);
  // AddContrib stores the list as attributes: NumContribs holds the count and C0, C1, ... hold the
  // ids. Three contributors therefore make four attributes.
  EXPECT_STREQ(arc->GetAttr("NumContribs"), "3");
  EXPECT_STREQ(arc->GetAttr("C0"), "11");
  EXPECT_STREQ(arc->GetAttr("C2"), "13");
  EXPECT_EQ(arc->GetNumContribs(), 3);
  EXPECT_EQ(arc->GetContrib(1), 12);
  EXPECT_EQ(arc->NumAttrs(), 4);
  // ClearContribs removes all of them, after which the arc stands for itself again. A second call
  // changes nothing.
  arc->ClearContribs();
  EXPECT_EQ(arc->NumAttrs(), 0);
  arc->ClearContribs();
  EXPECT_EQ(arc->GetNumContribs(), 1);
}

// Two collapsed groups g1 {a1, a2} and g2 {b1, sub {b2}}, joined by a composite arc.
class Contribs : public Model {
 protected:
  void SetUp() override {
    Model::SetUp();
    // Only the g1 -> g2 arc has type 6, so it is the one composite arc in this fixture.
    GetEditorState()->SetCompositeType(6);
    g1 = Node("g1");
    g2 = Node("g2");
    a1 = Node("a1");
    a2 = Node("a2");
    b1 = Node("b1");
    sub = Node("sub");
    b2 = Node("b2");
    Arc(g1, a1, kLevel);
    Arc(g1, a2, kLevel);
    Arc(g2, b1, kLevel);
    Arc(g2, sub, kLevel);
    Arc(sub, b2, kLevel);
    // These three run from g1's leaves to g2's leaves, so they are the contributors.
    a2b2 = Arc(a2, b2, 5);
    a1b1 = Arc(a1, b1, 0);
    a1b2 = Arc(a1, b2, 1);
    Arc(a1, a2, 0);  // inside g1
    Arc(b1, a1, 0);  // the other way
    // Its list is already in place the first time a test reads it, with no ComputeContribs call
    // beforehand.
    composite = Arc(g1, g2, 6);
  }
  std::vector<int> Contributors() {
    std::vector<int> out;
    for (int i = 0; i < composite->GetNumContribs(); ++i) out.push_back(composite->GetContrib(i));
    return out;
  }
  // Leaves in id order, then each leaf's arcs in set order.
  std::vector<int> Expected() {
    std::vector<int> out;
    std::vector<GraphNode*> leaves{a1, a2};
    std::sort(leaves.begin(), leaves.end(),
              [](GraphNode* x, GraphNode* y) { return x->GetId() < y->GetId(); });
    for (GraphNode* leaf : leaves) {
      for (GraphArc* arc : Adj(leaf, 1)) {
        GraphNode* end = arc->GetDestination();
        // The leaves below g2 are b1 and b2. sub is not a leaf because b2 hangs below it.
        if (end == b1 || end == b2) out.push_back(arc->GetId());
      }
    }
    return out;
  }
  // Deletes the level arc from the parent to the child.
  void Cut(GraphNode* parent, GraphNode* child) {
    // The level arc is looked up among the child's entering level arcs. The test fails if none of
    // them comes from parent.
    for (GraphArc* up : Adj(child, 2)) {
      if (up->GetSource() != parent) continue;
      Forget(up);
      delete up;
      return;
    }
    ADD_FAILURE() << "no level arc to cut";
  }
  GraphNode *g1, *g2, *a1, *a2, *b1, *sub, *b2;
  GraphArc *a1b1, *a1b2, *a2b2, *composite;
};

TEST_F(Contribs, CollectsArcsBetweenTheLeavesOfBothEnds) {
  composite->SetAttr("Cx9", "kept");
  composite->AddContrib(1);
  // ComputeContribs replaces the stale list, including the contributor 1 added by hand, with the
  // three arcs between leaves in Expected's order. Cx9 is not a contributor name, so it survives.
  composite->ComputeContribs();
  std::vector<int> got = Contributors();
  EXPECT_EQ(got, Expected());
  std::vector<int> sorted = got;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> ids{a1b1->GetId(), a1b2->GetId(), a2b2->GetId()};
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(sorted, ids);
  EXPECT_STREQ(composite->GetAttr("Cx9"), "kept");
}

TEST_F(Contribs, OnePassOverManyListsGivesEachItsOwnOrder) {
  // Between groups, back the other way, from a group to a leaf, from a leaf to a group.
  std::vector<GraphArc*> composites{composite, Arc(g2, g1, 6), Arc(g1, b2, 6), Arc(a1, g2, 6),
                                    Arc(sub, g1, 6)};
  std::vector<std::vector<int>> plain;
  for (GraphArc* c : composites) {
    c->ComputeContribs();
    std::vector<int> ids;
    for (int i = 0; i < c->GetNumContribs(); ++i) ids.push_back(c->GetContrib(i));
    plain.push_back(ids);
  }
  // One RecomputeLists call over all five arcs must give each arc the same list its own
  // ComputeContribs gave. A leaf end stands for itself, so a1 -> g2 collects a1's arcs into g2's
  // leaves.
  GraphArc::RecomputeLists(composites);
  for (size_t k = 0; k < composites.size(); ++k) {
    std::vector<int> ids;
    for (int i = 0; i < composites[k]->GetNumContribs(); ++i) ids.push_back(composites[k]->GetContrib(i));
    EXPECT_EQ(ids, plain[k]) << k;
  }
  EXPECT_EQ(plain[0].size(), 3u);
  EXPECT_EQ(plain[1].size(), 1u);  // b1 -> a1
  EXPECT_EQ(plain[2].size(), 2u);  // a1 -> b2 and a2 -> b2
  EXPECT_EQ(plain[3].size(), 2u);  // a1 -> b1 and a1 -> b2
  // Nothing found: the arc stands for itself.
  EXPECT_EQ(plain[4], std::vector<int>{composites[4]->GetId()});
  // A one-arc list is still written as attributes.
  EXPECT_NE(composites[1]->GetAttr("NumContribs"), nullptr);
}

// An arc leaving the registry leaves every list that names it, before the list is read
// and whatever arc takes its id; any other arc's list goes, as a save does not write it;
// the names of a list are the model's own.
TEST_F(Contribs, AnArcLeavingTheRegistryLeavesEveryListNamingIt) {
  EditorState* state = GetEditorState();
  GraphArc* plain = Arc(g2, g1, 0);
  // The three contributors are registered so that RemoveArc can find them.
  for (GraphArc* a : {a1b1, a1b2, a2b2}) state->AddArc(a);
  composite->ComputeContribs();
  // plain has type 0 and gets a list made by hand that also names a1b1.
  plain->AddContrib(a1b1->GetId());
  int gone = a1b1->GetId();
  state->RemoveArc(gone);
  // The id goes to another arc before either list is read.
  GraphArc* reused = Arc(b1, b2, 0);
  reused->SetId(gone);
  state->AddArc(reused);
  std::vector<int> expected = Expected();
  expected.erase(std::find(expected.begin(), expected.end(), gone));
  EXPECT_EQ(Contributors(), expected);
  EXPECT_EQ(plain->GetNumContribs(), 1);
  EXPECT_EQ(plain->GetContrib(0), plain->GetId());
  EXPECT_TRUE(composite->ContribsFiled());

  // SetAttr on NumContribs or C0 and DelAttr on C0 each return -1 and leave the list as it was.
  EXPECT_EQ(plain->SetAttr("NumContribs", "2"), -1);
  EXPECT_EQ(plain->SetAttr("C0", "5"), -1);
  EXPECT_EQ(composite->DelAttr("C0"), -1);
  EXPECT_EQ(plain->GetAttr("NumContribs"), nullptr);
  EXPECT_EQ(Contributors(), expected);
  // With no contributor left the arc has no list and stands for itself.
  state->RemoveArc(a2b2->GetId());
  state->RemoveArc(a1b2->GetId());
  EXPECT_EQ(Contributors(), std::vector<int>{composite->GetId()});
  EXPECT_EQ(composite->NumAttrs(), 0);
  // gone now names reused, which leaves the registry before TearDown deletes it. The other two
  // contributors were removed the same way above.
  state->RemoveArc(gone);
}

// A contributor named by more lists than a plain row keeps: the lists leave it in any
// order, deleted or recomputed, and its leaving the registry still reaches every list
// that names it.
TEST_F(Contribs, AContributorNamedByManyListsReachesEachOfThem) {
  EditorState* state = GetEditorState();
  for (GraphArc* a : {a1b1, a1b2, a2b2}) state->AddArc(a);
  std::vector<GraphArc*> lists{composite};
  GraphNode* top = g1;
  // Fourteen ancestors are stacked above g1, each with a composite arc to g2. Every one has a1 and
  // a2 below it, so all fifteen lists name the same three arcs.
  for (int i = 0; i < 14; ++i) {
    GraphNode* up = Node("up");
    Arc(up, top, kLevel);
    top = up;
    lists.push_back(Arc(up, g2, 6));
  }
  GraphArc::RecomputeLists(lists);
  // From the middle, near the front and at the back.
  for (size_t at : {7u, 1u, 12u, 3u}) {
    Forget(lists[at]);
    delete lists[at];
    lists.erase(lists.begin() + static_cast<long>(at));
  }
  // The deletions leave eleven lists, which are recomputed from back to front.
  for (size_t k = lists.size(); k-- > 0;) lists[k]->ComputeContribs();
  int gone = a1b1->GetId();
  state->RemoveArc(gone);
  std::vector<int> expected = Expected();
  expected.erase(std::find(expected.begin(), expected.end(), gone));
  // After a1b1 leaves the registry, each of the eleven lists must have dropped it.
  for (size_t k = 0; k < lists.size(); ++k) {
    std::vector<int> ids;
    for (int i = 0; i < lists[k]->GetNumContribs(); ++i) ids.push_back(lists[k]->GetContrib(i));
    EXPECT_EQ(ids, expected) << k;
    EXPECT_TRUE(lists[k]->ContribsFiled()) << k;
  }
  for (GraphArc* a : {a1b2, a2b2}) state->RemoveArc(a->GetId());
}

// Every change below a composite arc's ends reaches its list before the next read: new
// and deleted arcs between leaves, level arcs made and cut, retyped arcs, renumbered
// leaves. Each step's list is the one a fresh computation gives.
TEST_F(Contribs, EveryChangeBelowTheEndsReachesTheList) {
  auto fresh = [&] {
    // Of another type: an equal arc would push the composite arc out of the sets.
    GraphArc* probe = Arc(g1, g2, 7);
    probe->ComputeContribs();
    std::vector<int> out;
    // No NumContribs attribute means the probe found nothing, so the composite arc's expected list
    // is itself.
    if (probe->GetAttr("NumContribs") != nullptr)
      for (int i = 0; i < probe->GetNumContribs(); ++i) out.push_back(probe->GetContrib(i));
    Forget(probe);
    delete probe;
    return out.empty() ? std::vector<int>{composite->GetId()} : out;
  };
  EXPECT_EQ(Contributors(), Expected());
  GraphNode* c = Node("c");
  GraphNode *deep = nullptr, *y = nullptr;
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"a new arc between leaves", [&] { Arc(a2, b1, 3); }},
      {"a new leaf below sub", [&] { Arc(sub, c, kLevel); }},
      {"an arc to the new leaf", [&] { Arc(a1, c, 0); }},
      {"a leaf with only an arc into it moved across", [&] { Cut(sub, c); Arc(g1, c, kLevel); }},
      {"a leaf with only an arc out of it moved across",
       [&] {
         GraphNode* x = Node("x");
         Arc(g2, x, kLevel);
         Arc(x, b1, 0);
         Cut(g2, x);
         Arc(g1, x, kLevel);
       }},
      {"a leaf given a second parent across", [&] { Arc(g2, c, kLevel); }},
      {"a leaf's second parent cut", [&] { Cut(g2, c); }},
      {"a leaf below a chain deeper than its lookups, with an arc across",
       [&] {
         deep = g1;
         for (int i = 0; i < 20; ++i) {
           GraphNode* next = Node("chain");
           Arc(deep, next, kLevel);
           deep = next;
         }
         Arc(deep, Node("sibling"), kLevel);
         y = Node("y");
         Arc(deep, y, kLevel);
         Arc(y, b1, 0);
       }},
      {"that leaf moved out of the chain across", [&] { Cut(deep, y); Arc(sub, y, kLevel); }},
      {"a leaf made a parent", [&] { Arc(b1, Node("d"), kLevel); }},
      {"a retyped arc", [&] { WindowSetArcType(a1b2, kLevel); }},
      {"a renumbered leaf", [&] { a1->SetId(a2->GetId() + 1000); }},
      {"a deleted arc", [&] { Forget(a2b2); delete a2b2; }},
  };
  // Each step is followed directly by the read and the comparison with a fresh list, with no
  // recompute call in between.
  for (const auto& step : steps) {
    step.second();
    std::vector<int> want = fresh();
    EXPECT_EQ(Contributors(), want) << step.first;
    EXPECT_TRUE(composite->ContribsCurrent()) << step.first;
  }
}

// A leaf walked up from knows only the parents it had then: given another, its next arc
// still reaches the lists above the new parent.
TEST_F(Contribs, ALeafWalkedUpFromThenGivenAnotherParentMarksWhatItsNewArcsChange) {
  GraphNode* h1 = Node("h1");
  GraphNode* h2 = Node("h2");
  GraphNode* w = Node("w");
  Arc(h1, Node("z"), kLevel);
  Arc(h2, w, kLevel);
  // other's list starts as itself: h1's leaf z and h2's leaf w have no arc between them.
  GraphArc* other = Arc(h1, h2, 6);
  EXPECT_EQ(other->GetNumContribs(), 1);
  EXPECT_EQ(Contributors(), Expected());
  // a2 is renumbered and given h1 as a second parent. Its new arc to w must then be the only entry
  // in other's list.
  a2->SetId(a2->GetId() + 1000);
  Arc(h1, a2, kLevel);
  GraphArc* call = Arc(a2, w, 0);
  EXPECT_EQ(other->GetNumContribs(), 1);
  EXPECT_EQ(other->GetContrib(0), call->GetId());
  EXPECT_TRUE(other->ContribsCurrent());
}

TEST_F(Contribs, LeafSetsFollowTheLevelTree) {
  // The leaves below g2 are b1 and b2, and not sub. A node without level children is its own only
  // leaf.
  std::vector<GraphNode*> leaves = GraphArc::LeavesBelow(g2);
  EXPECT_EQ(leaves.size(), 2u);
  EXPECT_NE(std::find(leaves.begin(), leaves.end(), b2), leaves.end());
  EXPECT_EQ(GraphArc::LeavesBelow(a1), std::vector<GraphNode*>{a1});
}

// Shapes for the one pass over many lists, each compared with the model check's own walk
// below every arc's ends.
class ContribShapes : public Model {
 protected:
  static constexpr int kComposite = 6;
  void SetUp() override {
    Model::SetUp();
    GetEditorState()->SetCompositeType(kComposite);
  }
  // One arc of a type between two nodes: a set holds no second.
  GraphArc* Once(GraphNode* from, GraphNode* to, int type) {
    // A level arc from a node to itself is skipped as well.
    if (type == kLevel && from == to) return nullptr;
    // made_ keeps every (from, to, type) triple already built, so a repeat returns nullptr.
    if (!made_.insert({from, to, type}).second) return nullptr;
    GraphArc* arc = Arc(from, to, type);
    if (type == kComposite) composites_.push_back(arc);
    return arc;
  }
  // Every list from one pass, over the stale lists a file may hold, then each alone.
  void ExpectEveryListCurrent(size_t atLeast) {
    // Each list gets contributor 1, so RecomputeLists has to replace what is already there.
    for (GraphArc* c : composites_) c->AddContrib(1);
    GraphArc::RecomputeLists(composites_);
    size_t total = 0;
    for (size_t i = 0; i < composites_.size(); ++i) {
      EXPECT_TRUE(composites_[i]->ContribsCurrent()) << i;
      if (composites_[i]->GetAttr("NumContribs") != nullptr) total += composites_[i]->GetNumContribs();
    }
    // atLeast keeps a run where most lists end up trivial from passing.
    EXPECT_GE(total, atLeast);
    // Each arc is then computed alone, and its list must also count as current.
    for (size_t i = 0; i < composites_.size(); ++i) {
      composites_[i]->ComputeContribs();
      EXPECT_TRUE(composites_[i]->ContribsCurrent()) << "alone " << i;
    }
  }
  std::set<std::tuple<GraphNode*, GraphNode*, int>> made_;
  std::vector<GraphArc*> composites_;
};

// Many chains of composite sources and as many of destinations, each source with a
// composite arc to the destination at its place in the chain of the same number, and a
// call from the leaf below each source chain to the leaf below each destination chain:
// each call's pair of lists shares no pair with another's, so that the pairs kept for
// them outgrow what is kept, and the calls after that walk.
TEST_F(ContribShapes, ArcsPastTheKeptPairsStillFindEveryList) {
  // 32 chains each give 40 composite arcs, 1280 in all, and 32 x 32 = 1024 leaf-to-leaf calls
  // whose type alternates 0 and 1 with u + v.
  constexpr int kChains = 32, kDepth = 40;
  GraphNode* top = Node("top");
  std::vector<GraphNode*> sourceLeaves, endLeaves;
  for (int u = 0; u < kChains; ++u) {
    std::vector<GraphNode*> sources, ends;
    for (auto* chain : {&sources, &ends}) {
      for (int i = 0; i < kDepth; ++i) {
        chain->push_back(Node("chain"));
        Once(i == 0 ? top : (*chain)[i - 1], chain->back(), kLevel);
      }
    }
    for (int i = 0; i < kDepth; ++i) Once(sources[i], ends[i], kComposite);
    sourceLeaves.push_back(Node("L"));
    Once(sources.back(), sourceLeaves.back(), kLevel);
    endLeaves.push_back(Node("M"));
    Once(ends.back(), endLeaves.back(), kLevel);
  }
  for (int u = 0; u < kChains; ++u)
    for (int v = 0; v < kChains; ++v) Once(sourceLeaves[u], endLeaves[v], (u + v) % 2);
  // Each composite arc has the call from its chain's L to that chain's M below its ends, so the
  // lists hold at least 1280 entries between them.
  ExpectEveryListCurrent(static_cast<size_t>(kChains) * kDepth);
}

// Random shapes: two deep chains with second parents two up, far up and across (whose
// lists are merged copies), level cycles, nodes with many composite arcs out and in,
// leaves at every depth and many leaves below the deepest node each calling a
// destination of its own.
class ContribRandom : public ContribShapes, public testing::WithParamInterface<unsigned> {};

TEST_P(ContribRandom, OnePassGivesWhatTheModelsWalkGives) {
  std::mt19937 random(GetParam());
  // Picks an element uniformly from a non-empty vector using the seeded generator.
  auto pick = [&](const std::vector<GraphNode*>& from) { return from[random() % from.size()]; };
  constexpr int kDepth = 28;
  GraphNode* top = Node("top");
  std::vector<GraphNode*> chains[2], groups{top}, leaves;
  for (auto& chain : chains) {
    for (int i = 0; i < kDepth; ++i) {
      chain.push_back(Node("c"));
      Once(i == 0 ? top : chain[i - 1], chain.back(), kLevel);
    }
    groups.insert(groups.end(), chain.begin(), chain.end());
  }
  for (auto& chain : chains)
    for (int i = 2; i < kDepth; ++i) {
      // Second parents two levels up, about one in three, and from anywhere higher up, about one
      // in five.
      if (random() % 3 == 0) Once(chain[i - 2], chain[i], kLevel);
      if (random() % 5 == 0) Once(chain[random() % (i - 1)], chain[i], kLevel);
    }
  // One draw per statement, so every compiler builds the same graph.
  for (int k = 0; k < 4; ++k) {
    GraphNode* across = pick(chains[1]);
    Once(across, pick(chains[0]), kLevel);
  }
  // Between zero and two level arcs run from deep in a chain back up to a node above, which makes
  // level cycles.
  for (unsigned k = 0; k < GetParam() % 3; ++k) {
    int below = 10 + static_cast<int>(random() % (kDepth - 10));
    Once(chains[k % 2][below], chains[k % 2][random() % below], kLevel);
  }
  GraphNode* fanOut = Node("fanOut");
  GraphNode* fanIn = Node("fanIn");
  Once(top, fanOut, kLevel);
  Once(pick(chains[1]), fanIn, kLevel);
  groups.push_back(fanOut);
  groups.push_back(fanIn);
  // Ninety leaves, each under a random group, and about one in six with a second parent.
  for (int i = 0; i < 90; ++i) {
    GraphNode* leaf = Node("l");
    Once(pick(groups), leaf, kLevel);
    if (random() % 6 == 0) Once(pick(groups), leaf, kLevel);
    leaves.push_back(leaf);
  }
  std::vector<GraphNode*> any = groups;
  any.insert(any.end(), leaves.begin(), leaves.end());
  // Twenty-four pairs: from sits under chain 0's deepest node, to under a chain 1 node, with a
  // type 0 arc between them and a composite arc into to.
  for (int j = 0; j < 24; ++j) {
    GraphNode* from = Node("s");
    GraphNode* to = Node("t");
    Once(chains[0].back(), from, kLevel);
    Once(pick(chains[1]), to, kLevel);
    Once(from, to, 0);
    GraphNode* source = random() % 2 == 0 ? pick(chains[0]) : fanOut;
    Once(source, to, kComposite);
  }
  // 250 arcs of type 0 or 1 between random leaves.
  for (int i = 0; i < 250; ++i) {
    GraphNode* from = pick(leaves);
    Once(from, pick(leaves), static_cast<int>(random() % 2));
  }
  // Forty composite arcs between any nodes, then thirty out of fanOut and thirty into fanIn.
  for (int i = 0; i < 40; ++i) {
    GraphNode* from = pick(any);
    Once(from, pick(any), kComposite);
  }
  for (int i = 0; i < 30; ++i) {
    Once(fanOut, pick(any), kComposite);
    Once(pick(any), fanIn, kComposite);
  }
  ExpectEveryListCurrent(200);
}

// Six seeds, each building a different graph that is the same on every run.
INSTANTIATE_TEST_SUITE_P(Seeds, ContribRandom, testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

TEST_F(Model, IdsComeFromTheOneCounter) {
  EditorState* state = GetEditorState();
  GraphNode* n = Node("n");
  EXPECT_GT(n->GetId(), EditorState::kIdStart);
  GraphNode* m = Node("m");
  // Nodes and arcs draw on one counter, so m comes right after n.
  EXPECT_EQ(m->GetId(), n->GetId() + 1);
  int next = state->GetIdCounter() + 100;
  // Setting an id above the counter raises the counter, so the arc gets next + 1. Setting the
  // arc's id to next + 50 then makes the next node next + 51.
  m->SetId(next);
  GraphArc* arc = Arc(n, m, 0);
  EXPECT_EQ(arc->GetId(), next + 1);
  arc->SetId(next + 50);
  EXPECT_EQ(Node("o")->GetId(), next + 51);
  // A low id (Root's 1) leaves the counter alone.
  n->SetId(1);
  EXPECT_EQ(state->GetIdCounter(), next + 51);
}

// Holds the window a view belongs to and the counters that the installed routines increase.
struct FakeView {
  const YarlWindow* window;
  int* destroyed;
  int* drawn;
};

TEST(ViewLists, FindByWindowAndDestroyTheirViews) {
  // The routines cast view pointers back to FakeView. NodeViewList takes a destroy routine and a
  // window lookup, and ArcViewList takes a draw routine as well.
  NodeViewList::SetViewRoutines(
      [](YarlNode* v) {
        FakeView* f = reinterpret_cast<FakeView*>(v);
        ++*f->destroyed;
      },
      [](const YarlNode* v) { return reinterpret_cast<const FakeView*>(v)->window; });
  ArcViewList::SetViewRoutines(
      [](YarlArc* v) { ++*reinterpret_cast<FakeView*>(v)->destroyed; },
      [](const YarlArc* v) { return reinterpret_cast<const FakeView*>(v)->window; },
      [](YarlArc* v) { ++*reinterpret_cast<FakeView*>(v)->drawn; });
  int destroyed = 0, drawn = 0;
  const YarlWindow* w1 = reinterpret_cast<const YarlWindow*>(0x1000);
  const YarlWindow* w2 = reinterpret_cast<const YarlWindow*>(0x2000);
  FakeView v1{w1, &destroyed, &drawn}, v2{w2, &destroyed, &drawn};
  int nodeLists = NodeViewList::NumInstances();
  {
    NodeViewList nodes;
    // A default list has flag 1 and one built with 0 has flag 0. NumInstances counts the lists
    // alive, including the temporary while it exists.
    EXPECT_EQ(nodes.GetFlag(), 1);
    EXPECT_EQ(NodeViewList(0).GetFlag(), 0);
    EXPECT_EQ(NodeViewList::NumInstances(), nodeLists + 1);
    nodes.Views().Prepend(&v1);
    nodes.Views().Prepend(&v2);
    // Find matches through the window routine, and null or an unknown window gives nullptr.
    EXPECT_EQ(nodes.Find(w1), reinterpret_cast<YarlNode*>(&v1));
    EXPECT_EQ(nodes.Find(nullptr), nullptr);
    ArcViewList arcs;
    arcs.Prepend(&v1);
    arcs.Prepend(&v2);
    EXPECT_EQ(arcs.Find(w2), reinterpret_cast<YarlArc*>(&v2));
    EXPECT_EQ(arcs.Find(reinterpret_cast<const YarlWindow*>(0x3000)), nullptr);
    // Draw calls the draw routine once per view, two here.
    arcs.Draw();
    EXPECT_EQ(drawn, 2);
  }
  // Leaving the scope destroys both lists, and each calls the destroy routine for its two views:
  // four calls.
  EXPECT_EQ(destroyed, 4);
  EXPECT_EQ(NodeViewList::NumInstances(), nodeLists);
  // The routines are reset to null so that later tests do not call into these lambdas.
  NodeViewList::SetViewRoutines(nullptr, nullptr);
  ArcViewList::SetViewRoutines(nullptr, nullptr, nullptr);
}

}  // namespace
