/*
 * A Google Test fixture that builds graph nodes, arcs and windows whose surfaces record their
 * drawing, so that tests can inspect what each window shows. SetUp installs the recording factory,
 * loads the small domain once per process and resets the editor state. Node, Arc and Keep register
 * objects that the fixture owns. TearDown frees them in a fixed order, then checks that the node
 * view, arc view and window counts match the snapshot taken in SetUp, so any leaked view or window
 * fails the test.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ArcViewList.h"
#include "BaseWindow.h"
#include "Config.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "NodeViewList.h"
#include "RecordingWindow.h"
#include "RunProgram.h"
#include "YarlArc.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"

// Windows on recording surfaces over a small model. The domain has node types A and B and
// arc types level (0, the level type), composite (1), call (2) and use (3).
class WindowFixture : public testing::Test {
 protected:
  enum { kLevel = 0, kComposite = 1, kCall = 2, kUse = 3 };

  void SetUp() override {
    BaseWindow::SetFactory(RecordingWindow::Make);
    state = GetEditorState();
    // The domain is loaded only once per process. The static TempDir keeps its files alive for the
    // later tests that reuse the domain.
    if (YinitGetDomain() == nullptr) {
      static TempDir dir;
      dir.Write("d/Yarlnode", "A\nB\nCollapse\n");
      dir.Write("d/Yarlarc", "level\ncomposite\ncall\nuse\n");
      dir.Write("d/Yarlcolor", "1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n6 6 6\n7 7 7\n8 8 8\n");
      ConfigSet("YARLINIT", dir.path().c_str());
      // Whatever the domain load writes to stderr is captured and thrown away.
      testing::internal::CaptureStderr();
      YinitSetDomain("d");
      testing::internal::GetCapturedStderr();
    }
    state->SetLevelType(kLevel);
    state->SetCompositeType(kComposite);
    state->SetScaleMode(1);
    state->SetZoomPercent(150);
    state->SetSpacing(100);
    state->SetArcType(kLevel);
    ConfigSet("MAXCANVASDIM", "1280 1024");
    // These counts are snapshots that TearDown compares against, so every view and window a test
    // creates must be freed by the end of the test.
    nodeViews_ = YarlNode::InstanceCount();
    arcViews_ = YarlArc::InstanceCount();
    windows_ = YarlWindow::InstanceCount();
  }

  void TearDown() override {
    state->DeselectArc();
    // Removes filtered views until RemoveFirst returns null.
    while (state->FilteredViews()->RemoveFirst() != nullptr) {
    }
    ClearSelection();
    // Windows are freed first, before the arcs and nodes that their views refer to.
    owned_.clear();
    for (GraphArc* a : arcs_) {
      // Each arc leaves the editor state and has its view list freed before the arc itself is
      // deleted.
      state->RemoveArc(a->GetId());
      delete a->GetViews();
      a->SetViews(nullptr);
      delete a;
    }
    for (GraphNode* n : nodes_) {
      delete n->GetViews();
      n->SetViews(nullptr);
      delete n;
    }
    WindowFillSetsClear();
    EXPECT_EQ(YarlNode::InstanceCount(), nodeViews_);
    EXPECT_EQ(YarlArc::InstanceCount(), arcViews_);
    EXPECT_EQ(YarlWindow::InstanceCount(), windows_);
    BaseWindow::SetFactory(nullptr);
  }

  GraphNode* Node(const char* label, int type = 0) {
    nodes_.push_back(new GraphNode(label));
    nodes_.back()->SetType(type);
    return nodes_.back();
  }
  GraphArc* Arc(GraphNode* from, GraphNode* to, int type) {
    GraphArc* a = TestArcPastTheRules(from, to, type);
    from->AddArc(a);
    // A self-loop is added to its node only once.
    if (to != from) to->AddArc(a);
    state->AddArc(a);
    arcs_.push_back(a);
    return a;
  }
  // Nodes as a set ordered by id, as the constructors take them.
  static std::unique_ptr<AvlSet> Set(std::initializer_list<GraphNode*> nodes) {
    auto set = std::make_unique<AvlSet>();
    for (GraphNode* n : nodes) {
      int id = n->GetId();
      set->Store(&id, n, compare_id);
    }
    return set;
  }
  YarlWindow* Keep(YarlWindow* w) {
    owned_.emplace_back(w);
    return w;
  }
  static RecordingWindow* Surface(YarlWindow* w) {
    // This cast holds only because SetUp installed RecordingWindow::Make as the factory.
    return static_cast<RecordingWindow*>(w->GetSurface());
  }
  // The labels of the nodes a window shows.
  static std::set<std::string> Shown(YarlWindow* w) {
    std::set<std::string> out;
    AvlIter it = nullptr;
    for (YarlNode* v = w->FirstYarlNode(it); v != nullptr; v = w->NextYarlNode(it)) {
      out.insert(v->GetNode()->GetLabel());
    }
    return out;
  }
  // The arcs a window shows, as "source>destination".
  static std::multiset<std::string> ArcsShown(YarlWindow* w) {
    std::multiset<std::string> out;
    AvlIter it = nullptr;
    for (YarlNode* v = w->FirstYarlNode(it); v != nullptr; v = w->NextYarlNode(it)) {
      AvlIter ai = nullptr;
      // Walking only out-arcs lists each arc once per shown source node, and the multiset keeps
      // parallel arcs as separate entries.
      for (YarlArc* a = v->FirstArc(ai, YarlNode::kOutArcs); a != nullptr;
           a = v->NextArc(ai, YarlNode::kOutArcs)) {
        out.insert(std::string(a->GetArc()->GetSource()->GetLabel()) + ">" +
                   a->GetArc()->GetDestination()->GetLabel());
      }
    }
    return out;
  }
  void Select(GraphNode* n) {
    int id = n->GetId();
    state->SelectedNodes()->Store(&id, n, compare_id);
    GraphNodeGetActive(n)->SetFlag(0);
  }
  void ClearSelection() {
    AvlIter it = nullptr;
    for (void* n = state->SelectedNodes()->First(it); n != nullptr; n = AvlSet::Next(it)) {
      // Setting flag 1 on the views of every selected node undoes the flag 0 that Select set.
      if (NodeViewList* v = static_cast<GraphNode*>(n)->GetViews()) v->SetFlag(1);
    }
    state->SelectedNodes()->Clear();
  }

  EditorState* state = nullptr;
  std::vector<GraphNode*> nodes_;
  std::vector<GraphArc*> arcs_;
  // Windows passed to Keep, which are destroyed when this vector is cleared in TearDown.
  std::vector<std::unique_ptr<YarlWindow>> owned_;
  int nodeViews_ = 0;
  int arcViews_ = 0;
  int windows_ = 0;
};
