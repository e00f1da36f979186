#pragma once

#include <vector>

class GraphNode;
class HashNodeList;
class List;
class YarlNode;
class YarlWindow;

// Structural selections in one window: they add nodes to the editor's selection and never
// take any away. Lists of selected views hold YarlNode pointers; arc type -2 is any type,
// and only non-level arcs count.

// 1, or 0 after "NULL active window".
int EditSelectAll();
void SelectSuccessors(List* views, YarlWindow* window, int arcType);
void SelectPredecessors(List* views, YarlWindow* window, int arcType);
// Direction 1 follows leaving arcs, 0 entering ones.
void SelectNeighbours(List* views, YarlWindow* window, int arcType, int direction);
void SelectSelfLoops(YarlWindow* window, int arcType);
void SelectTree(List* views, YarlWindow* window, int direction, int arcType);
// Mode 0 selects the ends of arcs at least threshold strong, mode 1 those at most, and
// every view without arc views in the window.
void SelectByStrength(YarlWindow* window, int mode, float threshold);
void SpreadSelection(YarlWindow* window, List* views, float threshold);
// Enters the nodes joined to the node by arcs at least threshold strong into the visited
// set of the current spreading (only window nodes are spread from).
void SpreadByStrength(GraphNode* node, float threshold);
void SelectClientSupplier(YarlWindow* window, float high1, float low1, float high2, float low2,
                          int arcType, int windowOnly);
void SelectClientSupplierOf(YarlWindow* window, List* views, float high1, float low1, float high2,
                            float low2, int arcType, int mode, int windowOnly);
// Adds to suppliers the nodes that share enough suppliers with the view's node, and to
// clients those that share enough clients.
void ClientSupplierSets(YarlNode* view, float high1, float low1, float high2, float low2, int arcType,
                        HashNodeList& windowNodes, int windowOnly, HashNodeList& suppliers,
                        HashNodeList& clients);
void SelectByNodeType(YarlWindow* window, int type);
// The active window's views whose label matches; false, with the error posted and no
// view, when a match ran past the search's step budget.
bool ViewsByName(const char* pattern, std::vector<YarlNode*>& views);
// Selects the views of ViewsByName; their number, selected before or not.
int SelectByName(const char* pattern);
// 1 when the active window shows the node of that name.
int SelectByExactName(const char* name);
