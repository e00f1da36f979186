#pragma once

#include "Fscan.h"

class GraphArc;
class GraphNode;
class YarlWindow;

// The editor's YSF writers. The structured writer saves, with ids, what a window's root
// node reaches (from Root: the whole graph), leaving out what the clipboard alone holds,
// so that LoadYSF rebuilds it, and posts one alert of the names it changed and the values
// it left out; the flat writer saves what the active window shows as tuples of names,
// each as the flat reader reads it back, and names what it left out in the same alert.
// Both write a new file beside the target and put it in place only when every write
// succeeded, so a failed save leaves the old file whole.

// 0 when written; -1 without a window or root node, or when the file cannot be written.
int SaveYSF(const char* path, YarlWindow* window);
// SaveYSF of the base window into DBDIR/ysf.
int DbSaveYSF();
// The number of arc tuples written; -1 without an active window or when the file cannot
// be written.
int WriteYSF(const char* path);

// The dump steps of one SaveYSF; they write to its open file and are not used alone.
int DumpTree(GraphNode* root);
int DumpNodeAttr(GraphNode* node, const char* name);
int DumpArc(GraphArc* arc);
int DumpArcAttr(GraphArc* arc, const char* name);
