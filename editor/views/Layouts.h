#pragma once

class GraphNode;
class List;
class YarlNode;
class YarlWindow;

// The placements of node views in a window: a group moved to a point, a line, a square
// grid, the tree of an OVERVIEW window and the hierarchy along one arc type. Each sets
// world positions of views; those that say so also set the model positions.

// Moves the views so that the smallest corner of their nodes' model positions, measured
// from no further than (10240, 10240), lands on (x, y); the model is not changed.
void ArrangeMoveTo(List* views, int x, int y);
// View i goes to (x + i dx, y + i dy), and its node's model position follows.
void ArrangeLine(List* views, int x, int y, int dx, int dy);
// Rows of ceil(sqrt(n)) views, spacing apart, in list order; model positions follow.
void ArrangeGrid(YarlWindow* window, List* views, int x, int y, int spacing);

// The tree below a view along its leaving arc views, called with depth 0 on the root;
// answers the view's x before the second pass.
int LayoutTree(YarlNode* view, int depth);
// The second pass: every view moves right by its own pending shift and its ancestors'.
void LayoutTreeShift(YarlNode* view, int depth, int shift);

// The nodes reached from the root's node along one arc type in rows (direction 0 up along
// entering arcs, 1 down along leaving arcs), centred on canvas point (cx, cy) and turned
// by the angle in degrees.
void WindowArcHierarchy(int arcType, int direction, YarlWindow* window, YarlNode* root, int cx,
                        int cy, int depth, double angle);
void HierarchySlot(int index, int level, int width, int height, int base, int* x, int* y);
int HierarchyIndexOf(GraphNode* node, int level);
bool HierarchyEnqueue(GraphNode* node);
int HierarchyCountChildren(GraphNode* node, int kind, int arcType);
void HierarchyVisit(GraphNode* node);
// The number of nodes placed on a level by the last hierarchy, and its deepest level.
int HierarchyLevelCount(int level);
int HierarchyCurrentLevel();
