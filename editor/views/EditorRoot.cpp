/*
 * Holds the base, active and clipboard windows in file-level pointers and runs the start-up.
 * CreateBaseWindow makes the base window with no root and a busy cursor. InitEditor then ensures
 * Root, clears two state parameters, makes or updates the colour map, gives the base window Root,
 * may load the start-up YSF, shows the window and restores the normal cursor. InstallEditorSteps
 * hands these steps to the start-up as callbacks. The clipboard window is made on first request
 * and destroyed through DeleteClipWindow, which first moves activity to the base window.
 */
#include "EditorRoot.h"

#include "Config.h"
#include "Cursors.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "Gutil.h"
#include "GraphNode.h"
#include "Startup.h"
#include "TKWindow.h"
#include "YarlColorMap.h"
#include "YarlDomain.h"
#include "YarlWindow.h"
#include "YsfLoad.h"
#include "ClipBoard.h"

namespace {

YarlWindow* baseWindow = nullptr;
YarlWindow* activeWindow = nullptr;
YarlWindow* clipWindow = nullptr;
void (*resetCompositeArcs)() = nullptr;

int NumNodeTypes() {
  YarlDomain* d = YinitGetDomain();
  return d != nullptr ? d->NumNodeTypes() : 0;
}

int NumArcTypes() {
  YarlDomain* d = YinitGetDomain();
  return d != nullptr ? d->NumArcTypes() : 0;
}

}  // namespace

// Only the nodes that GetRootNode or GetClipNode answer are protected; any other node, or null,
// gives false with nothing posted.
bool NodeKeepsItsName(const GraphNode* node) {
  // A saved graph is read back as a hierarchy only when its first node is "Root".
  if (node == nullptr || (node != GetRootNode() && node != GetClipNode())) return false;
  YarlError(YARL_ERROR, "The node %s may not be renamed", node->GetLabel());
  return true;
}

GraphNode* EnsureRootNode() {
  if (GraphNode* held = GetRootNode()) return held;
  GraphNode* root = new GraphNode("Root");
  root->SetId(1);
  root->SetType(0);
  WindowCreateNode(root);
  SetRootNode(root);
  return root;
}

YarlWindow* GetBaseWindow() { return baseWindow; }

YarlWindow* GetClipWindow() {
  if (clipWindow != nullptr) return clipWindow;
  int x = 0;
  int y = 0;
  GetRootLocation(&x, &y);
  LogTrace("Creating clipboard");
  // Type counts come from the loaded domain, or are 0 each when no domain is loaded.
  clipWindow = new YarlWindow(GetClipNode(), YarlWindow::SCRATCH, NumNodeTypes(), NumArcTypes(), x, y);
  GetEditorState()->AddWindow(clipWindow);
  return clipWindow;
}

bool IsClipWindow(const YarlWindow* window) { return window != nullptr && window == clipWindow; }

YarlWindow* RefreshClipWindow() {
  if (clipWindow == nullptr) return nullptr;
  clipWindow->Rebuild();
  clipWindow->FitAll();
  clipWindow->YarlDisplay();
  return clipWindow;
}

void DeleteClipWindow() {
  // The pointer is cleared before the delete, and activity moves to the base window, so neither
  // clipWindow nor activeWindow is left naming the destroyed window.
  YarlWindow* window = clipWindow;
  if (window == nullptr) return;
  clipWindow = nullptr;
  if (activeWindow == window) WindowSetActive(baseWindow);
  delete window;
}

void CreateBaseWindow() {
  int x = 0;
  int y = 0;
  GetRootLocation(&x, &y);
  LogTrace("creating basewindow");
  // Starts with no root node and no node or arc types; InitEditor gives it Root once the colour
  // map exists.
  baseWindow = new YarlWindow(static_cast<GraphNode*>(nullptr), YarlWindow::GENERAL, 0, 0, x, y);
  GetEditorState()->AddWindow(baseWindow);
  EditorSetCursor(CURSOR_BUSY);
  WindowSetActive(baseWindow);
}

void InitEditor() {
  EnsureRootNode();
  EditorState* state = GetEditorState();
  state->SetParam7(0);
  state->SetUnlistedParam(0);
  LogTrace("creating colormap");
  if (GetColorMap() == nullptr) SetColorMap(new YarlColorMap());
  GetColorMap()->Update();
  LogTrace("displaying basewindow");
  if (baseWindow != nullptr) {
    baseWindow->SetRootNode(GetRootNode());
    baseWindow->Rebuild();
  }
  // The YSF load runs after the base window has Root and before it is shown; LoadStartupYSF
  // rebuilds the base window again itself.
  if (GetStartupOptions().ysfFlag) LoadStartupYSF();
  if (baseWindow != nullptr && baseWindow->GetSurface() != nullptr) {
    baseWindow->GetSurface()->Show();
  }
  EditorSetCursor(CURSOR_NORMAL);
}

void LoadStartupYSF() {
  LogTrace("loading YSF... ");
  int made = DbLoadYSF();
  LogTrace("done");
  // A file handed to the flat reader (-1) built no hierarchy to summarise.
  if (made >= 0) {
    LogTrace("generating composite arcs... ");
    ResetCompositeArcs();
  }
  LogTrace("updating graph");
  if (baseWindow != nullptr) baseWindow->Rebuild();
}

YarlWindow* WindowGetActive() {
  if (activeWindow == nullptr) {
    YarlError(YARL_ERROR, "NULL active window");
    return nullptr;
  }
  return activeWindow;
}

void WindowSetActive(YarlWindow* window) {
  // Activating the window that is already active changes nothing; otherwise the old window's label
  // is cleared and the new one's shows <<ACTIVE>>.
  if (window == activeWindow) return;
  if (activeWindow != nullptr) activeWindow->UpdateLabel(nullptr, "");
  activeWindow = window;
  if (window != nullptr) window->UpdateLabel(nullptr, "<<ACTIVE>>");
}

void WindowRaise(YarlWindow* window) {
  if (window != nullptr && window->GetSurface() != nullptr) {
    window->GetSurface()->Restack(BaseWindow::kAbove, nullptr);
  }
}

void SetResetCompositeArcs(void (*reset)()) { resetCompositeArcs = reset; }

void ResetCompositeArcs() {
  if (resetCompositeArcs != nullptr) resetCompositeArcs();
}

void ForgetEditorWindows() {
  baseWindow = nullptr;
  activeWindow = nullptr;
  clipWindow = nullptr;
}

void InstallEditorSteps() {
  EditorSteps steps;
  steps.createBaseWindow = CreateBaseWindow;
  steps.resetEditorState = [] { GetEditorState()->Reset(); };
  steps.initEditor = InitEditor;
  steps.closeAllWindows = [] { GetEditorState()->CloseAllWindows(); };
  SetEditorSteps(steps);
}

YarlWindow* PeekActiveWindow() { return activeWindow; }
