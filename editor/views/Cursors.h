#pragma once

class GraphNode;

enum { CURSOR_NORMAL = 1, CURSOR_BUSY = 2 };

// Sets the normal or busy cursor on every window of the editor, unless that kind is the
// one last set.
void EditorSetCursor(int kind);
// The kind last set (CURSOR_NORMAL at start).
int EditorCursorKind();
// Whether the Shift key is down, asked of the first window's surface; false without one.
bool ShiftKeyDown();
// The editor has no node editor: an alert, and 0.
int OpenNodeEditor(GraphNode* node);
