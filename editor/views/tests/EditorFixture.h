#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "BaseWindow.h"
#include "ClipBoard.h"
#include "Config.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "RecordingWindow.h"
#include "RunProgram.h"
#include "YarlArc.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"

// The editor as start-up leaves it, on recording surfaces: a base window showing "Root",
// active. The domain has node types Unknown, Module, Function, Variable, Collapse and arc
// types ref (0), call (1), level (2, the level type) and composite (3); "loc" names an
// attribute of nodes and arcs, "file" and "id" (which renumbers) ones of nodes, "weight"
// one of arcs. Tear-down closes
// every window and resets the model, and checks that nothing is left.
class EditorFixture : public testing::Test {
 protected:
 public:
  enum { kUnknown = 0, kModule = 1, kFunction = 2, kVariable = 3 };
  enum { kRef = 0, kCall = 1, kLevel = 2, kComposite = 3 };

 protected:

  void SetUp() override {
    BaseWindow::SetFactory(RecordingWindow::Make);
    state = GetEditorState();
    if (YinitGetDomain() == nullptr) {
      static TempDir dir;
      dir.Write("d/Yarlnode", "Unknown\nModule\nFunction\nVariable\nCollapse\n");
      dir.Write("d/Yarlarc",
                "ref Function Variable\ncall Function Function\nlevel Unknown Unknown\n"
                "composite Unknown Unknown\n");
      dir.Write("d/Yarlattr", "loc\nattr Node file\nattr Node id\nattr Arc weight\n");
      dir.Write("d/Yarlcolor", "1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n6 6 6\n7 7 7\n8 8 8\n9 9 9\n");
      ConfigSet("YARLINIT", dir.path().c_str());
      testing::internal::CaptureStderr();
      YinitSetDomain("d");
      testing::internal::GetCapturedStderr();
    }
    ConfigSet("MAXCANVASDIM", "1280 1024");
    ASSERT_EQ(state->GetLevelType(), kLevel);
    state->SetArcType(kCall);
    state->SetAllViews(0);
    GetClipNode();
    GraphNode::ProbeArc();
    nodes_ = GraphNode::NumInstances();
    arcs_ = GraphArc::NumInstances();
    nodeViews_ = YarlNode::InstanceCount();
    arcViews_ = YarlArc::InstanceCount();
    windows_ = YarlWindow::InstanceCount();
    testing::internal::CaptureStderr();
    CreateBaseWindow();
    base = GetBaseWindow();
    root = EnsureRootNode();
    base->SetRootNode(root);
    base->Rebuild();
    testing::internal::GetCapturedStderr();
  }

  void TearDown() override {
    testing::internal::CaptureStderr();
    state->CloseAllWindows();
    state->Reset();
    WindowFillSetsClear();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(GraphNode::NumInstances(), nodes_);
    EXPECT_EQ(GraphArc::NumInstances(), arcs_);
    EXPECT_EQ(YarlNode::InstanceCount(), nodeViews_);
    EXPECT_EQ(YarlArc::InstanceCount(), arcViews_);
    EXPECT_EQ(YarlWindow::InstanceCount(), windows_);
    EXPECT_EQ(state->NodeCount(), 0);
    EXPECT_EQ(state->ArcCount(), 0);
    EXPECT_EQ(state->GetIdCounter(), EditorState::kIdStart);
    EXPECT_EQ(GetRootNode(), nullptr);
    BaseWindow::SetFactory(nullptr);
  }

  std::string WriteFile(const std::string& name, const std::string& text) {
    dir_.Write(name, text);
    return dir_.File(name);
  }
  static RecordingWindow* Surface(YarlWindow* w) {
    return static_cast<RecordingWindow*>(w->GetSurface());
  }
  // The first registered node of that name.
  GraphNode* Named(const char* name) const { return state->NodeByName(name); }

  EditorState* state = nullptr;
  YarlWindow* base = nullptr;
  GraphNode* root = nullptr;
  TempDir dir_;

 private:
  int nodes_ = 0;
  int arcs_ = 0;
  int nodeViews_ = 0;
  int arcViews_ = 0;
  int windows_ = 0;
};
