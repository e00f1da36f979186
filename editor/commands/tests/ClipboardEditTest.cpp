#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ClipboardEdit.h"
#include "EditorFixture.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "List.h"
#include "ModelCheck.h"
#include "WindowRebuild.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Root holds m1, m2 and x; m1 holds f1 and f2, m2 holds f2 too; f1 holds v. f1 calls f2
// and refers to x, x calls f1.
class Clipboard : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    CaptureStderr();
    WindowSetActive(base);
    m1 = GutilCreateNode(root, "m1", kModule);
    m2 = GutilCreateNode(root, "m2", kModule);
    x = GutilCreateNode(root, "x", kFunction);
    f1 = GutilCreateNode(m1, "f1", kFunction);
    f2 = GutilCreateNode(m1, "f2", kFunction);
    GutilCreate_arc(m2, f2, kLevel);
    v = GutilCreateNode(f1, "v", kVariable);
    GutilCreate_arc(f1, f2, kCall);
    GutilCreate_arc(f1, x, kRef);
    GutilCreate_arc(x, f1, kCall);
    base->Rebuild();
    GetCapturedStderr();
  }
  void TearDown() override {
    CaptureStderr();
    EditClearClipboard();
    GetCapturedStderr();
    EditorFixture::TearDown();
  }

  void Select(std::initializer_list<GraphNode*> nodes) {
    state->ClearSelection();
    for (GraphNode* n : nodes) state->SelectNode(n);
  }
  // Runs an edit quietly and checks the model after it.
  void Run(const std::function<void()>& f) {
    CaptureStderr();
    f();
    log = GetCapturedStderr();
    EXPECT_EQ(ModelConsistencyFault({/*levelCycles=*/true}), "") << log;
  }
  static std::set<std::string> Names(const std::vector<GraphNode*>& nodes) {
    std::set<std::string> names;
    for (GraphNode* n : nodes) names.insert(n->GetLabel());
    return names;
  }
  static std::vector<GraphNode*> Ends(GraphNode* n, int kind) {
    std::vector<GraphNode*> ends;
    AvlIter it = nullptr;
    for (GraphArc* a = n->FirstAdj(it, kind); a != nullptr; a = n->NextAdj(it, kind))
      ends.push_back(kind % 2 == 1 ? a->GetDestination() : a->GetSource());
    return ends;
  }
  std::set<std::string> Clip() { return Names(Ends(GetClipNode(), 3)); }
  std::set<std::string> Registered() {
    std::vector<GraphNode*> all;
    AvlIter it = nullptr;
    for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) all.push_back(n);
    return Names(all);
  }
  GraphNode* ClipChild(const char* name) {
    for (GraphNode* n : Ends(GetClipNode(), 3))
      if (std::string(n->GetLabel()) == name) return n;
    return nullptr;
  }
  GraphNode* Child(GraphNode* parent, const char* name) {
    for (GraphNode* n : Ends(parent, 3))
      if (std::string(n->GetLabel()) == name) return n;
    return nullptr;
  }

  GraphNode *m1, *m2, *x, *f1, *f2, *v;
  std::string log;
};

TEST_F(Clipboard, CutMovesFromTheWindowRootAndKeepsOtherParents) {
  Select({m1, f2});
  Run([] { EditCut(); });
  EXPECT_EQ(Clip(), (std::set<std::string>{"m1", "f2"}));
  EXPECT_EQ(Names(Ends(m1, 2)), std::set<std::string>{"Clip Board"});
  // f2's parents are not the window's root: it keeps them and hangs in the clipboard too.
  EXPECT_EQ(Names(Ends(f2, 2)), (std::set<std::string>{"m1", "m2", "Clip Board"}));
  EXPECT_EQ(base->GetYarlNode(m1), nullptr);
  EXPECT_EQ(state->SelectedCount(), 0);
}

TEST_F(Clipboard, CutWithNothingSelectedAddsNothing) {
  SetTraceFlag(true);
  Run([] { EditCut(); });
  SetTraceFlag(false);
  EXPECT_TRUE(Clip().empty());
  EXPECT_NE(log.find("EditCut: 0 selected nodes"), std::string::npos) << log;
  EXPECT_NE(log.find("0 nodes added to the clipboard"), std::string::npos) << log;
}

TEST_F(Clipboard, ClearingDeletesOnlyWhatEveryParentTakesAlong) {
  Select({m1});
  Run([] { EditCut(); });
  Run([] { EditClearClipboard(); });
  // f2 hangs below m2 as well: it stays, and only m2 holds it now.
  EXPECT_EQ(Registered(), (std::set<std::string>{"Root", "m2", "x", "f2"}));
  EXPECT_EQ(Names(Ends(f2, 2)), std::set<std::string>{"m2"});
  EXPECT_TRUE(Clip().empty());
  EXPECT_TRUE(Ends(x, 1).empty());
}

// S holds the level cycle A > B > A, B holds L, and L calls x; a file can hold such a
// cycle. Clearing the clipboard that holds S takes what only S's subtree holds and keeps
// what a node outside it still holds, with everything below that.
struct CycleCase {
  const char* outsideParentOf;  // a node m2 holds as well, or nothing
  std::set<std::string> kept;
};

class ClipboardCycle : public Clipboard, public testing::WithParamInterface<CycleCase> {
 protected:
  // The registered nodes that neither Root nor the clip node reaches along level arcs.
  std::set<std::string> Unreachable() {
    std::set<GraphNode*> reached;
    std::vector<GraphNode*> stack{root, GetClipNode()};
    while (!stack.empty()) {
      GraphNode* n = stack.back();
      stack.pop_back();
      if (!reached.insert(n).second) continue;
      for (GraphNode* c : Ends(n, 3)) stack.push_back(c);
    }
    std::set<std::string> out;
    AvlIter it = nullptr;
    for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it))
      if (reached.count(n) == 0) out.insert(n->GetLabel());
    return out;
  }
};

TEST_P(ClipboardCycle, ClearingKeepsExactlyWhatOutsideStillHolds) {
  CaptureStderr();
  GraphNode* s = GutilCreateNode(root, "S", kModule);
  GraphNode* a = GutilCreateNode(s, "A", kModule);
  GraphNode* b = GutilCreateNode(a, "B", kModule);
  GutilCreate_arc(b, a, kLevel);
  GraphNode* l = GutilCreateNode(b, "L", kFunction);
  GutilCreate_arc(l, x, kCall);
  std::string held = GetParam().outsideParentOf;
  for (GraphNode* n : {a, b, l})
    if (held == n->GetLabel()) GutilCreate_arc(m2, n, kLevel);
  base->Rebuild();
  GetCapturedStderr();
  Select({s});
  CaptureStderr();
  EditCut();
  EditClearClipboard();
  GetCapturedStderr();
  std::set<std::string> expected{"Root", "m1", "m2", "x", "f1", "f2", "v"};
  expected.insert(GetParam().kept.begin(), GetParam().kept.end());
  EXPECT_EQ(Registered(), expected);
  EXPECT_EQ(Unreachable(), std::set<std::string>{});
  EXPECT_TRUE(Clip().empty());
  // Break what is left of the cycle where it enters the node m2 holds, so tear-down
  // finds a sound model.
  CaptureStderr();
  if (held == "A") WindowDeleteArc(b->FindArc(a, 3));
  if (held == "B") WindowDeleteArc(a->FindArc(b, 3));
  GetCapturedStderr();
  EXPECT_EQ(ModelConsistencyFault({/*levelCycles=*/true}), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipboardCycle,
                         testing::Values(CycleCase{"", {}}, CycleCase{"B", {"A", "B", "L"}},
                                         CycleCase{"A", {"A", "B", "L"}}, CycleCase{"L", {"L"}}),
                         [](const testing::TestParamInfo<CycleCase>& info) {
                           return std::string("Held") + info.param.outsideParentOf;
                         });

TEST_F(Clipboard, PastedNodesSurviveClearingAndPasteTwiceAddsOneArc) {
  Select({m1});
  Run([] { EditCut(); });
  Run([&] { Paste(base); });
  Run([&] { Paste(base); });
  EXPECT_EQ(Names(Ends(m1, 2)), (std::set<std::string>{"Root", "Clip Board"}));
  EXPECT_NE(base->GetYarlNode(m1), nullptr);
  Run([] { EditClearClipboard(); });
  EXPECT_EQ(Registered(), (std::set<std::string>{"Root", "m1", "m2", "x", "f1", "f2", "v"}));
  EXPECT_EQ(Names(Ends(m1, 2)), std::set<std::string>{"Root"});
}

TEST_F(Clipboard, PasteIntoAWindowBelowTheNodeIsRefused) {
  Select({m1});
  Run([] { EditCut(); });
  CaptureStderr();
  YarlWindow* below = new YarlWindow(f1, YarlWindow::SCRATCH, 5, 4, 0, 0);
  state->AddWindow(below);
  GetCapturedStderr();
  Run([&] { Paste(below); });
  EXPECT_NE(log.find("Node m1 lies above the window's root, cannot paste"), std::string::npos) << log;
  EXPECT_EQ(Names(Ends(m1, 2)), std::set<std::string>{"Clip Board"});
}

TEST_F(Clipboard, CopyMakesOneCopyPerNodeWithInternalAndExternalArcs) {
  int nodes = state->NodeCount();
  Select({m1});
  Run([&] { EditCopy(base); });
  // m1, f1, f2 and v once each; f2 is reached twice but copied once.
  EXPECT_EQ(state->NodeCount(), nodes + 4);
  GraphNode* c = ClipChild("m1");
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, m1);
  EXPECT_EQ(Names(Ends(c, 2)), std::set<std::string>{"Clip Board"});
  GraphNode* cf1 = Child(c, "f1");
  GraphNode* cf2 = Child(c, "f2");
  ASSERT_NE(cf1, nullptr);
  ASSERT_NE(cf2, nullptr);
  EXPECT_NE(cf2, f2);
  // The copied call goes to the copy of f2, the reference to the same outside x, and x
  // calls the copy too; the outside parent m2 of f2 is not kept.
  std::vector<GraphNode*> out = Ends(cf1, 1), in = Ends(cf1, 0);
  EXPECT_EQ(std::set<GraphNode*>(out.begin(), out.end()), (std::set<GraphNode*>{cf2, x}));
  EXPECT_EQ(in, std::vector<GraphNode*>{x});
  EXPECT_EQ(Ends(cf2, 2), std::vector<GraphNode*>{c});
  EXPECT_EQ(Names(Ends(Child(cf1, "v"), 2)), std::set<std::string>{"f1"});
  // The originals are as they were.
  EXPECT_EQ(Names(Ends(f2, 2)), (std::set<std::string>{"m1", "m2"}));
  EXPECT_EQ(Names(Ends(m1, 2)), std::set<std::string>{"Root"});
}

TEST_F(Clipboard, CopiesHaveNoAttributesNorContributors) {
  f1->SetAttr("file", "a.c");
  GraphArc* call = GutilCreate_arc(x, f2, kCall);
  GraphArc* comp = GutilCreate_arc(x, f2, kComposite);
  ASSERT_EQ(comp->GetNumContribs(), 2);
  Select({f1, f2});
  Run([&] { EditCopy(base); });
  GraphNode* c = ClipChild("f1");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->NumAttrs(), 0);
  GraphNode* c2 = ClipChild("f2");
  ASSERT_NE(c2, nullptr);
  AvlIter it = nullptr;
  for (GraphArc* a = c2->FirstAdj(it, 0); a != nullptr; a = c2->NextAdj(it, 0)) {
    // The copy's list is what the copies give: it names no original arc.
    if (a->GetType() == kComposite) {
      for (int i = 0; i < a->GetNumContribs(); ++i) {
        EXPECT_NE(a->GetContrib(i), call->GetId());
        EXPECT_NE(a->GetContrib(i), comp->GetId());
      }
    }
  }
}

TEST_F(Clipboard, CopyOfDiamondsAndLevelCyclesEnds) {
  // Stacked diamonds a > b, c > d > e, g > h, and a level cycle p > q > p.
  CaptureStderr();
  GraphNode* a = GutilCreateNode(root, "a", kModule);
  GraphNode* b = GutilCreateNode(a, "b", kModule);
  GraphNode* c = GutilCreateNode(a, "c", kModule);
  GraphNode* d = GutilCreateNode(b, "d", kModule);
  GutilCreate_arc(c, d, kLevel);
  GraphNode* e = GutilCreateNode(d, "e", kModule);
  GraphNode* g = GutilCreateNode(d, "g", kModule);
  GraphNode* h = GutilCreateNode(e, "h", kModule);
  GutilCreate_arc(g, h, kLevel);
  GetCapturedStderr();
  int nodes = state->NodeCount();
  Select({a});
  Run([&] { EditCopy(base); });
  EXPECT_EQ(state->NodeCount(), nodes + 7);
  GraphNode* cd = Child(Child(ClipChild("a"), "b"), "d");
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd, Child(Child(ClipChild("a"), "c"), "d"));

  // Below x, a level cycle x > p > q > p; the copy of p makes a copy of q whose child is
  // the copy of p itself.
  CaptureStderr();
  GraphNode* p = GutilCreateNode(x, "p", kModule);
  GraphNode* q = GutilCreateNode(p, "q", kModule);
  GraphArc* back = GutilCreate_arc(q, p, kLevel);
  GetCapturedStderr();
  Select({p});
  CaptureStderr();
  EditCopy(base);
  GetCapturedStderr();
  GraphNode* cp = ClipChild("p");
  ASSERT_NE(cp, nullptr);
  EXPECT_EQ(Child(Child(cp, "q"), "p"), cp);
  // Break both cycles so the remaining checks hold.
  CaptureStderr();
  WindowDeleteArc(back);
  WindowDeleteArc(Child(cp, "q")->FindArc(cp, 3));
  GetCapturedStderr();
  EXPECT_EQ(ModelConsistencyFault({/*levelCycles=*/true}), "");
}

TEST_F(Clipboard, CopyOfANodeOnlyTheClipboardHolds) {
  Select({m1});
  Run([] { EditCut(); });
  int id = m1->GetId();
  Select({m1});
  Run([&] { EditCopy(base); });
  EXPECT_EQ(state->NodeById(id), nullptr);
  // The old contents went after the copy was made; the copy holds the whole subtree.
  EXPECT_EQ(Clip(), std::set<std::string>{"m1"});
  GraphNode* c = ClipChild("m1");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(Names(Ends(c, 3)), (std::set<std::string>{"f1", "f2"}));
}

TEST_F(Clipboard, DuplicationTracesEveryStep) {
  SetTraceFlag(true);
  Select({f1});
  Run([&] { EditCopy(base); });
  SetTraceFlag(false);
  for (const char* line : {"edit_duplicate_node: Duplicating node f1",
                           "edit_duplicate_nodes: Creating an arc from f1 to x",
                           "edit_duplicate_nodes: EXTERNAL arc from x to f1",
                           "    External dst for arc, node = x", "    Internal dst for arc, node = v",
                           "1 node added to the clipboard"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST_F(Clipboard, RebuildAllGoesFromTheBaseWindowToTheNewest) {
  CaptureStderr();
  YarlWindow* second = new YarlWindow(m1, YarlWindow::SCRATCH, 5, 4, 0, 0);
  state->AddWindow(second);
  GetCapturedStderr();
  GutilCreateNode(m1, "late", kFunction);
  GutilCreateNode(root, "later", kFunction);
  CaptureStderr();
  WindowRebuildAll();
  GetCapturedStderr();
  EXPECT_NE(base->GetYarlNode(Named("later")), nullptr);
  EXPECT_NE(second->GetYarlNode(Named("late")), nullptr);
}

}  // namespace
