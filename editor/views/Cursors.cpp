/*
 * Sets the cursor on every editor window and reads the Shift key by walking the window list with
 * ForEach. File-level variables stand in for callback arguments: settingKind carries the kind into
 * SetOne, and firstWindow carries the first window out of TakeFirst.
 */
#include "Cursors.h"

#include "BaseWindow.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "WindowRoutines.h"

namespace {

int lastKind = CURSOR_NORMAL;
int settingKind = 0;
const YarlWindow* firstWindow = nullptr;

// ForEach walks without the list's cursor, which a caller may be using.
void* SetOne(void* window) {
  BaseWindow* surface = WindowSurface(static_cast<const YarlWindow*>(window));
  if (surface == nullptr) return nullptr;
  if (settingKind == CURSOR_NORMAL) {
    surface->NormalCursor();
  } else {
    surface->BusyCursor();
  }
  return nullptr;
}

void* TakeFirst(void* window) {
  if (firstWindow == nullptr) firstWindow = static_cast<const YarlWindow*>(window);
  return nullptr;
}

}  // namespace

void EditorSetCursor(int kind) {
  // Another kind is still recorded, so repeating it is skipped, but no window changes.
  if (kind == lastKind) return;
  ItemList* windows = GetEditorState()->Windows();
  if (windows != nullptr && (kind == CURSOR_NORMAL || kind == CURSOR_BUSY)) {
    settingKind = kind;
    windows->ForEach(SetOne);
  }
  lastKind = kind;
}

int EditorCursorKind() { return lastKind; }

bool ShiftKeyDown() {
  ItemList* windows = GetEditorState()->Windows();
  if (windows == nullptr || windows->Count() == 0) return false;
  // Cleared before each walk so TakeFirst keeps this walk's first window.
  firstWindow = nullptr;
  windows->ForEach(TakeFirst);
  BaseWindow* surface = WindowSurface(firstWindow);
  return surface != nullptr && surface->ShiftDown();
}

int OpenNodeEditor(GraphNode*) {
  LogAlert("Node editor not supported");
  return 0;
}
