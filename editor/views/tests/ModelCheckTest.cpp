#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EditorFixture.h"
#include "GraphArc.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "ModelCheck.h"
#include "YsfLoad.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// A level arc made past the loader's and the commands' refusal.
GraphArc* MakeLevelArc(GraphNode* from, GraphNode* to) {
  GraphArc* arc = TestArcPastTheRules(from, to, EditorFixture::kLevel);
  from->AddArc(arc);
  if (to != from) to->AddArc(arc);
  return arc;
}

// Root holds a and b; a calls b. Each case breaks the model one way and names the start of
// the fault the check must report; the fixture's reset frees what the case left.
class ModelCheck : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    CaptureStderr();
    a = GutilNewNode(base, "a", kFunction, 10, 10)->GetNode();
    b = GutilNewNode(base, "b", kFunction, 100, 10)->GetNode();
    ab = new_grapharc(kCall, a, b, 0);
    base->Rebuild();
    GetCapturedStderr();
  }
  // The model of SetUp again, after a reset.
  void Restart() {
    CaptureStderr();
    state->CloseAllWindows();
    state->Reset();
    WindowFillSetsClear();
    GetCapturedStderr();
    SetUp();
  }
  GraphNode *a = nullptr, *b = nullptr;
  GraphArc* ab = nullptr;
};

TEST_F(ModelCheck, FindsEachKindOfFault) {
  EXPECT_EQ(ModelConsistencyFault(), "");
  EXPECT_EQ(ModelConsistencyFault({/*levelCycles=*/true}), "");
  struct Case {
    const char* name;
    std::function<void()> breakModel;
    std::string fault;
    bool levelCycles;
  };
  const Case cases[] = {
      {"a level arc into Root", [&] { GutilCreateArc(MakeLevelArc(a, root)); }, "a level arc into Root", false},
      {"a level arc from a node to itself", [&] { GutilCreateArc(MakeLevelArc(a, a)); }, "to itself", false},
      {"a contributor naming no arc",
       [&] {
         GraphArc* c = new_grapharc(kComposite, a, b, 0);
         c->AddContrib(999999);
       },
       "contributor 999999 names no live arc", false},
      {"a list a change went around",
       [&] {
         GraphArc* c = new_grapharc(kComposite, a, b, 0);
         c->AddContrib(ab->GetId());
       },
       "its contributor list is not what a load computes", false},
      {"a level cycle, when asked for",
       [&] {
         new_grapharc(kLevel, a, b, 0);
         new_grapharc(kLevel, b, a, 0);
       },
       "level cycle through", true},
      {"a node id held twice",
       [&] {
         GraphNode* twin = new GraphNode("twin");
         twin->SetId(a->GetId());
         state->AddNode(twin);
       },
       "node count differs from the id registry", false},
      {"an arc its destination does not know",
       [&] {
         GraphArc* half = TestArcPastTheRules(b, a, kRef);
         b->AddArc(half);
         state->AddArc(half);
       },
       "missing at its destination", false},
  };
  for (const Case& c : cases) {
    Restart();
    CaptureStderr();
    c.breakModel();
    GetCapturedStderr();
    std::string fault = ModelConsistencyFault({c.levelCycles});
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.name << ": " << fault;
  }
  // A node left without its parent, what hangs below it and a level cycle that nothing
  // reaches are states the editor makes: no fault. A level cycle alone passes when cycles
  // are not asked for.
  Restart();
  CaptureStderr();
  GraphNode* top = new_graphnode("top", kFunction, 0);
  new_grapharc(kLevel, top, new_graphnode("below", kFunction, 0), 0);
  GraphNode* ring = new_graphnode("ring", kFunction, 0);
  GraphNode* round = new_graphnode("round", kFunction, 0);
  new_grapharc(kLevel, ring, round, 0);
  new_grapharc(kLevel, round, ring, 0);
  GetCapturedStderr();
  EXPECT_EQ(ModelConsistencyFault(), "");
}

}  // namespace
