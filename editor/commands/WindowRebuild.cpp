/*
 * Rebuilds windows in the order of a list, passing over any that an earlier rebuild in the same
 * pass has closed. The whole-set rebuild first copies the editor's window walk into a list,
 * because the walk itself may change once rebuilds start closing windows.
 */
#include "WindowRebuild.h"

#include "EditorState.h"
#include "ItemList.h"
#include "List.h"
#include "YarlWindow.h"

void WindowRebuildList(List* windows) {
  EditorState* state = GetEditorState();
  // The loop stops at the first null element and leaves the list empty.
  while (void* w = windows->RemoveFirst()) {
    YarlWindow* window = static_cast<YarlWindow*>(w);
    // A rebuild may close a window that lost its roots.
    if (state->HasWindow(window)) window->Rebuild();
  }
}

void WindowRebuildAll() {
  EditorState* state = GetEditorState();
  List windows;
  // Prepending reverses the walk, so the window the walk yields last is rebuilt first.
  for (YarlWindow* w = state->FirstWindow(); w != nullptr; w = state->NextWindow())
    windows.Prepend(w);
  WindowRebuildList(&windows);
}
