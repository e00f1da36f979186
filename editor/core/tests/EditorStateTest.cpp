/*
 * Tests the editor's shared registry of nodes and arcs, its id counter, the parsing of id text,
 * the initial settings, the arc-type set checks and the HashNodeList container. The Registry
 * fixture empties the one shared EditorState before and after each test and sets the counter back
 * to kIdStart, so the ids a test sees depend only on what that test makes. Tests register through
 * AddNode and AddArc, then check counts, lookups by id and by name, the order of the id walk, and
 * the exact text written to stdout and stderr. Several tests pin what happens on repeated
 * registration and when a node takes an id that another node already holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ClipBoard.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "HashNodeList.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Used where captured output may carry other lines besides the one being checked.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every test starts and ends with empty registries; what a test registers is freed
// by the registries themselves.
class Registry : public testing::Test {
 protected:
  void SetUp() override {
    // GetEditorState returns the single shared state, so emptying it here and again in TearDown
    // keeps one test's objects out of the next.
    state = GetEditorState();
    Clean();
  }
  void TearDown() override { Clean(); }
  // Arcs are deleted before nodes. Setting the counter back makes the first new object get
  // kIdStart + 1, as IdCounterAfterLoadsAndAReset shows.
  void Clean() {
    state->DeleteAllArcs();
    state->DeleteAllNodes();
    state->SetIdCounter(EditorState::kIdStart);
    YarlErrorStatus();
  }
  // A GraphNode takes its id from the shared counter when it is constructed. AddNode returns 1 for
  // a node it has not seen before.
  GraphNode* Registered(const char* label) {
    GraphNode* n = new GraphNode(label);
    EXPECT_EQ(state->AddNode(n), 1);
    return n;
  }
  // TestArcPastTheRules makes the arc without the editor's checks. The arc is linked into both end
  // nodes' sets before it is registered; DeleteAllArcs later leaves those nodes with no arcs.
  GraphArc* RegisteredArc(GraphNode* from, GraphNode* to, int type) {
    GraphArc* a = TestArcPastTheRules(from, to, type);
    from->AddArc(a);
    to->AddArc(a);
    EXPECT_EQ(state->AddArc(a), 1);
    return a;
  }
  // FirstNode sets the AvlIter cursor and the static NextNode moves it on until nullptr. The walk
  // gives ids in ascending order, which NamesMayRepeatAndIdsOrderTheWalk checks.
  std::vector<int> Ids() {
    std::vector<int> ids;
    AvlIter it = nullptr;
    for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) {
      ids.push_back(n->GetId());
    }
    return ids;
  }
  EditorState* state = nullptr;
};

// AddNode returns 1 and then 0 for the same node, yet the count rises by two. RemoveNode returns 1
// the first time. After the failing second removal the count is back where it started. The node is
// deleted by hand because the registry no longer frees it.
TEST_F(Registry, AddingTheSameNodeTwiceCountsItTwice) {
  int before = state->NodeCount();
  GraphNode* n = Registered("n");
  EXPECT_EQ(state->AddNode(n), 0);
  EXPECT_EQ(state->NodeCount(), before + 2);
  EXPECT_EQ(state->NodeById(n->GetId()), n);
  EXPECT_EQ(state->RemoveNode(n), 1);
  EXPECT_EQ(state->NodeCount(), before + 1);
  // Removing it again fails, and still uncounts.
  CaptureStderr();
  EXPECT_EQ(state->RemoveNode(n), 0);
  std::string err = GetCapturedStderr();
  EXPECT_TRUE(Contains(err, "yarledit error: Unable to delete node name (n)\n")) << err;
  EXPECT_EQ(state->NodeCount(), before);
  delete n;
}

// Two nodes may share a label, and NodeByName then returns one of them, which one is not fixed. It
// returns nullptr for an unknown name and for a null name. DumpNames("p") prints only the two
// "same" labels. RenameNode with nullptr stores an empty label, which "" then finds. Once a is
// removed, the lookup of "same" falls to b.
TEST_F(Registry, NamesMayRepeatAndIdsOrderTheWalk) {
  GraphNode* a = Registered("same");
  GraphNode* b = Registered("same");
  GraphNode* c = Registered("other");
  GraphNode* found = state->NodeByName("same");
  EXPECT_TRUE(found == a || found == b);
  EXPECT_EQ(state->NodeByName("none"), nullptr);
  EXPECT_EQ(state->NodeByName(nullptr), nullptr);
  EXPECT_EQ(Ids(), (std::vector<int>{a->GetId(), b->GetId(), c->GetId()}));
  CaptureStdout();
  state->DumpNames("p");
  EXPECT_EQ(GetCapturedStdout(), "same\nsame\n");
  EXPECT_EQ(state->RenameNode(c, "zed"), 1);
  EXPECT_EQ(state->NodeByName("zed"), c);
  EXPECT_EQ(state->NodeByName("other"), nullptr);
  state->RenameNode(c, nullptr);
  EXPECT_STREQ(c->GetLabel(), "");
  EXPECT_EQ(state->NodeByName(""), c);
  EXPECT_EQ(state->RemoveNode(a), 1);
  EXPECT_EQ(state->NodeByName("same"), b);
  delete a;
}

// The clipboard node is found by id and by name, but the id walk shows nothing, so it does not sit
// among the registered nodes.
TEST_F(Registry, ClipboardNodeIsFoundFirstButNotRegistered) {
  GraphNode* clip = GetClipNode();
  EXPECT_STREQ(clip->GetLabel(), "Clip Board");
  EXPECT_EQ(state->NodeById(clip->GetId()), clip);
  EXPECT_EQ(state->NodeByName("Clip Board"), clip);
  EXPECT_TRUE(Ids().empty());
}

// second takes first's id, so the id lookup now gives second, while first can still be found by
// name. DeleteAllNodes reports 3 and frees all three, the displaced node included. That is why the
// test deletes nothing itself.
TEST_F(Registry, ADisplacedNodeIsFreedOnceByDeleteAll) {
  int before = state->NodeCount();
  GraphNode* first = Registered("first");
  GraphNode* second = new GraphNode("second");
  second->SetId(first->GetId());
  EXPECT_EQ(state->AddNode(second), 1);
  EXPECT_EQ(state->NodeById(first->GetId()), second);
  EXPECT_EQ(state->NodeByName("first"), first);
  int thirdId = Registered("third")->GetId();
  EXPECT_EQ(state->DeleteAllNodes(), 3);
  EXPECT_EQ(state->NodeCount(), before);
  EXPECT_EQ(state->NodeById(thirdId), nullptr);
}

TEST_F(Registry, RemovingADisplacedNodeLeavesItsReplacement) {
  GraphNode* first = Registered("first");
  GraphNode* second = new GraphNode("second");
  second->SetId(first->GetId());
  state->AddNode(second);
  // Once second holds the id, removing first by that id fails with 0 and leaves second in place.
  // first is then freed by hand.
  EXPECT_EQ(state->RemoveNode(first), 0);
  EXPECT_EQ(state->NodeById(second->GetId()), second);
  delete first;
  // Registered again with its own id, a displaced node is an ordinary one again.
  GraphNode* third = new GraphNode("third");
  third->SetId(second->GetId());
  state->AddNode(third);
  // Moving second to an id above the counter lets second and third each be found by their own id.
  // DeleteAllNodes then frees exactly those two.
  EXPECT_EQ(WindowSetNodeId(second, state->GetIdCounter() + 1), 1);
  EXPECT_EQ(state->NodeById(second->GetId()), second);
  EXPECT_EQ(state->NodeById(third->GetId()), third);
  EXPECT_EQ(state->DeleteAllNodes(), 2);
}

TEST_F(Registry, ModelOnlyGraphUtilities) {
  GraphNode* n = new GraphNode("old");
  // WindowCreateNode registers the node. A second call refuses and writes one error line.
  EXPECT_EQ(WindowCreateNode(n), 1);
  CaptureStderr();
  EXPECT_EQ(WindowCreateNode(n), 0);
  EXPECT_EQ(GetCapturedStderr(), "yarledit error: WindowCreateNode: Node already exists. HELP!\n");
  EXPECT_EQ(WindowRenameNode(n, "new"), 1);
  EXPECT_EQ(state->NodeByName("new"), n);
  EXPECT_EQ(state->NodeByName("old"), nullptr);
  int id = state->GetIdCounter() + 10;
  // WindowSetNodeId moves the node to the new id. Because that id is above the counter, it also
  // raises the counter to it. The node stays registered and is freed by Clean.
  EXPECT_EQ(WindowSetNodeId(n, id), 1);
  EXPECT_EQ(state->NodeById(id), n);
  EXPECT_EQ(state->GetIdCounter(), id);
}

// Arc ids are kept at full width. An arc added again under 5000000 is found by that id. The next
// new arc gets 5000001 because setting an id raised the counter. An id 1 << 22 higher resolves to
// a different arc.
TEST_F(Registry, ArcsByIdAtFullWidth) {
  GraphNode* a = Registered("a");
  GraphNode* b = Registered("b");
  int before = state->ArcCount();
  GraphArc* arc = RegisteredArc(a, b, 0);
  EXPECT_EQ(state->AddArc(arc), 0);
  EXPECT_EQ(state->ArcCount(), before + 2);
  state->RemoveArc(arc->GetId());
  arc->SetId(5000000);
  EXPECT_EQ(state->AddArc(arc), 1);
  EXPECT_EQ(state->ArcById(5000000), arc);
  GraphArc* next = RegisteredArc(b, a, 0);
  EXPECT_EQ(next->GetId(), 5000001);
  // Ids a 22-bit field would fold onto each other stay apart.
  GraphArc* far = RegisteredArc(a, a, 1);
  far->SetId(5000000 + (1 << 22));
  state->RemoveArc(far->GetId());
  state->AddArc(far);
  EXPECT_EQ(state->ArcById(5000000), arc);
  EXPECT_EQ(state->ArcById(5000000 + (1 << 22)), far);
  EXPECT_EQ(state->ArcById(12), nullptr);
  CaptureStdout();
  // DumpArcs prints the id, the type and both end labels. DeleteAllArcs reports three arcs and
  // lowers the count by three. Afterwards node a has no arcs in either direction.
  state->DumpArcs();
  EXPECT_TRUE(Contains(GetCapturedStdout(), "5000000  0 a b"));
  int count = state->ArcCount();
  EXPECT_EQ(state->DeleteAllArcs(), 3);
  EXPECT_EQ(state->ArcCount(), count - 3);
  EXPECT_EQ(a->NumArcsAllTypes(2), 0);
}

TEST_F(Registry, IdCounterAfterLoadsAndAReset) {
  GraphNode* n = Registered("n");
  EXPECT_GT(n->GetId(), EditorState::kIdStart);
  // Setting an id above the counter raises the counter, so the next node constructed gets 9000001.
  // After the counter is set back to kIdStart, the next one gets kIdStart + 1. The temporaries are
  // never registered.
  n->SetId(9000000);
  EXPECT_EQ(GraphNode("x").GetId(), 9000001);
  state->SetIdCounter(EditorState::kIdStart);
  EXPECT_EQ(GraphNode("y").GetId(), EditorState::kIdStart + 1);
  state->RemoveNode(n);
  delete n;
}

// Ids stay inside the range that files may give back, and are never ones that live
// objects hold: at kIdMax the counter starts again from the start value, and wherever it
// may meet ids in use (then, and after it was set back) it passes over them.
TEST_F(Registry, NewIdsPassOverHeldIdsAndStayInRange) {
  GraphNode* a = Registered("a");
  GraphNode* b = Registered("b");
  GraphArc* ab = RegisteredArc(a, b, 0);
  std::vector<int> held{a->GetId(), b->GetId(), ab->GetId(), GetClipNode()->GetId()};
  GraphNode* top = Registered("top");
  // top moves to kIdMax - 1 and the counter follows it, so the next node, last, gets kIdMax
  // itself.
  EXPECT_EQ(WindowSetNodeId(top, EditorState::kIdMax - 1), 1);
  GraphNode* last = Registered("last");
  EXPECT_EQ(last->GetId(), EditorState::kIdMax);
  EXPECT_EQ(EditorState::kIdMax, 2147483646);
  held.push_back(last->GetId());
  // These six ids are made after the counter has reached kIdMax. Each must lie strictly between
  // the two bounds and must differ from every id collected in held.
  for (int i = 0; i < 6; ++i) {
    GraphNode* n = Registered("n");
    EXPECT_GT(n->GetId(), EditorState::kIdStart);
    EXPECT_LT(n->GetId(), EditorState::kIdMax);
    EXPECT_EQ(std::count(held.begin(), held.end(), n->GetId()), 0) << n->GetId();
    held.push_back(n->GetId());
  }
  // Set back as a reset does, with nodes still holding the ids right above the start.
  state->SetIdCounter(EditorState::kIdStart);
  GraphNode* again = Registered("again");
  EXPECT_EQ(std::count(held.begin(), held.end(), again->GetId()), 0) << again->GetId();
  // The id just given out is held. 2147483644 lies between top's id and last's id and is held by
  // nothing.
  EXPECT_TRUE(state->IdHeld(again->GetId()));
  EXPECT_FALSE(state->IdHeld(2147483644));
}

// An id text is read whole: what lies outside the range names no id, rather than wrapping
// or saturating onto one that Root or another node holds.
TEST(EditorStateIds, IdTextsAreReadWhole) {
  // Each pair is a text and the id it must give. A leading space and trailing non-digits are
  // accepted, so " 007x" gives 7. Zero, negatives, 2147483647 (one past kIdMax) and longer texts
  // give 0. For example, 4294967297 would be 1, Root's id, if it were cut to 32 bits.
  const std::pair<const char*, int> cases[] = {
      {"1", 1},           {"100", 100},        {" 007x", 7},       {"2147483646", 2147483646},
      {"2147483647", 0},  {"4294967297", 0},   {"-4294967295", 0}, {"-2147483649", 0},
      {"0", 0},           {"-1", 0},           {"abc", 0},         {"99999999999999999999999", 0},
      {"", 0}};
  for (const auto& [text, id] : cases) EXPECT_EQ(EditorState::IdOfText(text), id) << text;
  EXPECT_EQ(EditorState::IdOfText(nullptr), 0);
}

TEST(EditorStateInit, InitialValues) {
  // A local state is used, so Init's defaults are read without touching the shared one. They
  // include a counter of 1048576 and empty registries.
  EditorState s;
  s.Init();
  EXPECT_EQ(s.GetOverviewDepth(), -1);
  EXPECT_EQ(s.GetProjectionDepth(), -1);
  EXPECT_EQ(s.GetHierarchyDepth(), 10);
  EXPECT_EQ(s.GetZoomPercent(), 150);
  EXPECT_EQ(s.GetScaleMode(), 1);
  EXPECT_EQ(s.GetMoveConstraint(), 0);
  EXPECT_EQ(s.GetAnnotations(), 1);
  EXPECT_EQ(s.GetParam16(), 1);
  EXPECT_EQ(s.GetParam7(), 1);
  EXPECT_EQ(s.GetUnlistedParam(), 1);
  EXPECT_EQ(s.GetAllViews(), 0);
  EXPECT_EQ(s.GetSpacing(), 100);
  EXPECT_EQ(s.GetHighThreshold(), 0.0f);
  EXPECT_EQ(s.GetLowThreshold(), 0.0f);
  EXPECT_EQ(s.GetReportDetail(), 1);
  EXPECT_EQ(s.GetArcType(), -2);
  EXPECT_EQ(s.GetLevelType(), 0);
  EXPECT_EQ(s.GetCompositeType(), 0);
  EXPECT_EQ(s.GetCollapseType(), 0);
  EXPECT_EQ(s.GetInheritView(), 1);
  EXPECT_EQ(s.GetIdCounter(), 1048576);
  EXPECT_EQ(s.NodeCount(), 0);
  EXPECT_EQ(s.ArcCount(), 0);
  s.SetHighThreshold(2.5f);
  s.SetMoveConstraint(2);
  EXPECT_EQ(s.GetHighThreshold(), 2.5f);
  EXPECT_EQ(s.GetMoveConstraint(), 2);
}

// The -1 check, the null name and the unknown name each report 0 with an alert.
// SetArcTypeInSet(300) and a null name for SetArcTypeNameInSet write errors. There is no fixture
// here, so the test calls YarlErrorStatus itself.
TEST(EditorStateArcTypes, OutOfRangeTypesAreAlerts) {
  EditorState* state = GetEditorState();
  struct Case {
    const char* name;
    std::string message;
  } cases[] = {
      {nullptr, "Null arc type specified"},
      {"nosuch", "Invalid arc type (nosuch) specified"},
  };
  CaptureStderr();
  EXPECT_EQ(state->IsArcTypeInSet(-1), 0);
  std::string err = GetCapturedStderr();
  EXPECT_TRUE(Contains(err, "yarledit alert: Invalid arc type (-1)\n")) << err;
  for (const Case& c : cases) {
    CaptureStderr();
    EXPECT_EQ(state->IsArcTypeNameInSet(c.name), 0);
    err = GetCapturedStderr();
    EXPECT_TRUE(Contains(err, "yarledit alert: " + c.message + "\n")) << err;
  }
  CaptureStderr();
  state->SetArcTypeInSet(300, 1);
  state->SetArcTypeNameInSet(nullptr, 1);
  err = GetCapturedStderr();
  EXPECT_TRUE(Contains(err, "Invalid arc type (300) specified")) << err;
  EXPECT_TRUE(Contains(err, "Null arc type in arc set specified")) << err;
  YarlErrorStatus();
}

TEST(HashNodeListTest, ProbeNodeFindsByIdAndRaisesTheCounter) {
  EditorState* state = GetEditorState();
  GraphNode a("a"), b("b");
  HashNodeList list;
  // A list holds each node once, so adding the same node again returns 0.
  EXPECT_EQ(list.Add(&a), 1);
  EXPECT_EQ(list.Add(&a), 0);
  EXPECT_EQ(list.Add(&b), 1);
  EXPECT_EQ(list.Count(), 2);
  int counter = state->GetIdCounter();
  EXPECT_EQ(list.FindId(a.GetId()), &a);
  // The first lookup of the run makes the probe node, which takes an id.
  EXPECT_LE(state->GetIdCounter(), counter + 1);
  counter = state->GetIdCounter();
  EXPECT_EQ(list.FindId(12345), nullptr);
  EXPECT_EQ(state->GetIdCounter(), counter);
  // Looking up an id above the counter raises the counter to that id (counter + 500), while a low
  // id such as 12345 leaves it alone.
  EXPECT_EQ(list.FindId(counter + 500), nullptr);
  EXPECT_EQ(state->GetIdCounter(), counter + 500);
  EXPECT_EQ(list.RemoveId(b.GetId()), &b);
  EXPECT_EQ(list.RemoveId(b.GetId()), nullptr);
  EXPECT_EQ(list.Count(), 1);
  CaptureStderr();
  // Create is refused: it writes an error and returns nullptr.
  EXPECT_EQ(list.Create(), nullptr);
  EXPECT_EQ(GetCapturedStderr(), "yarledit error: HashNodeList::Create - Should not be called\n");
}

TEST(HashNodeListTest, SetOperationsAndManyIds) {
  std::vector<GraphNode*> nodes;
  HashNodeList all;
  for (int i = 0; i < 1000; ++i) {
    nodes.push_back(new GraphNode(nullptr));
    all.Add(nodes.back());
  }
  // Every even-indexed node of the 1000 is removed, leaving 500 by both counts, and every odd one
  // is still found.
  for (int i = 0; i < 1000; i += 2) EXPECT_EQ(all.RemoveId(nodes[i]->GetId()), nodes[i]);
  EXPECT_EQ(all.Count(), 500);
  EXPECT_EQ(all.CountElements(), 500);
  for (int i = 1; i < 1000; i += 2) EXPECT_EQ(all.FindId(nodes[i]->GetId()), nodes[i]);

  // With x = {1, 2, 3} and y = {3, 4}: the symmetric difference is {1, 2, 4}, the intersection is
  // {3}, and AddAll of both gives four. Assignment copies, so same equals x but not y.
  HashNodeList x, y;
  for (int i : {1, 2, 3}) x.Add(nodes[i]);
  for (int i : {3, 4}) y.Add(nodes[i]);
  HashNodeList sym;
  sym = x;
  sym.SymmetricDifference(y);
  EXPECT_EQ(sym.Count(), 3);
  EXPECT_EQ(sym.FindId(nodes[3]->GetId()), nullptr);
  HashNodeList both;
  both = x;
  both.Intersect(y);
  EXPECT_EQ(both.Count(), 1);
  EXPECT_EQ(both.FindId(nodes[3]->GetId()), nodes[3]);
  HashNodeList joined;
  joined.AddAll(x);
  joined.AddAll(y);
  EXPECT_EQ(joined.Count(), 4);
  HashNodeList same;
  same = x;
  EXPECT_TRUE(same == x);
  EXPECT_FALSE(same == y);
  // The nodes were created with a null label and are freed here, after every list that names them.
  for (GraphNode* n : nodes) delete n;
}

}  // namespace
