#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EditorFixture.h"
#include "GutilViews.h"
#include "ModelCheck.h"
#include "YsfLoad.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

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
      {"a registered node below nothing", [&] { new_graphnode("lonely", kFunction, 0); }, "unreachable node lonely", false},
      {"a contributor naming no arc",
       [&] {
         GraphArc* c = new_grapharc(kComposite, a, b, 0);
         c->SetAttr("NumContribs", "2");
         c->SetAttr("C0", std::to_string(ab->GetId()).c_str());
         c->SetAttr("C1", "999999");
       },
       "contributor 999999 names no live arc", false},
      {"a level cycle, when asked for", [&] { new_grapharc(kLevel, a, root, 0); }, "level cycle through", true},
      {"a node id held twice",
       [&] {
         GraphNode* twin = new GraphNode("twin");
         twin->SetId(a->GetId());
         state->AddNode(twin);
       },
       "node count differs from the id registry", false},
      {"an arc its destination does not know",
       [&] {
         GraphArc* half = new GraphArc(b, a, kRef);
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
  // A node left without its parent, and what hangs below it, pass as a detached top only
  // when asked for; a node whose parent is itself unreachable still counts.
  Restart();
  CaptureStderr();
  GraphNode* top = new_graphnode("top", kFunction, 0);
  new_grapharc(kLevel, top, new_graphnode("below", kFunction, 0), 0);
  GetCapturedStderr();
  EXPECT_NE(ModelConsistencyFault().find("unreachable node"), std::string::npos);
  ModelCheckOptions detached;
  detached.detachedTops = true;
  EXPECT_EQ(ModelConsistencyFault(detached), "");
  CaptureStderr();
  GraphNode* ring = new_graphnode("ring", kFunction, 0);
  new_grapharc(kLevel, ring, ring, 0);
  GetCapturedStderr();
  EXPECT_NE(ModelConsistencyFault(detached).find("unreachable node ring"),
            std::string::npos);
  // A level cycle alone passes when cycles are not asked for: loaded files may hold one.
  Restart();
  CaptureStderr();
  new_grapharc(kLevel, a, root, 0);
  GetCapturedStderr();
  EXPECT_EQ(ModelConsistencyFault(), "");
}

}  // namespace
