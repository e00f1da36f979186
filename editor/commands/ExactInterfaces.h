#pragma once

#include <vector>

class GraphArc;
class GraphNode;
class List;

// What crosses the boundary of a subsystem (a node and every node below it along level
// arcs): for a composite arc, the arcs it stands for; for a node, what it provides,
// requires and internalizes. Reports go into the report file and are shown.

// The report of a composite arc, shown.
void ArcExactInterface(GraphArc* arc);
// Writes the section of one subsystem into the open report, for the recorded type (or
// all types).
void NodeExactInterface(GraphNode* node);
// Over all arc types: one section per view of the list (YarlNode), in list order.
void ShowExactInterfaces(List* views);
// Over one arc type; the any-type (-2) stands for all types.
void ShowExactInterfacesOfType(List* views, int type);

// Arcs ordered by id, each once.
using InterfaceArcs = std::vector<GraphArc*>;

// Fills the three sets (ordered by arc id, emptied first) for the subtree of the node:
// arcs from inside to outside, from outside to inside, and with both ends inside. Level
// and composite arcs never count; with allTypes false only arcs of the type do.
void ClassifyInterfaceArcs(GraphNode* node, int type, bool allTypes, InterfaceArcs* required,
                           InterfaceArcs* provided, InterfaceArcs* internalized);
// Enters the node into the subtree list and its interface arcs into the classification.
void CollectInterfaces(GraphNode* node);
void ClearInterfaces();
void SetInterfaceArcType(int type);
void SetInterfaceAllTypes();

// The label of the node's first ancestor (first parent each time, starting with its
// parent) whose level is not above the level; a single blank when the chain ends first.
const char* AncestorName(int level, GraphNode* node);
