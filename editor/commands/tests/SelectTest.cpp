#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "HashNodeList.h"
#include "List.h"
#include "ModelCheck.h"
#include "SelectAlgorithms.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The base window shows a, b, c, d and the suppliers s1, s2, s3 below Root; h hangs below
// a and is not shown. Calls: a > s1, s2; b > s1, s2; c > s1; d > s3; d > h > c; s3 > s3.
class Select : public EditorFixture {
 protected:
  void SetUp() override {
    // The lookups' shared probe node lives for the run: make it before the counts.
    HashNodeList().FindId(0);
    EditorFixture::SetUp();
    CaptureStderr();
    WindowSetActive(base);
    for (const char* name : {"a", "b", "c", "d", "s1", "s2", "s3"}) GutilCreateNode(root, name, kFunction);
    h = GutilCreateNode(N("a"), "h", kVariable);
    for (auto [s, d] : std::vector<std::pair<const char*, const char*>>{
             {"a", "s1"}, {"a", "s2"}, {"b", "s1"}, {"b", "s2"}, {"c", "s1"}, {"d", "s3"}, {"d", "h"},
             {"h", "c"}, {"s3", "s3"}})
      GutilCreate_arc(N(s), N(d), kCall);
    base->Rebuild();
    GetCapturedStderr();
  }

  GraphNode* N(const char* name) { return state->NodeByName(name); }
  void Pick(std::initializer_list<const char*> names) {
    state->ClearSelection();
    for (const char* n : names) state->SelectNode(N(n));
    views.Empty();
    state->GetSelectedViews(&views, base);
    state->ClearSelection();
  }
  std::set<std::string> Selected() {
    std::set<std::string> names;
    AvlIter it = nullptr;
    for (GraphNode* n = state->FirstSelected(it); n != nullptr; n = EditorState::NextSelected(it))
      names.insert(n->GetLabel());
    return names;
  }
  using Names = std::set<std::string>;

  GraphNode* h = nullptr;
  List views;
};

struct SharingCase {
  const char* start;
  int mode;
  float high;
  float low;
  std::set<std::string> expected;
};

class Sharing : public Select, public testing::WithParamInterface<SharingCase> {};

TEST_P(Sharing, SelectsNodesSharingSuppliersOrClients) {
  const SharingCase& c = GetParam();
  Pick({c.start});
  SelectClientSupplierOf(base, &views, c.high, c.low, c.high, c.low, kCall, c.mode, 1);
  EXPECT_EQ(Selected(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Thresholds, Sharing,
    testing::Values(SharingCase{"a", 0, -1, 1, {"b", "c"}},  // at least one shared supplier
                    SharingCase{"a", 0, 1, 1, {"c"}},        // exactly one shared (b shares two)
                    SharingCase{"a", 0, 2, -1, {"b"}},       // exactly two suppliers, both shared
                    SharingCase{"c", 0, -1, 2, {}},          // c has one supplier only
                    SharingCase{"s1", 1, -1, 1, {"s2"}},     // clients a and b shared
                    SharingCase{"s1", 1, -1, 2, {"s2"}},
                    SharingCase{"a", 0, NAN, 1, {}},         // no comparison with NaN holds
                    SharingCase{"a", 0, NAN, -1, {}}));

// Many starts select the union of what each start alone selects.
TEST_F(Select, ManyStartsSelectTheUnionOfTheirSets) {
  for (int mode : {0, 1}) {
    Names each;
    for (const char* start : {"a", "d", "s1", "c"}) {
      Pick({start});
      SelectClientSupplierOf(base, &views, -1, 1, -1, 1, kCall, mode, 1);
      Names one = Selected();
      each.insert(one.begin(), one.end());
    }
    Pick({"a", "d", "s1", "c"});
    SelectClientSupplierOf(base, &views, -1, 1, -1, 1, kCall, mode, 1);
    EXPECT_EQ(Selected(), each) << mode;
    EXPECT_FALSE(each.empty()) << mode;
  }
}

TEST_F(Select, ClientSupplierOfAllNodesAndItsDefaults) {
  SelectClientSupplier(base, 0, 0, 0, 0, kCall, 1);
  EXPECT_EQ(Selected(), Names{});
  SelectClientSupplier(base, -1, 1, -1, 1, kCall, 1);
  // d and s3 share s3, the supplier of both.
  EXPECT_EQ(Selected(), (Names{"a", "b", "c", "d", "s1", "s2", "s3"}));
  state->ClearSelection();
  // Nodes are selected without the visibility test: a filtered view's node too.
  YarlNode* vb = base->GetYarlNode(N("b"));
  state->FilterNode(vb);
  SelectClientSupplier(base, -1, 1, -1, 1, kCall, 1);
  EXPECT_EQ(Selected().count("b"), 1u);
  state->UnfilterNode(vb);
  state->ClearSelection();
  SelectClientSupplier(base, 2, 2, 2, 2, kCall, 1);
  EXPECT_EQ(Selected(), (Names{"a", "b", "s1", "s2"}));
  // The shared neighbour h is not in the window: with the window-only flag, d shares
  // nothing through it.
  HashNodeList inWindow, sup, cli;
  SelectClientSupplierOf(base, nullptr, -1, 1, -1, 1, kCall, 0, 1);
  Pick({"a"});
  ClientSupplierSets(static_cast<YarlNode*>(views.First()), -1, 1, -1, 1, kCall, inWindow, 0, sup, cli);
  EXPECT_NE(sup.FindId(N("b")->GetId()), nullptr);
  EXPECT_EQ(sup.FindId(N("a")->GetId()), nullptr);
}

TEST_F(Select, NeighboursLoopsTypesAndAll) {
  Pick({"a", "d"});
  SelectSuccessors(&views, base, kCall);
  EXPECT_EQ(Selected(), (Names{"s1", "s2", "s3"}));  // h is not shown
  state->ClearSelection();
  Pick({"s1"});
  SelectPredecessors(&views, base, -2);
  EXPECT_EQ(Selected(), (Names{"a", "b", "c"}));
  state->ClearSelection();
  SelectPredecessors(&views, base, kRef);
  EXPECT_EQ(Selected(), Names{});
  SelectSelfLoops(base, kCall);
  EXPECT_EQ(Selected(), Names{"s3"});
  state->ClearSelection();
  SelectByNodeType(base, kVariable);
  EXPECT_EQ(Selected(), Names{});
  state->SelectNode(N("a"));
  EXPECT_EQ(EditSelectAll(), 1);
  EXPECT_EQ(Selected(), (Names{"a", "b", "c", "d", "s1", "s2", "s3"}));
}

TEST_F(Select, TreesWalkThroughHiddenNodesEachOnce) {
  Pick({"d", "h"});
  SelectTree(&views, base, 1, kCall);
  // d > h > c > s1, and d > s3; h is walked through but has no view to select.
  EXPECT_EQ(Selected(), (Names{"d", "c", "s1", "s3"}));
  state->ClearSelection();
  Pick({"s1"});
  SelectTree(&views, base, 0, kCall);
  EXPECT_EQ(Selected(), (Names{"s1", "a", "b", "c", "d"}));
}

TEST_F(Select, StrengthModes) {
  GraphArc* strong = GutilCreate_arc(N("a"), N("d"), kComposite);
  // Three contributors, each the arc itself: a count stands only for the entries listed.
  const std::string self = std::to_string(strong->GetId());
  strong->GetNumContribs();
  strong->ClearContribs();
  for (int i = 0; i < 3; ++i) strong->AddContrib(strong->GetId());
  CaptureStderr();
  base->Rebuild();
  GetCapturedStderr();
  SelectByStrength(base, 0, 2);
  EXPECT_EQ(Selected(), (Names{"a", "d"}));
  state->ClearSelection();
  SelectByStrength(base, 0, 4);
  EXPECT_EQ(Selected(), Names{});
  // Weak arcs at threshold 1: the ends of every plain arc, and views without arc views.
  GutilCreateNode(root, "lonely", kFunction);
  CaptureStderr();
  base->Rebuild();
  GetCapturedStderr();
  SelectByStrength(base, 1, 1);
  EXPECT_EQ(Selected(), (Names{"a", "b", "c", "d", "s1", "s2", "s3", "lonely"}));
  // Spreading along arcs of strength 3 joins a and d only.
  Pick({"d"});
  SpreadSelection(base, &views, 3);
  EXPECT_EQ(Selected(), (Names{"a", "d"}));
  state->ClearSelection();
  CaptureStderr();
  views.Empty();
  SpreadSelection(base, &views, 1);
  std::string log = GetCapturedStderr();
  EXPECT_NE(log.find("At least one node must be selected"), std::string::npos);
}

TEST_F(Select, SpreadingAlongALongChainNeedsNoDeepStack) {
  CaptureStderr();
  const int n = 5000;
  GraphNode* first = GutilCreateNode(root, "chain", kFunction);
  GraphNode* prev = first;
  for (int i = 1; i < n; ++i) {
    GraphNode* next = GutilCreateNode(root, "chain", kFunction);
    GutilCreate_arc(prev, next, kCall);
    prev = next;
  }
  base->Rebuild();
  GetCapturedStderr();
  state->SelectNode(first);
  views.Empty();
  state->GetSelectedViews(&views, base);
  // On a stack of 128 KB: a frame per node of the chain would not fit.
  struct Call {
    YarlWindow* window;
    List* views;
  } call{base, &views};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 128 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void* p) -> void* {
                  Call* c = static_cast<Call*>(p);
                  SpreadSelection(c->window, c->views, 1);
                  return nullptr;
                },
                &call),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(state->SelectedCount(), n);
}

TEST_F(Select, ByNameCountsFilteredMatchesWithoutSelectingThem) {
  YarlNode* s1 = base->GetYarlNode(N("s1"));
  YarlNode* s2 = base->GetYarlNode(N("s2"));
  state->FilterNode(s1);
  state->FilterNode(s2);
  EXPECT_EQ(SelectByName("^s[12]$"), 2);
  EXPECT_EQ(Selected(), Names{});
  state->UnfilterNode(s1);
  state->UnfilterNode(s2);
  EXPECT_EQ(SelectByName("^s"), 3);
  EXPECT_EQ(Selected(), (Names{"s1", "s2", "s3"}));
  state->ClearSelection();
  EXPECT_EQ(SelectByExactName("h"), 0);
  EXPECT_EQ(SelectByExactName("s"), 0);
  EXPECT_EQ(SelectByExactName("b"), 1);
  EXPECT_EQ(Selected(), Names{"b"});
}

}  // namespace
