#pragma once

#include "Gutil.h"

class GraphArc;
class GraphNode;
class YarlNode;
class YarlWindow;

// The graph utilities that reach the windows as well as the model.

// A new node below the window's root, shown at window pixel (x, y); a null name makes
// "new".
YarlNode* GutilNewNode(YarlWindow* window, const char* name, int type, int x, int y);
// A new arc between the two views, drawn; null then. An ordinary arc that already leads
// from the one node to the other is answered instead, and nothing is made; so is a level
// arc when the settled type is the level type; a SCRATCH window makes nothing.
GraphArc* GutilNewArc(YarlWindow* window, int type, YarlNode* source, YarlNode* destination);
// The type GutilNewArc gives an arc of the type asked for in the window: the level type
// in an OVERVIEW window, the current arc type for -1, 0 (or 1 when the level type is 0)
// for the any-type.
int GutilSettleArcType(const YarlWindow* window, int type);
// Whether a command must refuse to make the arc, or to give it the type, with the error
// posted when it must: GutilTypeArc would refuse it (ArcTypeFaultOf), or the clipboard node
// is an end of it other than as the parent of what the clipboard holds, which no save
// writes.
bool RefuseArcOfType(const GraphNode* source, const GraphNode* destination, int type);
// Deletes the node from the roots, the selection, the registries and every window; its
// arcs must be gone first. Root and the clipboard node are refused with an error line.
void WindowDeleteNode(GraphNode* node);
// Takes the node from the roots of every window but the base window; windows left
// without a root are closed.
void WindowRemoveRoot(GraphNode* node);
