#pragma once

#include "Gutil.h"

class GraphNode;
class YarlWindow;

// The objects the editor keeps apart from the loaded graph: the node "Root", the base
// window, the active window, the clipboard window and the colour map; and the start-up
// steps that make them.

// Makes "Root" (id 1, type 0, registered) when there is none; answers it.
GraphNode* EnsureRootNode();
// Root and the clipboard node keep their names: true, with an error posted, for them.
bool NodeKeepsItsName(const GraphNode* node);

YarlWindow* GetBaseWindow();
// Made on first use at the root location and put on the window list.
YarlWindow* GetClipWindow();
bool IsClipWindow(const YarlWindow* window);
// Rebuilds, fits and redisplays the clipboard window when it exists; answers it.
YarlWindow* RefreshClipWindow();
// Destroys the clipboard window, if any, and forgets it.
void DeleteClipWindow();

void CreateBaseWindow();
void InitEditor();
void LoadStartupYSF();

// Null, with the error "NULL active window", when there is none.
YarlWindow* WindowGetActive();
void WindowSetActive(YarlWindow* window);
void WindowRaise(YarlWindow* window);

// The recomputation of the composite arcs under Root after a structured load; the
// editing layer lends it, and until then the step does nothing.
void SetResetCompositeArcs(void (*reset)());
void ResetCompositeArcs();

// Hands the start-up the steps that need windows; yarledit calls it before starting.
void InstallEditorSteps();

// Forgets the base, active and clipboard windows without destroying them (the caller
// has destroyed them); for tests and the end of a run.
void ForgetEditorWindows();

// The active window, or null, without posting anything.
YarlWindow* PeekActiveWindow();
