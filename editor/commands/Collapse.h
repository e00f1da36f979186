#pragma once

#include <vector>

#include "BaseWindow.h"

class GraphArc;
class GraphNode;

// Hierarchical editing: collapsing the selection into one new node with composite arcs
// in place of the arcs that cross its boundary, expanding a node back into its children,
// and the recomputation of every composite arc's contributors after a load.

// The new node's id, or 0 after a posted error (the model unchanged). The point is a
// world point of the active window; a null name makes "collapse".
int EditCollapse(const YarlPoint& point, const char* name, int type);
// 1 on success (also when the expansion closed the active window), 0 after an error.
int EditExpand(int unused);
// Recomputes the contributors of every composite arc below the node.
void reset_composite_arcs(GraphNode* node);
// Erases and deletes every view of the node in every window, with their arc views.
void EraseNodeViews(GraphNode* node);

// Ids of the nodes of a collapse, ordered; what CollectBoundaryArcs tests membership in.
using NodeIdSet = std::vector<int>;
// Appends, newest last, the non-level arcs that enter the node from outside the set and
// those that leave it for outside the set.
void CollectBoundaryArcs(GraphNode* node, const NodeIdSet& set, std::vector<GraphArc*>& entering,
                         std::vector<GraphArc*>& leaving);
